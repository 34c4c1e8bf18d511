#include "Core/ImageResample.h"

#include <cstring>
#include <emmintrin.h>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ImageResampleWords.h"

namespace
{
// Channel order of the accumulators and the range reports.
enum
{
    CH_Alpha,
    CH_Red,
    CH_Green,
    CH_Blue,
    CH_Count
};

// Division by a fixed divisor through a multiply and shifts, exact for every
// 32-bit dividend (the rounding-up reciprocal of Granlund and Montgomery).
class CExactDivider
{
public:
    explicit CExactDivider(uint32_t nDivisor)
    {
        int nLog = 0;
        while ((uint64_t(1) << nLog) < nDivisor)
            ++nLog;
        mnMagic = static_cast<uint32_t>(((uint64_t(1) << 32) * ((uint64_t(1) << nLog) - nDivisor)) / nDivisor + 1);
        mnShift1 = nLog < 1 ? nLog : 1;
        mnShift2 = nLog > 1 ? nLog - 1 : 0;
    }
    uint32_t operator()(uint32_t n) const
    {
        const uint32_t t = static_cast<uint32_t>((static_cast<uint64_t>(mnMagic) * n) >> 32);
        return (t + ((n - t) >> mnShift1)) >> mnShift2;
    }

private:
    uint32_t mnMagic;
    int mnShift1;
    int mnShift2;
};

inline uint32_t fLoadWord(const uint8_t* p)
{
    uint32_t n;
    memcpy(&n, p, 4);
    return n;
}

inline uint32_t fJoin(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// One source row to nDstWidth pixels: each source pixel brings nDstWidth
// units, each output pixel takes nSrcWidth (Divide divides by it).
void fResampleRow(const uint8_t* pSrc, int nSrcWidth, uint32_t* pOut, int nDstWidth,
                  const CExactDivider& Divide)
{
    uint32_t nA = 0, nR = 0, nG = 0, nB = 0;
    int nAccAmount = 0;
    for (int x = 0; x < nSrcWidth; ++x)
    {
        const uint32_t nPixel = fLoadWord(pSrc + x * 4);
        const uint32_t cA = nPixel >> 24, cR = (nPixel >> 16) & 255, cG = (nPixel >> 8) & 255, cB = nPixel & 255;
        int nLeft = nDstWidth;
        while (nAccAmount + nLeft >= nSrcWidth)
        {
            const uint32_t nMissing = static_cast<uint32_t>(nSrcWidth - nAccAmount);
            const uint32_t oA = Divide(nA + nMissing * cA), oR = Divide(nR + nMissing * cR),
                           oG = Divide(nG + nMissing * cG), oB = Divide(nB + nMissing * cB);
            if ((oA | oR | oG | oB) > 255)
                gHost.mConsole->mfFatal("_txResampleX:  ARGB: out of range (%d %d %d %d)\n", int(oA), int(oR),
                                        int(oG), int(oB));
            *pOut++ = fJoin(oA & 255, oR & 255, oG & 255, oB & 255);
            nLeft -= static_cast<int>(nMissing);
            nA = nR = nG = nB = 0;
            nAccAmount = 0;
        }
        const uint32_t nUnits = static_cast<uint32_t>(nLeft);
        nA += nUnits * cA;
        nR += nUnits * cR;
        nG += nUnits * cG;
        nB += nUnits * cB;
        nAccAmount += nLeft;
    }
    if (nAccAmount != 0)
        gHost.mConsole->mfFatal("_txResampleX:  Row resampling: accf != 0!\n");
}
// Whole-number ratios give the same results without the general walk: a
// reduction by k takes each output from exactly k inputs, floor(sum / k) per
// channel; an enlargement by k repeats each input k times. Channels are
// summed two at a time in 16-bit lanes, so k is at most 256 there.
constexpr int MAX_LANE_RATIO = 256;
constexpr uint32_t LANE_MASK = 0x00FF00FF;

class CLaneDivider
{
public:
    explicit CLaneDivider(uint32_t nDivisor) : mDivide(nDivisor)
    {
        mnShift = -1;
        for (int n = 0; n <= 8; ++n)
            if (nDivisor == 1u << n)
                mnShift = n;
    }
    // Two lane sums (channels 0 and 2, 1 and 3 of the pixel) to one pixel.
    uint32_t operator()(uint32_t nLow, uint32_t nHigh) const
    {
        if (mnShift >= 0)
            return ((nLow >> mnShift) & LANE_MASK) | (((nHigh >> mnShift) & LANE_MASK) << 8);
        return mDivide(nLow & 0xFFFF) | mDivide(nLow >> 16) << 16 | mDivide(nHigh & 0xFFFF) << 8 |
               mDivide(nHigh >> 16) << 24;
    }

private:
    CExactDivider mDivide;
    int mnShift;
};

// The reduced pixel of nRatio source pixels.
inline uint32_t fReducePixel(const uint8_t* pSrc, int nRatio, const CLaneDivider& Divide)
{
    uint32_t nLow = 0, nHigh = 0;
    for (int i = 0; i < nRatio; ++i, pSrc += 4)
    {
        const uint32_t nPixel = fLoadWord(pSrc);
        nLow += nPixel & LANE_MASK;
        nHigh += (nPixel >> 8) & LANE_MASK;
    }
    return Divide(nLow, nHigh);
}

void fReduceRow(const uint8_t* pSrc, uint32_t* pOut, int nDstWidth, int nRatio, const CLaneDivider& Divide)
{
    for (int x = 0; x < nDstWidth; ++x, pSrc += nRatio * 4)
        pOut[x] = fReducePixel(pSrc, nRatio, Divide);
}

void fEnlargeRow(const uint8_t* pSrc, int nSrcWidth, uint32_t* pOut, int nRatio)
{
    int x = 0;
    if (nRatio == 2)
        for (; x + 4 <= nSrcWidth; x += 4, pOut += 8)
        {
            const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + x * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_unpacklo_epi32(n, n));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 4), _mm_unpackhi_epi32(n, n));
        }
    for (; x < nSrcWidth; ++x)
    {
        const uint32_t nPixel = fLoadWord(pSrc + x * 4);
        for (int i = 0; i < nRatio; ++i)
            *pOut++ = nPixel;
    }
}

