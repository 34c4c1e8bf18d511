// Compiled animations: packs written from a description load into the same
// actions, aliases and groups as the script of that description; malformed
// packs are refused whole.
#include <cstring>

#include "tests/scene/AnimTestFixture.h"
#include "tools/anims/ZmaWriter.h"
#include "tools/anims/ZmsWriter.h"
#include "tools/packs/LzssEncoder.h"
#include "tools/packs/PackFolder.h"
#include "tools/packs/ZpckWriter.h"

namespace
{
// Holds the binary animation loader to the script compiler. One sample description is turned into
// script text for one model and into the named entries of a pack for another, and the comparison
// helpers walk both models side by side. The refusal tests start from the same valid entries,
// damage one of them and expect a single message and an untouched model. The remaining tests cover
// compressed entries, bones the model lacks, names that fill their fields and an entry without
// records.
SAnimKeyDesc fFlaggedKey(int nFrame, int nSkin, bool bSpline, bool bSmooth, bool bHidden)
{
    SAnimKeyDesc Key = fAnimKey(nFrame, 12.5f, -33.0f, 0.25f, 1.5f, -2.0f, 3.0f);
    Key.mnSkin = nSkin;
    Key.mbSpline = bSpline;
    Key.mbSmooth = bSmooth;
    Key.mbHidden = bHidden;
    return Key;
}

// Change this with care: the malformed cases count on its shape. It gives two actions, three bone
// tracks (two of Walk, one of Idle), 3 + 2 + 1 = 6 keys, three parameters, two aliases and three
// groups, and the bad offsets and indices below lie just past those counts.
SAnimDesc fSampleDesc()
{
    SAnimDesc Desc;
    SAnimActionDesc Walk;
    Walk.mName = "Walk";
    // One parameter of each type: float, int and string. The third argument of the int one is a
    // word that differs from the name, so a loader that mixed up the two would be noticed.
    Walk.mParams = {fAnimFloatParam("FrameTime", 0.1f), fAnimIntParam("Steps", 4, "StepCount"),
                    fAnimStringParam("Sound", "step.wav")};
    // Spine has keys at frames 0 and 3 only, so the loader must fill frames 1 and 2. Its two keys
    // differ in skin and flags, which shows which of them a filled frame was taken from.
    Walk.mTracks = {
        {"Root", {fAnimKey(0, 0, 0, 0), fAnimKey(1, 10, 20, 30, 1, 2, 3), fAnimKey(2, 170, -170, 5, 0.5f, 0, -1)}},
        {"Spine", {fFlaggedKey(0, 1, true, false, false), fFlaggedKey(3, 5, false, true, true)}},
    };
    SAnimActionDesc Idle;
    Idle.mName = "Idle";
    Idle.mTracks = {{"Root", {fAnimKey(0, 1, 2, 3)}}};
    Desc.mActions = {Walk, Idle};
    Desc.mAliases = {{"Neck", "Spine"}, {"Top", "Head"}};
    // The last string of a group selects its type: Head and Legs are checked further down. The
    // third group has no bones and must still load as a group.
    Desc.mGroups = {{"Upper", {"Spine", "Head"}, 2.5f, "Head"}, {"Lower", {"Root"}, 1.0f, "Legs"}, {"None", {}, 0.0f, "Body"}};
    return Desc;
}

// Compares keys byte for byte, so angles, translations and flags must be identical and not just
// close. A count mismatch leaves this helper only, since a fatal check returns from the function
// it stands in; the caller carries on.
void fExpectSameKeys(const SMTrack& A, const SMTrack& B)
{
    EXPECT_EQ(A.mnBone, B.mnBone);
    ASSERT_EQ(A.mKeys.mnUse, B.mKeys.mnUse);
    for (int k = 0; k < A.mKeys.mnUse; ++k)
        EXPECT_EQ(std::memcmp(&A.mKeys.mpData[k], &B.mKeys.mpData[k], sizeof(SMKey)), 0) << "key " << k;
}

void fExpectSameParams(const SMAction& A, const SMAction& B)
{
    ASSERT_EQ(A.mParams.mnUse, B.mParams.mnUse);
    for (int p = 0; p < A.mParams.mnUse; ++p)
    {
        const SMParam& PA = A.mParams.mpData[p];
        const SMParam& PB = B.mParams.mpData[p];
        EXPECT_STREQ(PA.mszName, PB.mszName);
        EXPECT_STREQ(PA.mszWord, PB.mszWord);
        ASSERT_EQ(PA.mnType, PB.mnType);
        // The default is a union read by type. A string is compared as text; a float is compared
        // through the integer member, which makes it an exact match of bits.
        if (PA.mnType == MPARAM_STRING)
            EXPECT_STREQ(PA.mDefault.mszValue, PB.mDefault.mszValue);
        else
            EXPECT_EQ(PA.mDefault.mnValue, PB.mDefault.mnValue);
    }
}

// Walks two models in step: actions with their parameters and tracks, then aliases, then groups.
// Each count is checked fatally before its loop, because the loop runs to the count of A and
// indexes B with it.
void fExpectSameContent(const CRModelMotion& A, const CRModelMotion& B)
{
    ASSERT_EQ(A.mAnim.mActions.mnUse, B.mAnim.mActions.mnUse);
    for (int i = 0; i < A.mAnim.mActions.mnUse; ++i)
    {
        const SMAction& AA = *A.mAnim.mActions.mpData[i];
        const SMAction& AB = *B.mAnim.mActions.mpData[i];
        SCOPED_TRACE(AA.mszName);
        EXPECT_EQ(AA.mnNumber, AB.mnNumber);
        EXPECT_STREQ(AA.mszName, AB.mszName);
        fExpectSameParams(AA, AB);
        ASSERT_EQ(AA.mTracks.mnUse, AB.mTracks.mnUse);
        for (int t = 0; t < AA.mTracks.mnUse; ++t)
        {
            // A track slot may be null. Both sides must agree on that before the next lines follow
            // the pointers, as only the pointer of A is tested there.
            ASSERT_EQ(AA.mTracks.mpData[t] == nullptr, AB.mTracks.mpData[t] == nullptr) << "track " << t;
            if (AA.mTracks.mpData[t])
                fExpectSameKeys(*AA.mTracks.mpData[t], *AB.mTracks.mpData[t]);
        }
    }
    ASSERT_EQ(A.mAliases.mnUse, B.mAliases.mnUse);
    for (int i = 0; i < A.mAliases.mnUse; ++i)
    {
        EXPECT_STREQ(A.mAliases.mpData[i].mszName, B.mAliases.mpData[i].mszName);
        EXPECT_EQ(A.mAliases.mpData[i].mnBone, B.mAliases.mpData[i].mnBone);
    }
    ASSERT_EQ(A.mAliasGroups.mnUse, B.mAliasGroups.mnUse);
    for (int i = 0; i < A.mAliasGroups.mnUse; ++i)
    {
        const SMAliasGroup& GA = *A.mAliasGroups.mpData[i];
        const SMAliasGroup& GB = *B.mAliasGroups.mpData[i];
        EXPECT_STREQ(GA.mszName, GB.mszName);
        // Copied into vectors so that number, values and order of the bones are compared at once;
        // an empty group gives two empty vectors.
        EXPECT_EQ(std::vector<int32_t>(GA.mBones.mpData, GA.mBones.mpData + GA.mBones.mnUse),
                  std::vector<int32_t>(GB.mBones.mpData, GB.mBones.mpData + GB.mBones.mnUse));
        EXPECT_FLOAT_EQ(GA.mfDamageFactor, GB.mfDamageFactor);
        EXPECT_EQ(GA.mnType, GB.mnType);
    }
}

// Bones are numbered in this order: Root 0, Spine+twist 1, Head 2. The description says only
// Spine, so the tests also need the loader to match that name to Spine+twist. The 2.0 is a scale
// that doubles the translations.
std::unique_ptr<CRModelMotion> fSampleModel() { return fAnimModel({"Root", "Spine+twist", "Head"}, 2.0f); }

class AnimCompiledTest : public CAnimTest
{
protected:
    std::string mfWrite(const std::string& Name, const std::vector<SZmaEntryBytes>& Entries)
    {
        return mFolder.mfWrite(Name, fZmaPack(Entries));
    }

