// The GL libraries of the stand-in: built-in modules whose exports follow
// their profiles, and the "gdi32" module. They are registered before the
// program's first LoadLibraryA (wingdi.h links this file into every
// program that uses GDI).
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#include "WglInternal.h"

#include <GL/gl.h>

int gnStandinGLModules;

namespace
{
// Each slot needs its own compiled wglGetProcAddress, so the number of profiles is bounded. A slot
// number indexes both fProfiles() and gWglGetProcAddress.
constexpr int MAX_LIBRARIES = 16;

struct SProfile
{
    CStandinString mKey;  // lower case, without ".dll"
    bool mbNotGL;
    // A blank-separated list. It removes names from the module's exports and also makes
    // wglGetProcAddress answer null for them.
    CStandinString mMissing;
    // A blank-separated list of extension entry points that the module exports directly, whether
    // or not their extension is announced.
    CStandinString mExtraExports;
};

TStandinVector<SProfile>& fProfiles()
{
    // A local static is built on the first call, so registration during static initialization
    // finds a constructed list whichever source file is initialized first.
    static TStandinVector<SProfile> gProfiles;
    return gProfiles;
}

// Names that differ only in case or in a ".dll" ending give one key: "OpenGL32.DLL" and "opengl32"
// both become "opengl32".
CStandinString fKey(const char* szName)
{
    CStandinString Key;
    for (const char* p = szName; *p; ++p)
        Key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // The test is for more than four characters, so a bare ".dll" stays as it is and does not turn
    // into an empty key.
    if (Key.size() > 4 && Key.compare(Key.size() - 4, 4, ".dll") == 0)
        Key.resize(Key.size() - 4);
    return Key;
}

// A name is answered only if there is a current context, the table knows it, the profile does not
// list it as missing, and its extension stands in the current GL_EXTENSIONS string. An overridden
// extension string therefore changes the answers at once.
PROC fWglGetProcAddressFor(int nSlot, LPCSTR szName)
{
    HRESULT nResult = 0;
    // An injected failure comes before the other checks, so it also takes effect without a context
    // or with a null name.
    if (fStandinCallFails("wglGetProcAddress", &nResult))
    {
        SetLastError(static_cast<DWORD>(nResult));
        return nullptr;
    }
    if (!szName || !fStandinHasCurrentContext())
        return nullptr;
    // The profile is read on each call, so a library that is set up again under the same name
    // changes what already fetched pointers answer.
    const SProfile& Profile = fProfiles()[nSlot];
    const SStandinExtensionProc* pProc = fStandinFindExtensionProc(szName);
    if (!pProc || fStandinListHas(Profile.mMissing.c_str(), szName))
        return nullptr;
    const char* szExtensions = reinterpret_cast<const char*>(fStandinGLString(GL_EXTENSIONS));
    // fStandinGLString may return null; fStandinListHas then reports the extension as absent.
    if (!fStandinListHas(szExtensions, pProc->mszExtension))
        return nullptr;
    return fStandinExtensionProcAddress(*pProc);
}

// One wglGetProcAddress per library, so that each answers by its profile.
template <int N>
PROC WINAPI fWglGetProcAddressOf(LPCSTR szName)
{
    return fWglGetProcAddressFor(N, szName);
}

typedef PROC(WINAPI* TfWglGetProcAddress)(LPCSTR);

// Expands to one function pointer per slot, with element N answering for profile N. A plain
// function pointer carries no data, so the slot has to be part of the function's type.
template <int... N>
constexpr std::array<TfWglGetProcAddress, sizeof...(N)> fThunks(std::integer_sequence<int, N...>)
{
    return {&fWglGetProcAddressOf<N>...};
}
constexpr std::array<TfWglGetProcAddress, MAX_LIBRARIES> gWglGetProcAddress =
    fThunks(std::make_integer_sequence<int, MAX_LIBRARIES>());

// Exported in place of Mesa's glGetString, so that callers see the overridden strings.
const GLubyte* APIENTRY fGlGetString(GLenum nName) { return fStandinGLString(nName); }

// The one export of a library that is not a GL driver.
int WINAPI fNotGLVersion() { return 1; }

// Keeps the pointer szName and does not copy the text, so the name must outlive the export.
template <class TFunction>
SStandinExport fExport(const char* szName, TFunction pfFunction)
{
    return SStandinExport{szName, fStandinProc(pfFunction)};
}

void fAddGLExports(int nSlot, const SProfile& Profile, TStandinVector<SStandinExport>& Exports)
{
    for (const char* szName : gStandinGL11Names)
    {
        // A GL 1.1 name that Mesa does not export is left out of the module, so no null entry is
        // made for it.
        FARPROC pfProc = std::strcmp(szName, "glGetString") == 0 ? fStandinProc(&fGlGetString)
                                                                  : fOSMesaExport(szName);
        if (pfProc)
            Exports.push_back(SStandinExport{szName, pfProc});
    }
    const SStandinExport Wgl[] = {
        fExport("wglCopyContext", &fWglCopyContext),
        fExport("wglCreateContext", &fWglCreateContext),
        fExport("wglCreateLayerContext", &fWglCreateLayerContext),
        fExport("wglDeleteContext", &fWglDeleteContext),
        fExport("wglGetCurrentContext", &fWglGetCurrentContext),
        fExport("wglGetCurrentDC", &fWglGetCurrentDC),
        fExport("wglGetProcAddress", gWglGetProcAddress[nSlot]),
        fExport("wglMakeCurrent", &fWglMakeCurrent),
        fExport("wglShareLists", &fWglShareLists),
        fExport("wglChoosePixelFormat", &ChoosePixelFormat),
        fExport("wglDescribePixelFormat", &DescribePixelFormat),
        fExport("wglSetPixelFormat", &SetPixelFormat),
        fExport("wglSwapBuffers", &SwapBuffers),
    };
    Exports.insert(Exports.end(), std::begin(Wgl), std::end(Wgl));
    const char* p = Profile.mExtraExports.c_str();
    while (*p)
    {
        while (*p == ' ')
            ++p;
        const char* pEnd = p;
        while (*pEnd && *pEnd != ' ')
            ++pEnd;
        CStandinString Name(p, pEnd);
        const SStandinExtensionProc* pProc = Name.empty() ? nullptr : fStandinFindExtensionProc(Name.c_str());
        // Uses the name from the static table, because Name is destroyed at the end of this pass
        // while the export keeps only a pointer. Unknown names are skipped.
        if (pProc)
            Exports.push_back(SStandinExport{pProc->mszName, fStandinExtensionProcAddress(*pProc)});
        p = pEnd;
    }
}

// Builds the export list of one slot from its profile and hands it to the module table. A library
// marked as not GL gets the single export DllVersion and none of the GL or WGL names.
void fRegister(int nSlot)
{
    const SProfile& Profile = fProfiles()[nSlot];
    TStandinVector<SStandinExport> Exports;
    if (Profile.mbNotGL)
        Exports.push_back(fExport("DllVersion", &fNotGLVersion));
    else
        fAddGLExports(nSlot, Profile, Exports);
    // Missing names are filtered out after the whole list is built, so they win over extra
    // exports: a name in both lists is not exported.
    TStandinVector<SStandinExport> Kept;
    for (const SStandinExport& Export : Exports)
        if (!fStandinListHas(Profile.mMissing.c_str(), Export.mszName))
            Kept.push_back(Export);
    fStandinAddModule(Profile.mKey.c_str(), Kept.data(), static_cast<int>(Kept.size()));
}

void fRegisterGdi32()
{
    const SStandinExport Gdi32[] = {
        fExport("ChoosePixelFormat", &ChoosePixelFormat),
        fExport("DescribePixelFormat", &DescribePixelFormat),
        fExport("GetPixelFormat", &GetPixelFormat),
        fExport("SetPixelFormat", &SetPixelFormat),
        fExport("SwapBuffers", &SwapBuffers),
        fExport("GetDeviceCaps", &GetDeviceCaps),
        fExport("GetDeviceGammaRamp", &GetDeviceGammaRamp),
        fExport("SetDeviceGammaRamp", &SetDeviceGammaRamp),
    };
    fStandinAddModule("gdi32", Gdi32, static_cast<int>(std::size(Gdi32)));
}

// The initializer runs for its side effects: it registers both modules during static
// initialization. gWglGetProcAddress is constexpr and so is ready by then.
const bool gbBuiltInsRegistered = [] {
    fRegisterGdi32();
    fStandinGLAddLibrary(SStandinGLLibrary());
    return true;
}();
}  // namespace

// Adds a library or, when the key is already known, replaces its profile in the same slot and
// registers it again. Null fields count as empty text.
void fStandinGLAddLibrary(const SStandinGLLibrary& Library)
{
    TStandinVector<SProfile>& Profiles = fProfiles();
    CStandinString Key = fKey(Library.mszName ? Library.mszName : "");
    int nSlot = 0;
    while (nSlot < static_cast<int>(Profiles.size()) && Profiles[nSlot].mKey != Key)
        ++nSlot;
    if (nSlot == static_cast<int>(Profiles.size()))
    {
        // With all 16 slots taken, or with an empty key, the call does nothing. A known key is
        // still accepted when the table is full, since the search stops before the end.
        if (nSlot == MAX_LIBRARIES || Key.empty())
            return;
        Profiles.push_back(SProfile{Key, false, {}, {}});
    }
    // The reference is taken only after push_back, which can move the elements.
    SProfile& Profile = Profiles[nSlot];
    Profile.mbNotGL = Library.mbNotGL;
    Profile.mMissing = Library.mszMissing ? Library.mszMissing : "";
    Profile.mExtraExports = Library.mszExtraExports ? Library.mszExtraExports : "";
    fRegister(nSlot);
}
