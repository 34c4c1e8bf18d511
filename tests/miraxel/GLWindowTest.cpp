// Display mode, render window and GL context of the OpenGL driver on the
// GDI and WGL stand-in: the mode fallbacks, the window of the host, the
// pixel format from the video variables, the software-renderer refusal,
// and the teardown after a failure at each step.
#include "tests/miraxel/GLWindowFixture.h"

namespace
{
using CGLDisplayModeTest = CGLWindowTest;

// Follows one windowed set-up from the variables through window class, window and context to the
// teardown, checking what the system was asked for as well as what the renderer recorded.
TEST_F(CGLWindowTest, WindowedModeMakesTheHostsWindowWithACurrentContext)
{
    // mfSetMode reads size and place from the variables, so they must be set before the call.
    mfSet("vid_width", "800");
    mfSet("vid_height", "600");
    mfSet("vid_xpos", "10");
    mfSet("vid_ypos", "20");
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);

    ASSERT_EQ(fStandinWindowClasses().size(), 1u);
    const SStandinWindowClass& Class = fStandinWindowClasses()[0];
    EXPECT_STREQ(Class.mName.c_str(), "Zelph");
    // With CS_OWNDC the window keeps one device context for its whole life, so the pixel format
    // and the GL context stay tied to the same DC.
    EXPECT_EQ(Class.mClass.style, CS_OWNDC);
    EXPECT_EQ(Class.mClass.lpfnWndProc, &DefWindowProcA);
    EXPECT_EQ(Class.mClass.hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(Class.mClass.hbrBackground, GetStockObject(GRAY_BRUSH));

    ASSERT_EQ(fStandinWindows().size(), 1u);
    const SStandinWindow& Window = fStandinWindows()[0];
    EXPECT_EQ(Window.mhWnd, mpRenderer->mGLC.mhWnd);
    // The host gets the handle too, and it must be the same one the renderer keeps.
    EXPECT_EQ(mfHost().mfWindow(), mpRenderer->mGLC.mhWnd);
    EXPECT_STREQ(Window.mTitle.c_str(), "Window test");
    EXPECT_EQ(Window.mnStyle, static_cast<DWORD>(WS_VISIBLE | WS_CAPTION));
    EXPECT_EQ(Window.mnExStyle, 0u);
    EXPECT_EQ(Window.mnX, 10);
    EXPECT_EQ(Window.mnY, 20);
    // The size asked for is that of the client area; the caption and frame come on top of it, so
    // the outer window is larger.
    EXPECT_EQ(Window.mnClientWidth, 800);
    EXPECT_EQ(Window.mnClientHeight, 600);
    EXPECT_EQ(Window.mhInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(Window.mnShowCommand, SW_SHOW);
    EXPECT_TRUE(Window.mbUpdated);
    EXPECT_EQ(fStandinFocusWindow(), Window.mhWnd);
    EXPECT_EQ(fStandinForegroundWindow(), Window.mhWnd);

    EXPECT_EQ(mpRenderer->mnScreenWidth, 800);
    EXPECT_EQ(mpRenderer->mnScreenHeight, 600);
    EXPECT_EQ(mpRenderer->mbFullScreen, 0);
    EXPECT_EQ(mpRenderer->mbModeChanged, 0);
    EXPECT_EQ(fStandinGLLiveContexts(), 1);
    // GL calls act on the context current on the thread, so the set-up must leave this one
    // current, together with the window's own DC.
    EXPECT_EQ(pwglGetCurrentContext(), mpRenderer->mGLC.mhRC);
    EXPECT_EQ(pwglGetCurrentDC(), mpRenderer->mGLC.mhDC);
    EXPECT_EQ(mpRenderer->mbStandaloneDriver, 0);

    // Windowed: the registry mode is put back, nothing else is asked.
    ASSERT_EQ(fStandinGdiModeRequests().size(), 1u);
    // A request without a mode and without flags returns the display to the mode in the registry.
    EXPECT_EQ(fStandinGdiModeRequests()[0].mMode.mnWidth, 0);
    EXPECT_EQ(fStandinGdiModeRequests()[0].mnFlags, 0u);

    mpRenderer->mfDestroyWindow();
    mfExpectNothingLive();
    // The count is still the one request of the set-up: mbModeChanged was 0, so the teardown has
    // no display mode to put back.
    EXPECT_EQ(fStandinGdiModeRequests().size(), 1u);
}

// One path through the mode fallbacks: the modes the display offers, and then the requests, log
// lines and final state that must follow from them.
struct SFullScreenCase
{
    const char* mszName;
    const char* mszColorDepth;
    std::vector<SStandinDisplayMode> mModes;
    // Every request in order: width, height, bits (0 when not asked), fields.
    std::vector<SStandinModeRequest> mRequests;
    std::vector<std::string> mLines;  // appear in this order
    // Serves as the expected value of the renderer's mbFullScreen and mbModeChanged and of
    // vid_fullscreen, since the three must agree.
    int mbFullScreen;
    SStandinDisplayMode mScreen;  // while the window exists
};

// The field bits tell Windows which members of the mode count. Without DM_BITSPERPEL the depth is
// not asked for and the desktop's depth stays.
const DWORD WH = DM_PELSWIDTH | DM_PELSHEIGHT;
const DWORD WHB = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
// The desktop mode, offered in each case below and expected back on the screen after the teardown.
const SStandinDisplayMode REGISTRY = {1024, 768, 32};

class CGLFullScreenTest : public CGLWindowTest, public ::testing::WithParamInterface<SFullScreenCase>
{
    // TEST_P derives its own class and overrides this, so the empty body is never the test that
    // runs.
    void TestBody() override {}
};

// The asked size is tried first, then twice the width (2 * 800 = 1600) for a desktop spread over
// two monitors, then a window. The first success ends the chain: a mode granted at once makes one
// request, the doubled width two, and a double refusal three, the last being the return to the
// registry mode.
const SFullScreenCase gFullScreenCases[] = {
    {"Granted", "32", {{800, 600, 32}, REGISTRY},
     {{{800, 600, 32}, WHB, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL}},
     {"...attempting to use full screen\n", "...attempting to use vid_colordepth: 32\n", "...calling CDS\n",
      "...ok\n"},
     1, {800, 600, 32}},
    {"DesktopDepth", "0", {{800, 600, 32}, REGISTRY},
     {{{800, 600, 0}, WH, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL}},
     {"...attempting to use desktop display depth of 32\n", "...calling CDS\n", "...ok\n"},
     1, {800, 600, 32}},
    {"DualMonitors", "16", {{1600, 600, 16}, REGISTRY},
     {{{800, 600, 16}, WHB, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
      {{1600, 600, 16}, WHB, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL}},
     {"...calling CDS\n", "...failed\n", "...calling CDS assuming dual monitors:\n", "...ok\n"},
     1, {1600, 600, 16}},
    {"RefusedTwice", "16", {REGISTRY},
     {{{800, 600, 16}, WHB, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
      {{1600, 600, 16}, WHB, CDS_FULLSCREEN, DISP_CHANGE_BADMODE},
      {{0, 0, 0}, 0, 0, DISP_CHANGE_SUCCESSFUL}},
     {"...failed\n", "...calling CDS assuming dual monitors:\n", "...failed\n", "...setting windowed mode\n"},
     0, REGISTRY},
};

TEST_P(CGLFullScreenTest, ModeFallbacks)
{
    const SFullScreenCase& Case = GetParam();
    fStandinGdiSetModes(Case.mModes.data(), static_cast<int>(Case.mModes.size()), REGISTRY);
    mfSet("vid_fullscreen", "1");
    mfSet("vid_width", "800");
    mfSet("vid_height", "600");
    mfSet("vid_colordepth", Case.mszColorDepth);
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);
    // A granted mode clears the modified flag. The fallback to a window leaves it set, together
    // with the value that has been changed to 0.
    EXPECT_EQ(mfVars().mfFind("vid_fullscreen")->mnFlags & CVF_MODIFIED, Case.mbFullScreen ? 0u : uint32_t(CVF_MODIFIED));

    const auto& Requests = fStandinGdiModeRequests();
    // Checked with ASSERT because the loop indexes both lists by the same number.
    ASSERT_EQ(Requests.size(), Case.mRequests.size());
    for (size_t i = 0; i < Requests.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Requests[i].mMode.mnWidth, Case.mRequests[i].mMode.mnWidth);
        EXPECT_EQ(Requests[i].mMode.mnHeight, Case.mRequests[i].mMode.mnHeight);
        EXPECT_EQ(Requests[i].mMode.mnBits, Case.mRequests[i].mMode.mnBits);
        EXPECT_EQ(Requests[i].mnFields, Case.mRequests[i].mnFields);
        EXPECT_EQ(Requests[i].mnFlags, Case.mRequests[i].mnFlags);
        EXPECT_EQ(Requests[i].mnResult, Case.mRequests[i].mnResult);
    }
    std::vector<std::string> Lines = mfLog();
    // Each search starts behind the line found last, so other lines may stand between but the
    // order must hold. The two "...failed" lines of RefusedTwice therefore have to be two separate
    // entries of the log.
    auto itNext = Lines.begin();
    for (const std::string& Wanted : Case.mLines)
    {
        itNext = std::find(itNext, Lines.end(), Wanted);
        ASSERT_NE(itNext, Lines.end()) << Wanted;
        ++itNext;
    }

    const SStandinWindow& Window = fStandinWindows().back();
    // The window keeps the asked 800x600 even in DualMonitors, where the screen itself is 1600
    // wide.
    EXPECT_EQ(Window.mnClientWidth, 800);
    EXPECT_EQ(Window.mnClientHeight, 600);
    EXPECT_EQ(mpRenderer->mbFullScreen, Case.mbFullScreen);
    EXPECT_EQ(mpRenderer->mbModeChanged, Case.mbFullScreen);
    EXPECT_STREQ(mfVar("vid_fullscreen"), Case.mbFullScreen ? "1" : "0");
    if (Case.mbFullScreen)
    {
        // A popup has no caption or frame, so at the origin its client area covers the screen from
        // the corner.
        EXPECT_EQ(Window.mnStyle, static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
        EXPECT_EQ(Window.mnExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
        EXPECT_EQ(Window.mnX, 0);
        EXPECT_EQ(Window.mnY, 0);
    }
    // Read before the teardown, which changes the mode back.
    SStandinDisplayMode Screen = fStandinGdiCurrentMode();
    EXPECT_EQ(Screen.mnWidth, Case.mScreen.mnWidth);
    EXPECT_EQ(Screen.mnBits, Case.mScreen.mnBits);

    mpRenderer->mfDestroyWindow();
    mfExpectNothingLive();
    EXPECT_EQ(fStandinGdiCurrentMode().mnWidth, REGISTRY.mnWidth);
    // Cleared by the teardown, which is why the second one below makes no request.
    EXPECT_EQ(mpRenderer->mbModeChanged, 0);
    // A second teardown asks for no mode, but unregisters the class again.
    size_t nRequests = fStandinGdiModeRequests().size();
    // The first teardown has already removed the class. It is registered again by hand under the
    // driver's name, so that the second teardown has one to unregister.
    WNDCLASSA Class = {};
    Class.lpfnWndProc = DefWindowProcA;
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.lpszClassName = "Zelph";
    ASSERT_NE(RegisterClassA(&Class), 0);
    mpRenderer->mfDestroyWindow();
    EXPECT_EQ(fStandinGdiModeRequests().size(), nRequests);
    EXPECT_TRUE(fStandinWindowClasses().empty());
}

// The case names become part of the test names, where GoogleTest takes only letters, digits and
// underscores and wants each name once.
INSTANTIATE_TEST_SUITE_P(Modes, CGLFullScreenTest, ::testing::ValuesIn(gFullScreenCases),
                         [](const ::testing::TestParamInfo<SFullScreenCase>& Info) { return Info.param.mszName; });

TEST_F(CGLDisplayModeTest, AFailedWindowFallsBackToTheSafeMode)
{
    mfSet("vid_width", "1280");
    mfSet("vid_height", "1024");
    // Only the first window fails: 1280x1024 is given up and the retry in the safe mode, 640x480,
    // gets its window.
    fStandinFailOnce("CreateWindowExA", E_FAIL);
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);
    // Although reported as fatal, the failure returns to the caller here, and the retry depends on
    // that.
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "Couldn't create window\n"));
    // TearDown compares the number of fatal reports with this value, and the failed first window
    // makes one.
    mnExpectedFatals = 1;
    EXPECT_TRUE(mfLogged("CRender3DOpenGL::mfSetMode - invalid mode\n"));
    // The safe size is written back to the variables, so they describe the window that exists and
    // not the one asked for.
    EXPECT_STREQ(mfVar("vid_width"), "640");
    EXPECT_STREQ(mfVar("vid_height"), "480");
    EXPECT_EQ(fStandinLiveWindows(), 1);
    EXPECT_EQ(fStandinWindows().back().mnClientWidth, 640);
    EXPECT_EQ(mpRenderer->mnScreenHeight, 480);
}

// With every window refused, the safe mode fails like the asked one and mfSetMode gives 0 instead
// of trying further.
TEST_F(CGLDisplayModeTest, NoWindowAtAllFailsAndLeavesNothing)
{
    fStandinFailAlways("CreateWindowExA", E_FAIL);
    EXPECT_EQ(mpRenderer->mfSetMode(), 0);
    mnExpectedFatals = 2;  // "Couldn't create window" for the mode and for the safe mode
    EXPECT_TRUE(mfLogged("CRender3DOpenGL::mfSetMode - could not revert to safe mode\n"));
    // The variables keep the safe size even though that attempt failed too.
    EXPECT_STREQ(mfVar("vid_width"), "640");
    mfExpectNothingLive();
}

// A failure at each step of the context: the set-up stops with its line,
// and the safe mode fails the same way; nothing is left behind.
struct SContextFailure
{
    const char* mszCall;
    const char* mszDriverName;
    const char* mszLine;
};

class CGLContextFailureTest : public CGLWindowTest, public ::testing::WithParamInterface<SContextFailure>
{
    void TestBody() override {}
};

// The rows follow the order of the set-up: device context, pixel format, context, making it
// current. The two pixel-format calls appear twice because a standalone library is asked through
// its own wgl entries and the system library through GDI; the expected line tells the two paths
// apart.
const SContextFailure gContextFailures[] = {
    {"GetDC", "Miraxel.OpenGL32", "CRender3DOpenGL::mfInitGLContext - GetDC failed\n"},
    {"ChoosePixelFormat", "Miraxel.OpenGL32", "CRender3DOpenGL::mfInitGLContext - ChoosePixelFormat failed\n"},
    {"SetPixelFormat", "Miraxel.OpenGL32", "CRender3DOpenGL::mfInitGLContext - SetPixelFormat failed\n"},
    {"ChoosePixelFormat", "Miraxel.3dfxgl", "CRender3DOpenGL::mfInitGLContext - pwglChoosePixelFormat failed\n"},
    {"SetPixelFormat", "Miraxel.3dfxgl", "CRender3DOpenGL::mfInitGLContext - pwglSetPixelFormat failed\n"},
    {"wglCreateContext", "Miraxel.OpenGL32", "CRender3DOpenGL::mfInitGLContext - pwglCreateContext failed\n"},
    {"wglMakeCurrent", "Miraxel.OpenGL32", "CRender3DOpenGL::mfInitGLContext - pwglMakeCurrent failed\n"},
};

TEST_P(CGLContextFailureTest, ReleasesWhatWasMade)
{
    const SContextFailure& Case = GetParam();
    // Replaces the library bound by SetUp with the one this case names. It also clears the
    // console, so the counts below start from zero.
    mfBind(Case.mszDriverName);
    // The failure has to last, because a call that failed once would let the safe mode succeed.
    fStandinFailAlways(Case.mszCall, E_FAIL);
    // Unlike a refused window, these failures are only logged, so mnExpectedFatals stays 0.
    EXPECT_EQ(mpRenderer->mfSetMode(), 0);
    // Once for the asked mode and once for the safe mode.
    EXPECT_EQ(mfLogCount(Case.mszLine), 2);
    EXPECT_EQ(mfLogCount("InitGL failed\n"), 2);
    EXPECT_TRUE(mfLogged("CRender3DOpenGL::mfSetMode - could not revert to safe mode\n"));
    // Otherwise the failures would still be armed while TearDown releases window and library.
    fStandinClearFailures();
    mfExpectNothingLive();
}

INSTANTIATE_TEST_SUITE_P(Steps, CGLContextFailureTest, ::testing::ValuesIn(gContextFailures),
                         [](const ::testing::TestParamInfo<SContextFailure>& Info) {
                             // The library is part of the name because ChoosePixelFormat and
                             // SetPixelFormat each occur for both kinds, and test names may not
                             // repeat.
                             std::string Name = std::string(Info.param.mszCall) + "_" +
                                                (std::strstr(Info.param.mszDriverName, "3dfx") ? "Standalone" : "System");
                             return Name;
                         });

// The first two names differ only in letter case and must both count as the system library.
TEST_F(CGLWindowTest, DriverNameChoosesThePixelFormatPath)
{
    const struct
    {
        const char* mszDriverName;
        int mbStandalone;
    } Cases[] = {{"Miraxel.Opengl32", 0}, {"MIRAXEL.OPENGL32", 0}, {"Miraxel.3dfxgl", 1}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.mszDriverName);
        mfBind(Case.mszDriverName);
        // Neither 0 nor 1, so a value left alone can be told from one that the set-up wrote.
        mpRenderer->mbAllowGeneric = 7;
        ASSERT_EQ(mpRenderer->mfSetMode(), 1);
        EXPECT_EQ(mpRenderer->mbStandaloneDriver, Case.mbStandalone);
        // Only the system library decides the software permission.
        EXPECT_EQ(mpRenderer->mbAllowGeneric, Case.mbStandalone ? 7 : 0);
        // The next mfBind frees the library, so the window and its context have to be gone by
        // then.
        mpRenderer->mfDestroyWindow();
    }
}

