// The render window: a class registered with the host's instance and
// window procedure, a captioned window or a top-most pop-up.
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

int CRender3DD3D::mfSetWindow(int nWidth, int nHeight, int bFullScreen)
{
    GUARDED_BEGIN
    mhInstance = *reinterpret_cast<HINSTANCE*>(gHost.mphInstance);
    // The host table holds the addresses of the instance and the window procedure, so both are
    // read anew at each call.
    mpfWndProc = *reinterpret_cast<WNDPROC*>(gHost.mpWndProc);

    WNDCLASSA Class = {};
    Class.style = CS_HREDRAW | CS_VREDRAW;
    Class.lpfnWndProc = mpfWndProc;
    Class.hInstance = mhInstance;
    Class.hIcon = LoadIconA(mhInstance, D3D_WINDOW_CLASS);
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    Class.lpszClassName = D3D_WINDOW_CLASS;
    if (!RegisterClassA(&Class))
        gHost.mConsole->mfFatal("Couldn't register window class (%s)\n", D3D_WINDOW_CLASS);

    DWORD nStyle = bFullScreen ? WS_POPUP | WS_VISIBLE : WS_VISIBLE | WS_CAPTION;
    DWORD nExStyle = bFullScreen ? WS_EX_TOPMOST : 0;
    RECT Rect = {0, 0, nWidth, nHeight};
    // Grows the rectangle so that the client area, not the whole window, is nWidth x nHeight. Its
    // left and top may become negative, which is why the size below is taken as a difference.
    AdjustWindowRect(&Rect, nStyle, FALSE);
    int nX = 0;
    int nY = 0;
    if (!bFullScreen)
    {
        // A window starts at the host's stored position, or at 0 where the variable is missing; a
        // full-screen pop-up stays at 0, 0.
        nX = fVarInt(gHost.mpfFindVar("vid_xpos"));
        nY = fVarInt(gHost.mpfFindVar("vid_ypos"));
    }
    mhWnd = CreateWindowExA(nExStyle, D3D_WINDOW_CLASS, mTitle, nStyle, nX, nY,
                            Rect.right - Rect.left, Rect.bottom - Rect.top, nullptr, nullptr,
                            mhInstance, nullptr);
    if (!mhWnd)
    {
        gHost.mConsole->mfFatal("Couldn't create window\n");
        // Gives the class name back, so that a later attempt can register it again.
        UnregisterClassA(D3D_WINDOW_CLASS, mhInstance);
        return 0;
    }
    ShowWindow(mhWnd, SW_SHOW);
    UpdateWindow(mhWnd);
    SetForegroundWindow(mhWnd);
    SetFocus(mhWnd);

    *reinterpret_cast<HWND*>(gHost.mphWnd) = mhWnd;
    mnScreenWidth = nWidth;
    mnScreenHeight = nHeight;
    return 1;
    GUARDED_END("CRender3DD3D::mfSetWindow")
}

void CRender3DD3D::mfDestroyWindow()
{
    if (!mhWnd)
        return;
    // The window has to go first, because Windows does not unregister a class that still has one.
    // Clearing mhWnd makes a second call do nothing.
    DestroyWindow(mhWnd);
    UnregisterClassA(D3D_WINDOW_CLASS, mhInstance);
    mhWnd = nullptr;
}
