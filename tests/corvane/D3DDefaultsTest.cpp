// Device defaults of the set-up: the render states of the default word, the
// stage states with the mip filter the variables ask for, and the texture
// size limits.
#include <vector>

#include "Core/ImageResample.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "tests/corvane/CorvaneDeviceFixture.h"

namespace
{
// Each set-up starts with an empty device log.
class CD3DDefaultsTest : public CCorvaneDeviceTest
{
protected:
    int mfOpen(const char* szDriverName)
    {
        fStandinClearLog();
        return CCorvaneDeviceTest::mfOpen(szDriverName);
    }
};

struct SStateValue
{
    DWORD mnState;
    DWORD mnValue;
};

// The render states of the defaults, in the order they are set.
const SStateValue gDefaultStates[] = {
    {46, 0xBF000000},  // level-of-detail bias -0.5
    {D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_NONE},
    {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE},
    {D3DRENDERSTATE_SPECULARENABLE, FALSE},
    {D3DRENDERSTATE_DITHERENABLE, TRUE},
    {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
    {D3DRENDERSTATE_ZBIAS, 0},
    {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRENDERSTATE_FOGCOLOR, 0},
    {D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR},
    {D3DRENDERSTATE_ZWRITEENABLE, TRUE},
    {D3DRENDERSTATE_ZENABLE, D3DZB_FALSE},
    {D3DRENDERSTATE_ALPHAREF, 127},
    {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRENDERSTATE_FOGSTART, 0},
    {D3DRENDERSTATE_FOGEND, 0x477FFF00},  // 65535.0
    {D3DRENDERSTATE_CLIPPING, TRUE},
    {D3DRENDERSTATE_LIGHTING, FALSE},
    {D3DRENDERSTATE_EXTENTS, FALSE},
    {D3DRENDERSTATE_FOGENABLE, FALSE},
};

// The render states of the set-up from the level-of-detail bias on.
std::vector<std::pair<DWORD, DWORD>> fDefaultsSet()
{
    std::vector<std::pair<DWORD, DWORD>> States;
    bool bIn = false;
    for (const SStandinEvent& Event : fStandinLog().mEvents)
    {
        if (Event.meKind != SEV_RENDERSTATE)
            continue;
        bIn = bIn || Event.mnState == 46;
        if (bIn)
            States.emplace_back(Event.mnState, Event.mnValue);
    }
    return States;
}

int fColorOpWrites(DWORD nStage)
{
    int n = 0;
    for (const SStandinEvent& Event : fStandinLog().mEvents)
        n += Event.meKind == SEV_STAGESTATE && Event.mnStage == nStage && Event.mnState == D3DTSS_COLOROP;
    return n;
}
}  // namespace

TEST_F(CD3DDefaultsTest, RenderStatesMatchTheDefaultWord)
{
    ASSERT_EQ(mfOpen("Corvane"), 1);
    std::vector<std::pair<DWORD, DWORD>> Expected;
    for (const SStateValue& State : gDefaultStates)
        Expected.emplace_back(State.mnState, State.mnValue);
    EXPECT_EQ(fDefaultsSet(), Expected);
    EXPECT_EQ(mpRenderer->mnStateWord, STATE_WORD_DEFAULTS);
    // Blending and the alpha test are the device's own defaults: off.
    EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE], DWORD(FALSE));
    EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ALPHATESTENABLE], DWORD(FALSE));
}

