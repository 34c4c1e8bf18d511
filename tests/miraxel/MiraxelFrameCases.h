// Whole frames through the renderer's slots, with pixels read back through
// slot 44: walls of known flat colours in a 3D view, pictures and text at
// their rectangles, the sky colour behind, screen reads of both kinds; a
// mirror, a water layer, coronas, sun flares and spray particles.
// Shared by the stand-in build (Mesa) and the Wine build (opengl32).
#pragma once

#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "tests/miraxel/MiraxelFrameFixture.h"
#include "tests/support/DetailTextureCheck.h"

TEST_F(CMiraxelFrameTest, ThreeFramesThroughTheExportLeaveNothingBehind)
{
    mfTwice([&] {
        const int nFrames = gFrameCounter;
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            SViewDef View = mfView();
            mpRenderer->mfRenderFrame(&View);
            mpRenderer->mfPrintText("frame", 0, 1);
            mpRenderer->mfPrintText("", 0, 1);
            mpRenderer->mfUnlock();
        }
        EXPECT_EQ(gFrameCounter, nFrames + 3);
    });
}

TEST_F(CMiraxelFrameTest, WallsShowTheirFlatColoursAroundTheViewCentre)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        // 100 units ahead: red to the left of the centre, green to the right,
        // both from the floor of the view to its middle.
        mfAddWall("Walls/red", 100, 0, 200, -200, 0);
        mfAddWall("Walls/green", 100, -200, 0, -200, 0);
        SViewDef View = mfView();
        mpRenderer->mfRenderFrame(&View);
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();

        EXPECT_PRED2(fNear, fPixel(Screen, W / 4, 3 * H / 4), RED);
        EXPECT_PRED2(fNear, fPixel(Screen, 3 * W / 4, 3 * H / 4), GREEN);
        EXPECT_PRED2(fNear, fPixel(Screen, W / 4, H / 4), 0xFF000000u);  // above the walls
        EXPECT_EQ(View.mnFlags, static_cast<uint32_t>(VDF_NOWORLD));
        EXPECT_EQ(mpRenderer->mnRendEffectors, 2);
    });
}

TEST_F(CMiraxelFrameTest, FlatSkyColourFillsWhatTheWallsLeave)
{
    mfTwice([&] {
        r_SkyFlat.mnValue = 1;
        r_SkyColor.mszValue = "0 0 1";
        r_SkyColor.mnFlags |= CVF_MODIFIED;  // parsed at the next lock
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        mfAddWall("Walls/red", 100, -200, 200, -200, 0);
        SViewDef View = mfView();
        mpRenderer->mfRenderFrame(&View);
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        r_SkyFlat.mnValue = 0;
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 4), BLUE);
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 3 * H / 4), RED);
    });
}

TEST_F(CMiraxelFrameTest, PicturesAndTextAppearAtTheirRectangles)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 3);
        EXPECT_EQ(mpRenderer->mfDrawPicForTexName("halves", 10, 20, 40, 30, 0), 1);
        *gHost.mpTextX = 8;
        *gHost.mpTextY = 80;
        mpRenderer->mfPrintText("MMMM", 0, 0);
        mpRenderer->mfPrintText("", 0, 1);  // the next print with a flush draws the line
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();

        EXPECT_PRED2(fNear, fPixel(Screen, 15, 35), RED);
        EXPECT_PRED2(fNear, fPixel(Screen, 45, 35), BLUE);
        EXPECT_PRED2(fNear, fPixel(Screen, 5, 35), 0xFF000000u);   // left of the picture
        EXPECT_PRED2(fNear, fPixel(Screen, 30, 55), 0xFF000000u);  // below it
        // The font's glyphs are white boxes of 8 x 12 pixels, spaced by the metrics.
        EXPECT_PRED2(fNear, fPixel(Screen, 12, 86), WHITE);
        EXPECT_PRED2(fNear, fPixel(Screen, 12, 78), 0xFF000000u);  // above the line
        EXPECT_PRED2(fNear, fPixel(Screen, 100, 100), 0xFF000000u);
    });
}

