// The tracked host allocator: counts, marks, reports and failure injection.
#include <cstdio>
#include <cstring>

#include <gtest/gtest-spi.h>

#include "tests/support/TestHost.h"

namespace
{
// mfReport writes to a FILE, so the report goes through a temporary file and is read back from its
// start. Without such a file the result is empty, and tests that look for a text in it fail.
THostString fReport(const CHostAllocator& Memory, uint64_t nMark)
{
    FILE* pFile = tmpfile();
    if (!pFile)
        return THostString();
    Memory.mfReport(pFile, nMark);
    rewind(pFile);
    THostString Report;
    // The character stays an int so that EOF differs from each byte value.
    for (int c = fgetc(pFile); c != EOF; c = fgetc(pFile))
        Report += static_cast<char>(c);
    fclose(pFile);
    return Report;
}
}  // namespace

TEST(HostAllocator, CountsLiveBlocksAndBytesPerTag)
{
    CHostAllocator Memory;
    void* pA = Memory.mfAlloc(100, "malloc");
    void* pB = Memory.mfAlloc(20, "malloc");
    // Reallocating null allocates. The totals are then 100 + 20 = 120 bytes for "malloc" and 184
    // with the 64 of "TArray".
    void* pC = Memory.mfRealloc(nullptr, 64, "TArray");
    EXPECT_EQ(Memory.mfLiveCount(), 3);
    EXPECT_EQ(Memory.mfLiveCount("malloc"), 2);
    EXPECT_EQ(Memory.mfLiveBytes("malloc"), 120u);
    EXPECT_EQ(Memory.mfLiveBytes(), 184u);

    // The new size replaces the old one: 256 bytes in one block, not 320 in two.
    pC = Memory.mfRealloc(pC, 256, "TArray");
    EXPECT_EQ(Memory.mfLiveBytes("TArray"), 256u);
    EXPECT_EQ(Memory.mfLiveCount("TArray"), 1);
    Memory.mfFree(pA);
    EXPECT_EQ(Memory.mfLiveCount("malloc"), 1);
    EXPECT_EQ(Memory.mfRealloc(pC, 0, "TArray"), nullptr) << "size 0 frees";
    EXPECT_EQ(Memory.mfLiveCount("TArray"), 0);
    Memory.mfFree(pB);
    EXPECT_EQ(Memory.mfLiveCount(), 0);
    EXPECT_EQ(Memory.mfLiveBytes(), 0u);
    EXPECT_EQ(Memory.mfInvalidFreeCount(), 0);
}

TEST(HostAllocator, KeepsTagsAfterTheCallersTextIsGone)
{
    CHostAllocator Memory;
    char szTag[] = "new CCObject";
    void* p = Memory.mfAlloc(992, szTag);
    // Overwrites the caller's text but not its NUL. An allocator that kept only the pointer would
    // now show a row of x.
    memset(szTag, 'x', sizeof(szTag) - 1);
    EXPECT_STREQ(Memory.mfTagOf(p), "new CCObject");
    Memory.mfFree(p);
    EXPECT_EQ(Memory.mfTagOf(p), nullptr);
}

// Serial numbers decide what is newer than the mark. pGrown was resized after it but allocated
// before, so it is left out, and pFreed is no longer live. That leaves the one block of 40 bytes.
TEST(HostAllocator, ReportListsOnlyBlocksSinceTheMark)
{
    CHostAllocator Memory;
    void* pOld = Memory.mfAlloc(8, "malloc");
    uint64_t nMark = Memory.mfMark();
    void* pKept = Memory.mfAlloc(40, "HashMapHash");
    void* pFreed = Memory.mfAlloc(12, "new");
    void* pGrown = Memory.mfRealloc(pOld, 80, "TArray");  // keeps its first serial
    Memory.mfFree(pFreed);

    EXPECT_EQ(Memory.mfLiveSince(nMark), 1);
    THostString Report = fReport(Memory, nMark);
    EXPECT_NE(Report.find("40 bytes 'HashMapHash'"), THostString::npos) << Report;
    EXPECT_EQ(Report.find("'new'"), THostString::npos) << Report;
    EXPECT_EQ(Report.find("'TArray'"), THostString::npos) << Report;
    EXPECT_NE(Report.find("Live allocations: 1 blocks, 40 bytes"), THostString::npos) << Report;
    // A mark taken now has nothing after it, so the report has no findings although two blocks are
    // live.
    EXPECT_EQ(Memory.mfReport(stdout, Memory.mfMark()), 0);
    Memory.mfFree(pKept);
    Memory.mfFree(pGrown);
}

