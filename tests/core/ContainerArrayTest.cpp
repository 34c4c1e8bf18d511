// TArray and TUArray: growth rules, removal, element access and their asserts.
#include <vector>

#include "Shared/TArray.h"
#include "Shared/TCommon.h"
#include "tests/core/ContainerTest.h"

namespace
{
struct SRecord
{
    int mnA;
    float mfB;
};

using ContainerTArrayTest = ContainerTest;
using ContainerTUArrayTest = ContainerTest;

// Reads ArrayNum directly, not through Num(), and stays within the valid indices, so reading the
// contents adds no reports to the ones a test counts.
template <class T>
std::vector<T> fContents(const TUArray<T>& Array)
{
    std::vector<T> Values;
    for (int i = 0; i < Array.ArrayNum; ++i)
        Values.push_back(*Array(i));
    return Values;
}

// In a fresh array each value equals its index, which lets the tests read from the contents which
// elements moved or vanished.
void fFill(TUArray<int>& Array, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        Array.AddItem(i);
}
}  // namespace

// When the new use exceeds the capacity, the capacity becomes use + use/4 + 32 in whole numbers,
// worked out from the use after growing. For 1 and then 33, the use is 34, 34/4 gives 8, and the
// capacity is 74.
TEST_P(ContainerTArrayTest, GrowFollowsQuarterPlus32Rule)
{
    struct SCase
    {
        std::vector<int> mGrowths;
        int mnUse;
        int mnMax;
    };
    const SCase Cases[] = {
        {{1}, 1, 33},                 // 1 + 0 + 32
        {{33}, 33, 73},               // 33 + 8 + 32
        {{1, 32}, 33, 33},            // fits the first block
        {{1, 33}, 34, 74},            // 34 + 8 + 32
        {{100}, 100, 157},            // 100 + 25 + 32
        {{0}, 0, 0},                  // nothing grows, nothing allocated
    };
    for (const SCase& Case : Cases)
    {
        TArray<SRecord> Array;
        for (int n : Case.mGrowths)
            Array.Grow(n);
        EXPECT_EQ(Array.mnUse, Case.mnUse);
        EXPECT_EQ(Array.mnMax, Case.mnMax);
        // The {0} case allocates nothing, so there is no block whose tag or size could be checked.
        if (Case.mnMax)
        {
            EXPECT_STREQ(mMemory.mfTagOf(Array.mpData), "TArray");
            EXPECT_EQ(mfArrayBytes(), Case.mnMax * sizeof(SRecord));
        }
        Array.Free();
    }
    EXPECT_EQ(mfLeaked(), 0);
}

// The first block holds 33 elements, so the add at i = 33 grows the array while its argument lies
// in the block being replaced. Had the value been read after the move from freed memory, the 7
// could be lost for that element and all later ones.
TEST_P(ContainerTArrayTest, AddElemStoresCopiesAndKeepsThemAcrossGrowth)
{
    TArray<SRecord> Array;
    SRecord* pFirst = Array.AddElem({7, 1.5f});
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, Array.mpData);
    EXPECT_EQ(Array.mnMax, 33);
    for (int i = 1; i < 40; ++i)
        Array.AddElem(Array.mpData[i - 1]);  // a copy of an element of its own array
    EXPECT_EQ(Array.mnUse, 40);
    EXPECT_EQ(Array.mnMax, 34 + 8 + 32);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Array.mpData[i].mnA, 7) << i;
    Array.Free();
    EXPECT_EQ(mfLeaked(), 0);
}

TEST_P(ContainerTArrayTest, ShrinkTrimsOnlyArraysInUse)
{
    struct SCase
    {
        int mnGrow;
        int mnUseAfter;  // mnUse set before Shrink
        int mnMaxAfterShrink;
    };
    // Grow(10) gives 10 + 2 + 32 = 44. Shrink cuts that to the use count, except when the use is
    // 0, where 44 stays.
    const SCase Cases[] = {
        {10, 10, 10},
        {10, 3, 3},
        {10, 0, 44},  // an empty array keeps its memory
    };
    for (const SCase& Case : Cases)
    {
        TArray<short> Array;
        Array.Grow(Case.mnGrow);
        // Set by hand, which is enough because short has no destructor to run.
        Array.mnUse = Case.mnUseAfter;
        Array.Shrink();
        EXPECT_EQ(Array.mnMax, Case.mnMaxAfterShrink);
        EXPECT_EQ(mfArrayBytes(), Case.mnMaxAfterShrink * sizeof(short));
        Array.Free();
    }
    EXPECT_EQ(mfFatalCount(), 0);
}

