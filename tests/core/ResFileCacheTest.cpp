/*
 * Exercises the pack cache behind CResFile: eight global slots that handles bind to by pack name.
 * A constructor finds the slot of its pack or takes the free one used longest ago; destroying the
 * handle lets go of the slot but leaves its directory and loaded entries for the next handle.
 * Close empties the slot, at once or when the last handle sharing it goes. The later tests open
 * packs that exist only as members of a data pack, which is consulted when the file is not on
 * disk.
 */
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/core/ResFileTestFixture.h"
#include "tools/packs/ZipWriter.h"

namespace
{
using ResFileCacheTest = CResFileTest;

std::string fUpper(std::string Text)
{
    // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : Text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Text;
}

std::string fPackName(int n) { return "pack" + std::to_string(n) + ".zlv"; }

// Binds a handle to each name in turn and lets it go again.
void fTouch(const std::vector<std::string>& Names)
{
    // Each handle is destroyed before the next is made, so the slots are free again but keep their
    // names and new use times. No pack is opened, so the files need not exist.
    for (const std::string& Name : Names)
        CResFile File(Name.c_str());
}

TEST_F(ResFileCacheTest, SamePackInAnotherCaseFindsItsSlotWithEverythingCached)
{
    const TPackBytes Data = fResText(500);
    CZpckWriter Writer;
    Writer.mfAddPacked("level", Data);
    const std::string Path = mFolder.mfWrite("cached.zlv", Writer.mfBuild());
    int nSlot;
    const void* pData;
    {
        // The handle goes out of scope without Close, which lets go of the slot but keeps its
        // directory and entry bytes.
        CResFile File(Path.c_str());
        ASSERT_EQ(File.Open(RES_MODE_READ), 1);
        ASSERT_EQ(File.mfFileRead("level"), 500);
        nSlot = File.mfSlot();
        pData = File.mfFileGetBuf("level");
    }
    std::remove(Path.c_str());  // the cache alone answers from here on
    CResFile File(fUpper(Path).c_str());
    EXPECT_EQ(File.mfSlot(), nSlot);
    EXPECT_EQ(File.Open(RES_MODE_READ), 1);
    EXPECT_EQ(File.mfFileRead(0), 500);
    // The same address shows that the entry was not loaded a second time. The bytes are compared
    // before Close, which empties the slot.
    ASSERT_EQ(File.mfFileGetBuf("LEVEL"), pData);
    EXPECT_EQ(std::memcmp(pData, Data.data(), Data.size()), 0);
    File.Close();
    EXPECT_EQ(gResCache[nSlot].mszName[0], 0);
}

TEST_F(ResFileCacheTest, NinthPackWhileEightAreHeldIsFatal)
{
    std::vector<std::unique_ptr<CResFile>> Held;
    for (int i = 0; i < MAX_RES_CACHE; ++i)
        Held.push_back(std::make_unique<CResFile>(fPackName(i).c_str()));
    {
        // With no free slot the constructor still finishes in this mode and leaves slot -1. The
        // calls below have to cope with that: opening, reading and lookup fail, while Close still
        // gives 1.
        CResFile Ninth("ninth.zlv");
        EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "CResFile::CResFile: Couldn't find free Cache items"));
        EXPECT_EQ(Ninth.mfSlot(), -1);
        EXPECT_EQ(Ninth.Open(RES_MODE_READ), 0);
        EXPECT_STREQ(Ninth.mfGetError(), "CResFile::Open - No Resource name");
        EXPECT_EQ(Ninth.mfFileRead(0), 0);
        EXPECT_EQ(Ninth.mfFileGetNum("a"), -1);
        EXPECT_EQ(Ninth.Close(), 1);
    }
    mfConsole().mfSetFatalMode(eFatalThrow);
    EXPECT_THROW(CResFile("ninth.zlv"), const char*);
    // A pack already in the cache binds even now.
    CResFile Again(fPackName(3).c_str());
    EXPECT_EQ(Again.mfSlot(), Held[3]->mfSlot());
    // Again shares the slot of pack 3, so that slot alone stays held when the other handles go.
    Held.clear();
    for (int i = 0; i < MAX_RES_CACHE; ++i)
        EXPECT_EQ(gResCache[i].mnFlags & RES_SLOT_HELD, i == Again.mfSlot() ? RES_SLOT_HELD : 0u);
}

