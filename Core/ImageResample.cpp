#include "Core/ImageResample.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ImageResampleDividers.h"
#include "Core/ImageResampleEnlarge.h"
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
// summed in 16-bit lanes, so k is at most 256 there.
constexpr int MAX_LANE_RATIO = 256;

// floor(n / k) of word lanes, by a shift when k is a power of two.
class CWordDivider
{
public:
    explicit CWordDivider(int nDivisor)
        : mnLog(fCeilLog2(nDivisor)), mbShift((1 << mnLog) == nDivisor), mShift(mnLog), mMagic(mnLog, nDivisor)
    {
    }
    __m128i operator()(__m128i n) const { return mbShift ? mShift(n) : mMagic(n); }

private:
    int mnLog;
    bool mbShift;
    CShiftDivider mShift;
    CMagicDivider mMagic;
};

inline __m128i fLoadPixelWords(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(fLoadWord(p))), _mm_setzero_si128());
}

// The channel sums of the nRatio pixels from p (kRatio of them when not 0),
// in the low four words.
template <int kRatio>
inline __m128i fSumPixels(const uint8_t* p, int nAnyRatio)
{
    const int nRatio = kRatio ? kRatio : nAnyRatio;
    const __m128i nZero = _mm_setzero_si128();
    __m128i nSum = nZero;
    int i = 0;
    for (; i + 4 <= nRatio; i += 4, p += 16)
    {
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        nSum = _mm_add_epi16(nSum, _mm_add_epi16(_mm_unpacklo_epi8(n, nZero), _mm_unpackhi_epi8(n, nZero)));
    }
    if (i + 2 <= nRatio)
    {
        nSum = _mm_add_epi16(nSum, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), nZero));
        i += 2;
        p += 8;
    }
    nSum = _mm_add_epi16(nSum, _mm_srli_si128(nSum, 8));
    return i < nRatio ? _mm_add_epi16(nSum, fLoadPixelWords(p)) : nSum;
}

// One source row reduced nRatio to one into nDstWidth outputs, floored by
// Divide: outputs 2i and 2i + 1 as words handed to Pair(i, words) (an odd
// last output twice).
template <int kRatio, class TPair>
inline void fReduceRowPairsBy(const uint8_t* pSrc, int nDstWidth, int nRatio, const CWordDivider& Divide,
                              const TPair& Pair)
{
    const size_t nStep = static_cast<size_t>(nRatio) * 4;
    for (int x = 0; x < nDstWidth; x += 2, pSrc += 2 * nStep)
    {
        const __m128i n0 = fSumPixels<kRatio>(pSrc, nRatio);
        const __m128i n1 = x + 1 < nDstWidth ? fSumPixels<kRatio>(pSrc + nStep, nRatio) : n0;
        Pair(x / 2, Divide(_mm_unpacklo_epi64(n0, n1)));
    }
}

// Ratios up to 8 with their sums unrolled (no loop inside a pixel's sum),
// larger ones as they come.
template <class TPair>
inline void fReduceRowPairs(const uint8_t* pSrc, int nDstWidth, int nRatio, const CWordDivider& Divide,
                            const TPair& Pair)
{
    switch (nRatio)
    {
    case 2: fReduceRowPairsBy<2>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    case 3: fReduceRowPairsBy<3>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    case 4: fReduceRowPairsBy<4>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    case 5: fReduceRowPairsBy<5>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    case 6: fReduceRowPairsBy<6>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    case 7: fReduceRowPairsBy<7>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    case 8: fReduceRowPairsBy<8>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    default: fReduceRowPairsBy<0>(pSrc, nDstWidth, nRatio, Divide, Pair); break;
    }
}

// Two pixels as words to bytes at pDst, the second only when bBoth.
inline void fStorePair(uint8_t* pDst, __m128i nWords, bool bBoth)
{
    const __m128i nBytes = _mm_packus_epi16(nWords, nWords);
    if (bBoth)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst), nBytes);
    else
    {
        const uint32_t n = static_cast<uint32_t>(_mm_cvtsi128_si32(nBytes));
        memcpy(pDst, &n, 4);
    }
}

void fReduceRow(const uint8_t* pSrc, uint32_t* pOut, int nDstWidth, int nRatio, const CWordDivider& Divide)
{
    uint8_t* pBytes = reinterpret_cast<uint8_t*>(pOut);
    fReduceRowPairs(pSrc, nDstWidth, nRatio, Divide, [&](int i, __m128i nWords) {
        fStorePair(pBytes + i * 8, nWords, 2 * i + 1 < nDstWidth);
    });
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
                     const CExactDivider& Divide, const CWordDivider& DivideLanes)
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

