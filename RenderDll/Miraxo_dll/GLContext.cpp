// The GL context of the render window: the pixel format chosen from the
// host's video variables (through the library's own wgl functions for a
// stand-alone driver, through GDI for the system library), the context
// made current, the generic software renderer refused unless allowed, and
// the granted depths written back to the host.
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"
#include "platform/crt/Crt.h"

namespace
{
// Brings up GL on the window already stored in mGLC.mhWnd. The order is fixed: the device context
// comes first, then the pixel format, then the GL context made from it, and only once that is
// current can the renderer's name be read. mbStandaloneDriver decides whether formats are
// described, chosen and set through wgl or GDI pointers, while the context itself comes from wgl
// on both routes. A failing step logs its reason and makes mfInitGLContext return 0.
constexpr DWORD PFD_REQUEST_FLAGS = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;

struct SFormatFlagName
{
    DWORD mnFlag;
    const char* mszName;
};

// In log order; the swap-layer name has no leading blank.
const SFormatFlagName gFormatFlagNames[] = {
    {PFD_DRAW_TO_WINDOW, " PFD_DRAW_TO_WINDOW"},
    {PFD_DRAW_TO_BITMAP, " PFD_DRAW_TO_BITMAP"},
    {PFD_SUPPORT_GDI, " PFD_SUPPORT_GDI"},
    {PFD_SUPPORT_OPENGL, " PFD_SUPPORT_OPENGL"},
    {0x1000, " PFD_GENERIC_ACCELERATED"},
    {PFD_GENERIC_FORMAT, " PFD_GENERIC_FORMAT"},
    {PFD_NEED_PALETTE, " PFD_NEED_PALETTE"},
    {PFD_NEED_SYSTEM_PALETTE, " PFD_NEED_SYSTEM_PALETTE"},
    {PFD_DOUBLEBUFFER, " PFD_DOUBLEBUFFER"},
    {PFD_STEREO, " PFD_STEREO"},
    {0x800, "PFD_SWAP_LAYER_BUFFERS"},
};

// Whole strings are compared, however long: no fixed copies.
bool fContainsNoCase(const char* szText, const char* szWord)
{
    // Compares the word at each position of the text, ignoring case, so "OpenGL32.dll" contains
    // "opengl32".
    size_t nWord = std::strlen(szWord);
    for (; *szText; ++szText)
        if (_strnicmp(szText, szWord, nWord) == 0)
            return true;
    return false;
}

// The message goes through "%s", so a percent sign in it is not taken as a format. The false
// becomes the 0 that mfInitGLContext returns.
bool fFails(const char* szMessage)
{
    gHost.mConsole->mfLog(4, "%s", szMessage);
    return false;
}

void fSetHostInt(const char* szName, int nValue)
{
    // The host takes values as text; 16 characters hold the longest 32-bit integer, 11 with its
    // sign, and the terminator.
    char szValue[16];
    std::snprintf(szValue, sizeof(szValue), "%i", nValue);
    gHost.mpfSetVar(szName, szValue);
}

// The descriptor's depth fields are single bytes, so the value is cut to eight bits: 32 stays 32,
// 256 would become 0. The host must know the name, as the result is dereferenced at once.
uint8_t fLowByte(const char* szName) { return static_cast<uint8_t>(gHost.mpfFindVar(szName)->mnValue); }
}  // namespace

int CRender3DOpenGL::mfDescribeFormat(HDC hDC, int nFormat, PIXELFORMATDESCRIPTOR* pFormat)
{
    // A null pFormat goes with size 0 and asks only for the return value, the highest format
    // index. A missing function pointer gives 0, which callers see as no formats.
    UINT nSize = pFormat ? sizeof(*pFormat) : 0;
    if (mbStandaloneDriver)
        return pwglDescribePixelFormat ? pwglDescribePixelFormat(hDC, nFormat, nSize, pFormat) : 0;
    return pDescribePixelFormat ? pDescribePixelFormat(hDC, nFormat, nSize, pFormat) : 0;
}

