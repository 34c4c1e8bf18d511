// A world loaded into an opened Miraxel as the host loads it (renderer slot
// 20): each lightmap page becomes a GL texture holding the page's texels,
// the world is current, and the resource free with the model bit clears it.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "host/DriverLoader.h"
#include "tests/miraxel/GLWindowFixture.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};

// The renderer and the lightmap manager made as the export makes them.
class CMiraxelWorldLoadTest : public CGLWindowTest
{
protected:
    void SetUp() override
    {
        CGLWindowTest::SetUp();
        mpRenderer->mfFreeLibrary();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        CEffectorScript Script;
        for (const char* szName : kFontNames)
            Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
        mFolder.mfWrite("effectors/test.zes", fBytesOf(Script.mfEnd().mfText()));
        for (const char* szName : kFontNames)
            mFolder.mfWrite(std::string("system/") + szName + ".ofs",
                            fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
        {
            const SLargeLevel Level = fWorldLargeLevel();
            ASSERT_TRUE(fWorldWritePack(mFolder.mfPath("worlds/rooms.zlv"), Level.mPack));
            mnPages = static_cast<int>(Level.mPack.mLighting.size()) / WORLD_LIGHTMAP_BYTES;
        }
        mfSet("vid_fullscreen", "0");
        mfSet("vid_width", "320");
        mfSet("vid_height", "240");
        mfHost().mfSetDriverName("Miraxel");
        gLastCloseArg = 0;
        gSavedNumTextures = 0;
        ASSERT_EQ(mpRenderer->mfOpen("Game"), 1);
        mfConsole().mfClear();  // what the load says, only
    }

    void TearDown() override
    {
        mpRenderer->mfClose(0);
        CEffector::mfShutdown();
        GL_DeleteTextureRecords();
        gNumLightmapTextures = 0;
        gSavedNumTextures = 0;
        delete static_cast<CLightOGL*>(gLight);
        gLight = nullptr;
        gRenderer = nullptr;
        CGLWindowTest::TearDown();
    }

    CPackFolder mFolder;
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