int fWholeRatio(int nLarger, int nSmaller)
{
    return nLarger % nSmaller == 0 && nLarger / nSmaller <= MAX_LANE_RATIO ? nLarger / nSmaller : 0;
}

// One source row to nDstWidth pixels by the cheapest exact path.
void fResampleAnyRow(const uint8_t* pSrc, int nSrcWidth, uint32_t* pOut, int nDstWidth,
                     const CExactDivider& Divide, const CLaneDivider& DivideLanes)
{
    if (const int nDown = fWholeRatio(nSrcWidth, nDstWidth))
        fReduceRow(pSrc, pOut, nDstWidth, nDown, DivideLanes);
    else if (const int nUp = fWholeRatio(nDstWidth, nSrcWidth))
        fEnlargeRow(pSrc, nSrcWidth, pOut, nUp);
    else
        fResampleRow(pSrc, nSrcWidth, pOut, nDstWidth, Divide);
}

// floor((a + b) / 2) in each byte.
inline uint32_t fAverageBytes(uint32_t a, uint32_t b) { return (a & b) + (((a ^ b) & 0xFEFEFEFE) >> 1); }

// Both sides halved: the row stage's averages of pixel pairs, then the
// average of two such rows, each floored as the general walk floors them.
void fHalve(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc)
{
    const size_t nSrcStride = static_cast<size_t>(nDstWidth) * 8;
    for (int y = 0; y < nDstHeight; ++y, pSrc += 2 * nSrcStride)
    {
        const uint8_t* pTop = pSrc;
        const uint8_t* pBottom = pSrc + nSrcStride;
        for (int x = 0; x < nDstWidth; ++x, pTop += 8, pBottom += 8, pDst += 4)
        {
            const uint32_t nTop = fAverageBytes(fLoadWord(pTop), fLoadWord(pTop + 4));
            const uint32_t nBottom = fAverageBytes(fLoadWord(pBottom), fLoadWord(pBottom + 4));
            const uint32_t nOut = fAverageBytes(nTop, nBottom);
            memcpy(pDst, &nOut, 4);
        }
    }
}

