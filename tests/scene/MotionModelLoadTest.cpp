// Motion models through the registry: the sample written by the tools loads
// with its bones, parts, groups, levels of detail and animations; malformed
// files are refused with their messages; the axes, scale and bounds of the
// model in memory.
#include <algorithm>
#include <cmath>

#include "tests/scene/MotionModelTestFixture.h"
#include "tools/anims/ZmaWriter.h"
#include "tools/anims/ZmsWriter.h"
#include "tools/motion/MotionModelDesc.h"

namespace
{
class CMotionLoadTest : public CMotionModelTest
{
};

TEST_F(CMotionLoadTest, AnimatedSampleLoadsWithItsLevelsThroughSlotTwenty)
{
    ASSERT_TRUE(fMotionWriteAnimatedSample(mfModelPath("hero.zmd")));
    CRModelMotion* pModel = mfLoad("hero.zmd");
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->mbLoaded, 1);
    EXPECT_EQ(fCallSlot<int>(pModel, 21), 3);
    EXPECT_EQ(fCallSlot<int>(pModel, 22), 1);  // the group "Upper"
    EXPECT_EQ(fCallSlot<int>(pModel, 23, "HEAD"), 2);
    EXPECT_EQ(fCallSlot<int>(pModel, 18, 1), 0);
    EXPECT_EQ(fCallSlot<int>(pModel, 18, 0), -1);  // in no group
    EXPECT_EQ(fCallSlot<int>(pModel, 19, 2), MGROUP_BODY);
    EXPECT_EQ(pModel->mAnim.mActions.mnUse, 2);

    // Only the spine has geometry: one part, its 12 faces as indices.
    EXPECT_EQ(pModel->mBones.mpData[0]->mpPart, nullptr);
    ASSERT_NE(pModel->mBones.mpData[1]->mpPart, nullptr);
    EXPECT_EQ(pModel->mBones.mpData[1]->mIndices.mnUse, 36);
    EXPECT_EQ(pModel->mBones.mpData[2]->mpPart, nullptr);

    // The levels: registered behind the model, linked in order, the last without a next.
    ASSERT_EQ(CModel::mModels.mnUse, 4);
    CRModelMotion* pNear = pModel->mpNextLod;
    ASSERT_NE(pNear, nullptr);
    EXPECT_STREQ(pNear->mszName, "hero_1.zmd");
    ASSERT_NE(pNear->mpNextLod, nullptr);
    EXPECT_STREQ(pNear->mpNextLod->mszName, "hero_2.zmd");
    EXPECT_EQ(pNear->mpNextLod->mpNextLod, nullptr);
    EXPECT_EQ(pNear->mBones.mpData[1]->mIndices.mnUse, 18);
    EXPECT_EQ(pNear->mpNextLod->mBones.mpData[1]->mIndices.mnUse, 12);

    // The spine box of the file (x +-8, y 0..24, z +-6, 8 above the root)
    // in engine axes (-z, -x, y).
    const float kMins[3] = {-6.0f, -8.0f, 8.0f};
    const float kMaxs[3] = {6.0f, 8.0f, 32.0f};
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_NEAR(pModel->mMins[j], kMins[j], 1e-4) << j;
        EXPECT_NEAR(pModel->mMaxs[j], kMaxs[j], 1e-4) << j;
    }
    float Mins[3];
    float Maxs[3];
    fCallSlot<void>(pModel, 24, 1, Mins, Maxs);
    EXPECT_NEAR(Mins[0], -6.0f, 1e-5);
    EXPECT_NEAR(Maxs[2], 24.0f, 1e-5);
    fCallSlot<void>(pModel, 24, 3, Mins, Maxs);
    EXPECT_EQ(Maxs[2], 0.0f);
    EXPECT_EQ(fCallSlot<CModel*>(mpRenderer, 20, "HERO.ZMD", 1), pModel);
}

