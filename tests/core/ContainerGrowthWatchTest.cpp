// CGrowthWatch: every container operation that the host leaves short of
// memory shows in a watch taken before it; operations that lose nothing
// when refused, and watches taken after a refusal, show nothing.
#include <functional>

#include "Shared/TArray.h"
#include "Shared/TCommon.h"
#include "tests/core/ContainerTest.h"

namespace
{
using ContainerGrowthWatchTest = ContainerTest;

// The containers an operation works on, each with what it held before.
struct SContainers
{
    TArray<int> mArray;   // 33 elements, full
    TUArray<int> mList;   // 33 elements, full
    TUArray<TString> mNames;
    TString mName = "before";
    TString mOther = "another text";
    SContainers()
    {
        for (int i = 0; i < 33; ++i)
        {
            mArray.AddElem(i);
            mList.AddItem(i);
        }
    }
    ~SContainers() { mArray.Free(); }
};

struct SOperation
{
    const char* mszWhat;
    std::function<void(SContainers&)> mfRun;
    bool mbLosesWhenRefused;  // a refusal leaves the container short of what was asked
};

const SOperation kOperations[] = {
    {"TArray::AddElem past the capacity", [](SContainers& C) { C.mArray.AddElem(33); }, true},
    {"TArray::Grow past the capacity", [](SContainers& C) { C.mArray.Grow(10); }, true},
    {"TArray sized construction",
     [](SContainers&) {
         TArray<int> Sized(8);
         Sized.Free();
     },
     true},
    {"TArray::Realloc to a larger capacity",
     [](SContainers& C) {
         C.mArray.mnMax = 100;
         C.mArray.Realloc();
     },
     true},
    {"TUArray::AddItem past the capacity", [](SContainers& C) { C.mList.AddItem(33); }, true},
    {"TUArray placement add", [](SContainers& C) { new (C.mNames) TString(); }, true},
    {"TString from a text", [](SContainers&) { TString Name("text"); }, true},
    {"TString assigned a longer text", [](SContainers& C) { C.mName = "a longer text"; }, true},
    {"TString assigned another", [](SContainers& C) { C.mName = C.mOther; }, true},
    {"TArray::Shrink", [](SContainers& C) {
         C.mArray.mnUse = 10;
         C.mArray.Shrink();
     },
     false},
    {"TString assigned a text inside itself", [](SContainers& C) { C.mName = *C.mName + 2; }, false},
    {"TUArray::Empty keeping room", [](SContainers& C) { C.mList.Empty(64); }, false},
};
}  // namespace

TEST_P(ContainerGrowthWatchTest, SeesEveryRefusalThatLeavesAContainerShort)
{
    for (const SOperation& Operation : kOperations)
        for (const bool bRefused : {false, true})
        {
            SCOPED_TRACE(testing::Message() << Operation.mszWhat << (bRefused ? ", refused" : ", served"));
            SContainers Containers;
            CGrowthWatch Growths;
            mMemory.mfFailNext(bRefused ? 1 : 0);
            Operation.mfRun(Containers);
            mMemory.mfFailNext(0);
            EXPECT_EQ(Growths.mfFailed(), bRefused && Operation.mbLosesWhenRefused);
        }
    EXPECT_EQ(mfFatalCount(), 0) << mfLastFatal();
    EXPECT_EQ(mfLeaked(), 0);
}

// A count whose bytes no allocation takes fails as a host without memory
// would, without asking the host.
TEST_P(ContainerGrowthWatchTest, SeesCountsWhoseBytesOverflow)
{
    const int nRequests = mMemory.mfRequestCount();
    CGrowthWatch Growths;
    TArray<int32_t> Sized(0x40000001);
    EXPECT_TRUE(Growths.mfFailed());
    CGrowthWatch Grown;
    TArray<int32_t> Array;
    Array.mnUse = 0x7FFFFFF0;
    Array.Grow(1);
    EXPECT_TRUE(Grown.mfFailed());
    EXPECT_EQ(Array.mpData, nullptr);
    Array.mnUse = 0;
    EXPECT_EQ(mMemory.mfRequestCount(), nRequests);
}

// Watches nest: each sees the refusals made since it was taken, and only those.
TEST_P(ContainerGrowthWatchTest, SeesOnlyRefusalsSinceItWasTaken)
{
    TArray<int> Array;
    CGrowthWatch Outer;
    mMemory.mfFailNext(1);
    Array.AddElem(1);
    CGrowthWatch Later;
    Array.AddElem(2);
    EXPECT_TRUE(Outer.mfFailed());
    EXPECT_FALSE(Later.mfFailed());
    {
        CGrowthWatch Inner;
        mMemory.mfFailNext(1);
        Array.Grow(100);
        EXPECT_TRUE(Inner.mfFailed());
    }
    EXPECT_TRUE(Later.mfFailed());
    EXPECT_EQ(Array.mnUse, 1);
    Array.Free();
    EXPECT_EQ(mfLeaked(), 0);
}

INSTANTIATE_TEST_SUITE_P(ZeroRealloc, ContainerGrowthWatchTest, fBothZeroReallocs(), fZeroReallocName);
