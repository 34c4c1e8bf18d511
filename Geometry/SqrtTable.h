// The square-root table and the fast square root built on it.
//
// Entry i (0..32767) holds the 23 mantissa bits of the float root of the
// float with bits (i | 0x400000) << 8 (values 2..4); entry 32768 + i the same
// for bits (i | 0x3F8000) << 8 (values 1..2). The index of an argument is its
// lowest exponent bit and the top 15 bits of its mantissa.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int SQRT_TABLE_SIZE = 65536;

extern uint32_t gSqrtTable[SQRT_TABLE_SIZE];

// Fills gSqrtTable; later calls do nothing.
void BuildSqrtTable();

// Square root of x >= 0 with 15 bits of mantissa resolution (the low 8
// mantissa bits of x are ignored). Needs BuildSqrtTable to have run.
inline float FastSqrt(float x)
{
    uint32_t nBits;
    std::memcpy(&nBits, &x, sizeof(nBits));
    if (nBits == 0)
        return 0.0f;
    const uint32_t nExponent = (((nBits + 0xC0800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
    const uint32_t nRoot = gSqrtTable[(nBits >> 8) & 0xFFFF] | nExponent;
    float fRoot;
    std::memcpy(&fRoot, &nRoot, sizeof(fRoot));
    return fRoot;
}
