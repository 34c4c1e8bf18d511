// The resampler against a direct transcription of its arithmetic (every
// output channel an integer division of its weighted sum): the same bytes
// for whole-number ratios both ways, mixed ratios and odd sizes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ImageResample.h"
#include "Core/ImageResampleEnlargeColumns.h"
#include "Core/ImageResampleEnlargeShares.h"
#include "Core/ImageResampleTaps.h"
#include "Core/ImageResampleWordsWide.h"
#include "tests/support/ResampleReference.h"
#include "tests/support/TestHost.h"

namespace
{
// One axis at a time, as the resampler works: source samples bring nDst
// units each, outputs take nSrc.
std::vector<int> fReferenceAxis(const std::vector<int>& Src, int nDst)
{
    const int nSrc = static_cast<int>(Src.size());
    std::vector<int> Out;
    int nAcc = 0, nAmount = 0;
    for (int v : Src)
    {
        int nLeft = nDst;
        while (nAmount + nLeft >= nSrc)
        {
            const int nMissing = nSrc - nAmount;
            Out.push_back((nAcc + nMissing * v) / nSrc);
            nLeft -= nMissing;
            nAcc = nAmount = 0;
        }
        nAcc += nLeft * v;
        nAmount += nLeft;
    }
    return Out;
}

std::vector<uint8_t> fReference(const std::vector<uint8_t>& Src, int nSrcW, int nSrcH, int nDstW, int nDstH)
{
    std::vector<uint8_t> Rows(static_cast<size_t>(nDstW) * nSrcH * 4), Out(static_cast<size_t>(nDstW) * nDstH * 4);
    for (int y = 0; y < nSrcH; ++y)
        for (int c = 0; c < 4; ++c)
        {
            std::vector<int> Line;
            for (int x = 0; x < nSrcW; ++x)
                Line.push_back(Src[(static_cast<size_t>(y) * nSrcW + x) * 4 + c]);
            const std::vector<int> R = fReferenceAxis(Line, nDstW);
            for (int x = 0; x < nDstW; ++x)
                Rows[(static_cast<size_t>(y) * nDstW + x) * 4 + c] = static_cast<uint8_t>(R[x]);
        }
    for (int x = 0; x < nDstW; ++x)
        for (int c = 0; c < 4; ++c)
        {
            std::vector<int> Column;
            for (int y = 0; y < nSrcH; ++y)
                Column.push_back(Rows[(static_cast<size_t>(y) * nDstW + x) * 4 + c]);
            const std::vector<int> R = fReferenceAxis(Column, nDstH);
            for (int y = 0; y < nDstH; ++y)
                Out[(static_cast<size_t>(y) * nDstW + x) * 4 + c] = static_cast<uint8_t>(R[y]);
        }
    return Out;
}

std::vector<uint8_t> fNoise(size_t nSize, uint32_t nSeed)
{
    std::vector<uint8_t> Bytes(nSize);
    for (auto& b : Bytes)
    {
        nSeed = nSeed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(nSeed >> 24);
    }
    return Bytes;
}

// A resampling checked against its per-pixel sums, over random source bytes
// (seeded from the case) or every byte 255: the largest sums.
struct SResampleCase
{
    int nSrcW, nSrcH, nDstW, nDstH;
    bool bSaturated;
};

using TCaseSeed = uint32_t (*)(const SResampleCase&);

// Each case's output against fReferencePerPixel; the bytes past it stay as
// they were.
template <size_t N>
void fExpectPerPixelSums(const SResampleCase (&aCases)[N], TCaseSeed fSeed, const char* szLanes)
{
    CLeakCheck Leaks;
    constexpr size_t GUARD_SIZE = 16;
    for (const SResampleCase& Case : aCases)
    {
        SCOPED_TRACE(testing::Message() << Case.nSrcW << "x" << Case.nSrcH << " to " << Case.nDstW << "x"
                                        << Case.nDstH << (Case.bSaturated ? " saturated, " : ", ") << szLanes);
        const size_t nSrcSize = static_cast<size_t>(Case.nSrcW) * Case.nSrcH * 4;
        const std::vector<uint8_t> Src =
            Case.bSaturated ? std::vector<uint8_t>(nSrcSize, 255) : fNoise(nSrcSize, fSeed(Case));
        const size_t nDstSize = static_cast<size_t>(Case.nDstW) * Case.nDstH * 4;
        std::vector<uint8_t> Dst(nDstSize + GUARD_SIZE, 0xCD);
        txImgResample(Dst.data(), Case.nDstW, Case.nDstH, Src.data(), Case.nSrcW, Case.nSrcH);
        std::vector<uint8_t> Expected = fReferencePerPixel(Src, Case.nSrcW, Case.nSrcH, Case.nDstW, Case.nDstH);
        Expected.resize(nDstSize + GUARD_SIZE, 0xCD);
        EXPECT_EQ(Dst, Expected);
    }
}

// Body(lanes' name) with the wide lanes, where the processor has them, and
// with the narrow ones; the switch is restored.
template <typename TBody>
void fInBothLanes(const TBody& Body)
{
    const bool bWide = gResampleWideLanes;
    for (const bool bLanes : {true, false})
    {
        gResampleWideLanes = bLanes && bWide;
        Body(bLanes ? "wide lanes" : "narrow lanes");
    }
    gResampleWideLanes = bWide;
}
}  // namespace

