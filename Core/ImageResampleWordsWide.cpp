// The resampler's row and column steps; built with the wide instruction set.
// Row step: a register holds one tap of four source rows, two rows in each
// half. Column step: a register holds a row's quad of four pixels, two quads
// make eight output pixels a step. Sums past 16 bits go in 32-bit lanes.
#include "Core/ImageResampleWordsWide.h"

#include <cstring>
#include <immintrin.h>

#include "Core/ImageResampleSharesWide.h"
#include "Core/ImageResampleTaps.h"

namespace
{
constexpr int LANES = 8;
constexpr int QUAD_LANES = RESAMPLE_GROUP_ROWS * 16;

template <bool kShift>
class CWideDivider
{
public:
    explicit CWideDivider(const SResampleDivisor& Divisor)
        : mnShift(_mm_cvtsi32_si128(Divisor.mnShift)), mnMagic(_mm256_set1_epi16(static_cast<short>(Divisor.mnMagic))),
          mnShift1(_mm_cvtsi32_si128(Divisor.mnShift1)), mnShift2(_mm_cvtsi32_si128(Divisor.mnShift2))
    {
    }
    __m256i operator()(__m256i n) const
    {
        if constexpr (kShift)
            return _mm256_srl_epi16(n, mnShift);
        const __m256i t = _mm256_mulhi_epu16(n, mnMagic);
        return _mm256_srl_epi16(_mm256_add_epi16(t, _mm256_srl_epi16(_mm256_sub_epi16(n, t), mnShift1)), mnShift2);
    }

private:
    __m128i mnShift;
    __m256i mnMagic;
    __m128i mnShift1, mnShift2;
};

inline __m128i fLoadPixel(const uint8_t* p)
{
    int32_t n;
    memcpy(&n, p, 4);
    return _mm_cvtsi32_si128(n);
}

inline __m128i fLoadPixels2(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

inline __m256i fHalves(__m128i nLow, __m128i nHigh)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(nLow), nHigh, 1);
}

// Taps 0 and 1 of four source rows nStride bytes apart: rows 0 and 1 in the
// low half, 2 and 3 in the high, each row's two pixels side by side.
inline __m256i fFourRowsTaps01(const uint8_t* p0, size_t nStride)
{
    return fHalves(_mm_unpacklo_epi32(fLoadPixels2(p0), fLoadPixels2(p0 + nStride)),
                   _mm_unpacklo_epi32(fLoadPixels2(p0 + 2 * nStride), fLoadPixels2(p0 + 3 * nStride)));
}

// Tap 2 of the same four rows, in the same halves.
inline __m256i fFourRowsTap2(const uint8_t* p0, size_t nStride)
{
    return fHalves(_mm_unpacklo_epi32(fLoadPixel(p0 + 8), fLoadPixel(p0 + nStride + 8)),
                   _mm_unpacklo_epi32(fLoadPixel(p0 + 2 * nStride + 8), fLoadPixel(p0 + 3 * nStride + 8)));
}

inline __m256i fWeight(const uint16_t* p)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The pixels of rows 0 and 1 (low half), 2 and 3 (high half) of one output,
// as words, to their rows of a quad (16 words apart).
inline void fStoreRows(uint16_t* pQuad, __m256i nRows)
{
    const __m128i nLow = _mm256_castsi256_si128(nRows), nHigh = _mm256_extracti128_si256(nRows, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pQuad), nLow);
    _mm_storeh_pd(reinterpret_cast<double*>(pQuad + 16), _mm_castsi128_pd(nLow));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pQuad + 32), nHigh);
    _mm_storeh_pd(reinterpret_cast<double*>(pQuad + 48), _mm_castsi128_pd(nHigh));
}

template <int kTaps, bool kShift>
void fRows(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nCount, const uint16_t* pWeights,
           const SResampleDivisor& Divisor, uint16_t* pOut)
{
    const CWideDivider<kShift> Divide(Divisor);
    const __m256i nZero = _mm256_setzero_si256();
    for (int i = 0; i < nCount; ++i, pWeights += kTaps * LANES)
    {
        const uint8_t* pFirst = pRows + pPlaces[i].mnFirstAt;
        uint16_t* p = pOut + pPlaces[i].mnQuadAt;
        const __m256i nWeight0 = fWeight(pWeights), nWeight1 = fWeight(pWeights + LANES);
        // Rows 4q to 4q + 3, at rows 64q + 16r of the quad.
        for (int q = 0; q < RESAMPLE_GROUP_ROWS / 4; ++q)
        {
            const uint8_t* p0 = pFirst + nStride * (4 * q);
            const __m256i nTaps01 = fFourRowsTaps01(p0, nStride);
            __m256i nSum = _mm256_add_epi16(_mm256_mullo_epi16(nWeight0, _mm256_unpacklo_epi8(nTaps01, nZero)),
                                            _mm256_mullo_epi16(nWeight1, _mm256_unpackhi_epi8(nTaps01, nZero)));
            if constexpr (kTaps == 3)
            {
                const __m256i nTaps2 = fFourRowsTap2(p0, nStride);
                nSum = _mm256_add_epi16(nSum, _mm256_mullo_epi16(fWeight(pWeights + 2 * LANES),
                                                                 _mm256_unpacklo_epi8(nTaps2, nZero)));
            }
            fStoreRows(p + q * 64, Divide(nSum));
        }
    }
}

