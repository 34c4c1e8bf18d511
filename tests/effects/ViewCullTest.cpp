// The frustum of a view and the cull tests against it.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
// The tests build a view from global state, derive its four frustum planes and check spheres,
// boxes and curves against them, then the projection of a point to the screen. The fixture fills
// gCurView and gViewDef first, because mfSetupFrustum works from them; a test that changes the
// view has to call it again. Oriented boxes also depend on the last RotateForObject, which must
// come before the cull. Console variables and curve counters are global too, so tests put them
// back.
const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const float kZero[3] = {0, 0, 0};

// A view at the origin looking along +x (left +y, up +z).
class CViewCullTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mpRenderer = CTestRenderer::mfCreate();
        gCurView = SRenderView{};
        gCurView.mForward[0] = 1.0f;
        gCurView.mLeft[1] = 1.0f;
        gCurView.mUp[2] = 1.0f;
        gViewDef = SViewDef{};
        gViewDef.mfFovX = 90.0f;
        gViewDef.mfFovY = 90.0f;
        std::memcpy(gCurView.mTransform.mModelView, gIdentity4, sizeof(gIdentity4));
        RotateForObject(kZero, kIdentity);
        // With both fields of view at 90 degrees the planes stand at 45 degrees, which makes the
        // side planes y = x and y = -x; the cull cases below are worked out from that.
        mpRenderer->mfSetupFrustum();
    }
    void TearDown() override
    {
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    CTestRenderer* mpRenderer = nullptr;
};

// Forward is (1, 0, 0), so the dot product with a unit normal is just its x, and the arc cosine
// gives the angle. It holds only while the view looks along +x.
float fDegreesFromForward(const SPlane& Plane)
{
    return float(std::acos(Plane.mNormal.x) * 180.0 / 3.14159265358979);
}

TEST_F(CViewCullTest, FrustumPlanesTurnByWholeDegreesOfTheFieldOfView)
{
    gViewDef.mfFovX = 75.0f;  // (180 - 75) / 2 = 52.5: 52 whole degrees
    // (180 - 60) / 2 = 60, already whole, so nothing is dropped.
    gViewDef.mfFovY = 60.0f;
    gCurView.mOrigin[0] = 10.0f;
    mpRenderer->mfSetupFrustum();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(fDegreesFromForward(gFrustum[i]), 52.0f, 1e-3f);
        // Planes 0 and 1 turn sideways and have no z part; planes 2 and 3 turn up and down and
        // have no y part.
        EXPECT_NEAR(gFrustum[i].mNormal.z, 0.0f, 1e-6f);
        EXPECT_NEAR(fDegreesFromForward(gFrustum[2 + i]), 60.0f, 1e-3f);
        EXPECT_NEAR(gFrustum[2 + i].mNormal.y, 0.0f, 1e-6f);
    }
    // One plane to each side.
    EXPECT_NEAR(gFrustum[0].mNormal.y, -gFrustum[1].mNormal.y, 1e-6f);
    EXPECT_NEAR(gFrustum[2].mNormal.z, -gFrustum[3].mNormal.z, 1e-6f);
    for (const SPlane& Plane : gFrustum)
    {
        EXPECT_EQ(Plane.mnType, 5);
        // The distance is the normal dotted with the origin (10, 0, 0), so only x counts.
        EXPECT_NEAR(Plane.mfDist, Plane.mNormal.x * 10.0f, 1e-5f);
        // One bit for each negative component, x in bit 0: a normal of (0.8, -0.6, 0) gives 2.
        const int nSigns = (Plane.mNormal.x < 0) | (Plane.mNormal.y < 0) << 1 | (Plane.mNormal.z < 0) << 2;
        EXPECT_EQ(Plane.mnSignBits, nSigns);
    }
}

TEST_F(CViewCullTest, APortalViewWithPortalClippingAsksTheBackendForItsFrustum)
{
    gCurView.mbPortal = 1;
    r_PortalsClip.mnValue = 1;
    mpRenderer->mfClearCalls();
    mpRenderer->mfSetupFrustum();
    EXPECT_EQ(mpRenderer->mfCallCount(0), 1);
    r_PortalsClip.mnValue = 0;
    mpRenderer->mfSetupFrustum();
    // The count is not cleared in between, so still 1 means that the second setup did not ask the
    // backend.
    EXPECT_EQ(mpRenderer->mfCallCount(0), 1);
}

struct SSphereCase
{
    const char* mszName;
    float mCentre[3];
    float mfRadius;
    int mnResult;
};

