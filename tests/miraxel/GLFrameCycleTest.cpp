// The frame cycle of the OpenGL driver over Mesa: what the lock applies of
// changed variables, the error report and presentation of the unlock, the
// fog record, the view's projection, overdraw counting, the draw routines of
// slot 66, the strip builder, the flush of slot 77 with its passes, command
// arrays and the item loop's batches, spray particles, sun flares, the
// lights' glows and the screen read's gamma.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "StandinGL.h"
#include "host/DriverLoader.h"
#include "tests/miraxel/MiraxelFrameFixture.h"

namespace
{
class CGLFrameCycleTest : public CMiraxelFrameTest
{
protected:
    // A frame of the mirror room through the slots, from (100, 0, 128)
    // towards -x: the red wall ahead, the green floor below, the blue
    // ceiling above. The screen before the unlock.
    std::vector<uint8_t> mfFrameTowardsTheRedWall()
    {
        SViewDef View = mfWorldView(100, 0, 128);
        View.mAngles[1] = 180.0f;
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
        fCallSlot<void>(mpRenderer, 19, &View);
        std::vector<uint8_t> Screen = mfScreen();
        fCallSlot<void>(mpRenderer, 16);
        return Screen;
    }
};

TEST_F(CGLFrameCycleTest, LockAndUnlockAloneCountNoFrameAndGLFrontPresentsNothing)
{
    HDC hDC = mpRenderer->mGLC.mhDC;
    const int nFrames = gFrameCounter;
    const int nSwaps = fStandinGLSwapCount(hDC);
    mpRenderer->mfLock(0, 0.0f);
    mpRenderer->mfUnlock();
    EXPECT_EQ(gFrameCounter, nFrames);
    EXPECT_EQ(fStandinGLSwapCount(hDC), nSwaps + 1);

    gl_DrawBuffer.mszValue = "gl_front";
    mpRenderer->mfLock(0, 0.0f);
    GLint nBuffer = 0;
    pglGetIntegerv(GL_DRAW_BUFFER, &nBuffer);
    mpRenderer->mfUnlock();
    gl_DrawBuffer.mszValue = "GL_BACK";
    EXPECT_EQ(nBuffer, GL_FRONT);
    EXPECT_EQ(fStandinGLSwapCount(hDC), nSwaps + 1);
}

TEST_F(CGLFrameCycleTest, GLErrorsAreReportedOnceAtTheUnlockUnlessIgnored)
{
    const struct
    {
        int mbIgnore;
        int mnFatals;
    } kCases[] = {{0, 1}, {1, 0}};
    for (const auto& Case : kCases)
    {
        mfConsole().mfClear();
        gl_Ignore_Errors.mnValue = Case.mbIgnore;
        mpRenderer->mfLock(0, 0.0f);
        pglEnable(0x1234);  // not a capability: GL_INVALID_ENUM
        pglEnable(0x1234);
        mpRenderer->mfUnlock();
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), Case.mnFatals) << Case.mbIgnore;
        pglGetError();
    }
    gl_Ignore_Errors.mnValue = 0;
    EXPECT_TRUE(true);
    mfConsole().mfClear();

    const struct
    {
        unsigned int mnCode;
        const char* mszText;
    } kTexts[] = {{GL_NO_ERROR, "no error"},          {GL_INVALID_ENUM, "invalid enum"},
                  {GL_INVALID_VALUE, "invalid value"}, {GL_INVALID_OPERATION, "invalid operation"},
                  {GL_STACK_OVERFLOW, "stack overflow"}, {GL_STACK_UNDERFLOW, "stack underflow"},
                  {GL_OUT_OF_MEMORY, "out of memory"},  {0x9999, ""}};
    for (const auto& Case : kTexts)
        EXPECT_STREQ(CRender3DOpenGL::mfErrorString(Case.mnCode), Case.mszText) << Case.mnCode;
}

TEST_F(CGLFrameCycleTest, ErrorReportNamesTheError)
{
    mpRenderer->mfLock(0, 0.0f);
    pglEnable(0x1234);
    mpRenderer->mfUnlock();
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "Zelph OpenGL Error: invalid enum\n"));
    mfConsole().mfClear();
}

TEST_F(CGLFrameCycleTest, TextureModeAndGammaChangedBetweenFramesApplyAtTheNextLock)
{
    mpRenderer->mfLock(0, 0.0f);
    mpRenderer->mfUnlock();
    const int nMinFilter = mpRenderer->mnMinFilter;
    const unsigned char nGamma = mpRenderer->mGammaTable[128];

    gl_TextureMode.mszValue = "GL_NEAREST";
    gl_TextureMode.mnFlags |= CVF_MODIFIED;
    mfVars().mfSet("vid_gamma", "2.0");  // the host marks it modified
    EXPECT_EQ(mpRenderer->mnMinFilter, nMinFilter);
    EXPECT_EQ(mpRenderer->mGammaTable[128], nGamma);

    mpRenderer->mfLock(0, 0.0f);
    mpRenderer->mfUnlock();
    EXPECT_EQ(mpRenderer->mnMinFilter, GL_NEAREST);
    EXPECT_NE(mpRenderer->mGammaTable[128], nGamma);
    EXPECT_FALSE(gl_TextureMode.mnFlags & CVF_MODIFIED);
    EXPECT_FALSE(mfVars().mfFind("vid_gamma")->mnFlags & CVF_MODIFIED);
    gl_TextureMode.mszValue = "GL_LINEAR_MIPMAP_NEAREST";
}

// With hardware gamma the screen read gives the frame as the display shows
// it: each channel v through the ramp, 255 (v / 255)^(1 / vid_gamma).
TEST_F(CGLFrameCycleTest, ScreenReadShowsTheFrameThroughTheHardwareGamma)
{
    const int kCleared[3] = {64, 128, 192};
    mfTwice([&] {
        ASSERT_EQ(mpRenderer->mbHWGamma, 1);
        for (const char* szGamma : {"2", "0.5", "1"})
        {
            SCOPED_TRACE(szGamma);
            mfVars().mfSet("vid_gamma", szGamma);
            mpRenderer->mfLock(0, 0.0f);
            mpRenderer->mfClearScreen(kCleared[0] / 255.0f, kCleared[1] / 255.0f, kCleared[2] / 255.0f, 1, 1);
            const uint32_t nShown = fPixel(mfScreen(), W / 2, H / 2);
            mpRenderer->mfUnlock();
            uint32_t nExpected = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
            {
                const double fShown = 255.0 * std::pow(kCleared[c] / 255.0, 1.0 / std::atof(szGamma));
                nExpected |= static_cast<uint32_t>(fShown + 0.5) << (16 - 8 * c);
            }
            EXPECT_PRED2(fNear, nShown, nExpected);
        }
    });
}

TEST_F(CGLFrameCycleTest, SwapIntervalAppliesAtTheLockOnlyWhenMarkedAndNotStereo)
{
    // The fixture's context has no swap control: bound here as the library
    // check binds it.
    fStandinGLSetString(GL_EXTENSIONS, "WGL_EXT_swap_control");
    pwglSwapIntervalEXT = reinterpret_cast<TfwglSwapIntervalEXT>(reinterpret_cast<void*>(pwglGetProcAddress("wglSwapIntervalEXT")));
    ASSERT_NE(pwglSwapIntervalEXT, nullptr);
    struct SCase
    {
        bool mbModified;
        int mbStereo;
        int mnExpected;
    };
    for (const SCase& Case : {SCase{false, 0, 0}, SCase{true, 1, 0}, SCase{true, 0, 3}})
    {
        SCOPED_TRACE(std::to_string(Case.mbModified) + " stereo " + std::to_string(Case.mbStereo));
        ASSERT_EQ(pwglSwapIntervalEXT(0), TRUE);
        gl_SwapInterval.mszValue = "3";
        gl_SwapInterval.mnValue = 3;
        gl_SwapInterval.mnFlags = Case.mbModified ? CVF_HOST_20 | CVF_MODIFIED : CVF_HOST_20;
        mpRenderer->mbStereo = Case.mbStereo;
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfUnlock();
        EXPECT_EQ(fStandinGLSwapInterval(), Case.mnExpected);
        EXPECT_FALSE(gl_SwapInterval.mnFlags & CVF_MODIFIED);
    }
    mpRenderer->mbStereo = 0;
    pwglSwapIntervalEXT = nullptr;
    gl_SwapInterval.mszValue = "0";
    gl_SwapInterval.mnValue = 0;
    gl_SwapInterval.mnFlags = CVF_HOST_20;
}

TEST_F(CGLFrameCycleTest, FogRecordModesByName)
{
    const struct
    {
        const char* mszMode;
        int mnMode;
    } kCases[] = {{"None", 0}, {"linear", 1}, {"Exp", 2}, {"EXP2", 3}, {"Fog", 0}};
    for (const auto& Case : kCases)
    {
        SFogDef Fog = {Case.mszMode, {0.25f, 0.5f, 0.75f}, 0.125f};
        mpRenderer->mnViewCluster = 7;
        mpRenderer->mfSetFog(&Fog);
        EXPECT_EQ(mpRenderer->mnFogMode, Case.mnMode) << Case.mszMode;
        EXPECT_EQ(mpRenderer->mnViewCluster, -1);
        EXPECT_FLOAT_EQ(mpRenderer->mFogColor[2], 0.75f);
        EXPECT_FLOAT_EQ(mpRenderer->mFogDensity, 0.125f);
    }
}