TEST(ImageResampleExact, EqualsTheDivisionOfEveryWeightedSum)
{
    CLeakCheck Leaks;
    struct SCase
    {
        int nSrcW, nSrcH, nDstW, nDstH;
    };
    const SCase kCases[] = {
        {256, 256, 128, 128}, {64, 64, 16, 16},  {64, 32, 256, 128}, {48, 48, 16, 16},   // whole ratios
        {20, 12, 60, 36},     {300, 4, 1, 1},    {7, 5, 7, 5},        {8, 8, 4, 32},      // k = 1, mixed ways
        {37, 23, 16, 64},     {100, 75, 64, 64}, {5, 3, 13, 11},      {64, 64, 48, 40},   // no whole ratio
        {513, 2, 2, 513},     {1, 1, 9, 3},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(testing::Message() << Case.nSrcW << "x" << Case.nSrcH << " to " << Case.nDstW << "x"
                                        << Case.nDstH);
        const std::vector<uint8_t> Src =
            fNoise(static_cast<size_t>(Case.nSrcW) * Case.nSrcH * 4, static_cast<uint32_t>(Case.nSrcW * 31 + Case.nDstH));
        std::vector<uint8_t> Dst(static_cast<size_t>(Case.nDstW) * Case.nDstH * 4, 0xCD);
        txImgResample(Dst.data(), Case.nDstW, Case.nDstH, Src.data(), Case.nSrcW, Case.nSrcH);
        EXPECT_EQ(Dst, fReference(Src, Case.nSrcW, Case.nSrcH, Case.nDstW, Case.nDstH));
    }
}

// Larger sides without a whole ratio, up to the widest row the lane path
// takes and past it, and sides of which only one has a whole ratio, against
// the division of every weighted sum.
TEST(ImageResampleExact, LargeSidesWithoutAWholeRatio)
{
    CLeakCheck Leaks;
    struct SCase
    {
        int nSrcW, nSrcH, nDstW, nDstH;
    };
    const SCase kCases[] = {
        {256, 256, 200, 200}, {255, 257, 256, 255}, {4096, 2, 4095, 3}, {3, 4096, 2, 1000}, {4097, 2, 3000, 1},
        {64, 40, 48, 20},     {30, 7, 60, 5},  // one side whole, the other not
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(testing::Message() << Case.nSrcW << "x" << Case.nSrcH << " to " << Case.nDstW << "x"
                                        << Case.nDstH);
        const std::vector<uint8_t> Src = fNoise(static_cast<size_t>(Case.nSrcW) * Case.nSrcH * 4, 77u);
        std::vector<uint8_t> Dst(static_cast<size_t>(Case.nDstW) * Case.nDstH * 4, 0xCD);
        txImgResample(Dst.data(), Case.nDstW, Case.nDstH, Src.data(), Case.nSrcW, Case.nSrcH);
        EXPECT_EQ(Dst, fReference(Src, Case.nSrcW, Case.nSrcH, Case.nDstW, Case.nDstH));
    }
}

// Sums that are whole multiples of the source length: a flat row (or
// column) keeps its value at every length, down to one below and up to one
// above the source's.
TEST(ImageResampleExact, FlatLinesKeepTheirValueAtEveryLength)
{
    CLeakCheck Leaks;
    const uint8_t kPixel[4] = {255, 1, 128, 37};
    for (int nSrc = 2; nSrc <= 300; ++nSrc)
        for (const int nDst : {nSrc - 1, nSrc + 1})
        {
            SCOPED_TRACE(testing::Message() << nSrc << " to " << nDst);
            std::vector<uint8_t> Src;
            for (int i = 0; i < nSrc; ++i)
                Src.insert(Src.end(), kPixel, kPixel + 4);
            std::vector<uint8_t> Expected;
            for (int i = 0; i < nDst; ++i)
                Expected.insert(Expected.end(), kPixel, kPixel + 4);
            std::vector<uint8_t> Row(Expected.size(), 0xCD), Column(Expected.size(), 0xCD);
            txImgResample(Row.data(), nDst, 1, Src.data(), nSrc, 1);
            txImgResample(Column.data(), 1, nDst, Src.data(), 1, nSrc);
            ASSERT_EQ(Row, Expected);
            ASSERT_EQ(Column, Expected);
        }
}

