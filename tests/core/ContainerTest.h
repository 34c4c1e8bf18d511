// Fixture of the container tests: the test host reset with a fatal service
// that returns, a leak check per test, and the texts of container asserts.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/TestHost.h"

class ContainerTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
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

constexpr const char* TEST_TARRAY_MODULE = "..\\..\\Shared/TArray";
constexpr const char* TEST_TCOMMON_MODULE = "..\\..\\Shared/TCommon";
