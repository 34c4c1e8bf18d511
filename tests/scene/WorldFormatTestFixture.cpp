#include "tests/scene/WorldFormatTestFixture.h"

#include <cstring>

#include "Core/ResFile.h"
#include "platform/crt/Crt.h"

CWorldMemoryPack::CWorldMemoryPack(const std::vector<SWorldPackEntry>& Entries)
{
    for (const SWorldPackEntry& Entry : Entries)
    {
        const int nLength = static_cast<int>(Entry.mBytes.size());
        uint8_t* pData = nullptr;
        if (nLength > 0)
        {
            pData = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nLength, "malloc"));
            std::memcpy(pData, Entry.mBytes.data(), Entry.mBytes.size());
        }
        mBlocks.push_back({Entry.mName, pData, nLength});
    }
}

CWorldMemoryPack::~CWorldMemoryPack()
{
    for (SBlock& Block : mBlocks)
        gHost.mMemory->mfFree(Block.mpData);
}

SWorldEntry CWorldMemoryPack::mfEntry(const char* szName) const
{
    for (const SBlock& Block : mBlocks)
    {
        if (_stricmp(Block.mName.c_str(), szName) == 0)
            return SWorldEntry{Block.mpData, Block.mnLength};
    }
    return SWorldEntry{};
}

bool CWorldMemoryPack::mfRead(SWorldFileEntries& rEntries, const char* szModel)
{
    return fWorldReadEntries(
        [](void* pPack, const char* szName) { return static_cast<CWorldMemoryPack*>(pPack)->mfEntry(szName); },
        this, szModel, rEntries);
}

std::vector<SWorldPackEntry> fWorldEntriesWith(const SWorldPackDesc& Desc, const std::string& Name,
                                               const TPackBytes& Bytes)
{
    std::vector<SWorldPackEntry> Entries = fWorldPackEntries(Desc);
    for (SWorldPackEntry& Entry : Entries)
    {
        if (Entry.mName == Name)
        {
            Entry.mBytes = Bytes;
            return Entries;
        }
    }
    Entries.push_back({Name, Bytes});
    return Entries;
}

namespace
{
std::vector<std::string> fTexts(EConsoleKind eKind, int nLevel)
{
    std::vector<std::string> Texts;
    for (const THostString& Text : fTestHost().mfConsole().mfTexts(eKind, nLevel))
        Texts.emplace_back(Text.c_str());
    return Texts;
}
}  // namespace

std::vector<std::string> fWorldFatalTexts() { return fTexts(eConsoleFatal, -1); }

std::vector<std::string> fWorldLogTexts(int nLevel) { return fTexts(eConsoleLog, nLevel); }

void CWorldFormatTest::SetUp()
{
    // GoogleTest keeps its trace stack once made: grow it before the mark to
    // the depth of the tests' nested traces.
    {
        SCOPED_TRACE("");
        SCOPED_TRACE("");
        SCOPED_TRACE("");
    }
    fResCacheEmptyAll();
    CHostTest::SetUp();
}

void CWorldFormatTest::TearDown()
{
    fResCacheEmptyAll();
    CHostTest::TearDown();
}
