// The font loader: the three fonts from their effectors and metric files
// (".ofs" under the system root), and the files it refuses.
#include <string>
#include <vector>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "tests/effects/EffectorTestFixture.h"
#include "tools/fonts/FontMetricsWriter.h"

namespace
{
// Runs mfLoadFonts against generated effector scripts and metric files and inspects the font
// records it fills. A test first calls mfWriteFontScripts, which also starts the manager, then
// writes metric files, loads, and reads the records through mfFont. Metric files may be replaced
// between loads, as they are read anew each time. The load returns 1 once some font has glyphs and
// 0 when none has. The order of these names is the order of the records in mFonts.
const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};

class CFontLoadTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        // Width and height differ so that exchanged axes would show in the two inverse sizes.
        mpRenderer->mnTextureWidth = 256;
        mpRenderer->mnTextureHeight = 128;
    }

    // Scripts for the named fonts, each one layer showing "fonts/<name>".
    void mfWriteFontScripts(std::initializer_list<const char*> Names)
    {
        // The generated map name matters to the test of the missing font texture, which has to
        // register exactly the same name.
        CEffectorScript Script;
        for (const char* szName : Names)
            Script.mfEffector(szName,
                              fEfSection("Layer", {std::string("Map = fonts/") + szName}));
        mfWriteScript("fonts.zes", Script.mfEnd());
        // The script must be on disk before the manager starts, so this helper is called once per
        // test with all the fonts it needs.
        gEfManager.mfInit();
    }

    void mfWriteMetrics(const std::string& FileName, const TPackBytes& Bytes)
    {
        mFolder.mfWrite("system/" + FileName, Bytes);
    }

    // Gives the live record, not a copy, so a reference kept across a second load would show the
    // new contents.
    const SFontInfo& mfFont(int i) const { return mpRenderer->mFonts[i]; }
};

TEST_F(CFontLoadTest, TheThreeFontsLoadFromTheirMetricFiles)
{
    mfWriteFontScripts({"Font_medium", "Font_large", "Font_Menu"});
    // The sets differ in length, so a record filled from another font's file would be noticed. The
    // -1 and 300 in the last one need signed values wider than a byte, and they must arrive
    // unclamped.
    std::vector<std::vector<SFontGlyphRect>> Glyphs = {
        fFontGridGlyphs(94, 8, 12, 256), fFontGridGlyphs(255, 16, 20, 256),
        {{3, 4, 5, 6}, {-1, 300, 7, 9}}};
    // Makes the first glyph unlike the rest of its grid, because the line height has to come from
    // glyph 0 and not from some other glyph.
    Glyphs[1][0] = {1, 2, 11, 21};
    mfWriteMetrics("Font_medium.ofs", fFontMetricsBytes(Glyphs[0]));
    mfWriteMetrics("FONT_LARGE.OFS", fFontMetricsBytes(Glyphs[1]));  // names match without case
    mfWriteMetrics("Font_Menu.ofs", fFontMetricsBytes(Glyphs[2]));

    EXPECT_EQ(mpRenderer->mfLoadFonts(), 1);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(kFontNames[i]);
        const SFontInfo& Font = mfFont(i);
        EXPECT_EQ(Font.mnIndex, i);
        EXPECT_STREQ(Font.msName, kFontNames[i]);
        ASSERT_NE(Font.mpEffector, nullptr);
        EXPECT_STREQ(Font.mpEffector->mszName, kFontNames[i]);
        EXPECT_EQ(Font.mpEffector->mnKind, EFK_Screen);
        EXPECT_FLOAT_EQ(Font.mInvWidth, 1.0f / 256);
        EXPECT_FLOAT_EQ(Font.mInvHeight, 1.0f / 128);
        // Spacing and space width are the same for the three fonts, whatever their metric files
        // hold.
        EXPECT_EQ(Font.mnSpacing, 2);
        EXPECT_EQ(Font.mnSpaceWidth, 4);
        // This has to stop the test on a mismatch, since the loop below indexes both glyph lists
        // up to this count.
        ASSERT_EQ(Font.mnGlyphs, static_cast<int>(Glyphs[i].size()));
        for (int g = 0; g < Font.mnGlyphs; ++g)
        {
            const SFontGlyphRect& Want = Glyphs[i][g];
            const SFontGlyph& Got = Font.mGlyphs[g];
            EXPECT_EQ((std::vector<int>{Got.mnX, Got.mnY, Got.mnWidth, Got.mnHeight}),
                      (std::vector<int>{Want.mnX, Want.mnY, Want.mnWidth, Want.mnHeight}))
                << "glyph " << g;
        }
        EXPECT_EQ(Font.mnLineHeight, Glyphs[i][0].mnHeight);
    }
}