TEST_F(ResFileCacheTest, NewPackTakesTheFreeSlotUsedLongestAgo)
{
    auto fSlotOf = [](const std::string& Name) {
        CResFile File(Name.c_str());
        return File.mfSlot();
    };
    // Never used slots have time 0: the first of them comes first.
    EXPECT_EQ(fSlotOf("first.zlv"), 0);
    EXPECT_EQ(fSlotOf("second.zlv"), 1);
    // Emptying the cache also resets the use times; otherwise pack0 would go to slot 2, the first
    // one never used.
    fResCacheEmptyAll();
    std::vector<std::string> Names;
    for (int i = 0; i < MAX_RES_CACHE; ++i)
        Names.push_back(fPackName(i));
    fTouch(Names);                            // slots 0..7 used at times 1..8
    fTouch({Names[0], Names[2]});             // 0 and 2 used again
    // Slots 0 and 2 were just used again, so slot 1 has the oldest time.
    EXPECT_EQ(fSlotOf("new-a.zlv"), 1);
    EXPECT_STREQ(gResCache[1].mszName, "new-a.zlv");
    {
        CResFile Holder(Names[3].c_str());    // held slots are never taken
        // Slot 3 is held, so slot 4 is the oldest free one. After Holder is gone slot 3 counts as
        // used again, and slot 5 comes next.
        EXPECT_EQ(fSlotOf("new-b.zlv"), 4);
    }
    EXPECT_EQ(fSlotOf("new-c.zlv"), 5);
    for (int i = 0; i < MAX_RES_CACHE; ++i)
        EXPECT_LE(gResCache[i].mfLastUse, fResTestClockValue());
}

TEST_F(ResFileCacheTest, TakingASlotForAnotherPackEmptiesIt)
{
    CZpckWriter Writer;
    Writer.mfAddStored("a", fResText(64));
    const std::string Path = mFolder.mfWrite("evicted.zlv", Writer.mfBuild());
    std::vector<std::string> Names;
    for (int i = 0; i < MAX_RES_CACHE; ++i)
        Names.push_back(fPackName(i));
    const int nMalloc = mfMemory().mfLiveCount("malloc");
    const int nArrays = mfMemory().mfLiveCount("TArray");
    {
        CResFile File(Path.c_str());
        ASSERT_EQ(File.Open(RES_MODE_READ), 1);
        ASSERT_EQ(File.mfFileRead("a"), 64);
    }
    // One block for the entry's bytes and one for the directory outlive the handle.
    EXPECT_EQ(mfMemory().mfLiveCount("malloc"), nMalloc + 1);
    EXPECT_EQ(mfMemory().mfLiveCount("TArray"), nArrays + 1);
    // Eight other names need all eight slots, so the pack must lose its own; the counts show that
    // its memory went with it.
    fTouch(Names);
    EXPECT_EQ(mfMemory().mfLiveCount("malloc"), nMalloc);
    EXPECT_EQ(mfMemory().mfLiveCount("TArray"), nArrays);
    for (const SResCacheItem& Item : gResCache)
        EXPECT_EQ(Item.mpFile, nullptr);
}

// Handles of one pack share its slot: a close while another handle still
// reads it waits for that handle.
TEST_F(ResFileCacheTest, CloseKeepsDataOtherHandlesStillUse)
{
    const TPackBytes Data = fResPattern(256, 4);
    CZpckWriter Writer;
    Writer.mfAddStored("shared", Data);
    const std::string Path = mFolder.mfWrite("shared.zmd", Writer.mfBuild());
    auto pOuter = std::make_unique<CResFile>(Path.c_str());
    ASSERT_EQ(pOuter->Open(RES_MODE_READ), 1);
    ASSERT_EQ(pOuter->mfFileRead("shared"), 256);
    const void* pData = pOuter->mfFileGetBuf("shared");
    {
        CResFile Inner(Path.c_str());
        ASSERT_EQ(Inner.mfSlot(), pOuter->mfSlot());
        EXPECT_EQ(Inner.Open(RES_MODE_READ), 1);
        // The call reports success although emptying the slot is put off, since pOuter still holds
        // it.
        EXPECT_EQ(Inner.Close(), 1);
    }
    EXPECT_EQ(std::memcmp(pData, Data.data(), Data.size()), 0);
    EXPECT_EQ(pOuter->mfFileRead("shared"), 256);
    // The slot number is saved because the slot is looked at after the handle is destroyed.
    const int nSlot = pOuter->mfSlot();
    EXPECT_STREQ(gResCache[nSlot].mszName, Path.c_str());
    EXPECT_TRUE(gResCache[nSlot].mnFlags & RES_SLOT_HELD);
    pOuter.reset();  // the close waiting for the last handle runs now
    EXPECT_EQ(gResCache[nSlot].mszName[0], 0);
    EXPECT_EQ(gResCache[nSlot].mpDir, nullptr);
    EXPECT_EQ(gResCache[nSlot].mpFile, nullptr);
}

// A closed handle keeps its slot until it is destroyed, so that a pack bound
// meanwhile cannot be reached through it.
TEST_F(ResFileCacheTest, ClosedHandleKeepsItsSlotFromOtherPacks)
{
    // Bound first, so its slot would be the first choice for other.zlv if Close had set it free.
    CResFile Closed("oldest.zlv");
    std::vector<std::string> Names;
    for (int i = 1; i < MAX_RES_CACHE; ++i)
        Names.push_back(fPackName(i));
    fTouch(Names);
    EXPECT_EQ(Closed.Close(), 1);
    CResFile Other("other.zlv");
    EXPECT_NE(Other.mfSlot(), Closed.mfSlot());
    // Close cleared the slot's name, so the handle can't open its pack again.
    EXPECT_EQ(Closed.Open(RES_MODE_READ), 0);
    EXPECT_STREQ(Closed.mfGetError(), "CResFile::Open - No Resource name");
}