// Rows reduced nRatio to one: lane sums per column, then floor(sum / k).
void fReduceColumns(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                    int nRatio, uint32_t* pRow, uint32_t* pLanes, const CExactDivider& DivideRow,
                    const CLaneDivider& DivideRowLanes, const CLaneDivider& DivideLanes)
{
    const size_t nSrcStride = static_cast<size_t>(nSrcWidth) * 4;
    for (int y = 0; y < nDstHeight; ++y)
    {
        memset(pLanes, 0, static_cast<size_t>(nDstWidth) * 2 * sizeof(uint32_t));
        const int nRowDown = fWholeRatio(nSrcWidth, nDstWidth);
        for (int i = 0; i < nRatio; ++i, pSrc += nSrcStride)
        {
            if (nRowDown)
            {
                const uint8_t* pPixels = pSrc;
                for (int x = 0; x < nDstWidth; ++x, pPixels += nRowDown * 4)
                {
                    const uint32_t nPixel = fReducePixel(pPixels, nRowDown, DivideRowLanes);
                    pLanes[2 * x] += nPixel & LANE_MASK;
                    pLanes[2 * x + 1] += (nPixel >> 8) & LANE_MASK;
                }
                continue;
            }
            fResampleAnyRow(pSrc, nSrcWidth, pRow, nDstWidth, DivideRow, DivideRowLanes);
            for (int x = 0; x < nDstWidth; ++x)
            {
                pLanes[2 * x] += pRow[x] & LANE_MASK;
                pLanes[2 * x + 1] += (pRow[x] >> 8) & LANE_MASK;
            }
        }
        for (int x = 0; x < nDstWidth; ++x, pDst += 4)
        {
            const uint32_t nOut = DivideLanes(pLanes[2 * x], pLanes[2 * x + 1]);
            memcpy(pDst, &nOut, 4);
        }
    }
}

// Each resampled source row written nRatio times.
void fEnlargeColumns(uint8_t* pDst, int nDstWidth, const uint8_t* pSrc, int nSrcWidth, int nSrcHeight,
                     int nRatio, uint32_t* pRow, const CExactDivider& DivideRow,
                     const CLaneDivider& DivideRowLanes)
{
    const size_t nDstStride = static_cast<size_t>(nDstWidth) * 4;
    for (int y = 0; y < nSrcHeight; ++y)
    {
        // The row is made in the first of its output rows, then copied.
        uint8_t* pFirst = pDst;
        uint32_t* pOut = reinterpret_cast<uintptr_t>(pFirst) % alignof(uint32_t) ? pRow : nullptr;
        if (pOut)
        {
            fResampleAnyRow(pSrc + static_cast<size_t>(y) * nSrcWidth * 4, nSrcWidth, pOut, nDstWidth, DivideRow,
                            DivideRowLanes);
            memcpy(pFirst, pOut, nDstStride);
        }
        else
            fResampleAnyRow(pSrc + static_cast<size_t>(y) * nSrcWidth * 4, nSrcWidth,
                            reinterpret_cast<uint32_t*>(pFirst), nDstWidth, DivideRow, DivideRowLanes);
        for (int i = 1; i < nRatio; ++i)
            memcpy(pDst + nDstStride * i, pFirst, nDstStride);
        pDst += nDstStride * nRatio;
    }
}
// The general walk: each source row brings nDstHeight units to the column
// accumulators, each output row takes nSrcHeight.
void fResampleColumns(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                      int nSrcHeight, uint32_t* pRow, uint32_t* pColumnAcc, const CExactDivider& DivideRow,
                      const CLaneDivider& DivideRowLanes)
{
    const CExactDivider DivideColumn(static_cast<uint32_t>(nSrcHeight));
    int nAccAmount = 0;
    for (int y = 0; y < nSrcHeight; ++y)
    {
        fResampleAnyRow(pSrc + static_cast<size_t>(y) * nSrcWidth * 4, nSrcWidth, pRow, nDstWidth, DivideRow,
                        DivideRowLanes);
        int nLeft = nDstHeight;
        while (nAccAmount + nLeft >= nSrcHeight)
        {
            const uint32_t nMissing = static_cast<uint32_t>(nSrcHeight - nAccAmount);
            uint32_t* pAcc = pColumnAcc;
            for (int x = 0; x < nDstWidth; ++x, pAcc += CH_Count)
            {
                const uint32_t nPixel = pRow[x];
                const uint32_t oA = DivideColumn(pAcc[CH_Alpha] + nMissing * (nPixel >> 24)),
                               oR = DivideColumn(pAcc[CH_Red] + nMissing * ((nPixel >> 16) & 255)),
                               oG = DivideColumn(pAcc[CH_Green] + nMissing * ((nPixel >> 8) & 255)),
                               oB = DivideColumn(pAcc[CH_Blue] + nMissing * (nPixel & 255));
                pAcc[CH_Alpha] = pAcc[CH_Red] = pAcc[CH_Green] = pAcc[CH_Blue] = 0;
                if ((oA | oR | oG | oB) > 255)
                    gHost.mConsole->mfFatal("txImgResample:  ARGB out of range (%d %d %d %d)\n", int(oA),
                                            int(oR), int(oG), int(oB));
                const uint32_t nOut = fJoin(oA & 255, oR & 255, oG & 255, oB & 255);
                memcpy(pDst + x * 4, &nOut, 4);
            }
            pDst += static_cast<size_t>(nDstWidth) * 4;
            nLeft -= static_cast<int>(nMissing);
            nAccAmount = 0;
        }
        const uint32_t nUnits = static_cast<uint32_t>(nLeft);
        uint32_t* pAcc = pColumnAcc;
        for (int x = 0; x < nDstWidth; ++x, pAcc += CH_Count)
        {
            const uint32_t nPixel = pRow[x];
            pAcc[CH_Alpha] += nUnits * (nPixel >> 24);
            pAcc[CH_Red] += nUnits * ((nPixel >> 16) & 255);
            pAcc[CH_Green] += nUnits * ((nPixel >> 8) & 255);
            pAcc[CH_Blue] += nUnits * (nPixel & 255);
        }
        nAccAmount += nLeft;
    }
    if (nAccAmount != 0)
        gHost.mConsole->mfFatal("txImgResample:  Img resampling: accf != 0!\n");
}
}  // namespace

