// Shared helpers of the motion-format tests: in-memory packs whose entries
// sit in host blocks of exactly their length (a read past an entry's end is
// caught by the sanitizers), and the console's level-3 lines.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Motion/MotionFormatChecks.h"
#include "tests/scene/MemoryPack.h"
#include "tests/support/TestHost.h"
#include "tools/motion/MotionModelDesc.h"

constexpr char MOTION_TEST_MODEL[] = "models/sample.zmd";

class CMotionMemoryPack : public CMemoryPack
{
public:
    explicit CMotionMemoryPack(const std::vector<SMotionPackEntry>& Entries) : CMemoryPack(Entries) {}
    explicit CMotionMemoryPack(const SMotionPackDesc& Desc) : CMotionMemoryPack(fMotionPackEntries(Desc)) {}
    bool mfRead(SMotionFileEntries& rEntries, const char* szModel = MOTION_TEST_MODEL);
};

// The sample model with a second mesh bone (the head, with two skins), a
// joint between the spine and the head with weights on both sides, a vertex
// shared by both, and a distinct value in every field the loader reads.
SMotionModelDesc fMotionRichModel(int nFormat);
SMotionPackDesc fMotionRichDesc(int nFormat);

// The entries of a description with one entry's bytes replaced (or added).
std::vector<SMotionPackEntry> fMotionEntriesWith(const SMotionPackDesc& Desc, const std::string& Name,
                                                 const TPackBytes& Bytes);

// Level-3 lines of the console.
std::vector<std::string> fMotionLogTexts();

// Resets the host and empties the pack cache around each test.
class CMotionFormatTest : public CHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
