// The GDI and WGL stand-in itself: pixel-format choice, contexts drawing
// into the window's memory, the extension filter of wglGetProcAddress, the
// display modes and the gamma ramp.
#include <GL/gl.h>

#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#include "tests/support/TestHost.h"

namespace
{
typedef HGLRC(WINAPI* TfCreateContext)(HDC);
typedef BOOL(WINAPI* TfMakeCurrent)(HDC, HGLRC);
typedef BOOL(WINAPI* TfDeleteContext)(HGLRC);
typedef PROC(WINAPI* TfGetProcAddress)(LPCSTR);
typedef void(APIENTRY* TfClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
typedef void(APIENTRY* TfClear)(GLbitfield);

class CStandinGdiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fStandinGLReset();
        fStandinWin32Reset();
        fStandinFaultsReset();
        WNDCLASSA Class = {};
        Class.lpfnWndProc = DefWindowProcA;
        Class.lpszClassName = "GdiTest";
        RegisterClassA(&Class);
        // WS_POPUP gives a window without borders, so its client area is exactly 8 by 4; the
        // drawing test reads those two numbers back as the size of the pixel memory.
        mhWnd = CreateWindowExA(0, "GdiTest", "", WS_POPUP, 0, 0, 8, 4, nullptr, nullptr, nullptr, nullptr);
        mhDC = GetDC(mhWnd);
        mhGL = LoadLibraryA("OPENGL32.DLL");
        // A fatal failure in SetUp skips the test body, so no test calls through pointers fetched
        // from a module that did not load.
        ASSERT_NE(mhGL, nullptr);
        mpfCreateContext = fProc<TfCreateContext>("wglCreateContext");
        mpfMakeCurrent = fProc<TfMakeCurrent>("wglMakeCurrent");
        mpfDeleteContext = fProc<TfDeleteContext>("wglDeleteContext");
        mpfGetProcAddress = fProc<TfGetProcAddress>("wglGetProcAddress");
    }
    void TearDown() override
    {
        fStandinGLReset();
        FreeLibrary(mhGL);
        fStandinWin32Reset();
    }

    template <class TFunction>
    TFunction fProc(const char* szName)
    {
        // The step through void (*)() is the conventional way to convert between unrelated
        // function pointer types without a compiler warning. GetProcAddress gives null for a name
        // the module does not export, and that null is returned unchecked.
        return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(mhGL, szName)));
    }

    static PIXELFORMATDESCRIPTOR fWanted(BYTE nColor, BYTE nDepth, BYTE nStencil, DWORD nExtraFlags = 0)
    {
        // Zeroed first, so every field not set below asks for nothing; nSize and nVersion are what
        // the API demands of a valid descriptor.
        PIXELFORMATDESCRIPTOR Wanted = {};
        Wanted.nSize = sizeof(Wanted);
        Wanted.nVersion = 1;
        Wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | nExtraFlags;
        Wanted.cColorBits = nColor;
        Wanted.cDepthBits = nDepth;
        Wanted.cStencilBits = nStencil;
        return Wanted;
    }

    // Runs the whole sequence up to a current context. The window must not hold a different pixel
    // format already, since SetPixelFormat would refuse the second one. The checks are not fatal,
    // so a failed step still returns the handle, which may be null.
    HGLRC mfContext(const PIXELFORMATDESCRIPTOR& Wanted)
    {
        int nFormat = ChoosePixelFormat(mhDC, &Wanted);
        EXPECT_TRUE(SetPixelFormat(mhDC, nFormat, &Wanted));
        HGLRC hRC = mpfCreateContext(mhDC);
        EXPECT_TRUE(hRC && mpfMakeCurrent(mhDC, hRC));
        return hRC;
    }

    HWND mhWnd = nullptr;
    HDC mhDC = nullptr;
    HMODULE mhGL = nullptr;
    TfCreateContext mpfCreateContext = nullptr;
    TfMakeCurrent mpfMakeCurrent = nullptr;
    TfDeleteContext mpfDeleteContext = nullptr;
    TfGetProcAddress mpfGetProcAddress = nullptr;
};

