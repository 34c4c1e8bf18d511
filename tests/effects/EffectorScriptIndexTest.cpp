// Lookups answered from the index made at load: the same bodies and the same
// reports as a walk of every file before the one that defines the name.
#include "tests/effects/EffectorTestFixture.h"

namespace
{
constexpr const char* kStray = "Found token 'Stray words' which was not one of the list (Skipping).\n";
constexpr const char* kVersion = "Effector Script version (2.000000) must be 1.000000\n";
constexpr const char* kMissing = "WARNING: Effector couldn't be found!\n";

class CEffectorScriptIndexTest : public CEffectorTest
{
protected:
    void mfLoadFiles()
    {
        // a.zes: clean; b.zes: a stray word after its first entry;
        // c.zes: clean, and defines "Shared" again; d.zes: a foreign version.
        CEffectorScript A;
        A.mfEffector("Early", fEfSection("Params", {"Sort = Sky"}));
        A.mfEffector("early", fEfSection("Params", {"Sort = Water"}));
        mfWriteScript("a.zes", A);
        CEffectorScript B;
        B.mfEffector("BeforeStray", fEfSection("Params", {"Sort = Banner"}));
        B.mfLine("Stray words");
        B.mfEffector("Shared", fEfSection("Params", {"Sort = Additive"}));
        mfWriteScript("b.zes", B);
        CEffectorScript C;
        C.mfEffector("Shared", fEfSection("Params", {"Sort = Opaque"}));
        C.mfEffector("Late", fEfSection("Params", {"Sort = Opaque"}));
        mfWriteScript("c.zes", C);
        CEffectorScript D;
        D.mfVersion("2.0").mfEffector("Foreign", fEfSection("Params", {"Sort = Sky"}));
        mfWriteScript("d.zes", D);
        gEfManager.mfInit();
        ASSERT_EQ(gEfManager.mnNumFiles, 4);
    }
};
}  // namespace

TEST_F(CEffectorScriptIndexTest, LookupsFindTheFirstDefinitionWithTheReportsOfAWalk)
{
    struct SCase
    {
        const char* mszName;
        int mnSort;  // ESORT_* of the body found; -1: none
        int mnStrays;
        int mnVersions;
    };
    mfLoadFiles();
    const SCase kCases[] = {
        {"EARLY", ESORT_Sky, 0, 0},          // first of a clean file, case ignored
        {"BeforeStray", ESORT_Banner, 0, 0}, // before the stray word: a walk stops first
        {"Shared", ESORT_Additive, 1, 0},    // the unclean file's own definition wins
        {"Late", ESORT_Opaque, 1, 0},        // after an unclean file: it is walked
        {"Foreign", -1, 1, 1},               // behind a foreign version: not found
        {"Nowhere", -1, 1, 1},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        mfConsole().mfClear();
        char* szBody = gEfManager.mfFindText(Case.mszName);
        EXPECT_EQ(szBody != nullptr, Case.mnSort >= 0);
        if (szBody)
            gHost.mMemory->mfFree(szBody);
        SEffector* pEffector = gEfManager.mfForName(Case.mszName, -1, 2, 0);
        if (Case.mnSort >= 0)
            EXPECT_EQ(pEffector->meSort, Case.mnSort);
        else
            EXPECT_EQ(pEffector->mnFlags & EF_NOSCRIPT, EF_NOSCRIPT);
        // mfFindText and mfForName each walk once.
        EXPECT_EQ(mfLogCount(kStray), 2 * Case.mnStrays);
        EXPECT_EQ(mfLogCount(kVersion), 2 * Case.mnVersions);
    }
}

TEST_F(CEffectorScriptIndexTest, FreeingTheFilesForgetsTheIndex)
{
    mfLoadFiles();
    gEfManager.mfFreeFiles();
    mfConsole().mfClear();
    EXPECT_EQ(gEfManager.mfFindText("Early"), nullptr);
    EXPECT_TRUE(mfLogged("No Effectors text loaded!\n"));
}