TEST_F(CMotionLoadTest, ALevelWithFewerBonesIsNotLinked)
{
    SMotionModelDesc Level = fMotionSampleLevel();
    Level.mBones.pop_back();
    ASSERT_TRUE(fMotionWriteModelWithLevels(mfModelPath("thin.zmd"), fMotionSampleModel(), {Level}));
    CRModelMotion* pModel = mfLoad("thin.zmd");
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->mpNextLod, nullptr);
    EXPECT_TRUE(mfLogged("Can't load LOD level 1 for Motion model 'thin.zmd' (skipping)\n"));
}

TEST_F(CMotionLoadTest, ScaleMultipliesPositionsButNotNormalsAndTexCoordsFlip)
{
    struct SCase
    {
        float mfScale;
        float mfFactor;
    };
    const SCase kCases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}};
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mfScale);
        CModel::mfClearAll();
        fResCacheEmptyAll();
        SMotionModelDesc Desc = fMotionSampleModel();
        Desc.mfScale = Case.mfScale;
        Desc.mTexCoords[1].mfT = 0.25f;
        ASSERT_TRUE(fMotionWriteModel(mfModelPath("scaled.zmd"), Desc));
        CRModelMotion* pModel = mfLoad("scaled.zmd");
        ASSERT_NE(pModel, nullptr);
        // File vertex 7 of the spine: (8, 24, 6), normal along (8, 12, 6).
        const SMVertex& V = pModel->mVertices.mpData[7];
        EXPECT_NEAR(V.mPosition[0], -6.0f * Case.mfFactor, 1e-4);
        EXPECT_NEAR(V.mPosition[1], -8.0f * Case.mfFactor, 1e-4);
        EXPECT_NEAR(V.mPosition[2], 24.0f * Case.mfFactor, 1e-4);
        const float fLength = std::sqrt(8.0f * 8.0f + 12.0f * 12.0f + 6.0f * 6.0f);
        EXPECT_NEAR(V.mNormal[0], -6.0f / fLength, 1e-5);
        EXPECT_NEAR(V.mNormal[2], 12.0f / fLength, 1e-5);
        EXPECT_NEAR(pModel->mMaxs[2], 32.0f * Case.mfFactor, 1e-4);
        EXPECT_NEAR(pModel->mTexCoords.mpData[1].mfT, 0.75f, 1e-6);
    }
}

// The rest translation is the rest matrix's translation plus the bone's
// pivot, turned to engine axes (-z, -x, y); the spine's pivot moves the
// geometry and so the model's bounds.
TEST_F(CMotionLoadTest, PivotIsAddedToTheRestTranslation)
{
    struct SCase
    {
        const char* mszName;
        int mnBone;
        float mPivot[3];
        float mSpine[3];
        float mHead[3];
        float mMins[3];
        float mMaxs[3];
    };
    const SCase kCases[] = {
        {"no pivot", 1, {0, 0, 0}, {0, 0, 8}, {0, 0, 24}, {-6, -8, 8}, {6, 8, 32}},
        {"head pivot", 2, {3, 5, -2}, {0, 0, 8}, {2, -3, 29}, {-6, -8, 8}, {6, 8, 32}},
        {"spine pivot", 1, {1, 4, 2}, {-2, -1, 12}, {0, 0, 24}, {-8, -9, 12}, {4, 7, 36}},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        CModel::mfClearAll();
        fResCacheEmptyAll();
        SMotionModelDesc Desc = fMotionSampleModel();
        std::copy(Case.mPivot, Case.mPivot + 3, Desc.mBones[size_t(Case.mnBone)].mPivot);
        ASSERT_TRUE(fMotionWriteModel(mfModelPath("pivot.zmd"), Desc));
        CRModelMotion* pModel = mfLoad("pivot.zmd");
        ASSERT_NE(pModel, nullptr);
        const SMBone& Spine = *pModel->mBones.mpData[1];
        const SMBone& Head = *pModel->mBones.mpData[2];
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_NEAR(Spine.mRestTrans[j], Case.mSpine[j], 1e-4) << j;
            EXPECT_NEAR(Spine.mRestMatrix[12 + j], Case.mSpine[j], 1e-4) << j;
            EXPECT_NEAR(Head.mRestTrans[j], Case.mHead[j], 1e-4) << j;
            EXPECT_NEAR(Head.mRestMatrix[12 + j], Case.mHead[j], 1e-4) << j;
            EXPECT_NEAR(pModel->mMins[j], Case.mMins[j], 1e-4) << j;
            EXPECT_NEAR(pModel->mMaxs[j], Case.mMaxs[j], 1e-4) << j;
        }
    }
}

