// Loading models from their packs: missing packs, the required flag through
// renderer slot 20 and the host callback, and the level-of-detail files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"
#include "tools/packs/PackFolder.h"
#include "tools/packs/ZpckWriter.h"

namespace
{
CPackFolder* gpDataFolder;
char gszDataRoot[256];

// The data folder is shared by the whole suite, while host and renderer are made anew for each
// test. Packs written by one test stay for the next ones, so a name that a test expects to be
// missing must not be written by another.
class CModelLoadTest : public CHostTest
{
protected:
    static void SetUpTestSuite()
    {
        gpDataFolder = new CPackFolder;
        std::snprintf(gszDataRoot, sizeof(gszDataRoot), "%s", gpDataFolder->mfRoot().c_str());
        // Worlds are looked up under one folder and motion models under the other; both must exist
        // before mfWritePack puts files there.
        for (const char* szSub : {"/models", "/worlds"})
            std::filesystem::create_directories(std::string(gszDataRoot) + szSub);
    }

    static void TearDownTestSuite()
    {
        delete gpDataFolder;
        gpDataFolder = nullptr;
    }

    void SetUp() override
    {
        CHostTest::SetUp();
        mfHost().mfSetDataRoot(gszDataRoot);
        mpRenderer = CTestRenderer::mfCreate();
    }

    void TearDown() override
    {
        // Models and cached packs go first, while the renderer and the host still exist; the base
        // tears down the host's side last.
        CModel::mfClearAll();
        fResCacheEmptyAll();
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
    }

    // A pack with one entry at <root>/<szName>.
    static void mfWritePack(const char* szRoot, const char* szName)
    {
        // The result opens as a pack but holds neither a world nor a model, so a load gets past
        // the file and fails on its content.
        CZpckWriter Writer;
        Writer.mfAddStored("header", fBytesOf("x"));
        // A failed assertion here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(Writer.mfWrite(std::string(gszDataRoot) + "/" + szRoot + "/" + szName));
    }

    std::string mfPath(const char* szRoot, const char* szName) const
    {
        return std::string(gszDataRoot) + "/" + szRoot + "/" + szName;
    }

    CTestRenderer* mpRenderer = nullptr;
};

TEST_F(CModelLoadTest, MissingWorldThroughTheCallbackGivesAnIndexWithoutFatal)
{
    // Index 0 is the NULL model, so the first registered name gets 1, even though its file is
    // missing.
    EXPECT_EQ(CModel::mfIndexForName("nowhere.zlv"), 1);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    std::string Log = "Can't load BSP model '" + mfPath("worlds", "nowhere.zlv") + "'\n";
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, Log.c_str()));
    CModel* pWorld = CModel::mModels.mpData[1];
    // The pending flag is dropped after a failed try too, which is why the second request below
    // logs nothing.
    EXPECT_EQ(pWorld->mbLoadPending, 0);
    EXPECT_EQ(pWorld->mbLoaded, 0);

    mfConsole().mfClear();  // tried once: no second attempt
    EXPECT_EQ(CModel::mfIndexForName("NOWHERE.zlv"), 1);
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
}

struct SFlagsCase
{
    int mnFlags;
    int mnFatals;
};

// Bit 0 set means the model may be missing; bit 1 has no say. Flags 2 (binary 10) therefore still
// raise the fatal, and 3 (binary 11) do not.
TEST_F(CModelLoadTest, SlotTwentyRequiresWhenBitZeroIsClear)
{
    const SFlagsCase kCases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    for (const SFlagsCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mnFlags);
        // A world that was tried once is not tried again, so without an empty registry the later
        // cases would report nothing.
        CModel::mfClearAll();
        mfConsole().mfClear();
        CModel* pWorld = fCallSlot<CModel*>(mpRenderer, 20, "lost.zlv", Case.mnFlags);
        ASSERT_NE(pWorld, nullptr);  // a world stays registered, unloaded
        EXPECT_EQ(pWorld->mbLoaded, 0);
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), Case.mnFatals);
        EXPECT_EQ(fCallSlot<CModel*>(mpRenderer, 20, "lost.zmd", Case.mnFlags), nullptr);
        // The console is not cleared between the two calls, so the world's fatal and the motion
        // model's add up.
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2 * Case.mnFatals);
    }
    std::string Fatal = "CModel::mfLoadModel: <" + mfPath("models", "lost.zmd") + "> not found";
    CModel::mfClearAll();
    mfConsole().mfClear();
    mpRenderer->mfLoadModel("lost.zmd", 0);
    EXPECT_STREQ(mfConsole().mfLastFatal(), Fatal.c_str());
}

