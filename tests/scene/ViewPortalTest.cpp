// Mirrors and portals of a view: the nested view through a mirror, the
// grouping of portal surfaces, and the nesting limit.
#include <cmath>
#include <vector>

#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/scene/ViewTestWorld.h"

namespace
{
class CViewPortalTest : public CViewTest
{
protected:
    void SetUp() override
    {
        CViewTest::SetUp();
        mfBuildCorridor();
        mpMirror = mfEffector(ESORT_Portal);
    }

    // Room 1's wall across the corridor at x = 390 becomes a mirror.
    void mfMirrorWallOfRoom1() { mpWorld->mSurfaces.mpData[1].mpEffector = mpMirror; }

    SEffector* mpMirror = nullptr;
};

TEST_F(CViewPortalTest, AMirrorInViewIsRenderedFromTheReflectedCamera)
{
    mfMirrorWallOfRoom1();
    mfFrame(fViewAt(100, 0, 0, 0));
    ASSERT_EQ(mpRenderer->mViews.size(), 2u);
    const SViewItems& Main = mpRenderer->mViews[0];
    const SViewItems& Nested = mpRenderer->mViews[1];
    EXPECT_EQ(Main.mnLevel, 0);
    EXPECT_EQ(Nested.mnLevel, 1);

    // The reflection in x = 390 as a row-vector matrix, applied before the
    // main view's matrix, gives the nested view's matrix.
    const float kReflect[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 780, 0, 0, 1};
    float Expected[16];
    Mat4Multiply(Main.mView.mTransform.mModelView, kReflect, Expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(Nested.mView.mTransform.mModelView[i], Expected[i], 1e-3f) << i;
    EXPECT_NEAR(Nested.mView.mOrigin[0], 680.0f, 1e-3f);
    EXPECT_EQ(Nested.mView.mbMirror, 1);
    // Visibility is taken just in front of the mirror: room 1.
    EXPECT_NEAR(Nested.mView.mVisOrigin[0], 100.0f + 0.499f * 580.0f, 1e-2f);

    // The mirror is one portal of one surface; inside its own view it is no
    // portal again, and every surface is submitted once per view.
    ASSERT_EQ(mpRenderer->mPortals.size(), 1u);
    EXPECT_EQ(mpRenderer->mPortals[0].mnNumSurfaces, 1);
    EXPECT_EQ(mpRenderer->mPortals[0].mnObject, -1);
    EXPECT_EQ(mpRenderer->mPortals[0].mpPlane, mpWorld->mSurfaces.mpData[1].mpPlane);
    EXPECT_EQ(mfSurfaces(Main.mItems), (std::vector<int>{0, 1}));
    EXPECT_EQ(mfSurfaces(Nested.mItems), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mpRenderer->mnPortalsMet, 1);
    EXPECT_EQ(mpRenderer->mnPortalsPending, 1);
    EXPECT_EQ(mpRenderer->mnPortalLevel, 0);
    // The main view is back in place after the nested one.
    EXPECT_NEAR(gCurView.mOrigin[0], 100.0f, 1e-6f);
    mfExpectNoFatal();
}

// The mirrored camera sees the sun object too and would take the frame's
// sun from its own origin: after the nested view the main view's holds.
TEST_F(CViewPortalTest, TheFramesSunIsTheMainViewsAfterAMirror)
{
    mfMirrorWallOfRoom1();
    CCObject Sun = {};
    Sun.mnFlags = COF_SUN;
    Sun.mOrigin[0] = 4000.0f;
    Sun.mOrigin[1] = 1000.0f;
    CCObject* Objects[] = {&Sun};
    SViewDef View = fViewAt(100, 0, 0, 0);
    View.mnNumObjects = 1;
    View.mppObjects = Objects;
    mfFrame(View);
    ASSERT_EQ(mpRenderer->mViews.size(), 2u) << "the mirror's view was drawn";
    EXPECT_FLOAT_EQ(gSunOrigin[0], 4100.0f);
    EXPECT_FLOAT_EQ(gSunOrigin[1], 1000.0f);
    EXPECT_FLOAT_EQ(gSunOrigin[2], 2000.0f);
    const float fLength = std::sqrt(4100.0f * 4100.0f + 1000.0f * 1000.0f + 2000.0f * 2000.0f);
    EXPECT_NEAR(gLightVector[0], 4100.0f / fLength, 1e-3f);
    EXPECT_NEAR(gLightVector[1], 1000.0f / fLength, 1e-3f);
    EXPECT_NEAR(gLightVector[2], 2000.0f / fLength, 1e-3f);
    mfExpectNoFatal();
}

TEST_F(CViewPortalTest, MirrorSurfacesOfOnePlaneMakeOnePortal)
{
    mfMirrorWallOfRoom1();
    CREPoly* pSecond = mfWall(390.0f, 20.0f);
    const int nSecond = mfAddSurface(1, pSecond, mpMirror);
    // The second piece shares the first one's world plane.
    mpWorld->mSurfaces.mpData[nSecond].mpPlane = mpWorld->mSurfaces.mpData[1].mpPlane;
    mfFrame(fViewAt(100, 0, 0, 0));
    ASSERT_EQ(mpRenderer->mPortals.size(), 1u);
    EXPECT_EQ(mpRenderer->mPortals[0].mnNumSurfaces, 2);
    mfExpectNoFatal();
}

struct SNestingCase
{
    const char* mszName;
    int mbRecursive;
    int mnWarpZones;  // slot 80 calls
    int mnDeepest;
};

TEST_F(CViewPortalTest, FacingMirrorsNestThreeDeepOnlyWhenRecursive)
{
    // Two mirrors facing each other across room 1.
    mfMirrorWallOfRoom1();
    CREPoly* pFacing = mfWall(210.0f);
    pFacing->mPlane.mNormal.mfSet(1, 0, 0);
    pFacing->mPlane.mfDist = 210.0f;
    mfAddSurface(1, pFacing, mpMirror);
    // Leaves are not clipped, so that every nested view sees the other mirror.
    r_NoCull.mnValue = 1;
    const SNestingCase kCases[] = {
        {"not recursive: one level", 0, 2, 1},
        {"recursive: levels 1 to 3, each mirror seen in the other", 1, 6, 3},
    };
    for (const SNestingCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        r_PortalsRecursive.mnValue = Case.mbRecursive;
        mpRenderer->mPortals.clear();
        mfFrame(fViewAt(300, 0, 0, 0));
        EXPECT_EQ(int(mpRenderer->mPortals.size()), Case.mnWarpZones);
        int nDeepest = 0;
        for (const SViewItems& View : mpRenderer->mViews)
            nDeepest = std::max(nDeepest, View.mnLevel);
        EXPECT_EQ(nDeepest, Case.mnDeepest);
        EXPECT_EQ(mpRenderer->mnPortalLevel, 0);
    }
    r_PortalsRecursive.mnValue = 0;
    r_NoCull.mnValue = 0;

    r_NoPortals.mnValue = 1;
    mpRenderer->mPortals.clear();
    mfFrame(fViewAt(300, 0, 0, 0));
    EXPECT_TRUE(mpRenderer->mPortals.empty());
    r_NoPortals.mnValue = 0;
    mfExpectNoFatal();
}

TEST_F(CViewPortalTest, TheMirrorsVisibilityOriginStaysJustInFront)
{
    // A mirror in the plane z = 0 seen from (0, 0, 10).
    CREPoly* pFloor = mfWall(0.0f);
    pFloor->mPlane.mNormal.mfSet(0, 0, 1);
    pFloor->mPlane.mfDist = 0.0f;
    gCurView.mOrigin[0] = 0.0f;
    gCurView.mOrigin[1] = 0.0f;
    gCurView.mOrigin[2] = 10.0f;
    SOrientation Surface;
    SOrientation Camera;
    float VisOrigin[3];
    int bMirror = 0;
    EXPECT_EQ(mpRenderer->mfGetPortalOrientation(pFloor, -1, &Surface, &Camera, VisOrigin, &bMirror), 1);
    EXPECT_EQ(bMirror, 1);
    EXPECT_NEAR(VisOrigin[2], 0.02f, 1e-5f);
    EXPECT_NEAR(VisOrigin[0], 0.0f, 1e-6f);
    // A point above the mirror comes out below it; directions flip their
    // normal part only.
    const float kPoint[3] = {3, 4, 5};
    float Out[3];
    MirrorPoint(kPoint, &Surface, &Camera, Out);
    EXPECT_NEAR(Out[0], 3.0f, 1e-5f);
    EXPECT_NEAR(Out[1], 4.0f, 1e-5f);
    EXPECT_NEAR(Out[2], -5.0f, 1e-5f);
    MirrorVector(kPoint, &Surface, &Camera, Out);
    EXPECT_NEAR(Out[2], -5.0f, 1e-5f);
    pFloor->mfDestroy(1);
    mfExpectNoFatal();
}

TEST_F(CViewPortalTest, APortalCameraLooksFromItsOwnPlaceAndTurns)
{
    CREPoly* pWindow = mfWall(390.0f);
    CCObject Camera = {};
    Camera.mnFlags = COF_PORTALCAMERA;
    for (int i = 0; i < 3; ++i)
        Camera.mAxes[i][i] = 1.0f;
    Camera.mOrigin[0] = 0.0f;
    Camera.mSourcePoint[0] = 1000.0f;
    Camera.mSourcePoint[2] = 50.0f;
    Camera.mCameraAngles[1] = 90.0f;  // yaw: looking along +y
    CCObject* Objects[1] = {&Camera};
    gRBObjects[0] = Objects[0];
    gRBNumObjects = 1;

    SOrientation Surface;
    SOrientation View;
    float VisOrigin[3];
    int bMirror = 1;
    mpRenderer->mfGetPortalOrientation(pWindow, 0, &Surface, &View, VisOrigin, &bMirror);
    EXPECT_EQ(bMirror, 0);
    EXPECT_NEAR(VisOrigin[0], 1000.0f, 1e-4f);
    EXPECT_NEAR(View.mOrigin[2], 50.0f, 1e-4f);
    EXPECT_NEAR(View.mAxes[0][1], 1.0f, 1e-5f);  // forward
    // The surface origin is the object's origin moved onto the plane.
    EXPECT_NEAR(Surface.mOrigin[0], 390.0f, 1e-4f);
    const float fRoll = View.mAxes[1][2];

    // Turning at 90 degrees a second, a quarter turn after one second.
    Camera.mnPortalRotation = 90;
    gTime = 1.0f;
    mpRenderer->mfGetPortalOrientation(pWindow, 0, &Surface, &View, VisOrigin, &bMirror);
    EXPECT_NEAR(std::fabs(View.mAxes[1][2]), 1.0f, 1e-4f);
    EXPECT_NEAR(fRoll, 0.0f, 1e-5f);
    gTime = 0.0f;
    gRBNumObjects = 0;
    pWindow->mfDestroy(1);
    mfExpectNoFatal();
}
}  // namespace