TEST_F(CMotionLoadTest, SixtyFiveBonesKeepTheFirstSixtyFour)
{
    SMotionModelDesc Desc = fMotionSampleModel();
    for (int i = 3; i < 65; ++i)
    {
        SMotionBoneDesc Bone;
        Bone.mName = "Extra" + std::to_string(i);
        Bone.mnParent = i - 1;
        Desc.mBones.push_back(Bone);
    }
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("many.zmd"), Desc));
    CRModelMotion* pModel = mfLoad("many.zmd");
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(fCallSlot<int>(pModel, 21), 64);
    EXPECT_TRUE(mfLogged("Model 'many.zmd' has to many bones\n"));
    // Bone 63 lost its child: the pose stops at the kept bones.
    EXPECT_EQ(pModel->mBones.mpData[63]->mChildLinks.mnUse, 0);
    float Frame[12];
    EXPECT_EQ(fCallSlot<int>(pModel, 9, &pModel->mAnim.mfCurTime, "nothing", Frame), 0);
}

// Aliases of bones the 64-bone limit cut name no bone, in every slot that
// takes an alias or the bone number slot 23 gives for it.
TEST_F(CMotionLoadTest, AliasesOfCutBonesAnswerAsMissingInEverySlot)
{
    SMotionModelDesc Desc = fMotionSampleModel();
    for (int i = 3; i < 70; ++i)
    {
        SMotionBoneDesc Bone;
        Bone.mName = "Extra" + std::to_string(i);
        Bone.mnParent = i - 1;
        Desc.mBones.push_back(Bone);
    }
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("many.zmd"), Desc));
    SAnimDesc Anims;
    Anims.mAliases = {{"Kept", "Extra10"}, {"Edge", "Extra64"}, {"Last", "Extra69"}};
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("many.zma"), fZmaPack(Anims)));
    CRModelMotion* pModel = mfLoad("many.zmd");
    ASSERT_NE(pModel, nullptr);
    ASSERT_EQ(fCallSlot<int>(pModel, 21), 64);
    struct SCase
    {
        const char* mszAlias;
        int mnBone;  // slot 23
    };
    const SCase kCases[] = {{"Kept", 10}, {"Edge", -1}, {"Last", -1}};
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszAlias);
        const int nBone = fCallSlot<int>(pModel, 23, Case.mszAlias);
        EXPECT_EQ(nBone, Case.mnBone);
        SMAnimState State = {};
        float Frame[12];
        EXPECT_EQ(fCallSlot<int>(pModel, 9, &State, Case.mszAlias, Frame), nBone >= 0 ? 1 : 0);
        if (nBone < 0)
        {
            EXPECT_EQ(fCallSlot<int>(pModel, 18, nBone), -1);
        }
    }
}

// Files refused by the loader: the model stays registered, not loaded, and
// slot 20 still gives it (the pack was found).
struct SBadFileCase
{
    const char* mszEntry;
    int mnBytes;  // the entry's new length
    const char* mszMessage;
};

