/*
 * Checks the size tests a motion file's entries must pass before a read succeeds: the header's
 * length and version, each record list against its header count, and the bone layout picked from
 * header length and bone bytes. The tests build a description with the fixture's helpers, in most
 * cases damage a count or an entry, read it through an in-memory pack, and compare the result and
 * the console's level-3 lines. That log carries over from one read to the next, so loops that
 * compare it clear it before each read.
 */
#include <functional>

#include "tests/scene/MotionFormatTestFixture.h"

namespace
{
using MotionFormatSizeTest = CMotionFormatTest;

struct SSizeCase
{
    const char* mszEntry;
    // Bytes per record in a format 1 file. The table fits only that format, since a bone takes 284
    // bytes in format 0 and 324 in format 2.
    int mnRecordSize;
    // The full log line with its newline, because the texts are compared exactly.
    const char* mszMessage;
    bool mbRemainderAllowed;  // only the quotient is tested
    // Writes a count into the matching header field. A setter covers the differing field types:
    // mnRendCmds takes the int as it is, the others are narrowed to int16_t.
    std::function<void(SMotionFileHeader&, int)> mfSetCount;
};

// One row per record list. Bone effectors are counted in bytes, so their record size is 1 and no
// remainder can exist.
std::vector<SSizeCase> fSizeCases()
{
    return {
        {MOTION_ENTRY_VERTEXES, 40, "Incorrect size of Vertexes in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnVertexes = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_TEXCOORDS, 8, "Incorrect size of TexCoords in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnTexCoords = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_BONES, 292, "Incorrect size of Bones in file <models/sample.zmd>\n", false,
         [](SMotionFileHeader& H, int n) { H.mnBones = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_BONE_EFFECTORS, 1, "Incorrect size of Bone Effectors in file <models/sample.zmd>\n", false,
         [](SMotionFileHeader& H, int n) { H.mnBoneEffectorBytes = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_NAME_EFFECTORS, 64, "Incorrect size of Bone Effector Names in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnEffectorNames = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_FACES, 16, "Incorrect size of Faces in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnFaces = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_CHILDS, 2, "Incorrect size of Childs in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnChilds = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_PARENTS, 2, "Incorrect size of Parents in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnParents = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_WEIGHTS, 8, "Incorrect size of Weights in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnWeights = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_JOINTS, 32, "Incorrect size of Joints in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnJoints = static_cast<int16_t>(n); }},
        {MOTION_ENTRY_RENDCMDS, 2, "Incorrect size of RendCmds in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnRendCmds = n; }},
        {MOTION_ENTRY_DEPENDS, 14, "Incorrect size of Depends in file <models/sample.zmd>\n", true,
         [](SMotionFileHeader& H, int n) { H.mnDepends = static_cast<int16_t>(n); }},
    };
}

// Only the verdict leaves this function; the pack and the entries read from it end together here.
bool fRead(const std::vector<SMotionPackEntry>& Entries)
{
    CMotionMemoryPack Pack(Entries);
    SMotionFileEntries Read;
    return Pack.mfRead(Read);
}

TEST_F(MotionFormatSizeTest, EachSizeTestGivesItsMessageAndStopsTheRead)
{
    // Format 1 is needed: a short-header format 0 file skips both effector entries, so their rows
    // could not fail.
    const SMotionPackDesc Desc = fMotionRichDesc(1);
    for (const SSizeCase& Case : fSizeCases())
    {
        SCOPED_TRACE(Case.mszEntry);
        const TPackBytes Bytes = fMotionPackEntry(Desc, Case.mszEntry);
        const std::vector<std::string> Message = {Case.mszMessage};

        // One record more than the header counts.
        mfConsole().mfClear();
        // Only the entry grows, by one whole record, while the header keeps the old count. That
        // makes the quotient one too high, so even the tests that ignore remainders must refuse
        // it.
        TPackBytes More = Bytes;
        More.resize(More.size() + Case.mnRecordSize);
        EXPECT_FALSE(fRead(fMotionEntriesWith(Desc, Case.mszEntry, More)));
        EXPECT_EQ(fMotionLogTexts(), Message);

        // A count the entry does not hold: one less, negative, or no entry at all.
        for (int nCount : {-1, 1})
        {
            SCOPED_TRACE(nCount);
            mfConsole().mfClear();
            SMotionPackDesc Wrong = Desc;
            // Only the header copy changes; the records stay. For three bones of 292 bytes, 876 /
            // 292 - 1 stores a count of 2.
            Case.mfSetCount(Wrong.mHeader, nCount < 0 ? -1 : static_cast<int>(Bytes.size()) / Case.mnRecordSize - 1);
            EXPECT_FALSE(fRead(fMotionPackEntries(Wrong)));
            EXPECT_EQ(fMotionLogTexts(), Message);
        }
        mfConsole().mfClear();
        // The entry stays listed with zero bytes, and the header still counts its records.
        EXPECT_FALSE(fRead(fMotionEntriesWith(Desc, Case.mszEntry, TPackBytes())));
        EXPECT_EQ(fMotionLogTexts(), Message);

        // A partial record after the whole ones.
        mfConsole().mfClear();
        TPackBytes Partial = Bytes;
        // Adds the largest remainder that is not a whole record: 39 bytes for a 40-byte vertex.
        // With a record size of 1 that would add nothing, so the last term adds one byte, which is
        // a full extra record and must fail.
        Partial.resize(Partial.size() + Case.mnRecordSize - 1 + (Case.mnRecordSize == 1), 0);
        EXPECT_EQ(fRead(fMotionEntriesWith(Desc, Case.mszEntry, Partial)), Case.mbRemainderAllowed);
        EXPECT_EQ(fMotionLogTexts(), Case.mbRemainderAllowed ? std::vector<std::string>{} : Message);
    }
}

// Two counts are wrong but one line is expected: the read ends at the TexCoords test and never
// gets to Depends.
TEST_F(MotionFormatSizeTest, OnlyTheFirstFailedTestIsReported)
{
    SMotionPackDesc Desc = fMotionRichDesc(1);
    Desc.mHeader.mnTexCoords = 99;
    Desc.mHeader.mnDepends = 99;
    EXPECT_FALSE(fRead(fMotionPackEntries(Desc)));
    EXPECT_EQ(fMotionLogTexts(),
              std::vector<std::string>{"Incorrect size of TexCoords in file <models/sample.zmd>\n"});
}

TEST_F(MotionFormatSizeTest, TheHeaderMustBe164Or168BytesWithVersion1)
{
    const SMotionPackDesc Desc = fMotionRichDesc(1);
    const TPackBytes Header = fMotionPackEntry(Desc, MOTION_ENTRY_INFO);
    struct SHeaderCase
    {
        const char* mszName;
        TPackBytes mBytes;
    };
    TPackBytes Version2 = Header;
    // The length stays valid here, so only the version can cause the refusal.
    fPut32(Version2, 64, 2);
    // The lengths sit just beside the two accepted ones, 164 and 168. At 165 bytes the header is
    // longer than the short form but still not the long one, so a plain minimum-length test would
    // wrongly pass it.
    const SHeaderCase Cases[] = {
        {"missing", TPackBytes()},
        {"163 bytes", TPackBytes(Header.begin(), Header.begin() + 163)},
        {"165 bytes", TPackBytes(Header.begin(), Header.begin() + 165)},
        {"169 bytes", [&Header] { TPackBytes b = Header; b.push_back(0); return b; }()},
        {"version 2", Version2},
    };
    for (const SHeaderCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfConsole().mfClear();
        EXPECT_FALSE(fRead(fMotionEntriesWith(Desc, MOTION_ENTRY_INFO, Case.mBytes)));
        // Unlike the record size messages, this one ends without a newline.
        EXPECT_EQ(fMotionLogTexts(), std::vector<std::string>{"Incorrect ZMD file <models/sample.zmd>"});
    }
}

TEST_F(MotionFormatSizeTest, TheBoneFormatFollowsTheHeaderAndTheBoneEntry)
{
    struct SFormatCase
    {
        const char* mszName;
        int mnHeaderLength;
        int mnBones;
        int mnBoneBytes;
        int mnFormat;  // -1: the bone test fails
    };
    // A long header needs an exact match: 3 * 292 + 4 = 880 bytes is neither 876 nor 972, so it
    // fails. With no bones both layouts match and format 1 wins. A short header tests only the
    // quotient: 862 / 284 = 3 passes, while 851 / 284 = 2 and 1136 / 284 = 4 do not equal the
    // count of 3.
    const SFormatCase Cases[] = {
        {"long header, no bones", 168, 0, 0, 1},
        {"long header, 292-byte bones", 168, 3, 3 * 292, 1},
        {"long header, 324-byte bones", 168, 3, 3 * 324, 2},
        {"long header, 292-byte bones and 4 bytes", 168, 3, 3 * 292 + 4, -1},
        {"long header, 284-byte bones", 168, 3, 3 * 284, -1},
        {"long header, negative count", 168, -1, 0, -1},
        {"short header, 284-byte bones", 164, 3, 3 * 284, 0},
        {"short header, a few bytes more", 164, 3, 3 * 284 + 10, 0},
        {"short header, one bone more", 164, 3, 4 * 284, -1},
        {"short header, a byte short", 164, 3, 3 * 284 - 1, -1},
    };
    for (const SFormatCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        // The function takes the byte length before the bone count, the reverse of the struct's
        // order.
        EXPECT_EQ(fMotionBoneFormat(Case.mnHeaderLength, Case.mnBoneBytes, Case.mnBones), Case.mnFormat);
    }

    // Whole files: a format 0 bone entry with a partial record still loads.
    SMotionPackDesc Short = fMotionRichDesc(0);
    TPackBytes Bones = fMotionPackEntry(Short, MOTION_ENTRY_BONES);
    // The 10 added bytes make 862, so the count below must stay 3.
    Bones.insert(Bones.end(), 10, 0xEE);
    CMotionMemoryPack Pack(fMotionEntriesWith(Short, MOTION_ENTRY_BONES, Bones));
    SMotionFileEntries Entries;
    ASSERT_TRUE(Pack.mfRead(Entries));
    EXPECT_EQ(Entries.mBones.mfFormat(), 0);
    EXPECT_EQ(Entries.mBones.mfCount(), 3);
    EXPECT_TRUE(fMotionLogTexts().empty());
}

TEST_F(MotionFormatSizeTest, MissingEntriesPassWhenTheirCountsAre0)
{
    // The sample has no joints, weights or dependencies: those entries are not written.
    const SMotionPackDesc Desc = fMotionPackFromModel(fMotionSampleModel());
    const std::vector<SMotionPackEntry> Entries = fMotionPackEntries(Desc);
    // Makes sure the entries really are absent; otherwise the read below would prove nothing about
    // missing ones.
    for (const char* szName : {MOTION_ENTRY_JOINTS, MOTION_ENTRY_WEIGHTS, MOTION_ENTRY_DEPENDS})
    {
        for (const SMotionPackEntry& Entry : Entries)
            EXPECT_NE(Entry.mName, szName);
    }
    CMotionMemoryPack Pack(Entries);
    SMotionFileEntries Read;
    ASSERT_TRUE(Pack.mfRead(Read));
    EXPECT_TRUE(Read.mJoints.mfEmpty());
    EXPECT_TRUE(Read.mDepends.mfEmpty());
    EXPECT_TRUE(fMotionLogTexts().empty());
}

TEST_F(MotionFormatSizeTest, AShortHeaderReadsNoEffectorEntries)
{
    const SMotionPackDesc Desc = fMotionRichDesc(0);
    std::vector<SMotionPackEntry> Entries = fMotionPackEntries(Desc);
    // Both entries hold data: 7 effector bytes, and 65 bytes that make one 64-byte name and a byte
    // over. Had they been read, the lengths below would not be 0 or a size message would be
    // logged.
    Entries.push_back({MOTION_ENTRY_BONE_EFFECTORS, TPackBytes(7, 0xFF)});
    Entries.push_back({MOTION_ENTRY_NAME_EFFECTORS, TPackBytes(65, 'x')});
    CMotionMemoryPack Pack(Entries);
    SMotionFileEntries Read;
    ASSERT_TRUE(Pack.mfRead(Read));
    EXPECT_EQ(Read.mBoneEffectors.mnLength, 0);
    EXPECT_TRUE(Read.mEffectorNames.mfEmpty());
    EXPECT_TRUE(fMotionLogTexts().empty());
}
}  // namespace
