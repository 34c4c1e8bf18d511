// The export and the renderer object: through the built library as the host
// loads it, and in-process where the driver's own globals can be compared.
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/corvane/CorvaneDriverCheck.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

namespace
{
class CCorvaneExportTest : public CHostTest
{
protected:
    void TearDown() override
    {
        delete static_cast<CLightD3D*>(gLight);
        gLight = nullptr;
        CHostTest::TearDown();
    }
};
}  // namespace

TEST_F(CCorvaneExportTest, HostLoadsTheLibraryAndDeletesTheRenderer)
{
    fCheckCorvaneLibraryLife(mfHost());
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}

TEST_F(CCorvaneExportTest, OutputsAreTheDriverRegistriesAndTextureTable)
{
    gTextures[0] = reinterpret_cast<STexPic*>(&gNumTextures);
    gNumTextures = 5;
    SRenderHostTable& Table = mfHost().mfTable();
    CRender3D* pRenderer = PackageRenderConstructor(7, 9, &Table);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pRenderer, gRenderer);
    EXPECT_EQ(static_cast<CRender3D*>(gRenderD3D), pRenderer);
    EXPECT_EQ(gRenderType, 3);
    EXPECT_EQ(gSwapRB, 1);
    EXPECT_NE(gLight, nullptr);
    EXPECT_EQ(gTextures[0], nullptr);
    EXPECT_EQ(gNumTextures, 0);
    EXPECT_EQ(Table.mpfModelIndexForName, &CModel::mfIndexForName);
    EXPECT_EQ(Table.mppModels, &CModel::mModels.mpData);
    EXPECT_EQ(Table.mpnModels, &CModel::mModels.mnUse);
    EXPECT_EQ(Table.mpTextures, static_cast<void*>(gTextures));
    EXPECT_EQ(Table.mppEffectors, &gEffectors.mpData);
    EXPECT_EQ(Table.mpnEffectors, &gEffectors.mnUse);
    EXPECT_EQ(gHost.mMemory, Table.mMemory);
    pRenderer->mfDestroy(1);
}

TEST_F(CCorvaneExportTest, RendererIsZeroButForItsConstructor)
{
    gFrameCounter = 77;
    auto* pRenderer = static_cast<CRender3DD3D*>(PackageRenderConstructor(0, 0, &mfHost().mfTable()));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pRenderer->mbOpened, 0);
    EXPECT_EQ(pRenderer->mnViewCluster, -1);
    EXPECT_EQ(gFrameCounter, 1);
    for (int nMode : pRenderer->mnTexEnvMode)
        EXPECT_EQ(nMode, -1);
    EXPECT_EQ(pRenderer->mpLogFile, nullptr);
    EXPECT_EQ(pRenderer->mDirectDraw7, nullptr);
    EXPECT_EQ(pRenderer->mhWnd, nullptr);
    EXPECT_EQ(pRenderer->mfIsHWGamma(), 0);
    EXPECT_EQ(pRenderer->mfIsMultitexture(), 0);
    EXPECT_EQ(pRenderer->mfIsBumpmap(), 0);
    EXPECT_EQ(pRenderer->mfGetGammaTable(), pRenderer->mGammaTable);
    const unsigned char* pIntensity = pRenderer->mfGetIntensityTable();
    EXPECT_EQ(pIntensity, pRenderer->mIntensityTable);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(pIntensity[i], 0) << i;
    pRenderer->mfDestroy(1);
}

TEST_F(CCorvaneExportTest, SecondExportMakesNewObjectsAndRegistersAgain)
{
    CRender3D* pFirst = PackageRenderConstructor(0, 0, &mfHost().mfTable());
    ASSERT_NE(pFirst, nullptr);
    pFirst->mfDestroy(1);
    mfVars().mfClearLogs();
    gTextures[0] = reinterpret_cast<STexPic*>(&gNumTextures);

    CRender3D* pSecond = PackageRenderConstructor(0, 0, &mfHost().mfTable());
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(gTextures[0], nullptr);
    fExpectCorvaneVarOrder(mfVars().mfRegisterLog());
    // The first manager was given back: the second renderer and manager
    // live, with the bucket array of each pixel format's pool map.
    EXPECT_EQ(mfMemory().mfLiveSince(mnMark), 2 + NUM_PIXEL_FORMATS);
    EXPECT_EQ(mfMemory().mfLiveCount("HashMapHash"), NUM_PIXEL_FORMATS);
    EXPECT_EQ(mfMemory().mfLiveCount("new CRender3DD3D"), 1);
    pSecond->mfDestroy(1);
}

TEST_F(CCorvaneExportTest, FailedRendererAllocationStillFinishesTheExport)
{
    mfMemory().mfFailNext(1);
    SRenderHostTable& Table = mfHost().mfTable();
    EXPECT_EQ(PackageRenderConstructor(0, 0, &Table), nullptr);
    EXPECT_EQ(gRenderer, nullptr);
    EXPECT_EQ(mfVars().mfRegisteredCount(), 0);
    EXPECT_EQ(gRenderType, 3);
    EXPECT_NE(gLight, nullptr);
    EXPECT_EQ(Table.mpTextures, static_cast<void*>(gTextures));
    EXPECT_EQ(gSwapRB, 1);
}

TEST_F(CCorvaneExportTest, VariablesCarryTheirDefaultsAndFlags)
{
    struct SCase
    {
        const SConsoleVar* mpVar;
        const char* mszDefault;
        uint32_t mnFlags;
    };
    const SCase Cases[] = {
        {&d3d_Log, "0", 0},          {&d3d_Round_Down, "0", 0x10},
        {&d3d_SquareTextures, "1", 0x10}, {&d3d_RB_Verts, "2048", 0x20},
        {&d3d_RB_Tris, "4096", 0x20}, {&d3d_DecalOffset, "15", 0},
        {&d3d_DeviceIID, "HAL", 0},  {&d3d_3DFXAllowWindow, "1", 0},
        {&d3d_UseAlphaPalettes, "1", 0}, {&d3d_UseMipmapping, "1", 0},
    };
    for (const SCase& Case : Cases)
    {
        EXPECT_STREQ(Case.mpVar->mszDefault, Case.mszDefault) << Case.mpVar->mszName;
        EXPECT_EQ(Case.mpVar->mnFlags & ~CVF_MODIFIED, Case.mnFlags) << Case.mpVar->mszName;
    }
    for (int i = 0; i < NUM_D3D_VARS; ++i)
        EXPECT_STREQ(gD3DVars[i]->mszName, CORVANE_VAR_NAMES[i]);
}
