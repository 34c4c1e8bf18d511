// Animation scripts compiling into actions, tracks, keys, aliases and groups.
#include <functional>
#include <memory>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "tests/scene/AnimTestFixture.h"

namespace
{
using TfCheck = std::function<void(const CRModelMotion&)>;

// One row of the table: a script, the result expected from compiling it and a check of the model
// it leaves behind. The rows are brace-initialised, so the order of these fields is the order of
// the values in gCases.
struct SScriptCase
{
    const char* mszName;
    const char* mszScript;
    // Statements that are only logged and dropped still give 1. The one row that expects 0 is the
    // script with version 1.01.
    int mnResult;
    // Returns void, which the ASSERT macros need. A failed ASSERT leaves only this check, and the
    // loop goes on with the next row.
    TfCheck mfCheck;
};

// Does no range check, so n must be below mActions.mnUse.
const SMAction& fAction(const CRModelMotion& Model, int n) { return *Model.mAnim.mActions.mpData[n]; }

// Tracks are indexed by bone number, and the array reaches only as far as the highest bone that
// has a block. A bone past the end and a bone with an empty slot both come back as null.
const SMTrack* fTrack(const CRModelMotion& Model, int nAction, int nBone)
{
    const SMAction& Action = fAction(Model, nAction);
    return nBone < Action.mTracks.mnUse ? Action.mTracks.mpData[nBone] : nullptr;
}

// Looks in the first action only and dereferences the track unchecked, so the bone must have a
// track and nKey must be below its mKeys.mnUse.
const SMKey& fKey(const CRModelMotion& Model, int nBone, int nKey) { return fTrack(Model, 0, nBone)->mKeys.mpData[nKey]; }

// Every row is compiled on a fresh model with the bones Root (0), Spine+twist (1), Head (2) and
// Arm-left (3) and the value 2.0f, so the bone numbers and doubled translations below come from
// there.
const SScriptCase gCases[] = {
    {"a version before .StartScript is not tested", "Version (2.0)\n.StartScript\n.Action 'Walk' {}\n", 1,
     [](const CRModelMotion& Model) {
         // Must come before the name is read, because fAction would index an empty array if
         // nothing had been compiled.
         ASSERT_EQ(Model.mAnim.mActions.mnUse, 1);
         EXPECT_STREQ(fAction(Model, 0).mszName, "Walk");
     }},
    {"version 1.0 passes and .EndScript ends", ".StartScript\nVersion (1.0)\n.Action 'Walk' {}\n.EndScript\n.Action 'Run' {}\n",
     1, [](const CRModelMotion& Model) { EXPECT_EQ(Model.mAnim.mActions.mnUse, 1); }},
    {"another version stops, what came before stays",
     ".StartScript\n.Action 'Walk' {}\nVersion (1.01)\n.Action 'Run' {}\n", 0,
     [](const CRModelMotion& Model) {
         EXPECT_EQ(Model.mAnim.mActions.mnUse, 1);
         EXPECT_TRUE(fAnimLogged(5, "Anim Script version (1.010000) must be 1.000000\n"));
     }},
    {"a long action name is cut to its field",
     ".StartScript\n.Action 'An action name that is longer than its field' {}\n", 1,
     [](const CRModelMotion& Model) { EXPECT_STREQ(fAction(Model, 0).mszName, "An action name that is longer t"); }},
    {"bone names match before their first + or -",
     ".StartScript\n.Action 'Walk' { Bone 'spine' { KeyFrame '0' { RotY (5) } } Bone 'ARM' { KeyFrame '0' {} } }\n", 1,
     [](const CRModelMotion& Model) {
         // 'spine' finds "Spine+twist": the name is compared up to the '+', and case is ignored.
         ASSERT_NE(fTrack(Model, 0, 1), nullptr);
         EXPECT_EQ(fTrack(Model, 0, 1)->mnBone, 1);
         EXPECT_FLOAT_EQ(fKey(Model, 1, 0).mAngles[1], 5.0f);
         EXPECT_NE(fTrack(Model, 0, 3), nullptr);
         // Root has no block, so its slot is null although the array extends to bone 3.
         EXPECT_EQ(fTrack(Model, 0, 0), nullptr);
     }},
    {"keyframes out of order are stored at their frames and filled",
     ".StartScript\n.Action 'Walk' { Bone 'Root' { KeyFrame '5' { RotX (5) } KeyFrame '2' { RotX (2) } } }\n", 1,
     [](const CRModelMotion& Model) {
         const SMTrack* pTrack = fTrack(Model, 0, 0);
         // The array holds the highest frame plus two keys: frame 5 gives 7.
         ASSERT_EQ(pTrack->mKeys.mnUse, 7);
         // Frames without a keyframe take the key before them, so 3 and 4 repeat frame 2, although
         // frame 5 came first in the script, and 6 repeats frame 5. Frames 0 and 1 have nothing
         // before them and stay zero. The sign is turned because RotX is stored negated.
         const float Expected[] = {0, 0, -2, -2, -2, -5, -5};
         for (int i = 0; i < 7; ++i)
             EXPECT_FLOAT_EQ(pTrack->mKeys.mpData[i].mAngles[0], Expected[i]) << "key " << i;
         EXPECT_EQ(pTrack->mKeys.mpData[0].mnFlags, 0u);
         // Key 3 is a filled one. It carries MKEY_DEFINED too, so the flag does not tell a
         // scripted frame from a filled one; only keys before the first keyframe lack it.
         EXPECT_EQ(pTrack->mKeys.mpData[3].mnFlags, MKEY_DEFINED);
         EXPECT_EQ(pTrack->mKeys.mpData[6].mnFlags, MKEY_DEFINED);
     }},
    {"key statements turn the file's axes and scale translations",
     ".StartScript\n.Action 'Walk' { Bone 'Root' {\n"
     "  KeyFrame '0' { Rot (1 2 3) Trans (1 2 3) }\n"
     "  KeyFrame '1' { RotX (10) RotY (20) RotZ (30) TransX (4) TransY (5) TransZ (6) }\n"
     "  KeyFrame '2' { Rot (7) Trans (1 2) }\n} }\n",
     1,
     [](const CRModelMotion& Model) {
         const SMKey& A = fKey(Model, 0, 0);
         const SMKey& B = fKey(Model, 0, 1);
         const SMKey& C = fKey(Model, 0, 2);
         // Rotations about X and Z change sign and Y keeps its own. Small whole numbers are exact
         // in a float, so the vectors can be compared without a tolerance.
         EXPECT_EQ(std::vector<float>(A.mAngles, A.mAngles + 3), (std::vector<float>{-1, 2, -3}));
         // A translation (x y z) is stored as (-z, -x, y) times the scale of 2, so (1 2 3) becomes
         // (-6, -2, 4).
         EXPECT_EQ(std::vector<float>(A.mTrans, A.mTrans + 3), (std::vector<float>{-6, -2, 4}));
         EXPECT_EQ(std::vector<float>(B.mAngles, B.mAngles + 3), (std::vector<float>{-10, 20, -30}));
         // The single-axis statements follow the same mapping: 4, 5 and 6 give -12, -8 and 10.
         EXPECT_EQ(std::vector<float>(B.mTrans, B.mTrans + 3), (std::vector<float>{-12, -8, 10}));
         // A Rot or Trans without three values is ignored: the key keeps
         // what the keyframe before left.
         EXPECT_EQ(std::vector<float>(C.mAngles, C.mAngles + 3), (std::vector<float>{-10, 20, -30}));
         EXPECT_EQ(std::vector<float>(C.mTrans, C.mTrans + 3), (std::vector<float>{-12, -8, 10}));
     }},
    {"flag statements set and clear their bits",
     ".StartScript\n.Action 'Walk' { Bone 'Root' {\n"
     "  KeyFrame '0' { Spline (yes) Smooth (1) Disable }\n  KeyFrame '1' { Spline (no) Enable }\n} }\n",
     1,
     [](const CRModelMotion& Model) {
         EXPECT_EQ(fKey(Model, 0, 0).mnFlags, MKEY_SPLINE | MKEY_SMOOTH | MKEY_HIDDEN | MKEY_DEFINED);
         // The second keyframe starts from the flags of the first. Spline (no) and Enable clear
         // their own bits, and Smooth stays set because nothing in the block mentions it.
         EXPECT_EQ(fKey(Model, 0, 1).mnFlags, MKEY_SMOOTH | MKEY_DEFINED);
     }},
    {"skin numbers are ORed",
     ".StartScript\n.Action 'Walk' { Bone 'Root' { KeyFrame '0' { EffectorNum (4) } KeyFrame '1' { EffectorNum (3) } } }\n",
     1,
     [](const CRModelMotion& Model) {
         EXPECT_EQ(fKey(Model, 0, 0).mnFlags & MKEY_SKINMASK, 4u);
         // The 4 is inherited from the keyframe before and 3 is ORed into it, giving 7. An
         // assignment would leave 3.
         EXPECT_EQ(fKey(Model, 0, 1).mnFlags & MKEY_SKINMASK, 7u);
     }},
    {"effector names give the index among the bone's skins",
     ".StartScript\n.Action 'Walk' { Bone 'Head' {\n"
     "  KeyFrame '0' { EffectorName (SKIN_B) }\n  KeyFrame '1' { EffectorName (Nothing) EffectorName EffectorNum }\n} }\n",
     1,
     [](const CRModelMotion& Model) {
         // SKIN_B matches "Skin_b" without regard to case, and that is the second skin put on the
         // Head bone, hence index 1.
         EXPECT_EQ(fKey(Model, 2, 0).mnFlags & MKEY_SKINMASK, 1u);
         // None of the three failing statements touches the mask, so the inherited 1 remains.
         EXPECT_EQ(fKey(Model, 2, 1).mnFlags & MKEY_SKINMASK, 1u);
         // Comparing the whole list also pins the order of the messages and fails on an extra one.
         EXPECT_EQ(fAnimLog(3), (std::vector<std::string>{
                                    "Can't find Effector 'Nothing' for bone 'Head' in animation script\n",
                                    "Missing EffectorName argument for bone 'Head' in animation script\n",
                                    "Missing EffectorNum argument for animation script\n"}));
     }},
    {"a duplicate keyframe is reported and dropped",
     ".StartScript\n.Action 'Walk' { Bone 'Root' { KeyFrame '1' { RotY (1) } KeyFrame '0x1' { RotY (2) } } }\n", 1,
     [](const CRModelMotion& Model) {
         // '0x1' is read as hexadecimal and names the same frame as '1'. The first block wins, so
         // the angle is 1 and not 2.
         EXPECT_FLOAT_EQ(fKey(Model, 0, 1).mAngles[1], 1.0f);
         EXPECT_TRUE(fAnimLogged(5, "Duplicate KeyFrame 1 for bone 'Root'"));
     }},
    {"frames outside the key limit are reported and dropped",
     ".StartScript\n.Action 'Walk' { Bone 'Root' { KeyFrame '100000' {} KeyFrame '-1' {} KeyFrame '8191' {} } }\n", 1,
     [](const CRModelMotion& Model) {
         // Only frame 8191 is accepted, and 8191 plus two gives 8193 keys.
         EXPECT_EQ(fTrack(Model, 0, 0)->mKeys.mnUse, 8193);
         EXPECT_TRUE(fAnimLogged(5, "KeyFrame 100000 out of range for bone 'Root'\n"));
         EXPECT_TRUE(fAnimLogged(5, "KeyFrame -1 out of range for bone 'Root'\n"));
     }},
    {"a missing bone skips its block only",
     ".StartScript\n.Action 'Walk' { Bone 'Tail' { KeyFrame '0' {} } Bone 'Head' { KeyFrame '0' {} } }\n", 1,
     [](const CRModelMotion& Model) {
         // Head is bone 2, so three slots are needed; the unknown bone adds none.
         EXPECT_EQ(fAction(Model, 0).mTracks.mnUse, 3);
         EXPECT_NE(fTrack(Model, 0, 2), nullptr);
         EXPECT_TRUE(fAnimLogged(5, "Bone <Tail> not found (Model: models/test.zmd, Action: Walk)\n"));
     }},
    {"a later block of a bone replaces the earlier",
     ".StartScript\n.Action 'Walk' { Bone 'Root' { KeyFrame '0' { RotY (1) } } Bone 'Root' { KeyFrame '1' { RotY (2) } } }\n",
     1,
     [](const CRModelMotion& Model) {
         ASSERT_EQ(fTrack(Model, 0, 0)->mKeys.mnUse, 3);
         // The blocks are not merged: frame 0 would hold 1 if the first block's key had survived.
         EXPECT_FLOAT_EQ(fKey(Model, 0, 0).mAngles[1], 0.0f);
         EXPECT_FLOAT_EQ(fKey(Model, 0, 1).mAngles[1], 2.0f);
     }},
    {"parameters take their type from their value",
     ".StartScript\n.Action 'Walk' { Input {\n"
     "  Var 'FrameTime' (0.05)\n  Var 'Mask' (0x1F Bits)\n  Var 'Count' = 12\n  Var 'Sound' (\"step.wav\" Noise)\n"
     "  Var 'Empty' (\")\n  Var 'AVeryLongParameterName' (1 AVeryLongSecondWord)\n} }\n",
     1,
     [](const CRModelMotion& Model) {
         const TArray<SMParam>& Params = fAction(Model, 0).mParams;
         ASSERT_EQ(Params.mnUse, 6);
         EXPECT_EQ(Params.mpData[0].mnType, MPARAM_FLOAT);
         EXPECT_FLOAT_EQ(Params.mpData[0].mDefault.mfValue, 0.05f);
         // With no second word in the parentheses, mszWord receives the parameter's own name.
         EXPECT_STREQ(Params.mpData[0].mszWord, "FrameTime");
         EXPECT_EQ(Params.mpData[1].mnType, MPARAM_INT);
         // 0x1F is read as hexadecimal, 31.
         EXPECT_EQ(Params.mpData[1].mDefault.mnValue, 31);
         EXPECT_STREQ(Params.mpData[1].mszWord, "Bits");
         EXPECT_EQ(Params.mpData[2].mDefault.mnValue, 12);
         EXPECT_EQ(Params.mpData[3].mnType, MPARAM_STRING);
         EXPECT_STREQ(Params.mpData[3].mDefault.mszValue, "step.wav");
         // The current value starts out equal to the default.
         EXPECT_STREQ(Params.mpData[3].mValue.mszValue, "step.wav");
         EXPECT_STREQ(Params.mpData[3].mszWord, "Noise");
         EXPECT_EQ(Params.mpData[4].mnType, MPARAM_STRING);
         // A lone quote still makes a string parameter, but its text is a null pointer, so code
         // that reads mszValue has to allow for null.
         EXPECT_EQ(Params.mpData[4].mDefault.mszValue, nullptr);
         // Name and word are both cut to 15 characters.
         EXPECT_STREQ(Params.mpData[5].mszName, "AVeryLongParame");
         EXPECT_STREQ(Params.mpData[5].mszWord, "AVeryLongSecond");
     }},
    {"aliases name bones",
     ".StartScript\nAliases { Alias 'Neck' (Spine) Alias 'Top' = head }\n", 1,
     [](const CRModelMotion& Model) {
         ASSERT_EQ(Model.mAliases.mnUse, 2);
         EXPECT_STREQ(Model.mAliases.mpData[0].mszName, "Neck");
         EXPECT_EQ(Model.mAliases.mpData[0].mnBone, 1);
         EXPECT_EQ(Model.mAliases.mpData[1].mnBone, 2);
     }},
    {"an alias without its parameters ends the aliases",
     ".StartScript\nAliases { Alias 'A' (Root) Alias (Root) Alias 'B' (Head) }\n", 1,
     [](const CRModelMotion& Model) {
         // 'A' was stored before the error and stays. 'B' is well formed but comes after it, so it
         // is never reached.
         EXPECT_EQ(Model.mAliases.mnUse, 1);
         EXPECT_EQ(fAnimLog(3), (std::vector<std::string>{"Missing alias parameters in script for model <models/test.zmd>\n"}));
     }},
    {"an alias of a missing bone ends the aliases",
     ".StartScript\nAliases { Alias 'T' (Tail) Alias 'B' (Head) }\n", 1,
     [](const CRModelMotion& Model) {
         EXPECT_EQ(Model.mAliases.mnUse, 0);
         EXPECT_TRUE(fAnimLogged(3, "Can't find bone 'Tail' for alias 'T' (Model: 'models/test.zmd')\n"));
     }},
    {"a group gathers its name, bones, damage factor and type",
     ".StartScript\nAliases { Group { Alias (Upper) Bone (Spine) Bone (Head) TakeDamage (2.5) Type (Heads) } }\n", 1,
     [](const CRModelMotion& Model) {
         // Inside a Group block, Alias gives the group's name, and each Bone statement appends one
         // bone number in script order.
         ASSERT_EQ(Model.mAliasGroups.mnUse, 1);
         const SMAliasGroup& Group = *Model.mAliasGroups.mpData[0];
         EXPECT_STREQ(Group.mszName, "Upper");
         ASSERT_EQ(Group.mBones.mnUse, 2);
         EXPECT_EQ(Group.mBones.mpData[0], 1);
         EXPECT_EQ(Group.mBones.mpData[1], 2);
         EXPECT_FLOAT_EQ(Group.mfDamageFactor, 2.5f);
         EXPECT_EQ(Group.mnType, MGROUP_HEAD);
     }},
    {"a group error drops the group and the aliases go on",
     ".StartScript\nAliases {\n  Group { Alias (Bad) Bone (Tail) }\n  Group { Bone }\n"
     "  Group { Alias (Good) Bone (Root) Type (Legs) }\n  Alias 'A' (Root)\n  Group\n}\n",
     1,
     [](const CRModelMotion& Model) {
         ASSERT_EQ(Model.mAliasGroups.mnUse, 1);
         EXPECT_STREQ(Model.mAliasGroups.mpData[0]->mszName, "Good");
         EXPECT_EQ(Model.mAliasGroups.mpData[0]->mnType, MGROUP_LEG);
         // Only 'A' counts here, since the Alias statements inside the groups do not add to
         // mAliases.
         EXPECT_EQ(Model.mAliases.mnUse, 1);
         // One message for each failed group: the unknown bone, the Bone without a name and the
         // final Group without a block.
         EXPECT_EQ(fAnimLog(3), (std::vector<std::string>{
                                    "Can't find bone 'Tail'(Model: 'models/test.zmd')\n",
                                    "Missing 'bone name' parameters in script for model <models/test.zmd>\n",
                                    "Missing Group parameters in script for model <models/test.zmd>\n"}));
     }},
    {"groups beyond the object's four are refused",
     ".StartScript\nAliases { Group { Alias (G1) } Group { Alias (G2) } Group { Alias (G3) } Group { Alias (G4) } "
     "Group { Alias (G5) } }\n",
     1,
     [](const CRModelMotion& Model) {
         EXPECT_EQ(Model.mAliasGroups.mnUse, MAX_ALIAS_GROUPS);
         EXPECT_TRUE(fAnimLogged(3, "Too many alias groups (group 'G5', Model: 'models/test.zmd')\n"));
     }},
};

// Adds nothing to the fixture; it only gives the test its own suite name.
class AnimScriptTest : public CAnimTest
{
};
}  // namespace