namespace
{
// Random images and saturated ones at ratios whole and not, up and down,
// each axis on its own and both, odd sizes, many taps, and sources on both
// sides of 257 (the largest side whose weighted sums of bytes fit 16 bits),
// before and after dividing each axis by the gcd of its sides, up to 4096
// after it.
void fCheckEveryPixel(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {256, 256, 200, 200, false}, {256, 48, 200, 48, false}, {48, 256, 48, 200, false},  // down, each axis
        {200, 40, 256, 40, false},   {40, 200, 40, 256, false}, {200, 200, 256, 256, false}, // up, each axis
        {37, 23, 29, 13, false},     {5, 9, 3, 7, false},       {3, 5, 7, 11, false},        // odd sizes
        {257, 9, 3, 2, false},       {250, 257, 7, 5, false},   {255, 3, 1, 2, false},       // many taps
        {128, 96, 64, 40, false},    {96, 128, 40, 64, false},  {64, 64, 32, 128, false},    // whole and not
        {257, 257, 255, 129, false}, {258, 31, 200, 17, false}, {31, 258, 17, 200, false},   // the 16-bit limit
        {257, 20, 131, 9, true},     {20, 257, 9, 131, true},   {258, 20, 131, 9, true},     // largest sums
        {33, 17, 12, 10, true},
        // Sources past 257 whose sides share a factor with the outputs'.
        {512, 512, 400, 400, false}, {300, 24, 200, 10, false},  {24, 300, 10, 200, false},
        {512, 40, 384, 25, true},    {40, 512, 25, 384, true},   {300, 300, 250, 180, true},
        {600, 18, 514, 6, false},    {18, 600, 6, 514, true},    {514, 514, 257, 771, false},
        // Sources whose sides over that gcd are still past 257: sums past
        // 16 bits, down and up, one axis or both, up to 4096 over the gcd.
        {512, 512, 401, 401, false}, {300, 300, 299, 299, false}, {299, 300, 300, 301, false},
        {300, 20, 299, 7, true},     {20, 300, 7, 299, true},     {512, 300, 401, 299, true},
        {1021, 24, 1000, 10, false}, {24, 1021, 10, 1000, true},  {263, 263, 1000, 701, false},
        {4096, 2, 3, 1, true},       {2, 4096, 1, 3, true},       {4095, 3, 7, 2, false},
        {258, 9, 5, 257, false},     {9, 258, 257, 5, true},      {1000, 6, 999, 1001, true},
        {523, 7, 300, 5, false},     {7, 523, 5, 300, true},
        // Both sides reduced by 3 or 4, and by 3 and 8.
        {48, 36, 16, 12, false},     {64, 48, 16, 12, true},     {1200, 12, 300, 3, false},
        {48, 64, 16, 8, false},
        // Enlargements by no whole ratio, whose outputs inside one source
        // sample are that sample: sums in 16-bit lanes and in 32-bit ones.
        {256, 256, 600, 600, false}, {37, 29, 101, 61, false},   {300, 300, 599, 599, false},
        {300, 9, 599, 20, false},    {9, 300, 20, 599, false},
    };
    fExpectPerPixelSums(
        kCases,
        [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 7 + c.nSrcH * 3 + c.nDstW); },
        szLanes);
}
}  // namespace

TEST(ImageResampleExact, EveryPixelEqualsItsOwnWeightedSums) { fCheckEveryPixel("default lanes"); }

// The same through the narrow lanes where the processor has the wide ones.
TEST(ImageResampleExact, NarrowLanesGiveTheSameBytes)
{
    const bool bWide = gResampleWideLanes;
    gResampleWideLanes = false;
    fCheckEveryPixel("narrow lanes");
    gResampleWideLanes = bWide;
}

namespace
{
// Whole reductions by 4 or more on a side (each output the floored sum of a
// block), with the other side reduced, kept, enlarged, odd output widths
// and the largest blocks, random and saturated.
void fCheckWholeReductions(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {256, 256, 32, 32, false}, {320, 320, 64, 64, false}, {35, 14, 7, 2, false},   // by 8, 5, 5 and 7
        {45, 20, 9, 4, false},     {66, 35, 11, 5, true},     {77, 9, 7, 1, false},    // odd widths
        {7, 40, 7, 8, false},      {40, 6, 8, 6, false},      {45, 6, 9, 6, true},     // one side kept
        {5, 40, 15, 8, false},     {45, 5, 9, 15, false},     {6, 35, 18, 7, true},    // one side enlarged
        {256, 256, 1, 1, true},    {1280, 256, 5, 1, true},   {255, 510, 1, 2, true},  // blocks of 256 and 255
        {512, 12, 2, 2, false},    {24, 1536, 4, 6, false},   {250, 250, 50, 10, false},
        {28, 24, 4, 6, false},     {44, 21, 11, 3, false},    {21, 8, 3, 2, true},     // rows by 7 and 4
    };
    fExpectPerPixelSums(
        kCases,
        [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 5 + c.nSrcH * 11 + c.nDstH); },
        szLanes);
}
}  // namespace

TEST(ImageResampleExact, WholeReductionsEqualTheirBlockSums) { fInBothLanes(fCheckWholeReductions); }

