// The guard convention and assertions, through the test host's console.
#include <cstring>

#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "tests/support/TestHost.h"

namespace
{
// Any type other than const char* will do here; the code shows that the same object arrives at the
// far end.
struct SNotAText
{
    int mnCode;
};

// A named array, so that the tests can compare the caught pointer and not just the text.
const char kMessage[] = "CLoader::mfRead: bad data";
// Chooses what fInnermost throws. Its value outlasts a test, so each test that uses the chain sets
// it first.
bool gbThrowText = true;

void fInnermost()
{
    GUARDED_BEGIN
    if (gbThrowText)
        throw kMessage;
    throw SNotAText{5};
    GUARDED_END("CLoader::mfRead")
}

void fMiddle()
{
    GUARDED_BEGIN
    fInnermost();
    GUARDED_END("CLoader::mfLoad")
}

// Three nested guards, each with its own name, so an exception from fInnermost passes through all
// of them on its way to the test.
void fOutermost()
{
    GUARDED_BEGIN
    fMiddle();
    GUARDED_END("CRender3D::mfLoadModel")
}

using CGuardTest = CHostTest;
}  // namespace

// A thrown text is already the message, so the guards pass on the very same pointer and write no
// trace.
TEST_F(CGuardTest, ThrownTextReachesTheCallerUnchangedWithoutTraces)
{
    gbThrowText = true;
    const char* szCaught = nullptr;
    try
    {
        fOutermost();
    }
    catch (const char* szText)
    {
        szCaught = szText;
    }
    EXPECT_EQ(szCaught, kMessage);
    EXPECT_EQ(mfConsole().mfCount(eConsoleTrace), 0);
}

// Each guard logs its name and throws on as the exception unwinds, so the deepest function is
// logged first.
TEST_F(CGuardTest, AnythingElseLeavesTheCallHistoryInnermostFirst)
{
    gbThrowText = false;
    int nCode = 0;
    try
    {
        fOutermost();
    }
    catch (const SNotAText& Thrown)
    {
        nCode = Thrown.mnCode;
    }
    EXPECT_EQ(nCode, 5);
    auto Traces = mfConsole().mfTexts(eConsoleTrace);
    ASSERT_EQ(Traces.size(), 3u);
    EXPECT_EQ(Traces[0], "CLoader::mfRead");
    EXPECT_EQ(Traces[1], "CLoader::mfLoad");
    EXPECT_EQ(Traces[2], "CRender3D::mfLoadModel");
}

TEST_F(CGuardTest, AssertReachesTheFatalServiceWithTextModuleAndLine)
{
    int nValue = 3;
    // This line must stay directly above the assert, whose line number it predicts.
    int nLine = __LINE__ + 1;
    bool bHeld = HOST_ASSERT(nValue == 4);
    EXPECT_FALSE(bHeld);
    EXPECT_TRUE(HOST_ASSERT(nValue == 3));

    auto Fatals = mfConsole().mfTexts(eConsoleFatal);
    // The assert that held reported nothing, and the one that failed returned false and let the
    // test run on.
    ASSERT_EQ(Fatals.size(), 1u);
    char szExpected[512];
    snprintf(szExpected, sizeof(szExpected),
             "Assert: Zelph fatal error <nValue == 4>. Module: <%s>. Line: %d", __FILE__, nLine);
    EXPECT_EQ(Fatals[0], szExpected);
}

// In this mode the fatal service throws its text as const char*. The guard treats it like any
// thrown text: same pointer, no trace.
TEST_F(CGuardTest, AssertInAThrowingHostPassesTheFatalTextThroughGuards)
{
    mfConsole().mfSetFatalMode(eFatalThrow);
    const char* szCaught = nullptr;
    try
    {
        GUARDED_BEGIN
        HOST_ASSERT(1 + 1 == 3);
        GUARDED_END("CGuardTest::mfBody")
    }
    catch (const char* szText)
    {
        szCaught = szText;
    }
    ASSERT_NE(szCaught, nullptr);
    EXPECT_EQ(szCaught, mfConsole().mfLastFatal());
    EXPECT_NE(strstr(szCaught, "<1 + 1 == 3>"), nullptr);
    EXPECT_EQ(mfConsole().mfCount(eConsoleTrace), 0);
}
