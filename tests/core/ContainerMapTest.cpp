// TMap: set, find, add, empty and rehash, with keys that share buckets.
#include <cstdint>
#include <vector>

#include "Shared/TCommon.h"
#include "tests/core/ContainerTest.h"

namespace
{
using TIntMap = TMap<uint32_t, int32_t>;
using ContainerMapTest = ContainerTest;

// Indices of the chain of one bucket, from its head.
std::vector<int> fChain(const TIntMap& Map, int nBucket)
{
    // HashNext links pairs by their index in Pairs, not by address, and -1 ends a chain. An empty
    // bucket holds -1 itself and gives an empty list.
    std::vector<int> Chain;
    for (int i = Map.Hash[nBucket]; i != -1; i = Map.Pairs(i)->HashNext)
        Chain.push_back(i);
    return Chain;
}
}  // namespace

TEST_P(ContainerMapTest, StartsWithEightEmptyBuckets)
{
    TIntMap Map;
    EXPECT_EQ(Map.HashCount, 8);
    EXPECT_EQ(Map.Pairs.Num(), 0);
    EXPECT_STREQ(mMemory.mfTagOf(Map.Hash), "HashMapHash");
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(Map.Hash[b], -1);
    EXPECT_EQ(Map.FindRef(5), 0);
}

// With 8 buckets the low three bits of the key choose the bucket: 11 is 8 + 3, 19 is 16 + 3, and
// the top bit of 0x80000003 plays no part.
TEST_P(ContainerMapTest, CollidingKeysAreFoundAndSetInPlace)
{
    TIntMap Map;
    const uint32_t Keys[] = {3, 11, 19, 0x80000003u, 4};  // all but 4 in bucket 3
    for (uint32_t nKey : Keys)
        Map.Set(nKey, static_cast<int32_t>(nKey * 2 + 1));
    // Pair indices follow the order of the calls, and a new pair goes to the head of its chain, so
    // the indices run backwards. Key 4 is pair 4, alone in bucket 4.
    EXPECT_EQ(fChain(Map, 3), (std::vector<int>{3, 2, 1, 0}));
    for (uint32_t nKey : Keys)
        EXPECT_EQ(Map.FindRef(nKey), static_cast<int32_t>(nKey * 2 + 1)) << nKey;
    EXPECT_EQ(Map.FindRef(27), 0);  // same bucket, absent

    // Key 11 was the second one set, so its pair is index 1. Set overwrites that value and returns
    // its address; a sixth pair would mean it had added instead.
    int32_t* pValue = Map.Set(11, -7);
    EXPECT_EQ(Map.Pairs.Num(), 5);
    EXPECT_EQ(pValue, &Map.Pairs(1)->Value);
    EXPECT_EQ(Map.FindRef(11), -7);
}

// Add links a new pair without looking for the key, so the older pair stays in the array, hidden
// behind the newer one in the chain.
TEST_P(ContainerMapTest, AddKeepsDuplicatesAndFindsTheNewest)
{
    TIntMap Map;
    Map.Add(9, 1);
    int32_t* pSecond = Map.Add(9, 2);
    EXPECT_EQ(*pSecond, 2);
    EXPECT_EQ(Map.Pairs.Num(), 2);
    EXPECT_EQ(Map.FindRef(9), 2);
    Map.Set(9, 3);  // the first pair of the chain is the newest
    EXPECT_EQ(Map.Pairs(1)->Value, 3);
    EXPECT_EQ(Map.Pairs(0)->Value, 1);
    Map.Add(9, 0);
    EXPECT_EQ(Map.FindRef(9), 0);  // a stored 0 reads like an absent key
}

// The bucket count doubles once the pairs exceed twice the buckets plus 8: 2 * 8 + 8 = 24 still
// fits 8 buckets and the 25th pair gives 16. The next limits are 40 and 72, hence the cases 41 and
// 73.
TEST_P(ContainerMapTest, RehashDoublesPastTwiceTheBucketsPlusEight)
{
    struct SCase
    {
        int mnPairs;
        int mnHashCount;
    };
    const SCase Cases[] = {{24, 8}, {25, 16}, {40, 16}, {41, 32}, {73, 64}};
    for (const SCase& Case : Cases)
    {
        TIntMap Map;
        for (int i = 0; i < Case.mnPairs; ++i)
            Map.Add(static_cast<uint32_t>(i * 8), i);  // every key in bucket 0 of 8
        EXPECT_EQ(Map.HashCount, Case.mnHashCount) << Case.mnPairs;
        for (int i = 0; i < Case.mnPairs; ++i)
            EXPECT_EQ(Map.FindRef(static_cast<uint32_t>(i * 8)), i);
        // Each chain runs from the highest index to the lowest.
        for (int b = 0; b < Map.HashCount; ++b)
        {
            // This order must survive a rehash, since lookup takes the first match and would
            // otherwise return an older duplicate.
            std::vector<int> Chain = fChain(Map, b);
            for (size_t n = 1; n < Chain.size(); ++n)
                EXPECT_GT(Chain[n - 1], Chain[n]);
        }
        // One live block means that each rehash gave back the bucket array it replaced.
        EXPECT_EQ(mMemory.mfLiveCount("HashMapHash"), 1);
    }
    EXPECT_EQ(mfLeaked(), 0);
}