namespace
{
// Enlargements (no side shrinks, not both whole), each output a copy or a
// blend of two samples per axis: sides whose weight pairs fit bytes (a
// power of two or not, signed bytes or not) and past them, one axis whole
// or equal, one row or column, ratios just above one, saturated images,
// sides near 257 and up to the largest reduced side the blends take and
// past it, a side past the pairs twice over (an output of half weights set
// right in each), and the general path's share of them (ratios below 1.8 of
// sides past 127, rows narrower than 8).
void fCheckEnlargements(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {256, 64, 600, 150, false},  {75, 40, 128, 97, false},   {127, 5, 255, 7, true},      // pairs of weights
        {300, 30, 599, 61, false},   {129, 130, 257, 259, false}, {200, 3, 333, 5, false},    // past them
        {40, 30, 120, 71, false},    {30, 40, 71, 120, true},    {50, 20, 50, 47, false},     // whole or equal
        {20, 50, 47, 50, false},     {1, 7, 3, 10, false},       {7, 1, 10, 4, false},        // one row or column
        {1, 3, 1, 8, true},          {5, 1, 13, 1, false},       {3, 2, 7, 5, false},         // narrower than 8
        {300, 5, 301, 8, false},     {9, 9, 10, 10, false},      {1000, 3, 1001, 4, true},    // just above one
        {256, 20, 600, 47, true},    {300, 9, 599, 20, true},    {75, 13, 128, 29, true},     // largest sums
        {257, 257, 600, 515, false}, {258, 3, 515, 7, true},     {255, 7, 257, 9, false},     // near 257
        {2, 2, 3, 3, false},         {4096, 2, 4097, 3, false},  {16383, 1, 16384, 2, true},  // halves, large
        {16384, 1, 16385, 2, false},
        {128, 5, 257, 7, true},      {250, 7, 501, 9, true},     {9, 128, 20, 257, false},    // pairs past 127
        {9, 250, 20, 501, true},     {201, 6, 401, 11, false},   {250, 7, 301, 9, true},
        {9, 250, 20, 301, true},     {201, 6, 401, 5, false},
        {600, 4, 1198, 7, false},    {5, 600, 7, 1198, false},  // two half weights of a side past the pairs
    };
    fExpectPerPixelSums(
        kCases,
        [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 5 + c.nSrcH * 11 + c.nDstH); },
        szLanes);
}

// A line of zero pixels but one, enlarged along the row and along the
// column: the outputs that blend that pixel with its zero neighbour weigh
// it to a quotient just below a whole number (the step up, 238 x 21 / 1000
// = 4.998) or just above one (the step down), where a product rounded to
// 16 bits lands on the wrong side.
void fCheckSteps()
{
    CLeakCheck Leaks;
    struct SCase
    {
        int nSrc, nDst, nStepAt, nValue;
    };
    const SCase kCases[] = {
        {1000, 1001, 20, 238}, {1000, 1001, 21, 238}, {3000, 3001, 62, 238},
        {3000, 3001, 63, 238}, {4095, 4097, 8, 227},  {4095, 4097, 9, 227},
        {274, 547, 11, 249},   {274, 547, 10, 249},   {274, 551, 94, 249},   // enlarged by about 2
        {274, 551, 95, 249},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(testing::Message() << Case.nSrc << " to " << Case.nDst << ", " << Case.nValue << " at "
                                        << Case.nStepAt);
        std::vector<uint8_t> Src(static_cast<size_t>(Case.nSrc) * 4, 0);
        memset(&Src[static_cast<size_t>(Case.nStepAt) * 4], Case.nValue, 4);
        std::vector<uint8_t> Row(static_cast<size_t>(Case.nDst) * 4, 0xCD), Column(Row);
        txImgResample(Row.data(), Case.nDst, 1, Src.data(), Case.nSrc, 1);
        txImgResample(Column.data(), 1, Case.nDst, Src.data(), 1, Case.nSrc);
        EXPECT_EQ(Row, fReferencePerPixel(Src, Case.nSrc, 1, Case.nDst, 1));
        EXPECT_EQ(Column, fReferencePerPixel(Src, 1, Case.nSrc, 1, Case.nDst));
    }
}

// Pixels alternating 0 and 255, each channel the other way from the one
// before, enlarged along the rows and the columns: every blend of two
// samples takes a difference of 255 or -255, whose shares reach 127 and
// -128 (the half of an even side), over sides past the pairs of weights
// (odd and even) and within them.
void fCheckLargestDifferences()
{
    CLeakCheck Leaks;
    struct SCase
    {
        int nSrc, nDst;
    };
    const SCase kCases[] = {{300, 599}, {258, 517}, {600, 1198}, {256, 600}, {128, 257}};
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(testing::Message() << Case.nSrc << " to " << Case.nDst);
        std::vector<uint8_t> Src(static_cast<size_t>(Case.nSrc) * 2 * 4);
        for (size_t i = 0; i < Src.size(); ++i)
            Src[i] = (i / 4 + i % 4 + i / (static_cast<size_t>(Case.nSrc) * 4)) % 2 ? 255 : 0;
        std::vector<uint8_t> Rows(static_cast<size_t>(Case.nDst) * 3 * 4, 0xCD), Columns(Rows);
        txImgResample(Rows.data(), Case.nDst, 3, Src.data(), Case.nSrc, 2);
        txImgResample(Columns.data(), 3, Case.nDst, Src.data(), 2, Case.nSrc);
        EXPECT_EQ(Rows, fReferencePerPixel(Src, Case.nSrc, 2, Case.nDst, 3));
        EXPECT_EQ(Columns, fReferencePerPixel(Src, 2, Case.nSrc, 3, Case.nDst));
    }
}
}  // namespace

