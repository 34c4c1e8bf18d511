// A world loaded into an opened Miraxel as the host loads it (renderer slot
// 20): each lightmap page becomes a GL texture holding the page's texels,
// the world is current, and the resource free with the model bit clears it.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "host/DriverLoader.h"
#include "tests/miraxel/GLOpenFixture.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
// The renderer made and opened as the export makes it, with the large level
// in its data root.
class CMiraxelWorldLoadTest : public CGLOpenTest
{
protected:
    void SetUp() override
    {
        CGLOpenTest::SetUp();
        {
            const SLargeLevel Level = fWorldLargeLevel();
            ASSERT_TRUE(fWorldWritePack(mFolder.mfPath("worlds/rooms.zlv"), Level.mPack));
            mnPages = static_cast<int>(Level.mPack.mLighting.size()) / WORLD_LIGHTMAP_BYTES;
        }
        ASSERT_EQ(mpRenderer->mfOpen("Game"), 1);
        mfConsole().mfClear();  // what the load says, only
    }

    int mnPages = 0;
};

TEST_F(CMiraxelWorldLoadTest, EachLightmapPageIsAGLTextureWithItsTexels)
{
    CModel* pModel = fCallSlot<CModel*>(mpRenderer.get(), 20, "rooms.zlv", 1);
    ASSERT_NE(pModel, nullptr);
    ASSERT_EQ(pModel->mnType, MODEL_WORLD);
    CModelBsp* pWorld = static_cast<CModelBsp*>(pModel);
    EXPECT_EQ(pWorld->mbLoaded, 1);
    EXPECT_EQ(gWorldModel, pWorld);
    ASSERT_GT(mnPages, 1);
    ASSERT_EQ(gNumLightmapTextures, mnPages);
    std::vector<uint8_t> Texels(128 * 128 * 4);
    for (int k = 0; k < mnPages; ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_NE(gLightmapTextures[k], nullptr);
        EXPECT_STREQ(gLightmapTextures[k]->msName, ("$lightmap" + std::to_string(k)).c_str());
        pglBindTexture(GL_TEXTURE_2D, gLightmapNameBase + k);
        pglGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels.data());
        // Three components kept: red, green and blue as the page holds them.
        const uint8_t* pPage = pWorld->mpLightmaps + k * 65536;
        int nDiffer = 0;
        for (int t = 0; t < 128 * 128; ++t)
            for (int c = 0; c < 3; ++c)
                nDiffer += Texels[t * 4 + c] != pPage[t * 4 + c];
        EXPECT_EQ(nDiffer, 0);
    }
    EXPECT_EQ(gSwapRB, 0);
}

TEST_F(CMiraxelWorldLoadTest, FreeingModelsClearsTheWorldAndLoadsAgain)
{
    for (int nFlags : {1, 3})
    {
        SCOPED_TRACE(nFlags);
        CModel* pWorld = fCallSlot<CModel*>(mpRenderer.get(), 20, "rooms.zlv", 1);
        ASSERT_NE(pWorld, nullptr);
        EXPECT_EQ(pWorld->mbLoaded, 1);
        EXPECT_EQ(gWorldModel, pWorld);
        EXPECT_EQ(fCallSlot<int>(mpRenderer.get(), 68, nFlags), 1);
        EXPECT_EQ(gWorldModel, nullptr);
        EXPECT_EQ(CModel::mModels.mnUse, 0);
    }
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}
}  // namespace
