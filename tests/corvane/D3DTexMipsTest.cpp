// Mip chains of texture records: level counts and sizes, the truncating box
// filter computed in place, kept level records, the mip rule and the pixel
// replacement operations.
#include <gtest/gtest.h>

#include "tests/corvane/D3DTexTestFixture.h"
#include "tests/support/TestHost.h"

namespace
{
// Builds texture records in mTable, passes texels to the mip build and update functions, and reads
// back the level records, residency ids and dirty bits. The filter works in the caller's buffer,
// so a test that builds twice fills its pixel vector again first. Tests also change the shared
// mipmapping variables, which the table saved when it was constructed and restores in mfClear.
// TearDown clears the table before the base fixture is torn down, so the records are deleted
// first; the table's destructor then finds gNumTextures at 0.
class CD3DTexMipsTest : public CHostTest
{
protected:
    void TearDown() override
    {
        mTable.mfClear();
        CHostTest::TearDown();
    }
    CTexTable mTable;
};

struct SChainCase
{
    int mnWidth, mnHeight;
    int mnLevels;
    int mnLastU, mnLastV;
};

// Halving stops as soon as either side reaches 1, not when both do. 256x64 goes through 128x32,
// 64x16, 32x8, 16x4 and 8x2 to 4x1, which makes seven levels, while 1x8 is already finished at
// level 0.
TEST_F(CD3DTexMipsTest, ChainEndsAtTheFirstSideOfOne)
{
    const SChainCase Cases[] = {
        {1, 1, 1, 1, 1}, {1, 8, 1, 1, 8}, {8, 1, 1, 8, 1}, {256, 64, 7, 4, 1}, {64, 256, 7, 1, 4}, {4, 4, 3, 1, 1},
    };
    for (const SChainCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.mnWidth << "x" << Case.mnHeight);
        STexPicD3D* pTex = mTable.mfAdd(Case.mnWidth, Case.mnHeight);
        std::vector<uint8_t> Pixels = fTexPattern(Case.mnWidth * Case.mnHeight);
        D3D_BuildMips(pTex, Pixels.data(), 0, 0);
        ASSERT_EQ(pTex->mMips.Num(), Case.mnLevels);
        const SMipmap* pLast = *pTex->mMips(Case.mnLevels - 1);
        EXPECT_EQ(pLast->mnUSize, Case.mnLastU);
        EXPECT_EQ(pLast->mnVSize, Case.mnLastV);
        EXPECT_EQ(pTex->mnDirty, 15u);
        // Residency ids are derived from the bind id. The first record has bind id 1, so its third
        // id is 1 * 16 + 8 = 24; later cases add records and so check other bind ids.
        EXPECT_EQ(pTex->mnResidentId[2], pTex->mnBind * 16 + 8);
    }
}

TEST_F(CD3DTexMipsTest, BoxFilterTruncatesAndOverwritesTheCallersBuffer)
{
    STexPicD3D* pTex = mTable.mfAdd(2, 2);
    // Four texels whose bytes average to 1.25, 2, 0.75 and 255.
    uint8_t Pixels[16] = {1, 2, 0, 255, 1, 2, 1, 255, 1, 2, 1, 255, 2, 2, 1, 255};
    D3D_BuildMips(pTex, Pixels, 0, 0);
    ASSERT_EQ(pTex->mMips.Num(), 2);
    const uint8_t* pLevel0 = (*pTex->mMips(0))->mData.mpData;
    // Level 0 must be copied before the filter writes over the buffer. The last texel still starts
    // with 2 here, although the buffer's first texel has been replaced by then.
    EXPECT_EQ(pLevel0[12], 2);
    const uint8_t Expected[4] = {1, 2, 0, 255};
    // Sums are cut, not rounded: the first bytes add up to 5 and give 1, and the third bytes add
    // up to 3 and give 0.
    EXPECT_EQ(0, std::memcmp((*pTex->mMips(1))->mData.mpData, Expected, 4));
    EXPECT_EQ(0, std::memcmp(Pixels, Expected, 4));
}

TEST_F(CD3DTexMipsTest, EightBitChainForTheBumpFormat)
{
    STexPicD3D* pTex = mTable.mfAdd(4, 2);
    uint8_t Heights[8] = {10, 20, 30, 40, 50, 60, 70, 81};
    D3D_BuildMips(pTex, Heights, D3DFMT_CODE_BUMP, 0);
    // The bump format stores one byte per texel and keeps its chain in mMips8, so mMips has to
    // stay empty.
    EXPECT_EQ(pTex->mMips.Num(), 0);
    ASSERT_EQ(pTex->mMips8.Num(), 2);
    const uint8_t* pLevel1 = (*pTex->mMips8(1))->mData.mpData;
    EXPECT_EQ(pLevel1[0], (10 + 20 + 50 + 60) >> 2);
    // 30 + 40 + 70 + 81 is 221, and the shift drops the remainder to give 55. The odd 81 is there
    // to show the truncation.
    EXPECT_EQ(pLevel1[1], (30 + 40 + 70 + 81) >> 2);
}