TEST_F(AnimScriptTest, SnippetsCompile)
{
    for (const SScriptCase& Case : gCases)
    {
        // All rows share one test, so the row's name is attached to any failure to show which
        // script it came from.
        SCOPED_TRACE(Case.mszName);
        // The fixture is set up once for the whole loop, so messages of the row before would
        // otherwise reach checks that compare the full log.
        mfConsole().mfClear();
        auto pModel = fAnimModel({"Root", "Spine+twist", "Head", "Arm-left"}, 2.0f);
        // The bone's list is given raw pointers while these own the effectors, so they have to
        // stay alive until the check has run.
        std::unique_ptr<SEffector> pSkinA(new SEffector());
        std::unique_ptr<SEffector> pSkinB(new SEffector());
        std::strcpy(pSkinA->mszName, "Skin_a");
        std::strcpy(pSkinB->mszName, "Skin_b");
        pModel->mBones.mpData[2]->mSkins.AddElem(pSkinA.get());
        pModel->mBones.mpData[2]->mSkins.AddElem(pSkinB.get());
        // The compiler takes a writable buffer and string literals must not be modified, so the
        // script is copied. The + 1 brings the terminating zero along.
        std::vector<char> Text(Case.mszScript, Case.mszScript + std::strlen(Case.mszScript) + 1);
        // An EXPECT, so the check still runs after a wrong result and reports what was built.
        EXPECT_EQ(pModel->mAnim.mfCompileScript(Text.data()), Case.mnResult);
        Case.mfCheck(*pModel);
    }
}

TEST(AnimGroupType, WordsGiveTheirTypeByPrefix)
{
    struct SCase
    {
        const char* mszWord;
        int mnType;
    };
    // "headgear" counts as a head, so that word is matched by its beginning. "Bodyguard" does not
    // count as a body, so a longer word is not enough there. "Le" is shorter than "leg" and falls
    // to MGROUP_OTHER, as does the empty word.
    const SCase Cases[] = {
        {"Legs", MGROUP_LEG},  {"leg", MGROUP_LEG},    {"Hand", MGROUP_HAND},    {"HANDS", MGROUP_HAND},
        {"Head", MGROUP_HEAD}, {"headgear", MGROUP_HEAD}, {"Body", MGROUP_BODY}, {"body", MGROUP_BODY},
        {"Bodyguard", MGROUP_OTHER}, {"Arm", MGROUP_OTHER}, {"", MGROUP_OTHER},  {"Le", MGROUP_OTHER},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(fMAliasGroupType(Case.mszWord), Case.mnType) << Case.mszWord;
}
