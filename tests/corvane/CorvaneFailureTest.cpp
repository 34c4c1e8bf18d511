// Every failing call of the set-up: its message with the error name through
// the one error exit, everything made so far released, and a clean retry.
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
using CCorvaneFailureTest = CCorvaneDeviceTest;

// One failing platform call and the single log line it must lead to. The result is what the call
// returns, which need not be the code that is printed.
struct SFailureCase
{
    const char* mszCall;
    // Calls of that name that still succeed before the failing one. In a window, CreateSurface
    // makes the primary surface at 0, the back buffer at 1 and the Z buffer at 2.
    int mnSkip;
    HRESULT mnResult;
    // Set for the calls that belong to a full-screen set-up, such as SetDisplayMode, or
    // GetAttachedSurface for the back buffer.
    int mbFullScreen;
    const char* mszLine;
};
}  // namespace

TEST_F(CCorvaneFailureTest, EachStepReportsReleasesAndRetries)
{
    // Steps that have no result code of their own to report, such as loading the library or
    // finding no Z format, pass 0 and so print DD_OK. Some messages carry their own newline, which
    // puts the error name on a second line. E_NOINTERFACE has no entry among the names and prints
    // as hex.
    const SFailureCase Cases[] = {
        {"CoInitialize", 0, E_FAIL, 0, "CoInitialize failed (DDERR_GENERIC)\n"},
        {"LoadLibraryA:ddraw.dll", 0, E_FAIL, 0, "DirectDraw not installed (DD_OK)\n"},
        {"GetProcAddress:DirectDrawCreateEx", 0, E_FAIL, 0, "DirectDraw GetProcAddress failed (DD_OK)\n"},
        {"GetProcAddress:DirectDrawEnumerateExA", 0, E_FAIL, 0, "DirectDraw GetProcAddress failed (DD_OK)\n"},
        {"DirectDrawCreateEx", 0, DDERR_NODIRECTDRAWHW, 0, "DirectDrawCreateEx failed (DDERR_NODIRECTDRAWHW)\n"},
        {"IDirectDraw7::GetCaps", 0, DDERR_INVALIDPARAMS, 0, "IDirectDraw failed GetCaps (DDERR_INVALIDPARAMS)\n"},
        {"IDirectDraw7::QueryInterface", 0, E_NOINTERFACE, 0,
         "IDirectDraw7 failed query for IDirect3D7\n (Unknown D3D error (80004002))\n"},
        {"IDirectDraw7::SetCooperativeLevel", 0, DDERR_HWNDALREADYSET, 0,
         "SetCooperativeLevel failed\n (DDERR_HWNDALREADYSET)\n"},
        {"IDirectDraw7::SetDisplayMode", 0, DDERR_INVALIDMODE, 1, "SetDisplayMode failed (DDERR_INVALIDMODE)\n"},
        {"IDirectDraw7::CreateSurface", 0, DDERR_OUTOFVIDEOMEMORY, 0,
         "CreateSurface failed for primary (DDERR_OUTOFVIDEOMEMORY)\n"},
        {"IDirectDrawSurface7::GetAttachedSurface", 0, DDERR_NOTFOUND, 1,
         "GetAttachedSurface failed for back\n (DDERR_NOTFOUND)\n"},
        {"IDirectDraw7::CreateSurface", 1, DDERR_OUTOFMEMORY, 0, "CreateSurface failed for back\n (DDERR_OUTOFMEMORY)\n"},
        {"IDirectDraw7::CreateClipper", 0, DDERR_OUTOFMEMORY, 0, "CreateClipper failed\n (DDERR_OUTOFMEMORY)\n"},
        {"IDirect3D7::EnumZBufferFormats", 0, DDERR_GENERIC, 0, "No z-buffer formats found (DD_OK)\n"},
        {"IDirectDraw7::CreateSurface", 2, DDERR_OUTOFVIDEOMEMORY, 0,
         "CreateSurface failed for Z (DDERR_OUTOFVIDEOMEMORY)\n"},
        {"IDirect3D7::CreateDevice", 0, DDERR_INVALIDPIXELFORMAT, 0, "CreateDevice failed (DDERR_INVALIDPIXELFORMAT)\n"},
        {"IDirect3DDevice7::SetViewport", 0, DDERR_INVALIDPARAMS, 0, "SetViewport failed (DDERR_INVALIDPARAMS)\n"},
        {"IDirectDraw7::GetCaps", 1, DDERR_GENERIC, 0, "DirectDraw GetCaps failed (DDERR_GENERIC)\n"},
        {"IDirect3D7::CreateVertexBuffer", 0, DDERR_OUTOFMEMORY, 0, "CreateVertexBuffer (DDERR_OUTOFMEMORY)\n"},
        {"IDirect3D7::CreateVertexBuffer", 1, DDERR_OUTOFMEMORY, 0,
         "TransformVertices - CreateVertexBuffer (DDERR_OUTOFMEMORY)\n"},
        {"IDirectDrawSurface7::AddAttachedSurface", 0, DDERR_CANNOTATTACHSURFACE, 0,
         "AddAttachedSurface failed for Z (DDERR_CANNOTATTACHSURFACE)\n"},
    };
    for (const SFailureCase& Case : Cases)
    {
        // The skip count is part of the trace because several cases share a call name.
        SCOPED_TRACE(testing::Message() << Case.mszCall << " +" << Case.mnSkip);
        // The simulated machine starts afresh for each case, but the renderer is the same one
        // throughout, so state left over from one failure would show up in the next case.
        fStandinReset();
        SVideoRequest Video;
        Video.mbFullScreen = Case.mbFullScreen;
        // Armed for one failure only, so the retry further down meets a working call.
        fStandinFailOnce(Case.mszCall, Case.mnResult, Case.mnSkip);
        EXPECT_EQ(mfOpen("Corvane", Video), 0);
        EXPECT_TRUE(mfLogged(Case.mszLine));
        mfExpectReleased();
        // A full-screen attempt that fails must also give back the desktop's mode and the
        // exclusive access, not just its objects.
        EXPECT_FALSE(fStandinMachine().mbModeChanged);
        EXPECT_EQ(fStandinMachine().mnCooperativeFlags & DDSCL_EXCLUSIVE, 0u);

        // The same renderer sets up cleanly once the call works again.
        mfConsole().mfClear();
        // The retry goes through mfSetRes alone. The device and the transform buffer are checked
        // because they come late in the set-up, after most of the steps that can fail.
        EXPECT_EQ(mpRenderer->mfSetRes(), 1);
        EXPECT_NE(mpRenderer->mDirect3DDevice7, nullptr);
        EXPECT_NE(mpRenderer->mTransformVertexBuffer7, nullptr);
        mpRenderer->mfClose(1);
        EXPECT_EQ(fStandinLiveObjects(), 0);
    }
}