TEST_P(ContainerTArrayTest, ShrinkReportsCapacityBelowUse)
{
    TArray<int> Array;
    Array.Grow(4);
    // Grow(4) really allocated room for 4 + 1 + 32 = 37 elements, so the false counts still
    // describe memory that exists.
    Array.mnMax = 2;
    Array.mnUse = 4;
    Array.Shrink();
    EXPECT_EQ(mfFatalCount(), 1);
    EXPECT_EQ(mfLastFatal(), fAssertText("mnMax>=mnUse", TEST_TARRAY_MODULE, 48));
    // The report does not stop Shrink: it goes on and sets the capacity to the use count.
    EXPECT_EQ(Array.mnMax, 4);
    Array.Free();
}

// The second constructor argument is the element size in bytes, so the first block takes 5 x 12 =
// 60. Realloc counts with sizeof(T), here 1, so a capacity of 100 takes 100 bytes.
TEST_P(ContainerTArrayTest, SizedConstructorAndRealloc)
{
    TArray<unsigned char> Buffer(5, 12);
    EXPECT_EQ(Buffer.mnUse, 5);
    EXPECT_EQ(Buffer.mnMax, 5);
    EXPECT_EQ(mfArrayBytes(), 60u);
    Buffer.mnMax = 100;
    Buffer.Realloc();
    EXPECT_EQ(mfArrayBytes(), 100u);
    Buffer.Free();
    EXPECT_EQ(mfLeaked(), 0);
}

// Counts whose bytes a 32-bit size cannot hold are refused like a host
// without memory, never asked for as a wrapped-around size.
TEST_P(ContainerTArrayTest, CountsWhoseBytesOverflowAreRefused)
{
    mMemory.mfResetLargestRequest();
    TArray<int32_t> Sized(0x40000001);  // 4 x 0x40000001 bytes wraps to 4
    EXPECT_EQ(Sized.mpData, nullptr);
    EXPECT_EQ(Sized.mnUse, 0);
    EXPECT_EQ(Sized.mnMax, 0);
    TArray<int32_t> Negative(-2);
    EXPECT_EQ(Negative.mnUse, 0);
    TArray<int32_t> Array;
    Array.AddElem(7);
    int32_t* pData = Array.mpData;
    Array.mnMax = 0x40000001;
    Array.Realloc();
    EXPECT_EQ(Array.mpData, pData);
    // After the refusal the capacity falls back to the use count of 1, not to the 33 it had before
    // mnMax was changed.
    EXPECT_EQ(Array.mnMax, 1);
    // The one request that reaches the host is the block for AddElem(7), 33 elements of 4 bytes or
    // 132 bytes.
    EXPECT_LT(mMemory.mfLargestRequest(), 1024);
    Array.Free();
    EXPECT_EQ(mfLeaked(), 0);
}

TEST_P(ContainerTArrayTest, HostWithoutMemoryLeavesTheArrayAsItWas)
{
    TArray<int> Array;
    // Fills the first block exactly, so the next add has to allocate and meets the injected
    // failure.
    for (int i = 0; i < 33; ++i)
        Array.AddElem(i);
    int* pData = Array.mpData;
    mMemory.mfFailNext(1);
    EXPECT_EQ(Array.AddElem(99), nullptr);
    EXPECT_EQ(Array.mnUse, 33);
    EXPECT_EQ(Array.mnMax, 33);
    EXPECT_EQ(Array.mpData, pData);
    EXPECT_EQ(Array.mpData[32], 32);
    mMemory.mfFailNext(1);
    Array.mnMax = 200;
    Array.Realloc();
    EXPECT_EQ(Array.mpData, pData);
    // The capacity of 200 that was written before the failed Realloc is taken back, so mnMax again
    // matches the block.
    EXPECT_EQ(Array.mnMax, 33);
    Array.Free();
    EXPECT_EQ(mfLeaked(), 0);
}

