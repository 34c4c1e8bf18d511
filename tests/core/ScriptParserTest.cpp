// The statement tokenizer: keywords, names, data blocks, comments and the
// report of tokens that are not in the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ScriptText.h"
#include "tests/support/TestHost.h"

namespace
{
// The ids start at 1 because 0 closes the keyword tables and also stands for an unknown token in
// the expected reads.
enum
{
    ID_MAP = 1,
    ID_MAPTEXTURE,
    ID_TEXTURE,
    ID_BLEND,
    ID_COLOR,
};

// Map stands before MapTexture on purpose: the first prefix match wins.
const SScriptToken kPrefixFirst[] = {
    {ID_MAP, "Map"}, {ID_MAPTEXTURE, "MapTexture"}, {ID_TEXTURE, "Texture"},
    {ID_BLEND, "Blend"}, {ID_COLOR, "Color"}, {0, nullptr},
};

// MapTexture stands before Map here, so the whole word matches. The log test below depends on this
// table holding exactly these three keywords in this order.
const SScriptToken kLongestFirst[] = {
    {ID_MAPTEXTURE, "MapTexture"}, {ID_MAP, "Map"}, {ID_BLEND, "Blend"}, {0, nullptr},
};

// One result of fScriptGetObject, with "-" standing for a null pointer.
struct SRead
{
    int mnId;
    std::string mName;
    std::string mData;

    bool operator==(const SRead& Other) const
    {
        return mnId == Other.mnId && mName == Other.mName && mData == Other.mData;
    }
};

// GoogleTest picks up this operator to print the reads of a failed comparison as text.
std::ostream& operator<<(std::ostream& Out, const SRead& Read)
{
    return Out << "{" << Read.mnId << ", '" << Read.mName << "', '" << Read.mData << "'}";
}

// Null and empty must stay apart: "Blend" gives no data and shows as "-", while "Blend =" gives an
// empty word and shows as "".
std::string fShow(const char* sz)
{
    return sz ? sz : "-";
}

// Reads statements until the end of the text (the end itself not listed).
std::vector<SRead> fReadAll(std::string Text, const SScriptToken* pTable)
{
    // The tokenizer wants a cursor to writable characters, so it works on a zero-terminated copy.
    // Names and data are stored as strings, so the result outlives this buffer.
    std::vector<char> Buffer(Text.begin(), Text.end());
    Buffer.push_back(0);
    char* pCursor = Buffer.data();
    std::vector<SRead> Reads;
    // The bound turns a tokenizer that stops advancing into a failed comparison instead of an
    // endless loop. A text with 100 or more statements would be cut off here.
    for (int nGuard = 0; nGuard < 100; nGuard++)
    {
        // Both pointers start at null for every statement, so a name or data block left from the
        // one before cannot show up in the next result.
        char* pName = nullptr;
        char* pData = nullptr;
        const int nId = fScriptGetObject(&pCursor, pTable, &pName, &pData);
        if (nId == SCRIPT_END_OF_TEXT)
            break;
        if (nId == SCRIPT_UNKNOWN_TOKEN)
            Reads.push_back({nId, "-", "-"});
        else
            Reads.push_back({nId, fShow(pName), fShow(pData)});
    }
    return Reads;
}

// The test host's console, cleared per test, and no script file name.
class ScriptParser : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        // The file name is a global that the unknown-token report reads. A name left by one test
        // would add a log entry in another, so it is cleared on both sides of each test.
        gScriptFileName = nullptr;
    }
    void TearDown() override
    {
        gScriptFileName = nullptr;
        CHostTest::TearDown();
    }
};

struct SParseCase
{
    const char* mszWhat;
    const char* mszText;
    const SScriptToken* mpTable;
    // The end of the text is not part of the list, so a text without statements expects an empty
    // one.
    std::vector<SRead> mExpected;
};

// With Map listed first, "MapTexture" matches Map and the rest, "Texture", is read as a second
// statement. Only the outer brackets are dropped from data: "( 1 (2 3) 4 )" gives " 1 (2 3) 4 "
// with its blanks and inner pair. An unknown token costs the rest of its line, so the first Blend
// in "Bogus Blend\nBlend" is lost and the second is read. The high-byte literals are split because
// B and C are hex digits and would otherwise join the escape before them.
const SParseCase kParseCases[] = {
    {"empty text", "", kPrefixFirst, {}},
    {"only white space and comments", " \t\r\n// one\n; two\n/* three */\n  ", kPrefixFirst, {}},
    {"nested block comment", "/* a /* b */ still */ Blend = add", kPrefixFirst, {{ID_BLEND, "-", "add"}}},
    {"unclosed block comment", "Blend /* open", kPrefixFirst, {{ID_BLEND, "-", "-"}}},
    {"last line a comment without line feed", "Blend=one // tail", kPrefixFirst, {{ID_BLEND, "-", "one"}}},
    {"unknown token without line feed", "Bogus stuff", kPrefixFirst, {{0, "-", "-"}}},
    {"first prefix match wins", "MapTexture", kPrefixFirst, {{ID_MAP, "-", "-"}, {ID_TEXTURE, "-", "-"}}},
    {"longest keyword listed first", "maptexture 'x'", kLongestFirst, {{ID_MAPTEXTURE, "x", "-"}}},
    {"keyword without regard to case", "bLeNd=x", kPrefixFirst, {{ID_BLEND, "-", "x"}}},
    {"name and nested parentheses", "Color 'Sky' ( 1 (2 3) 4 ) Blend", kPrefixFirst,
     {{ID_COLOR, "Sky", " 1 (2 3) 4 "}, {ID_BLEND, "-", "-"}}},
    {"braces", "Map 'm' { Blend = add\n Color (1 0 0) }\nTexture", kPrefixFirst,
     {{ID_MAP, "m", " Blend = add\n Color (1 0 0) "}, {ID_TEXTURE, "-", "-"}}},
    {"word after '=' then more text", "Blend = add Color(1)", kPrefixFirst,
     {{ID_BLEND, "-", "add"}, {ID_COLOR, "-", "1"}}},
    {"empty word at the end", "Blend =", kPrefixFirst, {{ID_BLEND, "-", ""}}},
    {"keyword, line feed, keyword", "Blend\nColor(1)", kPrefixFirst, {{ID_BLEND, "-", "-"}, {ID_COLOR, "-", "1"}}},
    {"high bytes are white space", "\x80" "Blend=add\x81" "Color\xff(1)", kPrefixFirst,
     {{ID_BLEND, "-", "add"}, {ID_COLOR, "-", "1"}}},
    {"unclosed quote", "Map 'abc", kPrefixFirst, {{ID_MAP, "abc", "-"}}},
    {"unclosed parenthesis", "Color (1 2", kPrefixFirst, {{ID_COLOR, "-", "1 2"}}},
    {"parenthesis as last character", "Color (", kPrefixFirst, {{ID_COLOR, "-", ""}}},
    {"unknown token skips its line only", "Bogus Blend\nBlend", kPrefixFirst, {{0, "-", "-"}, {ID_BLEND, "-", "-"}}},
};

