// The narrow (SSE2) row and column steps of the 16-bit lane resampler:
// each group of source rows into a group of resampled rows, then each
// output row from the resampled rows it overlaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "Core/ImageResampleWordTaps.h"

// A blend (SResampleBlend) of the words nBase and nOther by the factors
// nPositive and nNegative: mnNegative is never above mnPositive, so of the
// two high halves the larger is the one of the difference's sign.
inline __m128i fBlend(__m128i nBase, __m128i nOther, __m128i nPositive, __m128i nNegative)
{
    const __m128i nDifference = _mm_sub_epi16(nOther, nBase);
    return _mm_add_epi16(nBase, _mm_max_epi16(_mm_mulhi_epi16(nDifference, nPositive),
                                              _mm_mulhi_epi16(nDifference, nNegative)));
}

// n as it is, held in a register: the compiler does not fold it into the
// instructions that use it as loads of the same memory again.
inline __m128i fInRegister(__m128i n)
{
    asm("" : "+x"(n));
    return n;
}

// The first nPixels (1 to 3) pixels of n at p, without a byte past them.
inline void fStoreLastPixels(uint8_t* p, __m128i n, int nPixels)
{
    if (nPixels & 2)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), n);
        n = _mm_srli_si128(n, 8);
        p += 8;
    }
    if (nPixels & 1)
    {
        const int32_t nPixel = _mm_cvtsi128_si32(n);
        memcpy(p, &nPixel, 4);
    }
}

// The pixel pairs of one output row in turn (fPair(nAt): two pixels as
// words, floored; a quad of four at nAt and nAt + LANES), as bytes.
template <class TPair>
void fStoreOutputRow(int nWidth, uint8_t* pDst, const TPair& fPair)
{
    int x = 0;
    size_t nAt = 0;
    for (; x + 8 <= nWidth; x += 8, nAt += 2 * QUAD_LANES)
    {
        const __m128i n0 = _mm_packus_epi16(fPair(nAt), fPair(nAt + LANES));
        const __m128i n1 = _mm_packus_epi16(fPair(nAt + QUAD_LANES), fPair(nAt + QUAD_LANES + LANES));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + x * 4), n0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + x * 4 + 16), n1);
    }
    for (; x < nWidth; x += 4, nAt += QUAD_LANES)
    {
        const __m128i n = _mm_packus_epi16(fPair(nAt), fPair(nAt + LANES));
        if (x + 4 <= nWidth)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + x * 4), n);
        else
            fStoreLastPixels(pDst + x * 4, n, nWidth - x);
    }
}

// Every output of the axis, by tap count.
template <class TDivide>
void fResampleGroupAll(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, const TDivide& Divide,
                       const SResampleDivisor& Divisor, uint16_t* pOut);

// One output row of nWidth pixels, each pBase + floor(d m / 2^16) per word,
// d = pOther - pBase, m = nPositive for d >= 0, nNegative below (resampled
// rows as for fResampleOutputRowAny).
void fBlendOutputRowNarrow(const uint16_t* pBase, const uint16_t* pOther, int nPositive, int nNegative, int nWidth,
                           uint8_t* pDst);

// One output row of nWidth pixels, each the mean of the words of pRow0 and
// pRow1, floored (resampled rows as for fResampleOutputRowAny).
void fHalfOutputRowNarrow(const uint16_t* pRow0, const uint16_t* pRow1, int nWidth, uint8_t* pDst);

// One output row of nWidth pixels from the nTaps resampled rows ppRows[k],
// weighted by pWeights[k * LANES], with the sums in 32-bit lanes, floored
// by Divisor.
void fResampleOutputRowLongAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                               const SResampleDivisor& Divisor, uint8_t* pDst);

// The same with 16-bit sums, floored by Divide.
template <class TDivide>
void fResampleOutputRowAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                           const TDivide& Divide, uint8_t* pDst);