TEST(HostAllocator, FailureInjectionGivesNullOrThrowsItsText)
{
    CHostAllocator Memory;
    // The count covers allocations and reallocations alike: the next two requests fail and the
    // third is served.
    Memory.mfFailNext(2);
    EXPECT_EQ(Memory.mfAlloc(4, "malloc"), nullptr);
    EXPECT_EQ(Memory.mfRealloc(nullptr, 4, "TArray"), nullptr);
    void* p = Memory.mfAlloc(4, "malloc");
    EXPECT_NE(p, nullptr);

    static const char kText[] = "no memory";
    // With a text given, the refused request throws that pointer instead of returning null.
    Memory.mfFailNext(1, kText);
    const char* szCaught = nullptr;
    try
    {
        Memory.mfRealloc(p, 400, "TArray");
    }
    catch (const char* szText)
    {
        szCaught = szText;
    }
    EXPECT_EQ(szCaught, kText);
    EXPECT_TRUE(Memory.mfIsLive(p)) << "a failed realloc keeps the block";
    // As with the C realloc, a failure leaves the old block with the caller, who must still free
    // it.
    Memory.mfFree(p);
    EXPECT_EQ(Memory.mfLiveCount(), 0);
}

// The nth request from the mark fails once, whatever kind it is; frees and
// size-0 reallocations are no requests.
TEST(HostAllocator, TheNthRequestFailsOnceAndOnlyRequestsCount)
{
    // Counted from mfFailRequest: the 8 bytes are request 1 and the 16 bytes request 2. The free
    // and the size-0 call don't count, so growing pKept is request 3 and fails.
    CHostAllocator Memory;
    void* pKept = Memory.mfAlloc(4, "malloc");
    const int nBefore = Memory.mfRequestCount();
    Memory.mfFailRequest(3);
    void* pFreed = Memory.mfAlloc(8, "new");
    Memory.mfFree(pFreed);
    EXPECT_EQ(Memory.mfRealloc(Memory.mfRealloc(nullptr, 16, "TArray"), 0, "TArray"), nullptr);
    EXPECT_EQ(Memory.mfRealloc(pKept, 40, "TArray"), nullptr) << "the third request";
    EXPECT_TRUE(Memory.mfIsLive(pKept));
    void* pAfter = Memory.mfAlloc(4, "malloc");
    EXPECT_NE(pAfter, nullptr) << "only once";
    // The refused request counts too: three up to the failure and one for pAfter.
    EXPECT_EQ(Memory.mfRequestCount() - nBefore, 4);

    Memory.mfFailRequest(1);
    // Zero withdraws the failure set just before, so the next request is served.
    Memory.mfFailRequest(0);
    void* pServed = Memory.mfAlloc(4, "malloc");
    EXPECT_NE(pServed, nullptr) << "cancelled";
    for (void* p : {pKept, pAfter, pServed})
        Memory.mfFree(p);
    EXPECT_EQ(Memory.mfLiveCount(), 0);
}

