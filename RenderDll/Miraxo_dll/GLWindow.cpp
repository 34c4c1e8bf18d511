// The render window of the OpenGL driver: a class with its own device
// context, registered with the host's instance and window procedure; a
// top-most pop-up in full screen, a captioned window otherwise. The
// teardown releases context, device context, window, class and mode.
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr const char* GL_WINDOW_CLASS = "Zelph";

bool fRegisterWindowClass(HINSTANCE hInstance, WNDPROC pfWndProc)
{
    WNDCLASSA Class = {};
    Class.style = CS_OWNDC;
    Class.lpfnWndProc = pfWndProc;
    Class.hInstance = hInstance;
    Class.hIcon = LoadIconA(hInstance, GL_WINDOW_CLASS);
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    Class.lpszClassName = GL_WINDOW_CLASS;
    return RegisterClassA(&Class) != 0;
}
}  // namespace

int CRender3DOpenGL::mfSetOpenGLWindow(int nWidth, int nHeight, int bFullScreen)
{
    GUARDED_BEGIN
    if (!fRegisterWindowClass(mGLC.mhInstance, mGLC.mpfWndProc))
        gHost.mConsole->mfFatal("Couldn't register window class (%s)\n", GL_WINDOW_CLASS);

    DWORD nStyle = bFullScreen ? WS_POPUP | WS_VISIBLE : WS_VISIBLE | WS_CAPTION;
    DWORD nExStyle = bFullScreen ? WS_EX_TOPMOST : 0;
    RECT Rect = {0, 0, nWidth, nHeight};
    AdjustWindowRect(&Rect, nStyle, FALSE);
    int nX = 0;
    int nY = 0;
    if (!bFullScreen)
    {
        nX = gHost.mpfFindVar("vid_xpos")->mnValue;
        nY = gHost.mpfFindVar("vid_ypos")->mnValue;
    }
    mGLC.mhWnd = CreateWindowExA(nExStyle, GL_WINDOW_CLASS, mGLC.mTitle, nStyle, nX, nY, Rect.right - Rect.left,
                                 Rect.bottom - Rect.top, nullptr, nullptr, mGLC.mhInstance, nullptr);
    if (!mGLC.mhWnd)
    {
        gHost.mConsole->mfFatal("Couldn't create window\n");
        mfDestroyWindow();
        return 0;
    }
    ShowWindow(mGLC.mhWnd, SW_SHOW);
    UpdateWindow(mGLC.mhWnd);
    SetForegroundWindow(mGLC.mhWnd);
    SetFocus(mGLC.mhWnd);
    *reinterpret_cast<HWND*>(gHost.mphWnd) = mGLC.mhWnd;

    mnScreenWidth = nWidth;
    mnScreenHeight = nHeight;
    mbFullScreen = bFullScreen;

    if (!mfInitGLContext())
    {
        mfDestroyWindow();
        gHost.mConsole->mfLog(4, "InitGL failed\n");
        return 0;
    }
    return 1;
    GUARDED_END("CRender3DOpenGL::mfSetOpenGLWindow")
}

void CRender3DOpenGL::mfDestroyWindow()
{
    GUARDED_BEGIN
    // A ramp of this driver still on the display (an open that failed
    // after setting it) goes before the window does.
    mfRestoreLeftGammaRamp();

    if (pwglMakeCurrent && !pwglMakeCurrent(nullptr, nullptr))
        gHost.mConsole->mfLog(7, "WARNING: DestroyWindow - pwglMakeCurrent failed\n");
    if (mGLC.mhRC)
    {
        if (!pwglDeleteContext || !pwglDeleteContext(mGLC.mhRC))
            gHost.mConsole->mfLog(7, "WARNING: DestroyWindow - pwglDeleteContext failed\n");
        mGLC.mhRC = nullptr;
    }
    if (mGLC.mhDC)
    {
        if (!ReleaseDC(mGLC.mhWnd, mGLC.mhDC))
            gHost.mConsole->mfLog(7, "WARNING: DestroyWindow - ReleaseDC failed\n");
        mGLC.mhDC = nullptr;
    }
    if (mGLC.mhWnd)
    {
        DestroyWindow(mGLC.mhWnd);
        mGLC.mhWnd = nullptr;
    }
    UnregisterClassA(GL_WINDOW_CLASS, mGLC.mhInstance);
    if (mbModeChanged)
    {
        ChangeDisplaySettingsA(nullptr, 0);
        mbModeChanged = 0;
    }
    GUARDED_END("CRender3DOpenGL::mfDestroyWindow")
}
