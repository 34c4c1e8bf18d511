// Lighting of the view: the light grid lookup, dynamic lights reaching the
// surfaces they touch, light styles queued for the stage binder, and the
// object transforms the evaluators read.
#include <cmath>
#include <cstring>
#include <vector>

#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/scene/ViewTestWorld.h"

namespace
{
const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// A lightmap manager that only has to exist: the light-style refresh is its
// member but uses none of its state.
class CIdleLight : public CLight
{
public:
    void mfUploadBlock(unsigned char*) override {}
    void mfBeginBuild(void*) override {}
    void mfEndBuild() override {}
    int mfUpdateBlock(int, int, SSurfaceLightStyle*) override { return 0; }
};

class CViewLightingTest : public CViewTest
{
protected:
    void SetUp() override
    {
        CViewTest::SetUp();
        mfBuildCorridor();
        mpSavedLight = gLight;
        gLight = &mIdle;
        std::memset(gDynLightLists, 0, sizeof(gDynLightLists));
    }
    void TearDown() override
    {
        std::memset(gDynLightLists, 0, sizeof(gDynLightLists));
        gLight = mpSavedLight;
        mpWorld->mGridPoints.Free();
        CViewTest::TearDown();
    }

    // A grid of 3 x 2 x 1 points 100 units apart from the origin; point i
    // has ambient (10 i + 10, 20, 30), directed (40, 50, 60 + i), straight up.
    void mfSetGrid()
    {
        CModelBsp& W = *mpWorld;
        W.mGridPoints = TArray<SWorldGridPoint>(6);
        for (int i = 0; i < 6; ++i)
        {
            SWorldGridPoint& P = W.mGridPoints.mpData[i];
            const uint8_t kPoint[8] = {uint8_t(10 * i + 10), 20, 30, 40, 50, uint8_t(60 + i), 0, 0};
            std::memcpy(&P, kPoint, sizeof(kPoint));
        }
        W.mnNumGridPoints = 6;
        const int kBounds[3] = {3, 2, 1};
        for (int k = 0; k < 3; ++k)
        {
            W.mGridOrigin[k] = 0.0f;
            W.mGridSize[k] = 100.0f;
            W.mGridInvSize[k] = 0.01f;
            W.mGridBounds[k] = kBounds[k];
        }
    }

    CIdleLight mIdle;
    CLight* mpSavedLight = nullptr;
};

struct SGridCase
{
    const char* mszName;
    float mPoint[3];
    float mfAmbientRed;  // before the ambient scale and the floor of 32
};

TEST_F(CViewLightingTest, TheGridGivesItsPointsAndInterpolatesBetweenThem)
{
    mfSetGrid();
    const float fScale = r_AmbientLightScale.mfValue;
    const SGridCase kCases[] = {
        {"on point 1", {100, 0, 0}, 20},
        {"half way between points 0 and 1", {50, 0, 0}, 15},
        {"a quarter of the way along y from point 1", {100, 25, 0}, 0.75f * 20 + 0.25f * 50},
        {"beyond the last point along x: the last cell, no step", {250, 0, 0}, 30},
        {"below the start: cell 0, stepping by its own fraction", {-25, 0, 0}, 0.25f * 10 + 0.75f * 20},
    };
    for (const SGridCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        mpRenderer->mfLightForPoint(Case.mPoint);
        EXPECT_NEAR(gAmbientColor[0], Case.mfAmbientRed * fScale + 32.0f, 1e-3f);
        EXPECT_NEAR(gAmbientColor[1], 20 * fScale + 32.0f, 1e-3f);
        EXPECT_NEAR(gDirectedColor[0], 40.0f * r_DirectLightScale.mfValue, 1e-3f);
        EXPECT_EQ(gAmbientPacked.mC[0], uint8_t(int(gAmbientColor[0])));
        EXPECT_EQ(gAmbientPacked.mC[3], 255);
        // Latitude 0 points straight up.
        EXPECT_NEAR(gDiffuseLightWorld[2], 1.0f, 1e-5f);
    }

    // A grid with an axis of no points is no grid (no index -1).
    mpWorld->mGridBounds[1] = 0;
    mpRenderer->mfLightForPoint(kCases[0].mPoint);
    EXPECT_FLOAT_EQ(gAmbientColor[0], 182.0f);
    mpWorld->mGridBounds[1] = 2;

    // A dark point is left out and the others are weighted up again.
    std::memset(&mpWorld->mGridPoints.mpData[1], 0, sizeof(SWorldGridPoint));
    const float kHalfWay[3] = {50, 0, 0};
    mpRenderer->mfLightForPoint(kHalfWay);
    EXPECT_NEAR(gAmbientColor[0], 10 * fScale + 32.0f, 1e-3f);
    mfExpectNoFatal();
}

TEST_F(CViewLightingTest, WithoutAGridAndWithNearLightsTheFixedValuesHold)
{
    const float kPoint[3] = {100, 0, 0};
    mpRenderer->mfLightForPoint(kPoint);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(gAmbientColor[k], 182.0f);
        EXPECT_FLOAT_EQ(gDirectedColor[k], 150.0f);
    }
    // A light 4 units away counts as 16 away: 16 r^2 / 16^2 of its colour.
    SDynLight Light = {};
    Light.mOrigin[0] = 104.0f;
    Light.mColor[0] = 1.0f;
    Light.mfRadius = 16.0f;
    gViewLights[0] = &Light;
    gNumViewLights = 1;
    mpRenderer->mfLightForPoint(kPoint);
    EXPECT_FLOAT_EQ(gDirectedColor[0], 150.0f + 16.0f);
    EXPECT_FLOAT_EQ(gDirectedColor[1], 150.0f);
    gNumViewLights = 0;
    mfExpectNoFatal();
}

