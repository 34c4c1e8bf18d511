/*
 * Resamples a four-channel byte image by weighted averages, in two passes of float lanes. Each
 * source row is widened to floats, resampled to the output width and kept in a small ring; each
 * output row is then a weighted sum of the ring's rows, packed back to bytes. Both passes floor
 * their results, so the column pass again sums whole numbers. Source rows are taken strictly in
 * order, which relies on the first tap never moving backwards from one output row to the next.
 */
#include "Core/ImageResampleSeparable.h"

#include <cstring>
#include <emmintrin.h>

#include "Core/ImageResampleTaps.h"

namespace
{
// The taps of one axis with their weights as floats, alone (mpWeights) and
// in the four lanes of a pixel (mpWeightLanes).
class CAxisTaps
{
public:
    // mbReady stays false if the taps or either array cannot be had, and callers must test it
    // before reading the weights.
    CAxisTaps(int nSrc, int nDst) : mTaps(nSrc, nDst), mnTaps(mTaps.mnTaps), mpFirst(mTaps.mpFirst)
    {
        if (!mTaps.mbReady)
            return;
        const size_t nCount = static_cast<size_t>(nDst) * mnTaps;
        mpWeights = new float[nCount];
        mpWeightLanes = new float[nCount * 4];
        if (!mpWeights || !mpWeightLanes)
            return;
        for (size_t i = 0; i < nCount; ++i)
        {
            mpWeights[i] = static_cast<float>(mTaps.mpWeights[i]);
            // One weight repeated four times lets a single load multiply all the channels of a
            // pixel.
            for (int c = 0; c < 4; ++c)
                mpWeightLanes[i * 4 + c] = mpWeights[i];
        }
        mbReady = true;
    }
    ~CAxisTaps()
    {
        delete[] mpWeights;
        delete[] mpWeightLanes;
    }
    CAxisTaps(const CAxisTaps&) = delete;
    CAxisTaps& operator=(const CAxisTaps&) = delete;

    // Declared ahead of mnTaps and mpFirst, whose initialisers read it; members are initialised in
    // declaration order.
    const CResampleTaps mTaps;
    bool mbReady = false;
    const int mnTaps;
    // Points into the block mTaps owns, so the destructor leaves it alone.
    const int* const mpFirst;
    float* mpWeights = nullptr;
    float* mpWeightLanes = nullptr;
};

// floor(sum / n) of integer lanes below 2^24, n up to RESAMPLE_LANE_MAX_SIDE.
inline __m128i fDivideLanes(__m128 fSum, __m128 fInverse)
{
    // Truncation is floor here because the sums are not negative. The half keeps an exact multiple
    // from falling below its quotient when the inverse was rounded down, and cannot reach the next
    // one: with n = 3, 765 gives 255.17, so 255, and 764 gives 254.83, so 254.
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(fSum, _mm_set1_ps(0.5f)), fInverse));
}

// One source row of pixels as four float lanes each.
void fRowToLanes(const uint8_t* pSrc, int nWidth, float* pLanes)
{
    const __m128i nZero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= nWidth; x += 4)
    {
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + x * 4));
        const __m128i nLow = _mm_unpacklo_epi8(n, nZero), nHigh = _mm_unpackhi_epi8(n, nZero);
        float* p = pLanes + x * 4;
        _mm_storeu_ps(p, _mm_cvtepi32_ps(_mm_unpacklo_epi16(nLow, nZero)));
        _mm_storeu_ps(p + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(nLow, nZero)));
        _mm_storeu_ps(p + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(nHigh, nZero)));
        _mm_storeu_ps(p + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(nHigh, nZero)));
    }
    // The last one to three pixels go singly, as a 16-byte load would read past the row.
    for (; x < nWidth; ++x)
        for (int c = 0; c < 4; ++c)
            pLanes[x * 4 + c] = static_cast<float>(pSrc[x * 4 + c]);
}

// A row of source lanes to nDstWidth resampled pixels, floored, as lanes; a
// fixed tap count (kTaps > 0) unrolls the sum.
template <int kTaps>
void fResampleRowLanes(const float* pSrcLanes, const CAxisTaps& Taps, int nDstWidth, __m128 fInverse,
                       float* pOut)
{
    const int nTaps = kTaps > 0 ? kTaps : Taps.mnTaps;
    const float* pWeights = Taps.mpWeightLanes;
    for (int o = 0; o < nDstWidth; ++o, pWeights += nTaps * 4)
    {
        // The taps are consecutive source pixels from mpFirst[o]; those an output does not use
        // weigh 0. From 3 pixels to 2, the windows start at 0 and 1 with weights 2, 1 and 1, 2, so
        // 10, 40, 100 become 60 / 3 = 20 and 240 / 3 = 80.
        const float* pSrc = pSrcLanes + Taps.mpFirst[o] * 4;
        __m128 fSum = _mm_mul_ps(_mm_loadu_ps(pWeights), _mm_loadu_ps(pSrc));
        for (int k = 1; k < nTaps; ++k)
            fSum = _mm_add_ps(fSum, _mm_mul_ps(_mm_loadu_ps(pWeights + k * 4), _mm_loadu_ps(pSrc + k * 4)));
        // Floored before going back to float: a fraction kept here would change the column sums
        // and the final bytes.
        _mm_storeu_ps(pOut + o * 4, _mm_cvtepi32_ps(fDivideLanes(fSum, fInverse)));
    }
}

