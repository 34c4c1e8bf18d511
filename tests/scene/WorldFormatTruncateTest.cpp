// Damaged entries: every read stays inside the entry's bytes (each entry sits
// in a host block of exactly its length, so the sanitizer build catches a
// read past it).
#include <algorithm>

#include "tests/scene/WorldFormatTestFixture.h"

namespace
{
using WorldFormatTruncateTest = CWorldFormatTest;

SWorldPackDesc fRoom()
{
    SBoxRoomDesc Room;
    Room.mFogEffector = "fog/mist";
    return fWorldBoxRoom(Room);
}

// Lengths to cut an entry of n bytes to: every length of its first records,
// then around its middle and its end.
std::vector<size_t> fCutLengths(size_t n)
{
    std::vector<size_t> Lengths;
    for (size_t i = 0; i < std::min<size_t>(n, 300); ++i)
        Lengths.push_back(i);
    for (size_t i = 1; i <= 64 && i <= n; ++i)
    {
        Lengths.push_back(n - i);
        Lengths.push_back(n / 2 - std::min(n / 2, i));
    }
    return Lengths;
}

TEST_F(WorldFormatTruncateTest, TruncatedEntriesNeverReadOutsideTheirData)
{
    const std::vector<SWorldPackEntry> Entries = fWorldPackEntries(fRoom());
    for (size_t nEntry = 0; nEntry < Entries.size(); ++nEntry)
    {
        const SWorldPackEntry& Entry = Entries[nEntry];
        SCOPED_TRACE(Entry.mName);
        for (size_t nLength : fCutLengths(Entry.mBytes.size()))
        {
            mfConsole().mfClear();
            std::vector<SWorldPackEntry> Cut = Entries;
            Cut[nEntry].mBytes.resize(nLength);
            CWorldMemoryPack Pack(Cut);
            SWorldFileEntries Read;
            Pack.mfRead(Read);
            // What was read holds only whole records of the bytes there are.
            EXPECT_LE(Read.mSurfaces.mfCount() * 136, Pack.mfEntry(WORLD_ENTRY_SURFACES).mnLength);
            EXPECT_LE(Read.mNodes.mfCount() * 36, Pack.mfEntry(WORLD_ENTRY_NODES).mnLength);
        }
    }
}

TEST_F(WorldFormatTruncateTest, CorruptedBytesNeverReadOutsideTheData)
{
    const SWorldPackDesc Desc = fRoom();
    const std::vector<SWorldPackEntry> Entries = fWorldPackEntries(Desc);
    uint32_t nSeed = 12345;
    auto fNext = [&nSeed]() {
        nSeed = nSeed * 1103515245u + 12345u;
        return nSeed >> 8;
    };
    const uint8_t Values[] = {0x00, 0x01, 0x06, 0x7F, 0x80, 0xFE, 0xFF};
    int nRejected = 0;
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        std::vector<SWorldPackEntry> Damaged = Entries;
        // The header and the lightmap texels hold nothing to check.
        SWorldPackEntry& Entry = Damaged[1 + fNext() % (Damaged.size() - 1)];
        if (Entry.mName == WORLD_ENTRY_LIGHTING || Entry.mBytes.empty())
            continue;
        for (int nByte = 0; nByte < 3; ++nByte)
            Entry.mBytes[fNext() % Entry.mBytes.size()] = Values[fNext() % sizeof(Values)];
        mfConsole().mfClear();
        CWorldMemoryPack Pack(Damaged);
        SWorldFileEntries Read;
        if (!Pack.mfRead(Read))
            ++nRejected;
    }
    EXPECT_GT(nRejected, 100);
}
}  // namespace
