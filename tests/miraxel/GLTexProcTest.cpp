// Procedure textures of the OpenGL driver (slot 46): a custom texture
// definition kept as a palette and an index image beside its GL texture,
// and brought back in its slot by the texture reload of the next open.
#include "tests/miraxel/MiraxelFrameFixture.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
class CGLTexProcTest : public CMiraxelFrameTest
{
protected:
    void SetUp() override
    {
        mFolder.mfWrite("textures/water.ztx", mfWaterPack());
        CMiraxelFrameTest::SetUp();
    }

    // "surf", 4 x 4 texels of the three colours in turn, and "glass", indexed.
    static TPackBytes mfWaterPack()
    {
        CZtxWriter Pack;
        TPackBytes Texels;
        for (int i = 0; i < 16; ++i)
            for (uint8_t b : kColors[i % 3])
                Texels.push_back(b);
        Pack.mfAddRGBA("surf", 4, 4, Texels);
        TPackBytes Palette(1024, 0), Indices(16, 1);
        Palette[4] = 10, Palette[5] = 20, Palette[6] = 30, Palette[7] = 128;  // entry 1, half transparent
        Pack.mfAddIndexed("glass", 4, 4, Palette, Indices, true);
        return Pack.mfBuild();
    }

    // The texels of the record's GL texture through slot 43.
    std::vector<uint8_t> mfTexels(STexPic* pTex)
    {
        unsigned char* pPixels = nullptr;
        int w = 0, h = 0;
        if (!mpRenderer->mfGetPicForNum(pTex->mnSlot, &pPixels, &w, &h, nullptr) || !pPixels)
            return {};
        std::vector<uint8_t> Texels(pPixels, pPixels + w * h * 4);
        gHost.mMemory->mfFree(pPixels);
        return Texels;
    }

    static constexpr uint8_t kColors[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
};

TEST_F(CGLTexProcTest, AnRGBAEntryBecomesAPaletteAndIndicesThatGiveItsTexelsBack)
{
    STexPic* pTex = mpRenderer->mfLoadProcTexture("water/surf", 0, 0, 0);
    ASSERT_NE(pTex, nullptr);
    const STexPicGL* pRecord = fGLTex(pTex);
    EXPECT_EQ(pRecord->mnFlags & GLTEXF_PROCEDURAL, GLTEXF_PROCEDURAL);
    EXPECT_STREQ(pRecord->msName, "surf");
    EXPECT_STREQ(pRecord->msGroup, "water.ztx");
    EXPECT_EQ(pRecord->mnBind, GL_TEXNAME_BASE + pTex->mnSlot);
    ASSERT_NE(pRecord->mpPalette, nullptr);
    ASSERT_NE(pRecord->mpIndices, nullptr);
    const std::vector<uint8_t> Texels = mfTexels(pTex);
    ASSERT_EQ(Texels.size(), 64u);
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t* pEntry = pRecord->mpPalette + 4 * pRecord->mpIndices[i];
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(pEntry[c], kColors[i % 3][c], COLOR_TOLERANCE) << i;
            EXPECT_EQ(Texels[4 * i + c], pEntry[c]) << i;  // the GL image is the palette's
        }
    }
    EXPECT_EQ(mpRenderer->mfLoadProcTexture("water/surf", 0, 0, 0), pTex);  // in use: the same record
}

TEST_F(CGLTexProcTest, AnIndexedEntryKeepsItsPaletteAndAlpha)
{
    STexPic* pTex = mpRenderer->mfLoadProcTexture("water/glass", 0, 0, 0);
    ASSERT_NE(pTex, nullptr);
    const STexPicGL* pRecord = fGLTex(pTex);
    EXPECT_EQ(pRecord->mpPalette[7], 128);
    EXPECT_EQ(pRecord->mpIndices[5], 1);
    const std::vector<uint8_t> Texels = mfTexels(pTex);
    ASSERT_EQ(Texels.size(), 64u);
    EXPECT_EQ(Texels[0], 10);
    EXPECT_EQ(Texels[3], 128);  // an alpha format: the palette's alpha is not 255 throughout
}

TEST_F(CGLTexProcTest, NoPackNoEntryOrNoSeparatorGiveNoTexture)
{
    for (const char* szName : {"lava/surf", "water/none", "surf"})
        EXPECT_EQ(mpRenderer->mfLoadProcTexture(szName, 0, 0, 0), nullptr) << szName;
}

// A data folder whose name holds a dot: the pack beside the entry's folder
// is found, the path is not cut at the folder's dot.
TEST_F(CGLTexProcTest, APackUnderADottedDataFolderIsFound)
{
    mFolder.mfWrite("Game.v2/textures/water.ztx", mfWaterPack());
    mfHost().mfSetDataRoot(mFolder.mfPath("Game.v2").c_str());
    STexPic* pTex = mpRenderer->mfLoadProcTexture("water/surf", 0, 0, 0);
    ASSERT_NE(pTex, nullptr);
    EXPECT_STREQ(fGLTex(pTex)->msName, "surf");
    EXPECT_STREQ(fGLTex(pTex)->msGroup, "water.ztx");
    EXPECT_EQ(mfTexels(pTex).size(), 4u * 4 * 4);
}

// No memory for the 1024-byte palette: no texture, and a later load with
// memory makes it.
TEST_F(CGLTexProcTest, WithoutMemoryForItsPaletteTheLoadGivesNoTexture)
{
    mfMemory().mfSetBlockLimit(1000);
    EXPECT_EQ(mpRenderer->mfLoadProcTexture("water/surf", 0, 0, 0), nullptr);
    mfMemory().mfSetBlockLimit(0);
    STexPic* pTex = mpRenderer->mfLoadProcTexture("water/surf", 0, 0, 0);
    ASSERT_NE(pTex, nullptr);
    EXPECT_NE(fGLTex(pTex)->mpPalette, nullptr);
    EXPECT_EQ(mfTexels(pTex).size(), 4u * 4 * 4);
}

TEST_F(CGLTexProcTest, TheNextOpenReloadsItInItsSlotWithItsName)
{
    STexPic* pTex = mpRenderer->mfLoadProcTexture("water/surf", 0, 0, 0);
    ASSERT_NE(pTex, nullptr);
    const int nSlot = pTex->mnSlot;
    const unsigned int nBind = fGLTex(pTex)->mnBind;
    const std::vector<uint8_t> Before = mfTexels(pTex);
    mpRenderer->mfClose(1);
    ASSERT_EQ(mpRenderer->mfOpen("Frame test"), 1);
    STexPicGL* pAgain = fGLTex(gTextures[nSlot]);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->mbUsed, 1);
    EXPECT_STREQ(pAgain->msFullName, "water/surf");
    EXPECT_EQ(pAgain->mnFlags & GLTEXF_PROCEDURAL, GLTEXF_PROCEDURAL);
    EXPECT_EQ(pAgain->mnBind, nBind);
    EXPECT_NE(pAgain->mpIndices, nullptr);
    EXPECT_EQ(mfTexels(pAgain), Before);
}
}  // namespace