TEST_F(CModelLoadTest, MissingMotionModelStaysRegisteredButGivesNothing)
{
    EXPECT_EQ(CModel::mfIndexForName("ghost.zmd"), 0);
    // The NULL model and the ghost are both in the registry, yet the caller gets 0, the same
    // answer as for a name of no known kind.
    ASSERT_EQ(CModel::mModels.mnUse, 2);
    std::string Log = "Can't load Motion model '" + mfPath("models", "ghost.zmd") + "'\n";
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, Log.c_str()));
    EXPECT_EQ(CModel::mfIndexForName("unknown.txt"), 0);
}

TEST_F(CModelLoadTest, PackThatIsNoWorldIsReadOnceWithACheckpoint)
{
    mfWritePack("worlds", "arena.zlv");
    // The checkpoint count rises by one when the pack is really read, so comparing it before and
    // after shows that the second request does not read again.
    int nCheckpoints = mfMemory().mfCheckpointCount();
    CModel* pWorld = CModel::mfForName("arena.zlv", 1);
    ASSERT_NE(pWorld, nullptr);
    EXPECT_EQ(pWorld->mnType, MODEL_WORLD);
    EXPECT_EQ(mfMemory().mfCheckpointCount(), nCheckpoints + 1);
    EXPECT_EQ(CModel::mfForName("arena.zlv", 1), pWorld);
    EXPECT_EQ(mfMemory().mfCheckpointCount(), nCheckpoints + 1);
    EXPECT_EQ(pWorld->mbLoaded, 0);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 1);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "<arena.zlv> is not a ZLV file\n"));
    // The global pack pointer must not stay set once the load has ended, even when the content was
    // refused.
    EXPECT_EQ(gModelPack, nullptr);
}

TEST_F(CModelLoadTest, SubmodelLoadsWithoutAPack)
{
    CModel* pBrush = CModel::mfForName("*4", 1);
    ASSERT_NE(pBrush, nullptr);
    EXPECT_EQ(pBrush->mbLoaded, 1);
    // A submodel counts as loaded without any file, so the host gets its real index and not 0.
    EXPECT_EQ(CModel::mfIndexForName("*4"), 1);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
}

TEST_F(CModelLoadTest, LevelsOfDetailStopAtTheFirstMissingFile)
{
    mfWritePack("models", "m.zmd");
    mfWritePack("models", "m_1.zmd");
    mfWritePack("models", "m_3.zmd");
    CModel* pModel = CModel::mfForName("m.zmd", 1);
    ASSERT_NE(pModel, nullptr);
    // The level file opens; the level model registers with nothing pending,
    // and as it did not load the chain stops there.
    ASSERT_EQ(CModel::mModels.mnUse, 3);
    CModel* pLevel = CModel::mModels.mpData[2];
    EXPECT_STREQ(pLevel->mszName, "m_1.zmd");
    EXPECT_EQ(pLevel->mbLoadPending, 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "Incorrect ZMD file <m_1.zmd>"));
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog,
                                       "Can't load LOD level 1 for Motion model 'm.zmd' (skipping)\n"));
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 3);  // the model's, its level's, the skip
}

TEST_F(CModelLoadTest, RegisteredLoadedLevelIsReusedAndTheLoopGoesOn)
{
    mfWritePack("models", "n.zmd");
    mfWritePack("models", "n_1.zmd");
    mfWritePack("models", "n_2.zmd");
    // Registers the level ahead of its model and in other letter case, so the loop has to find it
    // by name. Marking it loaded by hand lets the chain pass level 1.
    CModel* pKnown = CModel::mfFindName("N_1.ZMD");
    ASSERT_NE(pKnown, nullptr);
    pKnown->mbLoaded = 1;
    ASSERT_NE(CModel::mfForName("n.zmd", 1), nullptr);
    EXPECT_EQ(pKnown->mbLoadPending, 1);  // used as it is, not loaded again
    // NULL model, n_1, n, then n_2: the known level keeps index 1 and is not registered twice.
    ASSERT_EQ(CModel::mModels.mnUse, 4);
    EXPECT_STREQ(CModel::mModels.mpData[3]->mszName, "n_2.zmd");
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog,
                                       "Can't load LOD level 2 for Motion model 'n.zmd' (skipping)\n"));
}

}  // namespace