TEST_P(ContainerMapTest, EmptyDropsPairsAndReturnsToEightBuckets)
{
    TIntMap Map;
    // The 25th key moves the map to 16 buckets, and 30 pairs stay below the next limit of 40.
    for (uint32_t i = 1; i <= 30; ++i)
        Map.Set(i, 1);
    ASSERT_EQ(Map.HashCount, 16);
    Map.Empty();
    EXPECT_EQ(Map.HashCount, 8);
    EXPECT_EQ(Map.Pairs.Num(), 0);
    mfExpectEmptyMemory(Map.Pairs.Data);
    EXPECT_EQ(Map.FindRef(1), 0);
    Map.Set(1, 5);
    EXPECT_EQ(Map.FindRef(1), 5);
    EXPECT_EQ(mfFatalCount(), 0);
}

// 12 & 11 is 8, so 12 fails the power-of-two check; 4 & 3 is 0, so 4 passes it and fails the
// minimum of 8. The fatal service returns here, so Rehash runs on and key 7 must still be found.
// The last number of a case is the line in the assert text.
TEST_P(ContainerMapTest, RehashReportsABrokenBucketCount)
{
    struct SCase
    {
        int mnHashCount;
        const char* mszExpression;
        int mnLine;
    };
    const SCase Cases[] = {{12, "!(HashCount&(HashCount-1))", 1163}, {4, "HashCount>=8", 1164}};
    for (const SCase& Case : Cases)
    {
        mConsole.mfClear();
        TIntMap Map;
        Map.Set(7, 70);
        Map.HashCount = Case.mnHashCount;
        Map.Rehash();
        EXPECT_EQ(mfLastFatal(), fAssertText(Case.mszExpression, TEST_TCOMMON_MODULE, Case.mnLine));
        EXPECT_EQ(Map.FindRef(7), 70);
    }
    TIntMap Map;
    Map.HashCount = 6;
    Map.Empty();
    EXPECT_EQ(mfLastFatal(), fAssertText("!(HashCount&(HashCount-1))", TEST_TCOMMON_MODULE, 1232));
    EXPECT_EQ(Map.HashCount, 8);
}

// The 25th pair is stored before the buckets try to grow. When that fails, the map goes on with
// its 8 old buckets and longer chains.
TEST_P(ContainerMapTest, BucketsWithoutMemoryKeepTheMapWhole)
{
    TIntMap Map;
    for (uint32_t i = 0; i < 24; ++i)
        Map.Set(i, static_cast<int32_t>(i) + 100);
    mMemory.mfFailNext(1);  // the 25th pair fits the pair array; the buckets fail
    Map.Set(24, 124);
    EXPECT_EQ(Map.HashCount, 8);
    for (uint32_t i = 0; i <= 24; ++i)
        EXPECT_EQ(Map.FindRef(i), static_cast<int32_t>(i) + 100);
}

TEST_P(ContainerMapTest, PairsWithoutMemoryKeepTheMapWhole)
{
    TIntMap Map;
    for (uint32_t i = 0; i < 33; ++i)
        Map.Set(i, static_cast<int32_t>(i) + 100);
    // The refusal below must hit the pair array: it is full at 33, and 34 pairs are still within
    // the limit of 40 for 16 buckets, so no bucket request comes into play.
    ASSERT_EQ(Map.Pairs.ArrayMax, 33);
    mMemory.mfFailNext(1);  // the 34th pair needs a larger pair array
    // A null result tells the caller that nothing was stored; the count must stay at 33, with no
    // half-made pair left in a chain.
    EXPECT_EQ(Map.Set(33, 133), nullptr);
    EXPECT_EQ(Map.Pairs.Num(), 33);
    EXPECT_EQ(Map.FindRef(33), 0);
    for (uint32_t i = 0; i < 33; ++i)
        EXPECT_EQ(Map.FindRef(i), static_cast<int32_t>(i) + 100);
}

INSTANTIATE_TEST_SUITE_P(ZeroRealloc, ContainerMapTest, fBothZeroReallocs(), fZeroReallocName);
