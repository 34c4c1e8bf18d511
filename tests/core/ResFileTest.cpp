/*
 * Writes packs to a test folder with CZpckWriter, some of them damaged, and checks what CResFile
 * makes of them. Open loads the directory, mfFileRead puts an entry in the cache or in a caller's
 * buffer, and mfFileGetBuf, mfFileTake and mfFileLength then answer from what is loaded. Handles
 * of one path share a slot whose contents outlast the handle until Close, which some tests rely on
 * and others clear before they use the path again. Failures are checked by return value and mostly
 * by the exact message the handle keeps.
 */
#include <cstring>
#include <functional>
#include <vector>

#include "tests/core/ResFileTestFixture.h"

namespace
{
// One entry of the sample pack: its name, its unpacked bytes, and whether the writer packs them or
// stores them as they are.
struct SSampleEntry
{
    const char* mszName;
    TPackBytes mData;
    bool mbPacked;
};

// Each call builds the same list, so a test can compare a pack with a fresh copy. An entry's place
// in the list is its index in the pack.
std::vector<SSampleEntry> fSampleEntries()
{
    // 2000 bytes of text and 2500 of pattern make 4500, more than the 4096 positions of the ring.
    TPackBytes Wrap = fResText(2000);
    TPackBytes Noise = fResPattern(2500, 11);
    Wrap.insert(Wrap.end(), Noise.begin(), Noise.end());  // past one turn of the ring
    return {
        {"one", TPackBytes(1, 0x42), false},
        {"stored.bin", fResPattern(700, 5), false},
        {"packed.txt", fResText(5000), true},
        {"noise.pck", fResPattern(3000, 17), true},
        {"run", TPackBytes(10000, 0xAB), true},
        {"spaces", TPackBytes(300, ' '), true},
        {"single", TPackBytes(1, 'q'), true},
        {"wrap", Wrap, true},
    };
}

// The caller owns the writer, so it can still ask for record offsets after the pack is built.
TPackBytes fBuildSamplePack(CZpckWriter& Writer)
{
    for (const SSampleEntry& Entry : fSampleEntries())
    {
        if (Entry.mbPacked)
            Writer.mfAddPacked(Entry.mszName, Entry.mData);
        else
            Writer.mfAddStored(Entry.mszName, Entry.mData);
    }
    return Writer.mfBuild();
}

using ResFileTest = CResFileTest;

TEST_F(ResFileTest, EveryEntryReadsBackIntoTheCacheAndIntoACallerBuffer)
{
    CZpckWriter Writer;
    const TPackBytes Pack = fBuildSamplePack(Writer);
    const std::string Path = mFolder.mfWrite("sample.zlv", Pack);
    CResFile File(Path.c_str());
    ASSERT_EQ(File.Open(RES_MODE_READ), 1) << fResError(File);
    const std::vector<SSampleEntry> Entries = fSampleEntries();
    for (size_t i = 0; i < Entries.size(); ++i)
    {
        const SSampleEntry& Entry = Entries[i];
        SCOPED_TRACE(Entry.mszName);
        const int nSize = static_cast<int>(Entry.mData.size());
        // Taken from the record itself. For a packed entry this is the size of its code with the
        // 4-byte prefix, not the unpacked size.
        const int nStored = static_cast<int>(fGet32(Pack, Writer.mfRecordOffset(i) + ZPCK_RECORD_STORED_SIZE));
        EXPECT_EQ(File.mfFileLength(Entry.mszName), nStored);

        std::vector<uint8_t> Buffer(Entry.mData.size());
        // A read into a caller's buffer returns the unpacked size but puts nothing in the cache,
        // so mfFileGetBuf still gives null.
        EXPECT_EQ(File.mfFileRead(static_cast<int>(i), Buffer.data()), nSize);
        EXPECT_EQ(Buffer, Entry.mData);
        EXPECT_EQ(File.mfFileGetBuf(Entry.mszName), nullptr);

        EXPECT_EQ(File.mfFileRead(Entry.mszName), nSize);
        const uint8_t* pData = static_cast<const uint8_t*>(File.mfFileGetBuf(Entry.mszName));
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(TPackBytes(pData, pData + nSize), Entry.mData);
        // Loading changes the answer: before it the length was the stored size, now it is the
        // unpacked one.
        EXPECT_EQ(File.mfFileLength(Entry.mszName), nSize);
        // A second read finds the entry loaded and keeps the same block, so pointers given out
        // earlier stay good.
        EXPECT_EQ(File.mfFileRead(static_cast<int>(i)), nSize);
        EXPECT_EQ(File.mfFileGetBuf(Entry.mszName), pData);
    }
    EXPECT_EQ(File.mfGetError(), nullptr);
    File.Close();
}

// An entry's loaded bytes handed to the caller are the caller's to free: the
// pack forgets them and reads the entry again when asked.
TEST_F(ResFileTest, TakenEntryBytesAreTheCallersAndTheEntryReadsAgain)
{
    CZpckWriter Writer;
    const std::string Path = mFolder.mfWrite("sample.zlv", fBuildSamplePack(Writer));
    CResFile File(Path.c_str());
    ASSERT_EQ(File.Open(RES_MODE_READ), 1) << fResError(File);
    for (const SSampleEntry& Entry : fSampleEntries())
    {
        SCOPED_TRACE(Entry.mszName);
        const int nSize = static_cast<int>(Entry.mData.size());
        EXPECT_EQ(File.mfFileTake(Entry.mszName), nullptr);  // not loaded yet
        ASSERT_EQ(File.mfFileRead(Entry.mszName), nSize);
        const void* pCached = File.mfFileGetBuf(Entry.mszName);
        // The block itself changes hands, with no copy, so the caller has to free it through the
        // host's memory.
        uint8_t* pTaken = File.mfFileTake(Entry.mszName);
        ASSERT_EQ(pTaken, pCached);
        EXPECT_EQ(mfMemory().mfTagOf(pTaken), std::string("malloc"));
        EXPECT_EQ(TPackBytes(pTaken, pTaken + nSize), Entry.mData);
        EXPECT_EQ(File.mfFileGetBuf(Entry.mszName), nullptr);
        EXPECT_EQ(File.mfFileTake(Entry.mszName), nullptr);
        // The unpacked size stays known after the bytes are taken; the length doesn't fall back to
        // the stored size.
        EXPECT_EQ(File.mfFileLength(Entry.mszName), nSize);
        // The entry reads again into a block of its own.
        ASSERT_EQ(File.mfFileRead(Entry.mszName), nSize);
        const uint8_t* pAgain = static_cast<const uint8_t*>(File.mfFileGetBuf(Entry.mszName));
        ASSERT_NE(pAgain, nullptr);
        // pTaken is still allocated at this point, so the new block can't have the same address by
        // chance.
        EXPECT_NE(pAgain, pTaken);
        EXPECT_EQ(TPackBytes(pAgain, pAgain + nSize), Entry.mData);
        gHost.mMemory->mfFree(pTaken);
    }
    EXPECT_EQ(File.mfFileTake("missing"), nullptr);
    File.Close();
    // Taken blocks were freed in the loop and Close frees the ones read again, so none is left.
    EXPECT_EQ(mfMemory().mfLiveCount("malloc"), 0);
}

// Another handle of the same pack may still read the bytes: they stay.
TEST_F(ResFileTest, EntryBytesAreNotTakenWhileAnotherHandleSharesThePack)
{
    CZpckWriter Writer;
    const std::string Path = mFolder.mfWrite("sample.zlv", fBuildSamplePack(Writer));
    CResFile File(Path.c_str());
    ASSERT_EQ(File.Open(RES_MODE_READ), 1) << fResError(File);
    ASSERT_EQ(File.mfFileRead("packed.txt"), 5000);
    const void* pCached = File.mfFileGetBuf("packed.txt");
    {
        CResFile Other(Path.c_str());
        ASSERT_EQ(Other.mfSlot(), File.mfSlot());
        // It doesn't matter which handle loaded the entry: both are refused, and the bytes stay
        // where they were.
        EXPECT_EQ(File.mfFileTake("packed.txt"), nullptr);
        EXPECT_EQ(Other.mfFileTake("packed.txt"), nullptr);
        EXPECT_EQ(Other.mfFileGetBuf("packed.txt"), pCached);
    }
    // Other is gone, so the slot has a single user and the bytes can be taken.
    uint8_t* pTaken = File.mfFileTake("packed.txt");
    EXPECT_EQ(pTaken, pCached);
    gHost.mMemory->mfFree(pTaken);
    File.Close();
}

TEST_F(ResFileTest, NamesMatchWithoutCaseAndTheFirstOfEqualNamesWins)
{
    CZpckWriter Writer;
    Writer.mfAddStored("Wall.ztx", fResText(10));
    Writer.mfAddStored("WALL.ZTX", fResText(20));
    Writer.mfAddStored("floor", fResText(30));
    const std::string Path = mFolder.mfWrite("names.ztx", Writer.mfBuild());
    CResFile File(Path.c_str());
    ASSERT_EQ(File.Open(RES_MODE_READ), 1);
    EXPECT_EQ(File.mfFileGetNum("wall.ztx"), 0);
    // An index counts entries in pack order, including one hidden behind an equal name, so floor
    // is 2.
    EXPECT_EQ(File.mfFileGetNum("FLOOR"), 2);
    EXPECT_EQ(File.mfFileGetNum("ceiling"), -1);
    // The two entries differ in size, so 10 and not 20 shows that the first one was read.
    EXPECT_EQ(File.mfFileRead("wAlL.zTx"), 10);
    File.Close();
}

TEST_F(ResFileTest, ReadingOnMovesThroughTheEntryAndStartsOverWhenBoundAgain)
{
    const TPackBytes Data = fResPattern(12, 3);
    CZpckWriter Writer;
    Writer.mfAddStored("s", Data);
    Writer.mfAddPacked("p", fResText(100));
    const TPackBytes Pack = Writer.mfBuild();
    const std::string Path = mFolder.mfWrite("read2.zmd", Pack);
    // Copies the bytes out and then frees the block, which belongs to the caller.
    auto fTake = [](void* p, size_t n) {
        TPackBytes Bytes(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
        fTestHost().mfMemory().mfFree(p);
        return Bytes;
    };
    // The same steps run on an entry still in the file and on one already loaded; both must keep a
    // read position.
    for (bool bLoaded : {false, true})
    {
        SCOPED_TRACE(bLoaded ? "loaded entry" : "entry in the file");
        {
            CResFile File(Path.c_str());
            ASSERT_EQ(File.Open(RES_MODE_READ), 1);
            if (bLoaded)
            {
                ASSERT_EQ(File.mfFileRead("s"), 12);
            }
            void* p = File.mfFileRead2("s", 4);
            ASSERT_NE(p, nullptr);
            EXPECT_STREQ(fTestHost().mfMemory().mfTagOf(p), "malloc");
            EXPECT_EQ(fTake(p, 4), TPackBytes(Data.begin(), Data.begin() + 4));
            // Goes on at byte 4, where the last read ended.
            p = File.mfFileRead2("s", 4);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(fTake(p, 4), TPackBytes(Data.begin() + 4, Data.begin() + 8));
            // Only 4 of the 12 bytes are left. A request for 5 fails as a whole; no shorter block
            // is returned.
            EXPECT_EQ(File.mfFileRead2("s", 5), nullptr);
            EXPECT_NE(fResError(File).find("CResFile::mfFileRead2 - Error read file <s> in resource file <"),
                      std::string::npos);
        }
        // Binding again sets the position back to 0, so all 12 bytes can be read, although no
        // Close came in between.
        CResFile Again(Path.c_str());
        ASSERT_EQ(Again.Open(RES_MODE_READ), 1);
        void* p = Again.mfFileRead2(0, 12);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(fTake(p, 12), Data);
        Again.Close();
    }
    // A packed entry not yet loaded gives its stored bytes: size prefix and code.
    CResFile File(Path.c_str());
    ASSERT_EQ(File.Open(RES_MODE_READ), 1);
    // Reading on doesn't unpack. The first 4 bytes are the prefix, which holds the unpacked size,
    // 100.
    void* p = File.mfFileRead2("p", 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fGet32(fTake(p, 4), 0), 100u);
    File.Close();
}

TEST_F(ResFileTest, FailuresLeaveTheirMessageUntilTheHandleIsMadeAgain)
{
    CZpckWriter Writer;
    Writer.mfAddStored("a", fResText(8));
    Writer.mfAddStored("empty", {});
    const std::string Path = mFolder.mfWrite("errors.zlv", Writer.mfBuild());
    CResFile File(Path.c_str());
    ASSERT_EQ(File.Open(RES_MODE_READ), 1);
    // An entry that exists but isn't loaded gives null without a message; an unknown name, tried
    // below, is an error.
    EXPECT_EQ(File.mfFileGetBuf("a"), nullptr);
    EXPECT_EQ(File.mfGetError(), nullptr);
    char Buffer[16];
    const std::string In = " in resource file <" + Path + ">";
    struct SCase
    {
        const char* mszName;
        std::function<bool()> mpfCall;  // true when the call gave its failure value
        std::string mMessage;
    };
    // Each case has to leave its own message, whatever the one before left. An empty entry and a
    // count of 0 or less fail with the allocation text, although memory did not run out.
    const SCase Cases[] = {
        {"index past the end", [&] { return File.mfFileRead(2) == 0; }, "CResFile::mfFileRead - error file number" + In},
        {"negative index", [&] { return File.mfFileRead(-1, Buffer) == 0; }, "CResFile::mfFileRead - error file number" + In},
        {"missing name", [&] { return File.mfFileRead("b") == 0; }, "CResFile::mfFileRead - error file number" + In},
        {"null destination", [&] { return File.mfFileRead(0, nullptr) == 0; },
         "CResFile::mfFileRead - data is NULL for file <a>" + In},
        {"empty entry", [&] { return File.mfFileRead("empty") == 0; },
         "CResFile::mfFileRead - Can't allocate 0 memory for file <empty>" + In},
        {"read on, missing name", [&] { return File.mfFileRead2("b", 1) == nullptr; },
         "CResFile::mfFileRead2 - error file number" + In},
        {"read on, no bytes", [&] { return File.mfFileRead2("a", 0) == nullptr; },
         "CResFile::mfFileRead2 - Can't allocate 0 memory for file <a>" + In},
        {"read on, negative count", [&] { return File.mfFileRead2("a", -4) == nullptr; },
         "CResFile::mfFileRead2 - Can't allocate -4 memory for file <a>" + In},
        {"buffer, missing name", [&] { return File.mfFileGetBuf("b") == nullptr; },
         "CResFile::mfFileGetBuf - error file number" + In},
        {"length, missing name", [&] { return File.mfFileLength("b") == -1; },
         "CResFile::mfFileLength - error file number" + In},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        EXPECT_TRUE(Case.mpfCall());
        EXPECT_EQ(fResError(File), Case.mMessage);
        EXPECT_EQ(File.mfNoMemory(), nullptr) << "no allocation was refused";
    }
    EXPECT_EQ(File.mfFileRead("a"), 8);
    // A successful read doesn't clear the message, so callers have to go by the return value.
    EXPECT_NE(File.mfGetError(), nullptr);
    File.Close();
}

// Each failed allocation gives its message and tells the handle's caller
// that memory was what failed, with the allocation's tag.
TEST_F(ResFileTest, FailedAllocationsAreReported)
{
    CZpckWriter Writer;
    Writer.mfAddStored("a", fResText(8));
    Writer.mfAddPacked("p", fResText(64));
    const std::string Path = mFolder.mfWrite("alloc.zlv", Writer.mfBuild());
    {
        CResFile File(Path.c_str());
        mfMemory().mfFailNext(1);
        EXPECT_EQ(File.Open(RES_MODE_READ), 0);
        EXPECT_EQ(fResError(File),
                  "CResFile::Open - Can't allocate memory for directory in resource file <" + Path + ">");
        EXPECT_STREQ(File.mfNoMemory(), "TArray");
    }
    CResFile File(Path.c_str());
    ASSERT_EQ(File.Open(RES_MODE_READ), 1);
    mfMemory().mfFailNext(1);
    EXPECT_EQ(File.mfFileRead("a"), 0);
    EXPECT_EQ(fResError(File), "CResFile::mfFileRead - Can't allocate 8 memory for file <a> in resource file <" +
                                   Path + ">");
    EXPECT_STREQ(File.mfNoMemory(), "malloc");
    // A missing name also fails, but not for memory, so mfNoMemory has to go back to null or the
    // tag of the earlier failure would mislead.
    EXPECT_EQ(File.mfFileRead("b"), 0);
    EXPECT_EQ(File.mfNoMemory(), nullptr) << "a later failure of another kind";
    // The first request of a packed read is for the unpacked block, 64 bytes.
    mfMemory().mfFailNext(1);
    EXPECT_EQ(File.mfFileRead("p"), 0);
    EXPECT_EQ(fResError(File), "CResFile::mfFileRead - Can't allocate 64 memory for file <p> in resource file <" +
                                   Path + ">");
    EXPECT_STREQ(File.mfNoMemory(), "malloc");
    // The packed entry's code, read into a block of its stored size.
    const int nStored = File.mfFileLength("p");
    // The second request of the same read is the one for the code. The stored size was asked for
    // while the entry was not loaded, because after loading the length is the unpacked size.
    mfMemory().mfFailRequest(2);
    EXPECT_EQ(File.mfFileRead("p"), 0);
    EXPECT_EQ(fResError(File), "CResFile::mfFileRead - Can't allocate " + std::to_string(nStored) +
                                   " memory for file <p> in resource file <" + Path + ">");
    EXPECT_STREQ(File.mfNoMemory(), "malloc");
    mfMemory().mfFailNext(1);
    EXPECT_EQ(File.mfFileRead2("a", 4), nullptr);
    EXPECT_STREQ(File.mfNoMemory(), "malloc");
    EXPECT_EQ(File.mfFileRead("p"), 64);
    File.Close();
}

TEST_F(ResFileTest, MalformedPacksFailToOpenWithTheirMessage)
{
    using TDamage = std::function<void(TPackBytes&, const CZpckWriter&)>;
    // mpfDamage changes a good pack of two entries in one place; the writer tells it where the
    // records are.
    struct SCase
    {
        const char* mszName;
        TDamage mpfDamage;
        const char* mszMessage;
    };
    // The huge count has to give the directory error, not an allocation error. A record ends the
    // pack, so cutting one byte already damages the last of them.
    const SCase Cases[] = {
        {"shorter than the header", [](TPackBytes& P, const CZpckWriter&) { P.resize(12); }, "Error read header in resource file"},
        {"wrong magic", [](TPackBytes& P, const CZpckWriter&) { P[0] = 'X'; }, "Error header-id in resource file"},
        {"wrong version", [](TPackBytes& P, const CZpckWriter&) { fPut32(P, 4, 2); }, "Error version number in resource file"},
        {"count 0", [](TPackBytes& P, const CZpckWriter&) { fPut32(P, ZPCK_HEADER_COUNT, 0); }, "Empty resource file"},
        {"chain shorter than the count",
         [](TPackBytes& P, const CZpckWriter&) { fPut32(P, ZPCK_HEADER_COUNT, 3); }, "Error number directory files in resource file"},
        {"chain longer than the count",
         [](TPackBytes& P, const CZpckWriter&) { fPut32(P, ZPCK_HEADER_COUNT, 1); }, "Error number directory files in resource file"},
        {"count beyond what the file holds",
         [](TPackBytes& P, const CZpckWriter&) { fPut32(P, ZPCK_HEADER_COUNT, 0x7FFFFFFF); },
         "Error number directory files in resource file"},
        {"no first record", [](TPackBytes& P, const CZpckWriter&) { fPut32(P, ZPCK_HEADER_FIRST, 0xFFFFFFFFu); },
         "Error number directory files in resource file"},
        {"chain that loops",
         [](TPackBytes& P, const CZpckWriter& W) {
             // The second record points back to the first, so the chain has no end and only the
             // count of 2 can stop the walk.
             fPut32(P, W.mfRecordOffset(1) + ZPCK_RECORD_NEXT, static_cast<uint32_t>(W.mfRecordOffset(0)));
         },
         "Error number directory files in resource file"},
        {"first record past the end",
         [](TPackBytes& P, const CZpckWriter&) { fPut32(P, ZPCK_HEADER_FIRST, 0x7FFFFF00u); }, "Error read directory in resource file"},
        {"record running past the end",
         [](TPackBytes& P, const CZpckWriter&) { fPut32(P, ZPCK_HEADER_FIRST, static_cast<uint32_t>(P.size() - 40)); },
         "Error read directory in resource file"},
        {"last record cut", [](TPackBytes& P, const CZpckWriter&) { P.resize(P.size() - 1); }, "Error read directory in resource file"},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        CZpckWriter Writer;
        Writer.mfAddStored("a", fResText(40));
        Writer.mfAddPacked("b", fResText(400));
        TPackBytes Pack = Writer.mfBuild();
        Case.mpfDamage(Pack, Writer);
        const std::string Path = mFolder.mfWrite("bad.zlv", Pack);
        // The second try binds the same path after a failed Open; it must fail with the same
        // message and not find half a directory.
        for (int nTry = 0; nTry < 2; ++nTry)
        {
            CResFile File(Path.c_str());
            EXPECT_EQ(File.Open(RES_MODE_READ), 0);
            EXPECT_EQ(fResError(File), std::string("CResFile::Open - ") + Case.mszMessage + " <" + Path + ">");
            EXPECT_EQ(File.mfFileRead(0), 0);
        }
        // The next case writes another pack to the same path, so nothing may stay in the slot.
        fResCacheEmptyAll();
    }
}

TEST_F(ResFileTest, OpenModesAndMissingFiles)
{
    const std::string Missing = mFolder.mfPath("missing.zlv");
    const std::string NoFolder = mFolder.mfRoot() + "/no/such/folder/new.zlv";
    struct SCase
    {
        const char* mszName;
        std::string mPath;
        int mnMode;
        std::string mMessage;
    };
    // Opening for read and write doesn't create a missing file, and an unknown mode is refused
    // with a text of its own.
    const SCase Cases[] = {
        {"read, missing", Missing, RES_MODE_READ, "CResFile::Open - Can't open for read resource file <" + Missing + ">"},
        {"read and write, missing", Missing, RES_MODE_READ_WRITE,
         "CResFile::Open - Can't open for write resource file <" + Missing + ">"},
        {"create in a missing folder", NoFolder, RES_MODE_CREATE,
         "CResFile::Open - Can't create resource file <" + NoFolder + ">"},
        {"unknown mode", Missing, 2, "CResFile::Open - Error access mode for file <" + Missing + ">"},
        {"no name", "", RES_MODE_READ, "CResFile::Open - No Resource name"},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        CResFile File(Case.mPath.c_str());
        EXPECT_EQ(File.Open(Case.mnMode), 0);
        EXPECT_EQ(fResError(File), Case.mMessage);
    }
    // None of the failed calls may leave a new file behind.
    EXPECT_FALSE(mFolder.mfExists("missing.zlv"));
}

TEST_F(ResFileTest, CreatedPackHoldsOnlyItsHeader)
{
    const std::string Path = mFolder.mfPath("new.zlv");
    {
        CResFile File(Path.c_str());
        ASSERT_EQ(File.Open(RES_MODE_CREATE), 1);
        File.Close();
    }
    FILE* pFile = std::fopen(Path.c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    // Larger than the header, so extra bytes in the file would show in nRead.
    uint8_t Header[32];
    const size_t nRead = std::fread(Header, 1, sizeof(Header), pFile);
    std::fclose(pFile);
    ASSERT_EQ(nRead, 20u);
    // The magic, then version 1, two zero fields and 0xFFFFFFFF, the value that also stands for no
    // first record in the malformed packs.
    const uint8_t Expected[20] = {'Z', 'P', 'C', 'K', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(Header, Expected, 20), 0);
    for (int nMode : {RES_MODE_READ, RES_MODE_READ_WRITE})
    {
        CResFile File(Path.c_str());
        // A pack without entries is refused in both modes, so a newly created one can't be opened
        // again while it holds only its header.
        EXPECT_EQ(File.Open(nMode), 0);
        EXPECT_EQ(fResError(File), "CResFile::Open - Empty resource file <" + Path + ">");
    }
}

// Sizes and offsets of entries pointing outside the data, packed entries
// too small for their prefix, unknown methods and broken code: every read
// fails with the read-error text, and nothing is read outside the pack.
TEST_F(ResFileTest, MalformedEntriesFailToRead)
{
    using TDamage = std::function<void(TPackBytes&, size_t nRecord, size_t nData)>;
    struct SCase
    {
        const char* mszName;
        bool mbPacked;
        TDamage mpfDamage;
    };
    // In 32-bit arithmetic offset 32 plus size 0xFFFFFFF0 wraps to 16, which would seem to lie
    // inside the pack. A stored size of 3 can't hold the 4-byte prefix of a packed entry.
    const SCase Cases[] = {
        {"stored, offset past the end", false,
         [](TPackBytes& P, size_t r, size_t) { fPut32(P, r + ZPCK_RECORD_OFFSET, 0x7FFFFFF0u); }},
        {"stored, size past the end", false,
         [](TPackBytes& P, size_t r, size_t) { fPut32(P, r + ZPCK_RECORD_STORED_SIZE, 0xFFFFFFF0u); }},
        {"unknown method", false, [](TPackBytes& P, size_t r, size_t) { fPut32(P, r + ZPCK_RECORD_METHOD, 1); }},
        {"packed, stored size 3", true, [](TPackBytes& P, size_t r, size_t) { fPut32(P, r + ZPCK_RECORD_STORED_SIZE, 3); }},
        {"packed, stored size 0", true, [](TPackBytes& P, size_t r, size_t) { fPut32(P, r + ZPCK_RECORD_STORED_SIZE, 0); }},
        {"packed, size past the end", true,
         [](TPackBytes& P, size_t r, size_t) { fPut32(P, r + ZPCK_RECORD_STORED_SIZE, 0x7FFFFFF0u); }},
        {"packed, unpacked size near 4 GB", true, [](TPackBytes& P, size_t, size_t d) { fPut32(P, d, 0xFFFFFFF0u); }},
        {"packed, more than the code can give", true, [](TPackBytes& P, size_t, size_t d) { fPut32(P, d, 100000); }},
        {"packed, code ends early", true, [](TPackBytes& P, size_t, size_t d) { fPut32(P, d, fGet32(P, d) + 1); }},
    };
    // At best a flag byte and eight 2-byte matches of 18 bytes give 144 bytes from 17. The code
    // for 600 bytes can't reach 100000 that way; a claim of 601 is just one byte more than the
    // code yields.
    const TPackBytes Data = fResText(600);
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        CZpckWriter Writer;
        Writer.mfAddStored("good", fResText(10));
        if (Case.mbPacked)
            Writer.mfAddPacked("bad", Data);
        else
            Writer.mfAddStored("bad", Data);
        TPackBytes Pack = Writer.mfBuild();
        Case.mpfDamage(Pack, Writer.mfRecordOffset(1), Writer.mfDataOffset(1));
        const std::string Path = mFolder.mfWrite("entries.zlv", Pack);
        const std::string Message = "CResFile::mfFileRead - Error read file <bad> in resource file <" + Path + ">";
        CResFile File(Path.c_str());
        // Open accepts these entries; their offsets, sizes and methods are judged when the entry
        // is read.
        ASSERT_EQ(File.Open(RES_MODE_READ), 1);
        EXPECT_EQ(File.mfFileRead("bad"), 0);
        EXPECT_EQ(fResError(File), Message);
        EXPECT_EQ(File.mfFileGetBuf("bad"), nullptr);
        // Larger than the 100000 bytes one case claims, so a decoder that believed the claim would
        // still stay inside this buffer.
        std::vector<uint8_t> Buffer(200000);
        EXPECT_EQ(File.mfFileRead("bad", Buffer.data()), 0);
        EXPECT_EQ(fResError(File), Message);
        // One bad entry leaves the handle and the other entry usable.
        EXPECT_EQ(File.mfFileRead("good"), 10);
        File.Close();
    }
}

TEST_F(ResFileTest, TruncatedPackOpensAndReadsRightBytesOrFails)
{
    CZpckWriter Writer;
    Writer.mfAddStored("s", fResText(30));
    Writer.mfAddPacked("p", fResText(200));
    const TPackBytes Pack = Writer.mfBuild();
    // Tries each length from 0 to one byte short of the whole pack.
    for (size_t nLength = 0; nLength < Pack.size(); ++nLength)
    {
        SCOPED_TRACE(nLength);
        const std::string Path = mFolder.mfWrite("cut.zlv", TPackBytes(Pack.begin(), Pack.begin() + nLength));
        CResFile File(Path.c_str());
        // Open may succeed or fail here. A read that reports a size must give the right bytes, and
        // a failed Open must leave a message.
        if (File.Open(RES_MODE_READ))
        {
            for (int i = 0; i < 2; ++i)
            {
                const int nSize = File.mfFileRead(i);
                if (nSize)
                {
                    const uint8_t* p = static_cast<const uint8_t*>(File.mfFileGetBuf(i ? "p" : "s"));
                    EXPECT_EQ(TPackBytes(p, p + nSize), fResText(i ? 200 : 30));
                }
            }
        }
        else
        {
            EXPECT_NE(File.mfGetError(), nullptr);
        }
        // Close clears the slot; otherwise the next, longer cut could be answered from what this
        // one left in the cache.
        File.Close();
    }
}
}  // namespace