TEST_F(CViewCullTest, SpheresAreInsideCrossingOrOutside)
{
    // The side plane through the origin at 45 degrees: y = x.
    const float fTouch = 10.0f / std::sqrt(2.0f);  // distance of (20, 10, 0) from y = x
    // (20, 10, 0) and (20, 30, 0) both lie 10 / sqrt(2), about 7.07, from y = x, on opposite
    // sides. A radius of just that distance counts as crossing; 0.01 less on the outer side no
    // longer reaches the plane.
    const SSphereCase kCases[] = {
        {"well inside", {100, 0, 0}, 10, CULL_INSIDE},
        {"touching a plane from inside", {20, 10, 0}, fTouch, CULL_CROSSING},
        {"across a plane", {20, 20, 0}, 1, CULL_CROSSING},
        {"just outside", {20, 30, 0}, fTouch - 0.01f, CULL_OUTSIDE},
        {"behind the eye", {-50, 0, 0}, 10, CULL_OUTSIDE},
    };
    for (const SSphereCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        EXPECT_EQ(CullSphere(Case.mCentre, Case.mfRadius), Case.mnResult);
    }
}

struct SBoxCase
{
    const char* mszName;
    float mOrigin[3];
    float mBounds[6];
    int mnOriented;
    int mnBox;  // CullBox of the same box placed in world space
};

TEST_F(CViewCullTest, BoxesAreCulledOnlyWhenAllCornersLieBehindOnePlane)
{
    // Around (50, 50) the corner (55, 45) is inside and (45, 55) outside, hence crossing. Around
    // (50, 70) even the nearest corner (55, 65) has y above x, so the whole box is out.
    const SBoxCase kCases[] = {
        {"inside", {100, 0, 0}, {-5, -5, -5, 5, 5, 5}, CULL_INSIDE, 0},
        {"across the side plane", {50, 50, 0}, {-5, -5, -5, 5, 5, 5}, CULL_CROSSING, 0},
        {"outside beside the view", {50, 70, 0}, {-5, -5, -5, 5, 5, 5}, CULL_OUTSIDE, 1},
        {"behind the eye", {-20, 0, 0}, {-5, -5, -5, 5, 5, 5}, CULL_OUTSIDE, 1},
        {"around the eye", {0, 0, 0}, {-5, -5, -5, 5, 5, 5}, CULL_CROSSING, 0},
    };
    for (const SBoxCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        // Places the object for CullOrientedBox, whose bounds are relative to it; CullBox takes
        // world coordinates instead.
        RotateForObject(Case.mOrigin, kIdentity);
        EXPECT_EQ(CullOrientedBox(Case.mBounds), Case.mnOriented);
        float Mins[3];
        float Maxs[3];
        for (int k = 0; k < 3; ++k)
        {
            // Without rotation, adding the origin is enough to bring the bounds into world space.
            Mins[k] = Case.mOrigin[k] + Case.mBounds[k];
            Maxs[k] = Case.mOrigin[k] + Case.mBounds[3 + k];
        }
        EXPECT_EQ(CullBox(Mins, Maxs), Case.mnBox);
    }
}