// The fog record's set-up in GL: linear fog from 1 to density x 10000, the
// exponential modes at density / 10000, the record's colour at alpha 1.
TEST_F(CGLFrameCycleTest, FogSetUpReachesTheContext)
{
    const struct
    {
        const char* mszMode;
        GLint mnMode;  // 0: fog off
        GLfloat mfEnd, mfDensity;
    } kCases[] = {{"Linear", GL_LINEAR, 1250.0f, 0.125f},
                  {"Exp", GL_EXP, 0.0f, 0.0000125f},
                  {"Exp2", GL_EXP2, 0.0f, 0.0000125f},
                  {"None", 0, 0.0f, 0.0f}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszMode);
        SFogDef Fog = {Case.mszMode, {0.25f, 0.5f, 0.75f}, 0.125f};
        mpRenderer->mfSetFog(&Fog);
        mpRenderer->mfSetupFog();
        if (!Case.mnMode)
        {
            EXPECT_FALSE(pglIsEnabled(GL_FOG));
            continue;
        }
        EXPECT_TRUE(pglIsEnabled(GL_FOG));
        GLint nMode = 0;
        GLfloat fStart = 0, fEnd = 0, fDensity = 0, Color[4] = {};
        pglGetIntegerv(GL_FOG_MODE, &nMode);
        pglGetFloatv(GL_FOG_START, &fStart);
        pglGetFloatv(GL_FOG_END, &fEnd);
        pglGetFloatv(GL_FOG_DENSITY, &fDensity);
        pglGetFloatv(GL_FOG_COLOR, Color);
        EXPECT_EQ(nMode, Case.mnMode);
        if (Case.mnMode == GL_LINEAR)
        {
            EXPECT_FLOAT_EQ(fStart, 1.0f);
            EXPECT_FLOAT_EQ(fEnd, Case.mfEnd);
        }
        EXPECT_FLOAT_EQ(fDensity, Case.mfDensity);
        EXPECT_EQ(std::vector<GLfloat>(Color, Color + 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}));
    }
}

// gl_NoHWfog: GL's fog stays off whatever the record's mode.
TEST_F(CGLFrameCycleTest, NoHardwareFogLeavesTheContextsFogOff)
{
    gl_NoHWfog.mnValue = 1;
    for (const char* szMode : {"Linear", "Exp", "Exp2"})
    {
        SCOPED_TRACE(szMode);
        SFogDef Fog = {szMode, {0.25f, 0.5f, 0.75f}, 0.125f};
        mpRenderer->mfSetFog(&Fog);
        pglEnable(GL_FOG);
        mpRenderer->mfSetupFog();
        EXPECT_FALSE(pglIsEnabled(GL_FOG));
    }
    gl_NoHWfog.mnValue = 0;
}

// A view draws within its rectangle of the window (from its top left): a
// wall filling a view of the bottom right quarter shows nowhere else. The
// 2D state after it is the whole window's again, untinted: a white picture
// in the top left corner shows white.
TEST_F(CGLFrameCycleTest, AViewDrawsInItsRectangleOfTheWindow)
{
    mfTwice([&] {
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        mfAddWall("Walls/red", 100, -200, 200, -200, 200);
        SViewDef View = mfView();
        View.mnX = W / 2;
        View.mnY = H / 2;
        View.mnWidth = W / 2;
        View.mnHeight = H / 2;
        mpRenderer->mfRenderFrame(&View);
        EXPECT_EQ(mpRenderer->mfDrawPicForTexName("white", 0, 0, 16, 16, 0), 1);
        const std::vector<uint8_t> Screen = mfScreen();
        EXPECT_PRED2(fNear, fPixel(Screen, 8, 8), WHITE) << "the picture after the frame";
        mpRenderer->mfUnlock();
        EXPECT_PRED2(fNear, fPixel(Screen, 3 * W / 4, 3 * H / 4), RED);
        for (const auto& P : {std::make_pair(W / 4, 3 * H / 4), std::make_pair(3 * W / 4, H / 4),
                              std::make_pair(W / 4, H / 4)})
            EXPECT_FALSE(fNear(fPixel(Screen, P.first, P.second), RED)) << P.first << ", " << P.second;
    });
}

// gl_Clear clears the colour at the lock, to the clear colour last given;
// without it the last frame's colours stay.
TEST_F(CGLFrameCycleTest, GLClearClearsTheColourAtTheLock)
{
    const struct
    {
        int mnClear;
        uint32_t mnShown;
    } kCases[] = {{0, RED}, {1, 0xFF000000u}};
    const int nSaved = gl_Clear.mnValue;
    mfTwice([&] {
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mnClear);
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            mpRenderer->mfClearScreen(1, 0, 0, 1, 1);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 0);  // the clear colour alone
            mpRenderer->mfUnlock();
            gl_Clear.mnValue = Case.mnClear;
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            gl_Clear.mnValue = nSaved;
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), Case.mnShown);
        }
    });
}

// A view's set-up gives GL the whole depth range again, whatever a draw
// before it left.
TEST_F(CGLFrameCycleTest, AViewsSetUpRestoresTheWholeDepthRange)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        pglDepthRange(0.25, 0.5);
        mpRenderer->mfSetupView(0);
        GLfloat Range[2] = {};
        pglGetFloatv(GL_DEPTH_RANGE, Range);
        mpRenderer->mfUnlock();
        EXPECT_EQ(std::vector<GLfloat>(Range, Range + 2), (std::vector<GLfloat>{0, 1}));
    });
}

// The first view of a frame with items clears the stencil buffer for
// stencil shadows (r_Shadows) and leaves it alone otherwise.
TEST_F(CGLFrameCycleTest, TheFirstViewClearsTheStencilForShadowsOnly)
{
    const struct
    {
        int mbShadows;
        GLubyte mnStencil;
    } kCases[] = {{0, 7}, {1, 0}};
    mfTwice([&] {
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mbShadows);
            r_Shadows.mnValue = Case.mbShadows;
            mpRenderer->mfLock(0, 0.0f);
            pglStencilMask(~0u);
            pglClearStencil(7);
            pglClear(GL_STENCIL_BUFFER_BIT);
            pglClearStencil(0);
            mfAddWall("Walls/red", 100, -200, 200, -200, 200);
            SViewDef View = mfView();
            mpRenderer->mfRenderFrame(&View);
            GLubyte nStencil = 99;
            pglReadPixels(W / 2, H / 2, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &nStencil);
            mpRenderer->mfUnlock();
            r_Shadows.mnValue = 0;
            EXPECT_EQ(nStencil, Case.mnStencil);
        }
    });
}

// With r_TexProcedures off a procedure's texture keeps its image: the pool
// wall shows the same picture from one frame to the next.
TEST_F(CGLFrameCycleTest, WithoutProceduresAWaterWallStaysStill)
{
    mfTwice([&] {
        std::vector<uint8_t> Screens[2];
        ASSERT_NO_FATAL_FAILURE(mfPoolWallFrames(0, Screens));
        EXPECT_EQ(Screens[0], Screens[1]);
        EXPECT_NE(fPixel(Screens[1], W / 2, H / 2), 0xFF000000u) << "the wall shows its picture";
    });
}

TEST_F(CGLFrameCycleTest, AViewOfNinetyDegreesProjectsOneToOneAndWritesItsFlagsBack)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        mfAddWall("Walls/red", 100, -200, 200, -200, 200);
        SViewDef View = mfView();
        View.mfFovY = 90.0f;
        View.mnVisFrame = 77;
        const int nFrames = gFrameCounter;
        mpRenderer->mfRenderFrame(&View);
        mpRenderer->mfUnlock();
        EXPECT_FLOAT_EQ(gCurView.mProjection[0], 1.0f);
        EXPECT_FLOAT_EQ(gCurView.mProjection[5], 1.0f);
        EXPECT_FLOAT_EQ(gCurView.mProjection[11], -1.0f);
        EXPECT_EQ(gFrameCounter, nFrames + 1);
        EXPECT_EQ(View.mnVisFrame, gVisFrame);
        EXPECT_EQ(View.mnFlags, static_cast<uint32_t>(VDF_NOWORLD));
        // The eye looks along +x: the model-view takes (100, 0, 0) to (0, 0, -100).
        const float* M = gCurView.mTransform.mModelView;
        EXPECT_NEAR(M[0] * 100 + M[12], 0.0f, 1e-3);
        EXPECT_NEAR(M[2] * 100 + M[14], -100.0f, 1e-3);
    });
}

TEST_F(CGLFrameCycleTest, AViewWithoutWorldIsAFatalReportUnlessMarked)
{
    mpRenderer->mfLock(0, 0.0f);
    SViewDef View = mfView();
    View.mnFlags = 0;
    mpRenderer->mfRenderFrame(&View);
    mpRenderer->mfUnlock();
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "CRender3DOpenGL::mfRenderView: NULL world model"));
    mfConsole().mfClear();
}