TEST_F(CMiraxelFrameTest, ScreenReadGivesTheTopRowFirstAndTextureReadTheUploadedImage)
{
    mfTwice([&] {
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        float Red[4] = {1, 0, 0, 1}, Green[4] = {0, 1, 0, 1};
        int Top[4] = {0, 0, W, 2}, Bottom[4] = {0, H - 2, W, 2}, Whole[4] = {0, 0, -1, -1};
        STexPic* pWhite = mpRenderer->mfLoadTexture("white", 0x4003, 0);
        ASSERT_NE(pWhite, nullptr);
        mpRenderer->mfDrawPartialPicForTex(pWhite, Top, Whole, Red, 2);
        EXPECT_EQ(Whole[2], 8);  // the whole source, written back
        EXPECT_EQ(Whole[3], 8);
        mpRenderer->mfDrawPartialPicForTex(pWhite, Bottom, Whole, Green, 2);
        const std::vector<uint8_t> Screen = mfScreen();
        // A host without memory to give still gets the same screen.
        std::vector<uint8_t> Refused(Screen.size());
        mfMemory().mfFailNext(1);
        mpRenderer->mfReadPixels(Refused.data());
        mfMemory().mfFailNext(0);
        mpRenderer->mfUnlock();
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 0), RED);
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H - 1), GREEN);
        EXPECT_EQ(Refused, Screen);

        const int nIndex = mpRenderer->mfFindPic("halves", 0);
        ASSERT_GT(nIndex, 0);
        unsigned char* pPixels = nullptr;
        int w = 0, h = 0, nName = 0;
        ASSERT_EQ(mpRenderer->mfGetPicForNum(nIndex, &pPixels, &w, &h, &nName), 1);
        ASSERT_NE(pPixels, nullptr);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 8);
        EXPECT_EQ(nName, 256 + nIndex);
        EXPECT_EQ(pPixels[0], 255);          // red on the left
        EXPECT_EQ(pPixels[4 * 7 + 2], 255);  // blue on the right
        gHost.mMemory->mfFree(pPixels);
        EXPECT_EQ(mpRenderer->mfGetPicForNum(MAX_TEXTURES, &pPixels, &w, &h, &nName), 0);
    });
}

TEST_F(CMiraxelFrameTest, VideoSurfaceTakesBottomUpFramesOfEachDepth)
{
    mfTwice([&] {
        int w = 0, h = 0;
        gl_SquareTextures.mnValue = 0;
        const int nIndex = mpRenderer->mfCreateVideoSurf(5, 3, 0, &w, &h);
        ASSERT_GT(nIndex, 0);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 4);
        const struct
        {
            int mnBits;
            std::vector<uint8_t> mLastRow;  // source bytes of the first pixel of the last row
            uint32_t mnRGBA;               // the texel at the top left
        } kCases[] = {{32, {10, 20, 30, 40}, 0x1E140A28}, {24, {10, 20, 30}, 0x1E140AFF}, {16, {0xFF, 0x7F}, 0xF8F8F800}};
        for (const auto& Case : kCases)
        {
            const int nBytes = Case.mnBits / 8;
            std::vector<uint8_t> Frame(static_cast<size_t>(w) * h * nBytes, 0);
            std::copy(Case.mLastRow.begin(), Case.mLastRow.end(), Frame.begin() + static_cast<size_t>(w) * (h - 1) * nBytes);
            mpRenderer->mfUpdateVideoSurf(nIndex, Case.mnBits, Frame.data());
            unsigned char* pPixels = nullptr;
            ASSERT_EQ(mpRenderer->mfGetPicForNum(nIndex, &pPixels, nullptr, nullptr, nullptr), 1);
            // The movie texture has no alpha of its own: GL reads back 255.
            const uint32_t nTexel = (pPixels[0] << 24) | (pPixels[1] << 16) | (pPixels[2] << 8) | pPixels[3];
            gHost.mMemory->mfFree(pPixels);
            EXPECT_EQ(nTexel | 0xFF, Case.mnRGBA | 0xFF) << Case.mnBits;
        }
        // Another depth converts nothing but still uploads the buffer: a
        // texel written past the driver comes back as the last frame had it.
        const uint8_t White[4] = {255, 255, 255, 255};
        pglBindTexture(GL_TEXTURE_2D, fGLTex(gTextures[nIndex])->mnBind);
        pglTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, White);
        pglBindTexture(GL_TEXTURE_2D, mpRenderer->mnBoundTexture[mpRenderer->mnCurUnit]);
        std::vector<uint8_t> Other(static_cast<size_t>(w) * h, 0x55);
        mpRenderer->mfUpdateVideoSurf(nIndex, 8, Other.data());
        unsigned char* pPixels = nullptr;
        ASSERT_EQ(mpRenderer->mfGetPicForNum(nIndex, &pPixels, nullptr, nullptr, nullptr), 1);
        const uint32_t nTexel = (pPixels[0] << 24) | (pPixels[1] << 16) | (pPixels[2] << 8) | pPixels[3];
        gHost.mMemory->mfFree(pPixels);
        EXPECT_EQ(nTexel | 0xFF, 0xF8F8F800u | 0xFF);
        mpRenderer->mfDeleteVideoSurf(nIndex);
        EXPECT_EQ(gTextures[nIndex], nullptr);

        gl_SquareTextures.mnValue = 1;
        const int nSquare = mpRenderer->mfCreateVideoSurf(320, 240, 0, &w, &h);
        gl_SquareTextures.mnValue = 0;
        EXPECT_EQ(w, 512);
        EXPECT_EQ(h, 512);
        mpRenderer->mfDeleteVideoSurf(nSquare);
        EXPECT_EQ(mpRenderer->mfCreateVideoSurf(320, 240, 8, &w, &h), 0);
    });
}