TEST_F(ScriptParser, ReadsStatementsAsTheTableSays)
{
    for (const SParseCase& Case : kParseCases)
        EXPECT_EQ(fReadAll(Case.mszText, Case.mpTable), Case.mExpected) << Case.mszWhat;
}

TEST_F(ScriptParser, BlockDataReadsAsStatementsInTurn)
{
    // The comment lies inside the braces, so it is the second pass, over the block's own text,
    // that has to skip it.
    char szText[] = "Map 'layer' { Blend = add ; comment\n Color (1 0 0) }";
    char* pCursor = szText;
    char* pName = nullptr;
    char* pData = nullptr;
    ASSERT_EQ(fScriptGetObject(&pCursor, kPrefixFirst, &pName, &pData), ID_MAP);
    EXPECT_EQ(fReadAll(pData, kPrefixFirst),
              (std::vector<SRead>{{ID_BLEND, "-", "add"}, {ID_COLOR, "-", "1 0 0"}}));
    // The inner pass ran on a copy, so the outer cursor still stands behind the closing brace,
    // where nothing is left to read.
    EXPECT_EQ(fScriptGetObject(&pCursor, kPrefixFirst, &pName, &pData), SCRIPT_END_OF_TEXT);
}

TEST_F(ScriptParser, UnknownAndEndLeaveNameAndDataUntouched)
{
    char szText[] = "Bogus\n";
    // The marker's address is what counts: comparing char pointers with EXPECT_EQ compares
    // addresses, not text, so even a write of an equal string would show.
    char szMarker[] = "marker";
    char* pCursor = szText;
    char* pName = szMarker;
    char* pData = szMarker;
    EXPECT_EQ(fScriptGetObject(&pCursor, kPrefixFirst, &pName, &pData), SCRIPT_UNKNOWN_TOKEN);
    // The cursor stops on the line feed, not behind it. The next call skips it as white space and
    // reaches the end.
    EXPECT_EQ(*pCursor, '\n');
    EXPECT_EQ(fScriptGetObject(&pCursor, kPrefixFirst, &pName, &pData), SCRIPT_END_OF_TEXT);
    EXPECT_EQ(pName, szMarker);
    EXPECT_EQ(pData, szMarker);
}

TEST_F(ScriptParser, UnknownTokenLogsFileNameThenTheKeywordList)
{
    const std::string Long(80, 'x');
    std::string Text = "Bogus" + Long + "\nBlend";
    gScriptFileName = "effectors/test.zes";
    EXPECT_EQ(fReadAll(Text, kLongestFirst), (std::vector<SRead>{{0, "-", "-"}, {ID_BLEND, "-", "-"}}));

    // The report cuts the token to 67 characters: of the 85 in this one, "Bogus" and 62 of the 80
    // x remain.
    const std::string Shown = ("Bogus" + Long).substr(0, 67);
    const auto& Entries = mfConsole().mfEntries();
    // One entry for the file name, one for the message and one for each of the three keywords. The
    // closing null row is not listed, and the valid Blend on the second line logs nothing.
    ASSERT_EQ(Entries.size(), 5u);
    const struct
    {
        int mnLevel;
        std::string mText;
    } kExpected[] = {
        {17, "effectors/test.zes"},
        {3, "Found token '" + Shown + "' which was not one of the list (Skipping).\n"},
        {16, "    MapTexture\n"},
        {16, "    Map\n"},
        {16, "    Blend\n"},
    };
    for (size_t i = 0; i < Entries.size(); i++)
    {
        EXPECT_EQ(Entries[i].meKind, eConsoleLog) << i;
        EXPECT_EQ(Entries[i].mnLevel, kExpected[i].mnLevel) << i;
        EXPECT_EQ(Entries[i].mText.c_str(), kExpected[i].mText) << i;
    }
}

TEST_F(ScriptParser, UnknownTokenWithoutFileNameLogsNoName)
{
    fReadAll("Bogus", kLongestFirst);
    // The message and the three keywords remain. SetUp left the file name null, so the level 17
    // entry drops out.
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 4);
    EXPECT_TRUE(mfConsole().mfTexts(eConsoleLog, 17).empty());
}
}  // namespace