// floor(n / d) of 32-bit sums by the divisor's inverse.
inline __m256i fDivideLong(__m256i nSum, __m256 fInverse)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(nSum), fInverse));
}

// Weights k and k + 1 (or 0) side by side in every pair of lanes.
inline __m256i fWeightPair(const uint16_t* pWeights, int k, int nTaps)
{
    const __m256i nFirst = fWeight(pWeights + k * LANES);
    return _mm256_unpacklo_epi16(nFirst, k + 1 < nTaps ? fWeight(pWeights + (k + 1) * LANES) : _mm256_setzero_si256());
}

// fRows with the sums in 32-bit lanes: each tap pair of a row's channel
// side by side, multiplied and added in one step.
template <int kTaps>
void fRowsLong(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nCount,
               const uint16_t* pWeights, const SResampleDivisor& Divisor, uint16_t* pOut)
{
    const __m256 fInverse = _mm256_set1_ps(Divisor.mfInverse);
    // Bytes [r0 t0, r1 t0, r0 t1, r1 t1] of a half to the words of row 0's
    // (or row 1's) taps 0 and 1 channel by channel; tap 2 [r0, r1] to the
    // words of row 0's (row 1's) channels, a zero word after each.
    const __m256i nPairs0 = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, 8, -1, 1, -1, 9, -1, 2, -1, 10, -1, 3, -1, 11, -1));
    const __m256i nPairs1 = _mm256_broadcastsi128_si256(_mm_setr_epi8(4, -1, 12, -1, 5, -1, 13, -1, 6, -1, 14, -1, 7, -1, 15, -1));
    const __m256i nSingle0 = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1));
    const __m256i nSingle1 = _mm256_broadcastsi128_si256(_mm_setr_epi8(4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1));
    for (int i = 0; i < nCount; ++i, pWeights += kTaps * LANES)
    {
        const uint8_t* pFirst = pRows + pPlaces[i].mnFirstAt;
        uint16_t* p = pOut + pPlaces[i].mnQuadAt;
        const __m256i nWeight01 = fWeightPair(pWeights, 0, 2);
        const __m256i nWeight2 = kTaps == 3 ? fWeight(pWeights + 2 * LANES) : _mm256_setzero_si256();
        for (int q = 0; q < RESAMPLE_GROUP_ROWS / 4; ++q)
        {
            const uint8_t* p0 = pFirst + nStride * (4 * q);
            const __m256i nTaps01 = fFourRowsTaps01(p0, nStride);
            // Rows 0 and 2 (nSum0), 1 and 3 (nSum1), a half each.
            __m256i nSum0 = _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps01, nPairs0), nWeight01);
            __m256i nSum1 = _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps01, nPairs1), nWeight01);
            if constexpr (kTaps == 3)
            {
                const __m256i nTaps2 = fFourRowsTap2(p0, nStride);
                nSum0 = _mm256_add_epi32(nSum0, _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps2, nSingle0), nWeight2));
                nSum1 = _mm256_add_epi32(nSum1, _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps2, nSingle1), nWeight2));
            }
            fStoreRows(p + q * 64,
                       _mm256_packs_epi32(fDivideLong(nSum0, fInverse), fDivideLong(nSum1, fInverse)));
        }
    }
}