    CPackFolder mFolder;
};
}  // namespace

TEST_F(AnimCompiledTest, PackLoadsTheSameContentAsTheScript)
{
    const SAnimDesc Desc = fSampleDesc();
    auto pFromScript = fSampleModel();
    std::string Script = fZmsText(Desc);
    // The script is handed over as a writable, terminated buffer of its own.
    ASSERT_EQ(pFromScript->mAnim.mfCompileScript(&Script[0]), 1);

    auto pFromPack = fSampleModel();
    const std::string Path = mfWrite("models/test.zma", fZmaEntries(Desc));
    ASSERT_EQ(pFromPack->mAnim.mfLoadBinary(Path.c_str()), 1);
    EXPECT_TRUE(fAnimLog(3).empty());
    fExpectSameContent(*pFromScript, *pFromPack);

    // And the content is what the description says, in memory axes.
    const CRModelMotion& Model = *pFromPack;
    // Agreement alone would also hold if both loaders made the same mistake or loaded nothing, so
    // fixed values are checked from here on.
    ASSERT_EQ(Model.mAnim.mActions.mnUse, 2);
    const SMAction& Walk = *Model.mAnim.mActions.mpData[0];
    EXPECT_EQ(Model.mAnim.mActions.mpData[1]->mnNumber, 1);
    ASSERT_EQ(Walk.mParams.mnUse, 3);
    EXPECT_FLOAT_EQ(Walk.mParams.mpData[0].mDefault.mfValue, 0.1f);
    EXPECT_EQ(Walk.mParams.mpData[1].mDefault.mnValue, 4);
    EXPECT_STREQ(Walk.mParams.mpData[1].mszWord, "StepCount");
    // Reads mValue where the lines above read mDefault: loading fills the current value as well as
    // the default.
    EXPECT_STREQ(Walk.mParams.mpData[2].mValue.mszValue, "step.wav");
    ASSERT_EQ(Walk.mTracks.mnUse, 2);
    const SMKey& Key = Walk.mTracks.mpData[0]->mKeys.mpData[1];
    // The description has angles 10, 20, 30; in memory the first and third change sign.
    EXPECT_EQ(std::vector<float>(Key.mAngles, Key.mAngles + 3), (std::vector<float>{-10, 20, -30}));
    // The description has 1, 2, 3. In memory the axes are reordered to -3, -1, 2 and then doubled
    // by the model's scale, giving -6, -2, 4.
    EXPECT_EQ(std::vector<float>(Key.mTrans, Key.mTrans + 3), (std::vector<float>{-6, -2, 4}));
    const SMTrack& Spine = *Walk.mTracks.mpData[1];
    // Frames 0 to 3 make four keys, and a copy of the last one follows as key 4. Key 2 was filled
    // from key 0, so it has skin 1 and the spline flag; key 4 repeats the skin 5 and flags of key
    // 3.
    ASSERT_EQ(Spine.mKeys.mnUse, 5);
    EXPECT_EQ(Spine.mKeys.mpData[2].mnFlags, 1u | MKEY_SPLINE | MKEY_DEFINED);
    EXPECT_EQ(Spine.mKeys.mpData[4].mnFlags, 5u | MKEY_SMOOTH | MKEY_HIDDEN | MKEY_DEFINED);
    ASSERT_EQ(Model.mAliases.mnUse, 2);
    // The alias Top names Head, which is bone 2.
    EXPECT_EQ(Model.mAliases.mpData[1].mnBone, 2);
    ASSERT_EQ(Model.mAliasGroups.mnUse, 3);
    EXPECT_EQ(Model.mAliasGroups.mpData[0]->mnType, MGROUP_HEAD);
    EXPECT_EQ(Model.mAliasGroups.mpData[1]->mnType, MGROUP_LEG);
    EXPECT_EQ(Model.mAliasGroups.mpData[2]->mBones.mnUse, 0);
}