TEST_F(CStandinGdiTest, ChoosesTheClosestOfferedPixelFormat)
{
    // Formats are numbered from 1. A request for 32 bits of depth gets format 2, while 24 bits of
    // depth with 8 of stencil gets format 1, so the wish for stencil decides between the two.
    const struct
    {
        PIXELFORMATDESCRIPTOR mWanted;
        int mnFormat;
    } Cases[] = {
        {fWanted(32, 24, 8), 1},
        {fWanted(32, 32, 0), 2},  // no deeper depth: the deepest offered, without stencil
        {fWanted(24, 24, 0), 2},
        {fWanted(32, 16, 0), 3},
        {fWanted(32, 0, 0), 4},
        {fWanted(16, 16, 0), 5},
        {fWanted(32, 24, 8, PFD_STEREO), 1},  // stereo is a wish, not a need
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ChoosePixelFormat(mhDC, &Case.mWanted), Case.mnFormat);
    PIXELFORMATDESCRIPTOR Format = {};
    // With a null descriptor the call only reports the highest format number. That 5 is why number
    // 6 below fails with 0.
    EXPECT_EQ(DescribePixelFormat(mhDC, 0, 0, nullptr), 5);
    EXPECT_EQ(DescribePixelFormat(mhDC, 5, sizeof(Format), &Format), 5);
    EXPECT_EQ(Format.cColorBits, 16);
    EXPECT_EQ(DescribePixelFormat(mhDC, 6, sizeof(Format), &Format), 0);

    // A format is set once per window; the screen takes none.
    PIXELFORMATDESCRIPTOR Wanted = fWanted(32, 24, 8);
    EXPECT_TRUE(SetPixelFormat(mhDC, 1, &Wanted));
    // Setting the same number again succeeds and a different one fails; GetPixelFormat then shows
    // that the refused call left format 1 in place.
    EXPECT_TRUE(SetPixelFormat(mhDC, 1, &Wanted));
    EXPECT_FALSE(SetPixelFormat(mhDC, 2, &Wanted));
    EXPECT_EQ(GetPixelFormat(mhDC), 1);
    EXPECT_FALSE(SetPixelFormat(GetDC(nullptr), 1, &Wanted));
}