// The values asked for and the values granted are texts, as the variables hold them.
struct SFormatCase
{
    const char* mszColor;
    const char* mszAlpha;
    const char* mszDepth;
    const char* mszStencil;
    // The place in the format list, counted from 1 as Windows counts pixel formats.
    int mnChosen;
    const char* mszGrantedColor;
    const char* mszGrantedDepth;
    const char* mszGrantedStencil;
};

TEST_F(CGLWindowTest, PixelFormatFollowsTheVideoVariables)
{
    // The default list: 32/24/8, 32/24/0, 32/16/0, 32/0/0, 16/16/0.
    const SFormatCase Cases[] = {
        {"32", "8", "24", "8", 1, "32", "24", "8"},
        {"32", "0", "16", "0", 3, "32", "16", "0"},
        {"32", "0", "32", "0", 2, "32", "24", "0"},
        {"16", "0", "16", "0", 5, "16", "16", "0"},
        {"16", "0", "24", "8", 5, "16", "16", "0"},
    };
    // Where no format fits exactly, the nearest is taken. A depth of 32 settles for the 24 of
    // format 2, and 16/24/8 takes format 5, giving up stencil and depth bits to keep the colour
    // depth.
    for (const SFormatCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.mszColor) + "/" + Case.mszDepth + "/" + Case.mszStencil);
        mfSet("vid_colordepth", Case.mszColor);
        mfSet("vid_alphadepth", Case.mszAlpha);
        mfSet("vid_zdepth", Case.mszDepth);
        mfSet("vid_stencildepth", Case.mszStencil);
        // The log lines are counted below, and two cases choose the same format, so lines of an
        // earlier pass would spoil the count.
        mfConsole().mfClear();
        ASSERT_EQ(mpRenderer->mfSetMode(), 1);
        EXPECT_EQ(GetPixelFormat(mpRenderer->mGLC.mhDC), Case.mnChosen);
        EXPECT_EQ(mfLogCount(("Choose " + std::to_string(Case.mnChosen) + " pixel format\n").c_str()), 1);
        // Colour, depth and stencil are overwritten with what was granted, so each pass has to set
        // its wishes again.
        EXPECT_STREQ(mfVar("vid_colordepth"), Case.mszGrantedColor);
        EXPECT_STREQ(mfVar("vid_zdepth"), Case.mszGrantedDepth);
        EXPECT_STREQ(mfVar("vid_stencildepth"), Case.mszGrantedStencil);
        // Alpha is the exception: the variable keeps the value asked for.
        EXPECT_STREQ(mfVar("vid_alphadepth"), Case.mszAlpha);
        EXPECT_EQ(mpRenderer->mnColorBits, std::atoi(Case.mszGrantedColor));
        EXPECT_EQ(mpRenderer->mnStencilBits, std::atoi(Case.mszGrantedStencil));
        std::string Line = std::string("PIXELFORMAT: Color(") + Case.mszGrantedColor + " bits) Z(" +
                           Case.mszGrantedDepth + " bits) Stencil(" + Case.mszGrantedStencil + " bits)\n";
        EXPECT_EQ(mfLogCount(Line.c_str()), 1);
        mpRenderer->mfDestroyWindow();
    }
}