// Each frame starts from the world as the current model, no current object
// index, the world's light vector (which the view's transform takes) and
// the outermost portal level, whatever the frame before left.
TEST_F(CGLFrameCycleTest, AFrameStartsFromTheWorldItsLightAndTheOuterPortalLevel)
{
    mfTwice([&] {
        mfLoadMirrorRoom();
        mfFirstMirrorRoomFrame();
        gRBCurModel = nullptr;
        gRBCurObjectIndex = 3;
        const float Stale[3] = {0.0f, 0.0f, 1.0f};
        std::memcpy(gLightVector, Stale, sizeof Stale);
        mpRenderer->mnPortalLevel = 2;
        mfFrameTowardsTheRedWall();
        EXPECT_EQ(gRBCurModel, gWorldModel);
        EXPECT_EQ(gRBCurObjectIndex, -1);
        const float World[3] = {0.441835f, 0.568070f, 0.694313f};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(gLightVector[i], World[i]) << i;
            EXPECT_FLOAT_EQ(gCurView.mTransform.mLightVector[i], World[i]) << i;
        }
        EXPECT_EQ(mpRenderer->mnPortalLevel, 0);
    });
}

// A free that keeps the models keeps their effectors too: the world stays
// current and the next frame draws it as before, its textures freed or
// rebuilt.
TEST_F(CGLFrameCycleTest, FreeKeepingModelsKeepsTheWorldDrawing)
{
    mfTwice([&] {
        mfLoadMirrorRoom();
        mfFirstMirrorRoomFrame();
        for (int nFlags : {0, 2})
        {
            SCOPED_TRACE(nFlags);
            const CModelBsp* pWorld = gWorldModel;
            EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, nFlags), 1);
            EXPECT_EQ(gWorldModel, pWorld);
            const std::vector<uint8_t> Screen = mfFrameTowardsTheRedWall();
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), RED);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H - 8), GREEN);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 8), BLUE);
        }
    });
}

TEST_F(CGLFrameCycleTest, OverdrawNeedsStencilBitsAndNoShadows)
{
    mfTwice([&] {
        const struct
        {
            int mnStencilBits;
            int mbShadows;
            const char* mszWarning;
        } kCases[] = {{0, 0, "not enough stencil bits to measure overdraw: 0\n"},
                      {8, 1, "Stencil shadows and overdraw measurement are mutually exclusive\n"},
                      {8, 0, nullptr}};
        for (const auto& Case : kCases)
        {
            mfConsole().mfClear();
            mfVars().mfSet("r_measureoverdraw", "1");
            r_MeasureOverdraw.mnValue = 1;
            r_Shadows.mnValue = Case.mbShadows;
            const int nGranted = mpRenderer->mnStencilBits;
            mpRenderer->mnStencilBits = Case.mnStencilBits;
            mpRenderer->mfLock(0, 0.0f);
            mfAddWall("Walls/red", 100, -200, 200, -200, 200);
            SViewDef View = mfView();
            mpRenderer->mfRenderFrame(&View);
            mpRenderer->mfUnlock();
            mpRenderer->mnStencilBits = nGranted;
            r_Shadows.mnValue = 0;
            if (Case.mszWarning)
            {
                EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, Case.mszWarning)) << Case.mszWarning;
                EXPECT_STREQ(mfVars().mfFind("r_measureoverdraw")->mszValue, "0");
                EXPECT_FALSE(r_MeasureOverdraw.mnFlags & CVF_MODIFIED);
            }
            else if (nGranted >= 4)
            {
                // Every pixel of the window was drawn once.
                EXPECT_FLOAT_EQ(mpRenderer->mOverdrawSum, static_cast<float>(W * H));
            }
            r_MeasureOverdraw.mnValue = 0;
        }
    });
}

// Slot 66 by draw kind; kind 3 draws nothing (the flush tests show it).
TEST_F(CGLFrameCycleTest, DrawRoutinesByKind)
{
    const struct
    {
        int mnKind;
        TfRenderRoutine mpfRoutine;
    } kCases[] = {
        {0, &CRender3DOpenGL::mfRenderEffector},     {1, &CRender3DOpenGL::mfRenderPortalEffector},
        {2, &CRender3DOpenGL::mfRenderCmdsEffector}, {4, &CRender3DOpenGL::mfRenderEffector},
        {5, &CRender3DOpenGL::mfRenderAnimEffector}, {6, nullptr},
        {-1, nullptr},
    };
    for (const auto& Case : kCases)
        EXPECT_EQ(mpRenderer->mfGetDrawFunc(Case.mnKind), Case.mpfRoutine) << Case.mnKind;
    const TfRenderRoutine pfEmpty = mpRenderer->mfGetDrawFunc(3);
    EXPECT_NE(pfEmpty, nullptr);
    for (const auto& Case : kCases)
        EXPECT_NE(pfEmpty, Case.mpfRoutine) << Case.mnKind;
}