TEST_F(CMotionLoadTest, MalformedModelsAreRefusedWithTheirMessages)
{
    const SBadFileCase kCases[] = {
        {"MModelInfo", 160, "Incorrect ZMD file <bad.zmd>"},
        {"MVertexes", 39, "Incorrect size of Vertexes in file <bad.zmd>\n"},
        {"MBones", 292 * 3 + 4, "Incorrect size of Bones in file <bad.zmd>\n"},
        {"MFaces", 16, "Incorrect size of Faces in file <bad.zmd>\n"},
        {"MChilds", 2, "Incorrect size of Childs in file <bad.zmd>\n"},
    };
    for (const SBadFileCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszEntry);
        CModel::mfClearAll();
        fResCacheEmptyAll();
        mfConsole().mfClear();
        std::vector<SMotionPackEntry> Entries = fMotionPackEntries(fMotionPackFromModel(fMotionSampleModel()));
        for (SMotionPackEntry& Entry : Entries)
            if (Entry.mName == Case.mszEntry)
                Entry.mBytes.resize(Case.mnBytes);
        ASSERT_TRUE(fWriteFileBytes(mfModelPath("bad.zmd"), fMotionPackFromEntries(Entries)));
        CModel* pModel = fCallSlot<CModel*>(mpRenderer, 20, "bad.zmd", 1);
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(pModel->mbLoaded, 0);
        EXPECT_TRUE(mfLogged(Case.mszMessage));
        EXPECT_EQ(fCallSlot<int>(pModel, 21), 0);
    }
}

TEST_F(CMotionLoadTest, CompiledAnimationWinsOverTheScriptAndAScriptAloneIsCompiled)
{
    SAnimDesc Script;
    SAnimActionDesc Wave;
    Wave.mName = "Wave";
    Wave.mTracks = {{"Bip01", {fAnimKey(0, 0, 0, 0), fAnimKey(1, 0, 0, 0)}}};
    Script.mActions = {Wave};
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("both.zmd"), fMotionSampleModel()));
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("both.zma"), fZmaPack(fMotionSampleAnims())));
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("both.zms"), fBytesOf(fZmsText(Script))));
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("text.zmd"), fMotionSampleModel()));
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("text.zms"), fBytesOf(fZmsText(Script))));
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("still.zmd"), fMotionSampleModel()));

    CRModelMotion* pBoth = mfLoad("both.zmd");
    CRModelMotion* pText = mfLoad("text.zmd");
    CRModelMotion* pStill = mfLoad("still.zmd");
    ASSERT_TRUE(pBoth && pText && pStill);
    EXPECT_EQ(pBoth->mAnim.mActions.mnUse, 2);
    EXPECT_EQ(pBoth->mAnim.mfFindAction("Wave"), nullptr);
    ASSERT_EQ(pText->mAnim.mActions.mnUse, 1);
    EXPECT_NE(pText->mAnim.mfFindAction("wave"), nullptr);
    EXPECT_EQ(pStill->mAnim.mActions.mnUse, 0);
}