TEST_F(CGLWindowTest, EveryPixelFormatIsLogged)
{
    // All 24 start as copies of a usable format and only the last is altered, so its lines show
    // that the listing reaches the end.
    std::vector<PIXELFORMATDESCRIPTOR> Formats(24, fStandinGLPixelFormats()[0]);
    Formats[23].dwFlags |= PFD_SUPPORT_GDI | PFD_GENERIC_FORMAT | 0x800 | 0x4000;
    Formats[23].cAccumBits = 64;
    fStandinGLSetPixelFormats(Formats.data(), 24);
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);

    std::vector<std::string> Lines = mfLog();
    std::vector<std::string> Numbers;
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    for (const std::string& Line : Lines)
        if (Line.rfind("Pixel format: ", 0) == 0)
            Numbers.push_back(Line);
    ASSERT_EQ(Numbers.size(), 24u);
    EXPECT_EQ(Numbers.front(), "Pixel format: 1...\n");
    EXPECT_EQ(Numbers.back(), "Pixel format: 24...\n");

    auto itLast = std::find(Lines.begin(), Lines.end(), "Pixel format: 24...\n");
    // The title and the five lines after it are read by index below, so they must exist.
    ASSERT_GE(Lines.end() - itLast, 6);
    EXPECT_EQ(itLast[1], "   Flags:  PFD_DRAW_TO_WINDOW PFD_SUPPORT_GDI PFD_SUPPORT_OPENGL PFD_GENERIC_FORMAT "
                         "PFD_DOUBLEBUFFERPFD_SWAP_LAYER_BUFFERS\n");
    EXPECT_EQ(itLast[2], "   Pixel Type: 0\n");
    EXPECT_EQ(itLast[3], "   Bits: Color=32 R=8 G=8 B=8 A=8\n");
    EXPECT_EQ(itLast[4], "   Bits: Accum=64 Depth=24 Stencil=8\n");
    EXPECT_EQ(itLast[5], "\n");
}