TEST(ImageResampleExact, EnlargementsEqualTheirWeightedSums)
{
    fCheckEnlargements("default lanes");
    fCheckSteps();
    fCheckLargestDifferences();
}

TEST(ImageResampleExact, EnlargementsInNarrowLanesGiveTheSameBytes)
{
    const bool bWide = gResampleWideLanes;
    gResampleWideLanes = false;
    fCheckEnlargements("narrow lanes");
    fCheckSteps();
    fCheckLargestDifferences();
    gResampleWideLanes = bWide;
}

namespace
{
// Enlargements into a destination at every place of a pixel in 32 bytes,
// and off a pixel's place: rows a whole number of 32 bytes long or not,
// one or two blocks of 32 bytes long, blends of pairs of weights and of
// shares, rows narrower than 8 pixels; the bytes around the output stay as
// they were.
void fCheckDestinationPlaces(const char* szLanes)
{
    struct SCase
    {
        int nSrcW, nSrcH, nDstW, nDstH;
    };
    const SCase kCases[] = {
        {16, 6, 40, 15}, {24, 7, 56, 19}, {12, 5, 29, 11}, {300, 3, 599, 7}, {3, 2, 7, 5}, {2, 3, 5, 8},
        {8, 3, 8, 7},    {12, 5, 16, 11},
    };
    CLeakCheck Leaks;
    constexpr size_t GUARD_SIZE = 64;
    for (const SCase& Case : kCases)
        for (size_t nPlace : {0, 4, 8, 12, 16, 20, 24, 28, 1, 2, 3, 30})
        {
            SCOPED_TRACE(testing::Message() << Case.nSrcW << "x" << Case.nSrcH << " to " << Case.nDstW << "x"
                                            << Case.nDstH << " at byte " << nPlace << ", " << szLanes);
            const std::vector<uint8_t> Src =
                fNoise(static_cast<size_t>(Case.nSrcW) * Case.nSrcH * 4, static_cast<uint32_t>(Case.nDstW + nPlace));
            const size_t nDstSize = static_cast<size_t>(Case.nDstW) * Case.nDstH * 4;
            std::vector<uint8_t> Block(nDstSize + 2 * GUARD_SIZE, 0xCD);
            const size_t nAt = GUARD_SIZE - reinterpret_cast<uintptr_t>(Block.data()) % 32 + nPlace;
            txImgResample(Block.data() + nAt, Case.nDstW, Case.nDstH, Src.data(), Case.nSrcW, Case.nSrcH);
            std::vector<uint8_t> Expected(Block.size(), 0xCD);
            const std::vector<uint8_t> Pixels =
                fReferencePerPixel(Src, Case.nSrcW, Case.nSrcH, Case.nDstW, Case.nDstH);
            std::copy(Pixels.begin(), Pixels.end(), Expected.begin() + static_cast<std::ptrdiff_t>(nAt));
            EXPECT_EQ(Block, Expected);
        }
}
}  // namespace

TEST(ImageResampleExact, EnlargementsAtEveryDestinationPlace) { fInBothLanes(fCheckDestinationPlaces); }

namespace
{
// Rows of sources past 257 (32-bit sums) blended four outputs at a time,
// mixed with outputs of three samples, and enlarged rows (outputs of one
// sample among them) over shrinking columns; rows of 16-bit sums four
// outputs at a time likewise, divided by a shift or not, rows of 8 and 9
// pixels (the window of eight at both ends).
void fCheckRowBlends(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {300, 12, 299, 5, false},  {301, 9, 300, 4, true},    {1000, 6, 999, 5, false},  // two samples
        {512, 8, 401, 3, false},   {600, 7, 514, 2, true},    {523, 5, 300, 3, false},   // and three
        {300, 20, 599, 7, false},  {263, 40, 1000, 17, false}, {258, 9, 300, 4, true},   // enlarged rows
        {4096, 3, 4095, 2, false}, {2999, 4, 3000, 3, false},
        {100, 9, 61, 4, false},    {255, 6, 254, 5, true},    {256, 6, 200, 5, true},    // 16-bit sums
        {9, 30, 7, 5, false},      {8, 5, 7, 3, false},       {60, 20, 97, 7, false},
    };
    fExpectPerPixelSums(
        kCases, [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 3 + c.nDstW); }, szLanes);
}
}  // namespace

TEST(ImageResampleExact, RowBlendsEqualTheirWeightedSums) { fInBothLanes(fCheckRowBlends); }

namespace
{
// Enlargements to the next power of two, as the texture loaders make them,
// and rows enlarged by ratios just above one: every output a blend of two
// adjacent samples, eight outputs spanning nine pixels, the last output a
// copy of the row's last pixel past the first eight of its window; rows of
// nine pixels (the least such window) and of eight; divided by a shift, a
// product, a product and a shift, and past the signed weights.
void fCheckRoundUps(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {96, 7, 128, 10, false},  {180, 5, 256, 8, false}, {250, 6, 256, 9, false},   // the loaders' round-ups
        {130, 5, 256, 9, false},  {300, 4, 512, 7, false}, {250, 6, 256, 9, true},
        {6, 250, 9, 256, false},  {5, 130, 8, 256, true},
        {127, 3, 128, 4, false},  {100, 3, 101, 4, true},  {61, 4, 64, 5, false},     // just above one
        {9, 3, 10, 4, false},     {9, 2, 16, 3, true},     {8, 3, 9, 4, false},       // nine pixels, eight
        {17, 2, 18, 3, false},    {26, 3, 27, 4, false},   {200, 3, 202, 4, false},
        {129, 3, 130, 4, false},  {255, 2, 256, 3, true},  {131, 3, 257, 4, false},   // past the signed weights
    };
    fExpectPerPixelSums(
        kCases, [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 7 + c.nDstW * 3 + c.nSrcH); },
        szLanes);
}
}  // namespace