// TUArray grows to num + 3*num/8 + 32, rounded down: for 34 elements 102/8 gives 12 and the
// capacity is 78. Add returns the index of the first new element, so adding 1, 32 and 1 gives 0, 1
// and 33. No Free is called: the destructor returns the memory.
TEST_P(ContainerTUArrayTest, AddFollowsThreeEighthsPlus32Rule)
{
    struct SCase
    {
        std::vector<int> mAdds;
        std::vector<int> mIndices;
        int mnMax;
    };
    const SCase Cases[] = {
        {{1}, {0}, 33},             // 1 + 0 + 32
        {{1, 32}, {0, 1}, 33},
        {{1, 32, 1}, {0, 1, 33}, 78},  // 34 + 12 + 32
        {{100}, {0}, 169},          // 100 + 37 + 32
        {{0}, {0}, 0},
    };
    for (const SCase& Case : Cases)
    {
        TUArray<SRecord> Array;
        for (size_t i = 0; i < Case.mAdds.size(); ++i)
            EXPECT_EQ(Array.Add(Case.mAdds[i]), Case.mIndices[i]);
        EXPECT_EQ(Array.ArrayMax, Case.mnMax);
        if (Case.mnMax)
        {
            EXPECT_EQ(mfArrayBytes(), Case.mnMax * sizeof(SRecord));
        }
    }
    EXPECT_EQ(mfLeaked(), 0);
    EXPECT_EQ(mfFatalCount(), 0);
}

// A negative count or a negative ArrayNum is reported and ends the call with INDEX_NONE and the
// counts unchanged. ArrayNum above ArrayMax is reported too, but the add goes on: 40 + 1 = 41
// elements, 41*3/8 gives 15, and the capacity becomes 88.
TEST_P(ContainerTUArrayTest, AddAssertsAndStopsOnBrokenCounts)
{
    struct SCase
    {
        int mnNum;
        int mnMax;
        int mnCount;
        const char* mszExpression;
        // The source line of the check is part of the expected assert text, so moving that check
        // in the header means changing this number.
        int mnLine;
        int mnResult;
        int mnNumAfter;
        int mnMaxAfter;
    };
    const SCase Cases[] = {
        {2, 33, -1, "Count>=0", 621, INDEX_NONE, 2, 33},
        {-3, 33, 1, "ArrayNum>=0", 622, INDEX_NONE, -3, 33},
        // A count above the capacity is reported; the growth still covers it.
        {40, 33, 1, "ArrayMax>=ArrayNum", 623, 40, 41, 41 + 15 + 32},
    };
    for (const SCase& Case : Cases)
    {
        // Clears the earlier reports, so that each case can expect exactly one.
        mConsole.mfClear();
        TUArray<int> Array;
        Array.Add(33);
        Array.ArrayNum = Case.mnNum;
        Array.ArrayMax = Case.mnMax;
        EXPECT_EQ(Array.Add(Case.mnCount), Case.mnResult) << Case.mszExpression;
        EXPECT_EQ(mfFatalCount(), 1) << Case.mszExpression;
        EXPECT_EQ(mfLastFatal(), fAssertText(Case.mszExpression, TEST_TCOMMON_MODULE, Case.mnLine));
        EXPECT_EQ(Array.ArrayNum, Case.mnNumAfter);
        EXPECT_EQ(Array.ArrayMax, Case.mnMaxAfter);
        // Restores a valid count before the destructor runs, which would otherwise report the
        // broken one.
        Array.ArrayNum = 0;
    }
}

