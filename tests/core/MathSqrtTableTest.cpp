/*
 * Checks a table-driven float square root against roots computed in double. The fixture calls the
 * table builder before each test, and results that must be exact are compared as equal floats or
 * by bit pattern. The table is global, so the test that changes an entry puts the old value back.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "Geometry/SqrtTable.h"

namespace
{
uint32_t fBits(float f)
{
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

float fFromBits(uint32_t n)
{
    float f;
    std::memcpy(&f, &n, sizeof(f));
    return f;
}

class MathSqrtTable : public testing::Test
{
protected:
    void SetUp() override { BuildSqrtTable(); }
};
}  // namespace

TEST_F(MathSqrtTable, KnownValues)
{
    // Zero has index 0, the entry that holds the root of 2, so its result of 0 can't come from the
    // table entry alone.
    struct SCase
    {
        float fIn, fOut;
    } Cases[] = {
        {0.0f, 0.0f}, {1.0f, 1.0f}, {4.0f, 2.0f}, {2.0f, 1.4142135f}, {0.25f, 0.5f},
        {9.0f, 3.0f}, {1e6f, 1000.0f}, {65536.0f, 256.0f}, {0.5f, 0.70710677f},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(FastSqrt(Case.fIn), Case.fOut) << Case.fIn;
    // 1.0f is 0x3F800000; shifted right by 8 and cut to 16 bits this gives index 0x8000, or 32768.
    // Entries hold only the 23 mantissa bits, which are 0 for a root of 1.
    EXPECT_EQ(gSqrtTable[32768], 0u);                           // root of 1
    EXPECT_EQ(gSqrtTable[0], fBits(1.4142135f) & 0x7FFFFF);      // root of 2
}

// Index: the lowest exponent bit and the top 15 mantissa bits; the low 8
// mantissa bits are ignored, and the result is the rounded root of the input
// with those bits cleared, over the whole range of normal floats.
TEST_F(MathSqrtTable, RootOfTruncatedInputForEveryIndex)
{
    const uint32_t Exponents[] = {1, 2, 100, 126, 127, 128, 129, 200, 253, 254};
    int nMismatches = 0;
    for (uint32_t nExponent : Exponents)
    {
        for (uint32_t nIndexBits = 0; nIndexBits < 0x8000; ++nIndexBits)
        {
            // The low byte gets varying bits, 0x25 for index 1, so a root that used them could
            // show up as a mismatch.
            const uint32_t nIn = (nExponent << 23) | (nIndexBits << 8) | ((nIndexBits * 37) & 0xFF);
            const float fTruncated = fFromBits(nIn & ~0xFFu);
            const float fExpected = static_cast<float>(std::sqrt(static_cast<double>(fTruncated)));
            if (fBits(FastSqrt(fFromBits(nIn))) != fBits(fExpected) && ++nMismatches <= 5)
                ADD_FAILURE() << std::hex << "input bits 0x" << nIn;
        }
    }
    EXPECT_EQ(nMismatches, 0);
}

TEST_F(MathSqrtTable, RelativeErrorWithin15Bits)
{
    for (float f = 1e-30f; f < 1e30f; f *= 1.0137f)
    {
        const double dExact = std::sqrt(static_cast<double>(f));
        // Dropping 8 of the 23 mantissa bits lowers the input by less than 1/32768, and the root
        // by about half of that.
        ASSERT_LE(std::fabs(FastSqrt(f) - dExact), dExact * (1.0 / 32768)) << f;
    }
}

TEST_F(MathSqrtTable, LaterBuildsKeepTheTable)
{
    const uint32_t nSaved = gSqrtTable[1234];
    gSqrtTable[1234] = 0x12345;
    BuildSqrtTable();
    EXPECT_EQ(gSqrtTable[1234], 0x12345u);
    gSqrtTable[1234] = nSaved;
}