TEST_F(AnimCompiledTest, PackedEntriesLoadAsStoredOnes)
{
    CZpckWriter Writer;
    // The entries are the same as in the stored pack and only their storage differs, so any
    // difference in the result comes from unpacking.
    for (const SZmaEntryBytes& Entry : fZmaEntries(fSampleDesc()))
        Writer.mfAddPacked(Entry.mName, Entry.mBytes);
    const std::string Path = mFolder.mfWrite("packed.zma", Writer.mfBuild());
    auto pPacked = fSampleModel();
    ASSERT_EQ(pPacked->mAnim.mfLoadBinary(Path.c_str()), 1);
    auto pStored = fSampleModel();
    ASSERT_EQ(pStored->mAnim.mfLoadBinary(mfWrite("stored.zma", fZmaEntries(fSampleDesc())).c_str()), 1);
    fExpectSameContent(*pPacked, *pStored);
}

TEST_F(AnimCompiledTest, MissingFileLoadsNothingWithoutAMessage)
{
    auto pModel = fSampleModel();
    // Returns 0 just as a malformed pack does. The empty log is what tells a missing file from a
    // refused one.
    EXPECT_EQ(pModel->mAnim.mfLoadBinary(mFolder.mfPath("none.zma").c_str()), 0);
    EXPECT_EQ(pModel->mAnim.mActions.mnUse, 0);
    EXPECT_TRUE(fAnimLog(3).empty());
}