// Rows reduced nRatio to one: the resampled rows' words summed per column
// (pSums, eight words for two pixels), then floor(sum / k).
void fReduceColumns(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                    int nRatio, uint32_t* pRow, uint16_t* pSums, const CExactDivider& DivideRow,
                    const CWordDivider& DivideRowWords, const CWordDivider& DivideWords)
{
    const size_t nSrcStride = static_cast<size_t>(nSrcWidth) * 4, nDstStride = static_cast<size_t>(nDstWidth) * 4;
    const int nPairs = (nDstWidth + 1) / 2;
    const int nRowDown = fWholeRatio(nSrcWidth, nDstWidth);
    for (int y = 0; y < nDstHeight; ++y, pDst += nDstStride)
    {
        memset(pSums, 0, static_cast<size_t>(nPairs) * 16);
        auto fAdd = [pSums](int i, __m128i nWords) {
            __m128i* p = reinterpret_cast<__m128i*>(pSums + 8 * i);
            _mm_storeu_si128(p, _mm_add_epi16(_mm_loadu_si128(p), nWords));
        };
        for (int r = 0; r < nRatio; ++r, pSrc += nSrcStride)
        {
            if (nRowDown)
            {
                fReduceRowPairs(pSrc, nDstWidth, nRowDown, DivideRowWords, fAdd);
                continue;
            }
            fResampleAnyRow(pSrc, nSrcWidth, pRow, nDstWidth, DivideRow, DivideRowWords);
            const __m128i nZero = _mm_setzero_si128();
            for (int i = 0; i < nPairs; ++i)
                fAdd(i, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pRow + 2 * i)), nZero));
        }
        for (int i = 0; i < nPairs; ++i)
            fStorePair(pDst + i * 8, DivideWords(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pSums + 8 * i))),
                       2 * i + 1 < nDstWidth);
    }
}

// Each resampled source row written nRatio times.
void fEnlargeColumns(uint8_t* pDst, int nDstWidth, const uint8_t* pSrc, int nSrcWidth, int nSrcHeight,
                     int nRatio, uint32_t* pRow, const CExactDivider& DivideRow,
                     const CWordDivider& DivideRowLanes)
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
                      const CWordDivider& DivideRowLanes)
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
    const int nDownX = fWholeRatio(nSrcWidth, nDstWidth), nDownY = fWholeRatio(nSrcHeight, nDstHeight);
    const bool bWholeX = nDownX || fWholeRatio(nDstWidth, nSrcWidth);
    const bool bWholeY = nDownY || fWholeRatio(nDstHeight, nSrcHeight);
    const bool bShortDown = nDownX >= 3 && nDownX <= 4 && nDownY >= 3 && nDownY <= 4;
    // No side shrinks: each output a copy or a blend of two samples per axis.
    if (!(bWholeX && bWholeY) && fResampleEnlarge(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight))
        return;
    if ((!(bWholeX && bWholeY) || bShortDown) &&
        fResampleWords(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight))
        return;
    // Column accumulators (four channels a column, side by side) and the
    // resampled row (one pixel more: the reductions read it in pairs).
    const int nRowSize = nDstWidth > gMaxTextureSize ? nDstWidth : gMaxTextureSize;
    uint32_t* pRow = new uint32_t[nRowSize + 1];
    uint32_t* pColumnAcc = new uint32_t[static_cast<size_t>(nRowSize) * CH_Count];
    if (pRow && pColumnAcc)
    {
        memset(pColumnAcc, 0, static_cast<size_t>(nRowSize) * CH_Count * sizeof(uint32_t));
        const CExactDivider DivideRow(static_cast<uint32_t>(nSrcWidth));
        const CWordDivider DivideRowLanes(std::max(1, fWholeRatio(nSrcWidth, nDstWidth)));
        if (nSrcWidth == 2 * nDstWidth && nSrcHeight == 2 * nDstHeight)
            fHalve(pDst, nDstWidth, nDstHeight, pSrc);
        else if (const int nDown = fWholeRatio(nSrcHeight, nDstHeight))
            fReduceColumns(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nDown, pRow,
                           reinterpret_cast<uint16_t*>(pColumnAcc), DivideRow, DivideRowLanes, CWordDivider(nDown));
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
