// Script files: which files load, in what order, which definition a lookup
// finds, listings, and the kept texts staying as they were.
#include <cstdio>
#include <cstring>

#include "Core/ScriptText.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Writes script files, lets gEfManager.mfInit scan them and then looks effectors up by name, using
// the sort class or cull mode that comes back to tell which definition was compiled. The files
// must exist before mfInit, because the scan fills the tables of names and texts that lookups and
// listings read. The fixture leaves that call to the tests. A lookup that finds no definition
// still returns an effector, marked EF_NOSCRIPT, and the console log supplies the remaining
// evidence.
class CEffectorScriptFilesTest : public CEffectorTest
{
protected:
    // A script of one effector whose Params set a sort number.
    static CEffectorScript fSortScript(const std::string& Name, int nSort)
    {
        // Constructed this way the script already has its start line; the tests that pass false
        // leave it out on purpose.
        CEffectorScript Script;
        Script.mfEffector(Name, fEfSection("Params", {"Sort = " + std::to_string(nSort)}));
        return Script;
    }
};

// Sort numbers n give the class n + 6; they tell definitions apart.
constexpr int SORT_A = 1;  // 7
constexpr int SORT_B = 2;  // 8
constexpr int SORT_C = 3;  // 9
}  // namespace

TEST_F(CEffectorScriptFilesTest, LoadsEveryScriptBelowTheRootExceptDotNamesInScanOrder)
{
    mfWriteScript("b.zes", fSortScript("B", SORT_A));
    mfWriteScript("Sub/deep/c.ZES", fSortScript("C", SORT_A));
    mfWriteScript("Sub/a.zes", fSortScript("A", SORT_A));
    mfWriteScript(".hidden/h.zes", fSortScript("H", SORT_A));
    mfWriteScript(".dot.zes", fSortScript("D", SORT_A));
    mfWriteFile("notes.txt", "not a script");
    mfWriteFile("zes", "no extension");
    // The extension matches, but a file without content is not listed and not counted among the 3
    // found.
    mfWriteFile("empty.zes", "");

    gEfManager.mfInit();

    // A directory's own files come before those of its subdirectories, whatever order they were
    // written in. The extension matches in any case, and the name keeps its spelling.
    std::vector<std::string> Expected = {"b.zes", "Sub/a.zes", "Sub/deep/c.ZES"};
    EXPECT_EQ(mfLoadedNames(), Expected);
    EXPECT_TRUE(mfLogged("  3 Effector files found.\n\n"));
    // Slot 72 hands out the same table.
    EXPECT_EQ(mpRenderer->mfGetEffectorFileNames(), gEfManager.mFileNames);
    EXPECT_EQ(gEfManager.mfForName("H", -1, 2, 0)->mnFlags & EF_NOSCRIPT, EF_NOSCRIPT);
    // Shows that the deepest file was read as well as listed: SORT_A is 1, so the class is 7.
    EXPECT_EQ(gEfManager.mfForName("C", -1, 2, 0)->meSort, SORT_A + 6);
}

TEST_F(CEffectorScriptFilesTest, KeepsTheFirst128FilesAndReportsTheLimit)
{
    char szName[32];
    // The two loops write 140 files, 12 more than the table holds. The 70 in the root come first,
    // so z/g000 lands at index 70 and z/g057 at 127, the last slot.
    for (int i = 0; i < 70; ++i)
    {
        snprintf(szName, sizeof(szName), "f%03d.zes", i);
        mfWriteScript(szName, fSortScript("F" + std::to_string(i), SORT_A));
    }
    for (int i = 0; i < 70; ++i)
    {
        snprintf(szName, sizeof(szName), "z/g%03d.zes", i);
        mfWriteScript(szName, fSortScript("G" + std::to_string(i), SORT_A));
    }

    gEfManager.mfInit();

    ASSERT_EQ(gEfManager.mnNumFiles, MAX_EFFECTOR_FILES);
    EXPECT_STREQ(gEfManager.mFileNames[0], "f000.zes");
    EXPECT_STREQ(gEfManager.mFileNames[69], "f069.zes");
    EXPECT_STREQ(gEfManager.mFileNames[70], "z/g000.zes");
    EXPECT_STREQ(gEfManager.mFileNames[127], "z/g057.zes");
    EXPECT_TRUE(mfLogged("MAX_EFFECTOR_FILES were hit (skipping)\n"));
    // G57 sits in the last file kept and G58 in the first one dropped, so an error of one in the
    // limit fails one of these two lines.
    EXPECT_EQ(gEfManager.mfForName("G57", -1, 2, 0)->mnFlags & EF_NOSCRIPT, 0u);
    EXPECT_EQ(gEfManager.mfForName("G58", -1, 2, 0)->mnFlags & EF_NOSCRIPT, EF_NOSCRIPT);
}

