// The item list and the client-polygon queue: inserts into a full list,
// slot 65's refusals, and slot 41's batches in pool or key order.
#include <vector>

#include "host/DriverLoader.h"
#include "tests/effects/RendItemsTest.h"

namespace
{
// A made-up address that tells items apart: 16 for 0, 32 for 1, and so on, never null for the
// numbers used here. Nothing stands behind it, so a list holding tags must not be flushed.
CRendElement* fTag(int n) { return reinterpret_cast<CRendElement*>(uintptr_t(n + 1) * 16); }
}  // namespace

class CRendItemsFlushTest : public CRendItemsTest
{
};

TEST_F(CRendItemsFlushTest, AnInsertIntoAFullListIsLost)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    for (int i = 0; i < MAX_REND_ITEMS; ++i)
        AddRenderItem(fTag(i), i % 1023, pEffector, 0, 0);
    AddRenderItem(fTag(MAX_REND_ITEMS), 3, pEffector, 0, 0);

    EXPECT_EQ(gNumRendItems, MAX_REND_ITEMS);
    // The last entry still carries its own tag, so the extra insert neither overwrote it nor moved
    // the count.
    EXPECT_EQ(gRendItems[MAX_REND_ITEMS - 1].mpElement, fTag(MAX_REND_ITEMS - 1));
    EXPECT_EQ(fAppendRendItem(0, fTag(0)), 0);
}

TEST_F(CRendItemsFlushTest, AddRenderItemBuildsTheKeyOfTheEffector)
{
    SEffector* pFirst = mfEffector(ESORT_Opaque);
    SEffector* pSecond = mfEffector(ESORT_SeeThrough);
    AddRenderItem(fTag(0), -1, pSecond, 4, 1);
    AddRenderItem(fTag(1), 7, pFirst, 0, 0);

    ASSERT_EQ(gNumRendItems, 2);
    // Object -1 is stored as 1023. The entries stand in the order they were added, because adding
    // an item doesn't sort the list.
    EXPECT_EQ(gRendItems[0].mnSortKey, fRendItemKey(ESORT_SeeThrough, 1023, pSecond->mnId, 4, 1));
    EXPECT_EQ(gRendItems[1].mnSortKey, fRendItemKey(ESORT_Opaque, 7, pFirst->mnId, 0, 0));
    EXPECT_EQ(gRendItems[1].mpElement, fTag(1));
}

TEST_F(CRendItemsFlushTest, AddPolygonRefusesWhatItCannotQueue)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    SEffector* pRemoved = mfEffector(ESORT_Opaque);
    // The id is read before the removal, as the effector must not be touched after it.
    const int nRemovedId = pRemoved->mnId;
    CEffector::mfRemove(pRemoved);
    // Seventeen vertices are enough data for the longest case, so each refusal comes from the
    // count or the id and not from short input. The shorter cases read the front of the same
    // words.
    std::vector<float> Words = mfPolygon(17, 0.0f);

    struct SCase
    {
        const char* mszName;
        int mnId;
        int mnVerts;
        int mnResult;
    };
    // The result is the number of queued polygons, not a success flag. The first two cases raise
    // it to 1 and 2, and a refusal leaves it at 2, so the order of the rows matters.
    const SCase Cases[] = {
        {"triangle", pEffector->mnId, 3, 1},
        {"sixteen vertices", pEffector->mnId, 16, 2},
        {"two vertices", pEffector->mnId, 2, 2},
        {"seventeen vertices", pEffector->mnId, 17, 2},
        {"negative id", -1, 4, 2},
        {"id past the registry", MAX_COPY_EFFECTORS, 4, 2},
        {"removed effector", nRemovedId, 4, 2},
        {"empty registry entry", 1000, 4, 2},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        EXPECT_EQ(mpRenderer->mfAddPolygon(Case.mnId, Case.mnVerts, Words.data()), Case.mnResult);
        EXPECT_EQ(gNumClientPolys, Case.mnResult);
    }
    // The entry queued last before the refusals is unchanged by them.
    EXPECT_EQ(gClientPolys[1].mnNumVerts, 16);
    EXPECT_EQ(gClientPolys[1].mpEffector, pEffector);
}