TEST_F(CD3DTexMipsTest, KeptLevelsAreReusedOrMadeAnewForANewSize)
{
    STexPicD3D* pTex = mTable.mfAdd(8, 8);
    std::vector<uint8_t> Pixels = fTexPattern(64);
    D3D_BuildMips(pTex, Pixels.data(), 0, 0);
    const SMipmap* pFirst = *pTex->mMips(0);
    int nBindIds = pTex->mnResidentId[0];

    Pixels = fTexPattern(64, 4, 9);
    D3D_BuildMips(pTex, Pixels.data(), 0, 1);
    // With the last argument 1 and an unchanged size, the level record is the same object and just
    // its texels are replaced.
    EXPECT_EQ(*pTex->mMips(0), pFirst);
    EXPECT_EQ((*pTex->mMips(0))->mData.mpData[0], 9);

    // Kept records of another size are not written past: the chain is rebuilt.
    pTex->mnWidth = pTex->mnHeight = 16;
    // Ids follow the bind id, so a rebuild under the old one could not be told apart by its ids.
    // Moving from 1 to 5 makes the comparison at the end meaningful.
    pTex->mnBind = 5;
    std::vector<uint8_t> Larger = fTexPattern(256);
    D3D_BuildMips(pTex, Larger.data(), 0, 1);
    ASSERT_EQ(pTex->mMips.Num(), 5);
    EXPECT_EQ((*pTex->mMips(0))->mnWidth, 16);
    EXPECT_NE(pTex->mnResidentId[0], nBindIds);
}

TEST_F(CD3DTexMipsTest, SidesThatAreNotPowersOfTwoKeepTheirBytes)
{
    STexPicD3D* pTex = mTable.mfAdd(6, 3);
    std::vector<uint8_t> Pixels = fTexPattern(18);
    D3D_BuildSingleMip(pTex, Pixels.data(), 0, 0);
    ASSERT_EQ(pTex->mMips.Num(), 1);
    const SMipmap* pLevel = *pTex->mMips(0);
    // mnUSize and mnVSize round 6x3 up to the next powers of two, 8x4, and mnUBits is the exponent
    // of 8. The data is not scaled or padded: it stays at 6 * 3 * 4 = 72 bytes.
    EXPECT_EQ(pLevel->mnUSize, 8);
    EXPECT_EQ(pLevel->mnVSize, 4);
    EXPECT_EQ(pLevel->mnUBits, 3);
    EXPECT_EQ(pLevel->mData.mnUse, 6 * 3 * 4);
}

struct SRuleCase
{
    int mnFormat;
    int mbProcedural;
    uint32_t mnFlags;
    int mnMip, mnMipBump, mnMipProc;
    bool mbChain;
    uint32_t mnFlagsAfter;
};

// A procedural texture follows d3d_MipProcedures even when d3d_UseMipmapping is 0. Others need
// d3d_UseMipmapping, and flag 0x8 or 0x2 turns their chain off. The two bump cases, 0xa0 and 0xb0,
// differ in d3d_MipBump; with it at 0 the call also writes 0x3 into the record's flags, so the
// query is not free of side effects.
TEST_F(CD3DTexMipsTest, MipRule)
{
    const SRuleCase Cases[] = {
        {0, 1, 0, 0, 0, 1, true, 0},
        {0, 1, 0, 1, 1, 0, false, 0},
        {0xa0, 0, 0, 1, 1, 0, true, 0},
        {0xb0, 0, 0, 1, 0, 1, false, 0x3},
        {0, 0, 0, 1, 0, 0, true, 0},
        {0, 0, 0x8, 1, 0, 0, false, 0x8},
        {0, 0, 0x2, 1, 0, 0, false, 0x2},
        {0, 0, 0, 0, 1, 1, false, 0},
    };
    for (const SRuleCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << Case.mnFormat << " flags " << Case.mnFlags);
        STexPicD3D* pTex = mTable.mfAdd(4, 4, Case.mnFlags);
        d3d_UseMipmapping.mnValue = Case.mnMip;
        d3d_MipBump.mnValue = Case.mnMipBump;
        d3d_MipProcedures.mnValue = Case.mnMipProc;
        EXPECT_EQ(fD3DWantsMipChain(pTex, Case.mnFormat, Case.mbProcedural), Case.mbChain);
        EXPECT_EQ(pTex->mnFlags, Case.mnFlagsAfter);
    }
}

