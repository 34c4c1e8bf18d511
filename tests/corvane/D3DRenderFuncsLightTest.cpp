// The bump-environment set-up of slot 82 and the dynamic-light pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/HostRecords.h"
#include "tests/corvane/D3DRenderFuncsTestFixture.h"

namespace
{
class D3DBumpEnvTest : public CD3DRenderFuncsTest
{
protected:
    // A bump layer of three stages, the second and third of textures B and
    // C, with multitexturing.
    SEfLayer& mfThreeStageBumpLayer()
    {
        mpRenderer->mbMultitexture = 1;
        mpRenderer->mbBumpEnv = 1;
        r_UseBumpmap.mnValue = 1;
        SEfLayer& Layer = mfUseKind(0);
        mfAddStage(Layer, 1, mpTexB);
        mfAddStage(Layer, 2, mpTexC);
        return Layer;
    }
};
using D3DDynLightTest = CD3DRenderFuncsTest;

float fStageFloat(DWORD nStage, D3DTEXTURESTAGESTATETYPE eState)
{
    float f;
    std::memcpy(&f, &fStandinLog().mnStageStates[nStage][eState], sizeof f);
    return f;
}

struct SBumpCase
{
    const char* mszName;
    int mnEval;
    float mLight[3];
    float m00, m01, m10, m11;
    float mfTolerance = 1e-5f;
};

TEST_F(D3DBumpEnvTest, MatrixFollowsTheBumpEvalMode)
{
    const float s45 = std::sqrt(0.5f);
    const SBumpCase Cases[] = {
        {"none", 0, {1, 0, 0}, 1, 0, 0, 1},
        {"light below", 1, {0, 0, -1}, 0, -1, 0, 1},  // yaw 0, pitch 270
        {"light above", 1, {0, 0, 1}, 0, 1, 0, 1},    // pitch 90
        {"light beside", 1, {0, 1, 0}, 1, 0, 1, 0},   // yaw 90, pitch 0
        {"eye", 2, {0, 0, 0}, s45, -s45, 0, 1},       // view angles 45, 0
        // A quarter period: sine 1, cosine 0, s = 1 x 0.5 + 0.25 (the tables
        // step 1/1023 of a period: entry 256 is a little past the quarter).
        {"wave", 3, {0, 0, 0}, 1, -0.75f, 0.75f, 0.25f, 2e-3f},
    };
    mpEffector->mBumpWave = {EWF_Sin, 0.25f, 0.5f, 0.25f, 0.0f, 0};
    mpRenderer->mbBumpEnv = 1;
    r_UseBumpmap.mnValue = 1;
    gViewDef.mAngles[0] = 45.0f;
    gViewDef.mAngles[1] = 0.0f;
    SEfLayer& Layer = mfUseKind(0);
    Layer.mStages[2].mnColorOp = ECO_Add;
    for (const SBumpCase& Case : Cases)
    {
        mpEffector->mnBumpEval = Case.mnEval;
        std::memcpy(gDiffuseLightDir, Case.mLight, sizeof gDiffuseLightDir);
        ASSERT_EQ(mpRenderer->mfSetupBumpEnv(1, &Layer, mpEffector), 1);
        EXPECT_NEAR(fStageFloat(1, D3DTSS_BUMPENVMAT00), Case.m00, Case.mfTolerance) << Case.mszName;
        EXPECT_NEAR(fStageFloat(1, D3DTSS_BUMPENVMAT01), Case.m01, Case.mfTolerance) << Case.mszName;
        EXPECT_NEAR(fStageFloat(1, D3DTSS_BUMPENVMAT10), Case.m10, Case.mfTolerance) << Case.mszName;
        EXPECT_NEAR(fStageFloat(1, D3DTSS_BUMPENVMAT11), Case.m11, Case.mfTolerance) << Case.mszName;
    }
    gViewDef.mAngles[0] = 0.0f;
}

TEST_F(D3DBumpEnvTest, SetUpAndRestoreTheThreeStages)
{
    mpRenderer->mbBumpEnv = 1;
    r_UseBumpmap.mnValue = 1;
    SEfLayer& Layer = mfUseKind(0);
    Layer.mStages[2].mnColorOp = ECO_Add;
    mpEffector->mfBumpScale = 0.0f;
    mpEffector->mfBumpOffset = 0.25f;
    ASSERT_EQ(mpRenderer->mfSetupBumpEnv(2, &Layer, mpEffector), 1);
    const auto& States = fStandinLog().mnStageStates;
    EXPECT_EQ(States[0][D3DTSS_COLOROP], DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(States[1][D3DTSS_COLOROP], DWORD(D3DTOP_BUMPENVMAP));
    EXPECT_EQ(States[1][D3DTSS_COLORARG1], D3DTA_TEXTURE);
    EXPECT_EQ(States[1][D3DTSS_COLORARG2], D3DTA_CURRENT);
    EXPECT_EQ(States[1][D3DTSS_TEXCOORDINDEX], 0u);
    EXPECT_FLOAT_EQ(fStageFloat(1, D3DTSS_BUMPENVLSCALE), 1.0f);
    EXPECT_FLOAT_EQ(fStageFloat(1, D3DTSS_BUMPENVLOFFSET), 0.25f);
    EXPECT_EQ(States[2][D3DTSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(States[2][D3DTSS_COLOROP], DWORD(D3DTOP_ADD));
    EXPECT_EQ(States[2][D3DTSS_COLORARG1], D3DTA_TEXTURE);
    EXPECT_EQ(States[2][D3DTSS_COLORARG2], D3DTA_CURRENT);

    ASSERT_EQ(mpRenderer->mfSetupBumpEnv(0, &Layer, mpEffector), 1);
    EXPECT_EQ(States[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(States[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(States[2][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(States[1][D3DTSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(mpRenderer->mnCurStage, 0);

    // Bump mapping off: nothing is set.
    r_UseBumpmap.mnValue = 0;
    fStandinClearLog();
    EXPECT_EQ(mpRenderer->mfSetupBumpEnv(1, &Layer, mpEffector), 0);
    EXPECT_TRUE(fStandinLog().mEvents.empty());
}

class CDynLightFixture : public CD3DRenderFuncsTest
{
protected:
    void SetUp() override
    {
        CD3DRenderFuncsTest::SetUp();
        mfUseBigBuffer();
        mfUseKind(0);
        std::memset(mLights, 0, sizeof mLights);
        for (int i = 0; i < 2; ++i)
        {
            mLights[i].mfRadius = 4.0f;
            mLights[i].mColor[0] = 1.0f;
            mLights[i].mColor[1] = 0.5f;
            gViewLights[i] = &mLights[i];
        }
        gNumViewLights = 2;
    }

    // A batch of nVerts vertices far from every light, then one triangle at
    // (x, 0, z) using the last three vertices.
    void mfFlushWithTriangle(int nVerts, float fX, float fZ, uint32_t nMask)
    {
        const float Corners[3][3] = {{fX, 0.0f, fZ}, {fX + 1.0f, 0.0f, fZ}, {fX + 2.0f, 1.0f, fZ}};
        mfFlushWithCorners(nVerts, Corners, nMask);
    }

    // The same with the triangle's three corners given.
    void mfFlushWithCorners(int nVerts, const float Corners[3][3], uint32_t nMask)
    {
        mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
        for (int i = 0; i < nVerts; ++i)
            gRBVerts[i] = {{1000.0f, 1000.0f, 0.0f}, 0};
        for (int n = 0; n < 3; ++n)
        {
            gRBVerts[nVerts - 3 + n] = {{Corners[n][0], Corners[n][1], Corners[n][2]}, 0};
            gRBIndices[n] = static_cast<uint16_t>(nVerts - 3 + n);
        }
        gRBNumVerts = nVerts;
        gRBNumIndices = 3;
        gRBLightMask = nMask;
        fStandinClearLog();
        mpRenderer->mfRB_End();
    }

    SDynLight mLights[2];
};

TEST_F(CDynLightFixture, LightPassReachesVerticesPastTheFirst1023)
{
    // A resident texture stands for the falloff dot (no data here).
    ASSERT_EQ(mpRenderer->mpDotTexture, nullptr);
    mpRenderer->mpDotTexture = mpTexC;
    mfFlushWithTriangle(1500, 0.0f, 0.0f, 1);
    mpRenderer->mpDotTexture = nullptr;
    const auto& Draws = fStandinLog().mDraws;
    ASSERT_EQ(Draws.size(), 2u);
    const SStandinDraw& Light = Draws[1];
    EXPECT_FALSE(Light.mbRejected);
    EXPECT_EQ(Light.mnFVF, DWORD(0x142));
    EXPECT_EQ(std::vector<WORD>(Light.mIndices.begin(), Light.mIndices.end()),
              (std::vector<WORD>{1497, 1498, 1499}));
    EXPECT_EQ(mpRenderer->mnStateWord, 0x102023u);
    // Vertex 1498 at (1, 0, 0): d = (-1, 0, 0), u = 0.25, v = 0.5, full colour.
    const float* p = Light.mfVertex(1498);
    DWORD nColor;
    std::memcpy(&nColor, &p[3], 4);
    EXPECT_EQ(nColor, 0xFFFF7F00u);
    EXPECT_FLOAT_EQ(p[4], 0.25f);
    EXPECT_FLOAT_EQ(p[5], 0.5f);
    // With the dot texture.
    IDirectDrawSurface7* pDrawn = Light.mpTextures[0];
    mpRenderer->mfBindTexture(mpTexC->mnBind, 0);
    EXPECT_NE(pDrawn, nullptr);
    EXPECT_EQ(pDrawn, fBound(0));
}

TEST_F(CDynLightFixture, LightsDrawOnlyWhatTheirSquareTouches)
{
    struct SCase
    {
        const char* mszName;
        float mfX, mfZ;
        uint32_t nMask;
        int mnLightDraws;
        DWORD mnColor;  // of the triangle's first vertex
    } Cases[] = {
        {"outside the square", 50.0f, 0.0f, 3, 0, 0},
        {"above the radius", 0.0f, -5.0f, 1, 1, 0xFF000000u},
        {"half way out", 0.0f, -3.0f, 1, 1, 0xFF7F3F00u},
        {"within half the radius", 0.0f, -1.5f, 1, 1, 0xFFFF7F00u},
        {"both lights", 0.0f, 0.0f, 3, 2, 0xFFFF7F00u},
        {"masked out", 0.0f, 0.0f, 0, 0, 0},
    };
    for (const SCase& Case : Cases)
    {
        mfFlushWithTriangle(30, Case.mfX, Case.mfZ, Case.nMask);
        const auto& Draws = fStandinLog().mDraws;
        ASSERT_EQ(int(Draws.size()), 1 + Case.mnLightDraws) << Case.mszName;
        if (!Case.mnLightDraws)
            continue;
        DWORD nColor;
        std::memcpy(&nColor, &Draws[1].mfVertex(27)[3], 4);
        EXPECT_EQ(nColor, Case.mnColor) << Case.mszName;
    }
    // The detail light is not drawn, nor a light without a radius.
    mLights[0].mnDetail = 1;
    mfFlushWithTriangle(30, 0.0f, 0.0f, 1);
    EXPECT_EQ(fStandinLog().mDraws.size(), 1u);
    mLights[0].mnDetail = 0;
    mLights[0].mfRadius = 0.0f;
    mfFlushWithTriangle(30, 0.0f, 0.0f, 1);
    EXPECT_EQ(fStandinLog().mDraws.size(), 1u);
}

// Every light of the view's list has its bit of the mask, the last of 32 too.
TEST_F(CDynLightFixture, TheLastOfThirtyTwoLightsIsDrawn)
{
    for (int i = 0; i < MAX_VIEW_LIGHTS; ++i)
        gViewLights[i] = &mLights[0];
    gNumViewLights = MAX_VIEW_LIGHTS;
    mfFlushWithTriangle(30, 0.0f, 0.0f, 1u << 31);
    std::fill(gViewLights, gViewLights + MAX_VIEW_LIGHTS, nullptr);
    EXPECT_EQ(fStandinLog().mDraws.size(), 2u);
}

// A triangle is left out only when its three corners lie beyond one and the
// same side of the light's square (u = x / -4 + 0.5, v = y / -4 + 0.5 for
// the light at the origin with radius 4).
TEST_F(CDynLightFixture, TrianglesAreLeftOutOnlyBeyondOneSideOfTheSquare)
{
    struct SCase
    {
        const char* mszName;
        float mCorners[3][3];
        bool mbDrawn;
    } Cases[] = {
        {"all beyond u 0", {{5, 0, 0}, {5, 1, 0}, {6, 0, 0}}, false},
        {"all beyond u 1", {{-5, 0, 0}, {-5, 1, 0}, {-6, 0, 0}}, false},
        {"all beyond v 0", {{0, 5, 0}, {1, 5, 0}, {0, 6, 0}}, false},
        {"all beyond v 1", {{0, -5, 0}, {1, -5, 0}, {0, -6, 0}}, false},
        {"two beyond u 0, one inside", {{5, 0, 0}, {5, 1, 0}, {0, 0, 0}}, true},
        {"one inside, two beyond v 1", {{0, 0, 0}, {0, -5, 0}, {1, -5, 0}}, true},
        // u < 0 and v < 0 at corners of a triangle over the square's corner.
        {"beyond u 0, beyond v 0, beyond both", {{4, -1.6f, 0}, {-1.6f, 4, 0}, {4, 4, 0}}, true},
        {"beyond u 1, beyond v 1, beyond both", {{-4, 1.6f, 0}, {1.6f, -4, 0}, {-4, -4, 0}}, true},
        {"across the square from beyond u 0 to beyond u 1", {{5, 0, 0}, {-5, 0, 0}, {-5, 1, 0}}, true},
        {"across the square from beyond v 0 to beyond v 1", {{0, 5, 0}, {0, -5, 0}, {1, -5, 0}}, true},
    };
    for (const SCase& Case : Cases)
    {
        mfFlushWithCorners(30, Case.mCorners, 1);
        EXPECT_EQ(fStandinLog().mDraws.size(), Case.mbDrawn ? 2u : 1u) << Case.mszName;
    }
}

TEST_F(CDynLightFixture, LongSelectionsAreDrawnInSeveralParts)
{
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    constexpr int TRIS = 1500;
    mfAppendTriangle(-1.0f);
    for (int n = 3; n < 3 * TRIS; ++n)
        gRBIndices[n] = static_cast<uint16_t>(n % 3);
    gRBNumIndices = 3 * TRIS;
    gRBLightMask = 1;
    fStandinClearLog();
    mpRenderer->mfRB_End();
    const auto& Draws = fStandinLog().mDraws;
    ASSERT_EQ(Draws.size(), 3u);
    EXPECT_EQ(Draws[1].mIndices.size() + Draws[2].mIndices.size(), size_t(3 * TRIS));
    EXPECT_FALSE(Draws[1].mbRejected || Draws[2].mbRejected);
    EXPECT_EQ(Draws[2].mIndices.size(), size_t(3 * (TRIS - 1022)));
}

TEST_F(D3DBumpEnvTest, BumpLayerDrawsThreeStagesThenRestores)
{
    SEfLayer& Layer = mfThreeStageBumpLayer();
    Layer.mStages[2].meTCSource = ETC_Texture;
    mfFlush();
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    const SStandinDraw& Draw = fStandinLog().mDraws[0];
    EXPECT_EQ(Draw.mnFVF, DWORD(0x242));
    EXPECT_NE(Draw.mpTextures[0], nullptr);
    EXPECT_NE(Draw.mpTextures[2], nullptr);
    EXPECT_EQ(fStageSets(1, D3DTSS_COLOROP).front(), DWORD(D3DTOP_BUMPENVMAP));
    EXPECT_EQ(fStandinLog().mnStageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(mpRenderer->mnCurStage, 0);
}

// The draw's second coordinate set is the third stage's, whatever the bump
// stage's are: here the base and bump stages take the texture's (u 0.25),
// the third the lightmap's (u 0.75).
TEST_F(D3DBumpEnvTest, BumpLayerDrawsTheThirdStagesCoordinatesSecond)
{
    SEfLayer& Layer = mfThreeStageBumpLayer();
    Layer.mStages[1].meTCSource = ETC_Texture;
    mfFlush();
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    const SStandinDraw& Draw = fStandinLog().mDraws[0];
    ASSERT_EQ(Draw.mnFVF, DWORD(0x242));
    // x y z colour, u v of the first set, u v of the second.
    EXPECT_FLOAT_EQ(Draw.mfVertex(1)[4], 0.25f);
    EXPECT_FLOAT_EQ(Draw.mfVertex(1)[6], 0.75f);
}
}  // namespace