TEST_F(CRendItemsFlushTest, AFullPoolKeepsItsCount)
{
    SEffector* pEffector = mfEffector(ESORT_Opaque);
    for (int i = 0; i < MAX_CLIENT_POLYS; ++i)
        ASSERT_EQ(mfAddPolygon(pEffector, 3, float(i)), i + 1);
    // A full pool answers with the same count as its last successful insert, so the return value
    // alone doesn't tell a caller that the polygon was lost.
    EXPECT_EQ(mfAddPolygon(pEffector, 3, -1.0f), MAX_CLIENT_POLYS);
    // The x of each polygon is its insert number, so the last entry shows that the refused one
    // with x = -1 did not replace it.
    EXPECT_EQ(gClientPolys[MAX_CLIENT_POLYS - 1].mVerts[0].mXYZ[0], float(MAX_CLIENT_POLYS - 1));
}

TEST_F(CRendItemsFlushTest, FlushWithoutSortDrawsThePoolInOrder)
{
    SEffector* pA = mfEffector(ESORT_Opaque);
    SEffector* pB = mfEffector(ESORT_Sky);
    mfAddPolygon(pA, 3, 10.0f);
    mfAddPolygon(pB, 4, 20.0f);
    mfAddPolygon(pA, 5, 30.0f);
    mfAddPolygon(pA, 3, 40.0f);

    mpRenderer->mfFlushRendItems(0);

    // One batch per run of one effector, in pool order.
    ASSERT_EQ(mpRenderer->mBatches.size(), 3u);
    EXPECT_EQ(mpRenderer->mfCallCount(77), 3);
    const SBatch& First = mpRenderer->mBatches[0];
    EXPECT_EQ(First.mpEffector, pA);
    EXPECT_EQ(First.mnVerts, 3);
    EXPECT_EQ(First.mfFirstX, 10.0f);
    EXPECT_EQ(mpRenderer->mBatches[1].mpEffector, pB);
    EXPECT_EQ(mpRenderer->mBatches[1].mfFirstX, 20.0f);
    const SBatch& Last = mpRenderer->mBatches[2];
    EXPECT_EQ(Last.mpEffector, pA);
    EXPECT_EQ(Last.mnVerts, 8);
    // Each polygon is drawn as a fan of n - 2 triangles: 5 vertices give 9 indices and 3 give 3.
    EXPECT_EQ(Last.mnIndices, 9 + 3);
    EXPECT_EQ(Last.mfFirstX, 30.0f);

    EXPECT_EQ(gNumRendItems, 0);
    EXPECT_EQ(gNumClientPolys, 0);
}

TEST_F(CRendItemsFlushTest, FlushWithSortDrawsEffectorByEffectorInKeyOrder)
{
    SEffector* pOpaque = mfEffector(ESORT_Opaque);
    SEffector* pSky = mfEffector(ESORT_Sky);
    SEffector* pAdditive = mfEffector(ESORT_Additive);
    // No two neighbours here share an effector, so pool order would take five batches. Three
    // batches show that the sort brought equal effectors together.
    mfAddPolygon(pAdditive, 3, 1.0f);
    mfAddPolygon(pOpaque, 3, 2.0f);
    mfAddPolygon(pSky, 3, 3.0f);
    mfAddPolygon(pOpaque, 3, 4.0f);
    mfAddPolygon(pAdditive, 3, 5.0f);

    mpRenderer->mfFlushRendItems(1);

    ASSERT_EQ(mpRenderer->mBatches.size(), 3u);
    EXPECT_EQ(mpRenderer->mfCallCount(77), 3);
    // The order follows the sort class in the top bits of the key and not the order in which the
    // effectors were made.
    const SEffector* Expected[] = {pSky, pOpaque, pAdditive};
    const int ExpectedVerts[] = {3, 6, 6};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mpRenderer->mBatches[size_t(i)].mpEffector, Expected[i]) << "batch " << i;
        EXPECT_EQ(mpRenderer->mBatches[size_t(i)].mnVerts, ExpectedVerts[i]) << "batch " << i;
    }
}

