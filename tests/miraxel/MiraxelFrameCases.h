// Whole frames through the renderer's slots, with pixels read back through
// slot 44: walls of known flat colours in a 3D view, pictures and text at
// their rectangles, the sky colour behind, screen reads of both kinds.
// Shared by the stand-in build (Mesa) and the Wine build (opengl32).
#pragma once

#include "tests/miraxel/MiraxelFrameFixture.h"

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
        mpRenderer->mfUnlock();
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, 0), RED);
        EXPECT_PRED2(fNear, fPixel(Screen, W / 2, H - 1), GREEN);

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