// The flag names of a logged format, in their fixed order; the swap-layer
// name has no leading blank and bits without a name give nothing.
TEST_F(CGLWindowTest, FormatFlagsAreNamedInTheirOrder)
{
    // The table follows the order of the names in the log, not of the bits: 0x1000 comes before
    // 0x40, and 0x1 near the end. The last row sets 13 bits but gives 11 names, since 0x200 and
    // 0x400 have none.
    const struct
    {
        DWORD mnFlags;
        const char* mszNames;
    } kCases[] = {
        {0, ""},
        {0x4, " PFD_DRAW_TO_WINDOW"},
        {0x8, " PFD_DRAW_TO_BITMAP"},
        {0x10, " PFD_SUPPORT_GDI"},
        {0x20, " PFD_SUPPORT_OPENGL"},
        {0x1000, " PFD_GENERIC_ACCELERATED"},
        {0x40, " PFD_GENERIC_FORMAT"},
        {0x80, " PFD_NEED_PALETTE"},
        {0x100, " PFD_NEED_SYSTEM_PALETTE"},
        {0x1, " PFD_DOUBLEBUFFER"},
        {0x2, " PFD_STEREO"},
        {0x800, "PFD_SWAP_LAYER_BUFFERS"},
        {0x200 | 0x400 | 0x2000 | 0x8000, ""},
        {0x1FFF, " PFD_DRAW_TO_WINDOW PFD_DRAW_TO_BITMAP PFD_SUPPORT_GDI PFD_SUPPORT_OPENGL PFD_GENERIC_ACCELERATED"
                 " PFD_GENERIC_FORMAT PFD_NEED_PALETTE PFD_NEED_SYSTEM_PALETTE PFD_DOUBLEBUFFER PFD_STEREO"
                 "PFD_SWAP_LAYER_BUFFERS"},
    };
    const size_t nCases = sizeof(kCases) / sizeof(kCases[0]);
    // The usual format first, the cases after it.
    std::vector<PIXELFORMATDESCRIPTOR> Formats(1 + nCases, fStandinGLPixelFormats()[0]);
    for (size_t i = 0; i < nCases; ++i)
    {
        Formats[1 + i].dwFlags = kCases[i].mnFlags;
        // The fields get values with different offsets or factors, so two that changed places in
        // the log would show. Case 1, for example, has colour 17, red 1, green 2, blue 3, alpha 4,
        // accumulation 2, depth 3 and stencil 6.
        Formats[1 + i].iPixelType = static_cast<BYTE>(i % 2);
        Formats[1 + i].cColorBits = static_cast<BYTE>(16 + i);
        Formats[1 + i].cRedBits = static_cast<BYTE>(i);
        Formats[1 + i].cGreenBits = static_cast<BYTE>(i + 1);
        Formats[1 + i].cBlueBits = static_cast<BYTE>(i + 2);
        Formats[1 + i].cAlphaBits = static_cast<BYTE>(i + 3);
        Formats[1 + i].cAccumBits = static_cast<BYTE>(2 * i);
        Formats[1 + i].cDepthBits = static_cast<BYTE>(3 * i);
        Formats[1 + i].cStencilBits = static_cast<BYTE>(i + 5);
    }
    // Many of the cases lack flags that a GL window needs. The unchanged first format gives
    // mfSetMode one it can choose, and the set-up must succeed.
    fStandinGLSetPixelFormats(Formats.data(), static_cast<int>(Formats.size()));
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);
    const std::vector<std::string> Lines = mfLog();
    for (size_t i = 0; i < nCases; ++i)
    {
        SCOPED_TRACE(kCases[i].mnFlags);
        // The log counts from 1 and the usual format is number 1, so case 0 is number 2.
        const std::string Title = "Pixel format: " + std::to_string(i + 2) + "...\n";
        auto it = std::find(Lines.begin(), Lines.end(), Title);
        ASSERT_GE(Lines.end() - it, 5);
        // The label ends in a blank and most names bring one of their own. That makes two blanks
        // before such a name, but one before the swap-layer name.
        EXPECT_EQ(it[1], std::string("   Flags: ") + kCases[i].mszNames + "\n");
        EXPECT_EQ(it[2], "   Pixel Type: " + std::to_string(i % 2) + "\n");
        EXPECT_EQ(it[3], "   Bits: Color=" + std::to_string(16 + i) + " R=" + std::to_string(i) +
                             " G=" + std::to_string(i + 1) + " B=" + std::to_string(i + 2) +
                             " A=" + std::to_string(i + 3) + "\n");
        EXPECT_EQ(it[4], "   Bits: Accum=" + std::to_string(2 * i) + " Depth=" + std::to_string(3 * i) +
                             " Stencil=" + std::to_string(i + 5) + "\n");
    }
}

