// The large level of rooms and doors, loaded through renderer slot 20: each
// room answers for its cluster, doors join rooms in the visibility rows,
// walls are solid, and every kind of record arrives.
#include <memory>

#include "Engine/CurvWorld.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "tests/scene/WorldLoadTestFixture.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
class CLargeLevelTest : public CWorldLoadTest
{
protected:
    // The effectors are started before the rooms are loaded, because loaded surfaces point at
    // effectors.
    void SetUp() override
    {
        CWorldLoadTest::SetUp();
        mfStartEffectors();
        mfLoadRooms(true);
    }

    // A visibility row holds one bit per cluster, lowest bit first: cluster 10 is bit 2 of byte 1.
    // The number must not be negative, so the -1 of a solid leaf must never be passed.
    bool mfInRow(const uint8_t* pRow, int nCluster) { return (pRow[nCluster / 8] >> (nCluster % 8)) & 1; }
};

// Makes sizes signed, so that they compare with the world's int counters without a signedness
// mismatch.
int fCount(size_t n) { return static_cast<int>(n); }

TEST_F(CLargeLevelTest, LoadsEveryRecordAsWritten)
{
    ASSERT_NE(mpWorld, nullptr);
    const SWorldPackDesc& Pack = mpLevel->mPack;
    EXPECT_EQ(mpWorld->mbLoaded, 1);
    EXPECT_EQ(gWorldModel, mpWorld);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    EXPECT_EQ(mpWorld->mnNumSurfaces, fCount(Pack.mSurfaces.size()));
    EXPECT_EQ(mpWorld->mnNumNodes, fCount(Pack.mNodes.size()));
    EXPECT_EQ(mpWorld->mnNumLeafs, fCount(Pack.mLeafs.size()));
    EXPECT_EQ(mpWorld->mnNumBrushes, fCount(Pack.mBrushes.size()));
    EXPECT_EQ(mpWorld->mnNumLeafFaces, fCount(Pack.mLeafFaces.size()));
    // The world itself is submodel 0, followed by two crates.
    EXPECT_EQ(mpWorld->mnNumSubmodels, 3);
    EXPECT_EQ(mpWorld->mnNumFogs, 2);
    EXPECT_EQ(mpWorld->mLightStyles.mnUse, 2);
    EXPECT_EQ(mpWorld->mnNumClusters, 6);
    EXPECT_EQ(mpWorld->mnNumGridPoints, fCount(Pack.mGridPoints.size()));
    // The lighting data is one run of equally sized pages, so its length divided by the page size
    // is the page count. The next check makes sure that the level needs more than one page.
    EXPECT_EQ(mpWorld->mnNumLightmaps, fCount(Pack.mLighting.size() / WORLD_LIGHTMAP_BYTES));
    EXPECT_GT(mpWorld->mnNumLightmaps, 1);
    EXPECT_EQ(mLight.mnPages, mpWorld->mnNumLightmaps);
    EXPECT_EQ(mpLevel->mnPatches, 3);
    for (const SLargeLevelRoom& Room : mpLevel->mRooms)
    {
        // A negative index marks a room without a patch.
        if (Room.mnPatchSurface < 0)
            continue;
        const CRendElement* pElement = mpWorld->mSurfaces.mpData[Room.mnPatchSurface].mpElement;
        ASSERT_NE(pElement, nullptr);
        EXPECT_EQ(pElement->mnType, ERE_Curve);
        // A patch must bring its collision facets along, not just the curve to draw.
        EXPECT_NE(static_cast<const CRECurve*>(pElement)->mpCollide, nullptr);
    }
    // Submodels are runs of surfaces after the world's.
    const SWorldModel& Crate = mpWorld->mSubmodels.mpData[1];
    // The first crate's run starts right where the world's surfaces end, with one surface for each
    // side of the box.
    EXPECT_EQ(Crate.mnFirstSurface, mpLevel->mnWorldSurfaces);
    EXPECT_EQ(Crate.mnNumSurfaces, 6);
}