TEST_F(CViewCullTest, AnOrientedBoxTurnsWithItsObject)
{
    // A long thin box along the object's first axis reaches into the view;
    // with that axis turned upright it stays beside the view.
    const float kBounds[6] = {-40, -1, -1, 40, 1, 1};
    const float kOrigin[3] = {30, 35, 0};
    RotateForObject(kOrigin, kIdentity);
    // The box spans x -10 to 70 at y 34 to 36, so its far end has y below x and lies in the view.
    EXPECT_EQ(CullOrientedBox(kBounds), CULL_CROSSING);
    const float kTurned[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    RotateForObject(kOrigin, kTurned);
    // Now x spans only 29 to 31 while y is at least 34, so every corner is beyond y = x.
    EXPECT_EQ(CullOrientedBox(kBounds), CULL_OUTSIDE);
}

struct SCurveCase
{
    const char* mszName;
    float mCentre[3];
    float mfRadius;
    float mfHalf;  // of the box about the centre
    int mnCulled;
    int SCurveStats::*mpCounter;  // the page line it counts in
};

TEST_F(CViewCullTest, CurvesTestTheirSphereThenTheirBoxAndCountEachOutcome)
{
    // The centres of the last and the third row lie 7.07 from y = x, so a radius of 10 crosses it.
    // The box of half size 2 decides: around (60, 50) its worst corner (58, 52) is still inside,
    // around (50, 60) its best corner (52, 58) is still outside.
    const SCurveCase kCases[] = {
        {"sphere inside", {100, 0, 0}, 10, 5, 0, &SCurveStats::mnSphereIn},
        {"sphere outside", {-100, 0, 0}, 10, 5, 1, &SCurveStats::mnSphereOut},
        {"sphere across, box inside", {60, 50, 0}, 10, 2, 0, &SCurveStats::mnBoxIn},
        {"sphere across, box across", {50, 50, 0}, 10, 5, 0, &SCurveStats::mnBoxClip},
        {"sphere across, box outside", {50, 60, 0}, 10, 2, 1, &SCurveStats::mnBoxOut},
    };
    CRECurve Curve;
    for (const SCurveCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        // The counters add up over calls, so each row starts them from zero to expect exactly 1.
        fResetWorldElementStats();
        for (int k = 0; k < 3; ++k)
        {
            Curve.mCenter[k] = Case.mCentre[k];
            Curve.mMins[k] = Case.mCentre[k] - Case.mfHalf;
            Curve.mMaxs[k] = Case.mCentre[k] + Case.mfHalf;
        }
        Curve.mfRadius = Case.mfRadius;
        EXPECT_EQ(Curve.mfCull(0), Case.mnCulled);
        EXPECT_EQ(gCurveStats.*Case.mpCounter, 1);
        // Expected in every row, whether the curve is culled or kept.
        EXPECT_EQ(gCurveStats.mnOccluded, 1);
        // Only a crossing sphere leads on to the box test, so the three box rows also expect the
        // sphere's clip counter.
        const bool bAcross = Case.mpCounter != &SCurveStats::mnSphereIn && Case.mpCounter != &SCurveStats::mnSphereOut;
        EXPECT_EQ(gCurveStats.mnSphereClip, bAcross ? 1 : 0);
    }
    fResetWorldElementStats();
}

TEST_F(CViewCullTest, WithoutCullingEverythingCountsAsCrossingAndNoBoxIsCulled)
{
    r_NoCull.mnValue = 1;
    const float kFar[3] = {-500, 0, 0};
    const float kBounds[6] = {-1, -1, -1, 1, 1, 1};
    const float kMins[3] = {-501, -1, -1};
    const float kMaxs[3] = {-499, 1, 1};
    RotateForObject(kFar, kIdentity);
    EXPECT_EQ(CullSphere(kFar, 1.0f), CULL_CROSSING);
    EXPECT_EQ(CullOrientedBox(kBounds), CULL_CROSSING);
    // CullBox answers only culled or not, so here "not culled" is 0 rather than CULL_CROSSING.
    EXPECT_EQ(CullBox(kMins, kMaxs), 0);
    r_NoCull.mnValue = 0;
    // The same sphere is outside again, which shows that the variable alone changed the answer
    // above.
    EXPECT_EQ(CullSphere(kFar, 1.0f), CULL_OUTSIDE);
}

TEST_F(CViewCullTest, ProjectedPointsLandInViewportPixels)
{
    // Identity model-view; a projection that keeps x, y and sets w = 2.
    float Projection[16] = {};
    Projection[0] = 1.0f;
    Projection[5] = 1.0f;
    Projection[10] = 1.0f;
    Projection[15] = 2.0f;
    gCurView.mViewport[2] = 640;
    gCurView.mViewport[3] = 480;
    const float kPoint[3] = {1.0f, -1.0f, 0.5f};
    float Eye[4];
    float Clip[4];
    ProjectPoint(kPoint, gIdentity4, Projection, Eye, Clip);
    EXPECT_FLOAT_EQ(Clip[3], 2.0f);
    float Normalized[3];
    float Screen[3];
    ClipToScreen(Clip, nullptr, Normalized, Screen);
    EXPECT_FLOAT_EQ(Normalized[0], 0.5f);
    EXPECT_FLOAT_EQ(Normalized[1], -0.5f);
    EXPECT_FLOAT_EQ(Screen[0], 480.0f);  // (0.5 + 1) * 320 + 0.5, truncated
    // (-0.5 + 1) * 240 + 0.5 = 120.5, truncated to 120.
    EXPECT_FLOAT_EQ(Screen[1], 120.0f);
    // Depth is not plain z / w: with z = 0.5 and w = 2 it is 2.5 / 4.5, about 0.556.
    EXPECT_FLOAT_EQ(Screen[2], (0.5f + 2.0f) / (4.0f + 0.5f));
}
}  // namespace
