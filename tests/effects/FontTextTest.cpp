// Text in a bitmap font: line breaking (slots 1 and 3), printing at the
// host's text cursor (slot 2) with alignment, tab and colour escapes, and
// the glyph slots (4 to 10). The font is set up in code; every glyph is
// 8 x 10 texels unless a test widens one, so a glyph advances x by 10.
#include <initializer_list>
#include <string>

#include "RenderDll/Common/Render/Render3D.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
// Checks text layout and printing against a font filled in by hand, so that every expected
// position can be worked out from these constants. The layout functions return lists of lines,
// which fLines turns into comparable strings. Printing goes through CFontRenderer, which records
// glyph quads and flush calls instead of drawing them. Position is shared state: printing and
// mfTextToLines start at the host's text cursor, and printing moves it, so tests set the cursor
// before a call that depends on it.
constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 10;
constexpr int ADVANCE = GLYPH_WIDTH + 2;
// Layout counts a space as its own width plus a glyph's advance, 4 + 8 + 2 = 14, whereas printing
// moves on by 4. "A B" therefore measures 34 but takes 24 when drawn.
constexpr int MEASURED_SPACE = 4 + GLYPH_WIDTH + 2;
constexpr float INV_WIDTH = 1.0f / 128;
constexpr float INV_HEIGHT = 1.0f / 64;

int gEffectorStandIn;
// Serves as an address to compare and nothing more. There is an int behind it, so code under test
// that read effector fields through it would read foreign memory.
SEffector* const kFontEffector = reinterpret_cast<SEffector*>(&gEffectorStandIn);

// One call of the glyph slot, held by value because the caller's arrays need not outlive the call.
// Both rectangles are x, y, width, height: the destination in screen units, the source in texels.
struct SDrawnGlyph
{
    int mDest[4];
    int mSource[4];
    float mColor[4];
    float mfSScale;
    float mfTScale;
};

// Records the glyph quads (slot 38) in full and the order of the slots the
// printing reaches.
class CFontRenderer : public CTestRenderer
{
public:
    THostVector<SDrawnGlyph> mDrawn;
    THostVector<int> mSlots;  // 38, 40, 41 in call order

    CRender3D* mfDestroy(unsigned int nFlags) override { return fRendererDestroy(this, nFlags); }
    int mfDrawPartialEf(SEffector* pEffector, int* pDest, int* pSource, float* pColor,
                        float fSScale, float fTScale) override
    {
        // Also guards the test of the font without an effector, where a null pointer arriving here
        // would fail.
        EXPECT_EQ(pEffector, kFontEffector);
        SDrawnGlyph Glyph{};
        for (int i = 0; i < 4; ++i)
        {
            Glyph.mDest[i] = pDest[i];
            Glyph.mSource[i] = pSource[i];
            Glyph.mColor[i] = pColor[i];
        }
        Glyph.mfSScale = fSScale;
        Glyph.mfTScale = fTScale;
        mDrawn.push_back(Glyph);
        mSlots.push_back(38);
        return 1;
    }
    // This slot and the next just note that they were called. The quads already recorded stay in
    // mDrawn.
    void mfClearRendItems() override { mSlots.push_back(40); }
    void mfFlushRendItems(int bSort) override
    {
        EXPECT_EQ(bSort, 0);
        mSlots.push_back(41);
    }
};

class CFontTextTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        gSwapRB = 0;
        // Created with new and released through mfDestroy(1) in TearDown, not with delete.
        mpRenderer = new CFontRenderer;
        gRenderer = mpRenderer;
        // At 10 per glyph exactly ten letters fit across. Wrapping tests set their own width.
        mpRenderer->mnScreenWidth = 100;
        mpRenderer->mnScreenHeight = 80;
        SFontInfo& Font = mpRenderer->mFonts[0];
        Font.mpEffector = kFontEffector;
        Font.mInvWidth = INV_WIDTH;
        Font.mInvHeight = INV_HEIGHT;
        Font.mnSpacing = 2;
        Font.mnSpaceWidth = 4;
        // Glyph 0 is '!' (33), so 94 glyphs reach up to '~' (126).
        Font.mnGlyphs = 94;
        // Sixteen glyphs to a row. 'B' is glyph 66 - 33 = 33, thus column 1, row 2, with its
        // texels at (8, 20).
        for (int i = 0; i < Font.mnGlyphs; ++i)
            Font.mGlyphs[i] = {static_cast<int16_t>(i % 16 * GLYPH_WIDTH),
                               static_cast<int16_t>(i / 16 * GLYPH_HEIGHT), GLYPH_WIDTH,
                               GLYPH_HEIGHT};
        Font.mnLineHeight = GLYPH_HEIGHT;
        mfHost().mfSetTextCursor(0, 0);
    }

    void TearDown() override
    {
        // The colour test leaves this set to whatever its last case needed, and it is global.
        gSwapRB = 0;
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    void mfSetGlyphWidth(char c, int nWidth)
    {
        // Valid for characters 33 to 126, the ones that have a glyph of their own.
        mpRenderer->mFonts[0].mGlyphs[c - 33].mnWidth = static_cast<int16_t>(nWidth);
    }

    // Reads the list up to its null entry and copies the strings. A null list counts as no lines.
    static std::vector<std::string> fLines(char** ppLines)
    {
        std::vector<std::string> Lines;
        for (; ppLines && *ppLines; ++ppLines)
            Lines.emplace_back(*ppLines);
        return Lines;
    }

    // The x of each recorded quad in drawing order. Spaces and escapes leave no entry, as they
    // draw nothing.
    std::vector<int> mfDrawnX() const
    {
        std::vector<int> X;
        for (const SDrawnGlyph& Glyph : mpRenderer->mDrawn)
            X.push_back(Glyph.mDest[0]);
        return X;
    }

    CFontRenderer* mpRenderer = nullptr;
};