TEST_F(CD3DDefaultsTest, StageStatesAndTheMipFilter)
{
    struct SCase
    {
        const char* mszMip;
        const char* mszTrilinear;
        DWORD mnMipFilter;
        int mbMipOn;
    };
    const SCase Cases[] = {
        {"0", "1", D3DTFP_NONE, 0},
        {"1", "0", D3DTFP_POINT, 1},
        {"1", "1", D3DTFP_LINEAR, 1},
    };
    for (const SCase& Case : Cases)
    {
        mfVars().mfSet("d3d_UseMipmapping", Case.mszMip);
        mfVars().mfSet("d3d_UseTrilinear", Case.mszTrilinear);
        ASSERT_EQ(mfOpen("Corvane"), 1);
        ASSERT_EQ(mpRenderer->mbMultitexture, 1);
        const SStandinLog& Log = fStandinLog();
        struct SStage
        {
            DWORD mnColorOp, mnArg2, mnAlphaOp, mnAlphaArg2, mnTexCoord;
        };
        const SStage Stages[] = {
            {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, 0},
            {D3DTOP_DISABLE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_CURRENT, 1},
        };
        for (DWORD s = 0; s < 2; ++s)
        {
            SCOPED_TRACE(testing::Message() << "mip " << Case.mszMip << " trilinear " << Case.mszTrilinear
                                            << " stage " << s);
            const DWORD* pStage = Log.mnStageStates[s];
            EXPECT_EQ(pStage[D3DTSS_COLOROP], Stages[s].mnColorOp);
            EXPECT_EQ(pStage[D3DTSS_COLORARG1], D3DTA_TEXTURE);
            EXPECT_EQ(pStage[D3DTSS_COLORARG2], Stages[s].mnArg2);
            EXPECT_EQ(pStage[D3DTSS_ALPHAOP], Stages[s].mnAlphaOp);
            EXPECT_EQ(pStage[D3DTSS_ALPHAARG1], D3DTA_TEXTURE);
            EXPECT_EQ(pStage[D3DTSS_ALPHAARG2], Stages[s].mnAlphaArg2);
            EXPECT_EQ(pStage[D3DTSS_TEXCOORDINDEX], Stages[s].mnTexCoord);
            EXPECT_EQ(pStage[D3DTSS_ADDRESS], DWORD(D3DTADDRESS_WRAP));
            EXPECT_EQ(pStage[D3DTSS_MAGFILTER], DWORD(D3DTFG_LINEAR));
            EXPECT_EQ(pStage[D3DTSS_MINFILTER], DWORD(D3DTFN_LINEAR));
            EXPECT_EQ(pStage[D3DTSS_MIPFILTER], Case.mnMipFilter);
            EXPECT_EQ(mpRenderer->mStageCache[s].mbMipFilter, Case.mbMipOn);
        }
        EXPECT_EQ(mpRenderer->mnTexEnvMode[0], 1);
        EXPECT_EQ(mpRenderer->mnTexEnvMode[1], 0);
        mpRenderer->mfClose(1);
    }
}

TEST_F(CD3DDefaultsTest, ColorOperationsAreWrittenOnlyWhenTheCacheDiffers)
{
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_EQ(fColorOpWrites(0), 1);
    EXPECT_EQ(fColorOpWrites(1), 1);
    mpRenderer->mfClose(1);

    // A second set-up of the same renderer finds the cache in step.
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_EQ(fColorOpWrites(0), 0);
    EXPECT_EQ(fColorOpWrites(1), 0);
    mpRenderer->mfClose(1);

    mpRenderer->mnTexEnvMode[1] = 4;
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_EQ(fColorOpWrites(0), 0);
    EXPECT_EQ(fColorOpWrites(1), 1);
    EXPECT_EQ(fStandinLog().mnStageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
}

TEST_F(CD3DDefaultsTest, SingleTextureDeviceSetsStageZeroOnly)
{
    mfVars().mfSet("r_UseMultitexture", "0");
    ASSERT_EQ(mfOpen("Corvane"), 1);
    EXPECT_EQ(mpRenderer->mbMultitexture, 0);
    EXPECT_EQ(fColorOpWrites(0), 1);
    for (const SStandinEvent& Event : fStandinLog().mEvents)
        EXPECT_FALSE(Event.meKind == SEV_STAGESTATE && Event.mnStage != 0) << Event.mnStage;
    EXPECT_EQ(mpRenderer->mnTexEnvMode[1], -1);
}

TEST_F(CD3DDefaultsTest, TextureSizeLimits)
{
    struct SCase
    {
        DWORD mnMinWidth, mnMinHeight, mnAspect;
        DWORD mnWantMinWidth, mnWantMinHeight, mnWantAspect;
    };
    const SCase Cases[] = {
        {1, 1, 2048, 4, 4, 2},
        {8, 16, 1, 8, 16, 1},
        {4, 2, 2, 4, 4, 2},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.mnMinWidth << "x" << Case.mnMinHeight << " " << Case.mnAspect);
        for (SStandinD3DDevice& Device : fStandinMachine().mAdapters[0].mDevices)
        {
            Device.mDesc.dwMinTextureWidth = Case.mnMinWidth;
            Device.mDesc.dwMinTextureHeight = Case.mnMinHeight;
            Device.mDesc.dwMaxTextureAspectRatio = Case.mnAspect;
        }
        gMaxTextureSize = 64;
        mpRenderer->mbNoNewSurfaces = 1;
        ASSERT_EQ(mfOpen("Corvane"), 1);
        EXPECT_EQ(mpRenderer->mDevDesc.dwMinTextureWidth, Case.mnWantMinWidth);
        EXPECT_EQ(mpRenderer->mDevDesc.dwMinTextureHeight, Case.mnWantMinHeight);
        EXPECT_EQ(mpRenderer->mDevDesc.dwMaxTextureAspectRatio, Case.mnWantAspect);
        EXPECT_EQ(mpRenderer->mbNoNewSurfaces, 0);
        EXPECT_EQ(gMaxTextureSize, 256);
        mpRenderer->mfClose(1);
    }
}