namespace
{
// Counts the GL texture names the driver makes and gives back while it lives.
class CGLTextureNameCount
{
public:
    CGLTextureNameCount() : mpfGen(pglGenTextures), mpfDelete(pglDeleteTextures)
    {
        gpCount = this;
        pglGenTextures = &fGen;
        pglDeleteTextures = &fDelete;
    }
    ~CGLTextureNameCount()
    {
        pglGenTextures = mpfGen;
        pglDeleteTextures = mpfDelete;
        gpCount = nullptr;
    }
    CGLTextureNameCount(const CGLTextureNameCount&) = delete;
    CGLTextureNameCount& operator=(const CGLTextureNameCount&) = delete;

    int mnMade = 0;
    int mnGivenBack = 0;

private:
    static void APIENTRY fGen(GLsizei n, GLuint* pNames)
    {
        gpCount->mnMade += n;
        gpCount->mpfGen(n, pNames);
    }
    static void APIENTRY fDelete(GLsizei n, const GLuint* pNames)
    {
        gpCount->mnGivenBack += n;
        gpCount->mpfDelete(n, pNames);
    }

    static inline CGLTextureNameCount* gpCount = nullptr;
    decltype(pglGenTextures) mpfGen;
    decltype(pglDeleteTextures) mpfDelete;
};
}  // namespace

// A second create while the movie texture exists gives that texture back
// with its GL name and its size: frames of that size fit the staging image,
// and the name made for the second create is given back.
TEST_F(CMiraxelFrameTest, VideoSurfaceMadeAgainKeepsItsTextureAndSize)
{
    mfTwice([&] {
        gl_SquareTextures.mnValue = 0;
        CGLTextureNameCount Names;
        int w = 0, h = 0;
        const int nIndex = mpRenderer->mfCreateVideoSurf(64, 32, 0, &w, &h);
        ASSERT_GT(nIndex, 0);
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 32);
        const unsigned int nName = fGLTex(gTextures[nIndex])->mnBind;
        w = h = 0;
        EXPECT_EQ(mpRenderer->mfCreateVideoSurf(4, 4, 0, &w, &h), nIndex);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        EXPECT_EQ(fGLTex(gTextures[nIndex])->mnBind, nName);

        std::vector<uint8_t> Frame(64 * 32 * 4, 0);
        const uint8_t LastRow[4] = {10, 20, 30, 40};
        std::copy(LastRow, LastRow + 4, Frame.begin() + 64 * 31 * 4);
        mpRenderer->mfUpdateVideoSurf(nIndex, 32, Frame.data());
        unsigned char* pPixels = nullptr;
        ASSERT_EQ(mpRenderer->mfGetPicForNum(nIndex, &pPixels, &w, &h, nullptr), 1);
        const uint32_t nTexel = (pPixels[0] << 24) | (pPixels[1] << 16) | (pPixels[2] << 8) | pPixels[3];
        gHost.mMemory->mfFree(pPixels);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        EXPECT_EQ(nTexel | 0xFF, 0x1E140AFFu);
        mpRenderer->mfDeleteVideoSurf(nIndex);
        EXPECT_EQ(Names.mnGivenBack, Names.mnMade);
    });
}

