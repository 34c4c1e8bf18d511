// The resampler against a direct transcription of its arithmetic (every
// output channel an integer division of its weighted sum): the same bytes
// for whole-number ratios both ways, mixed ratios and odd sizes.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ImageResample.h"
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