TEST(ImageResampleExact, RoundUpsEqualTheirWeightedSums) { fInBothLanes(fCheckRoundUps); }

namespace
{
// Body(w0, w1, side) for every pair of weights of the sides 2 to 520 and
// some far past, until a check fails.
template <typename TBody>
void fForEachWeightPair(const TBody& Body)
{
    std::vector<int> Sides;
    for (int n = 2; n <= 520; ++n)
        Sides.push_back(n);
    for (const int n : {1021, 2048, 4095, 4096})
        Sides.push_back(n);
    for (const int nSide : Sides)
        for (int nWeight0 = 1; nWeight0 < nSide; ++nWeight0)
        {
            Body(nWeight0, nSide - nWeight0, nSide);
            if (testing::Test::HasFailure())
                return;
        }
}

// Body(d, base byte, floored sum) for every difference d of two bytes: the
// base (0, or 255 below 0) and base + d, the two weighed as the blend's
// mnBase puts them.
template <typename TBody>
void fForEachDifference(const SResampleBlend& Blend, int nWeight0, int nWeight1, int nSide, const TBody& Body)
{
    for (int d = -255; d <= 255; ++d)
    {
        const int nBase = d < 0 ? 255 : 0, nOther = nBase + d;
        const int p = Blend.mnBase == 0 ? nBase : nOther, q = Blend.mnBase == 0 ? nOther : nBase;
        Body(d, nBase, (nWeight0 * p + nWeight1 * q) / nSide);
    }
}
}  // namespace

// The blend factors against the floored weighted sum, for every pair of
// weights of the sides up to 520 and some far past, and every difference of
// two bytes; every pair but the halves of a side has them.
TEST(ImageResampleExact, BlendFactorsGiveTheFlooredSum)
{
    fForEachWeightPair([](int nWeight0, int nWeight1, int nSide) {
        SResampleBlend Blend;
        if (!fFindResampleBlend(nWeight0, nWeight1, nSide, Blend))
        {
            ASSERT_EQ(2 * nWeight0, nSide) << nWeight0 << " + " << nWeight1;
            return;
        }
        ASSERT_LT(Blend.mnPositive, 32768);
        ASSERT_LT(Blend.mnNegative, 32768);
        fForEachDifference(Blend, nWeight0, nWeight1, nSide, [&](int d, int nBase, int nExpected) {
            const int m = d < 0 ? Blend.mnNegative : Blend.mnPositive;
            // The high half of a 16-bit product, as the lanes take it.
            EXPECT_EQ(nBase + ((d * m) >> 16), nExpected) << nWeight0 << " + " << nWeight1 << ", d = " << d;
        });
    });
}

namespace
{
// Blends in the narrow lanes: rows of quads of four blends whose first
// samples follow one another, on their first sample and on their second, a
// quad of both, a last quad ending on the row's last pixel, blends alone
// among outputs of three samples or of two without factors (the halves of
// a side), 16-bit sums divided by no shift and 32-bit ones; columns of
// blends of both kinds and of two samples divided by a shift.
void fCheckNarrowBlends(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {9, 7, 8, 7, false},      {13, 6, 12, 3, true},     {300, 5, 299, 5, false},   // runs, both samples
        {258, 5, 256, 5, false},  {1000, 3, 999, 3, true},  {301, 4, 300, 9, false},
        {6, 5, 4, 5, false},      {12, 5, 10, 4, false},    {100, 6, 61, 6, false},    // blends alone
        {523, 4, 300, 4, false},  {600, 3, 514, 3, true},
        {5, 300, 5, 299, false},  {4, 9, 4, 8, true},       {4, 256, 4, 200, false},   // columns
        {3, 12, 3, 10, false},
    };
    fExpectPerPixelSums(
        kCases, [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 5 + c.nDstH); }, szLanes);
}
}  // namespace

TEST(ImageResampleExact, NarrowBlendsEqualTheirWeightedSums) { fInBothLanes(fCheckNarrowBlends); }

namespace
{
// Halves (an output weighing its two samples alike: their mean) in rows and
// columns, of 16-bit sums divided by no shift and of 32-bit ones, with axes
// alike and not; runs broken in the row's middle and following on; output
// rows whose last pixels are one, two or three past a whole quad.
void fCheckHalvesAndRowEnds(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {12, 12, 10, 10, false},   {12, 12, 10, 10, true},    // halves of 6, both axes alike
        {600, 8, 598, 6, false},   {8, 600, 6, 598, true},    // halves of 300, rows, then columns
        {300, 12, 299, 10, false}, {302, 10, 298, 9, false},  // runs, halves of 6 in the columns
        {301, 9, 297, 8, false},   {9, 301, 8, 297, false},   // last pixels one past a quad
    };
    fExpectPerPixelSums(
        kCases, [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 11 + c.nDstH * 3); }, szLanes);
}
}  // namespace