TEST_F(CMiraxelFrameTest, AMirrorShowsTheRoomBehindTheViewer)
{
    // From x = -40 at mid height, facing the mirror at x = 128: the mirror
    // fills the window and shows the room reflected, the red wall behind
    // the viewer at its centre. With portal clipping the nested view culls
    // against the planes through the mirror's screen corners (slot 0).
    const struct
    {
        int mnX, mnY;
        uint32_t mnColor;
        const char* mszWhat;
    } kPoints[] = {{W / 2, H / 2, RED, "the wall behind the viewer"},
                   {W / 2, 8, BLUE, "the ceiling"},
                   {W / 2, H - 8, GREEN, "the floor"},
                   {8, H / 2, GREY, "a side wall"},
                   {W - 8, H / 2, GREY, "the other side wall"}};
    mfTwice([&] {
        mfLoadMirrorRoom();
        mfFirstMirrorRoomFrame();
        for (int bClip = 0; bClip < 2; ++bClip)
        {
            SCOPED_TRACE(bClip ? "portal clip planes" : "field-of-view planes");
            r_PortalsClip.mnValue = bClip;
            const int nViews = gNumViews;
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            SViewDef View = mfWorldView(-40, 0, 128);
            mpRenderer->mfRenderFrame(&View);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            r_PortalsClip.mnValue = 0;
            EXPECT_EQ(gNumViews, nViews + 2);  // the view and the one behind the mirror
            EXPECT_EQ(mpRenderer->mnPortalsPending, 0);
            for (const auto& Point : kPoints)
                EXPECT_PRED2(fNear, fPixel(Screen, Point.mnX, Point.mnY), Point.mnColor) << Point.mszWhat;
        }
    });
}

TEST_F(CMiraxelFrameTest, AWaterLayerRipplesTheWallBetweenFrames)
{
    mfTwice([&] {
        std::vector<uint8_t> Screens[2];
        ASSERT_NO_FATAL_FAILURE(mfPoolWallFrames(1, Screens));
        // The pool's ripples move the texels from one frame to the next.
        EXPECT_NE(Screens[0], Screens[1]);
        size_t nChanged = 0;
        for (size_t i = 0; i < Screens[0].size(); i += 4)
            nChanged += Screens[0][i] != Screens[1][i];
        EXPECT_GT(nChanged, size_t(W * H / 20));
    });
}

TEST_F(CMiraxelFrameTest, ACoronaIsSeenUnlessASurfaceLiesWellInFrontOfIt)
{
    // The red wall 100 ahead leaves its depth at the window centre; the
    // corona test reads it back and fades the corona in or out.
    mfTwice([&] {
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        mfAddWall("Walls/red", 100, -200, 200, -200, 200);
        SViewDef View = mfView();
        mpRenderer->mfRenderFrame(&View);

        CREFlare Flare;
        SFlareViewSlot& Slot = Flare.mSlots[0];
        Slot.mnScreenX = W / 2;
        Slot.mnScreenY = H / 2;
        Slot.mColor[0] = 1.0f;
        Slot.mColor[1] = 0.5f;
        CCObject Object;
        std::memset(&Object, 0, sizeof(Object));
        Object.mpOwner = &Flare;
        const struct
        {
            float mfDepth;  // the corona point's eye depth
            float mfTime;
            int mbVisible;
            float mfAlpha;
        } kCases[] = {
            {-90.0f, 10.0f, 1, 0.008f},     // in front of the wall: fades in from 0.001 x 8
            {-90.0f, 10.1f, 1, 0.808f},
            {-150.0f, 11.0f, 0, 0.992f},    // 50 behind the wall: fades out
            {-123.5f, 11.0625f, 1, 0.008f}, // less than 24 behind still counts
            {-124.5f, 12.0f, 0, 0.992f},    // more than 24 behind hides
            {-124.5f, 13.0f, 0, 0.0f},
        };
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mfTime);
            Slot.mfDepth = Case.mfDepth;
            gViewDef.mfTime = Case.mfTime;
            float Color[4] = {-1, -1, -1, -1};
            mpRenderer->mfUpdateCoronas(Color, &Object);
            EXPECT_EQ(Slot.mnVisible, Case.mbVisible);
            EXPECT_NEAR(Color[3], Case.mfAlpha, 1e-3f);
            EXPECT_FLOAT_EQ(Color[0], 1.0f);
            EXPECT_FLOAT_EQ(Color[1], 0.5f);
        }
        mpRenderer->mfUnlock();
    });
}