TEST_F(CD3DTexMipsTest, UpdateImageLeavesOneLevelWhenTheRuleTurnsOff)
{
    STexPicD3D* pTex = mTable.mfAdd(8, 8);
    std::vector<uint8_t> Pixels = fTexPattern(64);
    D3D_BuildMips(pTex, Pixels.data(), 0, 0);
    ASSERT_EQ(pTex->mMips.Num(), 4);
    d3d_UseMipmapping.mnValue = 0;
    Pixels = fTexPattern(64, 4, 3);
    // No device: the bind finds nothing to do and the texture stays dirty.
    D3D_UpdateImage(pTex, Pixels.data(), 0, 0);
    // The update applies the mip rule again and drops the old chain of 8, 4, 2 and 1, so no stale
    // smaller levels remain beside the new texels.
    ASSERT_EQ(pTex->mMips.Num(), 1);
    EXPECT_EQ((*pTex->mMips(0))->mData.mpData[0], 3);
    EXPECT_EQ(pTex->mnDirty, 15u);

    mfConsole().mfClear();
    D3D_UpdateImage(pTex, nullptr, 0, 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "Assert: Zelph fatal error <dst>")) << mfConsole().mfLastFatal();
}

TEST_F(CD3DTexMipsTest, UpdateSubImageCopiesInsideLevelZeroOnly)
{
    STexPicD3D* pTex = mTable.mfAdd(4, 4);
    std::vector<uint8_t> Zero(64, 0);
    D3D_BuildSingleMip(pTex, Zero.data(), 0, 0);
    // Cleared so that the 15 checked below can come only from the partial update.
    pTex->mnDirty = 0;
    std::vector<uint8_t> Patch = fTexPattern(3 * 2, 4, 100);
    // Two columns and one row of the rectangle lie outside the level.
    D3D_UpdateSubImage(pTex->mnBind, Patch.data(), 0, 2, 3, 3, 2);
    const uint8_t* pLevel = (*pTex->mMips(0))->mData.mpData;
    // The rectangle starts at column 2, row 3 of a 4x4 level, so columns 2 and 3 of the last row
    // receive texels: 8 bytes from offset 56. The texel checked next lies one row higher and must
    // stay 0.
    EXPECT_EQ(0, std::memcmp(pLevel + (3 * 4 + 2) * 4, Patch.data(), 8));
    EXPECT_EQ(pLevel[(2 * 4 + 3) * 4], 0);
    EXPECT_EQ(pTex->mnDirty, 15u);

    mfConsole().mfClear();
    D3D_UpdateSubImage(0, Patch.data(), 0, 0, 0, 1, 1);
    // Bind ids are slot + 1, so gNumTextures is the highest id in use and one more is the first to
    // trip the upper bound.
    D3D_UpdateSubImage(gNumTextures + 1, Patch.data(), 0, 0, 0, 1, 1);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "<bind<=gNumTextures>"));
    D3D_UpdateSubImage(-1, Patch.data(), 0, 0, 0, 1, 1);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "<bind>=0>"));
}

struct SChannelCase
{
    uint32_t mnFlags;
    uint8_t mnExpected;
};

TEST_F(CD3DTexMipsTest, ExtractChannelFirstRuleWins)
{
    STexPicD3D* pTex = mTable.mfAdd(1, 1);
    const uint8_t Texel[4] = {30, 60, 91, 200};  // blue, green, red, alpha
    const SChannelCase Cases[] = {
        {0x10000000 | 0x20000000, 60}, {0x20000000, 30}, {0x40000000, 91}, {0x08000000, 200}, {0, 60},
    };
    for (const SChannelCase& Case : Cases)
    {
        // The first case sets two flags and gets 60 rather than the 30 that 0x20000000 gives
        // alone, so 0x10000000 is tested earlier.
        uint8_t* pOut = D3D_ExtractChannel(Texel, pTex, Case.mnFlags);
        ASSERT_NE(pOut, nullptr);
        EXPECT_EQ(pOut[0], Case.mnExpected) << std::hex << Case.mnFlags;
        // The returned buffer belongs to the caller and goes back through the host's memory
        // interface.
        gHost.mMemory->mfFree(pOut);
    }
    // A side of 0 yields a null result, so there is nothing to free.
    STexPicD3D* pEmpty = mTable.mfAdd(0, 4);
    EXPECT_EQ(D3D_ExtractChannel(Texel, pEmpty, 0), nullptr);
}
}  // namespace
