// One complete attempt to open the driver with the GL library the host's
// driver name selects; a failed step leaves no window, context or library.
#include <cctype>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ImageResample.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
const char* fEnabled(int bOn) { return bOn ? "enabled" : "disabled"; }

// A variable the host does not know reads as 0.
int fHostVarInt(const char* szName)
{
    const SConsoleVar* pVar = gHost.mpfFindVar(szName);
    return pVar ? pVar->mnValue : 0;
}

// Gives null when the entry point is not bound or GL has no answer, so callers must check. The
// text belongs to GL and is not copied.
const char* fGLString(GLenum nName)
{
    const GLubyte* szValue = pglGetString ? pglGetString(nName) : nullptr;
    return reinterpret_cast<const char*>(szValue);
}

// One line per blank-separated extension, read in place.
void fLogExtensions(const char* szExtensions)
{
    const char* p = szExtensions ? szExtensions : "";
    while (*p)
    {
        while (*p == ' ')
            ++p;
        const char* szEnd = p;
        while (*szEnd && *szEnd != ' ')
            ++szEnd;
        // Trailing blanks leave an empty word, which is not logged. The precision in the format
        // ends the output at the word, since no terminator follows it in the list.
        if (szEnd > p)
            gHost.mConsole->mfLog(4, "  %.*s\n", static_cast<int>(szEnd - p), p);
        p = szEnd;
    }
    gHost.mConsole->mfLog(4, "\n");
}

// Folds the case of szText but not of szPart, so szPart must be given in lower case: "voodoo" is
// found in "3Dfx Voodoo2", while "Voodoo" would not be.
bool fContainsNoCase(const char* szText, const char* szPart)
{
    const size_t nPart = std::strlen(szPart);
    for (const char* p = szText; *p; ++p)
    {
        size_t i = 0;
        while (i < nPart && p[i] && std::tolower(static_cast<unsigned char>(p[i])) == szPart[i])
            ++i;
        if (i == nPart)
            return true;
    }
    return false;
}
}  // namespace

// The first match wins, so the order of the tests matters. "rush" counts just for a name that
// already matched the 3Dfx group: "Voodoo Rush" gives GLHW_3DFX_RUSH, a lone "Rush" gives
// GLHW_UNKNOWN. Null is treated as an empty name and is unknown too.
int fGLHardwareClass(const char* szRenderer)
{
    const char* s = szRenderer ? szRenderer : "";
    if (fContainsNoCase(s, "voodoo") || fContainsNoCase(s, "3dfx") || fContainsNoCase(s, "glide"))
        return fContainsNoCase(s, "rush") ? GLHW_3DFX_RUSH : GLHW_3DFX;
    if (fContainsNoCase(s, "permedia"))
        return GLHW_PERMEDIA;
    if (fContainsNoCase(s, "glint"))
        return GLHW_GLINT;
    if (fContainsNoCase(s, "glzicd"))
        return GLHW_GLZICD;
    if (fContainsNoCase(s, "gdi"))
        return GLHW_GENERIC;
    if (fContainsNoCase(s, "pcx2"))
        return GLHW_PCX2;
    return GLHW_UNKNOWN;
}

// Prints what mfOpenDrv has gathered by then, so the GL strings, extension flags and gamma must be
// settled before the call. Null strings print as empty.
void CRender3DOpenGL::mfLogDriverStats(int bFullScreen, int nWidth, int nHeight)
{
    CHostConsole* pConsole = gHost.mConsole;
    pConsole->mfLog(4, "****** OpenGL Driver Stats ******\n");
    pConsole->mfLog(4, "Driver: %s\n", mGLC.mLibName);
    pConsole->mfLog(4, "GL_VENDOR: %s\n", mGLC.mpVendor ? mGLC.mpVendor : "");
    pConsole->mfLog(4, "GL_RENDERER: %s\n", mGLC.mpRenderer ? mGLC.mpRenderer : "");
    pConsole->mfLog(4, "GL_VERSION: %s\n", mGLC.mpVersion ? mGLC.mpVersion : "");
    pConsole->mfLog(4, "GL_EXTENSIONS:\n");
    fLogExtensions(mGLC.mpExtensions);
    pConsole->mfLog(4, "Max Texture size: %d\n", mnMaxTextureSize);
    pConsole->mfLog(4, "Max Active Textures ARB: %d\n", mnMaxTextureUnits);
    pConsole->mfLog(4, bFullScreen ? "Mode: %d x %d Fullscreen\n" : "Mode: %d x %d Windowed\n", nWidth, nHeight);
    pConsole->mfLog(4, mbHWGamma ? "Gamma: Hardware\n" : "Gamma: Software\n");
    pConsole->mfLog(4, "Texturemode: %s\n", gl_TextureMode.mszValue ? gl_TextureMode.mszValue : "");
    pConsole->mfLog(4, "Multitexture: %s\n", fEnabled(mbMultitexture));
    pConsole->mfLog(4, "Compressed textures: %s\n", fEnabled(mbS3TC));
    // No flag is kept for this one; the bound entry point itself is the sign of support.
    pConsole->mfLog(4, "Compiled vertex arrays: %s\n", fEnabled(pglLockArraysEXT != nullptr));
    pConsole->mfLog(4, "Stereo mode: %s\n", fEnabled(mbStereo));
    pConsole->mfLog(4, "Detail microtextures: %s\n", fEnabled(mbDetailTextures));
    pConsole->mfLog(4, "Near Z plane: %d\n", r_ZNear.mnValue);
    pConsole->mfLog(4, "Far Z plane: %d\n\n", r_ZFar.mnValue);
}