// The corona's screen row counts from the bottom of the window, as GL's
// rows do: a red wall 100 ahead over the lower half hides a corona 50
// behind it a quarter up the window, not one a quarter down.
TEST_F(CMiraxelFrameTest, ACoronaTestsTheDepthAtItsRowFromTheBottom)
{
    mfTwice([&] {
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        mfAddWall("Walls/red", 100, -200, 200, -200, 0);
        SViewDef View = mfView();
        mpRenderer->mfRenderFrame(&View);
        const struct
        {
            int mnScreenY;
            int mbVisible;
        } kCases[] = {{H / 4, 0}, {3 * H / 4, 1}};
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mnScreenY);
            CREFlare Flare;
            SFlareViewSlot& Slot = Flare.mSlots[0];
            Slot.mnScreenX = W / 2;
            Slot.mnScreenY = Case.mnScreenY;
            Slot.mfDepth = -150.0f;
            CCObject Object;
            std::memset(&Object, 0, sizeof(Object));
            Object.mpOwner = &Flare;
            float Color[4] = {-1, -1, -1, -1};
            mpRenderer->mfUpdateCoronas(Color, &Object);
            EXPECT_EQ(Slot.mnVisible, Case.mbVisible);
        }
        mpRenderer->mfUnlock();
    });
}

TEST_F(CMiraxelFrameTest, SunFlaresShowWhenTheSunIsAheadOnly)
{
    // A red flare added over the blue wall 100 ahead, when the sun is.
    const struct
    {
        float mSun[3];
        uint32_t mnCentre;
    } kCases[] = {{{1000, 0, 0}, RED | BLUE}, {{-1000, 0, 100}, BLUE}, {{100, 1000, 0}, BLUE}};
    mfTwice([&] {
        SFlare Flare = {};
        Flare.mfScale = 0.5f;  // 2.5 units wide, 5 ahead
        Flare.mColor[0] = Flare.mColor[3] = 1.0f;
        Flare.mpTexture = mpRenderer->mpWhiteTexture;
        SFlareSet Set = {};
        Set.mnNumFlares = 1;
        Set.mpFlares = &Flare;
        for (const auto& Case : kCases)
        {
            std::memcpy(gSunOrigin, Case.mSun, sizeof(Case.mSun));
            gCurFlare = &Set;
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
            mfAddWall("Walls/blue", 100, -200, 200, -200, 200);
            SViewDef View = mfView();
            mpRenderer->mfRenderFrame(&View);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            gCurFlare = nullptr;
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), Case.mnCentre) << Case.mSun[0] << " " << Case.mSun[1];
        }
        std::memset(gSunOrigin, 0, sizeof(gSunOrigin));
    });
}

// A view without a world that is not marked as one is not rendered: it
// shows no sun flares either (the view before it was, looking at where the
// sun now stands).
TEST_F(CMiraxelFrameTest, AViewLeftUnrenderedShowsNoSunFlares)
{
    mfTwice([&] {
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        SViewDef First = mfView();
        mpRenderer->mfRenderFrame(&First);
        mpRenderer->mfUnlock();
        SFlare Flare = {};
        Flare.mfScale = 0.5f;
        Flare.mColor[0] = Flare.mColor[3] = 1.0f;
        Flare.mpTexture = mpRenderer->mpWhiteTexture;
        SFlareSet Set = {};
        Set.mnNumFlares = 1;
        Set.mpFlares = &Flare;
        const float Sun[3] = {1000, 0, 0};
        std::memcpy(gSunOrigin, Sun, sizeof(Sun));
        gCurFlare = &Set;
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        SViewDef View = mfView();
        View.mnFlags = 0;
        mpRenderer->mfRenderFrame(&View);
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        gCurFlare = nullptr;
        std::memset(gSunOrigin, 0, sizeof(gSunOrigin));
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2), 0u);
        EXPECT_EQ(Flare.mScratch[3], 0.0f) << "the flare was placed";
        EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "CRender3DOpenGL::mfRenderView: NULL world model"));
        mfConsole().mfClear();
    });
}

