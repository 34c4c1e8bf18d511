// Fixture of the container tests: the test host reset with a fatal service
// that returns, a leak check per test, and the texts of container asserts.
// Every test runs against both answers a host may give to a reallocation to
// size 0 (the parameter): null, or a live block the container must free.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/TestHost.h"

class ContainerTest : public CHostTest, public ::testing::WithParamInterface<EZeroRealloc>
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mMemory.mfSetZeroRealloc(GetParam());
        mConsole.mfSetFatalMode(eFatalReturn);
        mnBaseBlocks = mfContainerBlocks();
        mnBaseBytes = mMemory.mfLiveBytes("TArray");
    }

    static std::string fAssertText(const char* szExpression, const char* szModule, int nLine)
    {
        return std::string("Assert: Zelph fatal error <") + szExpression + ">. Module: <" + szModule +
               ">. Line: " + std::to_string(nLine);
    }
    int mfFatalCount() const { return mConsole.mfCount(eConsoleFatal); }
    std::string mfLastFatal() const
    {
        const char* szText = mConsole.mfLastFatal();
        return szText ? szText : "";
    }
    // Blocks of container memory ("TArray" and "HashMapHash") made in this
    // test and still live. The fixture's tear-down checks every tag.
    int mfLeaked() const { return mfContainerBlocks() - mnBaseBlocks; }
    // What an emptied container holds: nothing, or in the block mode a live
    // "TArray" block of no size.
    bool mfZeroGivesBlock() const { return GetParam() == eZeroReallocBlock; }
    int mfEmptyBlocks(int nArrays) const { return mfZeroGivesBlock() ? nArrays : 0; }
    void mfExpectEmptyMemory(const void* pData) const
    {
        if (!mfZeroGivesBlock())
        {
            EXPECT_EQ(pData, nullptr);
            return;
        }
        EXPECT_TRUE(mMemory.mfIsLive(pData));
        EXPECT_STREQ(mMemory.mfTagOf(pData), "TArray");
    }
    // Bytes of "TArray" blocks made in this test and still live.
    size_t mfArrayBytes() const { return mMemory.mfLiveBytes("TArray") - mnBaseBytes; }

    CHostAllocator& mMemory = fTestHost().mfMemory();
    CHostConsoleLog& mConsole = fTestHost().mfConsole();

private:
    int mfContainerBlocks() const
    {
        return mMemory.mfLiveCount("TArray") + mMemory.mfLiveCount("HashMapHash");
    }
    int mnBaseBlocks = 0;
    size_t mnBaseBytes = 0;
};

inline ::testing::internal::ParamGenerator<EZeroRealloc> fBothZeroReallocs()
{
    return ::testing::Values(eZeroReallocNull, eZeroReallocBlock);
}

inline std::string fZeroReallocName(const ::testing::TestParamInfo<EZeroRealloc>& Info)
{
    return Info.param == eZeroReallocBlock ? "SizeZeroGivesABlock" : "SizeZeroGivesNull";
}

constexpr const char* TEST_TARRAY_MODULE = "..\\..\\Shared/TArray";
constexpr const char* TEST_TCOMMON_MODULE = "..\\..\\Shared/TCommon";