// What the strip builder hands GL: each glBegin with the vertices emitted
// until its glEnd.
std::vector<std::vector<int>> gStrips;
void fRecordBegin(GLenum nMode)
{
    EXPECT_EQ(nMode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
    gStrips.emplace_back();
}
void fRecordEnd() {}
void fRecordVertex(int n) { gStrips.back().push_back(n); }

// A triangle continues the strip when it is (p2, p1, x) of the previous one
// (p0, p1, p2) at even parity, (p0, p2, x) at odd parity; it then adds x
// alone and flips the parity. Any other triangle starts a new strip.
TEST_F(CGLFrameCycleTest, StripBuilderContinuesOnlyTheTrianglesThatShareTheRightEdge)
{
    struct SCase
    {
        const char* mszName;
        std::vector<uint16_t> mIndices;
        std::vector<std::vector<int>> mStrips;
    };
    const SCase kCases[] = {
        {"one triangle", {0, 1, 2}, {{0, 1, 2}}},
        {"a whole strip", {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}, {{0, 1, 2, 3, 4, 5}}},
        {"even parity wants (p2, p1)", {0, 1, 2, 1, 2, 3}, {{0, 1, 2}, {1, 2, 3}}},
        {"odd parity wants (p0, p2)", {0, 1, 2, 2, 1, 3, 1, 3, 4}, {{0, 1, 2, 3}, {1, 3, 4}}},
        {"a new strip starts even", {0, 1, 2, 2, 1, 3, 5, 6, 7, 7, 6, 8, 7, 8, 9},
         {{0, 1, 2, 3}, {5, 6, 7, 8, 9}}},
        {"fewer than three indices", {0, 1}, {}},
    };
    const decltype(pglBegin) pfBegin = pglBegin;
    const decltype(pglEnd) pfEnd = pglEnd;
    pglBegin = &fRecordBegin;
    pglEnd = &fRecordEnd;
    for (const SCase& Case : kCases)
    {
        gStrips.clear();
        GL_DrawStrips(static_cast<int>(Case.mIndices.size()), Case.mIndices.data(), &fRecordVertex);
        EXPECT_EQ(gStrips, Case.mStrips) << Case.mszName;
    }
    pglBegin = pfBegin;
    pglEnd = pfEnd;
    std::vector<std::vector<int>>().swap(gStrips);  // nothing left to the leak check
}

class CGLFlushTest : public CMiraxelFrameTest
{
protected:
    // A batch of a screen-filling red wall drawn through slot 77 with one
    // routine and gl_Primitives; the colour at the centre.
    uint32_t mfCentre(TfRenderRoutine pfRoutine, int nPrimitives, const char* szEffector = "Walls/red")
    {
        SEffector* pEf = mpRenderer->mfEffectorForName(szEffector, -1, EFK_Screen, 0);
        const TfRenderRoutine pfOwn = pEf->mpfRender;

        pEf->mpfRender = pfRoutine;
        gl_Primitives.mnValue = nPrimitives;
        mpRenderer->mfState(0x100);  // depth writes on, so that the clear reaches the depth buffer
        mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
        mfFlushRect(pEf, 0, 0, W, H);
        gl_Primitives.mnValue = 0;
        pEf->mpfRender = pfOwn;
        return fPixel(mfScreen(), W / 2, H / 2);
    }

    // The wall of pEf from (0, 30) to (60, 90) flushed with these view
    // lights under the batch's light mask.
    void mfDrawLitWall(SEffector* pEf, std::vector<SDynLight>& Lights, uint32_t nMask)
    {
        for (size_t i = 0; i < Lights.size(); ++i)
            gViewLights[i] = &Lights[i];
        gNumViewLights = static_cast<int>(Lights.size());
        mfFlushRect(pEf, 0, 30, 60, 90, 0, nMask);
        for (size_t i = 0; i < Lights.size(); ++i)
            gViewLights[i] = nullptr;
        gNumViewLights = 0;
    }

    // A light of radius 100 over the wall's centre, fZ above its plane.
    static SDynLight fLight(float fZ, float r, float g, float b)
    {
        SDynLight Light = {};
        Light.mColor[0] = r;
        Light.mColor[1] = g;
        Light.mColor[2] = b;
        Light.mfRadius = 100.0f;
        Light.mObjOrigin[0] = 30.0f;
        Light.mObjOrigin[1] = 60.0f;
        Light.mObjOrigin[2] = fZ;
        return Light;
    }

    // The first layer of the red wall's effector, as fSetUp changes it,
    // drawn by each kind's routine over state word nBefore in a batch of
    // one empty command array; the state word each leaves is nAfter.
    void mfDrawLayerKinds(std::initializer_list<int> Kinds, uint32_t nBefore, uint32_t nAfter,
                          const std::function<void(SEfLayer&, int)>& fSetUp)
    {
        mpRenderer->mfLock(0, 0.0f);
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/red", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        uint16_t Commands[] = {0};
        for (int nKind : Kinds)
        {
            SCOPED_TRACE(nKind);
            SEfLayer Layer = pEf->mLayers[0];
            fSetUp(Layer, nKind);
            mpRenderer->mfRB_BeginEffector(pEf, nullptr);
            gRBExtIndices = Commands;
            mpRenderer->mfState(nBefore);
            mpRenderer->mfGetDrawFunc(nKind)(&Layer);
            gRBExtIndices = nullptr;
            EXPECT_EQ(mpRenderer->mnStateWord, nAfter);
            mpRenderer->mfRB_End();
        }
        mpRenderer->mfUnlock();
    }

    // A rectangle of pEf from (x0, y0) to (x1, y1) at depth z, texture
    // corners 0 to 1 and every vertex of colour nColour, flushed in a batch
    // of its own under the light mask nLightMask.
    void mfFlushRect(SEffector* pEf, float x0, float y0, float x1, float y1, float z = 0, uint32_t nLightMask = 0,
                     uint32_t nColour = 0)
    {
        float Verts[4][6] = {{x0, y0, z, 0, 0, 0}, {x1, y0, z, 0, 1, 0}, {x1, y1, z, 0, 1, 1}, {x0, y1, z, 0, 0, 1}};
        for (auto& V : Verts)
            std::memcpy(&V[3], &nColour, 4);
        CREClientPoly Poly;
        Poly.mfSet(pEf, 4, &Verts[0][0]);
        mpRenderer->mfRB_BeginEffector(pEf, nullptr);
        Poly.mfDraw();
        gRBLightMask = nLightMask;
        mpRenderer->mfRB_End();
    }

    // A wall of the named effector across the window's height, from x0 to
    // x1 at depth z.
    void mfDrawWall(const char* szEffector, float x0, float x1, float z)
    {
        mfFlushRect(mpRenderer->mfEffectorForName(szEffector, -1, EFK_Screen, 0), x0, 0, x1, H, z);
    }

    // A batch of pEf over the screen's corners and edge middles (0 to 2
    // along the top, 3 to 5 back along the bottom) flushed as the command
    // arrays pCommands.
    void mfFlushCommandArrays(SEffector* pEf, int16_t* pCommands)
    {
        float Verts[6][6] = {{0, 0, 0, 0, 0, 0},     {W / 2, 0, 0, 0, 0.5f, 0}, {W, 0, 0, 0, 1, 0},
                             {W, H, 0, 0, 1, 1},     {W / 2, H, 0, 0, 0.5f, 1}, {0, H, 0, 0, 0, 1}};
        CREClientPoly Poly;
        Poly.mfSet(pEf, 6, &Verts[0][0]);
        mpRenderer->mfRB_BeginEffector(pEf, nullptr);
        Poly.mfDraw();
        gRBExtIndices = reinterpret_cast<uint16_t*>(pCommands);
        mpRenderer->mfRB_End();
        gRBExtIndices = nullptr;
    }
};

// Each kind draws under its layer's state word (the portal kind under the
// portal's), command arrays too.
TEST_F(CGLFlushTest, EachKindAppliesItsLayersStateWord)
{
    mfTwice([&] {
        mfDrawLayerKinds({0, 1, 2, 5}, 0x100, 0x102023, [](SEfLayer& Layer, int nKind) {
            Layer.mnState = nKind == 1 ? 0x100 : 0x102023;
            Layer.mnPortalState = nKind == 1 ? 0x102023 : 0x100;
        });
    });
}

// A layer of two stages draws both units in one opaque pass, whatever its
// own state word, by its triangles or its command arrays.
TEST_F(CGLFlushTest, ALayerOfTwoStagesDrawsOpaque)
{
    mfTwice([&] {
        mfDrawLayerKinds({0, 2}, 0x10022, 0x100, [&](SEfLayer& Layer, int) {
            Layer.mStages[1].mpTexture = mpRenderer->mpWhiteTexture;
            Layer.mnState = 0x102023;
        });
    });
}

// Without the combiner extension the combinations modulate.
TEST_F(CGLFlushTest, WithoutTheCombinerExtensionCombinationsModulate)
{
    const int bSaved = gbSupportTexEnvCombine4;
    mfTwice([&] {
        gbSupportTexEnvCombine4 = 0;
        for (int nCode : {int(ECO_BlendDiffuseAlpha), 5})
        {
            SCOPED_TRACE(nCode);
            mpRenderer->mfSetTexEnv(ECO_Modulate);
            pglTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);  // what the combination must change
            mpRenderer->mfSetTexEnv(nCode);
            GLint nMode = 0;
            pglGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &nMode);
            EXPECT_EQ(nMode, GL_MODULATE);
        }
        mpRenderer->mfSetTexEnv(ECO_Modulate);
        gbSupportTexEnvCombine4 = bSaved;
    });
}

TEST_F(CGLFlushTest, EverySubmissionDrawsTheBatchButAnUnknownOne)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        const struct
        {
            int mnPrimitives;
            uint32_t mnColor;
        } kCases[] = {{0, RED}, {1, RED}, {2, RED}, {3, RED}, {5, 0xFF000000u}};
        for (const auto& Case : kCases)
        {
            const int nBatches = mpRenderer->mnRendEffectors;
            EXPECT_PRED2(fNear, mfCentre(mpRenderer->mfGetDrawFunc(0), Case.mnPrimitives), Case.mnColor)
                << Case.mnPrimitives;
            EXPECT_EQ(mpRenderer->mnRendEffectors, nBatches + 1);  // evaluated and counted all the same
        }
        // The routine of kind 3 draws nothing.
        EXPECT_PRED2(fNear, mfCentre(mpRenderer->mfGetDrawFunc(3), 0), 0xFF000000u);
        mpRenderer->mfUnlock();
    });
}

// Kind 2 draws the element's command array instead of the triangle list:
// a count n > 0 is a strip of the next n indices, n < 0 a fan of -n, 0 the
// end. The batch: six vertices, the corners and the middles of the top and
// bottom edges of the screen (0 top left, 1 top middle, 2 top right, 3
// bottom right, 4 bottom middle, 5 bottom left).
TEST_F(CGLFlushTest, CommandArraysDrawStripsAndFansUpToTheirEnd)
{
    const int16_t kStrip[] = {4, 0, 5, 1, 4};  // the left half: 0 5 1, 5 1 4
    const int16_t kFan[] = {-4, 1, 2, 3, 4};   // the right half: 1 2 3, 1 3 4
    struct SCase
    {
        const char* mszName;
        std::vector<int16_t> mCommands;
        bool mbLeft;
        bool mbRight;
    };
    auto fJoin = [](std::initializer_list<std::vector<int16_t>> Parts) {
        std::vector<int16_t> All;
        for (const auto& Part : Parts)
            All.insert(All.end(), Part.begin(), Part.end());
        return All;
    };
    const std::vector<int16_t> Strip(kStrip, kStrip + 5), Fan(kFan, kFan + 5), End = {0};
    const SCase kCases[] = {
        {"a strip and a fan", fJoin({Strip, Fan, End}), true, true},
        {"a fan alone", fJoin({Fan, End}), false, true},
        {"the end before the fan", fJoin({Strip, End, Fan, End}), true, false},
        {"the end first", fJoin({End, Strip, Fan, End}), false, false},
    };
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/red", -1, EFK_Screen, 0);
        const TfRenderRoutine pfOwn = pEf->mpfRender;
        pEf->mpfRender = mpRenderer->mfGetDrawFunc(2);
        for (const SCase& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            mpRenderer->mfState(0x100);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
            std::vector<int16_t> Commands = Case.mCommands;
            mfFlushCommandArrays(pEf, Commands.data());
            const std::vector<uint8_t> Screen = mfScreen();
            // Points that a strip and a fan of the same indices do not share.
            const uint32_t nLeft = Case.mbLeft ? RED : 0xFF000000u, nRight = Case.mbRight ? RED : 0xFF000000u;
            EXPECT_PRED2(fNear, fPixel(Screen, W / 4, H / 2), nLeft);
            EXPECT_PRED2(fNear, fPixel(Screen, 8, H - 8), nLeft);
            EXPECT_PRED2(fNear, fPixel(Screen, 3 * W / 4, H / 2), nRight);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2 + 8, H / 2), nRight);
        }
        pEf->mpfRender = pfOwn;
        mpRenderer->mfUnlock();
    });
}

// r_ShowLines over a batch of command arrays draws the edges of the
// commands' strips and fans, not of the batch's triangle list: a strip over
// the left half leaves the right half without a line.
TEST_F(CGLFlushTest, TheLinesOverlayOfCommandArraysFollowsTheCommands)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        r_ShowLines.mnValue = 1;
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/red", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        const TfRenderRoutine pfOwn = pEf->mpfRender;
        pEf->mpfRender = mpRenderer->mfGetDrawFunc(2);
        mpRenderer->mfState(0x100);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
        int16_t Commands[] = {4, 0, 5, 1, 4, 0};
        mfFlushCommandArrays(pEf, Commands);
        pEf->mpfRender = pfOwn;
        r_ShowLines.mnValue = 0;
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        int nWhiteLeft = 0, nWhiteRight = 0;
        for (int y = 2; y < H - 2; ++y)
            for (int x = 2; x < W - 2; ++x)
                if (fNear(fPixel(Screen, x, y), WHITE))
                    ++(x > W / 2 + 2 ? nWhiteRight : nWhiteLeft);
        EXPECT_GT(nWhiteLeft, H / 2) << "the strip's diagonal";
        EXPECT_EQ(nWhiteRight, 0);
    });
}