// mbStandaloneDriver is set before anything else because mfDescribeFormat reads it. A driver name
// containing opengl32 selects the GDI route.
int CRender3DOpenGL::mfInitGLContext()
{
    GUARDED_BEGIN
    mbStandaloneDriver = !fContainsNoCase(gHost.mpDriverName ? gHost.mpDriverName : "", "opengl32");

    if (mGLC.mhDC)
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfInitGLContext - non-NULL DC exist\n");
    mGLC.mhDC = GetDC(mGLC.mhWnd);
    if (!mGLC.mhDC)
        return fFails("CRender3DOpenGL::mfInitGLContext - GetDC failed\n");

    gHost.mConsole->mfLog(4, "\n");
    int nFormats = mfDescribeFormat(mGLC.mhDC, 0, nullptr);
    // Pixel formats are numbered from 1, so the loop includes nFormats itself.
    for (int i = 1; i <= nFormats; ++i)
        mfPrintFormat(mGLC.mhDC, i);
    gHost.mConsole->mfLog(4, "\n");

    PIXELFORMATDESCRIPTOR Format;
    std::memset(&Format, 0, sizeof(Format));
    Format.nSize = sizeof(Format);
    Format.nVersion = 1;
    Format.dwFlags = PFD_REQUEST_FLAGS;
    Format.iPixelType = PFD_TYPE_RGBA;
    Format.cColorBits = fLowByte("vid_colordepth");
    Format.cAlphaBits = fLowByte("vid_alphadepth");
    Format.cDepthBits = fLowByte("vid_zdepth");
    Format.cStencilBits = fLowByte("vid_stencildepth");
    Format.iLayerType = PFD_MAIN_PLANE;
    bool bWantStereo = gl_Stereo.mnValue != 0;
    mbStereo = 0;
    if (bWantStereo)
    {
        gHost.mConsole->mfLog(4, "...attempting to use stereo\n");
        Format.dwFlags |= PFD_STEREO;
        // Set on the strength of the request alone; the check after the format is chosen takes it
        // back if stereo was not granted.
        mbStereo = 1;
    }

    int nChosen;
    if (mbStandaloneDriver)
    {
        nChosen = pwglChoosePixelFormat ? pwglChoosePixelFormat(mGLC.mhDC, &Format) : 0;
        if (!nChosen)
            return fFails("CRender3DOpenGL::mfInitGLContext - pwglChoosePixelFormat failed\n");
        // Windows lets a window's pixel format be set only once, so changing to another format
        // later needs a new window.
        if (!pwglSetPixelFormat || !pwglSetPixelFormat(mGLC.mhDC, nChosen, &Format))
            return fFails("CRender3DOpenGL::mfInitGLContext - pwglSetPixelFormat failed\n");
        // Overwrites the request with the granted format. The stereo check, the log and the values
        // written back to the host all depend on this.
        mfDescribeFormat(mGLC.mhDC, nChosen, &Format);
    }
    else
    {
        nChosen = pChoosePixelFormat ? pChoosePixelFormat(mGLC.mhDC, &Format) : 0;
        if (!nChosen)
            return fFails("CRender3DOpenGL::mfInitGLContext - ChoosePixelFormat failed\n");
        if (!pSetPixelFormat || !pSetPixelFormat(mGLC.mhDC, nChosen, &Format))
            return fFails("CRender3DOpenGL::mfInitGLContext - SetPixelFormat failed\n");
        mfDescribeFormat(mGLC.mhDC, nChosen, &Format);
        // The software renderer is accepted if the granted format supports GDI drawing or
        // gl_AllowSoftware is set.
        mbAllowGeneric = (Format.dwFlags & PFD_SUPPORT_GDI) || gl_AllowSoftware.mnValue;
    }
    gHost.mConsole->mfLog(4, "Choose %d pixel format\n", nChosen);

    if (bWantStereo && !(Format.dwFlags & PFD_STEREO))
    {
        gHost.mConsole->mfLog(4, "...failed to select stereo pixel format\n");
        // The host's variable is turned off too, so it shows what was granted.
        gHost.mpfSetVar("gl_stereo", "0");
        mbStereo = 0;
    }

    mGLC.mhRC = pwglCreateContext ? pwglCreateContext(mGLC.mhDC) : nullptr;
    if (!mGLC.mhRC)
        return fFails("CRender3DOpenGL::mfInitGLContext - pwglCreateContext failed\n");
    if (!pwglMakeCurrent || !pwglMakeCurrent(mGLC.mhDC, mGLC.mhRC))
        return fFails("CRender3DOpenGL::mfInitGLContext - pwglMakeCurrent failed\n");
    // A new context starts with texture 0 bound, so bindings remembered from an earlier one no
    // longer hold.
    mfResetBindCache();

    const char* szRenderer = pglGetString ? reinterpret_cast<const char*>(pglGetString(GL_RENDERER)) : nullptr;
    // "GDI Generic" is the name Windows' own software renderer reports.
    if (szRenderer && _stricmp(szRenderer, "gdi generic") == 0 && !mbAllowGeneric)
    {
        gHost.mConsole->mfLog(4, "CRender3DOpenGL::mfInitGLContext - no hardware acceleration enabled\n");
        // The context is released from the thread before it is deleted, and the device context
        // goes last. Both handles are cleared so that neither is used again.
        pwglMakeCurrent(nullptr, nullptr);
        if (pwglDeleteContext)
            pwglDeleteContext(mGLC.mhRC);
        mGLC.mhRC = nullptr;
        ReleaseDC(mGLC.mhWnd, mGLC.mhDC);
        mGLC.mhDC = nullptr;
        return 0;
    }

    gHost.mConsole->mfLog(4, "PIXELFORMAT: Color(%d bits) Z(%d bits) Stencil(%d bits)\n", Format.cColorBits,
                          Format.cDepthBits, Format.cStencilBits);
    // The host now holds granted depths, not requested ones: asking for 32 and getting 24 leaves
    // "24", which a later call would request. Alpha is not written back.
    fSetHostInt("vid_colordepth", Format.cColorBits);
    fSetHostInt("vid_zdepth", Format.cDepthBits);
    fSetHostInt("vid_stencildepth", Format.cStencilBits);
    mnStencilBits = Format.cStencilBits;
    mnColorBits = Format.cColorBits;
    return 1;
    GUARDED_END("CRender3DOpenGL::mfInitGLContext")
}

