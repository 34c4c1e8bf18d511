// Shared helpers of the world-format tests: in-memory packs whose entries sit
// in host blocks of exactly their length (a read past an entry's end is
// caught by the sanitizers), and the console's messages as std::strings.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/World/WorldFileEntries.h"
#include "tests/scene/MemoryPack.h"
#include "tests/support/TestHost.h"
#include "tools/world/BoxRoomWorld.h"
#include "tools/world/WorldPackWriter.h"

constexpr char WORLD_TEST_MODEL[] = "maps/box.zlv";

class CWorldMemoryPack : public CMemoryPack
{
public:
    explicit CWorldMemoryPack(const std::vector<SWorldPackEntry>& Entries) : CMemoryPack(Entries) {}
    bool mfRead(SWorldFileEntries& rEntries, const char* szModel = WORLD_TEST_MODEL);
};

// The entries of a description with one entry's bytes replaced (or added).
std::vector<SWorldPackEntry> fWorldEntriesWith(const SWorldPackDesc& Desc, const std::string& Name,
                                               const TPackBytes& Bytes);

std::vector<std::string> fWorldFatalTexts();
std::vector<std::string> fWorldLogTexts(int nLevel);

// Resets the host and empties the pack cache around each test (the cache
// holds the packs a test opened).
class CWorldFormatTest : public CHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
