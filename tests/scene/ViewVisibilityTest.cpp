// What a view submits: cluster visibility, frustum clipping of the tree,
// the cull of each element, the counters of the status pages.
#include <vector>

#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/scene/ViewTestWorld.h"

namespace
{
class CViewVisibilityTest : public CViewTest
{
protected:
    void SetUp() override
    {
        CViewTest::SetUp();
        mfBuildCorridor();
        // Room 0: a wall culled when seen from more than 8 units behind it.
        mnBackWall = mfAddSurface(0, mfWall(150.0f), mfEffector(ESORT_Opaque, ECULL_Front));
    }

    int mnBackWall = -1;
};

struct SCameraCase
{
    const char* mszName;
    float mEye[3];
    float mfYaw;
    std::vector<int> mSurfaces;
    int mnPolyCulls;  // cull calls of polygons
    int mnPolysKept;
};

TEST_F(CViewVisibilityTest, EachCameraSubmitsTheSurfacesItsClusterAndFrustumAllow)
{
    // Surfaces 0..3: the walls of rooms 0..3; 4: room 0's one-sided wall.
    const SCameraCase kCases[] = {
        {"room 0 looking down the corridor: room 2 is not in cluster 0's row", {100, 0, 0}, 0, {0, 1, 4}, 3, 3},
        {"room 1 looking on: room 0 lies behind the eye", {310, 0, 0}, 0, {1, 2}, 2, 2},
        {"room 1 looking back: room 2 behind, the one-sided wall faces away", {250, 0, 0}, 180, {0, 1}, 3, 2},
        {"room 3 looking back: cluster 3 sees rooms 2 and 3", {700, 0, 0}, 180, {2, 3}, 2, 2},
        {"room 0 looking sideways: room 1 is outside the frustum", {90, 0, 0}, 90, {0, 4}, 2, 2},
    };
    for (const SCameraCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        EXPECT_EQ(mfFrame(fViewAt(Case.mEye[0], Case.mEye[1], Case.mEye[2], Case.mfYaw)), Case.mSurfaces);
        EXPECT_EQ(gPolyStats.mnOccluded, Case.mnPolyCulls);
        EXPECT_EQ(gPolyStats.mnRendPolys, Case.mnPolysKept);
    }
    mfExpectNoFatal();
}

TEST_F(CViewVisibilityTest, LeafMarksFollowTheViewCluster)
{
    EXPECT_EQ(mfFrame(fViewAt(100, 0, 0, 0)), (std::vector<int>{0, 1, 4}));
    const int nMarks = gVisFrame;
    // The same cluster keeps its marks; another cluster rebuilds them.
    mfFrame(fViewAt(120, 0, 0, 0));
    EXPECT_EQ(gVisFrame, nMarks);
    EXPECT_EQ(mfFrame(fViewAt(700, 0, 0, 180)), (std::vector<int>{2, 3}));
    EXPECT_EQ(gVisFrame, nMarks + 1);

    // A locked set keeps room 3's marks wherever the eye goes.
    r_LockPVS.mnValue = 1;
    EXPECT_EQ(mfFrame(fViewAt(100, 0, 0, 0)), (std::vector<int>{2, 3}));
    r_LockPVS.mnValue = 0;

    // The forced rebuild flag marks again in the same cluster.
    EXPECT_EQ(mfFrame(fViewAt(100, 0, 0, 0)), (std::vector<int>{0, 1, 4}));
    SViewDef View = fViewAt(100, 0, 0, 0);
    View.mnFlags = VDF_FORCELEAFMARKS;
    mfFrame(View);
    EXPECT_EQ(gVisFrame, nMarks + 3);

    // Without visibility every leaf is marked.
    r_NoVis.mnValue = 1;
    View.mnFlags = VDF_FORCELEAFMARKS;
    EXPECT_EQ(mfFrame(View), (std::vector<int>{0, 1, 2, 3, 4}));
    r_NoVis.mnValue = 0;
    mfExpectNoFatal();
}

TEST_F(CViewVisibilityTest, AreaBitsHideTheLeavesOfClosedAreas)
{
    mpWorld->mLeafs.mpData[1].mnArea = 1;
    uint8_t AreaBits[1] = {0x1};
    SViewDef View = fViewAt(100, 0, 0, 0);
    View.mpAreaBits = AreaBits;
    EXPECT_EQ(mfFrame(View), (std::vector<int>{0, 4}));
    mfExpectNoFatal();
}

TEST_F(CViewVisibilityTest, MeshesJustOutsideTheFrustumAreCulledAndThoseAcrossItKept)
{
    // From (310, 0, 0) looking along +x the side planes pass at 45 degrees.
    const float kInside[3] = {400, 80, 0};
    const float kAcross[3] = {400, 90, 0};
    const float kOutside[3] = {400, 100, 0};
    const int nInside = mfAddSurface(1, mfMesh(kInside, 2.0f), mpWallEffector);
    const int nAcross = mfAddSurface(1, mfMesh(kAcross, 2.0f), mpWallEffector);
    mfAddSurface(1, mfMesh(kOutside, 2.0f), mpWallEffector);

    EXPECT_EQ(mfFrame(fViewAt(310, 0, 0, 0)), (std::vector<int>{1, 2, nInside, nAcross}));
    EXPECT_EQ(gTriMeshStats.mnOccluded, 3);

    // Without culling every visible leaf is walked and every mesh kept;
    // room 0's one-sided wall still faces away.
    r_NoCull.mnValue = 1;
    EXPECT_EQ(mfFrame(fViewAt(310, 0, 0, 0)), (std::vector<int>{0, 1, 2, 5, 6, 7}));
    r_NoCull.mnValue = 0;
    mfExpectNoFatal();
}

TEST_F(CViewVisibilityTest, ASurfaceInTwoLeavesIsSubmittedOnce)
{
    SWorldLeaf& Room1 = mpWorld->mLeafs.mpData[1];
    Room1.mpFirstLeafFace[Room1.mnNumLeafFaces++] = &mpWorld->mSurfaces.mpData[0];
    const std::vector<int> Surfaces = mfFrame(fViewAt(100, 0, 0, 0));
    EXPECT_EQ(Surfaces, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(mpRenderer->mViews[0].mItems.size(), 3u);
    mfExpectNoFatal();
}

TEST_F(CViewVisibilityTest, SkySurfacesAreNotSubmitted)
{
    SWorldTexInfo Sky = {};
    Sky.mnFlags = WTI_SKY;
    mpWorld->mSurfaces.mpData[1].mpTexInfo = &Sky;
    EXPECT_EQ(mfFrame(fViewAt(100, 0, 0, 0)), (std::vector<int>{0, 4}));
    EXPECT_EQ(mpRenderer->mbSkySeen, 1);
    mpWorld->mSurfaces.mpData[1].mpTexInfo = nullptr;
    mfExpectNoFatal();
}

TEST_F(CViewVisibilityTest, AViewWithoutWorldSubmitsNoSurface)
{
    SViewDef View = fViewAt(100, 0, 0, 0);
    View.mnFlags = VDF_NOWORLD;
    EXPECT_EQ(mfFrame(View), (std::vector<int>{}));
    mfExpectNoFatal();
}
}  // namespace