TEST_F(CCorvaneFailureTest, WindowFailureReportsThroughTheFatalService)
{
    fStandinFailOnce("CreateWindowExA", 0);
    // mfSetWindow is called directly here, without mfOpen, so the test puts the video settings in
    // place itself.
    mfSetVideo(SVideoRequest());
    EXPECT_EQ(mpRenderer->mfSetWindow(640, 480, 0), 0);
    // Window errors take the fatal service and carry no error name, unlike the device steps, which
    // go through mfError.
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "Couldn't create window\n"));
    EXPECT_EQ(mpRenderer->mhWnd, nullptr);
    // The class went with the failed window: a retry registers it quietly.
    mfConsole().mfClear();
    // The failure was armed once, so this call succeeds. A class left registered by the first
    // attempt would make the second registration fail and be reported.
    EXPECT_EQ(mpRenderer->mfSetWindow(640, 480, 0), 1);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);

    // Without its class the window cannot be made either.
    mpRenderer->mfDestroyWindow();
    fStandinFailOnce("RegisterClassA", 0);
    EXPECT_EQ(mpRenderer->mfSetWindow(640, 480, 0), 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "Couldn't register window class (ZelphClassD3D)\n"));
    // One armed failure gives two reports: the class could not be registered, and mfSetWindow then
    // goes on to try the window, which fails for want of the class.
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2);
}

TEST_F(CCorvaneFailureTest, WindowStyleSizeAndPlace)
{
    // Set to values other than 0, so that the windowed case, which uses them, can be told from the
    // full-screen case, which ignores them.
    mfSetInt("vid_xpos", 30);
    mfSetInt("vid_ypos", 40);
    ASSERT_EQ(mpRenderer->mfSetWindow(320, 200, 0), 1);
    // The first window is not destroyed before the second is made, so both stay in the list for
    // comparison.
    ASSERT_EQ(mpRenderer->mfSetWindow(512, 384, 1), 1);
    const auto& Windows = fStandinWindows();
    ASSERT_EQ(Windows.size(), 2u);
    EXPECT_EQ(Windows[0].mClassName, "ZelphClassD3D");
    EXPECT_EQ(Windows[0].mTitle, "Corvane");
    EXPECT_EQ(Windows[0].mnStyle, WS_VISIBLE | WS_CAPTION);
    EXPECT_EQ(Windows[0].mnExStyle, 0u);
    EXPECT_EQ(Windows[0].mnX, 30);
    // The requested size is the client area, so the caption comes on top of it. The full-screen
    // popup has no frame, and its outer width is the requested 512.
    EXPECT_EQ(Windows[0].mnClientWidth, 320);
    EXPECT_EQ(Windows[0].mnClientHeight, 200);
    EXPECT_EQ(Windows[0].mnShowCommand, SW_SHOW);
    EXPECT_EQ(Windows[1].mnStyle, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(Windows[1].mnExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
    EXPECT_EQ(Windows[1].mnX, 0);
    EXPECT_EQ(Windows[1].mnWidth, 512);
    EXPECT_EQ(fStandinFocusWindow(), mpRenderer->mhWnd);
    EXPECT_EQ(mpRenderer->mnScreenWidth, 512);
    // Both windows share one registered class.
    ASSERT_EQ(fStandinWindowClasses().size(), 1u);
    EXPECT_EQ(fStandinWindowClasses()[0].mClass.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    mpRenderer->mfDestroyWindow();
    // mfDestroyWindow destroys only the window held in mhWnd, the second one; the first is still
    // alive.
    EXPECT_EQ(fStandinLiveWindows(), 1);
}
