// The view over a loaded level: the large level of rooms joined by doors,
// read from its pack through renderer slot 20, seen from each room.
#include <memory>
#include <set>
#include <vector>

#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/scene/ViewTestWorld.h"
#include "tests/scene/WorldLoadTestFixture.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
class CViewLargeLevelTest : public CWorldLoadTest
{
protected:
    void SetUp() override
    {
        CWorldLoadTest::SetUp();
        mfStartEffectors();
        mpLevel.reset(new SLargeLevel(fWorldLargeLevel(mDesc)));
        mfWriteWorld("rooms.zlv", mpLevel->mPack, true);
        mpWorld = mfLoad("rooms.zlv");
        // The view runs on a backend that keeps each view's items.
        mpView = new CViewRenderer;
        gRenderer = mpView;
        mpView->mLightScale = 1.0f;
        mpView->mnLightScale255 = 255;
    }
    void TearDown() override
    {
        gNumRendItems = 0;
        gViewDef = SViewDef{};
        mpView->mfDestroy(1);
        gRenderer = mpRenderer;
        mpLevel.reset();
        CWorldLoadTest::TearDown();
    }

    // Rooms side by side along x or y share a door.
    std::set<int> mfRoomsSeenFrom(int nRoom) const
    {
        const int nX = mDesc.mnRoomsX;
        const int nY = mDesc.mnRoomsY;
        const int i = nRoom % nX;
        const int j = nRoom / nX;
        std::set<int> Rooms = {nRoom};
        if (i > 0)
            Rooms.insert(nRoom - 1);
        if (i < nX - 1)
            Rooms.insert(nRoom + 1);
        if (j > 0)
            Rooms.insert(nRoom - nX);
        if (j < nY - 1)
            Rooms.insert(nRoom + nX);
        return Rooms;
    }

    SLargeLevelDesc mDesc;
    std::unique_ptr<SLargeLevel> mpLevel;
    CModelBsp* mpWorld = nullptr;
    CViewRenderer* mpView = nullptr;
};

