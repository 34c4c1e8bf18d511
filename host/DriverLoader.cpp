/*
 * Opens a shared library, looks up its constructor export and holds both until unload. mfLoad must
 * succeed before mfConstruct can give a renderer; a failed load leaves the loader empty, with the
 * reason in mError. Whatever came out of the library, the renderer included, is usable only until
 * mfUnload, the next mfLoad or the destructor.
 */
#include "host/DriverLoader.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The platform's library calls, in one place.
namespace
{
#if defined(_WIN32)
void* fOpenLibrary(const char* szPath) { return reinterpret_cast<void*>(LoadLibraryA(szPath)); }
void* fFindSymbol(void* hModule, const char* szName)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(hModule), szName));
}
void fCloseLibrary(void* hModule) { FreeLibrary(static_cast<HMODULE>(hModule)); }
THostString fLastError()
{
    char szText[64];
    snprintf(szText, sizeof(szText), "error %lu", static_cast<unsigned long>(GetLastError()));
    return THostString(szText);
}
#else
// RTLD_NOW makes an unresolved symbol fail the load here, not a later call; RTLD_LOCAL keeps the
// driver's symbols from libraries loaded afterwards.
void* fOpenLibrary(const char* szPath) { return dlopen(szPath, RTLD_NOW | RTLD_LOCAL); }
void* fFindSymbol(void* hModule, const char* szName) { return dlsym(hModule, szName); }
void fCloseLibrary(void* hModule) { dlclose(hModule); }
THostString fLastError()
{
    // Reading the error also clears it, and null means none is pending.
    const char* szError = dlerror();
    return THostString(szError ? szError : "unknown error");
}
#endif
}  // namespace

CDriverLoader::~CDriverLoader() { mfUnload(); }

bool CDriverLoader::mfLoad(const char* szPath)
{
    mfUnload();
    mError.clear();
    if (!szPath)
    {
        mError = "no library path";
        return false;
    }
    mhModule = fOpenLibrary(szPath);
    if (!mhModule)
    {
        mError = THostString("cannot load '") + szPath + "': " + fLastError();
        return false;
    }
    mpfConstructor =
        reinterpret_cast<TfPackageRenderConstructor>(fFindSymbol(mhModule, "PackageRenderConstructor"));
    if (!mpfConstructor)
    {
        mError = THostString("'") + szPath + "' has no PackageRenderConstructor";
        // Closes the library but leaves mError alone, so the message survives.
        mfUnload();
        return false;
    }
    return true;
}

void* CDriverLoader::mfConstruct(SRenderHostTable* pTable)
{
    if (!mpfConstructor)
        return nullptr;
    return mpfConstructor(0, 0, pTable);
}

void CDriverLoader::mfUnload()
{
    if (mhModule)
        fCloseLibrary(mhModule);
    // Cleared so that a second unload, as from the destructor, does nothing.
    mhModule = nullptr;
    mpfConstructor = nullptr;
}

void* CDriverLoader::mfSymbol(const char* szName) const
{
    return mhModule && szName ? fFindSymbol(mhModule, szName) : nullptr;
}
