/*
 * Writes motion models into packs, in memory and on disk, and checks that the reader gives back
 * what was described. The round trips go through one table that pairs each entry's name with a
 * comparison: plain records are compared by their bytes, bones field by field because their stored
 * layout depends on the format. A round trip alone would also pass if encoder and decoder shared
 * the same mistake, so another test pins bone fields to fixed byte offsets. The remaining tests
 * cover names that fill their field, the lists the writer derives from a model description, and a
 * model saved together with a coarser level.
 */
#include <cstring>
#include <functional>

#include "Core/ResFile.h"
#include "tests/scene/MotionFormatTestFixture.h"
#include "tools/packs/PackFolder.h"

namespace
{
using MotionFormatReadTest = CMotionFormatTest;

// The file records have no padding: equal bytes are equal fields.
template <class T>
void fExpectRecords(const TMotionRecords<T>& Read, const std::vector<T>& Written)
{
    // The counts must agree before the loop, which indexes Written by the count that was read. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(Read.mfCount(), static_cast<int>(Written.size()));
    for (int i = 0; i < Read.mfCount(); ++i)
    {
        // The local copy gives memcmp an object to point at, whatever the index operator returns.
        const T Record = Read[i];
        EXPECT_EQ(std::memcmp(&Record, &Written[i], sizeof(T)), 0) << "record " << i;
    }
}

// Both arrays share N, so arrays of different length do not compile, and as they are taken by
// reference sizeof covers the whole array. Floats are compared by their bits: 0.0 and -0.0 count
// as different.
template <class T, size_t N>
bool fSameArray(const T (&a)[N], const T (&b)[N])
{
    return std::memcmp(a, b, sizeof(a)) == 0;
}

// Compares the decoded form, which is the same for each format, so one helper serves all the
// layouts. The name is compared as a string, so bytes after its NUL do not matter.
void fExpectBone(const SMotionFileBone& Read, const SMotionFileBone& Written)
{
    EXPECT_STREQ(Read.mszName, Written.mszName);
    EXPECT_TRUE(fSameArray(Read.mPivot, Written.mPivot));
    EXPECT_TRUE(fSameArray(Read.mMins, Written.mMins));
    EXPECT_TRUE(fSameArray(Read.mMaxs, Written.mMaxs));
    EXPECT_TRUE(fSameArray(Read.mKept, Written.mKept));
    EXPECT_EQ(Read.mnValue, Written.mnValue);
    EXPECT_EQ(Read.mnFlags, Written.mnFlags);
    EXPECT_EQ(Read.mnFaces, Written.mnFaces);
    EXPECT_EQ(Read.mnFirstFace, Written.mnFirstFace);
    EXPECT_EQ(Read.mnParents, Written.mnParents);
    EXPECT_EQ(Read.mnFirstParent, Written.mnFirstParent);
    EXPECT_EQ(Read.mnChilds, Written.mnChilds);
    EXPECT_EQ(Read.mnFirstChild, Written.mnFirstChild);
    EXPECT_EQ(Read.mnFirstVertex, Written.mnFirstVertex);
    EXPECT_EQ(Read.mnVertexes, Written.mnVertexes);
    EXPECT_EQ(Read.mnRendCmds, Written.mnRendCmds);
    EXPECT_EQ(Read.mnFirstRendCmd, Written.mnFirstRendCmd);
    EXPECT_EQ(Read.mnMatrixFlags, Written.mnMatrixFlags);
    EXPECT_TRUE(fSameArray(Read.mRestMatrix, Written.mRestMatrix));
    EXPECT_EQ(Read.mnEffectors, Written.mnEffectors);
    EXPECT_EQ(Read.mnEffectorOffset, Written.mnEffectorOffset);
}

struct SEntryCase
{
    const char* mszName;
    // Takes the entries as read first, then the description they were written from.
    std::function<void(const SMotionFileEntries&, const SMotionPackDesc&)> mfExpect;
};

// The size of this table also serves as the expected number of entries in a pack, so a new case
// here needs an entry that has data in the rich model, or the count in the round trip test must
// change with it.
std::vector<SEntryCase> fEntryCases()
{
    return {
        {MOTION_ENTRY_INFO,
         [](const SMotionFileEntries& E, const SMotionPackDesc& D) {
             EXPECT_EQ(E.mnHeaderLength, D.mnHeaderLength);
             // A header of the short length does not carry the two effector counts, so they are
             // expected as 0 whatever the description holds. The rest must match byte for byte.
             SMotionFileHeader Expected = D.mHeader;
             if (D.mnHeaderLength == MOTION_HEADER_SHORT)
                 Expected.mnBoneEffectorBytes = Expected.mnEffectorNames = 0;
             EXPECT_EQ(std::memcmp(&E.mHeader, &Expected, sizeof(Expected)), 0);
         }},
        {MOTION_ENTRY_VERTEXES, [](const auto& E, const auto& D) { fExpectRecords(E.mVertexes, D.mVertexes); }},
        {MOTION_ENTRY_TEXCOORDS, [](const auto& E, const auto& D) { fExpectRecords(E.mTexCoords, D.mTexCoords); }},
        {MOTION_ENTRY_BONES,
         [](const SMotionFileEntries& E, const SMotionPackDesc& D) {
             EXPECT_EQ(E.mBones.mfFormat(), D.mnFormat);
             // Guards the loop's use of D.mBones[i]; on failure only this lambda returns and the
             // other entries are still compared.
             ASSERT_EQ(E.mBones.mfCount(), static_cast<int>(D.mBones.size()));
             for (int i = 0; i < E.mBones.mfCount(); ++i)
             {
                 SCOPED_TRACE(i);
                 fExpectBone(E.mBones[i], D.mBones[i]);
             }
         }},
        {MOTION_ENTRY_BONE_EFFECTORS,
         [](const SMotionFileEntries& E, const SMotionPackDesc& D) {
             // The length is settled first, since the pointer range below is built from it. An
             // entry of length 0 gives an empty range, equal to an empty list.
             ASSERT_EQ(E.mBoneEffectors.mnLength, static_cast<int>(D.mBoneEffectors.size()));
             EXPECT_EQ(TPackBytes(E.mBoneEffectors.mpData, E.mBoneEffectors.mpData + E.mBoneEffectors.mnLength),
                       D.mBoneEffectors);
         }},
        {MOTION_ENTRY_NAME_EFFECTORS,
         [](const auto& E, const auto& D) { fExpectRecords(E.mEffectorNames, D.mEffectorNames); }},
        {MOTION_ENTRY_FACES, [](const auto& E, const auto& D) { fExpectRecords(E.mFaces, D.mFaces); }},
        {MOTION_ENTRY_CHILDS, [](const auto& E, const auto& D) { fExpectRecords(E.mChilds, D.mChilds); }},
        {MOTION_ENTRY_PARENTS, [](const auto& E, const auto& D) { fExpectRecords(E.mParents, D.mParents); }},
        {MOTION_ENTRY_WEIGHTS, [](const auto& E, const auto& D) { fExpectRecords(E.mWeights, D.mWeights); }},
        {MOTION_ENTRY_JOINTS, [](const auto& E, const auto& D) { fExpectRecords(E.mJoints, D.mJoints); }},
        {MOTION_ENTRY_RENDCMDS, [](const auto& E, const auto& D) { fExpectRecords(E.mRendCmds, D.mRendCmds); }},
        {MOTION_ENTRY_DEPENDS, [](const auto& E, const auto& D) { fExpectRecords(E.mDepends, D.mDepends); }},
    };
}

// The trace puts the entry's name into each failure, as the comparisons themselves report only a
// record index or a field.
void fExpectEveryEntry(const SMotionFileEntries& Entries, const SMotionPackDesc& Desc)
{
    for (const SEntryCase& Case : fEntryCases())
    {
        SCOPED_TRACE(Case.mszName);
        Case.mfExpect(Entries, Desc);
    }
}

TEST_F(MotionFormatReadTest, EveryEntryReadsBackFieldForFieldInEachBoneFormat)
{
    for (int nFormat = 0; nFormat < MOTION_FORMATS; ++nFormat)
    {
        SCOPED_TRACE(nFormat);
        mfConsole().mfClear();
        const SMotionPackDesc Desc = fMotionRichDesc(nFormat);
        // A format 0 pack has two entries fewer; its bone records have no effector fields either.
        const size_t nEntries = nFormat == 0 ? fEntryCases().size() - 2 : fEntryCases().size();
        // An entry without data would compare as empty against empty and prove nothing, so the
        // number of entries is checked before the read.
        ASSERT_EQ(fMotionPackEntries(Desc).size(), nEntries) << "every entry has data";
        CMotionMemoryPack Pack(Desc);
        SMotionFileEntries Entries;
        ASSERT_TRUE(Pack.mfRead(Entries));
        fExpectEveryEntry(Entries, Desc);
        EXPECT_TRUE(fMotionLogTexts().empty());
    }
}

TEST_F(MotionFormatReadTest, APackOnDiskReadsBackStoredAndPacked)
{
    const SMotionPackDesc Desc = fMotionRichDesc(2);
    CPackFolder Folder;
    // The same description goes through both ways of storing an entry, each in its own file.
    for (bool bPacked : {false, true})
    {
        SCOPED_TRACE(bPacked ? "packed" : "stored");
        const std::string Path = Folder.mfPath(bPacked ? "packed.zmd" : "stored.zmd");
        ASSERT_TRUE(fMotionWritePack(Path, Desc, bPacked));
        CResFile Pack(Path.c_str());
        ASSERT_EQ(Pack.Open(RES_MODE_READ), 1);
        SMotionFileEntries Entries;
        ASSERT_TRUE(fMotionReadEntries(Pack, MOTION_TEST_MODEL, Entries));
        fExpectEveryEntry(Entries, Desc);
        EXPECT_TRUE(fMotionLogTexts().empty());
        // Asking for a name that the pack does not have yields null and length 0, so a caller can
        // test for an optional entry.
        const SMotionEntry Missing = fPackEntry(Pack, "MNoSuchEntry");
        EXPECT_EQ(Missing.mpData, nullptr);
        EXPECT_EQ(Missing.mnLength, 0);
        // Entries hands out pointers to its bytes, and the comparisons are done before the pack
        // closes, so nothing here relies on them lasting longer.
        Pack.Close();
    }
}

TEST_F(MotionFormatReadTest, BoneFieldsSitAtTheirOffsetsInEachLayout)
{
    struct SLayoutCase
    {
        int mnFormat;
        // Byte size of a record, then byte offsets within it; -1 marks a layout without effector
        // fields.
        int mnSize, mnFaces, mnFirstVertex, mnFirstRendCmd, mnMatrixFlags, mnRestMatrix, mnEffectors;
    };
    // Format 1 is format 0 with 8 bytes added at the end: the rest matrix takes 64 bytes from 220
    // to 284, and the two effector fields follow. Format 2 is 32 bytes longer, all of them before
    // the matrix flags: 216 becomes 248, 220 becomes 252, and 284 becomes 316.
    const SLayoutCase Cases[] = {
        {0, 284, 192, 204, 212, 216, 220, -1},
        {1, 292, 192, 204, 212, 216, 220, 284},
        {2, 324, 196, 220, 232, 248, 252, 316},
    };
    SMotionFileBone Bone = fMotionRichDesc(1).mBones[1];
    // The values differ from each other and in their bytes, so a field stored at another field's
    // place or with its bytes swapped does not match by chance.
    Bone.mnFaces = 0x1234;
    Bone.mnFirstVertex = 0x2345;
    Bone.mnFirstRendCmd = 0x34567890u;
    Bone.mnMatrixFlags = 0x0D;
    Bone.mnEffectors = 0x0BADF00Du;
    for (const SLayoutCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnFormat);
        const TPackBytes Record = fMotionEncodeBone(Bone, Case.mnFormat);
        // The size has to be right before anything is read at offsets into the record.
        ASSERT_EQ(Record.size(), static_cast<size_t>(Case.mnSize));
        // Copies into the low bytes of a zeroed word, so a 2-byte field comes out with its upper
        // half 0. This relies on a little-endian host; memcpy spares any concern for alignment.
        auto fAt = [&Record](int nOffset, size_t nBytes) {
            uint32_t n = 0;
            std::memcpy(&n, Record.data() + nOffset, nBytes);
            return n;
        };
        EXPECT_EQ(fAt(Case.mnFaces, 2), 0x1234u);
        EXPECT_EQ(fAt(Case.mnFirstVertex, 2), 0x2345u);
        EXPECT_EQ(fAt(Case.mnFirstRendCmd, 4), 0x34567890u);
        EXPECT_EQ(fAt(Case.mnMatrixFlags, 4), 0x0Du);
        float fRow0;
        std::memcpy(&fRow0, Record.data() + Case.mnRestMatrix, 4);
        // The float is copied, not computed, so exact equality is right.
        EXPECT_EQ(fRow0, Bone.mRestMatrix[0]);
        EXPECT_STREQ(reinterpret_cast<const char*>(Record.data()), "Bip01 Spine");
        // An offset of -1 would read in front of the record.
        if (Case.mnEffectors >= 0)
        {
            EXPECT_EQ(fAt(Case.mnEffectors, 4), 0x0BADF00Du);
        }
        const SMotionFileBone Read = fMotionDecodeBone(Record.data(), Case.mnFormat);
        // In format 0 the value 0x0BADF00D has nowhere to go, so both effector fields must decode
        // as 0 and not as leftover bytes.
        SMotionFileBone Expected = Bone;
        if (Case.mnEffectors < 0)
            Expected.mnEffectors = Expected.mnEffectorOffset = 0;
        fExpectBone(Read, Expected);
    }
}