TEST_F(CViewLargeLevelTest, FromEachRoomTheFloorsOfTheRoomsThroughItsDoorsAreSubmitted)
{
    ASSERT_NE(mpWorld, nullptr);
    // No frustum: what the eye's cluster sees decides alone.
    r_NoCull.mnValue = 1;
    for (size_t k = 0; k < mpLevel->mRooms.size(); ++k)
    {
        SCOPED_TRACE(k);
        const float* pEye = mpLevel->mRooms[k].mCenter;
        SViewDef View = fViewAt(pEye[0], pEye[1], pEye[2], 0.0f);
        mpView->mViews.clear();
        mpView->mfRenderFrame(&View);
        ASSERT_FALSE(mpView->mViews.empty());
        std::set<int> Floors;
        for (const SRendItem& Item : mpView->mViews[0].mItems)
            for (size_t r = 0; r < mpLevel->mRooms.size(); ++r)
                if (mpWorld->mSurfaces.mpData[mpLevel->mRooms[r].mnFloorSurface].mpElement == Item.mpElement)
                    Floors.insert(int(r));
        EXPECT_EQ(Floors, mfRoomsSeenFrom(int(k)));
        EXPECT_EQ(View.mnVisFrame, gVisFrame);
    }
    r_NoCull.mnValue = 0;

    // Looking along +x from room 0 the rooms behind the eye's back wall are
    // not walked, and nothing is live or reported after the frames.
    const float* pEye = mpLevel->mRooms[0].mCenter;
    SViewDef View = fViewAt(pEye[0], pEye[1], pEye[2], 180.0f);
    mpView->mViews.clear();
    mpView->mfRenderFrame(&View);
    EXPECT_LT(mpView->mViews[0].mItems.size(), size_t(mpLevel->mnWorldSurfaces));
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
}
// The leaves a view marks are those whose cluster the eye's row shows, and
// the nodes marked are exactly their ancestors, from every room.
TEST_F(CViewLargeLevelTest, EachViewMarksTheLeavesOfTheClustersItsRowShowsAndTheirAncestors)
{
    ASSERT_NE(mpWorld, nullptr);
    ASSERT_NE(mpWorld->mpVisHeader, nullptr);
    const int nClusters = mpWorld->mpVisHeader->mnNumClusters;
    for (size_t k = 0; k < mpLevel->mRooms.size(); ++k)
    {
        SCOPED_TRACE(k);
        const float* pEye = mpLevel->mRooms[k].mCenter;
        const SWorldLeaf* pEyeLeaf = mpWorld->mfPointInLeaf(pEye);
        ASSERT_NE(pEyeLeaf, nullptr);
        const uint8_t* pRow = mpWorld->mfClusterPVS(pEyeLeaf->mnCluster);
        const std::vector<uint8_t> Row(pRow, pRow + (nClusters + 7) / 8);
        std::set<const void*> Expected;
        for (int l = 0; l < mpWorld->mnNumLeafs; ++l)
        {
            const SWorldLeaf& Leaf = mpWorld->mLeafs.mpData[l];
            const int c = Leaf.mnCluster;
            if (c < 0 || c >= nClusters || !(Row[c >> 3] & (1 << (c & 7))))
                continue;
            Expected.insert(&Leaf);
            for (const SWorldNode* pNode = Leaf.mpParent; pNode; pNode = pNode->mpParent)
                Expected.insert(pNode);
        }
        SViewDef View = fViewAt(pEye[0], pEye[1], pEye[2], 0.0f);
        View.mnFlags |= VDF_FORCELEAFMARKS;
        mpView->mViews.clear();
        mpView->mfRenderFrame(&View);
        std::set<const void*> Marked;
        for (int l = 0; l < mpWorld->mnNumLeafs; ++l)
            if (mpWorld->mLeafs.mpData[l].mnVisFrame == gVisFrame)
                Marked.insert(&mpWorld->mLeafs.mpData[l]);
        for (int n = 0; n < mpWorld->mnNumNodes; ++n)
            if (mpWorld->mNodes.mpData[n].mnVisFrame == gVisFrame)
                Marked.insert(&mpWorld->mNodes.mpData[n]);
        EXPECT_GT(Expected.size(), 1u);
        EXPECT_EQ(Marked, Expected);
    }
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
}

// A frame queues the changed light style of room 1's floor for the stage
// binder; freeing the world (slot 68 frees the models so) takes the pending
// list with the records it links, so no later bind reads them.
TEST_F(CViewLargeLevelTest, FreeingTheWorldEmptiesThePendingLightStyleLists)
{
    ASSERT_NE(mpWorld, nullptr);
    const SWorldSurface& Floor = mpWorld->mSurfaces.mpData[mpLevel->mRooms[1].mnFloorSurface];
    ASSERT_EQ(Floor.mnNumLightStyles, 1);
    const int nBlock = Floor.mnLightmap;
    ASSERT_GE(nBlock, 0);
    std::vector<SLightStyleValue> Styles(256);
    for (SLightStyleValue& Style : Styles)
        Style.mColor[0] = Style.mColor[1] = Style.mColor[2] = 0.5f;
    const float* pEye = mpLevel->mRooms[1].mCenter;
    SViewDef View = fViewAt(pEye[0], pEye[1], pEye[2], 0.0f, -90.0f);
    View.mpLightStyles = Styles.data();
    r_NoCull.mnValue = 1;
    mpView->mfRenderFrame(&View);
    r_NoCull.mnValue = 0;
    ASSERT_EQ(gDynLightLists[nBlock], Floor.mpLightStyles);

    CModel::mfClearAll();
    mpWorld = nullptr;
    for (int i = 0; i < MAX_LIGHTSURFS; ++i)
        EXPECT_EQ(gDynLightLists[i], nullptr) << i;
}
}  // namespace
