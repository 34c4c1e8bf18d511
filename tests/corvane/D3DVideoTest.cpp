// The video texture of an opened driver: its size, the frames it takes and
// its deletion.
#include <cstring>
#include <vector>

#include "Core/ImageResample.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOpenFixture.h"

namespace
{
class CD3DVideoTest : public CCorvaneOpenTest
{
protected:
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        ASSERT_EQ(mfOpenDriver(), 1);
        mnSavedSquare = d3d_SquareTextures.mnValue;
    }

    void TearDown() override
    {
        d3d_SquareTextures.mnValue = mnSavedSquare;
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
            ADD_FAILURE() << Text.c_str();
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        CCorvaneOpenTest::TearDown();
    }

    static const uint8_t* mfTexel(int nSlot, int x, int y)
    {
        const STexPicD3D* pTex = fD3DTex(gTextures[nSlot]);
        const SMipmap& Level = **pTex->mMips(0);
        return Level.mData.mpData + 4 * (y * Level.mnWidth + x);
    }

    int mnSavedSquare = 1;
};

TEST_F(CD3DVideoTest, TextureSidesArePowersOfTwoWithinTheLimits)
{
    // The driver's largest side is 256.
    ASSERT_EQ(gMaxTextureSize, 256);
    struct SCase
    {
        int mnSquare, mnMovieWidth, mnMovieHeight, mnWidth, mnHeight;
    };
    const SCase Cases[] = {{1, 320, 240, 256, 256}, {0, 320, 240, 256, 256}, {0, 200, 100, 256, 128},
                           {1, 200, 100, 256, 256}, {0, 64, 64, 64, 64}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnMovieWidth * 2 + Case.mnSquare);
        d3d_SquareTextures.mnValue = Case.mnSquare;
        int w = 0, h = 0;
        const int nSlot = mpRenderer->mfCreateVideoSurf(Case.mnMovieWidth, Case.mnMovieHeight, 16, &w, &h);
        EXPECT_EQ(w, Case.mnWidth);
        EXPECT_EQ(h, Case.mnHeight);
        ASSERT_NE(gTextures[nSlot], nullptr);
        EXPECT_STREQ(gTextures[nSlot]->msName, "$videoSurf");
        EXPECT_EQ(fD3DTex(gTextures[nSlot])->mnSrcWidth, Case.mnWidth);
        EXPECT_EQ(fD3DTex(gTextures[nSlot])->mnSrcHeight, Case.mnHeight);
        mpRenderer->mfDeleteVideoSurf(nSlot);
        EXPECT_EQ(gTextures[nSlot], nullptr);
    }
    int w = -1;
    EXPECT_EQ(mpRenderer->mfCreateVideoSurf(320, 240, 8, &w, nullptr), 0);
    EXPECT_EQ(w, -1);
}