TEST(HostAllocator, BlocksAboveTheLimitAreRefusedAsAtExhaustion)
{
    CHostAllocator Memory;
    // The limit is the largest size still served: 64 passes and 65 is refused, for new blocks and
    // for growth alike.
    Memory.mfSetBlockLimit(64);
    void* p = Memory.mfAlloc(64, "malloc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Memory.mfAlloc(65, "malloc"), nullptr);
    EXPECT_EQ(Memory.mfRealloc(p, 65, "TArray"), nullptr);
    EXPECT_TRUE(Memory.mfIsLive(p)) << "a refused realloc keeps the block";
    // A limit of 0 means no limit, not that each block is refused.
    Memory.mfSetBlockLimit(0);
    p = Memory.mfRealloc(p, 1000, "TArray");
    EXPECT_NE(p, nullptr);
    Memory.mfFree(p);
    EXPECT_EQ(Memory.mfLiveCount(), 0);
}

TEST(HostAllocator, FreesOfPointersNotLiveAreCountedNotReleased)
{
    CHostAllocator Memory;
    int nLocal = 0;
    void* p = Memory.mfAlloc(16, "malloc");
    Memory.mfFree(p);
    // No allocation may come between the two frees: the address could be handed out again, and the
    // second free would then be valid.
    Memory.mfFree(p);
    Memory.mfFree(&nLocal);
    EXPECT_EQ(Memory.mfRealloc(&nLocal, 8, "TArray"), nullptr);
    Memory.mfFree(nullptr);
    // The three are the second free of p, the free of nLocal and the reallocation of nLocal.
    // Freeing null is allowed and not counted.
    EXPECT_EQ(Memory.mfInvalidFreeCount(), 3);
}

TEST(HostAllocator, ReportListsInvalidFreesSinceTheMarkAndCountsThemAsFindings)
{
    CHostAllocator Memory;
    int nBefore = 0;
    int nAfter = 0;
    Memory.mfFree(&nBefore);
    const uint64_t nMark = Memory.mfMark();
    void* pLive = Memory.mfAlloc(24, "malloc");
    Memory.mfFree(&nAfter);
    void* pFreed = Memory.mfAlloc(4, "new");
    Memory.mfFree(pFreed);
    // Reallocating a freed block counts as an invalid free, just like freeing it twice.
    Memory.mfRealloc(pFreed, 8, "TArray");

    EXPECT_EQ(Memory.mfInvalidFreeCount(), 3);
    // The free of nBefore came before the mark, so two of the three remain: nAfter and the
    // reallocation of pFreed.
    EXPECT_EQ(Memory.mfInvalidFreesSince(nMark), 2);
    EXPECT_EQ(Memory.mfLiveSince(nMark), 1);
    THostString Report = fReport(Memory, nMark);
    char szAfter[64];
    snprintf(szAfter, sizeof(szAfter), "free of %p, a pointer not live", static_cast<void*>(&nAfter));
    char szBefore[64];
    snprintf(szBefore, sizeof(szBefore), "free of %p", static_cast<void*>(&nBefore));
    EXPECT_NE(Report.find(szAfter), THostString::npos) << Report;
    EXPECT_EQ(Report.find(szBefore), THostString::npos) << Report;
    EXPECT_NE(Report.find("Invalid frees: 2"), THostString::npos) << Report;
    // The return value adds up both kinds, 1 + 2 = 3, so a caller need only compare it with 0.
    EXPECT_EQ(Memory.mfReport(stdout, nMark), 3) << "one live block and two invalid frees";
    Memory.mfFree(pLive);
    EXPECT_EQ(Memory.mfReport(stdout, Memory.mfMark()), 0);
}

// A size-0 allocation must still be freed, so it counts as a block of 0 bytes.
TEST(HostAllocator, SizeZeroIsALiveBlockAndCheckpointsAreCounted)
{
    CHostAllocator Memory;
    void* p = Memory.mfAlloc(0, "malloc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Memory.mfLiveCount("malloc"), 1);
    EXPECT_EQ(Memory.mfLiveBytes("malloc"), 0u);
    // Both checkpoints return 1 while their own count goes to 2, and neither adds to the call
    // count, which stays at the one allocation.
    EXPECT_EQ(Memory.mfCheckpoint(), 1);
    EXPECT_EQ(Memory.mfCheckpoint(), 1);
    EXPECT_EQ(Memory.mfCheckpointCount(), 2);
    EXPECT_EQ(Memory.mfCallCount(), 1);
    Memory.mfFree(p);
}

TEST(HostAllocator, SizeZeroReallocationAnswersAsTheModeChose)
{
    CHostAllocator Memory;
    EXPECT_EQ(Memory.mfZeroRealloc(), eZeroReallocNull) << "the default";
    void* pGrown = Memory.mfRealloc(nullptr, 32, "TArray");
    const uint64_t nMark = Memory.mfMark();

    Memory.mfSetZeroRealloc(eZeroReallocBlock);
    // This failure stays pending through both size-0 reallocations and is used up by the 4-byte
    // allocation further down. Without that allocation it would hit the regrowth of pShrunk
    // instead.
    Memory.mfFailNext(1);  // a size-0 answer is never refused
    void* pFromNull = Memory.mfRealloc(nullptr, 0, "TArray");
    void* pShrunk = Memory.mfRealloc(pGrown, 0, "TArray");
    ASSERT_NE(pFromNull, nullptr);
    ASSERT_NE(pShrunk, nullptr);
    EXPECT_NE(pFromNull, pShrunk);
    EXPECT_TRUE(Memory.mfIsLive(pFromNull));
    EXPECT_TRUE(Memory.mfIsLive(pShrunk));
    EXPECT_EQ(Memory.mfLiveCount("TArray"), 2);
    EXPECT_EQ(Memory.mfLiveBytes("TArray"), 0u);
    // Two blocks are live, but pShrunk descends from pGrown, which is older than the mark, so only
    // pFromNull counts.
    EXPECT_EQ(Memory.mfLiveSince(nMark), 1) << "the shrunk block keeps its first serial";
    EXPECT_EQ(Memory.mfAlloc(4, "malloc"), nullptr) << "the injection is still pending";

    // A size-0 block grows and frees like any other.
    pShrunk = Memory.mfRealloc(pShrunk, 16, "TArray");
    EXPECT_EQ(Memory.mfLiveBytes("TArray"), 16u);
    Memory.mfFree(pShrunk);
    Memory.mfFree(pFromNull);
    EXPECT_EQ(Memory.mfLiveCount(), 0);
    EXPECT_EQ(Memory.mfInvalidFreeCount(), 0);

    // Back in the null mode, a size-0 reallocation frees a live block, and for null it allocates
    // nothing.
    Memory.mfSetZeroRealloc(eZeroReallocNull);
    void* p = Memory.mfRealloc(nullptr, 8, "TArray");
    EXPECT_EQ(Memory.mfRealloc(p, 0, "TArray"), nullptr);
    EXPECT_EQ(Memory.mfRealloc(nullptr, 0, "TArray"), nullptr);
    EXPECT_EQ(Memory.mfLiveCount(), 0);
}

// The test host is shared by the tests of the program, so a mode left set would change later ones
// unless the reset restores it.
TEST(HostAllocator, HostResetAnswersSizeZeroWithNullAgain)
{
    fTestHost().mfMemory().mfSetZeroRealloc(eZeroReallocBlock);
    fTestHost().mfReset();
    EXPECT_EQ(fTestHost().mfMemory().mfZeroRealloc(), eZeroReallocNull);
}

// Operator new draws on the host's allocator, arrays included, and its blocks carry the tag "new".
TEST(HostAllocator, TestHostLeakCheckSeesWhatAScopeLeaves)
{
    CHostAllocator& Memory = fTestHost().mfMemory();
    uint64_t nMark = Memory.mfMark();
    int* pLeak = new int[3];
    EXPECT_EQ(Memory.mfLiveSince(nMark), 1);
    EXPECT_STREQ(Memory.mfTagOf(pLeak), "new");
    delete[] pLeak;
    EXPECT_EQ(Memory.mfLiveSince(nMark), 0);
}

TEST(HostAllocator, LeakCheckFailsWhenTheScopeLeavesABlock)
{
    // The pointer is declared outside the block so that the memory can be freed after the check
    // has seen it.
    int* pLeak = nullptr;
    // CLeakCheck reports from its destructor, so its scope must close inside the macro, which
    // catches the failure and looks for the given words in it.
    EXPECT_NONFATAL_FAILURE(
        {
            CLeakCheck Leaks;
            pLeak = new int(1);
        },
        "still live");
    delete pLeak;
}

// What a driver's operator delete does with a pointer the host never gave,
// or gave and took back: the leak check fails on it.
namespace
{
// A static object has an address that no allocation can share, so the allocator can't mistake it
// for a live block.
int gNeverGiven;

void fDeleteNeverGiven()
{
    // Read through a volatile so the compiler does not flag the deliberate bad free.
    int* volatile pNeverGiven = &gNeverGiven;
    ::operator delete(pNeverGiven);
}
void fDeleteTwice()
{
    // The first delete gives the block back; the second call passes the same address when it is no
    // longer live. Calling the operator directly hands over the pointer alone, with no object to
    // destroy.
    int* p = new int(2);
    delete p;
    ::operator delete(p);
}
}  // namespace

// No block is left in either scope, so the failures come from the invalid frees alone, one for
// each kind.
TEST(HostAllocator, LeakCheckFailsOnAnInvalidFree)
{
    EXPECT_NONFATAL_FAILURE(
        {
            CLeakCheck Leaks;
            fDeleteNeverGiven();
        },
        "invalid frees");
    EXPECT_NONFATAL_FAILURE(
        {
            CLeakCheck Leaks;
            fDeleteTwice();
        },
        "invalid frees");
}
