/*
 * Builds ZIP archives in a temporary folder, some sound and some damaged on purpose, and checks
 * what CZipArchive finds and reads in them. Most tests take the same path: a CZipWriter collects
 * members and builds the bytes, the test may patch them at offsets the writer reports, mFolder
 * writes them to disk, and fRead fetches members through the archive. Because the data generators
 * are deterministic, expected contents are simply generated again. The last two tests open packs
 * through the global gDataPack, which TearDown closes.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ZipArchive.h"
#include "tests/support/TestHost.h"
#include "tools/packs/PackFolder.h"
#include "tools/packs/ZipWriter.h"

namespace
{
// A linear congruential generator with 32-bit wraparound, so one seed gives the same bytes on
// every run. The byte comes from bits 16 to 23 because the low bits of such a generator repeat
// quickly. Seed 7 becomes 3429651764 in the first step, which gives 0x6C.
TPackBytes fPattern(size_t nSize, uint32_t nSeed)
{
    TPackBytes Bytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        Bytes[i] = static_cast<uint8_t>(nSeed >> 16);
    }
    return Bytes;
}

TPackBytes fText(size_t nSize)
{
    // The modulus leaves out the terminator, so the 44 characters repeat without a zero byte
    // between them and byte 44 is 't' again. Such repeating text deflates well, unlike the output
    // of fPattern.
    static const char szWords[] = "the quick brown fox jumps over the lazy dog ";
    TPackBytes Bytes(nSize);
    for (size_t i = 0; i < nSize; ++i)
        Bytes[i] = static_cast<uint8_t>(szWords[i % (sizeof(szWords) - 1)]);
    return Bytes;
}

// Follows the archive's own chain of entries, so the result shows their order as well as their
// names.
std::vector<std::string> fEntryNames(const CZipArchive& Archive)
{
    std::vector<std::string> Names;
    for (const SZipEntry* p = Archive.mfFirstEntry(); p; p = p->mpNext)
        Names.push_back(p->mszName);
    return Names;
}

// The member's bytes, or an empty result with bRead false.
TPackBytes fRead(CZipArchive& Archive, const char* szName, bool& bRead, uint32_t* pnSize = nullptr)
{
    uint32_t nSize = 0;
    // The returned array belongs to the caller and is freed below with delete[], which accepts the
    // null of a failed read. The flag keeps a failed read apart from a member without bytes.
    uint8_t* pData = Archive.mfReadFile(szName, &nSize);
    bRead = pData != nullptr;
    TPackBytes Bytes;
    if (pData)
        Bytes.assign(pData, pData + nSize);
    delete[] pData;
    if (pnSize)
        *pnSize = nSize;
    return Bytes;
}

struct SMember
{
    const char* mszName;
    TPackBytes mData;
    bool mbDeflate;
};

// The order matters: DirectoryFieldsPointingOutsideTheDataAreRefused takes member 1 as a stored
// one and member 2 as a deflated one. The sizes run from one byte to 70000, more than 16 bits can
// count, and the names include a folder with a slash and one with a backslash.
std::vector<SMember> fSampleMembers()
{
    return {
        {"one.bin", TPackBytes(1, 0x5A), false},
        {"text.txt", fText(1000), false},
        {"zeros.raw", TPackBytes(70000, 0), true},
        {"noise.bin", fPattern(5000, 7), true},
        {"maps/level1.zlv", fText(3000), true},
        {"models\\hero.zmd", fPattern(300, 3), false},
    };
}

// The writer comes from the caller because it is needed after the build: its offsets tell a test
// where to patch the returned bytes.
TPackBytes fBuildSample(CZipWriter& Writer)
{
    for (const SMember& Member : fSampleMembers())
    {
        if (Member.mbDeflate)
            Writer.mfAddDeflated(Member.mszName, Member.mData);
        else
            Writer.mfAddStored(Member.mszName, Member.mData);
    }
    return Writer.mfBuild();
}

class ZipArchiveTest : public CHostTest
{
protected:
    void SetUp() override
    {
        // GoogleTest keeps its trace stack once made: make it before the mark.
        SCOPED_TRACE("");
        CHostTest::SetUp();
    }

    void TearDown() override
    {
        // Some tests leave a pack open in gDataPack. It has to be closed before the base class
        // finishes the test.
        fCloseDataPack();
        CHostTest::TearDown();
    }

    // Every sample member reads back byte for byte.
    void mfExpectSample(CZipArchive& Archive)
    {
        for (const SMember& Member : fSampleMembers())
        {
            uint32_t nFound = 0;
            // The size reported by the lookup is that of the unpacked data, for deflated members
            // too.
            EXPECT_EQ(Archive.mfFindFile(Member.mszName, &nFound), 1) << Member.mszName;
            EXPECT_EQ(nFound, Member.mData.size()) << Member.mszName;
            bool bRead = false;
            EXPECT_EQ(fRead(Archive, Member.mszName, bRead), Member.mData) << Member.mszName;
            EXPECT_TRUE(bRead) << Member.mszName;
        }
    }

    CPackFolder mFolder;
};

TEST_F(ZipArchiveTest, StoredAndDeflatedMembersReadBackByteForByte)
{
    CZipWriter Writer;
    std::string Path = mFolder.mfWrite("sample.zip", fBuildSample(Writer));
    CZipArchive Archive(Path.c_str(), false, "");
    EXPECT_EQ(Archive.mfEntryCount(), static_cast<int>(fSampleMembers().size()));
    mfExpectSample(Archive);
}

// The end record is searched backwards in overlapping blocks over the last
// 65557 bytes: comments that put it at and around the block borders.
TEST_F(ZipArchiveTest, EndRecordIsFoundBehindCommentsOfAnyLength)
{
    // The end record takes 22 bytes, so a comment of 980 bytes puts its start 1002 bytes before
    // the end of the file. 65535 is the longest comment a 16-bit length can hold and gives 65535 +
    // 22 = 65557, the farthest place the search must reach.
    for (size_t nComment : {size_t(1), size_t(979), size_t(980), size_t(981), size_t(1002), size_t(1982),
                            size_t(1983), size_t(2004), size_t(65535)})
    {
        SCOPED_TRACE(nComment);
        CZipWriter Writer;
        TPackBytes Comment(nComment, 'c');
        Writer.mfSetComment(Comment);
        std::string Path = mFolder.mfWrite("comment.zip", fBuildSample(Writer));
        CZipArchive Archive(Path.c_str(), false, "");
        // This has to stop the test on a mismatch, since the memcmp below reads nComment bytes
        // from the archive's comment.
        ASSERT_EQ(Archive.mfCommentLength(), static_cast<int>(nComment));
        EXPECT_EQ(std::memcmp(Archive.mfComment(), Comment.data(), nComment), 0);
        mfExpectSample(Archive);
    }
}

TEST_F(ZipArchiveTest, DamagedCentralDirectoryFallsBackToLocalHeaders)
{
    struct SCase
    {
        const char* mszName;
        void (*mpfDamage)(TPackBytes& Zip, const CZipWriter& Writer);
    };
    // Each entry breaks the way to the directory at another point: the end record's offset, the
    // first central record, or the tail of the file. The local headers and the data stay whole, so
    // a scan of them can still recover every member.
    const SCase Cases[] = {
        {"directory offset past the end",
         [](TPackBytes& Zip, const CZipWriter& W) { fPut32(Zip, W.mfEndOffset() + ZIPW_END_DIRECTORY_OFFSET, 0x7FFFFFF0u); }},
        {"directory offset at a local header",
         [](TPackBytes& Zip, const CZipWriter& W) { fPut32(Zip, W.mfEndOffset() + ZIPW_END_DIRECTORY_OFFSET, 0); }},
        {"central signature overwritten",
         [](TPackBytes& Zip, const CZipWriter& W) { fPut32(Zip, W.mfCentralOffset(0), 0xDEADBEEFu); }},
        {"first name length beyond the limit",
         [](TPackBytes& Zip, const CZipWriter& W) { fPut16(Zip, W.mfCentralOffset(0) + ZIPW_CENTRAL_NAME_LENGTH, 0xFFFF); }},
        {"end record missing", [](TPackBytes& Zip, const CZipWriter& W) { Zip.resize(W.mfDirectoryOffset()); }},
        {"directory cut short", [](TPackBytes& Zip, const CZipWriter& W) { Zip.resize(W.mfCentralOffset(0) + 20); }},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        CZipWriter Writer;
        TPackBytes Zip = fBuildSample(Writer);
        // The damage comes after the build because the writer's offsets are known only then.
        // Overwriting a field moves nothing, and the cases that cut the file touch only what lies
        // behind the members.
        Case.mpfDamage(Zip, Writer);
        std::string Path = mFolder.mfWrite("damaged.zip", Zip);
        CZipArchive Archive(Path.c_str(), false, "");
        EXPECT_EQ(Archive.mfEntryCount(), static_cast<int>(fSampleMembers().size()));
        mfExpectSample(Archive);
    }
}

// An archive written byte by byte whose local headers carry extra fields
// that the central directory does not: a stored member behind 9 extra
// bytes, then a deflated one behind 4. With bDirectory false the archive
// ends after the local headers.
TPackBytes fArchiveWithLocalExtras(const TPackBytes& Stored, const TPackBytes& Deflated, bool bDirectory)
{
    struct SLocal
    {
        const char* mszName;
        uint16_t mnMethod;
        TPackBytes mData;
        uint32_t mnSize;
        TPackBytes mExtra;
        size_t mnOffset;
    };
    // An extra field is a 16-bit id, a 16-bit length and then that many bytes: 4 + 5 = 9 for the
    // first member, 4 + 0 = 4 for the second. The first one's content begins with the local header
    // signature, so a reader that searched for signatures instead of stepping over the field would
    // find a false member.
    SLocal Members[] = {
        {"stored.bin", 0, Stored, static_cast<uint32_t>(Stored.size()),
         {0xFE, 0xCA, 5, 0, 'P', 'K', 3, 4, 0xFF}, 0},
        {"deflated.bin", 8, fDeflateRaw(Deflated), static_cast<uint32_t>(Deflated.size()), {0x55, 0x54, 0, 0}, 0},
    };
    TPackBytes Zip;
    for (SLocal& M : Members)
    {
        // The directory written further down refers back to this position.
        M.mnOffset = Zip.size();
        fAppendBytes(Zip, "PK\x03\x04", 4);
        fAppend16(Zip, 20);             // version needed
        fAppend16(Zip, 0);              // flags
        fAppend16(Zip, M.mnMethod);     // 8
        fAppend32(Zip, 0);              // time, date
        fAppend32(Zip, 0);              // CRC-32
        fAppend32(Zip, static_cast<uint32_t>(M.mData.size())); // 18: compressed size
        fAppend32(Zip, M.mnSize);       // 22: uncompressed size
        fAppend16(Zip, static_cast<uint16_t>(std::strlen(M.mszName)));
        // The data starts at header offset + 30 + name length + this length. For stored.bin that
        // is 0 + 30 + 10 + 9 = 49; with the directory's extra length of 0 a reader would begin 9
        // bytes too early, inside the extra field.
        fAppend16(Zip, static_cast<uint16_t>(M.mExtra.size())); // 28
        fAppendBytes(Zip, M.mszName, std::strlen(M.mszName));
        fAppendBytes(Zip, M.mExtra.data(), M.mExtra.size());
        fAppendBytes(Zip, M.mData.data(), M.mData.size());
    }
    // Without a directory and an end record the reader has only the local headers to go by.
    if (!bDirectory)
        return Zip;
    const size_t nDirectory = Zip.size();
    for (const SLocal& M : Members)
    {
        fAppendBytes(Zip, "PK\x01\x02", 4);
        fAppend16(Zip, 20);  // version made by
        fAppend16(Zip, 20);  // version needed
        fAppend16(Zip, 0);
        fAppend16(Zip, M.mnMethod);  // 10
        fAppend32(Zip, 0);
        fAppend32(Zip, 0);
        fAppend32(Zip, static_cast<uint32_t>(M.mData.size()));  // 20
        fAppend32(Zip, M.mnSize);        // 24
        fAppend16(Zip, static_cast<uint16_t>(std::strlen(M.mszName)));
        fAppend16(Zip, 0);  // 30: no extra field here
        fAppend16(Zip, 0);  // comment
        fAppend16(Zip, 0);  // disk
        fAppend16(Zip, 0);  // internal attributes
        fAppend32(Zip, 0);  // external attributes
        fAppend32(Zip, static_cast<uint32_t>(M.mnOffset));  // 42
        fAppendBytes(Zip, M.mszName, std::strlen(M.mszName));
    }
    // Measured before the end record is appended, which is not part of the directory.
    const size_t nDirectorySize = Zip.size() - nDirectory;
    fAppendBytes(Zip, "PK\x05\x06", 4);
    fAppend32(Zip, 0);  // disks
    // The entry count is stored twice, for this disk and for the whole archive. Both must follow
    // the number of entries in Members.
    fAppend16(Zip, 2);
    fAppend16(Zip, 2);
    fAppend32(Zip, static_cast<uint32_t>(nDirectorySize));
    fAppend32(Zip, static_cast<uint32_t>(nDirectory));  // 16
    fAppend16(Zip, 0);           // 20: comment length
    return Zip;
}

TEST_F(ZipArchiveTest, LocalExtraFieldsAreSteppedOverToTheData)
{
    const TPackBytes Stored = fPattern(64, 11);
    const TPackBytes Deflated = fText(900);
    // The same members are read by both routes, since each has to work out the start of the data
    // from the local header.
    for (bool bDirectory : {true, false})
    {
        SCOPED_TRACE(bDirectory ? "central directory" : "local headers");
        std::string Path = mFolder.mfWrite("extras.zip", fArchiveWithLocalExtras(Stored, Deflated, bDirectory));
        CZipArchive Archive(Path.c_str(), false, "");
        EXPECT_EQ(fEntryNames(Archive), (std::vector<std::string>{"stored.bin", "deflated.bin"}));
        bool bRead = false;
        EXPECT_EQ(fRead(Archive, "stored.bin", bRead), Stored);
        EXPECT_TRUE(bRead);
        EXPECT_EQ(fRead(Archive, "deflated.bin", bRead), Deflated);
        EXPECT_TRUE(bRead);
    }
}

TEST_F(ZipArchiveTest, DirectoriesNeverBecomeMembers)
{
    for (bool bDamageDirectory : {false, true})
    {
        SCOPED_TRACE(bDamageDirectory ? "local headers" : "central directory");
        CZipWriter Writer;
        Writer.mfAddDirectory("maps/");
        Writer.mfAddStored("maps/a.zlv", fText(10));
        Writer.mfAddDirectory("models\\");
        Writer.mfAddStored("b.zmd", fText(20));
        TPackBytes Zip = Writer.mfBuild();
        // Clearing the first signature of the directory makes the reader fall back to the local
        // headers, so the rule is checked on that route too.
        if (bDamageDirectory)
            fPut32(Zip, Writer.mfDirectoryOffset(), 0);
        std::string Path = mFolder.mfWrite("dirs.zip", Zip);
        CZipArchive Archive(Path.c_str(), false, "");
        // Names that end in a slash or a backslash are dropped, while the files around them keep
        // their order.
        EXPECT_EQ(fEntryNames(Archive), (std::vector<std::string>{"maps/a.zlv", "b.zmd"}));
    }
}

TEST_F(ZipArchiveTest, LaterMemberOfOneNameReplacesTheEarlierWhereItStood)
{
    CZipWriter Writer;
    Writer.mfAddStored("a", fText(5));
    Writer.mfAddStored("b", fText(6));
    Writer.mfAddDeflated("a", fPattern(50, 9));
    std::string Path = mFolder.mfWrite("dup.zip", Writer.mfBuild());
    CZipArchive Archive(Path.c_str(), false, "");
    // The list keeps the place of the first "a", but the read below returns the 50 bytes of the
    // third member instead of the first one's 5.
    EXPECT_EQ(fEntryNames(Archive), (std::vector<std::string>{"a", "b"}));
    bool bRead = false;
    EXPECT_EQ(fRead(Archive, "a", bRead), fPattern(50, 9));
}

TEST_F(ZipArchiveTest, LookupsAreCaseSensitive)
{
    CZipWriter Writer;
    Writer.mfAddStored("Maps/Level.zlv", fText(8));
    std::string Path = mFolder.mfWrite("case.zip", Writer.mfBuild());
    CZipArchive Archive(Path.c_str(), false, "");
    EXPECT_EQ(Archive.mfFindFile("Maps/Level.zlv", nullptr), 1);
    // Names are compared byte by byte, even though the same letters are there.
    EXPECT_EQ(Archive.mfFindFile("maps/level.zlv", nullptr), 0);
    bool bRead = true;
    fRead(Archive, "MAPS/LEVEL.ZLV", bRead);
    EXPECT_FALSE(bRead);
}

TEST_F(ZipArchiveTest, DeflatedMemberIsGoodOnlyWhenItsOutputIsWhole)
{
    const TPackBytes Data = fText(5000);
    const TPackBytes Finished = fDeflateRaw(Data, true);
    // Without the end marker the stream still holds all 5000 bytes, so it can fill the output but
    // never says that it is done.
    const TPackBytes Unfinished = fDeflateRaw(Data, false);
    const uint32_t nSize = static_cast<uint32_t>(Data.size());
    struct SCase
    {
        const char* mszName;
        TPackBytes mCompressed;
        uint32_t mnClaimed;
        bool mbGood;
    };
    // What counts is that the output is filled exactly. The unfinished stream passes for 5000
    // claimed bytes but fails for 5010, where ten are missing, and the finished one fails for
    // 5001, because its marker comes one byte early. The last two claims are far beyond what so
    // short an input can yield, as deflate expands at most about 1032 to 1.
    const SCase Cases[] = {
        {"stream with its end marker", Finished, nSize, true},
        {"output exactly full as the input runs out", Unfinished, nSize, true},
        {"stream stops before the output is full", Unfinished, nSize + 10, false},
        {"end marker before the output is full", Finished, nSize + 1, false},
        {"compressed size 0", {}, nSize, false},
        {"not a deflate stream", TPackBytes(64, 0xFF), nSize, false},
        {"claims more than deflate can expand to", Finished, 0x7FFFFFF0u, false},
        {"claims more than 2 GB", Finished, 0xFFFFFFFFu, false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        CZipWriter Writer;
        // The raw call takes the compressed bytes and the claimed size separately, which allows
        // the contradictions the ordinary add calls have no argument for.
        Writer.mfAddRaw("m", ZIPW_METHOD_DEFLATED, Case.mCompressed, Case.mnClaimed, 0);
        std::string Path = mFolder.mfWrite("deflate.zip", Writer.mfBuild());
        CZipArchive Archive(Path.c_str(), false, "");
        bool bRead = false;
        TPackBytes Bytes = fRead(Archive, "m", bRead);
        EXPECT_EQ(bRead, Case.mbGood);
        if (Case.mbGood)
        {
            EXPECT_EQ(Bytes, Data);
        }
    }
}

TEST_F(ZipArchiveTest, StoredMemberNeedsEqualSizesAndAKnownMethod)
{
    const TPackBytes Data = fText(100);
    struct SCase
    {
        const char* mszName;
        uint16_t mnMethod;
        uint32_t mnClaimed;
        bool mbGood;
    };
    // The data has 100 bytes, so for a stored member only a claim of 100 agrees; one byte more or
    // less is refused. A method number that is neither stored nor deflated fails even with
    // matching sizes.
    const SCase Cases[] = {
        {"stored, sizes equal", ZIPW_METHOD_STORED, 100, true},
        {"stored, more bytes than the uncompressed size", ZIPW_METHOD_STORED, 99, false},
        {"stored, fewer bytes than the uncompressed size", ZIPW_METHOD_STORED, 101, false},
        {"unknown method", 12, 100, false},
        {"loose-file method inside an archive", ZIP_METHOD_LOOSE_FILE, 100, false},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        CZipWriter Writer;
        Writer.mfAddRaw("m", Case.mnMethod, Data, Case.mnClaimed, 0);
        std::string Path = mFolder.mfWrite("stored.zip", Writer.mfBuild());
        CZipArchive Archive(Path.c_str(), false, "");
        bool bRead = false;
        TPackBytes Bytes = fRead(Archive, "m", bRead);
        EXPECT_EQ(bRead, Case.mbGood);
        if (Case.mbGood)
        {
            EXPECT_EQ(Bytes, Data);
        }
    }
}

// Sizes and offsets of the directory point outside the data: every read
// gives null or the right bytes, and never touches memory outside (ASan).
TEST_F(ZipArchiveTest, DirectoryFieldsPointingOutsideTheDataAreRefused)
{
    struct SCase
    {
        const char* mszName;
        size_t mnField;
        uint32_t mnValue;
    };
    // The directory itself stays readable, so these values reach the read of the member. Values
    // near 4 GB probe overflow: an offset of 100 plus 0xFFFFFFF0 wraps to 84 in 32 bits and would
    // pass for a position inside the file.
    const SCase Cases[] = {
        {"local header offset past the end", ZIPW_CENTRAL_LOCAL_OFFSET, 0x00FFFFFFu},
        {"local header offset at no header", ZIPW_CENTRAL_LOCAL_OFFSET, 1},
        {"compressed size past the end", ZIPW_CENTRAL_COMPRESSED, 0x7FFFFFFFu},
        {"compressed size near 4 GB", ZIPW_CENTRAL_COMPRESSED, 0xFFFFFFF0u},
        {"uncompressed size near 4 GB", ZIPW_CENTRAL_UNCOMPRESSED, 0xFFFFFFF0u},
        {"uncompressed size 0", ZIPW_CENTRAL_UNCOMPRESSED, 0},
    };
    for (const SCase& Case : Cases)
    {
        // These are indices into fSampleMembers: text.txt and zeros.raw.
        for (int nMember : {1, 2})  // stored, deflated
        {
            SCOPED_TRACE(std::string(Case.mszName) + (nMember == 1 ? ", stored" : ", deflated"));
            CZipWriter Writer;
            TPackBytes Zip = fBuildSample(Writer);
            const size_t nField = Writer.mfCentralOffset(nMember) + Case.mnField;
            fPut32(Zip, nField, Case.mnValue);
            std::string Path = mFolder.mfWrite("fields.zip", Zip);
            CZipArchive Archive(Path.c_str(), false, "");
            bool bRead = true;
            // The temporary vector is gone after this statement, but the name it yields is a
            // string literal and stays valid.
            fRead(Archive, fSampleMembers()[nMember].mszName, bRead);
            EXPECT_FALSE(bRead);
        }
    }
}

TEST_F(ZipArchiveTest, TruncatedArchiveGivesRightBytesOrNothing)
{
    CZipWriter Writer;
    Writer.mfAddStored("s", fText(40));
    Writer.mfAddDeflated("d", fText(300));
    // With a comment at the end, the four longest cuts leave the end record whole but its comment
    // shorter than the length it states.
    Writer.mfSetComment(fBytesOf("note"));
    const TPackBytes Zip = Writer.mfBuild();
    // Each shorter length is tried, from the empty file to one byte less than the whole, so a cut
    // falls inside every header, data block and record.
    for (size_t nLength = 0; nLength < Zip.size(); ++nLength)
    {
        SCOPED_TRACE(nLength);
        std::string Path = mFolder.mfWrite("cut.zip", TPackBytes(Zip.begin(), Zip.begin() + nLength));
        CZipArchive Archive(Path.c_str(), false, "");
        for (const char* szName : {"s", "d"})
        {
            bool bRead = false;
            TPackBytes Bytes = fRead(Archive, szName, bRead);
            // A refused read is fine at any length; only wrong bytes fail the test.
            if (bRead)
            {
                EXPECT_EQ(Bytes, fText(szName[0] == 's' ? 40 : 300));
            }
        }
    }
}

TEST_F(ZipArchiveTest, MissingArchiveHasNoMembersAndIsNotCreated)
{
    std::string Path = mFolder.mfPath("absent.zip");
    {
        CZipArchive Archive(Path.c_str(), false, "");
        EXPECT_EQ(Archive.mfEntryCount(), 0);
    }
    EXPECT_FALSE(mFolder.mfExists("absent.zip"));
}

// A name that is no member may read the loose file of that name beside the
// archive, but nothing outside the archive's folder.
TEST_F(ZipArchiveTest, NamesBesideTheArchiveStayInsideItsFolder)
{
    mFolder.mfWrite("secret.txt", fBytesOf("secret"));
    mFolder.mfWrite("data/loose.txt", fBytesOf("loose"));
    mFolder.mfWrite("data/sub/deep.txt", fBytesOf("deep"));
    CZipWriter Writer;
    Writer.mfAddStored("member.txt", fBytesOf("member"));
    // The pack lies in data, which makes data the folder that loose reads may not leave. The
    // secret file is one level above it.
    std::string Path = mFolder.mfWrite("data/pack.zpk", Writer.mfBuild());
    CZipArchive Archive(Path.c_str(), false, "");

    struct SCase
    {
        std::string mName;
        const char* mszExpected;  // null: nothing is read
    };
    // The refused names try each way out: parent steps with either separator, a path that goes
    // down one level and up two, an absolute path, a leading backslash and a drive prefix. An
    // empty name reads nothing either.
    const SCase Cases[] = {
        {"loose.txt", "loose"},
        {"sub/deep.txt", "deep"},
        {"../secret.txt", nullptr},
        {"..\\secret.txt", nullptr},
        {"sub/../../secret.txt", nullptr},
        {mFolder.mfRoot() + "/secret.txt", nullptr},
        {"\\secret.txt", nullptr},
        {"C:secret.txt", nullptr},
        {"", nullptr},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mName);
        // The lookup knows members only, so it reports 0 even for a loose file that the read below
        // can fetch.
        EXPECT_EQ(Archive.mfFindFile(Case.mName.c_str(), nullptr), 0);
        bool bRead = false;
        uint32_t nSize = 0;
        TPackBytes Bytes = fRead(Archive, Case.mName.c_str(), bRead, &nSize);
        ASSERT_EQ(bRead, Case.mszExpected != nullptr);
        if (Case.mszExpected)
        {
            EXPECT_EQ(Bytes, fBytesOf(Case.mszExpected));
            EXPECT_EQ(nSize, std::strlen(Case.mszExpected));
        }
    }
}

TEST_F(ZipArchiveTest, PackArchiveOpensOnlyZipFiles)
{
    CZipWriter Writer;
    Writer.mfAddStored("w.zlv", fText(12));
    const std::string Zip = mFolder.mfWrite("good.zpk", Writer.mfBuild());
    const std::string NotZip = mFolder.mfWrite("bad.zpk", fBytesOf("ZPCK and more"));
    const std::string Short = mFolder.mfWrite("short.zpk", fBytesOf("PK"));
    const std::string Missing = mFolder.mfPath("missing.zpk");

    ASSERT_EQ(fOpenPackArchive(Zip.c_str()), 1);
    ASSERT_NE(gDataPack, nullptr);
    EXPECT_EQ(gDataPack->mfFindFile("w.zlv", nullptr), 1);
    struct SCase
    {
        const char* mszName;
        const char* mszPath;
    };
    // The pointers borrow from the path strings above, which therefore have to live as long as
    // this table.
    const SCase Failures[] = {
        {"not a ZIP file", NotZip.c_str()},
        {"shorter than a signature", Short.c_str()},
        {"missing file", Missing.c_str()},
        {"no path", nullptr},
    };
    for (const SCase& Case : Failures)
    {
        SCOPED_TRACE(Case.mszName);
        // A good pack is opened again before each failure. The null check below then proves that a
        // failed open also drops the pack that was open before.
        ASSERT_EQ(fOpenPackArchive(Zip.c_str()), 1);
        EXPECT_EQ(fOpenPackArchive(Case.mszPath), 0);
        EXPECT_EQ(gDataPack, nullptr);
    }
    EXPECT_FALSE(mFolder.mfExists("missing.zpk"));
}

TEST_F(ZipArchiveTest, DataPackFolderNameIsBounded)
{
    CZipWriter Writer;
    Writer.mfAddStored("w.zlv", fText(12));
    const TPackBytes Zip = Writer.mfBuild();
    // Folders of 117 and 118 characters, each holding the data pack.
    for (size_t nLength : {size_t(117), size_t(118)})
    {
        SCOPED_TRACE(nLength);
        std::string Dir = mFolder.mfRoot() + "/";
        // Guards the subtraction below: with a longer temporary path the unsigned difference would
        // wrap to a huge count.
        ASSERT_LT(Dir.size(), nLength);
        Dir += std::string(nLength - Dir.size(), 'd');
        // mfPath takes a name relative to the root, so the root and its slash are cut off again.
        fWriteFileBytes(mFolder.mfPath(Dir.substr(mFolder.mfRoot().size() + 1) + "/Zelph.zpk"), Zip);
        // "/Zelph.zpk" adds 10 characters: 117 + 10 = 127, which with the terminator just fits 128
        // bytes, while 118 needs 129. The pack exists in both folders, so only the length can make
        // the second open fail.
        EXPECT_EQ(fOpenDataPack(Dir.c_str()), nLength == 117 ? 1 : 0);
        // The first round leaves its pack open, so the second also shows that a folder name that
        // is too long closes it.
        EXPECT_EQ(gDataPack != nullptr, nLength == 117);
    }
    // The root holds only the two long folders and no pack of its own.
    EXPECT_EQ(fOpenDataPack(mFolder.mfRoot().c_str()), 0);
    EXPECT_EQ(fOpenDataPack(nullptr), 0);
}
}  // namespace