// Index ArrayNum itself is allowed and gives the end address. With 5 elements, index 5 passes and
// 6 is reported. The const and the plain operator have checks of their own, so a bad index makes
// two reports.
TEST_P(ContainerTUArrayTest, AccessReportsIndicesOutsideAndTouchesNothingThere)
{
    struct SCase
    {
        int mnIndex;  // relative to Num() when mbFromEnd
        bool mbFromEnd;
        const char* mszExpression;  // null: no report
        int mnLine;
        int mnConstLine;
    };
    const SCase Cases[] = {
        {0, false, nullptr, 0, 0},
        {0, true, nullptr, 0, 0},  // the end address
        {-1, false, "i>=0", 736, 745},
        {1, true, "i<=ArrayNum", 737, 746},
        {1000, false, "i<=ArrayNum", 737, 746},
    };
    TUArray<int> Array;
    fFill(Array, 5);
    const TUArray<int>& ConstArray = Array;
    int* pFirst = static_cast<int*>(Array.Data);
    for (const SCase& Case : Cases)
    {
        int i = Case.mbFromEnd ? Array.Num() + Case.mnIndex : Case.mnIndex;
        mConsole.mfClear();
        int* p = Array(i);
        const int* pConst = ConstArray(i);
        if (!Case.mszExpression)
        {
            EXPECT_EQ(p, pFirst + i);
            EXPECT_EQ(pConst, pFirst + i);
            EXPECT_EQ(mfFatalCount(), 0);
            continue;
        }
        // Must hold before Texts[0] and Texts[1] are read, so it ends the test on failure.
        ASSERT_EQ(mfFatalCount(), 2) << i;
        THostVector<THostString> Texts = mConsole.mfTexts(eConsoleFatal);
        EXPECT_EQ(Texts[0].c_str(), fAssertText(Case.mszExpression, TEST_TCOMMON_MODULE, Case.mnLine));
        EXPECT_EQ(Texts[1].c_str(), fAssertText(Case.mszExpression, TEST_TCOMMON_MODULE, Case.mnConstLine));
        // The scratch slot lies outside the array and reads as zero.
        EXPECT_TRUE(p < pFirst || p >= pFirst + Array.ArrayMax);
        // The previous case wrote 1234 through its pointer, so reading zero here also shows that
        // the write did not carry over. The comparison after the loop shows that it did not reach
        // the array either.
        EXPECT_EQ(*pConst, 0);
        *p = 1234;
    }
    EXPECT_EQ(fContents(Array), (std::vector<int>{0, 1, 2, 3, 4}));
}

// In throw mode the fatal service throws its text as a const char*. Index 3 lies past the end
// address of a two-element array; the text has to arrive unaltered, and no trace line may be added
// on the way.
TEST_P(ContainerTUArrayTest, AssertPassesTheHostsThrownTextUnchanged)
{
    TUArray<int> Array;
    fFill(Array, 2);
    mConsole.mfSetFatalMode(eFatalThrow);
    try
    {
        Array(3);
        FAIL() << "the fatal service threw nothing";
    }
    catch (const char* szText)
    {
        EXPECT_EQ(szText, fAssertText("i<=ArrayNum", TEST_TCOMMON_MODULE, 737));
    }
    EXPECT_EQ(mConsole.mfCount(eConsoleTrace), 0);
}

// Num() reports and still returns the stored count, even -1. An ArrayNum of 1 with nothing
// allocated passes the first check and fails the second.
TEST_P(ContainerTUArrayTest, NumReportsBrokenCounts)
{
    TUArray<int> Array;
    Array.ArrayNum = -1;
    EXPECT_EQ(Array.Num(), -1);
    EXPECT_EQ(mfLastFatal(), fAssertText("ArrayNum>=0", TEST_TCOMMON_MODULE, 595));
    Array.ArrayNum = 1;
    Array.Num();
    EXPECT_EQ(mfLastFatal(), fAssertText("ArrayMax>=ArrayNum", TEST_TCOMMON_MODULE, 596));
    Array.ArrayNum = 0;
}

TEST_P(ContainerTUArrayTest, RemoveClosesTheGapOrReportsASpanOutside)
{
    struct SCase
    {
        int mnIndex;
        int mnCount;
        std::vector<int> mAfter;
        bool mbReport;
    };
    // The whole span has to lie inside the array: index 4 with count 2 would end at 6 of 5
    // elements, so it is reported and nothing is removed.
    const SCase Cases[] = {
        {1, 2, {0, 3, 4}, false},
        {0, 5, {}, false},
        {4, 1, {0, 1, 2, 3}, false},
        {3, 0, {0, 1, 2, 3, 4}, false},
        {9, 0, {0, 1, 2, 3, 4}, false},  // a count of 0 looks at nothing
        {4, 2, {0, 1, 2, 3, 4}, true},
        {-1, 1, {0, 1, 2, 3, 4}, true},
        {2, -1, {0, 1, 2, 3, 4}, true},
        {5, 1, {0, 1, 2, 3, 4}, true},
    };
    for (const SCase& Case : Cases)
    {
        mConsole.mfClear();
        TUArray<int> Array;
        fFill(Array, 5);
        void* pData = Array.Data;
        Array.Remove(Case.mnIndex, Case.mnCount);
        EXPECT_EQ(fContents(Array), Case.mAfter) << Case.mnIndex << "," << Case.mnCount;
        EXPECT_EQ(mfFatalCount(), Case.mbReport ? 1 : 0) << Case.mnIndex << "," << Case.mnCount;
        // Removal neither moves nor shrinks the block. The capacity stays at the 33 of the first
        // add, even when all five elements go.
        EXPECT_EQ(Array.Data, pData);
        EXPECT_EQ(Array.ArrayMax, 33);
    }
    EXPECT_EQ(mfLeaked(), 0);
}

