// The system effectors: built in order when the manager starts, with their
// progress lines, and built again without them after a resource flush.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Starts the effector manager on a generated script and checks both what it logs and what it
// leaves in the host, the manager and the procedure registry. A test writes its scripts, or none,
// before mfInit. mfProgress then collects the log lines and fFrom drops those ahead of the first
// system effector, so a test can compare the exact sequence. The last two tests go on to call
// mfCompileSystemEffectors on the same manager, after emptying or filling the effector registry
// that it builds into.
class CEffectorSystemStartupTest : public CEffectorTest
{
protected:
    void TearDown() override
    {
        // The procedure registry is static, so its entries would carry over into the next test. It
        // is emptied first, while the renderer that the base TearDown destroys still exists.
        CTexProcedure::mfClearAll();
        CEffectorTest::TearDown();
    }
    void mfWriteSystemScripts()
    {
        // There is no "SunFlares" effector here, which gives the start one step that must log
        // "Fail." among the successful ones.
        CEffectorScript Script;
        Script.mfEffector("Orients", fEfSection("Orient", {"X (1 0 0)", "Y (0 1 0)"}, "0"));
        Script.mfEffector("LightStyles", fEfSection("LightStyle", {"ValueString = abc"}, "2"));
        Script.mfEffector("Procedures", fEfSection("TexProcedure", {}, "Water::Pond"));
        // These two declare nothing and exist to be counted: with "Procedures" they make the 3 of
        // "Ok (3 Files)". The numbering stops at "Procedures3", which has no script.
        Script.mfEffector("Procedures1", "Params { }\n");
        Script.mfEffector("Procedures2", "Params { }\n");
        Script.mfEffector("Materials", fEfSection("DeclareMaterial", {"Type = Glass"}, "sys_glass"));
        Script.mfEffector("Models/<Default>", fEfSection("Layer", {"Map = models/default"}));
        Script.mfEnd();
        mfWriteScript("system.zes", Script);
    }
    std::vector<std::string> mfProgress()
    {
        std::vector<std::string> Lines;
        for (const auto& Text : mfConsole().mfTexts(eConsoleLog, 4))
            Lines.emplace_back(Text.c_str());
        return Lines;
    }
};

// The progress lines of the build, from the first system effector on.
std::vector<std::string> fFrom(const std::vector<std::string>& Lines, const std::string& First)
{
    // The match is on the whole line. When it is missing the result is empty, so callers check the
    // size before they index.
    for (size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i] == First)
            return std::vector<std::string>(Lines.begin() + static_cast<long>(i), Lines.end());
    return {};
}
}  // namespace

TEST_F(CEffectorSystemStartupTest, StartupCompilesTheSystemEffectorsInOrder)
{
    mfWriteSystemScripts();
    SHostMaterial* pGlass = mfHost().mfMaterial("sys_glass", true);
    pGlass->mnType = 0;
    // Cleared beforehand, so the friction of 1.0 found below must have been set during the start.
    pGlass->mfFriction = 0.0f;
    gEfManager.mfInit();

    // Seven steps log an announcement and a result each, and a bare line feed closes the build: 15
    // lines. Comparing the whole list also catches extra or reordered lines.
    const std::vector<std::string> kExpected = {
        "Construct Effector '<default>'...",
        "Ok.\n",
        "Compile System Effector 'SunFlares'...",
        "Fail.\n",
        "Compile System Effector 'Orients'...",
        "Ok.\n",
        "Compile System Effector 'LightStyles'...",
        "Ok.\n",
        "Compile System Effector 'Procedures'...",
        "Ok (3 Files).\n",
        "Compile System Effector 'Materials'...",
        "Ok.\n",
        "Compile Default Model Effector (\"Models/<Default>\")...",
        "Ok.\n",
        "\n",
    };
    EXPECT_EQ(fFrom(mfProgress(), kExpected[0]), kExpected);
    EXPECT_EQ(gEfManager.mbInited, 1);
    EXPECT_EQ(gEfQuiet, 1);

    // What the scripts declared reached the host and the manager.
    ASSERT_NE(mfHost().mfLightStyle(2), nullptr);
    EXPECT_STREQ(mfHost().mfLightStyle(2), "abc");
    EXPECT_EQ(pGlass->mnType, MATERIAL_GLASS);
    EXPECT_FLOAT_EQ(pGlass->mfFriction, 1.0f);
    EXPECT_EQ(gEfManager.mnNumOrients, 1);
    // Three procedure scripts were counted but one procedure is registered, since the numbered two
    // hold empty Params. Its name is the part of "Water::Pond" after the colons.
    ASSERT_EQ(CTexProcedure::mProcs.mnUse, 1);
    EXPECT_STREQ(CTexProcedure::mProcs.mpData[0]->mName, "Pond");
    SEffector* pModel = gEfManager.mpDefaultModelEffector;
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->mnKind, EFK_MotionSkin);
    EXPECT_STREQ(pModel->mszName, "Models/<Default>");
    EXPECT_EQ(mfTexture(pModel->mLayers[0].mStages[0].mpTexture)->mName, "models/default");
}