TEST_F(CStandinGdiTest, ContextDrawsIntoTheWindowsMemory)
{
    for (BYTE nColor : {BYTE(32), BYTE(16)})
    {
        SCOPED_TRACE(nColor);
        // The first pass sets format 3 and the second needs format 5 on the same window, which
        // takes only one format. The reset has to come between them, and it also lets the swap
        // count start again, so both passes expect 1.
        fStandinGLReset();
        mhDC = GetDC(mhWnd);
        HGLRC hRC = mfContext(fWanted(nColor, 16, 0));
        fProc<TfClearColor>("glClearColor")(1.0f, 0.0f, 0.0f, 1.0f);
        fProc<TfClear>("glClear")(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(SwapBuffers(mhDC));
        EXPECT_EQ(fStandinGLSwapCount(mhDC), 1);
        int nWidth = 0, nHeight = 0, nBytes = 0;
        const unsigned char* pPixels = fStandinGLPixels(mhDC, &nWidth, &nHeight, &nBytes);
        ASSERT_NE(pPixels, nullptr);
        EXPECT_EQ(nWidth, 8);
        EXPECT_EQ(nHeight, 4);
        if (nColor == 32)
        {
            EXPECT_EQ(nBytes, 4);
            // Red cleared at full intensity reads as byte 0 = 255 and byte 1 = 0, with the alpha
            // of 1.0 in byte 3.
            EXPECT_EQ(pPixels[0], 255);
            EXPECT_EQ(pPixels[1], 0);
            EXPECT_EQ(pPixels[3], 255);
        }
        else
        {
            EXPECT_EQ(nBytes, 2);
            // The two bytes are joined low byte first. Red fills the top five bits of a 5-6-5
            // pixel: 31 << 11 is 0xF800.
            EXPECT_EQ(pPixels[0] | pPixels[1] << 8, 0xF800);
        }
        EXPECT_EQ(fStandinGLLiveContexts(), 1);
        // The context is still current here; wglDeleteContext releases the calling thread's own
        // current context before deleting it.
        EXPECT_TRUE(mpfDeleteContext(hRC));
        EXPECT_EQ(fStandinGLLiveContexts(), 0);
    }
}

TEST_F(CStandinGdiTest, ExtensionEntryPointsFollowTheAnnouncedExtensions)
{
    // Must run before mfContext, because the same kind of lookup succeeds once a context is
    // current.
    EXPECT_EQ(mpfGetProcAddress("glActiveTextureARB"), nullptr);  // no current context
    mfContext(fWanted(32, 24, 8));
    EXPECT_NE(mpfGetProcAddress("glLockArraysEXT"), nullptr);
    EXPECT_EQ(mpfGetProcAddress("wglSwapIntervalEXT"), nullptr);
    EXPECT_EQ(mpfGetProcAddress("glNoSuchFunctionEXT"), nullptr);
    EXPECT_EQ(mpfGetProcAddress("glBegin"), nullptr);  // core: by export only
    EXPECT_EQ(GetProcAddress(mhGL, "glLockArraysEXT"), nullptr);

    // The context stays current while the string changes, so the next lookup already follows the
    // new list: glLockArraysEXT disappears and wglSwapIntervalEXT appears.
    fStandinGLSetString(GL_EXTENSIONS, "GL_ARB_multitexture WGL_EXT_swap_control");
    EXPECT_EQ(mpfGetProcAddress("glLockArraysEXT"), nullptr);
    EXPECT_NE(mpfGetProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_NE(mpfGetProcAddress("wglSwapIntervalEXT"), nullptr);
    typedef const GLubyte*(APIENTRY * TfGetString)(GLenum);
    EXPECT_STREQ(reinterpret_cast<const char*>(fProc<TfGetString>("glGetString")(GL_EXTENSIONS)),
                 "GL_ARB_multitexture WGL_EXT_swap_control");

    // A library that lacks an entry point hands it out in no way.
    SStandinGLLibrary Library;
    Library.mszName = "lackgl";
    // A list separated by spaces, holding one core function and one extension function, so both
    // ways of lookup are tried.
    Library.mszMissing = "glActiveTextureARB glViewport";
    fStandinGLAddLibrary(Library);
    HMODULE hLacking = LoadLibraryA("lackgl.dll");
    ASSERT_NE(hLacking, nullptr);
    EXPECT_EQ(GetProcAddress(hLacking, "glViewport"), nullptr);
    EXPECT_NE(GetProcAddress(hLacking, "glScissor"), nullptr);
    // Fetched from hLacking by hand, because fProc asks the module the fixture loaded.
    auto pfLackingGetProcAddress = reinterpret_cast<TfGetProcAddress>(
        reinterpret_cast<void (*)()>(GetProcAddress(hLacking, "wglGetProcAddress")));
    EXPECT_EQ(pfLackingGetProcAddress("glActiveTextureARB"), nullptr);
    // Belongs to the same announced extension as glActiveTextureARB, so the null above comes from
    // the library's missing list and not from the extension string.
    EXPECT_NE(pfLackingGetProcAddress("glClientActiveTextureARB"), nullptr);
    FreeLibrary(hLacking);
}

TEST_F(CStandinGdiTest, DisplayModesChangeOnlyToOfferedOnes)
{
    DEVMODEA Mode = {};
    Mode.dmSize = 148;
    Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    Mode.dmPelsWidth = 800;
    Mode.dmPelsHeight = 600;
    Mode.dmBitsPerPel = 16;
    EXPECT_EQ(ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(mhDC, HORZRES), 800);

    // Without DM_BITSPERPEL the dmBitsPerPel field is ignored. 1280 by 480 is not offered, but 640
    // by 480 is, and the depth stays at 16 from the first change.
    Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;  // the depth in use stays
    Mode.dmPelsWidth = 1280;
    Mode.dmPelsHeight = 480;
    EXPECT_EQ(ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    Mode.dmPelsWidth = 640;
    EXPECT_EQ(ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(fStandinGdiCurrentMode().mnBits, 16);
    Mode.dmSize = 100;
    EXPECT_EQ(ChangeDisplaySettingsA(&Mode, 0), DISP_CHANGE_BADPARAM);
    // A null mode returns to the default one, which is 1024 wide and 32 bits deep as read back
    // below.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(fStandinGdiCurrentMode().mnWidth, 1024);
    // Refused requests are recorded too: 800x600, 1280x480, 640x480, the bad size and the null
    // mode make five, with the refused 1280x480 at index 1.
    ASSERT_EQ(fStandinGdiModeRequests().size(), 5u);
    EXPECT_EQ(fStandinGdiModeRequests()[1].mnResult, DISP_CHANGE_BADMODE);

    DEVMODEA Listed = {};
    Listed.dmSize = sizeof(Listed);
    int nModes = 0;
    while (EnumDisplaySettingsA(nullptr, static_cast<DWORD>(nModes), &Listed))
        ++nModes;
    EXPECT_EQ(nModes, 6);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &Listed));
    EXPECT_EQ(Listed.dmPelsWidth, 1024u);
    EXPECT_EQ(Listed.dmBitsPerPel, 32u);

    // The same call succeeded above, so the failure can only come from the armed fault.
    fStandinFailOnce("ChangeDisplaySettingsA", 0);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_FAILED);
}

TEST_F(CStandinGdiTest, GammaRampReadsBackWhatWasSet)
{
    WORD Ramp[3][256];
    HDC hScreen = GetDC(GetDesktopWindow());
    ASSERT_TRUE(GetDeviceGammaRamp(hScreen, Ramp));
    // The initial ramp is linear, entry i holding i * 257: entry 1 is 257 and entry 255 is 65535.
    EXPECT_EQ(Ramp[1][1], 257);
    EXPECT_EQ(Ramp[2][255], 0xFFFF);
    Ramp[1][255] = Ramp[1][0];  // a flat green channel
    // The ramp is read through the desktop window's DC and set through the test window's, so one
    // ramp serves both. Entry 255 of green was replaced by entry 0, hence the 0 read back.
    EXPECT_TRUE(SetDeviceGammaRamp(mhDC, Ramp));
    EXPECT_EQ(fStandinGdiGammaRamp()[1][255], 0);
    EXPECT_TRUE(ReleaseDC(GetDesktopWindow(), hScreen));

    fStandinFailOnce("GetDeviceGammaRamp", 0);
    EXPECT_FALSE(GetDeviceGammaRamp(hScreen, Ramp));
    // The armed fault served the call above; this one fails because of its null DC.
    EXPECT_FALSE(GetDeviceGammaRamp(nullptr, Ramp));
}
}  // namespace