// A view whose first item's effector has a sort class of 0 or less is
// reported and drawn all the same.
TEST_F(CGLFlushTest, ABadSortClassIsReportedAndTheViewStillDrawn)
{
    mfTwice([&] {
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/red", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        const eSort nSort = pEf->meSort;
        for (int nBad : {0, -2})
        {
            SCOPED_TRACE(nBad);
            pEf->meSort = static_cast<eSort>(nBad);
            mpRenderer->mfLock(0, 0.0f);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
            mfAddWall("Walls/red", 100, -200, 200, -200, 200);
            SViewDef View = mfView();
            mpRenderer->mfRenderFrame(&View);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), RED);
            const std::string Report = "ERROR: bad eSort (" + std::to_string(nBad) + ") in Effector 'Walls/red'\n";
            EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
            EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, Report.c_str())) << mfConsole().mfLastFatal();
            mfConsole().mfClear();
        }
        pEf->meSort = nSort;
    });
}

// The item loop's batches: items of one effector, fog volume and light bit
// share a flush while they keep the transform object and name no other
// item object than a world-space one; another effector, another transform
// object or the step from a world-space object to none flushes.
TEST_F(CGLFlushTest, ItemLoopFlushesWhereEffectorOrObjectChanges)
{
    struct SItem
    {
        const char* mszEffector;
        int mnObject;         // -1 none
        bool mbObjectSpace;   // element flag bit 0: drawn in its object's space
    };
    struct SCase
    {
        const char* mszName;
        std::vector<SItem> mItems;  // in key order
        int mnFlushes;
    };
    const SCase kCases[] = {
        {"one effector", {{"Walls/red", -1, false}, {"Walls/red", -1, false}}, 1},
        {"two effectors", {{"Walls/red", -1, false}, {"Walls/green", -1, false}}, 2},
        {"one world-space object", {{"Walls/red", 0, false}, {"Walls/red", 0, false}}, 1},
        {"two world-space objects", {{"Walls/red", 0, false}, {"Walls/red", 1, false}}, 1},
        {"a world-space object, then none", {{"Walls/red", 0, false}, {"Walls/red", -1, false}}, 2},
        {"one transform object", {{"Walls/red", 0, true}, {"Walls/red", 0, true}}, 1},
        {"two transform objects", {{"Walls/red", 0, true}, {"Walls/red", 1, true}}, 2},
        {"a transform object, then none", {{"Walls/red", 0, true}, {"Walls/red", -1, true}}, 2},
    };
    mfTwice([&] {
        CCObject Objects[2];
        for (CCObject& Object : Objects)
        {
            std::memset(static_cast<void*>(&Object), 0, sizeof(Object));
            for (int i = 0; i < 3; ++i)
                Object.mAxes[i][i] = 1.0f;
        }
        mpRenderer->mfLock(0, 0.0f);
        SViewDef View = mfView();
        mpRenderer->mfRenderFrame(&View);  // the view the items are drawn in
        for (const SCase& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            std::vector<CREClientPoly> Polys(Case.mItems.size());
            for (size_t i = 0; i < Case.mItems.size(); ++i)
            {
                const SItem& Item = Case.mItems[i];
                SEffector* pEf = mpRenderer->mfEffectorForName(Item.mszEffector, -1, EFK_Screen, 0);
                ASSERT_NE(pEf, nullptr);
                const float y0 = -60.0f + 40.0f * i, y1 = y0 + 30.0f;
                float Verts[4][6] = {{100, y0, -50, 0, 0, 0}, {100, y1, -50, 0, 1, 0}, {100, y1, 50, 0, 1, 1},
                                     {100, y0, 50, 0, 0, 1}};
                Polys[i].mfSet(pEf, 4, &Verts[0][0]);
                Polys[i].mnFlags = Item.mbObjectSpace ? 1u : 0u;
                gRendItems[i].mpElement = &Polys[i];
                gRendItems[i].mnSortKey =
                    fRendItemKey(pEf->meSort, Item.mnObject < 0 ? REND_ITEM_NO_OBJECT : Item.mnObject, pEf->mnId, 0, 0);
            }
            gRBObjects[0] = &Objects[0];
            gRBObjects[1] = &Objects[1];
            gRBNumObjects = 2;
            const int nFlushes = mpRenderer->mnRendEffectors;
            mpRenderer->mfRB_DrawAll(0, static_cast<int>(Case.mItems.size()));
            EXPECT_EQ(mpRenderer->mnRendEffectors - nFlushes, Case.mnFlushes);
            gRBNumObjects = 0;
            gRBObjects[0] = gRBObjects[1] = nullptr;
        }
        mpRenderer->mfUnlock();
    });
}

// A batch of a polygon-offset effector is drawn pulled towards the viewer
// by gl_OffsetFactor times its depth slope plus gl_OffsetUnits steps of
// the depth buffer, during its own flush only. Over a red wall at z = 0 in
// the 2D view (depth 0.5 - z / 199998): a green decal 5 behind on the left
// half, then a plain blue wall 5 behind on the right half.
TEST_F(CGLFlushTest, APolygonOffsetBatchIsPulledNearerDuringItsFlushOnly)
{
    const struct
    {
        const char* mszName;
        float mfFactor, mfUnits;
        uint32_t mnLeft;
    } kCases[] = {
        {"the units pull the decal over the wall", 0, -2000, GREEN},
        {"the factor alone does not: the decal faces the view", -2000, 0, RED},
    };
    const float fFactor = gl_OffsetFactor.mfValue, fUnits = gl_OffsetUnits.mfValue;
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        SEffector* pDecal = mpRenderer->mfEffectorForName("Walls/green", -1, EFK_Screen, 0);
        ASSERT_NE(pDecal, nullptr);
        const uint32_t nFlags = pDecal->mnFlags;
        pDecal->mnFlags |= EF_POLYGONOFFSET;
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            gl_OffsetFactor.mfValue = Case.mfFactor;
            gl_OffsetUnits.mfValue = Case.mfUnits;
            mpRenderer->mfState(0x100);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
            mfDrawWall("Walls/red", 0, W, 0);
            mfDrawWall("Walls/green", 0, W / 2, -5);
            mfDrawWall("Walls/blue", W / 2, W, -5);
            const std::vector<uint8_t> Screen = mfScreen();
            EXPECT_PRED2(fNear, fPixel(Screen, W / 4, H / 2), Case.mnLeft);
            EXPECT_PRED2(fNear, fPixel(Screen, 3 * W / 4, H / 2), RED);
        }
        gl_OffsetFactor.mfValue = fFactor;
        gl_OffsetUnits.mfValue = fUnits;
        pDecal->mnFlags = nFlags;
        mpRenderer->mfUnlock();
    });
}

// A clear takes the colour (with its alpha) for flag 1 and the depth for
// flag 2. Over a red wall at z = 0, cleared to black of a quarter alpha,
// a green wall 5 behind on the left half shows only where the depth was
// cleared; the red stays where the colour was not.
TEST_F(CGLFlushTest, AClearTakesTheColourOrTheDepthItsFlagsName)
{
    const struct
    {
        int mnFlags;
        uint32_t mnLeft, mnRight;
        int mnRightAlpha;
    } kCases[] = {{1, 0xFF000000u, 0xFF000000u, 64}, {2, GREEN, RED, 255}, {3, GREEN, 0xFF000000u, 64}};
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mnFlags);
            mpRenderer->mfState(0x100);  // depth writes on, so that a clear reaches the depth buffer
            mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
            mfDrawWall("Walls/red", 0, W, 0);
            mpRenderer->mfState(0x100);
            mpRenderer->mfClearScreen(0, 0, 0, 0.25f, Case.mnFlags);
            mfDrawWall("Walls/green", 0, W / 2, -5);
            const std::vector<uint8_t> Screen = mfScreen();
            EXPECT_PRED2(fNear, fPixel(Screen, W / 4, H / 2), Case.mnLeft);
            EXPECT_PRED2(fNear, fPixel(Screen, 3 * W / 4, H / 2), Case.mnRight);
            uint8_t Pixel[4] = {};
            pglReadPixels(3 * W / 4, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, Pixel);
            EXPECT_NEAR(Pixel[3], Case.mnRightAlpha, 1);
        }
        mpRenderer->mfUnlock();
    });
}