TEST_F(CD3DVideoTest, FramesFillTheTextureBottomUpByDepth)
{
    int w = 0, h = 0;
    const int nSlot = mpRenderer->mfCreateVideoSurf(4, 2, 16, &w, &h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 4);
    struct SCase
    {
        int mnBits;
        uint8_t mFirstPixel[4];  // the frame's first pixel, as bytes
        uint8_t mTexel[4];       // what the bottom-left texel becomes
    };
    const SCase Cases[] = {
        {32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {24, {10, 20, 30}, {10, 20, 30, 255}},
        // 1-5-5-5 little-endian: blue 1, green 2, red 3.
        {16, {0x41, 0x0C}, {8, 16, 24, 0}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnBits);
        const int nRow = 4 * Case.mnBits / 8;
        std::vector<uint8_t> Frame(static_cast<size_t>(nRow) * 4, 0);
        std::memcpy(Frame.data(), Case.mFirstPixel, Case.mnBits / 8);
        Frame[static_cast<size_t>(nRow) * 3] = 0x77;  // first byte of the last row
        mpRenderer->mfUpdateVideoSurf(nSlot, Case.mnBits, Frame.data());
        EXPECT_EQ(std::memcmp(mfTexel(nSlot, 0, 3), Case.mTexel, 4), 0);
        EXPECT_EQ(mfTexel(nSlot, 0, 0)[0], Case.mnBits == 16 ? (0x77 & 0x1F) << 3 : 0x77);
    }
    // Other depths leave the image as it was; unknown entries are ignored.
    std::vector<uint8_t> Frame(64, 0xFF);
    mpRenderer->mfUpdateVideoSurf(nSlot, 8, Frame.data());
    EXPECT_EQ(mfTexel(nSlot, 0, 3)[0], 8);
    mpRenderer->mfUpdateVideoSurf(MAX_TEXTURES - 1, 32, Frame.data());
    mpRenderer->mfUpdateVideoSurf(-1, 32, Frame.data());
    mpRenderer->mfDeleteVideoSurf(nSlot);
}

// A second create while the video texture exists gives that texture back:
// the size reported and the staging image are its own, so that frames of
// that size fit. A texture of another size takes no frame.
TEST_F(CD3DVideoTest, MadeAgainTheVideoTextureKeepsItsSize)
{
    int w = 0, h = 0;
    const int nSlot = fCallSlot<int>(mpRenderer, 52, 64, 64, 32, &w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    w = h = 0;
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 52, 4, 4, 32, &w, &h), nSlot);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    std::vector<uint8_t> Frame(64 * 64 * 4, 0x5A);
    Frame[0] = 0x11;  // first pixel of the first row: the bottom-left texel
    fCallSlot<void>(mpRenderer, 54, nSlot, 32, Frame.data());
    EXPECT_EQ(mfTexel(nSlot, 0, 63)[0], 0x11);
    EXPECT_EQ(mfTexel(nSlot, 63, 0)[0], 0x5A);
    fCallSlot<void>(mpRenderer, 53, nSlot);

    std::vector<uint8_t> Texels(8 * 8 * 4, 0x33);
    STexPic* pOther = fCallSlot<STexPic*>(mpRenderer, 50, "other", 8, 8, 3, Texels.data(), 0);
    ASSERT_NE(pOther, nullptr);
    const int nSmall = fCallSlot<int>(mpRenderer, 52, 4, 4, 32, &w, &h);
    ASSERT_EQ(w, 4);
    Frame.assign(8 * 8 * 4, 0x77);
    fCallSlot<void>(mpRenderer, 54, pOther->mnSlot, 32, Frame.data());
    EXPECT_EQ(mfTexel(pOther->mnSlot, 0, 0)[0], 0x33);
    fCallSlot<void>(mpRenderer, 53, nSmall);
}
}  // namespace

// A create whose texture cannot be made gives the host nothing to delete:
// its staging image does not stay behind, and the next create works.
TEST_F(CD3DVideoTest, ACreateThatMakesNoTextureKeepsNoStagingImage)
{
    const int nSavedCount = gNumTextures;
    gNumTextures = MAX_TEXTURES;  // every slot taken
    mfConsole().mfClear();
    const uint64_t nMark = mfMemory().mfMark();
    int w = -1, h = -1;
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 52, 64, 32, 32, &w, &h), 0);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    EXPECT_STREQ(mfConsole().mfLastFatal(), "D3D_BuildLightImage: too many textures");
    mfConsole().mfClear();
    EXPECT_EQ(mfMemory().mfLiveSince(nMark), 0);

    gNumTextures = nSavedCount;
    const int nSlot = fCallSlot<int>(mpRenderer, 52, 64, 32, 32, &w, &h);
    ASSERT_NE(gTextures[nSlot], nullptr);
    EXPECT_STREQ(gTextures[nSlot]->msName, "$videoSurf");
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    fCallSlot<void>(mpRenderer, 53, nSlot);
}