TEST_F(CMiraxelFrameTest, SprayParticlesAreDrawnAsPointsOrLines)
{
    // One particle 100 ahead, on the centre of the pixel (W / 2, H / 2),
    // its trail 15 to the left: a point covers that pixel (and its
    // neighbours when it is wider), a line the way from the trail to it
    // (and the rows next to it when it is wider).
    const struct
    {
        int mnDrawType;
        float mfSize;
        uint32_t mnSmooth;
        int mnProbeX[2];  // pixels of the row H / 2 the particle covers
        int mnHalfSize;   // rows it covers above and below, at the first
    } kCases[] = {{EPDT_Points, 5.0f, 0, {W / 2, W / 2 + 2}, 2},
                  {EPDT_Points, 0.0f, 1, {W / 2, W / 2}, 0},
                  {EPDT_Lines, 3.0f, 0, {W / 2 - 6, W / 2 - 10}, 1},
                  {EPDT_Lines, 0.0f, 1, {W / 2 - 6, W / 2 - 10}, 0}};
    mfTwice([&] {
        SEffector* pEf = mpRenderer->mfEffectorForName("Walls/green", -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr);
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mnDrawType);
            const float Pos[3] = {100, -0.625f, -0.625f}, Trail[3] = {100, 15, -0.625f};
            ASSERT_NO_FATAL_FAILURE(mfDrawGreenParticle(pEf, Pos, Trail, Case.mnDrawType, Case.mfSize, Case.mnSmooth));
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            for (int x : Case.mnProbeX)
                EXPECT_PRED2(fNear, fPixel(Screen, x, H / 2), GREEN) << x;
            for (int y : {H / 2 - Case.mnHalfSize, H / 2 + Case.mnHalfSize})
                EXPECT_PRED2(fNear, fPixel(Screen, Case.mnProbeX[0], y), GREEN) << y;
            EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H / 2 + 12), 0xFF000000u);
        }
    });
}

TEST_F(CMiraxelFrameTest, ACoronaShinesAtItsLampOnceFadedIn)
{
    // The lamp's corona fades in over 1 / r_CoronaFade seconds of view
    // time: the second frame, half a second later, shows it at full
    // strength, its white added (ONE ONE) over what lies behind the lamp.
    mfTwice([&] {
        mfLoadMirrorRoom();
        r_Coronas.mnValue = 0;
        mfFirstMirrorRoomFrame();
        uint32_t Pixels[2] = {};
        for (int bCoronas = 1; bCoronas >= 0; --bCoronas)
        {
            r_Coronas.mnValue = bCoronas;
            for (float fTime : {1.0f, 1.5f})
            {
                mfHost().mfSetTime(fTime);
                ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
                SViewDef View = mfWorldView(-40, 0, 128);
                View.mfTime = fTime;
                mpRenderer->mfRenderFrame(&View);
                Pixels[bCoronas] = fPixel(mfScreen(), 48, 34);
                mpRenderer->mfUnlock();
            }
        }
        r_Coronas.mnValue = 1;
        EXPECT_GE((Pixels[1] >> 16) & 0xFF, 250u) << std::hex << Pixels[1];
        EXPECT_GE(Pixels[1] & 0xFF, 250u) << std::hex << Pixels[1];
        EXPECT_LE((Pixels[0] >> 16) & 0xFF, 140u) << std::hex << Pixels[0];  // the room behind, without it
    });
}