TEST(ImageResampleExact, HalvesAndRowEndsEqualTheirWeightedSums) { fInBothLanes(fCheckHalvesAndRowEnds); }

namespace
{
// Pairs of the narrow row step (sides over the gcd powers of two): two
// outputs one sample apart of two and two or three samples, two apart of
// two or three and two; a pair ending on the row's last pixel, an odd last
// output left alone, axes alike and not.
void fCheckNarrowPairs(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {256, 3, 200, 3, false}, {256, 4, 200, 2, true},  {32, 5, 25, 5, false},  // every kind, odd last output
        {8, 4, 6, 4, false},     {8, 3, 6, 3, true},      {16, 4, 10, 4, false},  // ending on the last pixel
        {256, 3, 129, 3, false}, {64, 64, 50, 50, false}, {8, 8, 6, 6, false},    // alike
        {256, 9, 200, 7, false},
    };
    fExpectPerPixelSums(
        kCases, [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcW * 7 + c.nDstW * 3 + c.nDstH); },
        szLanes);
}
}  // namespace

TEST(ImageResampleExact, NarrowPairsEqualTheirWeightedSums) { fInBothLanes(fCheckNarrowPairs); }

// The narrow lanes take of the high halves of both factors the larger: the
// factor for negative differences is never above the one for positive
// ones, and the larger half is the floored sum for every difference.
TEST(ImageResampleExact, BlendsTakeTheLargerOfBothHalves)
{
    fForEachWeightPair([](int nWeight0, int nWeight1, int nSide) {
        SResampleBlend Blend;
        if (!fFindResampleBlend(nWeight0, nWeight1, nSide, Blend))
            return;
        ASSERT_LE(Blend.mnNegative, Blend.mnPositive) << nWeight0 << " + " << nWeight1;
        fForEachDifference(Blend, nWeight0, nWeight1, nSide, [&](int d, int nBase, int nExpected) {
            EXPECT_EQ(nBase + std::max((d * Blend.mnPositive) >> 16, (d * Blend.mnNegative) >> 16), nExpected)
                << nWeight0 << " + " << nWeight1 << ", d = " << d;
        });
    });
}

namespace
{
// floor(d w / S) of every difference d of two bytes by a share of weight w
// of side S, as the lanes take it: the larger high half of both products,
// set right by the remainder for the corrected kind.
void fExpectShareFloors(const SEnlargeShare& Share, int nWeight, int nSide)
{
    ASSERT_EQ(Share.mnWeight, nWeight);
    ASSERT_EQ(Share.mnNegative != Share.mnMultiplier, Share.mnKind == SHARE_SIGNED) << nWeight << " of " << nSide;
    ASSERT_LE(Share.mnNegative, Share.mnMultiplier);
    ASSERT_GE(Share.mnNegative, 0);
    ASSERT_LT(Share.mnMultiplier, 32768);
    for (int d = -255; d <= 255; ++d)
    {
        const int nProduct = d * nWeight;
        const int nExpected = nProduct / nSide - (nProduct % nSide < 0 ? 1 : 0);
        int t = std::max((d * Share.mnMultiplier) >> 16, (d * Share.mnNegative) >> 16);
        if (Share.mnKind == SHARE_CORRECTED)
        {
            const int r = nProduct - t * nSide;
            t += (r >= nSide ? 1 : 0) - (r < 0 ? 1 : 0);
        }
        ASSERT_EQ(t, nExpected) << nWeight << " of " << nSide << ", d = " << d;
    }
}
}  // namespace

// The enlarging blends' shares against the floored share of every difference
// of two bytes, for every weight of the sides 2 to 600 and some far past, up
// to the largest: exact or signed for all but the half of an even side, the
// larger high half of the 16-bit products (with the remainder's correction
// for that half) giving floor(d w / S).
TEST(ImageResampleExact, EnlargeSharesGiveTheFlooredShare)
{
    std::vector<int> Sides;
    for (int n = 2; n <= 600; ++n)
        Sides.push_back(n);
    for (const int n : {1021, 2048, 4095, 4096, 9973, 16383})
        Sides.push_back(n);
    for (const int nSide : Sides)
        for (int nWeight = 1; 2 * nWeight <= nSide; ++nWeight)
        {
            SEnlargeShare Share;
            fEnlargeShare(nWeight, nSide, Share);
            ASSERT_EQ(Share.mnKind == SHARE_CORRECTED, 2 * nWeight == nSide) << nWeight << " of " << nSide;
            ASSERT_NO_FATAL_FAILURE(fExpectShareFloors(Share, nWeight, nSide));
        }
}