// One metric file that the loader must refuse. The message also fixes how many warnings are
// expected: one when it is set, none when it is null.
struct SMalformedCase
{
    const char* mszName;
    TPackBytes mBytes;
    const char* mszMessage;  // the content warning logged, or null for none
};

TPackBytes fTruncated(TPackBytes Bytes, size_t nDrop)
{
    // nDrop must not exceed the size, or the unsigned subtraction wraps round to a huge length.
    // The parameter is a copy, so the caller's bytes stay whole.
    Bytes.resize(Bytes.size() - nDrop);
    return Bytes;
}

TEST_F(CFontLoadTest, MalformedMetricFilesLeaveTheFontWithoutGlyphs)
{
    const std::vector<SFontGlyphRect> Grid = fFontGridGlyphs(10, 8, 12, 256);
    // The second argument of fFontMetricsBytes replaces the true count, so 11 claims one record
    // more than the ten present. 256 is one above the largest count accepted.
    const SMalformedCase Cases[] = {
        {"256 glyphs", fFontMetricsBytes(fFontGridGlyphs(256, 8, 12, 256)),
         "Font 'Font_medium' has too many symbols (256)\n"},
        // Counts the data cannot back are refused without a message.
        {"negative count", fFontMetricsBytes(Grid, -1), nullptr},
        {"count past the records", fFontMetricsBytes(Grid, 11), nullptr},
        {"last record cut", fTruncated(fFontMetricsBytes(Grid), 3), nullptr},
        {"count cut", TPackBytes{1, 0}, nullptr},
        {"empty file", TPackBytes{}, nullptr},
    };
    // The effector is the same for all cases; the loop replaces just the metric file.
    mfWriteFontScripts({"Font_medium"});
    for (const SMalformedCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfConsole().mfClear();
        mfWriteMetrics("Font_medium.ofs", Case.mBytes);
        EXPECT_EQ(mpRenderer->mfLoadFonts(), 0);
        const SFontInfo& Font = mfFont(0);
        // The effector is found independently of the metrics, so a refused file does not take it
        // away.
        EXPECT_NE(Font.mpEffector, nullptr);
        EXPECT_EQ(Font.mnGlyphs, 0);
        EXPECT_EQ(Font.mnLineHeight, 0);
        // A refused file must leave nothing behind, even when its first records were readable, as
        // in the case with the cut last record.
        EXPECT_EQ(Font.mGlyphs[0].mnWidth, 0);
        if (Case.mszMessage)
        {
            EXPECT_EQ(mfLogCount(Case.mszMessage), 1);
        }
        // Counts every warning and not just the expected text, so a case meant to be silent fails
        // on any message.
        EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), Case.mszMessage ? 1u : 0u);
    }
}