TEST_F(MotionFormatReadTest, NamesThatFillTheirFieldAreCutToLeaveTheirNul)
{
    // Each name is filled to its last byte, leaving no NUL; a reader that passed it on unchanged
    // would let string functions run into the next field.
    SMotionPackDesc Desc = fMotionRichDesc(1);
    std::memset(Desc.mHeader.mszEffector, 'e', sizeof(Desc.mHeader.mszEffector));
    std::memset(Desc.mBones[0].mszName, 'b', sizeof(Desc.mBones[0].mszName));
    std::memset(Desc.mEffectorNames[0].mszName, 'n', sizeof(Desc.mEffectorNames[0].mszName));
    CMotionMemoryPack Pack(Desc);
    SMotionFileEntries Entries;
    ASSERT_TRUE(Pack.mfRead(Entries));
    // 63 characters remain of a 64-byte field, as the last one gives way to the NUL. A letter of
    // its own for each name shows a mix-up between them.
    EXPECT_EQ(std::string(Entries.mHeader.mszEffector), std::string(63, 'e'));
    EXPECT_EQ(std::string(Entries.mBones[0].mszName), std::string(63, 'b'));
    EXPECT_EQ(std::string(Entries.mEffectorNames[0].mszName), std::string(63, 'n'));
}

// Looks at the writer's result directly, without a pack or the reader, so an error here is the
// writer's own.
TEST(MotionModelWriter, BuildsRangesHierarchyAndSkinsFromTheDescription)
{
    const SMotionPackDesc Desc = fMotionPackFromModel(fMotionRichModel(1));
    ASSERT_EQ(Desc.mBones.size(), 3u);
    const SMotionFileBone& Spine = Desc.mBones[1];
    const SMotionFileBone& Head = Desc.mBones[2];
    EXPECT_EQ(Spine.mnFirstVertex, 0);
    EXPECT_EQ(Spine.mnVertexes, 8);
    EXPECT_EQ(Head.mnFirstVertex, 8);
    EXPECT_EQ(Head.mnFirstFace, 12);
    // Face corners become model-wide; commands are 3-corner strips ended by 0.
    EXPECT_EQ(Desc.mFaces[12].mVertexes[2], 10);
    // One count word, three corners of two words each and the closing 0: 1 + 3 * 2 + 1 = 8.
    EXPECT_EQ(Head.mnRendCmds, 8);
    EXPECT_EQ(Desc.mRendCmds[Head.mnFirstRendCmd], 3);
    // The second word of the first corner is its vertex, numbered model-wide: the head's vertex 0
    // is 8.
    EXPECT_EQ(Desc.mRendCmds[Head.mnFirstRendCmd + 2], 8);
    EXPECT_EQ(Desc.mRendCmds[Head.mnFirstRendCmd + 7], 0);
    // The root first in MChilds, then each bone's children; one parent each.
    EXPECT_EQ(Desc.mHeader.mnRoot, 0);
    EXPECT_EQ(Desc.mChilds, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(Desc.mParents, (std::vector<uint16_t>{0, 1}));
    // An index into MChilds, not a bone number: place 0 holds the root, place 1 the root's child,
    // and place 2 the spine's child, the head.
    EXPECT_EQ(Spine.mnFirstChild, 2);
    // Also an index, into MParents. The root has no parent and takes no place, so place 0 is the
    // spine's and place 1 the head's, which holds bone 1.
    EXPECT_EQ(Head.mnFirstParent, 1);
    // Skin names shared between bones.
    ASSERT_EQ(Desc.mEffectorNames.size(), 2u);
    EXPECT_STREQ(Desc.mEffectorNames[0].mszName, "models/sample/body");
    // The spine uses name 0; the head's bytes start at offset 1 and name 1, then 0. The shared
    // name is stored once and referred to twice.
    EXPECT_EQ(Desc.mBoneEffectors, (TPackBytes{0, 1, 0}));
    EXPECT_EQ(Head.mnEffectorOffset, 1u);
    // Box of the head's vertices.
    EXPECT_EQ(Head.mMins[0], -4.0f);
    EXPECT_EQ(Head.mMaxs[1], 4.0f);
    EXPECT_EQ(Head.mMins[2], -3.0f);
    // Vertex 9 is the head's second, 8 + 1, so the flag has followed its vertex into the
    // model-wide list.
    EXPECT_EQ(Desc.mVertexes[9].mnFlags, MOTION_VERTEX_EDGE);
    // Joint sides and the shared vertex.
    ASSERT_EQ(Desc.mJoints.size(), 1u);
    EXPECT_EQ(Desc.mJoints[0].mnBoneA, 2);
    EXPECT_EQ(Desc.mJoints[0].mnFlagsA, MOTION_JOINT_CHILD);
    // Side A, the child, takes weights 0 and 1, so side B starts at 2.
    EXPECT_EQ(Desc.mJoints[0].mnFirstWeightB, 2);
    EXPECT_EQ(Desc.mDepends[0].mnBones, 2);
    EXPECT_EQ(Desc.mDepends[0].mBones[1], 2);
    EXPECT_EQ(Desc.mHeader.mnBoneEffectorBytes, 3);
    EXPECT_EQ(Desc.mHeader.mnRendCmds, static_cast<int32_t>(Desc.mRendCmds.size()));
}

TEST_F(MotionFormatReadTest, TheSampleAndItsLevelWriteAsFilesThatRead)
{
    CPackFolder Folder;
    const std::string Path = Folder.mfPath("models/sample.zmd");
    ASSERT_TRUE(fMotionWriteModelWithLevels(Path, fMotionSampleModel(), {fMotionSampleLevel()}));
    EXPECT_EQ(fMotionLevelPath(Path, 1), Folder.mfPath("models/sample_1.zmd"));
    // Only a dot in the file name can start an extension: the one in the folder "a.b" is left
    // alone, and a path without an extension still gets one.
    EXPECT_EQ(fMotionLevelPath("a.b/model", 3), "a.b/model_3.zmd");
    // Kept from both files for the comparison after the loop, when the packs are closed.
    int nBones[2] = {};
    const std::string Files[2] = {Path, fMotionLevelPath(Path, 1)};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(Files[i]);
        CResFile Pack(Files[i].c_str());
        ASSERT_EQ(Pack.Open(RES_MODE_READ), 1);
        SMotionFileEntries Entries;
        ASSERT_TRUE(fMotionReadEntries(Pack, Files[i].c_str(), Entries));
        EXPECT_STREQ(Entries.mHeader.mszEffector, "models/sample");
        nBones[i] = Entries.mBones.mfCount();
        const SMotionFileBone Spine = Entries.mBones[1];
        // The level has fewer vertices and faces than the model, 5 and 6 against 8 and 12, but the
        // same bone at index 1 and the same upper bound of 24.
        EXPECT_EQ(Spine.mnVertexes, i == 0 ? 8 : 5);
        EXPECT_EQ(Spine.mnFaces, i == 0 ? 12 : 6);
        EXPECT_EQ(Spine.mnEffectors, 1u);
        EXPECT_EQ(Spine.mMaxs[1], 24.0f);
        Pack.Close();
    }
    EXPECT_TRUE(fMotionCheckLevelBones(nBones[0], nBones[1], Files[1].c_str()));
    EXPECT_TRUE(fMotionLogTexts().empty());
    // One level was passed in, so no second level file may appear.
    EXPECT_FALSE(Folder.mfExists("models/sample_2.zmd"));
}
}  // namespace