class ResFileDataPackTest : public CResFileTest
{
protected:
    // A data pack whose member of the given name holds the pack bytes.
    void mfOpenDataPack(const std::string& Member, const TPackBytes& Pack, bool bDeflate)
    {
        // Another member goes in first, so the pack isn't the first member of the archive.
        CZipWriter Zip;
        Zip.mfAddStored("other.bin", fResText(10));
        if (bDeflate)
            Zip.mfAddDeflated(Member, Pack);
        else
            Zip.mfAddStored(Member, Pack);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(fOpenPackArchive(mFolder.mfWrite("Zelph.zpk", Zip.mfBuild()).c_str()), 1);
    }
};

TEST_F(ResFileDataPackTest, PackMissingOnDiskIsReadFromTheDataPack)
{
    const TPackBytes Stored = fResPattern(300, 8);
    const TPackBytes Packed = fResText(2000);
    CZpckWriter Writer;
    Writer.mfAddStored("stored", Stored);
    Writer.mfAddPacked("packed", Packed);
    const TPackBytes Pack = Writer.mfBuild();
    // Nothing is written to this path on disk, so Open has to turn to the data pack.
    const std::string Name = mFolder.mfRoot() + "/worlds/inpack.zlv";
    for (bool bDeflate : {false, true})
    {
        SCOPED_TRACE(bDeflate ? "deflated member" : "stored member");
        mfOpenDataPack(Name, Pack, bDeflate);
        {
            CResFile File(Name.c_str());
            ASSERT_EQ(File.Open(RES_MODE_READ), 1) << fResError(File);
            EXPECT_EQ(File.mfMemoryBlockSize(), Pack.size());
            ASSERT_EQ(File.mfFileRead("packed"), 2000);
            const uint8_t* p = static_cast<const uint8_t*>(File.mfFileGetBuf("packed"));
            EXPECT_EQ(TPackBytes(p, p + 2000), Packed);
            TPackBytes Buffer(300);
            EXPECT_EQ(File.mfFileRead("stored", Buffer.data()), 300);
            EXPECT_EQ(Buffer, Stored);
            // The bytes come in a block of their own, which the caller frees; the pack's own block
            // stays with the slot.
            void* pOn = File.mfFileRead2("stored", 100);
            ASSERT_NE(pOn, nullptr);
            EXPECT_EQ(std::memcmp(pOn, Stored.data(), 100), 0);
            mfMemory().mfFree(pOn);
        }
        // The slot keeps the bytes for the next handle, and frees them on close.
        CResFile Again(Name.c_str());
        EXPECT_EQ(Again.Open(RES_MODE_READ), 1);
        EXPECT_EQ(Again.mfFileRead("stored"), 300);
        // Without this Close the second round would be answered from the slot and not from the
        // deflated member.
        Again.Close();
        fCloseDataPack();
    }
}

TEST_F(ResFileDataPackTest, DataPackMemberIsCheckedLikeAFile)
{
    CZpckWriter Writer;
    Writer.mfAddStored("a", fResText(50));
    Writer.mfAddPacked("b", fResText(500));
    const TPackBytes Pack = Writer.mfBuild();
    const std::string Name = mFolder.mfRoot() + "/models/m.zmd";
    const std::string In = " <" + Name + ">";
    struct SCase
    {
        const char* mszName;
        std::string mMember;
        TPackBytes mBytes;
        std::string mMessage;
    };
    // The cut falls inside the second record, so the first one is whole but the directory can't be
    // read to its end.
    TPackBytes Cut(Pack.begin(), Pack.begin() + Writer.mfRecordOffset(1) + 40);
    TPackBytes LongEntry = Pack;
    // Claims 1 MiB for an entry of a pack that is far smaller than that.
    fPut32(LongEntry, Writer.mfRecordOffset(0) + ZPCK_RECORD_STORED_SIZE, 0x00100000);
    // Archive member names must match in case, although slot names and entry names don't.
    const SCase Cases[] = {
        {"no such member", "models/other.zmd", Pack, "CResFile::Open - Can't open for read resource file" + In},
        {"member in another case", fUpper(Name), Pack, "CResFile::Open - Can't open for read resource file" + In},
        {"not a pack", Name, fResText(100), "CResFile::Open - Error header-id in resource file" + In},
        {"directory cut short", Name, Cut, "CResFile::Open - Error read directory in resource file" + In},
        {"entry past the block", Name, LongEntry, "CResFile::mfFileRead - Error read file <a> in resource file" + In},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfOpenDataPack(Case.mMember, Case.mBytes, false);
        CResFile File(Name.c_str());
        // Open accepts the entry that is too long; that case fails at the read, and its message
        // comes from there.
        if (File.Open(RES_MODE_READ))
        {
            EXPECT_EQ(File.mfFileRead("a"), 0);
        }
        EXPECT_EQ(fResError(File), Case.mMessage);
        File.Close();
        fCloseDataPack();
    }
}
}  // namespace