struct SLayoutCase
{
    const char* mszName;
    std::string mText;
    // The x at which the first line begins; it uses up line width.
    int mnCursorX;
    int mnScreenWidth;
    std::vector<std::string> mLines;
    // A position, not a width: starting at 40, six letters reach 100.
    int mnMaxX;
};

// A line may end exactly at the screen width: five letters reach 50 and stay, the sixth would
// reach 60. "AA AA" at width 50 wraps because it measures 20 + 14 + 20 = 54. A trailing line feed
// closes its line without opening another. Tab and colour escapes are a backslash and a letter in
// the text itself, not control characters, and they remain in the returned lines.
const SLayoutCase kLayoutCases[] = {
    {"line feed between words", "AB\nCD", 0, 100, {"AB", "CD"}, 2 * ADVANCE},
    {"word then line feed", "AB\n", 0, 100, {"AB"}, 2 * ADVANCE},
    {"empty text", "", 0, 100, {}, 0},
    {"line feed alone", "\n", 0, 100, {""}, 0},
    {"empty line kept", "A\n\nB", 0, 100, {"A", "", "B"}, ADVANCE},
    {"wrap at the space", "AAA BBB", 0, 50, {"AAA", "BBB"}, 3 * ADVANCE},
    {"wrap at the last space", "AA BB CC", 0, 60, {"AA BB", "CC"}, 4 * ADVANCE + MEASURED_SPACE},
    {"wrap measures the space as a glyph", "AA AA", 0, 50, {"AA", "AA"}, 2 * ADVANCE},
    {"word wider than the line keeps every letter", "ABCDEFGH", 0, 50, {"ABCDE", "FGH"},
     5 * ADVANCE},
    {"wrap from the cursor's x", "ABCDEFGH", 40, 100, {"ABCDEF", "GH"}, 100},
    {"tab stop sets x", "A\\t100B", 0, 200, {"A\\t100B"}, 100 + ADVANCE},
    {"tab stop without a number", "A\\tB", 0, 200, {"A\\tB"}, 2 * ADVANCE},
    {"colour escape takes no width", "\\b255/0/0/255|AB", 0, 100, {"\\b255/0/0/255|AB"},
     2 * ADVANCE},
    {"colour escape ends before a line feed", "\\b255/0\nAB", 0, 100, {"\\b255/0", "AB"},
     2 * ADVANCE},
    {"carriage return takes no width", "A\rB", 0, 100, {"A\rB"}, 2 * ADVANCE},
};

TEST_F(CFontTextTest, TextToLinesBreaksLinesAndReportsTheGreatestX)
{
    for (const SLayoutCase& Case : kLayoutCases)
    {
        SCOPED_TRACE(Case.mszName);
        mpRenderer->mnScreenWidth = Case.mnScreenWidth;
        mfHost().mfSetTextCursor(Case.mnCursorX, 0);
        // Starts at -1 so that an expected 0 must really have been written.
        int nMaxX = -1;
        char** ppLines = mpRenderer->mfTextToLines(Case.mText.c_str(), 0, &nMaxX);
        EXPECT_EQ(fLines(ppLines), Case.mLines);
        EXPECT_EQ(nMaxX, Case.mnMaxX);
    }
}

