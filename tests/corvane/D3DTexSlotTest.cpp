// Texture slots 47 to 49 and 60, the default textures and the stage bind
// of effector texture stages on the stand-in device.
#include <cstring>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "host/DriverLoader.h"
#include "tests/corvane/D3DTexLoadTestFixture.h"

namespace
{
class CD3DTexSlotTest : public CD3DTexLoadTest
{
protected:
    STexPicD3D* mfLight(const char* szName)
    {
        std::vector<uint8_t> Texels = fBytes(4 * 4 * 4, 9);
        return fD3DTex(D3D_BuildLightImage(szName, 4, 4, 3, Texels.data(), 0));
    }
};

TEST_F(CD3DTexSlotTest, StageBindBindsTheStageTexture)
{
    STexPicD3D* pTex = mfLight("a");
    ASSERT_NE(pTex, nullptr);
    mpRenderer->mfBindTexture(0, 0);
    SEfTexture Stage{};
    Stage.mpTexture = pTex;
    mpRenderer->mbMultitexture = 0;
    EXPECT_EQ(Stage.mfBindTexture(0, 1), 1);
    EXPECT_EQ(mpRenderer->mnCurStage, 0);
    EXPECT_NE(fStandinLog().mpTextures[0], nullptr);

    SEfTexture Empty{};
    fStandinClearLog();
    EXPECT_EQ(Empty.mfBindTexture(0, 0), 0);
    EXPECT_EQ(fStandinLog().mfCount(SEV_TEXTURE), 0);

    mpRenderer->mbMultitexture = 1;
    Empty.mfBindTexture(0, 1);
    EXPECT_EQ(mpRenderer->mnCurStage, 1);
    mpRenderer->mnCurStage = 0;
}

TEST_F(CD3DTexSlotTest, SetTextureAndUpdatesByBindId)
{
    STexPicD3D* pTex = mfLight("a");
    ASSERT_NE(pTex, nullptr);
    mpRenderer->mfSetTexture(0, 0);
    EXPECT_EQ(fStandinLog().mpTextures[0], nullptr);
    mpRenderer->mfSetTexture(pTex->mnBind, 0);
    EXPECT_NE(fStandinLog().mpTextures[0], nullptr);

    // A rebuild from new texels gives new residency ids.
    int nOldId = pTex->mnResidentId[0];
    std::vector<uint8_t> Texels = fBytes(4 * 4 * 4, 40);
    pTex->mnBind = 7;  // ids follow the bind id
    gTextures[6] = pTex;
    mpRenderer->mfUpdateTexture(7, Texels.data(), 4, 4, 0, 0);
    EXPECT_NE(pTex->mnResidentId[0], nOldId);
    EXPECT_EQ(fLevel0(pTex)[0], Texels[0]);
    gTextures[6] = nullptr;
    pTex->mnBind = 1;

    mpRenderer->mfUpdateTexture(1, nullptr, 4, 4, 0, 0);
    EXPECT_EQ(mfFatals("dst"), 1);
    // Ids of freed entries (the deleted movie texture) and out of the table: nothing.
    mpRenderer->mfUpdateTexture(300, Texels.data(), 4, 4, 0, 0);
    mpRenderer->mfUpdateTextureData(300, Texels.data(), 4, 4, 0, 0);
    mpRenderer->mfUpdateTextureData(-2, Texels.data(), 4, 4, 0, 0);
    EXPECT_EQ(mfFatals(""), 1);

    Texels = fBytes(4 * 4 * 4, 77);
    mpRenderer->mfUpdateTextureData(1, Texels.data(), 4, 4, 0, 0);
    EXPECT_EQ(fLevel0(pTex)[5], Texels[5]);
}

TEST_F(CD3DTexSlotTest, PrecacheMakesEveryTextureDirtyAndBindsIt)
{
    STexPicD3D* pA = mfLight("a");
    STexPicD3D* pB = mfLight("b");
    ASSERT_TRUE(pA && pB);
    pB->mbUsed = 0;
    pA->mnDirty = pB->mnDirty = 0;
    fStandinClearLog();
    mpRenderer->mfPrecacheTextures();
    EXPECT_EQ(pB->mnDirty, 0u);
    EXPECT_GE(fStandinLog().mfCount(SEV_TEXTURE), 1);
    EXPECT_NE(fStandinLog().mpTextures[0], nullptr);
}

// A precache marks every texture dirty, so one already resident and clean is
// filled again from its levels.
TEST_F(CD3DTexSlotTest, PrecacheRefillsAResidentTextureFromItsLevels)
{
    STexPicD3D* pA = mfLight("a");
    ASSERT_NE(pA, nullptr);
    mpRenderer->mfBindTexture(pA->mnBind, pA->mnFormat);
    IDirectDrawSurface7* pSurface = fStandinLog().mpTextures[0];
    ASSERT_NE(pSurface, nullptr);
    ASSERT_EQ(pA->mnDirty & 1u, 0u);  // the colour class is filled and clean
    uint8_t* pLevel = (*pA->mMips(0))->mData.mpData;
    for (int i = 0; i < 4; ++i)
        pLevel[i] = static_cast<uint8_t>(0xA0 + i);

    mpRenderer->mfPrecacheTextures();
    DDSURFACEDESC2 Desc = {};
    Desc.dwSize = sizeof(Desc);
    ASSERT_EQ(pSurface->Lock(nullptr, &Desc, DDLOCK_WAIT, nullptr), DD_OK);
    ASSERT_EQ(Desc.ddpfPixelFormat.dwRGBBitCount, 16u);  // the colour filler of 16-bit rendering: 565
    uint16_t nTexel;
    std::memcpy(&nTexel, Desc.lpSurface, 2);
    EXPECT_EQ(nTexel, fPack0565(0xA3A2A1A0u));
    pSurface->Unlock(nullptr);
}

TEST_F(CD3DTexSlotTest, DefaultTexturesArePersistentRecords)
{
    CZtxWriter Writer;
    Writer.mfAddRGBA("notex", 2, 2, fBytes(16, 1));
    Writer.mfAddRGBA("white", 2, 2, std::vector<uint8_t>(16, 255));
    mfWrite("T00.ztx", Writer.mfBuild());
    mpRenderer->mfLoadDefaultTextures();
    ASSERT_TRUE(mpRenderer->mpNoTexture && mpRenderer->mpWhiteTexture && mpRenderer->mpDotTexture);
    EXPECT_EQ(mpRenderer->mpNoTexture->mnSlot, 0);
    EXPECT_EQ(mpRenderer->mpWhiteTexture->mnFlags, 0x4003u);
    EXPECT_EQ(fD3DTex(mpRenderer->mpWhiteTexture)->mnFormat, 0x65);
    EXPECT_EQ(fD3DTex(mpRenderer->mpWhiteTexture)->mMips.Num(), 1);
    // No "Lens" pack: an alias of texture 0.
    EXPECT_EQ(fLevel0(fD3DTex(mpRenderer->mpDotTexture)), fLevel0(fD3DTex(mpRenderer->mpNoTexture)));
    mpRenderer->mpNoTexture = mpRenderer->mpWhiteTexture = mpRenderer->mpDotTexture = nullptr;
}

// Slots 47 and 48 on bind id 1 give texture 0 new level arrays; its alias
// shows them (slot 43) and the free of slot 68 gives every level back once.
TEST_F(CD3DTexSlotTest, AnAliasOfTextureZeroShowsItsRebuiltLevels)
{
    mfWriteRGBA("T00.ztx", "notex", 2, 2);
    STexPic* pFirst = fCallSlot<STexPic*>(mpRenderer, 45, "T00/notex", 0, 0);
    STexPic* pAlias = fCallSlot<STexPic*>(mpRenderer, 45, "Nowhere/thing", 0, 0);
    ASSERT_TRUE(pFirst && pAlias);
    ASSERT_EQ(pFirst->mnSlot, 0);
    ASSERT_EQ(pAlias->mnSlot, 1);
    const int nMipProcedures = d3d_MipProcedures.mnValue;
    d3d_MipProcedures.mnValue = 1;
    struct SCase
    {
        int mnSlot;        // 47 or 48
        int mbProcedural;  // 48 with a chain wanted: the single level goes
    };
    const SCase Cases[] = {{47, 0}, {48, 1}, {47, 0}};
    for (size_t i = 0; i < sizeof(Cases) / sizeof(Cases[0]); ++i)
    {
        SCOPED_TRACE(i);
        std::vector<uint8_t> Texels = fBytes(2 * 2 * 4, static_cast<int>(60 + 20 * i));
        const std::vector<uint8_t> Given = Texels;
        fCallSlot<void>(mpRenderer, Cases[i].mnSlot, 1, Texels.data(), 2, 2, Cases[i].mbProcedural, 0);
        unsigned char* pPixels = nullptr;
        int w = 0, h = 0, nBind = 0;
        ASSERT_EQ(fCallSlot<int>(mpRenderer, 43, pAlias->mnSlot, &pPixels, &w, &h, &nBind), 1);
        ASSERT_NE(pPixels, nullptr);
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(nBind, 1);
        EXPECT_EQ(std::memcmp(pPixels, Given.data(), Given.size()), 0);
        mfMemory().mfFree(pPixels);
    }
    d3d_MipProcedures.mnValue = nMipProcedures;
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, 0), 1);
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
    EXPECT_EQ(mfFatals(""), 0);
}
}  // namespace