void CRender3DOpenGL::mfPrintFormat(HDC hDC, int nFormat)
{
    GUARDED_BEGIN
    PIXELFORMATDESCRIPTOR Format;
    // Cleared first, so a format that cannot be described is logged as zeros, not stack contents.
    std::memset(&Format, 0, sizeof(Format));
    mfDescribeFormat(hDC, nFormat, &Format);

    // All the names in the table together take 207 characters, so they fit with the terminator;
    // count again when adding one.
    char szFlags[256] = "";
    for (const SFormatFlagName& Name : gFormatFlagNames)
        if (Format.dwFlags & Name.mnFlag)
            std::strcat(szFlags, Name.mszName);

    gHost.mConsole->mfLog(4, "Pixel format: %i...\n", nFormat);
    gHost.mConsole->mfLog(4, "   Flags: %s\n", szFlags);
    gHost.mConsole->mfLog(4, "   Pixel Type: %i\n", Format.iPixelType);
    gHost.mConsole->mfLog(4, "   Bits: Color=%i R=%i G=%i B=%i A=%i\n", Format.cColorBits, Format.cRedBits,
                          Format.cGreenBits, Format.cBlueBits, Format.cAlphaBits);
    gHost.mConsole->mfLog(4, "   Bits: Accum=%i Depth=%i Stencil=%i\n", Format.cAccumBits, Format.cDepthBits,
                          Format.cStencilBits);
    GUARDED_END("CRender3DOpenGL::mfPrintFormat")
}