TEST_F(CFontTextTest, AGlyphWiderThanTheLineStandsAloneWithoutLooping)
{
    // 150 exceeds the screen width of 100, so 'W' fits on no line. The layout still has to take
    // one character per line, or it would never advance.
    mfSetGlyphWidth('W', 150);
    EXPECT_EQ(fLines(mpRenderer->mfTextToLines("WW", 0, nullptr)),
              (std::vector<std::string>{"W", "W"}));
    EXPECT_EQ(fLines(mpRenderer->mfTextToLines("AW B", 0, nullptr)),
              (std::vector<std::string>{"A", "W", "B"}));
}

TEST_F(CFontTextTest, LayoutDropsWhatPassesTheLineListOrTheBuffers)
{
    std::string Many;
    for (int i = 0; i < 45; ++i)
        Many += "A\n";
    // The list holds 39 lines; the other six are dropped.
    EXPECT_EQ(fLines(mpRenderer->mfTextToLines(Many.c_str(), 0, nullptr)).size(), 39u);

    // Wide enough that 5000 letters, 50000 units, never wrap, which leaves the buffer length as
    // the only limit.
    mpRenderer->mnScreenWidth = 1 << 30;
    std::string Long(5000, 'A');
    std::vector<std::string> Lines = fLines(mpRenderer->mfTextToLines(Long.c_str(), 0, nullptr));
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0].size(), 4095u);

    int nWidth = 0;
    int nHeight = 0;
    Lines = fLines(mpRenderer->mfGetTextExtent(Long.c_str(), 0, &nWidth, &nHeight));
    ASSERT_EQ(Lines.size(), 1u);
    // The extent call keeps fewer characters than mfTextToLines, 1023 against 4095, and its width
    // covers the kept ones alone.
    EXPECT_EQ(Lines[0].size(), 1023u);
    EXPECT_EQ(nWidth, 1023 * ADVANCE);
    EXPECT_EQ(nHeight, GLYPH_HEIGHT);
}

TEST_F(CFontTextTest, ExtentMeasuresFromZeroInTheGivenFont)
{
    SFontInfo& Large = mpRenderer->mFonts[1];
    Large = mpRenderer->mFonts[0];
    // The copy differs from font 0 in line height alone, so a height of 40 for two lines proves
    // that font 1 was measured.
    Large.mnLineHeight = 20;
    // Must have no effect. Counted from 70, "A B" would reach 104 and wrap on the 100 wide screen.
    mfHost().mfSetTextCursor(70, 0);
    int nWidth = 0;
    int nHeight = 0;
    char** ppLines = mpRenderer->mfGetTextExtent("A B\nAB", 1, &nWidth, &nHeight);
    EXPECT_EQ(fLines(ppLines), (std::vector<std::string>{"A B", "AB"}));
    EXPECT_EQ(nWidth, 2 * ADVANCE + MEASURED_SPACE);
    EXPECT_EQ(nHeight, 2 * 20);

    // Both variables still hold the previous result, so the zeros below have to be stored even for
    // empty text.
    mpRenderer->mfGetTextExtent("", 1, &nWidth, &nHeight);
    EXPECT_EQ(nWidth, 0);
    EXPECT_EQ(nHeight, 0);
}