TEST_F(CMiraxelFrameTest, TheMirrorsScreenRectangleComesFromFeedback)
{
    // The mirror (surface 3 of the room) fills the window when faced and
    // lies behind the viewer when turned round. A quad of its own 80 ahead
    // of the eye, where a unit is a pixel, lies inside the window: each
    // edge of its rectangle is the whole pixel at or beyond its own.
    const struct
    {
        const char* mszName;
        bool mbMirror;
        float mfYaw;
        int mnResult;
        int mRect[4];  // x, y, width, height
        float mCorners[8];
    } kCases[] = {
        {"the mirror faced", true, 0.0f, 1, {0, 0, W, H}, {0, 0, 0, H, W, H, W, 0}},
        {"the mirror behind", true, 180.0f, 0, {}, {}},
        {"a quad inside", false, 0.0f, 1, {49, 35, 52, 61}, {49.5f, 35.7f, 49.5f, 95.2f, 100.25f, 95.2f, 100.25f, 35.7f}},
    };
    mfTwice([&] {
        mfLoadMirrorRoom();
        mfFirstMirrorRoomFrame();
        // The quad from window x 49.5 to 100.25 and y 35.7 to 95.2.
        SWorldVertex QuadVerts[4] = {};
        const float kQuad[4][3] = {{40, 30.5f, 103.7f}, {40, -20.25f, 103.7f}, {40, -20.25f, 163.2f}, {40, 30.5f, 163.2f}};
        for (int v = 0; v < 4; ++v)
            std::memcpy(QuadVerts[v].mXYZ, kQuad[v], sizeof(kQuad[v]));
        int32_t QuadIndices[6] = {0, 1, 2, 0, 2, 3};
        CREPoly QuadPoly;
        QuadPoly.mbOwnsArrays = 0;
        QuadPoly.mnNumVerts = 4;
        QuadPoly.mnNumIndices = 6;
        QuadPoly.mpVerts = QuadVerts;
        QuadPoly.mpIndices = QuadIndices;
        SWorldSurface Quad = {};
        Quad.mpElement = &QuadPoly;
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mszName);
            SPortal Portal;
            std::memset(&Portal, 0, sizeof(Portal));
            Portal.mnNumSurfaces = 1;
            Portal.mpSurfaces[0] = Case.mbMirror ? &static_cast<CModelBsp*>(gWorldModel)->mSurfaces.mpData[3] : &Quad;
            Portal.mnObject = -1;
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            SViewDef View = mfWorldView(-40, 0, 128);
            View.mAngles[1] = Case.mfYaw;
            r_NoPortals.mnValue = 1;
            mpRenderer->mfRenderFrame(&View);
            r_NoPortals.mnValue = 0;
            mpRenderer->mfSetupProjection();  // the view's projection again, as within the frame
            int Rect[4] = {-1, -1, -1, -1};
            float Corners[8] = {};
            EXPECT_EQ(mpRenderer->mfGetScreenRect(&Portal, &Rect[0], &Rect[1], &Rect[2], &Rect[3], Corners),
                      Case.mnResult);
            mpRenderer->mfUnlock();
            if (!Case.mnResult)
                continue;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Rect[i], Case.mRect[i]) << i;
            for (int i = 0; i < 8; ++i)
                EXPECT_NEAR(Corners[i], Case.mCorners[i], 0.01f) << i;
        }
    });
}

TEST_F(CMiraxelFrameTest, OverlaysDrawTheBatchEdgesAndNormalsInWhite)
{
    // A green wall 100 ahead, 40 square about the view centre, as two
    // triangles split along the diagonal through the centre; its normals
    // point 20 to the left. A point (100, y, z) shows at
    // (80 - 0.8 y, 60 - 0.8 z).
    const struct
    {
        int mbLines, mbNormals;
        uint32_t mnDiagonal, mnInside, mnNormal;  // the centre, off the diagonal, left of the top corner
    } kCases[] = {{0, 0, GREEN, GREEN, 0xFF000000u},
                  {1, 0, WHITE, GREEN, 0xFF000000u},
                  {0, 1, GREEN, GREEN, WHITE}};
    mfTwice([&] {
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Case.mbLines * 10 + Case.mbNormals);
            r_ShowLines.mnValue = Case.mbLines;
            r_ShowNormals.mnValue = Case.mbNormals;
            r_NormalsLength.mfValue = 20.0f;
            mpRenderer->mfLock(0, 0.0f);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
            mfAddWall("Walls/leftnormals", 100, -20, 20, -20, 20);
            SViewDef View = mfView();
            mpRenderer->mfRenderFrame(&View);
            const std::vector<uint8_t> Screen = mfScreen();
            mpRenderer->mfUnlock();
            r_ShowLines.mnValue = r_ShowNormals.mnValue = 0;
            r_NormalsLength.mfValue = 10.0f;
            // The diagonal runs through the pixel centres (80 + k, 60 + k).
            bool bDiagonal = false;
            for (int k = -1; k <= 1; ++k)
                bDiagonal = bDiagonal || fNear(fPixel(Screen, W / 2 + k, H / 2 + k), Case.mnDiagonal);
            EXPECT_TRUE(bDiagonal);
            EXPECT_PRED2(fNear, fPixel(Screen, 72, 56), Case.mnInside);
            // The normal of the corner (100, 20, 20) ends at (100, 40, 20): row 44, x 48 to 64.
            EXPECT_PRED2(fNear, fPixel(Screen, 56, 44), Case.mnNormal);
        }
    });
}