TEST_F(AnimCompiledTest, MalformedPacksAreRefusedWhole)
{
    struct SCase
    {
        const char* mszMessage;  // "%s": the path
        const char* mszEntry;
        size_t mnOffset;  // of a 16-bit field to set, or of a cut when mbCut
        int mnValue;
        bool mbCut;
    };
    // The cut cases leave an entry that is not a whole number of records: 39 bytes is less than
    // one 40-byte action, 33 less than one 34-byte alias. The others put an index just out of
    // range. Walk has two tracks, so a first track of 2 runs to 4 when only 3 exist; an alias bone
    // name of 3 fails because the names are 0 to 2. Offsets such as 72 + ZMA_PARAM_TYPE step over
    // one record to reach the second.
    const SCase Cases[] = {
        {"Incorrect ZMA file <%s>", "MAHeader", 0, 0, true},
        {"Incorrect ZMA file <%s>", "MAHeader", 19, 0, true},
        {"Incorrect ZMA file <%s>", "MAHeader", 16, 0x0001, false},  // 1.0000001
        {"Incorrect size of Actions in file <%s>\n", "MAActions", 39, 0, true},
        {"Incorrect size of Bones in file <%s>\n", "MABones", 5, 0, true},
        {"Incorrect size of Key Frames in file <%s>\n", "MAKeyFrames", 31, 0, true},
        {"Incorrect size of Bone Names in file <%s>\n", "MABoneNames", 1, 0, true},
        {"Incorrect size of Params in file <%s>\n", "MAParams", 71, 0, true},
        {"Incorrect size of Aliases in file <%s>\n", "MAAliases", 33, 0, true},
        {"Incorrect size of AliasGroups in file <%s>\n", "MAAliasGroups", 195, 0, true},
        {"Incorrect tracks or params of action 0 in file <%s>\n", "MAActions", ZMA_ACTION_FIRST_TRACK, 2, false},
        {"Incorrect tracks or params of action 1 in file <%s>\n", "MAActions", 40 + ZMA_ACTION_TRACKS, -1, false},
        {"Incorrect tracks or params of action 0 in file <%s>\n", "MAActions", ZMA_ACTION_PARAMS, 4, false},
        {"Incorrect tracks or params of action 1 in file <%s>\n", "MAActions", 40 + ZMA_ACTION_PARAMS, 1, false},
        {"Incorrect bone name or keys of bone track 1 in file <%s>\n", "MABones", 6 + ZMA_TRACK_NAME, 3, false},
        {"Incorrect bone name or keys of bone track 0 in file <%s>\n", "MABones", ZMA_TRACK_NAME, -1, false},
        {"Incorrect bone name or keys of bone track 2 in file <%s>\n", "MABones", 12 + ZMA_TRACK_KEYS, 2, false},
        {"Incorrect bone name or keys of bone track 0 in file <%s>\n", "MABones", ZMA_TRACK_FIRST_KEY, 5, false},
        {"Incorrect value of param 0 in file <%s>\n", "MAParams", ZMA_PARAM_OFFSET, 14, false},
        {"Incorrect value of param 1 in file <%s>\n", "MAParams", 72 + ZMA_PARAM_TYPE, 3, false},
        {"Incorrect value of param 2 in file <%s>\n", "MAParamData", 16, 0, true},  // the string loses its NUL
        {"Incorrect bone name of alias 1 in file <%s>\n", "MAAliases", 34 + ZMA_ALIAS_NAME, 3, false},
        {"Incorrect bone name of alias group 0 in file <%s>\n", "MAAliasGroups", ZMA_GROUP_BONES + 2, 9, false},
    };
    for (size_t i = 0; i < sizeof(Cases) / sizeof(Cases[0]); ++i)
    {
        const SCase& Case = Cases[i];
        SCOPED_TRACE(::testing::Message() << Case.mszEntry << " " << Case.mnOffset);
        // The log is compared as a whole below, so the message of the previous case has to go
        // first.
        mfConsole().mfClear();
        // Built anew for each case, so every pack has exactly one defect.
        std::vector<SZmaEntryBytes> Entries = fZmaEntries(fSampleDesc());
        TPackBytes& Bytes = fZmaEntry(Entries, Case.mszEntry);
        // A write needs its two bytes inside the entry, while a cut may fall anywhere up to its
        // end. Without this check a changed layout would make the case write out of bounds or
        // lengthen the entry.
        ASSERT_LE(Case.mnOffset + (Case.mbCut ? 0 : 2), Bytes.size());
        if (Case.mbCut)
            Bytes.resize(Case.mnOffset);
        else
            fPut16(Bytes, Case.mnOffset, static_cast<uint16_t>(Case.mnValue));
        const std::string Path = mfWrite("bad" + std::to_string(i) + ".zma", Entries);
        auto pModel = fSampleModel();
        EXPECT_EQ(pModel->mAnim.mfLoadBinary(Path.c_str()), 0);
        char szMessage[1200];
        std::snprintf(szMessage, sizeof(szMessage), Case.mszMessage, Path.c_str());
        EXPECT_EQ(fAnimLog(3), (std::vector<std::string>{szMessage}));
        // Holds for late defects as well: a bad alias or group is found in a pack whose actions
        // are valid, and still no action remains.
        EXPECT_EQ(pModel->mAnim.mActions.mnUse, 0);
        EXPECT_EQ(pModel->mAliases.mnUse, 0);
        EXPECT_EQ(pModel->mAliasGroups.mnUse, 0);
    }
}