// A blend quad (SResampleQuad) read from its window a row at a time: the
// bases and the other samples picked side by side in each half, widened to
// words.
void fQuadWindowBlend(const uint8_t* pRows, size_t nStride, const SResampleQuad& Quad, uint16_t* pOut)
{
    const __m256i nPick = fLoad(Quad.manPick[0]);
    const __m256i nPositive = fLoad(Quad.manWeights[0]), nNegative = fLoad(Quad.manWeights[1]);
    const uint8_t* pWindow = pRows + Quad.mnWindowAt;
    for (int r = 0; r < RESAMPLE_GROUP_ROWS; ++r, pWindow += nStride, pOut += 16)
    {
        const __m256i nPicked = _mm256_permutevar8x32_epi32(fLoad(pWindow), nPick);
        const __m256i nBase = _mm256_unpacklo_epi8(nPicked, _mm256_setzero_si256());
        const __m256i nDifference = _mm256_sub_epi16(_mm256_unpackhi_epi8(nPicked, _mm256_setzero_si256()), nBase);
        _mm256_store_si256(reinterpret_cast<__m256i*>(pOut),
                           _mm256_add_epi16(nBase, fLargerHalf(nDifference, nPositive, nNegative)));
    }
}

// A quad of 16-bit sums read from its window a row at a time.
template <int kTaps, bool kShift>
void fQuadWindowWords(const uint8_t* pRows, size_t nStride, const SResampleQuad& Quad,
                      const CWideDivider<kShift>& Divide, uint16_t* pOut)
{
    const __m256i nZero = _mm256_setzero_si256();
    const __m256i nPick01 = fLoad(Quad.manPick[0]), nPick2 = fLoad(Quad.manPick[1]);
    const __m256i nWeight0 = fLoad(Quad.manWeights[0]), nWeight1 = fLoad(Quad.manWeights[1]);
    const __m256i nWeight2 = fLoad(Quad.manWeights[2]);
    const uint8_t* pWindow = pRows + Quad.mnWindowAt;
    for (int r = 0; r < RESAMPLE_GROUP_ROWS; ++r, pWindow += nStride, pOut += 16)
    {
        const __m256i nWindow = fLoad(pWindow);
        const __m256i nTaps01 = _mm256_permutevar8x32_epi32(nWindow, nPick01);
        __m256i nSum = _mm256_add_epi16(_mm256_mullo_epi16(nWeight0, _mm256_unpacklo_epi8(nTaps01, nZero)),
                                        _mm256_mullo_epi16(nWeight1, _mm256_unpackhi_epi8(nTaps01, nZero)));
        if constexpr (kTaps == 3)
            nSum = _mm256_add_epi16(
                nSum, _mm256_mullo_epi16(nWeight2, _mm256_unpacklo_epi8(_mm256_permutevar8x32_epi32(nWindow, nPick2), nZero)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(pOut), Divide(nSum));
    }
}

template <bool kShift>
void fQuadsWords(const uint8_t* pRows, size_t nStride, const SResampleQuad* pQuads, int nQuads,
                 const SResampleDivisor& Divisor, uint16_t* pOut)
{
    const CWideDivider<kShift> Divide(Divisor);
    for (int i = 0; i < nQuads; ++i, pOut += QUAD_LANES)
        pQuads[i].mnTaps == 2 ? fQuadWindowWords<2>(pRows, nStride, pQuads[i], Divide, pOut)
                              : fQuadWindowWords<3>(pRows, nStride, pQuads[i], Divide, pOut);
}

// One quad read from its window a row at a time: the row's four pixels of
// the quad come out in order.
template <int kTaps>
void fQuadWindowRows(const uint8_t* pRows, size_t nStride, const SResampleQuad& Quad, __m256 fInverse,
                     uint16_t* pOut)
{
    const __m256i nPairs0 = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1));
    const __m256i nPairs1 =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1));
    const __m256i nSingle0 = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1));
    const __m256i nSingle1 = _mm256_broadcastsi128_si256(_mm_setr_epi8(4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1));
    const __m256i nPick01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Quad.manPick[0]));
    const __m256i nPick2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Quad.manPick[1]));
    const __m256i nWeights0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Quad.manWeights[0]));
    const __m256i nWeights1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Quad.manWeights[1]));
    const __m256i nWeights2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Quad.manWeights[2]));
    const __m256i nWeights3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Quad.manWeights[3]));
    const uint8_t* pWindow = pRows + Quad.mnWindowAt;
    for (int r = 0; r < RESAMPLE_GROUP_ROWS; ++r, pWindow += nStride, pOut += 16)
    {
        const __m256i nWindow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pWindow));
        const __m256i nTaps01 = _mm256_permutevar8x32_epi32(nWindow, nPick01);
        // Outputs 0 and 2 (nSum0), 1 and 3 (nSum1).
        __m256i nSum0 = _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps01, nPairs0), nWeights0);
        __m256i nSum1 = _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps01, nPairs1), nWeights1);
        if constexpr (kTaps == 3)
        {
            const __m256i nTaps2 = _mm256_permutevar8x32_epi32(nWindow, nPick2);
            nSum0 = _mm256_add_epi32(nSum0, _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps2, nSingle0), nWeights2));
            nSum1 = _mm256_add_epi32(nSum1, _mm256_madd_epi16(_mm256_shuffle_epi8(nTaps2, nSingle1), nWeights3));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(pOut),
                           _mm256_packs_epi32(fDivideLong(nSum0, fInverse), fDivideLong(nSum1, fInverse)));
    }
}