// A data folder, and a folder of the model's name, that hold a dot: the
// files beside the model (compiled animations, the script, the levels) are
// named from its file name alone, not cut at the first dot of the path.
TEST_F(CMotionLoadTest, FilesBesideAModelAreFoundUnderFoldersWithDots)
{
    struct SFolderCase
    {
        const char* mszFolder;  // under the models root
        const char* mszLevel;   // the first level's registered name
    };
    const SFolderCase kCases[] = {{"", "hero_1.zmd"}, {"kit.d/", "kit.d/hero_1.zmd"}};
    SAnimDesc Script;
    SAnimActionDesc Wave;
    Wave.mName = "Wave";
    Wave.mTracks = {{"Bip01", {fAnimKey(0, 0, 0, 0), fAnimKey(1, 0, 0, 0)}}};
    Script.mActions = {Wave};
    Script.mAliases = {{"Tip", "Bip01 Spine"}};
    const std::string Models = "Game.v2/Data/models/";
    mfHost().mfSetDataRoot(mFolder.mfPath("Game.v2/Data").c_str());
    for (const SFolderCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszFolder);
        const std::string Folder = Models + Case.mszFolder;
        ASSERT_TRUE(fMotionWriteAnimatedSample(mFolder.mfPath(Folder + "hero.zmd")));
        ASSERT_TRUE(fMotionWriteModel(mFolder.mfPath(Folder + "text.zmd"), fMotionSampleModel()));
        ASSERT_TRUE(fWriteFileBytes(mFolder.mfPath(Folder + "text.zms"), fBytesOf(fZmsText(Script))));

        CRModelMotion* pHero = mfLoad((std::string(Case.mszFolder) + "hero.zmd").c_str());
        ASSERT_NE(pHero, nullptr);
        EXPECT_EQ(pHero->mAnim.mActions.mnUse, 2);
        EXPECT_EQ(fCallSlot<int>(pHero, 23, "HEAD"), 2);
        ASSERT_NE(pHero->mpNextLod, nullptr);
        EXPECT_STREQ(pHero->mpNextLod->mszName, Case.mszLevel);
        EXPECT_NE(pHero->mpNextLod->mpNextLod, nullptr);

        CRModelMotion* pText = mfLoad((std::string(Case.mszFolder) + "text.zmd").c_str());
        ASSERT_NE(pText, nullptr);
        EXPECT_NE(pText->mAnim.mfFindAction("Wave"), nullptr);
        EXPECT_EQ(fCallSlot<int>(pText, 23, "Tip"), 1);
    }
}

TEST_F(CMotionLoadTest, ModelIsFreedWholeThroughSlotZero)
{
    ASSERT_TRUE(fMotionWriteAnimatedSample(mfModelPath("gone.zmd")));
    ASSERT_NE(mfLoad("gone.zmd"), nullptr);
    CModel::mfClearAll();
    fResCacheEmptyAll();
    EXPECT_EQ(CModel::mModels.mnUse, 0);
    // The leak check of the fixture finds nothing of the four models.
}
}  // namespace

namespace
{
// Animation files next to a model that the animation loaders refuse: the
// model still loads, without what they would have given, and the loader's
// message names the file or the model.
TEST_F(CMotionLoadTest, MalformedAnimationFilesAreReportedAndTheModelStillLoads)
{
    std::vector<SZmaEntryBytes> Entries = fZmaEntries(fMotionSampleAnims());
    fZmaEntry(Entries, "MAHeader").resize(3);
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("broken.zmd"), fMotionSampleModel()));
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("broken.zma"), fZmaPack(Entries)));
    SAnimDesc Script = fMotionSampleAnims();
    Script.mAliases = {{"Tip", "Tail"}};
    ASSERT_TRUE(fMotionWriteModel(mfModelPath("tailless.zmd"), fMotionSampleModel()));
    ASSERT_TRUE(fWriteFileBytes(mfModelPath("tailless.zms"), fBytesOf(fZmsText(Script))));

    CRModelMotion* pBroken = mfLoad("broken.zmd");
    ASSERT_NE(pBroken, nullptr);
    EXPECT_EQ(pBroken->mbLoaded, 1);
    EXPECT_EQ(pBroken->mAnim.mActions.mnUse, 0);
    bool bReported = false;
    for (const auto& Text : mfConsole().mfTexts(eConsoleLog))
        bReported = bReported || (Text.rfind("Incorrect ZMA file <", 0) == 0 && Text.find("broken.zma>") != std::string::npos);
    EXPECT_TRUE(bReported);

    CRModelMotion* pTailless = mfLoad("tailless.zmd");
    ASSERT_NE(pTailless, nullptr);
    EXPECT_EQ(pTailless->mbLoaded, 1);
    EXPECT_EQ(pTailless->mAnim.mActions.mnUse, 2);
    EXPECT_EQ(fCallSlot<int>(pTailless, 23, "Tip"), -1);
    EXPECT_TRUE(mfLogged("Can't find bone 'Tail' for alias 'Tip' (Model: 'tailless.zmd')\n"));
}
}  // namespace