// A client effect's batch at an object its effect has finished with draws
// nothing; at one still running it draws.
TEST_F(CGLFlushTest, AClientEffectOfAFinishedObjectDrawsNothing)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        SEffector* pEf = mpRenderer->mfEffectorForName("Lamps/glow", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        ASSERT_NE(pEf->mpClientEffect, nullptr);
        CCObject Object;
        std::memset(static_cast<void*>(&Object), 0, sizeof(Object));
        for (int bFinished = 0; bFinished < 2; ++bFinished)
        {
            SCOPED_TRACE(bFinished ? "finished" : "running");
            Object.mnFinished = bFinished;
            mpRenderer->mfState(0x100);  // depth writes on, so that the clear reaches the depth buffer
            mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
            float Verts[4][6] = {{0, 0, 0, 0, 0, 0}, {W, 0, 0, 0, 1, 0}, {W, H, 0, 0, 1, 1}, {0, H, 0, 0, 0, 1}};
            const uint32_t nWhite = 0xFFFFFFFF;
            for (auto& V : Verts)
                std::memcpy(&V[3], &nWhite, 4);
            CREClientPoly Poly;
            Poly.mfSet(pEf, 4, &Verts[0][0]);
            mpRenderer->mfRB_BeginEffector(pEf, nullptr);
            gRBCurObject = &Object;
            Poly.mfDraw();
            mpRenderer->mfRB_End();
            gRBCurObject = nullptr;
            EXPECT_PRED2(fNear, fPixel(mfScreen(), W / 2, H / 2), bFinished ? 0xFF000000u : WHITE);
        }
        mpRenderer->mfUnlock();
    });
}

// How a case changes each layer before the routine under test draws it.
struct SLayerChange
{
    TfRenderRoutine mpfRoutine;
    bool mbFogLayer, mbFogModulated, mbLightmapStage;
    bool mbNoTexture = false;
};
SLayerChange gLayerChange;

void fChangedLayerRoutine(SEfLayer* pLayer)
{
    SEfLayer Layer = *pLayer;
    Layer.mnFogLayer = gLayerChange.mbFogLayer;
    Layer.mStages[0].mnLightmapStage = gLayerChange.mbLightmapStage;
    gRBFogModulated = gLayerChange.mbFogModulated;
    if (gLayerChange.mbNoTexture)
        Layer.mStages[0].mpTexture = nullptr;
    gLayerChange.mpfRoutine(&Layer);
}

// A fog layer after colours a layer already modulated by fog draws nothing
// (before that it draws), in each kind that fogs; a portal layer of a
// lightmap stage draws nothing.
TEST_F(CGLFlushTest, LayersOfFogAlreadyAppliedOrOfALightmapInAPortalDrawNothing)
{
    const struct
    {
        int mnKind;
        bool mbFogLayer, mbFogModulated, mbLightmapStage;
        bool mbDrawn;
    } kCases[] = {
        {0, true, false, false, true}, {0, true, true, false, false}, {0, false, true, false, true},
        {2, true, false, false, true}, {2, true, true, false, false}, {5, true, false, false, true},
        {5, true, true, false, false}, {1, false, false, false, true}, {1, false, false, true, false},
    };
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/red", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        const TfRenderRoutine pfOwn = pEf->mpfRender;
        pEf->mpfRender = &fChangedLayerRoutine;
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(::testing::Message() << "kind " << Case.mnKind << " fog layer " << Case.mbFogLayer
                                              << " modulated " << Case.mbFogModulated << " lightmap "
                                              << Case.mbLightmapStage);
            gLayerChange = {mpRenderer->mfGetDrawFunc(Case.mnKind), Case.mbFogLayer, Case.mbFogModulated,
                            Case.mbLightmapStage};
            mpRenderer->mfState(0x100);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
            int16_t Commands[] = {-6, 0, 1, 2, 3, 4, 5, 0};  // one fan over the whole screen
            mfFlushCommandArrays(pEf, Commands);
            EXPECT_PRED2(fNear, fPixel(mfScreen(), W / 2, H / 2), Case.mbDrawn ? RED : 0xFF000000u);
        }
        pEf->mpfRender = pfOwn;
        mpRenderer->mfUnlock();
    });
}

// A layer whose stage has no texture to bind draws nothing, in each kind.
TEST_F(CGLFlushTest, ALayerWithoutATextureDrawsNothing)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/red", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        const TfRenderRoutine pfOwn = pEf->mpfRender;
        pEf->mpfRender = &fChangedLayerRoutine;
        for (int nKind : {0, 1, 2, 5})
        {
            SCOPED_TRACE(nKind);
            gLayerChange = {mpRenderer->mfGetDrawFunc(nKind), false, false, false, true};
            mpRenderer->mfState(0x100);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
            int16_t Commands[] = {-6, 0, 1, 2, 3, 4, 5, 0};
            mfFlushCommandArrays(pEf, Commands);
            EXPECT_PRED2(fNear, fPixel(mfScreen(), W / 2, H / 2), 0xFF000000u);
        }
        gLayerChange = {};
        pEf->mpfRender = pfOwn;
        mpRenderer->mfUnlock();
    });
}

TEST_F(CGLFlushTest, BatchGuardSlotsReportOverflow)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        gRBIndices[3 * gRBMaxTris - 1] = 1;
        gRBVerts[gRBMaxVerts - 1].mXYZ[0] = 1.0f;
        mfCentre(mpRenderer->mfGetDrawFunc(0), 0);
        gRBIndices[3 * gRBMaxTris - 1] = 0;
        gRBVerts[gRBMaxVerts - 1].mXYZ[0] = 0.0f;
        mpRenderer->mfUnlock();
        EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "CRender3DOpenGL::mfRB_End: Effector MAX_RENDTRIS hit\n"));
        EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "CRender3DOpenGL::mRB_End: Effector MAX_RENDVERTS hit\n"));
        mfConsole().mfClear();
    });
}

TEST_F(CGLFlushTest, ADynamicLightBrightensTheWallItTouchesOnly)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        // Two grey walls side by side in 2D; a light over the left one.
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/grey", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        SDynLight Light = {};
        Light.mColor[0] = Light.mColor[1] = Light.mColor[2] = 1.0f;
        Light.mfRadius = 100.0f;
        Light.mObjOrigin[0] = 40.0f;
        Light.mObjOrigin[1] = 60.0f;
        gViewLights[0] = &Light;
        gNumViewLights = 1;
        mpRenderer->mfState(0x100);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
        for (int nWall = 0; nWall < 2; ++nWall)
        {
            const float x0 = nWall ? 100.0f : 0.0f;
            mfFlushRect(pEf, x0, 30, x0 + 60.0f, 90, 0, 1);
        }
        gViewLights[0] = nullptr;
        gNumViewLights = 0;
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        const uint32_t nLit = fPixel(Screen, 40, 60), nUnlit = fPixel(Screen, 130, 60);
        EXPECT_PRED2(fNear, nUnlit, 0xFF808080u);
        EXPECT_GT(nLit & 0xFF, (nUnlit & 0xFF) + 32) << std::hex << nLit;
    });
}
}  // namespace

namespace
{
// The light pass adds over the wall's own fragments only: depth equal to
// what the wall wrote, no depth writes, the dot texture times the colour
// there added to it (DST_COLOR, ONE).
TEST_F(CGLFlushTest, ALightPassTestsForTheWallsDepthWithoutWritingIt)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/grey", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        std::vector<SDynLight> Lights = {fLight(0, 1, 1, 1)};
        mpRenderer->mfState(0x100);
        mfDrawLitWall(pEf, Lights, 1);
        GLint nDepthFunc = 0, nDepthMask = 1, Blend[2] = {};
        pglGetIntegerv(GL_DEPTH_FUNC, &nDepthFunc);
        pglGetIntegerv(GL_DEPTH_WRITEMASK, &nDepthMask);
        pglGetIntegerv(GL_BLEND_SRC, &Blend[0]);
        pglGetIntegerv(GL_BLEND_DST, &Blend[1]);
        mpRenderer->mfUnlock();
        EXPECT_EQ(mpRenderer->mnStateWord, 0x100023u);
        EXPECT_EQ(nDepthFunc, GL_EQUAL);
        EXPECT_EQ(nDepthMask, GL_FALSE);
        EXPECT_EQ(Blend[0], GL_DST_COLOR);
        EXPECT_EQ(Blend[1], GL_ONE);
    });
}

// Light passes over a grey wall whose falloff picture is a flat mid grey:
// each adds the wall's colour times the dot times the light's colour and
// its falloff along the object's z axis (full within half the radius, to
// none at the radius, either side of the wall).
class CGLLightPassTest : public CGLFlushTest
{
protected:
    static constexpr uint32_t DOT_GREY = 0xFF808080u;

    void SetUp() override
    {
        CGLFlushTest::SetUp();
        mfWritePicture("Lens/dot_b", 8, 8, {DOT_GREY});
        mfFinish();  // the dot is loaded at the open
        mfStart();
    }

    // The centre of the wall from (0, 30) to (60, 90), drawn with these view
    // lights under the batch's light mask.
    uint32_t mfLitWall(std::vector<SDynLight>& Lights, uint32_t nMask)
    {
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/grey", -1, EFK_Screen, 0);
        EXPECT_NE(pEf, nullptr);
        if (!pEf)
            return 0;
        mpRenderer->mfState(0x100);  // depth writes on, so that the clear reaches the depth buffer
        mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
        mfDrawLitWall(pEf, Lights, nMask);
        return fPixel(mfScreen(), 30, 60);
    }
};

