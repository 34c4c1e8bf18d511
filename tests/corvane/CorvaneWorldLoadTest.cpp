// A world loaded into an opened Corvane as the host loads it (renderer slot
// 20): its lightmap pages become one texture each with the page's texels,
// the world is current, and the resource free with the model bit leaves
// no world behind.
#include <cstring>
#include <memory>
#include <string>

#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOpenFixture.h"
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
        ASSERT_EQ(mfOpenDriver(), 1);
        mfConsole().mfClear();  // what the load says, only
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
}  // namespace
