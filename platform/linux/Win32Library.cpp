// Library loading: built-in modules of the stand-in first, then shared
// objects through dlopen.
#include <dlfcn.h>

#include <cctype>
#include <cstring>
#include <deque>

#include "StandinFaults.h"
#include "StandinText.h"
#include "StandinWin32.h"
#include "Win32Internal.h"

namespace
{
struct SModule
{
    // Always in the form fStandinModuleKey produces, since lookups compare keys exactly.
    CStandinString mKey;
    TStandinVector<SStandinExport> mExports;
    // Raised by LoadLibraryA and lowered by FreeLibrary. At zero the record stays, but
    // GetModuleHandleA no longer reports it.
    int mnRefs;
    // Makes LoadLibraryA refuse the module; handles already given out keep working.
    bool mbHidden;
};

// A module's handle is its record's address: a deque keeps records in place.
typedef std::deque<SModule, TStandinAllocator<SModule>> TModules;

// The list is seeded with "ddraw" on first use. Records are never removed, so the seeding happens
// once.
TModules& fModules()
{
    static TModules gModules;
    if (gModules.empty())
    {
        int nExports = 0;
        const SStandinExport* pExports = fStandinDDrawExports(&nExports);
        gModules.push_back(SModule{"ddraw", TStandinVector<SStandinExport>(pExports, pExports + nExports), 0, false});
    }
    return gModules;
}

// The pointer stays valid when modules are added later, because push_back on a deque does not move
// its elements.
SModule* fFindModule(const CStandinString& Key)
{
    for (SModule& Module : fModules())
        if (Module.mKey == Key)
            return &Module;
    return nullptr;
}

// Compares addresses without dereferencing the handle, so a handle from dlopen is simply not found
// and the callers pass it on to the dl functions.
SModule* fModuleOfHandle(HMODULE hModule)
{
    for (SModule& Module : fModules())
        if (reinterpret_cast<HMODULE>(&Module) == hModule)
            return &Module;
    return nullptr;
}

// Each injected failure is checked so that both names count the call.
bool fFails(const char* szCall, const char* szName, HRESULT* pnResult)
{
    // Uses the name exactly as the caller gave it, for example "LoadLibraryA:ddraw.dll", not the
    // module key.
    CStandinString Named = CStandinString(szCall) + ":" + szName;
    bool bAny = fStandinCallFails(szCall, pnResult);
    HRESULT nNamed = 0;
    // A failure set for the specific name overrides the result of the general one.
    if (fStandinCallFails(Named.c_str(), &nNamed))
    {
        *pnResult = nNamed;
        return true;
    }
    return bAny;
}

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_INVALID_HANDLE = 6;

// One value for the whole process, not one per thread. Successful calls leave it as it was.
DWORD gnLastError = 0;
}  // namespace

// Both slash kinds end a folder, so "C:\Games\DDRAW.DLL" becomes "ddraw". The name must not be
// null.
CStandinString fStandinModuleKey(const char* szName)
{
    const char* szBase = szName;
    for (const char* p = szName; *p; ++p)
        if (*p == '\\' || *p == '/')
            szBase = p + 1;
    CStandinString Key;
    // The cast matters: tolower is undefined for negative char values.
    for (const char* p = szBase; *p; ++p)
        Key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // The test is for more than 4 characters, so a bare ".dll" keeps its text instead of becoming
    // an empty key.
    if (Key.size() > 4 && Key.compare(Key.size() - 4, 4, ".dll") == 0)
        Key.resize(Key.size() - 4);
    return Key;
}

// Adding a known name replaces its exports but keeps its count, hidden flag and handle. A count of
// zero or less gives an empty export list.
void fStandinAddModule(const char* szName, const SStandinExport* pExports, int nExports)
{
    CStandinString Key = fStandinModuleKey(szName);
    SModule* pModule = fFindModule(Key);
    if (!pModule)
    {
        fModules().push_back(SModule{Key, {}, 0, false});
        pModule = &fModules().back();
    }
    pModule->mExports.assign(pExports, pExports + (nExports > 0 ? nExports : 0));
}

int fStandinModuleRefs(const char* szName)
{
    SModule* pModule = fFindModule(fStandinModuleKey(szName));
    return pModule ? pModule->mnRefs : 0;
}

void fStandinHideModule(const char* szName, bool bHidden)
{
    SModule* pModule = fFindModule(fStandinModuleKey(szName));
    if (pModule)
        pModule->mbHidden = bHidden;
}

// Records and their exports survive, so modules added by fStandinAddModule can still be loaded
// afterwards.
void fStandinResetModules()
{
    for (SModule& Module : fModules())
    {
        Module.mnRefs = 0;
        Module.mbHidden = false;
    }
    gnLastError = 0;
}

HMODULE WINAPI LoadLibraryA(LPCSTR szName)
{
    if (!szName || !*szName)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HRESULT nResult = 0;
    if (fFails("LoadLibraryA", szName, &nResult))
    {
        // The injected result itself becomes the error code the caller reads with GetLastError.
        SetLastError(static_cast<DWORD>(nResult));
        return nullptr;
    }
    if (SModule* pModule = fFindModule(fStandinModuleKey(szName)))
    {
        // A hidden module fails here and does not fall through to dlopen.
        if (pModule->mbHidden)
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        ++pModule->mnRefs;
        return reinterpret_cast<HMODULE>(pModule);
    }
    void* hLibrary = dlopen(szName, RTLD_NOW | RTLD_LOCAL);
    size_t nLength = std::strlen(szName);
    // Second try for Windows names: "foo.dll" is opened as "foo.so". The suffix matches in either
    // case, while the folder and the rest of the name are kept.
    if (!hLibrary && nLength > 4 && fStandinSameText(szName + nLength - 4, ".dll"))
    {
        CStandinString Shared(szName, nLength - 4);
        Shared += ".so";
        hLibrary = dlopen(Shared.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!hLibrary)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(hLibrary);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR szName)
{
    if (!hModule || !szName)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HRESULT nResult = 0;
    if (fFails("GetProcAddress", szName, &nResult))
    {
        SetLastError(static_cast<DWORD>(nResult));
        return nullptr;
    }
    if (SModule* pModule = fModuleOfHandle(hModule))
    {
        // Export names are matched with case, unlike module names.
        for (const SStandinExport& Export : pModule->mExports)
            if (std::strcmp(Export.mszName, szName) == 0)
                return Export.mpfProc;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC pfProc = reinterpret_cast<FARPROC>(dlsym(hModule, szName));
    if (!pfProc)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return pfProc;
}

BOOL WINAPI FreeLibrary(HMODULE hModule)
{
    HRESULT nResult = 0;
    // A null handle is refused before the call is counted.
    if (!hModule || fStandinCallFails("FreeLibrary", &nResult))
        return FALSE;
    if (SModule* pModule = fModuleOfHandle(hModule))
    {
        // Extra frees fail rather than drive the count below zero.
        if (pModule->mnRefs <= 0)
            return FALSE;
        --pModule->mnRefs;
        return TRUE;
    }
    return dlclose(hModule) == 0;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR szName)
{
    // Only its address matters: it is the handle of the program itself.
    static HINSTANCE__ gProgram;
    if (!szName)
        return &gProgram;
    SModule* pModule = fFindModule(fStandinModuleKey(szName));
    // Takes no reference. Libraries opened through dlopen have no record, so their names give
    // null.
    return pModule && pModule->mnRefs > 0 ? reinterpret_cast<HMODULE>(pModule) : nullptr;
}

DWORD WINAPI GetLastError() { return gnLastError; }
void WINAPI SetLastError(DWORD nError) { gnLastError = nError; }
