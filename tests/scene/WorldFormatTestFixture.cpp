/*
 * Feeds in-memory packs to the world entry reader and hands back the console's messages as plain
 * strings. A test can swap one entry's bytes, read the pack, then ask for the fatal or log texts.
 * The fixture empties the resource cache on both sides of a test, before the host's own setup and
 * teardown run.
 */
#include "tests/scene/WorldFormatTestFixture.h"

#include <cstring>

#include "Core/ResFile.h"
#include "platform/crt/Crt.h"

bool CWorldMemoryPack::mfRead(SWorldFileEntries& rEntries, const char* szModel)
{
    // The lambda captures nothing; the pack travels as the void pointer and is cast back to its
    // type for each entry lookup.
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
        // The first entry of that name is replaced in place, which keeps the order of the list; a
        // new name goes last.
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
