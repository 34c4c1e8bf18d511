#include "Core/HostTable.h"

#include <cstring>

SRenderHostTable gHost;

namespace
{
// Byte ranges of the table that are inputs: everything but the untouched
// word at 0x4C and the output words 0xA0..0xAC and 0xB4..0xB8.
struct SInputRange
{
    size_t mnBegin;
    size_t mnEnd;
};

constexpr SInputRange kInputRanges[] = {
    {0x00, offsetof(SRenderHostTable, mUntouched4C)},
    {offsetof(SRenderHostTable, mSecondsPerTick), offsetof(SRenderHostTable, mpfModelIndexForName)},
    {offsetof(SRenderHostTable, mReservedB0), offsetof(SRenderHostTable, mppEffectors)},
};
}  // namespace

void fHostTableSave(const SRenderHostTable* pTable)
{
    const auto* pFrom = reinterpret_cast<const unsigned char*>(pTable);
    auto* pTo = reinterpret_cast<unsigned char*>(&gHost);
    for (const SInputRange& Range : kInputRanges)
        memcpy(pTo + Range.mnBegin, pFrom + Range.mnBegin, Range.mnEnd - Range.mnBegin);
}

void fHostTableWriteOutputs(SRenderHostTable* pTable, const SHostTableOutputs& Outputs)
{
    pTable->mpfModelIndexForName = Outputs.mpfModelIndexForName;
    pTable->mppModels = Outputs.mppModels;
    pTable->mpnModels = Outputs.mpnModels;
    pTable->mpTextures = Outputs.mpTextures;
    pTable->mppEffectors = Outputs.mppEffectors;
    pTable->mpnEffectors = Outputs.mpnEffectors;
}
