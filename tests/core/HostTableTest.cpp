// Saving the host's table into gHost and writing the driver's outputs back.
#include <cstring>

#include "Core/HostTable.h"
#include "tests/support/TestHost.h"

namespace
{
// Byte offsets of the words the driver fills in. The order must match the Expected array in the
// output test, which pairs the two by index. 0xB0 lies between them but is not an output, so it
// has to be copied like an input.
constexpr size_t kOutputOffsets[] = {0xA0, 0xA4, 0xA8, 0xAC, 0xB4, 0xB8};
// Neither input nor output: saving must leave the earlier value of this word in gHost.
constexpr size_t kUntouchedOffset = 0x4C;

bool fIsOutputWord(size_t nOffset)
{
    for (size_t nOutput : kOutputOffsets)
        if (nOutput == nOffset)
            return true;
    return false;
}

// Whatever is not excluded counts as input, reserved words too: 47 words - 6 outputs - 1 untouched
// = 40.
bool fIsInputWord(size_t nOffset) { return nOffset != kUntouchedOffset && !fIsOutputWord(nOffset); }

// Every byte different, the reserved words 0x28, 0x30, 0x38, 0x4C and 0xB0 included.
void fFillGarbage(SRenderHostTable& Table, unsigned char nSeed)
{
    auto* p = reinterpret_cast<unsigned char*>(&Table);
    // 37 is odd, so i * 37 does not repeat modulo 256 within 256 steps; the table's 188 bytes
    // therefore all differ, and a word copied to the wrong offset shows.
    for (size_t i = 0; i < sizeof(Table); ++i)
        p[i] = static_cast<unsigned char>(nSeed + i * 37u);
}

uint32_t fWord(const SRenderHostTable& Table, size_t nOffset)
{
    uint32_t nWord;
    // memcpy reads the word whatever the member's type is, without breaking the aliasing rules.
    memcpy(&nWord, reinterpret_cast<const unsigned char*>(&Table) + nOffset, sizeof(nWord));
    return nWord;
}
}  // namespace

TEST(HostTable, FortyInputWordsAndSixOutputWords)
{
    int nInputs = 0;
    for (size_t nOffset = 0; nOffset < sizeof(SRenderHostTable); nOffset += 4)
        nInputs += fIsInputWord(nOffset);
    EXPECT_EQ(sizeof(SRenderHostTable) / 4, 47u);
    EXPECT_EQ(nInputs, 40);
}

TEST(HostTable, SaveCopiesExactlyTheInputsAndLeavesTheHostTableAlone)
{
    SRenderHostTable Table;
    fFillGarbage(Table, 11);
    SRenderHostTable Before = Table;

    // gHost serves this very program's allocations: swap the garbage in
    // and the test host's table out again before anything can allocate.
    SRenderHostTable Live = gHost;
    SRenderHostTable Prior;
    // Seeds 11 and 200 differ by 189 at every offset, so no byte of the old gHost can pass for one
    // from the host's table.
    fFillGarbage(Prior, 200);
    gHost = Prior;
    fHostTableSave(&Table);
    // The result is set aside and checked after the live table is back, since a failing check
    // builds a message and may allocate.
    SRenderHostTable Saved = gHost;
    gHost = Live;

    EXPECT_EQ(memcmp(&Table, &Before, sizeof(Table)), 0) << "the host's table was written";
    for (size_t nOffset = 0; nOffset < sizeof(SRenderHostTable); nOffset += 4)
    {
        // Inputs must come from the host's table; the outputs and the untouched word must still
        // hold what gHost had before.
        uint32_t nExpected = fIsInputWord(nOffset) ? fWord(Table, nOffset) : fWord(Prior, nOffset);
        EXPECT_EQ(fWord(Saved, nOffset), nExpected) << "word at 0x" << std::hex << nOffset;
    }
}

TEST(HostTable, WriteOutputsChangesOnlyTheSixOutputWords)
{
    SRenderHostTable Table;
    fFillGarbage(Table, 3);
    SRenderHostTable Before = Table;
    int nModels = 0, nEffectors = 0;
    void* pModels = nullptr;
    void* pEffectors = nullptr;
    void* Textures[4] = {};
    // A lambda without captures converts to a plain function pointer, which is what the output
    // field takes.
    auto pfIndex = [](const char*) { return 7; };
    SHostTableOutputs Outputs = {pfIndex, &pModels, &nModels, Textures, &pEffectors, &nEffectors};

    fHostTableWriteOutputs(&Table, Outputs);

    const void* Expected[] = {reinterpret_cast<const void*>(Outputs.mpfModelIndexForName),
                              &pModels, &nModels, Textures, &pEffectors, &nEffectors};
    for (size_t nOffset = 0; nOffset < sizeof(SRenderHostTable); nOffset += 4)
    {
        if (fIsOutputWord(nOffset))
            continue;
        EXPECT_EQ(fWord(Table, nOffset), fWord(Before, nOffset)) << "word at 0x" << std::hex << nOffset;
    }
    // Each pointer is compared with a single 4-byte word, so the test relies on 32-bit pointers.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(fWord(Table, kOutputOffsets[i]), reinterpret_cast<uintptr_t>(Expected[i]));
    EXPECT_EQ(Table.mpfModelIndexForName("x"), 7);
}

TEST(HostTable, TestHostIsSavedAndCurrent)
{
    CHost& Host = fTestHost();
    EXPECT_EQ(CHost::mfCurrent(), &Host);
    EXPECT_EQ(gHost.mMemory, &Host.mfMemory());
    EXPECT_EQ(gHost.mConsole, &Host.mfConsole());
    // Equal members show that the table was saved into gHost before the test began, through the
    // same host that is current.
    EXPECT_EQ(gHost.mpfFindVar, Host.mfTable().mpfFindVar);
    EXPECT_EQ(gHost.mpDriverName, Host.mfTable().mpDriverName);
}
