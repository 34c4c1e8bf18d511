// Checks the demo tests of both builds make of a run of the demo host.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host/demo/DemoDriverRun.h"
#include "tests/support/TestHost.h"
#include "tools/demo/DemoData.h"
#include "tools/packs/PackFolder.h"

// The demo's data written under the folder, the test host reading from it.
inline bool fUseDemoData(const CPackFolder& Data)
{
    if (!fWriteDemoData(Data.mfRoot()))
        return false;
    fTestHost().mfSetDataRoot(Data.mfRoot().c_str());
    return true;
}

// The texts of a run's fatal reports, one a line with its count.
inline std::string fFatalTexts(const SDemoDriverResult& Result)
{
    std::string Text;
    for (const auto& Fatal : Result.mFatalTexts)
        Text += "\n  " + std::to_string(Fatal.second) + " x " + Fatal.first.c_str();
    return Text;
}

// The run ended without an error or a fatal report, and left no live block
// and no invalid free.
inline void fExpectRunLeftNoFault(const SDemoDriverResult& Result)
{
    EXPECT_TRUE(Result.mError.empty()) << Result.mError.c_str();
    EXPECT_EQ(Result.mnFatalReports, 0) << fFatalTexts(Result);
    EXPECT_EQ(Result.mnLiveBlocks, 0);
    EXPECT_EQ(Result.mnInvalidFrees, 0);
}