TEST_F(CEffectorScriptFilesTest, NoScriptsGiveTextureOnlyEffectors)
{
    gEfManager.mfInit();
    EXPECT_EQ(gEfManager.mnNumFiles, 0);
    EXPECT_TRUE(mfLogged("Effectors couldn't be found (asume defaults)\n\n"));
    // Even with no texts at all the lookup has to return an effector; the flag is read through the
    // pointer without a null check.
    SEffector* pEffector = gEfManager.mfForName("Gfx/Logo", -1, 5, 0);
    EXPECT_TRUE(mfLogged("No Effectors text loaded!\n"));
    EXPECT_EQ(pEffector->mnFlags & EF_NOSCRIPT, EF_NOSCRIPT);
}

TEST_F(CEffectorScriptFilesTest, LookupFindsTheFirstDefinitionOfAName)
{
    // This file and the next sort ahead of b.zes and both define X as Sky. One lacks the start
    // line and the other has the wrong version, so if either were searched, X would come back as
    // Sky instead of Water.
    CEffectorScript Unstarted(false);
    Unstarted.mfEffector("X", fEfSection("Params", {"Sort = Sky"}));
    mfWriteScript("a0.zes", Unstarted);

    CEffectorScript Newer;
    Newer.mfVersion("2.0").mfEffector("X", fEfSection("Params", {"Sort = Sky"}));
    Newer.mfEffector("OnlyNewer", fEfSection("Params", {"Sort = Sky"}));
    mfWriteScript("a1.zes", Newer);

    CEffectorScript Twice;
    Twice.mfEffector("Other", fEfSection("Params", {"Sort = Sky"}));
    // An unknown line between definitions is reported and skipped; the search has to carry on to
    // the "x" behind it.
    Twice.mfLine("StrayWord here");
    // Matches the lookup of "X" despite its case, and wins over the later Additive definition and
    // the one in c.zes.
    Twice.mfEffector("x", fEfSection("Params", {"Sort = Water"}));
    Twice.mfEffector("X", fEfSection("Params", {"Sort = Additive"}));
    Twice.mfEnd();
    // Lies behind the end line, so the search must not reach it.
    Twice.mfEffector("AfterEnd", fEfSection("Params", {"Sort = Sky"}));
    mfWriteScript("b.zes", Twice);
    mfWriteScript("c.zes", fSortScript("X", SORT_C));
    gEfManager.mfInit();
    ASSERT_EQ(gEfManager.mnNumFiles, 4);

    EXPECT_EQ(gEfManager.mfForName("X", -1, 2, 0)->meSort, ESORT_Water);
    EXPECT_TRUE(mfLogged("Effector Script version (2.000000) must be 1.000000\n"));
    EXPECT_TRUE(mfLogged("Found token 'StrayWord here' which was not one of the list (Skipping).\n"));
    EXPECT_EQ(gEfManager.mfForName("Other", -1, 2, 0)->meSort, ESORT_Sky);

    for (const char* szMissing : {"OnlyNewer", "AfterEnd"})
    {
        SCOPED_TRACE(szMissing);
        // Emptied for each name, so the single warning counted below comes from this lookup.
        mfConsole().mfClear();
        SEffector* pEffector = gEfManager.mfForName(szMissing, -1, 2, 0);
        EXPECT_EQ(pEffector->mnFlags & EF_NOSCRIPT, EF_NOSCRIPT);
        EXPECT_EQ(mfLogCount("WARNING: Effector couldn't be found!\n"), 1);
    }
}

TEST_F(CEffectorScriptFilesTest, TextsStayUnchangedAfterLookupsAndListings)
{
    CEffectorScript Script;
    Script.mfLine("// comment (with a paren) and 'quote'");
    Script.mfEffector("One", fEfSection("Params", {"Sort = Opaque", "FogParms { Color (1 0 0) }"}));
    Script.mfEffector("Two", fEfSection("Params", {"Sort = Banner"}));
    Script.mfEffector("Three", fEfSection("Params", {"Cull = Back"}));
    mfWriteScript("set.zes", Script);
    gEfManager.mfInit();
    ASSERT_EQ(gEfManager.mnNumFiles, 1);
    // The copy has to be taken before the first lookup, because parsing that cut tokens in place
    // would alter the kept text.
    const std::string Before = gEfManager.mFileTexts[0];

    // The last definition is asked for first. A text damaged by that search would then hide One or
    // Two from the lookups that follow.
    EXPECT_EQ(gEfManager.mfForName("Three", -1, 2, 0)->mnCull, ECULL_Back);
    EXPECT_EQ(gEfManager.mfForName("One", -1, 2, 0)->meSort, ESORT_Opaque);
    EXPECT_EQ(gEfManager.mfForName("Two", -1, 2, 0)->meSort, ESORT_Banner);
    char** ppNames = mpRenderer->mfListEffectorsInFile("SET.zes");
    ASSERT_NE(ppNames, nullptr);
    ASSERT_NE(mpRenderer->mfListEffectorsInFile("set.zes"), nullptr);
    // A different kind from the earlier lookup of Two, so the effector is compiled again from the
    // text, now after the listings, rather than reused.
    EXPECT_EQ(gEfManager.mfForName("Two", -1, 3, 0)->meSort, ESORT_Banner);

    EXPECT_EQ(std::string(gEfManager.mFileTexts[0]), Before);
}

