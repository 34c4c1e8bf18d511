// A layer with a water procedure in an opened Corvane: the effector asked
// through renderer slot 61 gets its stage texture from slot 46 (an 8-bit
// paletted texture of a texture pack), and binding the stage at two host
// times uploads two different images into the texture.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
constexpr int POOL_SIZE = 16;

class CCorvaneProcedureLayerTest : public CCorvaneOpenTest
{
protected:
    void mfAddEffectors(CEffectorScript& Script) override
    {
        Script.mfEffector("Pool",
                          "TexProcedure 'Water::pool' { USize = 16 VSize = 16 WaveAmplitude = 255 "
                          "FrameRate = 16 Drop 'FixedDepth' { X = 8 Y = 8 Depth = 255 } }\n"
                          "Layer { Map = water/pool Procedure = pool }");
    }
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        // Any ripple moves visible texels.
        mFolder.mfWrite("textures/water.ztx", fZtxGreyRampPack("pool", POOL_SIZE));
        ASSERT_EQ(mfOpenDriver(), 1);
        mfConsole().mfClear();
        mnInvalidFrees = mfMemory().mfInvalidFreeCount();
    }
    void TearDown() override
    {
        CTexProcedure::mfClearAll();
        CCorvaneOpenTest::TearDown();
    }

    static std::vector<uint8_t> mfLevel0(STexPicD3D* pTex)
    {
        if (!pTex || pTex->mMips.Num() == 0)
            return {};
        const auto& Data = (*pTex->mMips(0))->mData;
        return std::vector<uint8_t>(Data.mpData, Data.mpData + Data.mnUse);
    }

    int mnInvalidFrees = 0;
};
}  // namespace

TEST_F(CCorvaneProcedureLayerTest, AWaterLayerUploadsChangingTexels)
{
    auto* pEffector = fCallSlot<SEffector*>(mpRenderer, 61, "Pool", -1, 1, 0);
    ASSERT_NE(pEffector, nullptr);
    SEfTexture& Stage = pEffector->mLayers[0].mStages[0];
    ASSERT_NE(Stage.mpProcedure, nullptr);
    EXPECT_EQ(Stage.mpProcedure->meType, PROC_Water);
    STexPicD3D* pTex = fD3DTex(Stage.mpTexture);
    ASSERT_NE(pTex, nullptr);
    EXPECT_STREQ(pTex->msFullName, "water/pool");
    ASSERT_TRUE(pTex->mpPalette && pTex->mpIndices);  // a procedure texture of slot 46
    EXPECT_EQ(pTex->mnWidth, POOL_SIZE);

    const int nSavedProcedures = r_TexProcedures.mnValue;
    r_TexProcedures.mnValue = 1;
    std::vector<uint8_t> Frames[2];
    for (int nFrame = 1; nFrame <= 6; ++nFrame)
    {
        gTime = nFrame / 16.0f;
        ASSERT_EQ(Stage.mfBindTexture(static_cast<int>(pEffector->mLayers[0].mnState), 0), 1);
        if (nFrame >= 5)
            Frames[nFrame - 5] = mfLevel0(pTex);
    }
    ASSERT_EQ(Frames[0].size(), size_t(POOL_SIZE * POOL_SIZE * 4));
    EXPECT_NE(Frames[0], Frames[1]);

    // With r_TexProcedures off the stage binds its texture as it stands.
    r_TexProcedures.mnValue = 0;
    for (int nFrame = 7; nFrame <= 8; ++nFrame)
    {
        gTime = nFrame / 16.0f;
        ASSERT_EQ(Stage.mfBindTexture(static_cast<int>(pEffector->mLayers[0].mnState), 0), 1);
        EXPECT_EQ(mfLevel0(pTex), Frames[1]) << nFrame;
    }
    r_TexProcedures.mnValue = nSavedProcedures;
    EXPECT_TRUE(mfConsole().mfTexts(eConsoleFatal).empty());
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), mnInvalidFrees);
}
