// Helpers of the Miraxel tests, shared by the stand-in build (linux32) and
// the Wine build (win32, real opengl32): a renderer made directly from the
// backend's objects, a window with a current GL context made through the
// bound entry points, and a look at the whole entry-point table.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <string>

#include <gtest/gtest.h>

#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"
#include "tests/support/TestHost.h"

// Deletes the renderer as the host does (slot 11 with bit 0).
struct SRendererDelete
{
    void operator()(CRender3DOpenGL* pRenderer) const { pRenderer->mfDestroy(1); }
};

// Pointers of gGLProcs that are set, and flags that are non-zero.
inline int fBoundGLProcs()
{
    int nBound = 0;
    for (const SGLProcGroup& Group : gGLProcGroups)
        for (int i = 0; i < Group.mnEntries; ++i)
            nBound += *Group.mpEntries[i].mppEntry != nullptr;
    return nBound;
}

inline int fSetGLSupportFlags()
{
    int nSet = 0;
    for (const SGLProcGroup& Group : gGLProcGroups)
        nSet += *Group.mpnFlag != 0;
    return nSet;
}

// The core group's entries that are still null (names).
inline std::string fMissingCoreProcs()
{
    std::string Missing;
    const SGLProcGroup& Core = gGLProcGroups[0];
    for (int i = 0; i < Core.mnEntries; ++i)
        if (!*Core.mpEntries[i].mppEntry)
            Missing += std::string(Core.mpEntries[i].mszName) + " ";
    return Missing;
}

// A window of the given client size with a pixel format chosen through
// GDI and a GL context made current through the bound WGL entry points.
// The library must be bound; the context is gone before it is freed.
class CTestGLWindow
{
public:
    CTestGLWindow(int nWidth = 64, int nHeight = 64)
    {
        WNDCLASSA Class = {};
        Class.lpfnWndProc = DefWindowProcA;
        Class.hInstance = GetModuleHandleA(nullptr);
        Class.lpszClassName = "MiraxelTest";
        RegisterClassA(&Class);
        mhWnd = CreateWindowExA(0, "MiraxelTest", "Miraxel test", WS_POPUP | WS_VISIBLE, 0, 0, nWidth, nHeight,
                                nullptr, nullptr, Class.hInstance, nullptr);
        mhDC = mhWnd ? GetDC(mhWnd) : nullptr;
        PIXELFORMATDESCRIPTOR Wanted = {};
        Wanted.nSize = sizeof(Wanted);
        Wanted.nVersion = 1;
        Wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        Wanted.iPixelType = PFD_TYPE_RGBA;
        Wanted.cColorBits = 32;
        Wanted.cDepthBits = 24;
        Wanted.cStencilBits = 8;
        int nFormat = mhDC ? ChoosePixelFormat(mhDC, &Wanted) : 0;
        if (nFormat && SetPixelFormat(mhDC, nFormat, &Wanted) && pwglCreateContext)
            mhRC = pwglCreateContext(mhDC);
        mbCurrent = mhRC && pwglMakeCurrent(mhDC, mhRC);
    }
    ~CTestGLWindow()
    {
        if (pwglMakeCurrent)
            pwglMakeCurrent(nullptr, nullptr);
        if (mhRC && pwglDeleteContext)
            pwglDeleteContext(mhRC);
        if (mhDC)
            ReleaseDC(mhWnd, mhDC);
        if (mhWnd)
            DestroyWindow(mhWnd);
        UnregisterClassA("MiraxelTest", GetModuleHandleA(nullptr));
    }
    CTestGLWindow(const CTestGLWindow&) = delete;
    CTestGLWindow& operator=(const CTestGLWindow&) = delete;

    bool mfIsCurrent() const { return mbCurrent; }
    HDC mfDC() const { return mhDC; }

private:
    HWND mhWnd = nullptr;
    HDC mhDC = nullptr;
    HGLRC mhRC = nullptr;
    bool mbCurrent = false;
};