void CRender3DOpenGL::mfApplyHardwareClass()
{
    mnHardwareClass = fGLHardwareClass(mGLC.mpRenderer);
    const char* szMono = r_MonoLightmap.mszValue;
    // A second character F marks a value to keep: "0F" or "AF" stays as it is, while "0" or an
    // empty value is replaced according to the hardware class. Testing the first character first
    // keeps the read inside the string.
    const bool bForced = szMono && szMono[0] && (szMono[1] == 'F' || szMono[1] == 'f');
    if (!bForced)
    {
        if (mnHardwareClass == GLHW_PERMEDIA)
        {
            gHost.mpfSetVar("r_monolightmap", "A");
            gHost.mConsole->mfLog(4, "...using r_monolightmap 'a'\n");
        }
        else
            gHost.mpfSetVar("r_monolightmap", "0");
    }
    // Turns the variable on for this class; for the others the current value stays.
    if (mnHardwareClass == GLHW_GENERIC)
        gHost.mpfSetVar("gl_finish", "1");
}

// While mbOpened is 0, mfClose takes its short path: it frees the render buffer and, if a window
// exists, the window and the library. A failure before any window was made therefore needs its own
// mfFreeLibrary call. The result 0 lets a failed step return straight through here.
int CRender3DOpenGL::mfFailOpen()
{
    mfClose(gLastCloseArg);
    return 0;
}

// The order of the steps is fixed by what they need: the library supplies the entry points,
// mfSetMode the context, and the queries, state, textures and fonts need both. The title argument
// is unused, as mfOpen has already copied it to mGLC.mTitle.
int CRender3DOpenGL::mfOpenDrv(const char*)
{
    GUARDED_BEGIN
    gHost.mConsole->mfLog(4, "\n  **** Opening OpenGL library '%s' ****\n",
                          gHost.mpDriverName ? gHost.mpDriverName : "");
    if (!mfLoadAndBindLibrary())
        return mfFailOpen();

    OSVERSIONINFOA Version = {};
    // GetVersionExA tells the structure's version by this size and fails if it is not set.
    Version.dwOSVersionInfoSize = sizeof(Version);
    if (!GetVersionExA(&Version))
    {
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfSetOSInfo() - GetVersionEx failed!\n");
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfOpen() - mfSetOSInfo failed\n");
        mfFreeLibrary();
        return mfFailOpen();
    }
    // The host table holds the addresses of these values, so each attempt reads them afresh; a
    // missing address leaves null.
    mGLC.mhInstance = gHost.mphInstance ? static_cast<HINSTANCE>(*gHost.mphInstance) : nullptr;
    mGLC.mpfWndProc = gHost.mpWndProc ? reinterpret_cast<WNDPROC>(*gHost.mpWndProc) : nullptr;

    if (!mfSetMode())
    {
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfOpen() - mfSetMode failed\n");
        mfFreeLibrary();
        return mfFailOpen();
    }
    mfInitGamma();

    GLint nMaxSize = 0;
    pglGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxSize);
    mnMaxTextureSize = nMaxSize;
    // A positive setting replaces the limit the renderer works with, while mnMaxTextureSize keeps
    // what GL reported: with 2048 reported and 256 set, gMaxTextureSize is 256 and the log still
    // shows 2048.
    if (gl_MaxTextureSize.mnValue > 0)
    {
        gHost.mConsole->mfLog(4, "Force to Max Texture Size: %d\n", gl_MaxTextureSize.mnValue);
        gMaxTextureSize = gl_MaxTextureSize.mnValue;
    }
    else
        gMaxTextureSize = mnMaxTextureSize;

    gHost.mConsole->mfLog(4, "\n");
    mfCheckExtensions();
    // glGetString needs a current context, so these are read after mfSetMode. The log and the
    // hardware class below depend on them.
    mGLC.mpVendor = fGLString(GL_VENDOR);
    mGLC.mpRenderer = fGLString(GL_RENDERER);
    mGLC.mpVersion = fGLString(GL_VERSION);
    mGLC.mpExtensions = fGLString(GL_EXTENSIONS);
    // The mode actually set: a fallback wrote its values back to the host.
    mfLogDriverStats(fHostVarInt("vid_fullscreen"), fHostVarInt("vid_width"), fHostVarInt("vid_height"));
    // Must follow the reading of mpRenderer, which it classifies, and precede the mbAllowCDS test,
    // which uses the class.
    mfApplyHardwareClass();
    // Display-mode changes stay allowed unless the hardware class forbids them.
    mGLC.mbAllowCDS = (mnHardwareClass & GLHW_NO_CDS_MASK) ? 0 : 1;

    mfSetDefaultState();
    mfSetGamma();
    mfReloadTextures();
    mfLoadDefaultTextures();
    gHost.mConsole->mfLog(4, "\nRender subsystem init...\n");
    mfRB_Init();
    gHost.mConsole->mfLog(4, "\nInitializing Effectors...\n");
    gEfManager.mfInit();
    if (!mfLoadFonts())
    {
        gHost.mConsole->mfLog(4, "...Error loading fonts!\n");
        // What this attempt loaded goes with it: the textures' GL names die
        // with the context, and the next attempt loads them again.
        mfFreeResources(gLastCloseArg ? 0 : 1);
        return mfFailOpen();
    }
    // Set once all steps have succeeded: from here on mfClose takes its full path, with resources,
    // gamma and log.
    mbOpened = 1;
    // Failed attempts leave this value alone, so each retry treats models as the last full close
    // asked. Success clears it.
    gLastCloseArg = 0;
    return 1;
    GUARDED_END("CRender3DOpenGL::mfOpenDrv")
}