void txImgResample(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                   int nSrcHeight)
{
    GUARDED_BEGIN
    if (!pDst || !pSrc || nDstWidth <= 0 || nDstHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0)
        return;
    // A side without a whole ratio, or both sides reduced by 3 or 4, go the
    // separable way in integer lanes when the sides over their gcd are small
    // enough (see fResampleWords).
    const bool bWholeX = fWholeRatio(nSrcWidth, nDstWidth) || fWholeRatio(nDstWidth, nSrcWidth);
    const bool bWholeY = fWholeRatio(nSrcHeight, nDstHeight) || fWholeRatio(nDstHeight, nSrcHeight);
    const int nDownX = fWholeRatio(nSrcWidth, nDstWidth), nDownY = fWholeRatio(nSrcHeight, nDstHeight);
    const bool bShortDown = nDownX >= 3 && nDownX <= 4 && nDownY >= 3 && nDownY <= 4;
    if ((!(bWholeX && bWholeY) || bShortDown) &&
        fResampleWords(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight))
        return;
    // Column accumulators (four channels a column, side by side) and the
    // resampled row.
    const int nRowSize = nDstWidth > gMaxTextureSize ? nDstWidth : gMaxTextureSize;
    uint32_t* pRow = new uint32_t[nRowSize];
    uint32_t* pColumnAcc = new uint32_t[static_cast<size_t>(nRowSize) * CH_Count];
    if (pRow && pColumnAcc)
    {
        memset(pColumnAcc, 0, static_cast<size_t>(nRowSize) * CH_Count * sizeof(uint32_t));
        const CExactDivider DivideRow(static_cast<uint32_t>(nSrcWidth));
        const CLaneDivider DivideRowLanes(static_cast<uint32_t>(nSrcWidth > nDstWidth ? nSrcWidth / nDstWidth : 1));
        if (nSrcWidth == 2 * nDstWidth && nSrcHeight == 2 * nDstHeight)
            fHalve(pDst, nDstWidth, nDstHeight, pSrc);
        else if (const int nDown = fWholeRatio(nSrcHeight, nDstHeight))
            fReduceColumns(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nDown, pRow, pColumnAcc, DivideRow,
                           DivideRowLanes, CLaneDivider(static_cast<uint32_t>(nDown)));
        else if (const int nUp = fWholeRatio(nDstHeight, nSrcHeight))
            fEnlargeColumns(pDst, nDstWidth, pSrc, nSrcWidth, nSrcHeight, nUp, pRow, DivideRow, DivideRowLanes);
        else
            fResampleColumns(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight, pRow, pColumnAcc,
                             DivideRow, DivideRowLanes);
    }
    delete[] pRow;
    delete[] pColumnAcc;
    GUARDED_END("txImgResample")
}