// The quads of one output row in turn (fQuad(nAt): its four pixels as words,
// floored), as bytes.
template <class TQuad>
void fStoreOutputRow(int nWidth, uint8_t* pDst, const TQuad& fQuad)
{
    int x = 0;
    size_t nAt = 0;
    for (; x + 8 <= nWidth; x += 8, nAt += 2 * QUAD_LANES)
    {
        // Packing works within each half: quads' halves back in order.
        const __m256i nBytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(fQuad(nAt), fQuad(nAt + QUAD_LANES)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst + x * 4), nBytes);
    }
    // The last quads, their pixels past the row left unwritten.
    for (; x < nWidth; x += 4, nAt += QUAD_LANES)
    {
        const __m256i nQuad = fQuad(nAt);
        const __m128i nBytes = _mm_packus_epi16(_mm256_castsi256_si128(nQuad), _mm256_extracti128_si256(nQuad, 1));
        const __m128i nMask = _mm_cmpgt_epi32(_mm_set1_epi32(nWidth - x), _mm_setr_epi32(0, 1, 2, 3));
        _mm_maskstore_epi32(reinterpret_cast<int*>(pDst + x * 4), nMask, nBytes);
    }
}

template <int kTaps, bool kShift>
void fRow(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
          const SResampleDivisor& Divisor, uint8_t* pDst)
{
    const CWideDivider<kShift> Divide(Divisor);
    const int n = kTaps > 0 ? kTaps : nTaps;
    constexpr int kHeld = kTaps > 0 ? kTaps : 1;
    const uint16_t* apRows[kHeld];
    __m256i anWeights[kHeld];
    for (int k = 0; k < kHeld; ++k)
    {
        apRows[k] = ppRows[k];
        anWeights[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pWeights + k * LANES)));
    }
    // The four pixels of quad nAt, floored, as words.
    auto fQuad = [&](size_t nAt) {
        __m256i nSum = _mm256_mullo_epi16(anWeights[0], fLoad(apRows[0] + nAt));
        for (int k = 1; k < kHeld; ++k)
            nSum = _mm256_add_epi16(nSum, _mm256_mullo_epi16(anWeights[k], fLoad(apRows[k] + nAt)));
        for (int k = kHeld; k < n; ++k)
        {
            const __m256i nWeight =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pWeights + k * LANES)));
            nSum = _mm256_add_epi16(nSum, _mm256_mullo_epi16(nWeight, fLoad(ppRows[k] + nAt)));
        }
        return Divide(nSum);
    };
    fStoreOutputRow(nWidth, pDst, fQuad);
}

// fRow with the sums in 32-bit lanes, two rows' words side by side.
template <int kTaps>
void fRowLong(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
              const SResampleDivisor& Divisor, uint8_t* pDst)
{
    const __m256 fInverse = _mm256_set1_ps(Divisor.mfInverse);
    const int n = kTaps > 0 ? kTaps : nTaps;
    constexpr int kHeld = kTaps > 0 ? (kTaps + 1) / 2 : 1;  // weight pairs kept in registers
    __m256i anWeights[kHeld];
    for (int k = 0; k < kHeld; ++k)
        anWeights[k] = fWeightPair(pWeights, 2 * k, n);
    // Rows k and k + 1 (or a zero row) at quad nAt: pixels 0 and 2 to nSum0,
    // 1 and 3 to nSum1.
    auto fAddPair = [&](int k, __m256i nWeight, size_t nAt, __m256i& nSum0, __m256i& nSum1) {
        const __m256i n0 = fLoad(ppRows[k] + nAt);
        const __m256i n1 = k + 1 < n ? fLoad(ppRows[k + 1] + nAt) : _mm256_setzero_si256();
        nSum0 = _mm256_add_epi32(nSum0, _mm256_madd_epi16(_mm256_unpacklo_epi16(n0, n1), nWeight));
        nSum1 = _mm256_add_epi32(nSum1, _mm256_madd_epi16(_mm256_unpackhi_epi16(n0, n1), nWeight));
    };
    auto fQuad = [&](size_t nAt) {
        __m256i nSum0 = _mm256_setzero_si256(), nSum1 = _mm256_setzero_si256();
        for (int k = 0; k < kHeld; ++k)
            fAddPair(2 * k, anWeights[k], nAt, nSum0, nSum1);
        for (int k = 2 * kHeld; k < n; k += 2)
            fAddPair(k, fWeightPair(pWeights, k, n), nAt, nSum0, nSum1);
        return _mm256_packs_epi32(fDivideLong(nSum0, fInverse), fDivideLong(nSum1, fInverse));
    };
    fStoreOutputRow(nWidth, pDst, fQuad);
}

void fRowLongAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                 const SResampleDivisor& Divisor, uint8_t* pDst)
{
    fWithTapCount(nTaps, [&](auto kTaps) { fRowLong<kTaps>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst); });
}

template <bool kShift>
void fRowAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
             const SResampleDivisor& Divisor, uint8_t* pDst)
{
    fWithTapCount(nTaps, [&](auto kTaps) { fRow<kTaps, kShift>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst); });
}
}  // namespace

void fResampleRowsWide(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nCount, int nTaps,
                       const uint16_t* pWeights, const SResampleDivisor& Divisor, uint16_t* pOut)
{
    if (Divisor.mbLong)
        nTaps == 2 ? fRowsLong<2>(pRows, nStride, pPlaces, nCount, pWeights, Divisor, pOut)
                   : fRowsLong<3>(pRows, nStride, pPlaces, nCount, pWeights, Divisor, pOut);
    else if (nTaps == 2)
        Divisor.mbShift ? fRows<2, true>(pRows, nStride, pPlaces, nCount, pWeights, Divisor, pOut)
                        : fRows<2, false>(pRows, nStride, pPlaces, nCount, pWeights, Divisor, pOut);
    else
        Divisor.mbShift ? fRows<3, true>(pRows, nStride, pPlaces, nCount, pWeights, Divisor, pOut)
                        : fRows<3, false>(pRows, nStride, pPlaces, nCount, pWeights, Divisor, pOut);
}

void fResampleOutputRowWide(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                            const SResampleDivisor& Divisor, uint8_t* pDst)
{
    if (Divisor.mbLong)
        fRowLongAny(ppRows, pWeights, nTaps, nWidth, Divisor, pDst);
    else if (Divisor.mbShift)
        fRowAny<true>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst);
    else
        fRowAny<false>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst);
}

void fBlendOutputRowWide(const uint16_t* pBase, const uint16_t* pOther, int nPositive, int nNegative, int nWidth,
                         uint8_t* pDst)
{
    const __m256i nFactor = _mm256_set1_epi16(static_cast<short>(nPositive));
    if (nPositive == nNegative)
    {
        fStoreOutputRow(nWidth, pDst, [&](size_t nAt) {
            const __m256i nBase = fLoad(pBase + nAt);
            return _mm256_add_epi16(nBase, _mm256_mulhi_epi16(_mm256_sub_epi16(fLoad(pOther + nAt), nBase), nFactor));
        });
        return;
    }
    const __m256i nNegativeFactor = _mm256_set1_epi16(static_cast<short>(nNegative));
    fStoreOutputRow(nWidth, pDst, [&](size_t nAt) {
        const __m256i nBase = fLoad(pBase + nAt);
        const __m256i nDifference = _mm256_sub_epi16(fLoad(pOther + nAt), nBase);
        return _mm256_add_epi16(nBase, fLargerHalf(nDifference, nFactor, nNegativeFactor));
    });
}

void fResampleQuadsWide(const uint8_t* pRows, size_t nStride, const SResampleQuad* pQuads, int nQuads,
                        const SResampleDivisor& Divisor, uint16_t* pOut)
{
    if (!Divisor.mbLong)
    {
        Divisor.mbShift ? fQuadsWords<true>(pRows, nStride, pQuads, nQuads, Divisor, pOut)
                        : fQuadsWords<false>(pRows, nStride, pQuads, nQuads, Divisor, pOut);
        return;
    }
    const __m256 fInverse = _mm256_set1_ps(Divisor.mfInverse);
    for (int i = 0; i < nQuads; ++i, pOut += QUAD_LANES)
    {
        const SResampleQuad& Quad = pQuads[i];
        if (Quad.mnTaps == 0)
            fQuadWindowBlend(pRows, nStride, Quad, pOut);
        else if (Quad.mnTaps == 2)
            fQuadWindowRows<2>(pRows, nStride, Quad, fInverse, pOut);
        else
            fQuadWindowRows<3>(pRows, nStride, Quad, fInverse, pOut);
    }
}