TEST_F(CViewLightingTest, AnObjectIsLitWithItsOwnLookupWhateverTheOrder)
{
    mfSetGrid();
    // Point 0 lights from +x (latitude a quarter turn, longitude 0).
    mpWorld->mGridPoints.mpData[0].mDirection[0] = 64;
    const float kOrigin[3] = {0, 0, 0};
    const float kTurned[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const float kUp[3] = {0, 0, 150};
    mpRenderer->mfLightForPoint(kUp);  // a lookup lit from straight up
    RotateForObject(kOrigin, kTurned);
    mpRenderer->mfLightForPoint(kOrigin);
    // World +x is the object's -y (the sine table is 1024 steps a turn).
    EXPECT_NEAR(gDiffuseLightDir[0], 0.0f, 1e-2f);
    EXPECT_NEAR(gDiffuseLightDir[1], -1.0f, 1e-2f);
    EXPECT_NEAR(gDiffuseLightDir[2], 0.0f, 1e-2f);
    mfExpectNoFatal();
}

TEST_F(CViewLightingTest, ObjectTransformsCarryTheEyeAndTheLightsIntoObjectSpace)
{
    mfFrame(fViewAt(100, 0, 0, 0));
    SDynLight Light = {};
    Light.mOrigin[0] = 110.0f;
    Light.mOrigin[1] = 20.0f;
    gViewLights[0] = &Light;
    gNumViewLights = 1;
    const float kOrigin[3] = {110, 0, 0};
    const float kTurned[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    gLightVector[0] = 1.0f;
    gLightVector[1] = gLightVector[2] = 0.0f;
    RotateForObject(kOrigin, kTurned);
    EXPECT_NEAR(gViewOrigin[0], 0.0f, 1e-4f);
    EXPECT_NEAR(gViewOrigin[1], 10.0f, 1e-4f);  // the eye, 10 units along world -x
    EXPECT_NEAR(gSpecularLightDir[1], -1.0f, 1e-5f);
    TransformDLights();
    EXPECT_EQ(gNumActiveDLights, 1);
    EXPECT_NEAR(Light.mObjOrigin[0], 20.0f, 1e-4f);
    EXPECT_NEAR(Light.mObjOrigin[1], 0.0f, 1e-4f);
    TransformDLightsIdentity();
    EXPECT_NEAR(Light.mObjOrigin[0], 110.0f, 1e-4f);
    // Model-view: the object's origin lands where the view puts world (110, 0, 0).
    EXPECT_NEAR(gModelViewMatrix[12], gCurView.mTransform.mModelView[12] + 110.0f * gCurView.mTransform.mModelView[0], 1e-3f);
    gNumViewLights = 0;
    mfExpectNoFatal();
}

TEST_F(CViewLightingTest, OnlyTheLightsThatReachAWallAreMarkedOnIt)
{
    // Host lights near room 0's wall at x = 190: one reaches its plane, one
    // stops short of it.
    SDynLight Lights[2] = {};
    Lights[0].mOrigin[0] = 170.0f;
    Lights[0].mfRadius = 30.0f;
    Lights[1].mOrigin[0] = 100.0f;
    Lights[1].mfRadius = 30.0f;
    SViewDef View = fViewAt(100, 0, 0, 0);
    View.mnNumLights = 2;
    View.mpLights = Lights;
    mfFrame(View);
    const CREPoly* pWall = static_cast<const CREPoly*>(mpWorld->mSurfaces.mpData[0].mpElement);
    EXPECT_EQ(pWall->mnDLightMask, 0x1u);
    const CREPoly* pFar = static_cast<const CREPoly*>(mpWorld->mSurfaces.mpData[1].mpElement);
    EXPECT_EQ(pFar->mnDLightMask, 0x0u);
    // The lit wall's item carries the light bit, the other does not.
    for (const SRendItem& Item : mpRenderer->mViews[0].mItems)
        EXPECT_EQ(Item.mnSortKey & 1, Item.mpElement == pWall ? 1u : 0u);

    // With detail texturing the driver's detail light follows the host's, at
    // the eye with r_DetailDistance as its radius, while there is room.
    r_DetailTextures.mnValue = 1;
    mpRenderer->mbDetailTextures = 1;
    mfFrame(View);
    ASSERT_EQ(gNumViewLights, 3);
    EXPECT_NE(gViewLights[2]->mnDetail, 0);
    EXPECT_FLOAT_EQ(gViewLights[2]->mOrigin[0], 100.0f);
    EXPECT_FLOAT_EQ(gViewLights[2]->mfRadius, r_DetailDistance.mfValue);

    // Forty host lights: the view uses the first 32 and no detail light.
    std::vector<SDynLight> Many(40);
    View.mnNumLights = 40;
    View.mpLights = Many.data();
    mfFrame(View);
    EXPECT_EQ(gNumViewLights, 32);
    EXPECT_EQ(gViewLights[31], &Many[31]);
    r_DetailTextures.mnValue = 0;
    mpRenderer->mbDetailTextures = 0;
    mfExpectNoFatal();
}

TEST_F(CViewLightingTest, ChangedLightStylesReachTheStageBinderOnce)
{
    // Room 0's wall has two light styles on lightmap block 3: 2 and 200.
    SSurfaceLightStyle Styles[2] = {};
    Styles[0].mnStyle = 2;
    Styles[1].mnStyle = 200;
    SWorldSurface& Wall = mpWorld->mSurfaces.mpData[0];
    Wall.mpLightStyles = Styles;
    Wall.mnNumLightStyles = 2;
    Wall.mnLightmap = 3;
    std::vector<SLightStyleValue> Values(256);
    Values[2].mColor[0] = 0.5f;
    Values[200].mColor[1] = 0.25f;
    SViewDef View = fViewAt(100, 0, 0, 0);
    View.mpLightStyles = Values.data();

    mfFrame(View);
    ASSERT_EQ(gDynLightLists[3], &Styles[1]);
    EXPECT_EQ(Styles[1].mpNext, &Styles[0]);
    EXPECT_EQ(Styles[0].mpNext, nullptr);
    EXPECT_FLOAT_EQ(Styles[0].mfRed, 0.5f);
    EXPECT_FLOAT_EQ(Styles[1].mfGreen, 0.25f);

    // The binder takes the list; unchanged styles are not queued again.
    gDynLightLists[3] = nullptr;
    mfFrame(View);
    EXPECT_EQ(gDynLightLists[3], nullptr);

    // A changed style string queues its new colour; switched-off styles
    // (below 128 with r_NoLightStyles) keep theirs.
    Values[2].mColor[0] = 1.0f;
    Values[200].mColor[1] = 0.75f;
    r_NoLightStyles.mnValue = 1;
    mfFrame(View);
    r_NoLightStyles.mnValue = 0;
    EXPECT_EQ(gDynLightLists[3], &Styles[1]);
    EXPECT_EQ(Styles[1].mpNext, nullptr);
    EXPECT_FLOAT_EQ(Styles[1].mfGreen, 0.75f);
    EXPECT_FLOAT_EQ(Styles[0].mfRed, 0.5f);

    // A record still waiting is not linked again: the list stays a list.
    Values[200].mColor[1] = 0.5f;
    mfFrame(View);
    EXPECT_EQ(gDynLightLists[3], &Styles[0]);
    EXPECT_EQ(Styles[0].mpNext, &Styles[1]);
    EXPECT_EQ(Styles[1].mpNext, nullptr);
    Wall.mpLightStyles = nullptr;
    Wall.mnNumLightStyles = 0;
    mfExpectNoFatal();
}

TEST_F(CViewLightingTest, TheViewLightLevelFollowsTheDirectedLight)
{
    SViewDef View = fViewAt(100, 0, 0, 0);
    mfFrame(View);
    // No grid: directed (150, 150, 150), so the blue rule: 150 * 150.
    EXPECT_FLOAT_EQ(r_LightLevel.mfValue, 150.0f * 150.0f);
    r_LightLevel.mfValue = -1.0f;
    View.mnFlags = VDF_NOWORLD;
    mfFrame(View);
    EXPECT_FLOAT_EQ(r_LightLevel.mfValue, -1.0f);
    r_LightLevel.mfValue = 0.0f;
    mfExpectNoFatal();
}
}  // namespace