TEST_F(CLargeLevelTest, EveryRoomAndDoorIsItsClusterAndWallsAreSolid)
{
    ASSERT_NE(mpWorld, nullptr);
    for (const SLargeLevelRoom& Room : mpLevel->mRooms)
    {
        SCOPED_TRACE(Room.mnCluster);
        for (float fDz : {-100.0f, 0.0f, 100.0f})
        {
            // Sampled away from the centre and at three heights, so that a leaf which is right
            // only at the middle of the room would not pass.
            const float Point[3] = {Room.mCenter[0] + 200.0f, Room.mCenter[1] - 150.0f, Room.mCenter[2] + fDz};
            SWorldLeaf* pLeaf = fCallSlot<SWorldLeaf*>(mpWorld, 26, Point);
            ASSERT_NE(pLeaf, nullptr);
            EXPECT_EQ(pLeaf->mnCluster, Room.mnCluster);
            EXPECT_EQ(pLeaf->mnContents, 0);
            EXPECT_GT(pLeaf->mnNumLeafFaces, 0);
        }
        // Lies 8 units beyond the room's low x side and 8 units in from its low y side. A solid
        // leaf answers with cluster -1 and contents 1, where open space has contents 0.
        const float InWall[3] = {Room.mMins[0] - 8.0f, Room.mMins[1] + 8.0f, Room.mCenter[2]};
        SWorldLeaf* pSolid = fCallSlot<SWorldLeaf*>(mpWorld, 26, InWall);
        ASSERT_NE(pSolid, nullptr);
        EXPECT_EQ(pSolid->mnCluster, -1);
        EXPECT_EQ(pSolid->mnContents, 1);
    }
    for (const SLargeLevelDoor& Door : mpLevel->mDoors)
    {
        const float Middle[3] = {(Door.mMins[0] + Door.mMaxs[0]) * 0.5f, (Door.mMins[1] + Door.mMaxs[1]) * 0.5f, 40.0f};
        SWorldLeaf* pLeaf = fCallSlot<SWorldLeaf*>(mpWorld, 26, Middle);
        ASSERT_NE(pLeaf, nullptr);
        // A door has no cluster of its own but belongs to the first of its two rooms, which is why
        // six rooms give six clusters.
        EXPECT_EQ(pLeaf->mnCluster, Door.mnRooms[0]);
        // Both rooms of a door see each other.
        EXPECT_TRUE(mfInRow(fCallSlot<uint8_t*>(mpWorld, 27, Door.mnRooms[0]), Door.mnRooms[1]));
        // Checked in both directions, since each room has its own row and one could be right
        // without the other.
        EXPECT_TRUE(mfInRow(fCallSlot<uint8_t*>(mpWorld, 27, Door.mnRooms[1]), Door.mnRooms[0]));
    }
    // 3 x 2 rooms: room 0 sees 1 and 3, not the far corner 5, but hears 4.
    const uint8_t* pRow = fCallSlot<uint8_t*>(mpWorld, 27, 0);
    // The rooms are numbered 0 1 2 in one row and 3 4 5 in the next. Sight reaches the room itself
    // and its direct neighbours; 2 and 4 are two steps away and stay hidden.
    EXPECT_TRUE(mfInRow(pRow, 0) && mfInRow(pRow, 1) && mfInRow(pRow, 3));
    EXPECT_FALSE(mfInRow(pRow, 2) || mfInRow(pRow, 4) || mfInRow(pRow, 5));
    // Slot 28 gives the hearing row, which reaches one step further: 2 and 4 are now included,
    // while 5, three steps away, is still out.
    pRow = fCallSlot<uint8_t*>(mpWorld, 28, 0);
    EXPECT_TRUE(mfInRow(pRow, 4) && mfInRow(pRow, 2));
    EXPECT_FALSE(mfInRow(pRow, 5));
}

TEST_F(CLargeLevelTest, FogAndLightStylesLieInTheirRooms)
{
    ASSERT_NE(mpWorld, nullptr);
    // Fog number 0 stands for no fog, as on the floor of room 0, so the level's single volume is
    // entry 1 and the fog count is 2.
    const SWorldFog& Fog = mpWorld->mFogs.mpData[1];
    const SLargeLevelRoom& Foggy = mpLevel->mRooms[1];
    EXPECT_FLOAT_EQ(Fog.mMins[0], Foggy.mMins[0]);
    EXPECT_FLOAT_EQ(Fog.mMaxs[2], 64.0f);
    EXPECT_EQ(mpWorld->mSurfaces.mpData[Foggy.mnFloorSurface].mnFogNum, 1);
    EXPECT_EQ(mpWorld->mSurfaces.mpData[mpLevel->mRooms[0].mnFloorSurface].mnFogNum, 0);
    const SWorldSurface& Lit = mpWorld->mSurfaces.mpData[mpLevel->mRooms[3].mnFloorSurface];
    // Must hold before the style list is read, as a surface without styles has no first entry.
    ASSERT_EQ(Lit.mnNumLightStyles, 1);
    EXPECT_EQ(Lit.mpLightStyles->mnStyle, 2);
}
}  // namespace