// None of the formats offered grants stereo, and that must not cost the window: the set-up goes on
// without it and succeeds.
TEST_F(CGLWindowTest, StereoRefusedByTheDeviceIsTurnedOff)
{
    mfSet("gl_stereo", "1");
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);
    EXPECT_TRUE(mfLogged("...attempting to use stereo\n"));
    EXPECT_TRUE(mfLogged("...failed to select stereo pixel format\n"));
    // The variable is turned off along with the renderer's flag, so the next mode set reads 0 and
    // does not ask again.
    EXPECT_STREQ(mfVar("gl_stereo"), "0");
    EXPECT_EQ(mpRenderer->mbStereo, 0);
    EXPECT_EQ(fStandinGLLiveContexts(), 1);
}

TEST_F(CGLWindowTest, StereoGrantedIsKept)
{
    std::vector<PIXELFORMATDESCRIPTOR> Formats = {fStandinGLPixelFormats()[0], fStandinGLPixelFormats()[0]};
    // The two formats differ in this flag alone, so choosing number 2 can only come from the wish
    // for stereo.
    Formats[1].dwFlags |= PFD_STEREO;
    fStandinGLSetPixelFormats(Formats.data(), 2);
    mfSet("gl_stereo", "1");
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);
    EXPECT_EQ(GetPixelFormat(mpRenderer->mGLC.mhDC), 2);
    EXPECT_EQ(mpRenderer->mbStereo, 1);
    EXPECT_STREQ(mfVar("gl_stereo"), "1");
}