TEST_F(CRendItemsFlushTest, ItemsOfARemovedEffectorAreSkipped)
{
    SEffector* pKept = mfEffector(ESORT_Opaque);
    SEffector* pGone = mfEffector(ESORT_Opaque);
    // This polygon lives outside the pool and is reached through its item alone, so the skip has
    // to work on the item list itself.
    CREClientPoly Orphan;
    Orphan.mfSet(pGone, 3, mfPolygon(3, 1.0f).data());
    AddRenderItem(&Orphan, -1, pGone, 0, 0);
    mfAddPolygon(pKept, 3, 7.0f);
    // The removal comes after the item was added, so the item's key still holds the id of an
    // effector that is gone.
    CEffector::mfRemove(pGone);

    mpRenderer->mfFlushRendItems(1);

    ASSERT_EQ(mpRenderer->mBatches.size(), 1u);
    EXPECT_EQ(mpRenderer->mBatches[0].mpEffector, pKept);
    EXPECT_EQ(mpRenderer->mBatches[0].mfFirstX, 7.0f);
    EXPECT_EQ(gNumRendItems, 0);
}

// Slot 63 removes an effector after slot 65 queued polygons of it: slot 41
// draws the others, in pool order and in key order.
TEST_F(CRendItemsFlushTest, PolygonsOfAnEffectorRemovedSinceAreSkipped)
{
    for (int bSort = 0; bSort < 2; ++bSort)
    {
        SCOPED_TRACE(bSort);
        // The batch record outlives the first pass and would spoil the count of the second.
        mpRenderer->mBatches.clear();
        SEffector* pKept = mfEffector(ESORT_Opaque);
        // The removed effector's polygon comes first both ways: it is queued first, and Sky sorts
        // before Opaque. The flush must therefore step over it and go on to the kept one.
        SEffector* pGone = mfEffector(ESORT_Sky);
        std::vector<float> Words = mfPolygon(3, 1.0f);
        fCallSlot<int>(mpRenderer, 65, pGone->mnId, 3, Words.data());
        Words = mfPolygon(3, 7.0f);
        fCallSlot<int>(mpRenderer, 65, pKept->mnId, 3, Words.data());
        fCallSlot<void>(mpRenderer, 63, pGone);

        fCallSlot<void>(mpRenderer, 41, bSort);

        ASSERT_EQ(mpRenderer->mBatches.size(), 1u);
        EXPECT_EQ(mpRenderer->mBatches[0].mpEffector, pKept);
        EXPECT_EQ(mpRenderer->mBatches[0].mfFirstX, 7.0f);
        EXPECT_EQ(gNumClientPolys, 0);
        // The kept effector is removed as well, so the sorted pass starts with none left from the
        // unsorted one.
        fCallSlot<void>(mpRenderer, 63, pKept);
    }
}

TEST_F(CRendItemsFlushTest, AnEmptyFlushDrawsNothing)
{
    mpRenderer->mfFlushRendItems(1);
    EXPECT_EQ(mpRenderer->mfCallCount(77), 0);
}

TEST_F(CRendItemsFlushTest, ClearingItemsClearsThePoolAndEntryZeroIsReused)
{
    SEffector* pFirst = mfEffector(ESORT_Opaque);
    SEffector* pSecond = mfEffector(ESORT_Decal);
    mfAddPolygon(pFirst, 3, 0.0f);
    mfAddPolygon(pFirst, 3, 0.0f);
    // This item points into the pool. Clearing the pool but not the list would leave it pointing
    // at an entry that the next polygon takes over.
    AddRenderItem(&gClientPolys[0], 0, pFirst, 0, 0);

    mpRenderer->mfClearRendItems();
    EXPECT_EQ(gNumRendItems, 0);
    EXPECT_EQ(gNumClientPolys, 0);

    // The result 1 means that the polygon went into entry 0. Effector, vertex count and position
    // are then checked so that no old value remains.
    EXPECT_EQ(mfAddPolygon(pSecond, 4, 9.0f), 1);
    EXPECT_EQ(gClientPolys[0].mpEffector, pSecond);
    EXPECT_EQ(gClientPolys[0].mnNumVerts, 4);
    EXPECT_EQ(gClientPolys[0].mVerts[0].mXYZ[0], 9.0f);
}
