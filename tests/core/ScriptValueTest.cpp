// Value parsers of script data blocks: bools, numbers, vectors and colours.
#include <gtest/gtest.h>

#include <cstring>

#include "Core/ScriptText.h"

namespace
{
TEST(ScriptValue, Bool)
{
    // Case is ignored, but the whole text has to match: " 1" and "yes " fail on their blank, and
    // "10" is not taken for "1". Whatever is not a known word for true, null included, gives 0.
    const struct
    {
        const char* mszText;
        int mnExpected;
    } kCases[] = {
        {"ON", 1}, {"True", 1}, {"yes", 1}, {"1", 1},
        {"2", 0}, {" 1", 0}, {"10", 0}, {"off", 0}, {"yes ", 0}, {"", 0}, {nullptr, 0},
    };
    for (const auto& Case : kCases)
        EXPECT_EQ(fScriptGetBool(Case.mszText), Case.mnExpected) << (Case.mszText ? Case.mszText : "(null)");
}

TEST(ScriptValue, IntReadsDecimalOctalAndHex)
{
    // The prefix picks the base, so a leading zero changes the value: "010" is octal 8. Leading
    // blanks are skipped and reading stops at the first character that does not fit, so " -7 3"
    // gives -7.
    EXPECT_EQ(fScriptGetInt("10"), 10);
    EXPECT_EQ(fScriptGetInt("010"), 8);
    EXPECT_EQ(fScriptGetInt("0x10"), 16);
    EXPECT_EQ(fScriptGetInt(" -7 3"), -7);
    EXPECT_EQ(fScriptGetInt(nullptr), 0);
}

TEST(ScriptValue, Float)
{
    EXPECT_FLOAT_EQ(fScriptGetFloat(" 2.5 1"), 2.5f);
    EXPECT_FLOAT_EQ(fScriptGetFloat("-1e2"), -100.0f);
    EXPECT_FLOAT_EQ(fScriptGetFloat(nullptr), 0.0f);
}

TEST(ScriptValue, VectorCountsWhatItRead)
{
    // A result of 0 means the first word was no number, while -1 means the text was null or ended
    // before any word.
    const struct
    {
        const char* mszText;
        int mnExpected;
        float mOut[3];
    } kCases[] = {
        {"1 2 3", 3, {1, 2, 3}},
        {"1.5 -2", 2, {1.5f, -2, 9}},
        {"x 1", 0, {9, 9, 9}},
        {" \t ", -1, {9, 9, 9}},
        {nullptr, -1, {9, 9, 9}},
    };
    for (const auto& Case : kCases)
    {
        // The 9s show which components were written: "1.5 -2" returns 2 and must leave the third
        // at 9.
        float Out[3] = {9, 9, 9};
        EXPECT_EQ(fScriptGetVector(Case.mszText, Out), Case.mnExpected);
        for (int i = 0; i < 3; i++)
            EXPECT_FLOAT_EQ(Out[i], Case.mOut[i]) << (Case.mszText ? Case.mszText : "(null)") << " " << i;
    }
}

void fExpectColor(const SColorRGBA& Got, const SColorRGBA& Want, const char* szWhat)
{
    // The expected values are rounded to six digits, such as 0.988235 for 252/255, so an exact
    // comparison would fail.
    EXPECT_NEAR(Got.r, Want.r, 1e-5f) << szWhat;
    EXPECT_NEAR(Got.g, Want.g, 1e-5f) << szWhat;
    EXPECT_NEAR(Got.b, Want.b, 1e-5f) << szWhat;
    EXPECT_NEAR(Got.a, Want.a, 1e-5f) << szWhat;
}

TEST(ScriptColor, NamesFactorsAndNumbers)
{
    const SColorRGBA kCaller = {0.3f, 0.4f, 0.5f, 0.6f};
    // A factor scales red, green and blue without an upper limit, so White * 2 gives 1.97647, and
    // alpha stays 1. Plain numbers are clamped to 0..1, and components not given become 1: "0.5 2
    // -1" gives 0.5, 1, 0, 1. An unknown name gives full white, but null gives the slightly darker
    // White row, and blank text leaves the caller's colour alone.
    const struct
    {
        const char* mszText;
        SColorRGBA mExpected;
    } kCases[] = {
        {"red", {1, 0, 0, 1}},
        {"RED", {1, 0, 0, 1}},
        {"Red*0.5", {0.5f, 0, 0, 1}},
        {"Red * 0.5", {0.5f, 0, 0, 1}},
        {"White * 2", {1.97647f, 1.97647f, 1.97647f, 1}},
        {"White", {0.988235f, 0.988235f, 0.988235f, 1}},
        {"OrangeRed", {0, 0, 0.498039f, 1}},
        {"Light Blue * 2", {1, 1, 1, 1}},
        {"LightBlue", {0.74902f, 0.847059f, 0.847059f, 1}},
        {"NoSuchColour", {1, 1, 1, 1}},
        {"nan", {1, 1, 1, 1}},
        {"0.5 2 -1", {0.5f, 1, 0, 1}},
        {"0.25", {0.25f, 1, 1, 1}},
        {"0.1 0.2", {0.1f, 0.2f, 1, 1}},
        {"0.1 0.2 0.3", {0.1f, 0.2f, 0.3f, 1}},
        {"0.1 0.2 0.3 0.4", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"-3 1.0 0.999 7", {0, 1, 0.999f, 1}},
        {"(1 0 0)", {1, 1, 1, 1}},
        {"   ", kCaller},
        {nullptr, {0.988235f, 0.988235f, 0.988235f, 1}},
    };
    for (const auto& Case : kCases)
    {
        SColorRGBA Color = kCaller;
        fScriptGetColor(Case.mszText, &Color);
        fExpectColor(Color, Case.mExpected, Case.mszText ? Case.mszText : "(null)");
    }
}

TEST(ScriptColor, EveryTableNameGivesItsRow)
{
    int nRows = 0;
    // The table ends at a null name. The count afterwards ties NUM_NAMED_COLORS to the real number
    // of rows, so a new row needs the constant raised too.
    for (const SNamedColor* pRow = gNamedColors; pRow->mszName; pRow++, nRows++)
    {
        SColorRGBA Color = {};
        fScriptGetColor(pRow->mszName, &Color);
        fExpectColor(Color, pRow->mColor, pRow->mszName);
        EXPECT_EQ(pRow->mColor.a, 1.0f) << pRow->mszName;
    }
    EXPECT_EQ(nRows, NUM_NAMED_COLORS);
    // The closing row holds the same full white that an unknown name yields.
    fExpectColor(gNamedColors[NUM_NAMED_COLORS].mColor, {1, 1, 1, 1}, "sentinel");
    EXPECT_STREQ(gNamedColors[0].mszName, "Aquamarine");
    EXPECT_STREQ(gNamedColors[NUM_NAMED_COLORS - 1].mszName, "YellowGreen");
}

TEST(ScriptColor, LongNameIsNotFound)
{
    char szText[128];
    memset(szText, 'a', sizeof(szText) - 1);
    // Three bytes are copied without a terminator, so the text is one name of 127 characters that
    // begins with "Red". Neither a prefix match nor a cut-off name may turn it into red.
    memcpy(szText, "Red", 3);
    szText[sizeof(szText) - 1] = 0;
    SColorRGBA Color = {};
    fScriptGetColor(szText, &Color);
    fExpectColor(Color, {1, 1, 1, 1}, "long name");
}
}  // namespace