TEST_F(CEffectorSystemStartupTest, WithoutScriptsOnlyTheDefaultIsBuilt)
{
    gEfManager.mfInit();
    std::vector<std::string> Lines = fFrom(mfProgress(), "Construct Effector '<default>'...");
    ASSERT_EQ(Lines.size(), 15u);
    EXPECT_EQ(Lines[1], "Ok.\n");
    // Results stand at the odd positions. Position 1 belongs to "<default>", 3 to 13 are the six
    // scripted steps, and 14 is the closing line feed.
    for (size_t i = 3; i < 14; i += 2)
        EXPECT_EQ(Lines[i], "Fail.\n") << i;
    // A failed default model effector is the texture of that name.
    ASSERT_NE(gEfManager.mpDefaultModelEffector, nullptr);
    EXPECT_TRUE(gEfManager.mpDefaultModelEffector->mnFlags & EF_NOSCRIPT);
}

TEST_F(CEffectorSystemStartupTest, RebuildAfterAFlushIsQuietAndRestoresTheDefaults)
{
    mfWriteSystemScripts();
    mfHost().mfMaterial("sys_glass", true);
    gEfManager.mfInit();
    // Looked up before the flush so that its address can be compared with the same lookup after
    // the rebuild.
    SEffector* pFont = gEfManager.mfForName("Fonts/Main", ELM_None, EFK_Screen, 0);
    CEffector::mfClearAll();
    EXPECT_EQ(gEfManager.mpDefaultEffector, nullptr);
    EXPECT_EQ(gEfManager.mpDefaultModelEffector, nullptr);

    // Console and host are emptied between the two builds, so whatever is found below comes from
    // the second one.
    mfConsole().mfClear();
    mfHost().mfReset();
    gEfManager.mfCompileSystemEffectors();
    EXPECT_TRUE(mfProgress().empty());
    EXPECT_EQ(gEfManager.mbInited, 1);
    ASSERT_NE(gEfManager.mpDefaultEffector, nullptr);
    EXPECT_STREQ(gEfManager.mpDefaultEffector->mszName, "<default>");
    ASSERT_NE(gEfManager.mpDefaultModelEffector, nullptr);
    EXPECT_FALSE(gEfManager.mpDefaultModelEffector->mnFlags & EF_NOSCRIPT);
    // Compiled anew from the kept texts: the light style is set again.
    ASSERT_NE(mfHost().mfLightStyle(2), nullptr);
    EXPECT_STREQ(mfHost().mfLightStyle(2), "abc");
    EXPECT_EQ(gEfManager.mfForName("Fonts/Main", ELM_None, EFK_Screen, 0), pFont);
}

TEST_F(CEffectorSystemStartupTest, ProcedureNumberingEndsWhenTheRegistryIsFull)
{
    mfWriteSystemScripts();
    gEfManager.mfInit();
    // Forget the texture-only "Procedures3" of the first build and take its
    // id, then fill the registry.
    SEffector* pEnd = nullptr;
    // Registry slots can be empty, hence the null test before the name is read.
    for (int i = 0; i < gNumEffectors; ++i)
        if (gEffectors.mpData[i] && !strcmp(gEffectors.mpData[i]->mszName, "Procedures3"))
            pEnd = gEffectors.mpData[i];
    ASSERT_NE(pEnd, nullptr);
    // The id is read before mfRemove, because the record must not be touched afterwards.
    int nFreed = pEnd->mnId;
    CEffector::mfRemove(pEnd);
    ASSERT_NE(CEffector::mfAlloc(EFK_WorldSurface, nFreed), nullptr);
    // With -1 no particular id is asked for. The loop ends when mfAlloc returns null, which means
    // that no slot is left.
    while (CEffector::mfAlloc(EFK_WorldSurface, -1))
    {
    }
    // The filling loop ended on a failed allocation, so its messages are dropped here and the one
    // checked below must come from the compile.
    mfConsole().mfClear();
    // "Procedures3" cannot be made and the registry answers "<default>":
    // that is no compiled procedure script, and the numbering ends.
    gEfManager.mfCompileSystemEffectors();
    EXPECT_EQ(gEfManager.mbInited, 1);
    EXPECT_TRUE(mfLogged("MAX_EFFECTORS hit\n"));
}
