// The host console: entries by kind and level, fatal that returns or throws.
#include <cstring>

#include "tests/support/TestHost.h"

// Exercises a console that records messages: text goes in through the CHostConsole interface and
// is read back from the CHostConsoleLog object behind it. An entry carries a kind, a level and its
// formatted text, and the queries filter by kind and, where given, by level. A fatal report is
// recorded as an entry too; the call returns by default, while in throw mode it throws its text as
// a const char*. Each test builds its own console, so counts start from zero.
TEST(HostConsole, KeepsFormattedEntriesByKindAndLevel)
{
    CHostConsoleLog Console;
    CHostConsole& Interface = Console;
    Interface.mfLog(4, "  %d Effector files found.\n\n", 3);
    Interface.mfLog(3, "Model number: %d (> %d\n", 300, 12);
    Interface.mfPrintf("CMAnimation::mfParseParam: Can't find param <%s>", "speed");
    Interface.mfTrace("%s", "CEffector::mfCompile");

    EXPECT_EQ(Console.mfEntries().size(), 4u);
    EXPECT_EQ(Console.mfCount(eConsoleLog), 2);
    // The level narrows the two log entries to one, because the other was written at level 4.
    auto Level3 = Console.mfTexts(eConsoleLog, 3);
    ASSERT_EQ(Level3.size(), 1u);
    EXPECT_EQ(Level3[0], "Model number: 300 (> 12\n");
    EXPECT_TRUE(Console.mfContains(eConsolePrint, "<speed>"));
    EXPECT_FALSE(Console.mfContains(eConsoleLog, "<speed>"));
    EXPECT_EQ(Console.mfTexts(eConsoleTrace)[0], "CEffector::mfCompile");
    EXPECT_EQ(Console.mfLastFatal(), nullptr);
    Console.mfClear();
    EXPECT_TRUE(Console.mfEntries().empty());
}

TEST(HostConsole, FatalReturnsByDefault)
{
    CHostConsoleLog Console;
    static_cast<CHostConsole&>(Console).mfFatal("CModel::mfLoadModel: <%s> not found", "a.zlv");
    EXPECT_STREQ(Console.mfLastFatal(), "CModel::mfLoadModel: <a.zlv> not found");
    EXPECT_EQ(Console.mfCount(eConsoleFatal), 1);
}

TEST(HostConsole, FatalInThrowModeThrowsItsTextWhichStaysValid)
{
    CHostConsoleLog Console;
    CHostConsole& Interface = Console;
    Console.mfSetFatalMode(eFatalThrow);
    const char* szFirst = nullptr;
    try
    {
        Interface.mfFatal("Can't allocate %d bytes for effector file '%s'\n", 17, "a.zes");
    }
    catch (const char* szText)
    {
        szFirst = szText;
    }
    ASSERT_NE(szFirst, nullptr);
    EXPECT_STREQ(szFirst, "Can't allocate 17 bytes for effector file 'a.zes'\n");
    // This compares addresses, not characters: the thrown pointer is the console's own stored
    // text, so it can still be read after the catch block.
    EXPECT_EQ(szFirst, Console.mfLastFatal());

    // A later report (say, from a destructor while the first unwinds)
    // leaves the first text where it is.
    EXPECT_THROW(Interface.mfFatal("%s", "second"), const char*);
    EXPECT_STREQ(szFirst, "Can't allocate 17 bytes for effector file 'a.zes'\n");
    EXPECT_STREQ(Console.mfLastFatal(), "second");
    EXPECT_EQ(Console.mfCount(eConsoleFatal), 2);
}

TEST(HostConsole, LongMessagesAreKeptWhole)
{
    CHostConsoleLog Console;
    THostString Long(10000, 'e');
    static_cast<CHostConsole&>(Console).mfLog(16, "    %s\n", Long.c_str());
    // 4 spaces + 10000 letters + 1 newline = 10005, so no shorter formatting buffer has cut the
    // text.
    EXPECT_EQ(Console.mfEntries()[0].mText.size(), 10005u);
    EXPECT_EQ(Console.mfEntries()[0].mnLevel, 16);
}