TEST_F(CMiraxelFrameTest, AnimatedBlendsShowTheFrameOfEachQuadByTheObjectsAge)
{
    // Two objects of "Anims/boom" 100 ahead, 30 to the left and 30 to the
    // right, 10 below the eye, their second quads 30 higher. At host time
    // 0.5 the left one (spawned at 0) shows frames 0 and 2, the right one
    // (spawned at -2) frames 2 and 4 = 0. The quads of one texture are
    // drawn together: frame 2 as one run of the left object's top quad and
    // the right object's base quad, frame 0 as two runs.
    const struct
    {
        int mnX, mnY;
        uint32_t mnColor;
    } kProbes[] = {{56, 68, ANIM_FRAME_COLORS[0]}, {56, 44, ANIM_FRAME_COLORS[2]},
                   {104, 68, ANIM_FRAME_COLORS[2]}, {104, 44, ANIM_FRAME_COLORS[0]},
                   {80, 60, 0xFF000000u}, {56, 56, 0xFF000000u}};
    mfTwice([&] {
        SEffector* pBoom = mpRenderer->mfEffectorForName("Anims/boom", -1, EFK_WorldEffect, 0);
        ASSERT_NE(pBoom, nullptr);
        ASSERT_NE(pBoom->mLayers[0].mnState & 0x800000, 0u);  // drawn by texture groups
        CCObject Objects[2];
        std::memset(Objects, 0, sizeof(Objects));
        const float Origins[2][3] = {{100, 30, -10}, {100, -30, -10}};
        const float Spawn[2] = {0.0f, -2.0f};
        CCObject* Pointers[2];
        for (int i = 0; i < 2; ++i)
        {
            std::memcpy(Objects[i].mOrigin, Origins[i], sizeof(Origins[i]));
            for (int a = 0; a < 3; ++a)
                Objects[i].mAxes[a][a] = 1.0f;
            std::memset(Objects[i].mColor, 255, sizeof(Objects[i].mColor));
            Objects[i].mfSpawnTime = Spawn[i];
            Objects[i].mpClientEffect = pBoom;
            Pointers[i] = &Objects[i];
        }
        mfHost().mfSetTime(0.5f);
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        SViewDef View = mfView();
        for (SLightStyleValue& Style : mLightStyles)
            Style.mColor[0] = Style.mColor[1] = Style.mColor[2] = 1.0f;
        View.mpLightStyles = mLightStyles;
        View.mnNumObjects = 2;
        View.mppObjects = Pointers;
        mpRenderer->mfRenderFrame(&View);
        const std::vector<uint8_t> Screen = mfScreen();
        mpRenderer->mfUnlock();
        mfHost().mfSetTime(0.0f);
        for (const auto& Probe : kProbes)
            EXPECT_PRED2(fNear, fPixel(Screen, Probe.mnX, Probe.mnY), Probe.mnColor) << Probe.mnX << ", " << Probe.mnY;
        EXPECT_EQ(Objects[0].mnFinished, 0);
    });
}

TEST_F(CMiraxelFrameTest, ADetailTextureFirstLoadedAsAPictureIsDropped)
{
    ASSERT_GT(mpRenderer->mfFindPic("halves", 0), 0);
    fExpectPictureDetailDropped(mpRenderer, "Walls/picturedetail", "Walls/texturedetail");
}