// An entry the pack holds but cannot read, for want of memory for its bytes
// or because its packed stream ends early, refuses the load with the pack's
// own message: it is not taken for a missing entry.
TEST_F(AnimCompiledTest, AnEntryThePackCannotReadRefusesTheLoad)
{
    struct SCase
    {
        const char* mszName;
        bool mbCutStream;
        const char* mszMessage;  // "%s": the path
    };
    const SCase Cases[] = {
        {"no memory", false,
         "CResFile::mfFileRead - Can't allocate 1360 memory for file <MAAliases> in resource file <%s>\n"},
        {"cut stream", true, "CResFile::mfFileRead - Error read file <MAAliases> in resource file <%s>\n"},
    };
    SAnimDesc Desc = fSampleDesc();
    // Forty aliases of 34 bytes make an entry of 1360 bytes. That puts it above the 1000-byte
    // limit set below, so it is the one allocation of the load that fails.
    Desc.mAliases.clear();
    for (int i = 0; i < 40; ++i)
        Desc.mAliases.push_back({"Alias" + std::to_string(i), "Spine"});
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfConsole().mfClear();
        CZpckWriter Writer;
        for (const SZmaEntryBytes& Entry : fZmaEntries(Desc))
        {
            // Only the alias entry of the cut-stream case is built by hand; in the memory case it
            // is stored normally, since the limit alone must cause the failure.
            if (Entry.mName != "MAAliases" || !Case.mbCutStream)
            {
                Writer.mfAddStored(Entry.mName, Entry.mBytes);
                continue;
            }
            // The unpacked size, 1360 bytes, ahead of the code of only 34.
            TPackBytes Stored = {0x50, 0x05, 0x00, 0x00};
            // Only the first alias record is encoded. The size ahead of it, 0x550 with the low
            // byte first, promises all forty, so the decoder runs out of input.
            const TPackBytes Code = fLzssEncode(Entry.mBytes.data(), 34);
            Stored.insert(Stored.end(), Code.begin(), Code.end());
            Writer.mfAddRaw(Entry.mName, ZPCK_METHOD_LZSS, Stored);
        }
        const std::string Path = mFolder.mfWrite(std::string(Case.mszName) + ".zma", Writer.mfBuild());
        auto pModel = fSampleModel();
        // Every other block of the load is smaller: the directory is 792 bytes.
        mfMemory().mfSetBlockLimit(Case.mbCutStream ? 0 : 1000);
        EXPECT_EQ(pModel->mAnim.mfLoadBinary(Path.c_str()), 0);
        // Lifted at once, so that the message and the checks below can allocate freely; 0 means no
        // limit.
        mfMemory().mfSetBlockLimit(0);
        char szMessage[1200];
        std::snprintf(szMessage, sizeof(szMessage), Case.mszMessage, Path.c_str());
        EXPECT_EQ(fAnimLog(3), (std::vector<std::string>{szMessage}));
        EXPECT_EQ(pModel->mAnim.mActions.mnUse + pModel->mAliases.mnUse + pModel->mAliasGroups.mnUse, 0);
    }
}