// Counts live blocks, one for the array and one per non-empty string. Removing two of four strings
// leaves 1 + 2 = 3, and Empty(4) leaves only the array's block with room for four.
TEST_P(ContainerTUArrayTest, RemoveAndEmptyDestroyTheirElements)
{
    TUArray<TString> Names;
    const char* Texts[] = {"alpha", "beta", "gamma", "delta"};
    for (const char* szText : Texts)
        new (Names) TString(szText);
    EXPECT_EQ(mfLeaked(), 5);  // the array and four strings
    Names.Remove(1, 2);
    EXPECT_EQ(Names.Num(), 2);
    // The call gives a pointer to the element, the inner star the TString, and the outer star its
    // text.
    EXPECT_STREQ(**Names(0), "alpha");
    EXPECT_STREQ(**Names(1), "delta");
    EXPECT_EQ(mfLeaked(), 3);
    Names.AddItem(TString("epsilon"));
    EXPECT_STREQ(**Names(2), "epsilon");
    Names.Empty(4);
    EXPECT_EQ(Names.Num(), 0);
    EXPECT_EQ(Names.ArrayMax, 4);
    EXPECT_EQ(mfLeaked(), 1);
    Names.Empty();
    mfExpectEmptyMemory(Names.Data);
    // What remains after Empty() depends on how the host treats a reallocation to size zero, which
    // is the parameter these suites run with.
    EXPECT_EQ(mfLeaked(), mfEmptyBlocks(1));
}

// The array is full, so this add replaces the block that holds its own argument. The value 5 has
// to be kept across the move.
TEST_P(ContainerTUArrayTest, AddItemOfItsOwnElementSurvivesGrowth)
{
    TUArray<int> Array;
    fFill(Array, 33);
    ASSERT_EQ(Array.ArrayMax, 33);
    EXPECT_EQ(Array.AddItem(*Array(5)), 33);
    EXPECT_EQ(*Array(33), 5);
}

// When the array cannot grow, the placement operator new returns null, and the new expression then
// skips the constructor. The count, the block and the 33 strings stay as they were.
TEST_P(ContainerTUArrayTest, PlacementAddWithoutMemoryConstructsNothing)
{
    TUArray<TString> Names;
    for (int i = 0; i < 33; ++i)
        new (Names) TString("kept");
    ASSERT_EQ(Names.ArrayMax, 33);
    void* pData = Names.Data;
    mMemory.mfFailNext(1);
    // The allocation comes before the argument: no string is made either.
    EXPECT_EQ(new (Names) TString("lost"), nullptr);
    EXPECT_EQ(Names.Num(), 33);
    EXPECT_EQ(Names.Data, pData);
    EXPECT_STREQ(**Names(32), "kept");
    EXPECT_EQ(mfLeaked(), 34);  // the array and its 33 strings
}

// With ArrayNum one above the capacity, destroying the elements would run past the block. The
// destructor therefore reports and frees the block alone.
TEST_P(ContainerTUArrayTest, DestructorOfABrokenArrayReportsAndOnlyFrees)
{
    void* pText = nullptr;
    {
        TUArray<TString> Names;
        // The address is kept so that the text can be found and freed by hand after the array is
        // gone.
        pText = (new (Names) TString("kept"))->Data;
        Names.ArrayNum = Names.ArrayMax + 1;
    }
    EXPECT_EQ(mfLastFatal(), fAssertText("ArrayMax>=ArrayNum", TEST_TCOMMON_MODULE, 730));
    // Only the string's text is left: its element was not destroyed.
    EXPECT_EQ(mfLeaked(), 1);
    EXPECT_TRUE(mMemory.mfIsLive(pText));
    mMemory.mfFree(pText);
}

// Both suite names are aliases of one fixture, so each needs its own instantiation to run under
// both zero-size behaviours.
INSTANTIATE_TEST_SUITE_P(ZeroRealloc, ContainerTArrayTest, fBothZeroReallocs(), fZeroReallocName);

INSTANTIATE_TEST_SUITE_P(ZeroRealloc, ContainerTUArrayTest, fBothZeroReallocs(), fZeroReallocName);