TEST_F(CFontTextTest, PrintDrawsEachGlyphAtTheCursorAndMovesIt)
{
    mfHost().mfSetTextCursor(10, 20);
    EXPECT_EQ(mpRenderer->mfPrintText("AB", 0, 0), 1);
    ASSERT_EQ(mpRenderer->mDrawn.size(), 2u);
    const SDrawnGlyph& B = mpRenderer->mDrawn[1];
    EXPECT_EQ(std::vector<int>(B.mDest, B.mDest + 4),
              (std::vector<int>{10 + ADVANCE, 20, GLYPH_WIDTH, GLYPH_HEIGHT}));
    const int nGlyphB = 'B' - 33;
    EXPECT_EQ(std::vector<int>(B.mSource, B.mSource + 4),
              (std::vector<int>{nGlyphB % 16 * GLYPH_WIDTH, nGlyphB / 16 * GLYPH_HEIGHT,
                                GLYPH_WIDTH, GLYPH_HEIGHT}));
    EXPECT_EQ(std::vector<float>(B.mColor, B.mColor + 4),
              (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(B.mfSScale, INV_WIDTH);
    EXPECT_FLOAT_EQ(B.mfTScale, INV_HEIGHT);
    // After printing, x stands behind the last glyph, at 30, and y one line further down, at 30.
    EXPECT_EQ(mfHost().mfTextX(), 10 + 2 * ADVANCE);
    EXPECT_EQ(mfHost().mfTextY(), 20 + GLYPH_HEIGHT);
}

TEST_F(CFontTextTest, PrintLinesAndEscapes)
{
    // A space is drawn narrower than it is measured; a tab places B at 100.
    mpRenderer->mnScreenWidth = 300;
    // The first B lands at 10 + 4 = 14. The tab sets x to 100 outright, and the closing carriage
    // return does not take it back to 0, so the cursor ends at 110.
    mpRenderer->mfPrintText("A B\nA\\t100B\r", 0, 0);
    EXPECT_EQ(mfDrawnX(), (std::vector<int>{0, ADVANCE + 4, 0, 100}));
    EXPECT_EQ(mpRenderer->mDrawn[2].mDest[1], GLYPH_HEIGHT);
    EXPECT_EQ(mfHost().mfTextX(), 100 + ADVANCE);
    EXPECT_EQ(mfHost().mfTextY(), 2 * GLYPH_HEIGHT);
}

struct SColorCase
{
    const char* mszText;
    int mbSwapRB;
    float mColor[4];  // of the last glyph
};

// Components are divided by 255, so 51 gives 0.2, and values out of range are clamped: 999 to 1,
// -5 to 0. Components left out keep the colour in force and do not return to white, which is why
// "\b51" after "\b0/0/0/0" changes red alone.
const SColorCase kColorCases[] = {
    {"\\b255/0/0/255|AB", 0, {1, 0, 0, 1}},
    // The backend receives the colour as given; a driver that exchanges red
    // and blue does so once, where the colour reaches its device.
    {"\\b255/0/0/255|AB", 1, {1, 0, 0, 1}},
    {"\\b0/51|A", 0, {0, 0.2f, 1, 1}},
    {"\\b0/0/0/0|A\\b51|B", 0, {0.2f, 0, 0, 0}},
    {"\\b999/-5/0/255|A", 0, {1, 0, 0, 1}},
};

TEST_F(CFontTextTest, ColourEscapesColourTheFollowingGlyphsAndTakeNoWidth)
{
    for (const SColorCase& Case : kColorCases)
    {
        SCOPED_TRACE(Case.mszText);
        gSwapRB = Case.mbSwapRB;
        // The recorder is shared by the cases, and the checks look at its first and last glyph.
        mpRenderer->mDrawn.clear();
        mfHost().mfSetTextCursor(0, 0);
        mpRenderer->mfPrintText(Case.mszText, 0, 0);
        ASSERT_FALSE(mpRenderer->mDrawn.empty());
        // The first letter stays at x 0 although an escape stands before it.
        EXPECT_EQ(mpRenderer->mDrawn[0].mDest[0], 0);
        const float* pColor = mpRenderer->mDrawn.back().mColor;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(pColor[i], Case.mColor[i]) << i;
    }
}

TEST_F(CFontTextTest, AColourEscapeWithoutItsBarHidesTheRestOfTheLine)
{
    // The escape never closes, so " BC" is swallowed with it and D is the second glyph drawn. D
    // keeps full green, so the 0 given for green in the open escape does not reach the next line.
    mpRenderer->mfPrintText("A\\b255/0 BC\nD", 0, 0);
    EXPECT_EQ(mfDrawnX(), (std::vector<int>{0, 0}));
    EXPECT_FLOAT_EQ(mpRenderer->mDrawn[1].mColor[1], 1.0f);
}

TEST_F(CFontTextTest, UpwardPrintsStackAboveTheCursor)
{
    mfHost().mfSetTextCursor(5, 60);
    for (int i = 0; i < 3; ++i)
        mpRenderer->mfPrintText("A", 0x2 | 0x1, 0);
    std::vector<int> Y;
    for (const SDrawnGlyph& Glyph : mpRenderer->mDrawn)
        Y.push_back(Glyph.mDest[1]);
    EXPECT_EQ(Y, (std::vector<int>{50, 40, 30}));
    EXPECT_EQ(mfHost().mfTextY(), 30);
}

TEST_F(CFontTextTest, CentredPrints)
{
    // Flag 0x4 centres the block on the screen from the cursor.
    mfHost().mfSetTextCursor(0, 0);
    mpRenderer->mfPrintText("AB", 0x4, 0);
    ASSERT_EQ(mpRenderer->mDrawn.size(), 2u);
    // The block is 20 wide and 10 high on a 100 x 80 screen, so it starts at 50 - 10 = 40 and 40 -
    // 5 = 35.
    EXPECT_EQ(mpRenderer->mDrawn[0].mDest[0], 100 / 2 - 2 * ADVANCE / 2);
    EXPECT_EQ(mpRenderer->mDrawn[0].mDest[1], 80 / 2 - GLYPH_HEIGHT / 2);

    // Flag 0x8 centres each line on its own.
    mpRenderer->mDrawn.clear();
    mfHost().mfSetTextCursor(0, 0);
    // "AB" is 20 wide and starts at 40; "ABCD" is 40 wide and starts at 30. Centred as one block,
    // both lines would share one start.
    mpRenderer->mfPrintText("AB\nABCD", 0x8, 0);
    EXPECT_EQ(mfDrawnX(), (std::vector<int>{40, 40 + ADVANCE, 30, 30 + ADVANCE, 30 + 2 * ADVANCE,
                                            30 + 3 * ADVANCE}));
    EXPECT_EQ(mfHost().mfTextX(), 30 + 4 * ADVANCE);
}

TEST_F(CFontTextTest, FlushedPrintsFlushAroundTheGlyphs)
{
    mpRenderer->mfPrintText("A", 0, 1);
    // Items already pending are flushed and cleared before the glyph is added, and the glyph is
    // flushed before the call returns.
    EXPECT_EQ(mpRenderer->mSlots, (THostVector<int>{41, 40, 38, 41}));

    mpRenderer->mSlots.clear();
    mfHost().mfSetTextCursor(7, 9);
    // Empty text still runs the opening flush and clear and returns 1, but with no glyphs there is
    // no second flush and the cursor stays put.
    EXPECT_EQ(mpRenderer->mfPrintText("", 0x2, 1), 1);
    EXPECT_EQ(mpRenderer->mSlots, (THostVector<int>{41, 40}));
    EXPECT_EQ(mfHost().mfTextX(), 7);
    EXPECT_EQ(mfHost().mfTextY(), 9);
}

TEST_F(CFontTextTest, CharactersWithoutAGlyphUseGlyphZero)
{
    float White[4] = {1, 1, 1, 1};
    // Just below the first glyph, just past the last, a control character and a negative value.
    // Subtracting 33 from them gives indexes outside the 94 glyphs.
    for (int nChar : {32, 33 + 94, 7, -20})
    {
        SCOPED_TRACE(nChar);
        mpRenderer->mDrawn.clear();
        EXPECT_EQ(mpRenderer->mfDrawChar(nChar, 3, 4, White), GLYPH_WIDTH);
        ASSERT_EQ(mpRenderer->mDrawn.size(), 1u);
        EXPECT_EQ(mpRenderer->mDrawn[0].mSource[0], 0);
        EXPECT_EQ(mpRenderer->mDrawn[0].mSource[1], 0);
    }
}

TEST_F(CFontTextTest, GlyphSizesAndFontSelection)
{
    mfSetGlyphWidth('W', 12);
    // Glyph 0 is made taller so that the height reported for a space, 14, reveals the fallback to
    // it.
    mpRenderer->mFonts[0].mGlyphs[0].mnHeight = 14;
    int nWidth = 0;
    int nHeight = 0;
    EXPECT_EQ(mpRenderer->mfGetCharSize('W', &nWidth, &nHeight), GLYPH_HEIGHT);
    EXPECT_EQ(nWidth, 12);
    EXPECT_EQ(mpRenderer->mfGetCharWidth('W'), 12);
    EXPECT_EQ(mpRenderer->mfGetCharHeight(' '), 14);

    EXPECT_EQ(mpRenderer->mfSetFont(2), 2);
    EXPECT_EQ(mpRenderer->mfGetFont(), 2);
    EXPECT_EQ(mpRenderer->mfGetFontInfo(), &mpRenderer->mFonts[2]);
    // Fonts are numbered 0 to 2. A number outside that range selects font 0 and is not ignored.
    EXPECT_EQ(mpRenderer->mfSetFont(3), 0);
    // Font 2 is selected again so that the fall to 0 on the next line is a real change and not
    // left over from the call before.
    EXPECT_EQ(mpRenderer->mfSetFont(2), 2);
    EXPECT_EQ(mpRenderer->mfSetFont(-1), 0);
    EXPECT_EQ(mpRenderer->mfGetFont(), 0);
}

TEST_F(CFontTextTest, AFontWithoutEffectorDrawsNothingButStillAdvances)
{
    mpRenderer->mFonts[0].mpEffector = nullptr;
    // The null colour is acceptable here because no quad is drawn. The width is still returned,
    // which keeps the layout the same with or without the effector.
    EXPECT_EQ(mpRenderer->mfDrawChar('A', 0, 0, nullptr), GLYPH_WIDTH);
    mpRenderer->mfPrintText("AB", 0, 0);
    EXPECT_TRUE(mpRenderer->mDrawn.empty());
    EXPECT_EQ(mfHost().mfTextX(), 2 * ADVANCE);
}
}  // namespace