TEST_F(AnimCompiledTest, MissingBonesSkipTheirTrackAliasOrGroup)
{
    SAnimDesc Desc = fSampleDesc();
    // The model has no bone Tail. The track, the alias and the group that use it are each dropped
    // with a message of their own, and the load still succeeds.
    Desc.mActions[0].mTracks.push_back({"Tail", {fAnimKey(0, 1, 1, 1)}});
    Desc.mActions[0].mTracks[0].mKeys.push_back(fAnimKey(1, 5, 5, 5));  // a second key 1
    // Placed in front, so the valid aliases follow a skipped one. The same is done with the group
    // below, which is dropped whole although its other bone, Spine, exists.
    Desc.mAliases.insert(Desc.mAliases.begin(), {"Whip", "Tail"});
    Desc.mGroups.insert(Desc.mGroups.begin(), {"Back", {"Spine", "Tail"}, 1.0f, "Body"});
    auto pModel = fSampleModel();
    ASSERT_EQ(pModel->mAnim.mfLoadBinary(mfWrite("tail.zma", fZmaEntries(Desc)).c_str()), 1);
    // The missing track is reported under level 5, the duplicate key and the alias and group
    // failures under level 3.
    EXPECT_EQ(fAnimLog(5), (std::vector<std::string>{"Bone <Tail> not found (Model: models/test.zmd, Action: Walk)\n"}));
    EXPECT_EQ(fAnimLog(3), (std::vector<std::string>{"Duplicate KeyFrame 1 for bone 'Root'",
                                                     "Can't find bone 'Tail' for alias 'Whip' (Model: 'models/test.zmd')\n",
                                                     "Can't find bone 'Tail' for alias 'Back' (Model: 'models/test.zmd')\n"}));
    const SMAction& Walk = *pModel->mAnim.mActions.mpData[0];
    // The skipped track leaves no slot behind: Walk still has two, for Root and Spine.
    EXPECT_EQ(Walk.mTracks.mnUse, 2);
    // The first key 1 wins: its second angle is 20, where the duplicate has 5.
    EXPECT_FLOAT_EQ(Walk.mTracks.mpData[0]->mKeys.mpData[1].mAngles[1], 20.0f);
    EXPECT_EQ(pModel->mAliases.mnUse, 2);
    EXPECT_EQ(pModel->mAliasGroups.mnUse, 3);
}