TEST_F(CFontLoadTest, AFontOf255GlyphsIsReadWhole)
{
    mfWriteFontScripts({"Font_medium"});
    auto Glyphs = fFontGridGlyphs(255, 8, 12, 256);
    mfWriteMetrics("Font_medium.ofs", fFontMetricsBytes(Glyphs));
    EXPECT_EQ(mpRenderer->mfLoadFonts(), 1);
    // 255 is the largest count taken; its last record, at index 254, is compared with the source
    // to show that reading went to the end.
    EXPECT_EQ(mfFont(0).mnGlyphs, 255);
    EXPECT_EQ(mfFont(0).mGlyphs[254].mnX, Glyphs[254].mnX);
    EXPECT_EQ(mfFont(0).mGlyphs[254].mnY, Glyphs[254].mnY);
}

TEST_F(CFontLoadTest, FontsWithoutScriptOrMetricsAreSkipped)
{
    // Font_medium has a script but no metrics; Font_large has metrics but no
    // script; Font_Menu has both.
    mfWriteFontScripts({"Font_medium", "Font_Menu"});
    mfWriteMetrics("Font_large.ofs", fFontMetricsBytes(fFontGridGlyphs(20, 8, 12, 256)));
    mfWriteMetrics("Font_Menu.ofs", fFontMetricsBytes(fFontGridGlyphs(30, 8, 12, 256)));

    // One complete font is enough for a result of 1, although the other two are skipped.
    EXPECT_EQ(mpRenderer->mfLoadFonts(), 1);
    EXPECT_NE(mfFont(0).mpEffector, nullptr);
    EXPECT_EQ(mfFont(0).mnGlyphs, 0);
    // Without a script there is no effector, and the metric file that does exist is not used. The
    // name is still filled in.
    EXPECT_EQ(mfFont(1).mpEffector, nullptr);
    EXPECT_EQ(mfFont(1).mnGlyphs, 0);
    EXPECT_STREQ(mfFont(1).msName, "Font_large");
    EXPECT_EQ(mfFont(2).mnGlyphs, 30);
    // A missing script or metric file is an ordinary case and logs no warning.
    EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 0u);
}

TEST_F(CFontLoadTest, NoFontLoadedGivesZero)
{
    mfWriteFontScripts({"Font_medium"});
    EXPECT_EQ(mpRenderer->mfLoadFonts(), 0);
}

TEST_F(CFontLoadTest, TheTextureSizeDefaultsTo256WithoutAFontTexture)
{
    // Registered before the manager starts, so that the texture is already known as missing when
    // the font's effector asks for it.
    mpRenderer->mfAddMissingTexture("fonts/Font_medium");
    mfWriteFontScripts({"Font_medium"});
    mfWriteMetrics("Font_medium.ofs", fFontMetricsBytes(fFontGridGlyphs(5, 8, 12, 256)));
    EXPECT_EQ(mpRenderer->mfLoadFonts(), 1);
    EXPECT_FLOAT_EQ(mfFont(0).mInvWidth, 1.0f / 256);
    // The height is the telling value: the size set up by the fixture would give 1/128, while the
    // width is 256 either way.
    EXPECT_FLOAT_EQ(mfFont(0).mInvHeight, 1.0f / 256);
}

TEST_F(CFontLoadTest, ReloadingStartsFromEmptyRecords)
{
    mfWriteFontScripts({"Font_medium"});
    mfWriteMetrics("Font_medium.ofs", fFontMetricsBytes(fFontGridGlyphs(40, 8, 12, 256)));
    ASSERT_EQ(mpRenderer->mfLoadFonts(), 1);
    mfWriteMetrics("Font_medium.ofs", fFontMetricsBytes(fFontGridGlyphs(3, 8, 12, 256)));
    ASSERT_EQ(mpRenderer->mfLoadFonts(), 1);
    EXPECT_EQ(mfFont(0).mnGlyphs, 3);
    // Index 3 is the first glyph past the new count. The 40-glyph file had filled it, so zero
    // shows that the record was emptied and not just overwritten at the front.
    EXPECT_EQ(mfFont(0).mGlyphs[3].mnWidth, 0);
}
}  // namespace
