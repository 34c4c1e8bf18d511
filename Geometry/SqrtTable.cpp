/*
 * Fills the square-root table once, taking each root in double precision and keeping only its
 * mantissa.
 */
#include "Geometry/SqrtTable.h"

#include <cmath>

uint32_t gSqrtTable[SQRT_TABLE_SIZE];

namespace
{
bool gbSqrtTableBuilt = false;

uint32_t fRootMantissa(uint32_t nArgumentBits)
{
    float fArgument;
    std::memcpy(&fArgument, &nArgumentBits, sizeof(fArgument));
    const float fRoot = static_cast<float>(std::sqrt(static_cast<double>(fArgument)));
    uint32_t nRootBits;
    std::memcpy(&nRootBits, &fRoot, sizeof(nRootBits));
    // The sign and exponent bits are cleared because FastSqrt ORs its own exponent into the entry.
    return nRootBits & 0x7FFFFF;
}
}  // namespace

void BuildSqrtTable()
{
    if (gbSqrtTableBuilt)
        return;
    gbSqrtTableBuilt = true;
    for (uint32_t i = 0; i < 32768; ++i)
    {
        gSqrtTable[32768 + i] = fRootMantissa((i | 0x3F8000) << 8);
        gSqrtTable[i] = fRootMantissa((i | 0x400000) << 8);
    }
}