TEST_F(CEffectorScriptFilesTest, ListsTheEffectorsOfOneFile)
{
    // Begins without a start line so that "Before" stands outside the script; "After" follows the
    // end line. Only the effectors in between are listed.
    CEffectorScript Script(false);
    Script.mfEffector("Before", "");
    Script.mfStart().mfVersion("1.0");
    Script.mfEffector("Walls/Brick", fEfSection("Params", {"Sort = Opaque"}));
    Script.mfLine("stray");
    // An empty body is still a definition, so the name appears in the list.
    Script.mfEffector("Walls/Stone", "");
    Script.mfEnd().mfEffector("After", "");
    mfWriteScript("walls.zes", Script);
    CEffectorScript Newer;
    Newer.mfVersion("2.0").mfEffector("Hidden", "");
    mfWriteScript("newer.zes", Newer);
    gEfManager.mfInit();

    char** ppNames = mpRenderer->mfListEffectorsInFile("WALLS.ZES");
    ASSERT_NE(ppNames, nullptr);
    EXPECT_STREQ(ppNames[0], "Walls/Brick");
    EXPECT_STREQ(ppNames[1], "Walls/Stone");
    // A null pointer ends the list, which is how a caller knows where to stop.
    EXPECT_EQ(ppNames[2], nullptr);
    EXPECT_EQ(mpRenderer->mfListEffectorsInFile("newer.zes"), nullptr);
    EXPECT_EQ(mpRenderer->mfListEffectorsInFile("missing.zes"), nullptr);
    EXPECT_EQ(mpRenderer->mfListEffectorsInFile(nullptr), nullptr);
}

TEST_F(CEffectorScriptFilesTest, BumpCapableBackendPrefersTheBumpBody)
{
    CEffectorScript Script;
    Script.mfEffector("Stone", fEfSection("Params", {"Sort = Opaque"}));
    Script.mfEffector("Stone_bump", fEfSection("Params", {"Sort = Water"}));
    Script.mfEffector("Plain", fEfSection("Params", {"Sort = Banner"}));
    mfWriteScript("bump.zes", Script);
    gEfManager.mfInit();

    // The setting is consulted at lookup time. The lookups of Stone use different kinds, 1 and 3,
    // so the second is resolved anew instead of returning the Opaque effector.
    mpRenderer->mnBumpmap = 0;
    EXPECT_EQ(gEfManager.mfForName("Stone", -1, 1, 0)->meSort, ESORT_Opaque);
    mpRenderer->mnBumpmap = 1;
    EXPECT_EQ(gEfManager.mfForName("Stone", -1, 3, 0)->meSort, ESORT_Water);
    // There is no Plain_bump, so the lookup falls back to the plain name.
    EXPECT_EQ(gEfManager.mfForName("Plain", -1, 3, 0)->meSort, ESORT_Banner);
    // A name that already carries the suffix finds its own body, again regardless of case.
    SEffector* pBump = gEfManager.mfForName("stone_BUMP", -1, 4, 0);
    EXPECT_EQ(pBump->meSort, ESORT_Water);
}

TEST_F(CEffectorScriptFilesTest, ScriptErrorsNameTheEffector)
{
    CEffectorScript Script;
    // The unknown section follows a good one, so Sort has been applied by the time the error is
    // met, and the effector keeps it.
    Script.mfEffector("Broken", fEfSection("Params", {"Sort = Opaque"}) + "  Bogus { }\n");
    mfWriteScript("broken.zes", Script);
    gEfManager.mfInit();
    // Set to a known value so the last check can tell whether the lookup leaves a file name behind
    // after an error.
    gScriptFileName = nullptr;

    EXPECT_EQ(gEfManager.mfForName("Broken", -1, 2, 0)->meSort, ESORT_Opaque);
    auto Files = mfConsole().mfTexts(eConsoleLog, 17);
    ASSERT_EQ(Files.size(), 1u);
    EXPECT_EQ(Files[0], "Effector 'Broken' script error!\n");
    EXPECT_EQ(gScriptFileName, nullptr);
}