namespace
{
// Enlarged columns over every weight of their reduced side, by random and
// by saturated bytes (the largest sums): sides whose reduced weights k / m
// divide by one factor (m a power of two up to 128, or 3, 5, 6, 7, 9, ...),
// by a factor and a shift (m up to 127) or take the share (m past 128: of
// one factor, or of one for each sign), sides up to 255 among them, which
// took the byte pairs whole before.
void fCheckColumnBlends(const char* szLanes)
{
    const SResampleCase kCases[] = {
        {9, 300, 20, 599, false}, {9, 300, 20, 599, true},  // m 2 to 150, and 300
        {10, 127, 21, 255, false}, {10, 127, 21, 255, true}, // m 127
        {9, 129, 20, 259, false}, {9, 129, 20, 259, true},  // m 3, 43 and 129
        {9, 384, 20, 769, false}, {9, 384, 20, 769, true},  // m 128 and 3 times 128
        {9, 255, 20, 511, false}, {9, 255, 20, 511, true},  // m 3, 5, 15, 17, 51, 85, 255
        {12, 256, 20, 600, true},                           // a side of a power of two
    };
    fExpectPerPixelSums(
        kCases, [](const SResampleCase& c) { return static_cast<uint32_t>(c.nSrcH * 7 + c.nDstH); }, szLanes);
}
}  // namespace

TEST(ImageResampleExact, ColumnBlendsEqualTheirWeightedSums) { fInBothLanes(fCheckColumnBlends); }

// The column blends' factors against the quotient of every sum of a byte
// pair weighted by k and m - k, for every divisor m they take.
TEST(ImageResampleExact, ColumnDivisorsGiveTheQuotientOfEverySum)
{
    for (int m = 2; m <= ENLARGE_COLUMN_PAIR_MAX_SIDE; ++m)
    {
        int nMagic = 0, nShift = -1;
        fColumnDivisor(m, nMagic, nShift);
        ASSERT_GT(nMagic, 0) << m;
        ASSERT_LT(nMagic, 65536) << m;
        ASSERT_GE(nShift, 0) << m;
        ASSERT_LT(nShift, 16) << m;
        for (uint32_t n = 0; n <= 255u * m; ++n)
            ASSERT_EQ(((n * uint32_t(nMagic)) >> 16) >> nShift, n / uint32_t(m)) << n << " / " << m;
    }
}


// The shares of a whole side at once, their gcds by the side's divisors and
// their ceilings walked from weight to weight: every gcd that of Euclid's
// remainders, every share the floored share of every difference, the same
// kind as the share found alone and of the factors first in the order of
// choice that serve, for the sides 1 to 640 and some far
// past (primes, powers of two, squares, many divisors), up to the largest.
TEST(ImageResampleExact, SharesOfAWholeSideGiveTheFlooredShare)
{
    std::vector<int> Sides;
    for (int n = 1; n <= 640; ++n)
        Sides.push_back(n);
    for (const int n : {1021, 2048, 3969, 4096, 5040, 9973, 10080, 15120, 16129, 16383})
        Sides.push_back(n);
    for (const int nSide : Sides)
    {
        std::vector<int> Gcds(static_cast<size_t>(nSide) + 1, -1);
        fGcdsOfSide(nSide, nSide + 1, Gcds.data());
        for (int w = 0; w <= nSide; ++w)
        {
            int a = w, b = nSide;
            while (a)
            {
                const int t = b % a;
                b = a;
                a = t;
            }
            ASSERT_EQ(Gcds[static_cast<size_t>(w)], b) << "gcd(" << w << ", " << nSide << ")";
        }
        if (nSide < 2)
            continue;
        std::vector<SEnlargeShare> Shares(static_cast<size_t>(nSide / 2) + 1);
        fEnlargeShares(nSide, Gcds.data(), Shares.data());
        ASSERT_EQ(Shares[0].mnWeight, 0);
        for (int w = 1; 2 * w <= nSide; ++w)
        {
            const SEnlargeShare& Share = Shares[static_cast<size_t>(w)];
            ASSERT_NO_FATAL_FAILURE(fExpectShareFloors(Share, w, nSide));
            SEnlargeShare Alone;
            fEnlargeShare(w, nSide, Alone);
            ASSERT_EQ(Share.mnKind, Alone.mnKind) << w << " of " << nSide;
            if (Share.mnKind == SHARE_CORRECTED)
                continue;
            // The factors' order of choice: m = ceil(w 2^16 / S) for both
            // signs, else m - 1 for both, else m and m - 1.
            const int m = ((w << 16) + nSide - 1) / nSide;
            auto fServes = [&](int nFactor, int nSign) {
                for (int d = nSign; d * nSign <= 255; d += nSign)
                {
                    const int nProduct = d * w;
                    if ((d * nFactor) >> 16 != nProduct / nSide - (nProduct % nSide < 0 ? 1 : 0))
                        return false;
                }
                return true;
            };
            const bool bCeil = fServes(m, 1) && fServes(m, -1);
            const bool bFloor = !bCeil && fServes(m - 1, 1) && fServes(m - 1, -1);
            ASSERT_EQ(Share.mnMultiplier, bFloor ? m - 1 : m) << w << " of " << nSide;
            ASSERT_EQ(Share.mnNegative, bCeil ? m : m - 1) << w << " of " << nSide;
            if (testing::Test::HasFailure())
                return;
        }
    }
}