// A renderer named "GDI Generic" is refused unless gl_allowsoftware permits it or the chosen
// format itself supports GDI. The third case passes with the variable at 0 for that reason.
TEST_F(CGLWindowTest, GenericSoftwareRendererNeedsPermission)
{
    std::vector<PIXELFORMATDESCRIPTOR> GdiFormats = {fStandinGLPixelFormats()[4]};
    GdiFormats[0].dwFlags |= PFD_SUPPORT_GDI;
    const struct
    {
        const char* mszName;
        const char* mszAllowSoftware;
        bool mbGdiFormat;
        int mnResult;
    } Cases[] = {{"refused", "0", false, 0}, {"allowed", "1", false, 1}, {"GDI format", "0", true, 1}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        // Drops the format list of the previous pass. The renderer name must be set after it,
        // since the reset would undo an earlier one.
        fStandinGLReset();
        fStandinGLSetString(GL_RENDERER, "GDI Generic");
        if (Case.mbGdiFormat)
            fStandinGLSetPixelFormats(GdiFormats.data(), 1);
        mfSet("gl_allowsoftware", Case.mszAllowSoftware);
        mfConsole().mfClear();
        EXPECT_EQ(mpRenderer->mfSetMode(), Case.mnResult);
        const char* szLine = "CRender3DOpenGL::mfInitGLContext - no hardware acceleration enabled\n";
        // A refusal hits the safe mode as well, so the line appears twice.
        EXPECT_EQ(mfLogCount(szLine), Case.mnResult ? 0 : 2);
        EXPECT_EQ(mfLogged("CRender3DOpenGL::mfSetMode - could not revert to safe mode\n"), Case.mnResult == 0);
        // Checked before mfDestroyWindow below: a refused set-up has to release everything by
        // itself.
        if (!Case.mnResult)
            mfExpectNothingLive();
        mpRenderer->mfDestroyWindow();
    }
}

TEST_F(CGLWindowTest, TeardownFailuresAreOnlyWarnings)
{
    ASSERT_EQ(mpRenderer->mfSetMode(), 1);
    // Each call fails a single time, so the release in TearDown works normally again.
    fStandinFailOnce("wglDeleteContext", E_FAIL);
    fStandinFailOnce("ReleaseDC", E_FAIL);
    mpRenderer->mfDestroyWindow();
    EXPECT_TRUE(mfLogged("WARNING: DestroyWindow - pwglDeleteContext failed\n"));
    EXPECT_TRUE(mfLogged("WARNING: DestroyWindow - ReleaseDC failed\n"));
    // A failed step does not end the teardown: the window and its class are still removed after
    // both warnings.
    EXPECT_EQ(fStandinLiveWindows(), 0);
    // The handles are cleared even though their release failed, so a second teardown does not
    // release them again.
    EXPECT_EQ(mpRenderer->mGLC.mhRC, nullptr);
    EXPECT_EQ(mpRenderer->mGLC.mhDC, nullptr);
    EXPECT_TRUE(fStandinWindowClasses().empty());
}
}  // namespace