TEST_F(AnimCompiledTest, FullFieldsAreReadWithinTheirBounds)
{
    // These names are as long as their fields or longer, so they leave no room for a terminator.
    // The loader must neither read on into the next field nor overrun the buffer it copies to.
    const std::string LongBone(32, 'B');
    const std::string LongAlias(40, 'A');
    SAnimDesc Desc;
    SAnimActionDesc Action;
    Action.mName = std::string(32, 'W');
    Action.mParams = {fAnimIntParam(std::string(32, 'P'), 1, std::string(32, 'S'))};
    Action.mTracks = {{"Root", {fAnimKey(0, 0, 0, 0)}}, {LongBone, {fAnimKey(0, 1, 0, 0)}}};
    Desc.mActions = {Action};
    Desc.mAliases = {{LongAlias, LongBone}};
    // Uses Root 32 times: repeated bones are kept, so the loaded group has 32 entries. The type of
    // 64 letters matches no known word and gives MGROUP_OTHER.
    Desc.mGroups = {{std::string(70, 'G'), std::vector<std::string>(32, "Root"), 1.0f, std::string(64, 'L')}};
    auto pModel = fAnimModel({"Root", LongBone.c_str()});
    ASSERT_EQ(pModel->mAnim.mfLoadBinary(mfWrite("full.zma", fZmaEntries(Desc)).c_str()), 1);
    const SMAction& Loaded = *pModel->mAnim.mActions.mpData[0];
    // The copies in memory are cut to leave room for a terminator: 32 letters become 31 here, and
    // the parameter's name and word become 15.
    EXPECT_EQ(std::string(Loaded.mszName), std::string(31, 'W'));
    EXPECT_EQ(std::string(Loaded.mParams.mpData[0].mszName), std::string(15, 'P'));
    EXPECT_EQ(std::string(Loaded.mParams.mpData[0].mszWord), std::string(15, 'S'));
    ASSERT_EQ(Loaded.mTracks.mnUse, 2);
    // The bone name of 32 letters must be compared at its full length to find the model's bone; a
    // shortened copy would leave this track without one.
    EXPECT_NE(Loaded.mTracks.mpData[1], nullptr);
    ASSERT_EQ(pModel->mAliases.mnUse, 1);
    // The alias name of 40 letters keeps 32, the full width of its field.
    EXPECT_EQ(std::string(pModel->mAliases.mpData[0].mszName), std::string(32, 'A'));
    ASSERT_EQ(pModel->mAliasGroups.mnUse, 1);
    const SMAliasGroup& Group = *pModel->mAliasGroups.mpData[0];
    EXPECT_EQ(std::string(Group.mszName), std::string(63, 'G'));
    EXPECT_EQ(Group.mBones.mnUse, 32);
    EXPECT_EQ(Group.mnType, MGROUP_OTHER);
}

TEST_F(AnimCompiledTest, AnEmptyAliasEntryLoadsNoAliases)
{
    std::vector<SZmaEntryBytes> Entries = fZmaEntries(fSampleDesc());
    // The entry stays in the pack with no bytes. Zero is a whole number of records, so it is
    // accepted, unlike the entry cut to 33 bytes above.
    fZmaEntry(Entries, "MAAliases").clear();
    auto pModel = fSampleModel();
    ASSERT_EQ(pModel->mAnim.mfLoadBinary(mfWrite("noalias.zma", Entries).c_str()), 1);
    EXPECT_EQ(pModel->mAnim.mActions.mnUse, 2);
    EXPECT_EQ(pModel->mAliases.mnUse, 0);
}