TEST_F(CGLLightPassTest, APassAddsTheWallTimesTheDotTheColourAndTheFalloff)
{
    // 128 + 128 x dot (0.5) x colour x falloff, per channel.
    const struct
    {
        const char* mszName;
        float mfZ;
        float mColor[3];
        uint32_t mnColor;
    } kCases[] = {
        {"in the wall's plane", 0, {1, 1, 1}, 0xFFC0C0C0u},
        {"a quarter of the radius off", 25, {1, 1, 1}, 0xFFC0C0C0u},
        {"three quarters off: half the light", 75, {1, 1, 1}, 0xFFA0A0A0u},
        {"three quarters behind: half the light", -75, {1, 1, 1}, 0xFFA0A0A0u},
        {"beyond the radius: none", 150, {1, 1, 1}, GREY},
        {"each channel its own", 0, {1, 0.5f, 0}, 0xFFC0A080u},
    };
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        for (const auto& Case : kCases)
        {
            std::vector<SDynLight> Lights = {fLight(Case.mfZ, Case.mColor[0], Case.mColor[1], Case.mColor[2])};
            EXPECT_PRED2(fNear, mfLitWall(Lights, 1), Case.mnColor) << Case.mszName;
        }
        mpRenderer->mfUnlock();
    });
}

// The detail light draws, per level (r_DetailNums, 2), the effector's
// detail texture D times the dot plus the vertex grey (127) times one minus
// the dot, then times the dot again on the dot's unit, blended DST_COLOR
// SRC_COLOR: each level makes a pixel P 2 S P, S = (0.5 D + 0.5 x 0.498) x
// 0.5; the second level's falloff square is a quarter of the first's. A
// white wall with a red detail texture: one level gives (192, 64, 64), two
// (145, 16, 16). A wall drawn after keeps its colour.
TEST_F(CGLLightPassTest, DetailLevelsAddTheDetailTextureInShrinkingSquares)
{
    const struct
    {
        const char* mszName;
        float mfOffset;  // of the light from the wall's centre, along x
        float mfHalf;    // half the wall's side
        uint32_t mnColor;
    } kCases[] = {
        {"within both squares", 0, 30, 0xFF911010u},
        {"within the first square only", 20, 2, 0xFFC04040u},
    };
    mfTwice([&] {
        ASSERT_TRUE(gbSupportTexEnvCombine4);
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/texturedetail", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        ASSERT_NE(pEf->mpDetailTexture, nullptr);
        mpRenderer->mfLock(0, 0.0f);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            SDynLight Light = fLight(0, 1, 1, 1);
            Light.mObjOrigin[0] = 30.0f + Case.mfOffset;
            Light.mnDetail = 1;
            gViewLights[0] = &Light;
            gNumViewLights = 1;
            mpRenderer->mfState(0x100);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
            mfFlushRect(pEf, 30 - Case.mfHalf, 60 - Case.mfHalf, 30 + Case.mfHalf, 60 + Case.mfHalf, 0, 1, 0xFFFFFFFFu);
            gViewLights[0] = nullptr;
            gNumViewLights = 0;
            // A grey wall on the right, no light.
            mfFlushRect(mpRenderer->mfEffectorForName("Walls/grey", -1, EFK_Screen, 0), 100, 30, 150, 90);
            const std::vector<uint8_t> Screen = mfScreen();
            EXPECT_PRED2(fNear, fPixel(Screen, 30, 60), Case.mnColor);
            EXPECT_PRED2(fNear, fPixel(Screen, 125, 60), GREY) << "the wall after";
        }
        mpRenderer->mfUnlock();
    });
}

// Only the lights of the batch's mask light it: a light over the wall whose
// bit is clear adds nothing, the second light adds by its own bit. Only bit
// 0 of a light's detail word makes it a detail light.
TEST_F(CGLLightPassTest, OnlyTheLightsOfTheBatchsMaskAdd)
{
    const struct
    {
        uint32_t mnMask;
        float mfSecondX;  // 1000: far beside the wall, its falloff square misses it
        int mnFirstDetail;
        uint32_t mnColor;
    } kCases[] = {{1, 1000, 0, 0xFFC0C0C0u}, {2, 1000, 0, GREY}, {3, 1000, 0, 0xFFC0C0C0u},
                  {2, 30, 0, 0xFFC0C0C0u},   {1, 1000, 2, 0xFFC0C0C0u}};
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        for (const auto& Case : kCases)
        {
            std::vector<SDynLight> Lights = {fLight(0, 1, 1, 1), fLight(0, 1, 1, 1)};
            Lights[1].mObjOrigin[0] = Case.mfSecondX;
            Lights[0].mnDetail = Case.mnFirstDetail;
            EXPECT_PRED2(fNear, mfLitWall(Lights, Case.mnMask), Case.mnColor)
                << "mask " << Case.mnMask << ", second at " << Case.mfSecondX << ", detail " << Case.mnFirstDetail;
        }
        mpRenderer->mfUnlock();
    });
}

// The portal routine points the colours at the batch's own: after a light
// pass left the colour array at its colours (blue here), a red wall of two
// layers drawn by it stays red.
TEST_F(CGLLightPassTest, APortalLayerDrawsTheBatchsColoursNotThoseOfALightPassBefore)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        std::vector<SDynLight> Lights = {fLight(0, 0, 0, 1)};
        mfLitWall(Lights, 1);
        EXPECT_PRED2(fNear, mfCentre(mpRenderer->mfGetDrawFunc(1), 0, "Walls/redtwolayers"), RED);
        mpRenderer->mfUnlock();
    });
}

// r_SmoothDlights: after the view's items, each view light glows as a fan
// added over the frame, a fifth of its colour at the centre fading to none
// at 0.35 of its radius around it; the frame's pictures are textured again
// after. In the mirror room from (-40, 0, 128) facing the red wall at -x, a
// light 50 ahead: the glow's ring 0.35 r / 50 x 80 pixels from the centre.
// The fan's centre stands 0.35 r nearer the eye than the light: a light
// just behind the red wall still glows over it there.
TEST_F(CGLFrameCycleTest, SmoothLightsGlowAddedOverTheFrame)
{
    const struct
    {
        const char* mszName;
        float mfX;
        float mfRadius;
        float mColor[3];
        uint32_t mnCentre;
        int mnBeyond;  // pixels left and right of the centre beyond the ring
    } kCases[] = {
        {"a fifth of its colour added at the centre", -90, 100, {1, 0.5f, 0.25f}, 0xFFFF190Du, 60},
        {"none beyond 0.35 of its radius", -90, 60, {5, 5, 5}, WHITE, 40},
        {"the centre nearer the eye, over the wall", -150, 100, {1, 0.5f, 0.25f}, 0xFFFF190Du, 60},
    };
    mfTwice([&] {
        mfLoadMirrorRoom();
        mfFirstMirrorRoomFrame();
        r_SmoothDlights.mnValue = 1;  // after the open, which registers it anew
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            SDynLight Light = {};
            const float Origin[3] = {Case.mfX, 0, 128};
            std::memcpy(Light.mOrigin, Origin, sizeof(Origin));
            std::memcpy(Light.mColor, Case.mColor, sizeof(Light.mColor));
            Light.mfRadius = Case.mfRadius;
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            SViewDef View = mfWorldView(-40, 0, 128);
            View.mAngles[1] = 180.0f;
            View.mnNumLights = 1;
            View.mpLights = &Light;
            mpRenderer->mfRenderFrame(&View);
            EXPECT_EQ(mpRenderer->mfDrawPicForTexName("halves", 0, 0, 16, 16, 0), 1);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), Case.mnCentre);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2 - Case.mnBeyond, H / 2), RED);
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2 + Case.mnBeyond, H / 2), RED);
            EXPECT_PRED2(fNear, fPixel(Screen, 12, 8), BLUE) << "the picture after the frame";
        }
    });
    r_SmoothDlights.mnValue = 0;
}

// What the particle and screen point draws hand GL: the primitive, then each
// vertex's x with the red and blue of the colour current at it.
struct SParticleVertex
{
    float mfX, mfRed, mfBlue;
    bool operator==(const SParticleVertex& o) const { return mfX == o.mfX && mfRed == o.mfRed && mfBlue == o.mfBlue; }
};
std::ostream& operator<<(std::ostream& Out, const SParticleVertex& V)
{
    return Out << "(x " << V.mfX << " red " << V.mfRed << " blue " << V.mfBlue << ")";
}
GLenum gParticleMode;
float gParticleColor[2];
std::vector<SParticleVertex> gParticleVerts;
void APIENTRY fRecordParticleBegin(GLenum nMode) { gParticleMode = nMode; }
void APIENTRY fRecordParticleEnd() {}
void APIENTRY fRecordParticleColor(const GLfloat* p)
{
    gParticleColor[0] = p[0];
    gParticleColor[1] = p[2];
}
void APIENTRY fRecordParticleVertex(const GLfloat* p)
{
    gParticleVerts.push_back({p[0], gParticleColor[0], gParticleColor[1]});
}