void fResampleRowLanesAny(const float* pSrcLanes, const CAxisTaps& Taps, int nDstWidth, __m128 fInverse,
                          float* pOut)
{
    switch (Taps.mnTaps)
    {
    case 1: fResampleRowLanes<1>(pSrcLanes, Taps, nDstWidth, fInverse, pOut); break;
    case 2: fResampleRowLanes<2>(pSrcLanes, Taps, nDstWidth, fInverse, pOut); break;
    case 3: fResampleRowLanes<3>(pSrcLanes, Taps, nDstWidth, fInverse, pOut); break;
    default: fResampleRowLanes<0>(pSrcLanes, Taps, nDstWidth, fInverse, pOut); break;
    }
}

// One output row from the resampled rows ppRows[k] (lanes), weighted by
// pWeights[k].
template <int kTaps>
void fResampleColumnLanes(const float* const* ppRows, const float* pWeights, int nTaps, int nWidth,
                          __m128 fInverse, uint8_t* pDst)
{
    // A constant count where kTaps is set; 0 falls back to the count passed in.
    const int n = kTaps > 0 ? kTaps : nTaps;
    auto fPixel = [&](int nAt) {
        __m128 fSum = _mm_mul_ps(_mm_set1_ps(pWeights[0]), _mm_loadu_ps(ppRows[0] + nAt * 4));
        for (int k = 1; k < n; ++k)
            fSum = _mm_add_ps(fSum, _mm_mul_ps(_mm_set1_ps(pWeights[k]), _mm_loadu_ps(ppRows[k] + nAt * 4)));
        return fDivideLanes(fSum, fInverse);
    };
    int x = 0;
    for (; x + 4 <= nWidth; x += 4)
    {
        // The lanes hold 0 to 255, so neither saturating pack alters a value; they only narrow
        // four pixels to 16 bytes in order.
        const __m128i n01 = _mm_packs_epi32(fPixel(x), fPixel(x + 1));
        const __m128i n23 = _mm_packs_epi32(fPixel(x + 2), fPixel(x + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + x * 4), _mm_packus_epi16(n01, n23));
    }
    for (; x < nWidth; ++x)
    {
        alignas(16) int32_t nLanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(nLanes), fPixel(x));
        for (int c = 0; c < 4; ++c)
            pDst[x * 4 + c] = static_cast<uint8_t>(nLanes[c]);
    }
}

void fResampleColumnLanesAny(const float* const* ppRows, const float* pWeights, int nTaps, int nWidth,
                             __m128 fInverse, uint8_t* pDst)
{
    switch (nTaps)
    {
    case 1: fResampleColumnLanes<1>(ppRows, pWeights, nTaps, nWidth, fInverse, pDst); break;
    case 2: fResampleColumnLanes<2>(ppRows, pWeights, nTaps, nWidth, fInverse, pDst); break;
    case 3: fResampleColumnLanes<3>(ppRows, pWeights, nTaps, nWidth, fInverse, pDst); break;
    default: fResampleColumnLanes<0>(ppRows, pWeights, nTaps, nWidth, fInverse, pDst); break;
    }
}
}  // namespace

// Output rows are written while later source rows are still unread, so pDst must not overlap pSrc.
bool fResampleSeparable(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                        int nSrcHeight)
{
    if (nSrcWidth > RESAMPLE_LANE_MAX_SIDE || nSrcHeight > RESAMPLE_LANE_MAX_SIDE)
        return false;
    const CAxisTaps Columns(nSrcWidth, nDstWidth), Rows(nSrcHeight, nDstHeight);
    if (!Columns.mbReady || !Rows.mbReady)
        return false;
    // The source row in lanes, and a ring of the resampled rows the output
    // rows read (source row y in slot y modulo the taps).
    const int nRing = Rows.mnTaps;
    float* pSrcLanes = new float[static_cast<size_t>(nSrcWidth) * 4];
    float* pRing = new float[static_cast<size_t>(nDstWidth) * 4 * nRing];
    const float** ppRows = new const float*[nRing];
    const bool bReady = pSrcLanes && pRing && ppRows;
    if (bReady)
    {
        // An output's weights add up to the source length, so dividing by it gives an average; the
        // largest sum is 255 * 4096 = 1044480, well below 2^24.
        const __m128 fRowInverse = _mm_set1_ps(1.0f / static_cast<float>(nSrcWidth));
        const __m128 fColumnInverse = _mm_set1_ps(1.0f / static_cast<float>(nSrcHeight));
        const size_t nSrcStride = static_cast<size_t>(nSrcWidth) * 4;  // bytes of a source row
        const size_t nDstStride = static_cast<size_t>(nDstWidth) * 4;  // bytes of an output row, floats of a ring row
        // Carried across output rows, so a source row is resampled once even when several output
        // rows use it.
        int nNextRow = 0;
        for (int y = 0; y < nDstHeight; ++y)
        {
            const int nFirst = Rows.mpFirst[y];
            // Filling row r overwrites row r - nRing, which lies before nFirst and is no longer
            // needed.
            for (; nNextRow < nFirst + nRing; ++nNextRow)
            {
                fRowToLanes(pSrc + nSrcStride * nNextRow, nSrcWidth, pSrcLanes);
                fResampleRowLanesAny(pSrcLanes, Columns, nDstWidth, fRowInverse,
                                  pRing + nDstStride * (nNextRow % nRing));
            }
            // Puts the ring back in source order to match the weights: with nRing = 3 and nFirst =
            // 4, rows 4, 5, 6 sit in slots 1, 2, 0.
            for (int k = 0; k < nRing; ++k)
                ppRows[k] = pRing + nDstStride * ((nFirst + k) % nRing);
            fResampleColumnLanesAny(ppRows, Rows.mpWeights + static_cast<size_t>(y) * nRing, nRing, nDstWidth,
                                 fColumnInverse, pDst + nDstStride * y);
        }
    }
    // Reached with or without the buffers; delete[] of a null pointer does nothing.
    delete[] pSrcLanes;
    delete[] pRing;
    delete[] ppRows;
    return bReady;
}
