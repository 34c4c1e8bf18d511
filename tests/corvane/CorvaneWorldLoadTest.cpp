// A world loaded into an opened Corvane as the host loads it (renderer slot
// 20): its lightmap pages become one texture each with the page's texels,
// the world is current, and the resource free with the model bit leaves
// no world behind.
#include <cstring>
#include <memory>
#include <string>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tools/images/TgaWriter.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
class CCorvaneWorldLoadTest : public CCorvaneOpenTest
{
protected:
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        {
            const SLargeLevel Level = fWorldLargeLevel();
            ASSERT_TRUE(fWorldWritePack(mFolder.mfPath("worlds/rooms.zlv"), Level.mPack));
            mnPages = static_cast<int>(Level.mPack.mLighting.size()) / WORLD_LIGHTMAP_BYTES;
            mnSurfaces = static_cast<int>(Level.mPack.mSurfaces.size());
        }
        {
            SLargeLevelDesc Desc;
            Desc.mnSkyRoom = 0;
            ASSERT_TRUE(fWorldWritePack(mFolder.mfPath("worlds/sky.zlv"), fWorldLargeLevel(Desc).mPack));
            STgaWriteSpec Tga;
            Tga.mnWidth = Tga.mnHeight = 8;
            Tga.mPixels.assign(64, 0xFF8090A0u);
            for (const char* szSide : {"rt", "bk", "lf", "ft", "up", "dn"})
                mFolder.mfWrite(std::string("textures/sky/test_") + szSide + ".tga", fWriteTga(Tga));
        }
        ASSERT_EQ(mfOpenDriver(), 1);
        mfConsole().mfClear();  // what the load says, only
    }

    // The sky of sky.zlv, whose box textures exist.
    void mfAddEffectors(CEffectorScript& Script) override
    {
        Script.mfEffector("textures/level/sky", fEfSection("Params", {"SkyBox = sky/test"}));
    }

    static const uint8_t* mfLevel0(int nBlock)
    {
        STexPicD3D* pTex = fD3DTex(gLightmapTextures[nBlock]);
        return pTex && pTex->mMips.Num() > 0 ? (*pTex->mMips(0))->mData.mpData : nullptr;
    }

    int mnPages = 0;
    int mnSurfaces = 0;
};

TEST_F(CCorvaneWorldLoadTest, LightmapPagesBecomeOneTextureEach)
{
    CModel* pModel = fCallSlot<CModel*>(mpRenderer, 20, "rooms.zlv", 1);
    ASSERT_NE(pModel, nullptr);
    ASSERT_EQ(pModel->mnType, MODEL_WORLD);
    CModelBsp* pWorld = static_cast<CModelBsp*>(pModel);
    EXPECT_EQ(pWorld->mbLoaded, 1);
    EXPECT_EQ(gWorldModel, pWorld);
    EXPECT_EQ(pWorld->mnNumSurfaces, mnSurfaces);
    ASSERT_GT(mnPages, 1);
    ASSERT_EQ(pWorld->mnNumLightmaps, mnPages);
    ASSERT_EQ(gNumLightmapTextures, mnPages);
    for (int k = 0; k < mnPages; ++k)
    {
        SCOPED_TRACE(k);
        const uint8_t* pPage = pWorld->mpLightmaps + k * 65536;
        STexPicD3D* pTex = fD3DTex(gLightmapTextures[k]);
        ASSERT_NE(pTex, nullptr);
        EXPECT_STREQ(pTex->msName, ("$lightmap" + std::to_string(k)).c_str());
        EXPECT_EQ(fD3DStaticLightmap(k), pPage);
        ASSERT_NE(mfLevel0(k), nullptr);
        EXPECT_EQ(std::memcmp(mfLevel0(k), pPage, 65536), 0);
    }
    // Corvane packs colours blue first: the pages were swapped on load.
    EXPECT_EQ(gSwapRB, 1);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
}

TEST_F(CCorvaneWorldLoadTest, FreeingModelsClearsTheWorldAndLoadsAgain)
{
    ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "rooms.zlv", 1), nullptr);
    ASSERT_NE(gWorldModel, nullptr);
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, 3), 1);
    EXPECT_EQ(gWorldModel, nullptr);
    EXPECT_EQ(CModel::mModels.mnUse, 0);
    CModel* pAgain = fCallSlot<CModel*>(mpRenderer, 20, "rooms.zlv", 1);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->mbLoaded, 1);
    EXPECT_EQ(gWorldModel, pAgain);
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, 3), 1);
    EXPECT_EQ(gWorldModel, nullptr);
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}

// Whatever the flags of the frees between them, a world loads again and
// the next free lets go of its textures: the textures the level lacks are
// copies of texture 0, which after a free without rebuild holds the
// level's first texture; the sky level adds the box textures (flagged to
// be kept).
TEST_F(CCorvaneWorldLoadTest, WorldLoadsAgainAfterEveryKindOfFree)
{
    for (const char* szLevel : {"rooms.zlv", "sky.zlv"})
        for (int nFlags : {1, 3})
        {
            SCOPED_TRACE(std::string(szLevel) + " flags " + std::to_string(nFlags));
            for (int nRound = 0; nRound < 3; ++nRound)
            {
                ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, szLevel, 1), nullptr);
                EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, nFlags), 1);
                EXPECT_EQ(gWorldModel, nullptr);
            }
        }
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}
}  // namespace