// Points in the particles' colours; lines from the trail's end in the colour
// a step before to the particle in its colour now.
TEST_F(CGLFrameCycleTest, ParticlesArePointsOrLinesFromTheirTrail)
{
    SParticle Particles[2] = {};
    Particles[0].mpNext = &Particles[1];
    for (int i = 0; i < 2; ++i)
    {
        Particles[i].mPos[0] = 10.0f * (i + 1);
        Particles[i].mTrail[0][0] = 1.0f * (i + 1);
        Particles[i].mColor[0] = Particles[i].mColor[3] = 1.0f;
        Particles[i].mPrevColor[2] = Particles[i].mPrevColor[3] = 1.0f;
    }
    SParticleInfo Info = {};
    Info.mpActive = &Particles[0];
    // No batch's layer to bind: earlier tests' effectors are gone.
    SEfLayer* const pLayers = gRBLayerArray;
    gRBLayerArray = nullptr;
    const struct
    {
        int mnDrawType;
        GLenum mnMode;
        std::vector<SParticleVertex> mVerts;
    } kCases[] = {{EPDT_Points, GL_POINTS, {{10, 1, 0}, {20, 1, 0}}},
                  {EPDT_Lines, GL_LINES, {{1, 0, 1}, {10, 1, 0}, {2, 0, 1}, {20, 1, 0}}}};
    const decltype(pglBegin) pfBegin = pglBegin;
    const decltype(pglColor4fv) pfColor = pglColor4fv;
    const decltype(pglVertex3fv) pfVertex = pglVertex3fv;
    const decltype(pglEnd) pfEnd = pglEnd;
    pglBegin = &fRecordParticleBegin;
    pglColor4fv = &fRecordParticleColor;
    pglVertex3fv = &fRecordParticleVertex;
    pglEnd = &fRecordParticleEnd;
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mnDrawType);
        gParticleVerts.clear();
        Info.mParticle.mnDrawType = Case.mnDrawType;
        EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1);
        EXPECT_EQ(gParticleMode, Case.mnMode);
        EXPECT_EQ(gParticleVerts, Case.mVerts);
    }
    pglBegin = pfBegin;
    pglColor4fv = pfColor;
    pglVertex3fv = pfVertex;
    pglEnd = pfEnd;
    gRBLayerArray = pLayers;
    std::vector<SParticleVertex>().swap(gParticleVerts);  // nothing left to the leak check
}

// Particles of a spray take its batch's first layer: its texture and its
// state word. A green flat picture on an additive layer, a white particle
// over a blue wall: cyan.
TEST_F(CGLFrameCycleTest, SprayParticlesTakeTheTextureAndStateOfTheirBatchsLayer)
{
    mfTwice([&] {
        SEffector* pEf = mpRenderer->mfEffectorForName("Lamps/glow", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        SEfLayer Layer = pEf->mLayers[0];
        Layer.mStages[0].mpTexture = GL_LoadTexture("anim/boom2", GLTEXF_PERSISTENT | GLTEXF_NOMIP, 0, -1);
        ASSERT_NE(Layer.mStages[0].mpTexture, nullptr);
        SParticle Particle;
        std::memset(&Particle, 0, sizeof(Particle));
        const float Pos[3] = {100, -0.625f, -0.625f}, White[4] = {1, 1, 1, 1};
        std::memcpy(Particle.mPos, Pos, sizeof(Pos));
        std::memcpy(Particle.mColor, White, sizeof(White));
        SParticleInfo Info;
        std::memset(&Info, 0, sizeof(Info));
        Info.mParticle.mnDrawType = EPDT_Points;
        Info.mParticle.mfStartSize = 5.0f;
        Info.mpActive = &Particle;

        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        mfAddWall("Walls/blue", 200, -400, 400, -400, 400);
        SViewDef View = mfView();
        mpRenderer->mfRenderFrame(&View);
        mpRenderer->mfSetupProjection();
        mpRenderer->mfSetupView(0);
        gRBLayerArray = &Layer;
        EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1);
        gRBLayerArray = nullptr;
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), GREEN | BLUE);
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2 + 12), BLUE);
    });
}

// A spray's point size or line width, and its smoothing, hold for its
// particles only: screen points and line strips drawn next are one pixel
// wide again, and whole (a smoothed point of one pixel would cover part of
// its pixel only).
TEST_F(CGLFrameCycleTest, ASprayLeavesPointsAndLinesOnePixelWide)
{
    const struct
    {
        int mnDrawType;
        float mfSize;
        uint32_t mnSmooth;
    } kCases[] = {{EPDT_Points, 5.0f, 0}, {EPDT_Lines, 5.0f, 0}, {EPDT_Points, 5.0f, 1}, {EPDT_Lines, 5.0f, 1}};
    mfTwice([&] {
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/green", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(::testing::Message() << Case.mnDrawType << " smooth " << Case.mnSmooth);
            const float Pos[3] = {100, -0.625f, -0.625f};
            ASSERT_NO_FATAL_FAILURE(mfDrawGreenParticle(pEf, Pos, Pos, Case.mnDrawType, Case.mfSize, Case.mnSmooth));
            // A white point on the centre of pixel (20, 20) and a white line
            // along the middle of row 90, in 2D again.
            mpRenderer->mfSet2DState();
            mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
            float White[4] = {1, 1, 1, 1};
            float Point[3] = {20.5f, 20.5f, 0}, Line[6] = {10, 90.5f, 0, 150, 90.5f, 0};
            mpRenderer->mfDrawPoints(Point, 1, White, 0);
            mpRenderer->mfDrawLineStrip(Line, 2, White, 0);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            EXPECT_PRED2(fNear, fPixel(Screen, 20, 20), WHITE);
            EXPECT_PRED2(fNear, fPixel(Screen, 21, 21), 0xFF000000u);
            EXPECT_PRED2(fNear, fPixel(Screen, 80, 90), WHITE);
            EXPECT_PRED2(fNear, fPixel(Screen, 80, 91), 0xFF000000u);
            EXPECT_PRED2(fNear, fPixel(Screen, 80, 89), 0xFF000000u);
        }
    });
}

// Sun flares are drawn additively over whatever the view drew, however near,
// their texture upright: s from the flare's left to its right. The flare is
// 80 pixels wide about the centre, its picture red on its left half and blue
// on its right.
TEST_F(CGLFrameCycleTest, SunFlaresAddTheirUprightTextureOverAllTheViewDrew)
{
    const struct
    {
        const char* mszName;
        float mfWall;  // distance of a green wall, 0 for none
        uint32_t mnLeft, mnRight;
    } kCases[] = {{"nothing behind", 0, RED, BLUE},
                  {"a wall nearer than the flare plane", 4.5f, RED | GREEN, BLUE | GREEN}};
    mfTwice([&] {
        SFlare Flare = {};
        Flare.mfScale = 0.5f;
        Flare.mColor[0] = Flare.mColor[1] = Flare.mColor[2] = Flare.mColor[3] = 1.0f;
        Flare.mpTexture = GL_LoadTexture("halves", GLTEXF_PERSISTENT | GLTEXF_NOMIP, 0, -1);
        ASSERT_NE(Flare.mpTexture, nullptr);
        SFlareSet Set = {};
        Set.mnNumFlares = 1;
        Set.mpFlares = &Flare;
        const float Sun[3] = {1000, 0, 0};
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            std::memcpy(gSunOrigin, Sun, sizeof(Sun));
            gCurFlare = &Set;
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
            if (Case.mfWall != 0)
                mfAddWall("Walls/green", Case.mfWall, -20, 20, -20, 20);
            SViewDef View = mfView();
            mpRenderer->mfRenderFrame(&View);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            gCurFlare = nullptr;
            // The upper quarters of the flare.
            EXPECT_PRED2(fNear, fPixel(Screen, 60, 40), Case.mnLeft);
            EXPECT_PRED2(fNear, fPixel(Screen, 100, 40), Case.mnRight);
        }
        std::memset(gSunOrigin, 0, sizeof(gSunOrigin));
    });
}

// Screen points (slot 25) and line strips (slot 26) in the caller's colour.
TEST_F(CGLFrameCycleTest, ScreenPointsAndLinesTakeTheCallersColour)
{
    float XYZ[6] = {5, 6, 0, 15, 16, 0};
    float Color[4] = {0.75f, 0.5f, 0.25f, 1.0f};
    const decltype(pglBegin) pfBegin = pglBegin;
    const decltype(pglColor4fv) pfColor = pglColor4fv;
    const decltype(pglVertex3fv) pfVertex = pglVertex3fv;
    const decltype(pglEnd) pfEnd = pglEnd;
    pglBegin = &fRecordParticleBegin;
    pglColor4fv = &fRecordParticleColor;
    pglVertex3fv = &fRecordParticleVertex;
    pglEnd = &fRecordParticleEnd;
    const std::vector<SParticleVertex> Expected = {{5, 0.75f, 0.25f}, {15, 0.75f, 0.25f}};
    gParticleVerts.clear();
    mpRenderer->mfDrawPoints(XYZ, 2, Color, 1);
    EXPECT_EQ(gParticleMode, static_cast<GLenum>(GL_POINTS));
    EXPECT_EQ(gParticleVerts, Expected);
    gParticleVerts.clear();
    mpRenderer->mfDrawLineStrip(XYZ, 2, Color, 1);
    EXPECT_EQ(gParticleMode, static_cast<GLenum>(GL_LINE_STRIP));
    EXPECT_EQ(gParticleVerts, Expected);
    pglBegin = pfBegin;
    pglColor4fv = pfColor;
    pglVertex3fv = pfVertex;
    pglEnd = pfEnd;
    std::vector<SParticleVertex>().swap(gParticleVerts);
}
}  // namespace
