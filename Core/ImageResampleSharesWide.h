// The two-sample blends' shares in the wide lanes (AVX2), for the resampler's
// files built with the wide instruction set alone.
#pragma once

#include <immintrin.h>

#include "Core/ImageResampleEnlargeWide.h"

inline __m256i fLoad(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void fStore(void* p, __m256i n) { _mm256_storeu_si256(static_cast<__m256i*>(p), n); }

// The first nCount of eight pixels.
inline __m256i fPixelMask(int nCount)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(nCount), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// A blend's high half of each difference: of the products by both factors
// the larger (the factor for negative differences is never above the one
// for positive ones).
inline __m256i fLargerHalf(__m256i nDifference, __m256i nPositive, __m256i nNegative)
{
    return _mm256_max_epi16(_mm256_mulhi_epi16(nDifference, nPositive), _mm256_mulhi_epi16(nDifference, nNegative));
}

// floor(d w / S) of each interleaved (base, other) byte pair, d = other -
// base made in one step, by the factors of a share of kind kKind
// (SEnlargeShare); the weights and sides are read only by the corrected
// kind.
template <int kKind>
inline __m256i fShareOfPairs(__m256i nPairs, const __m256i& nMultiplier, const __m256i& nNegative,
                             const __m256i& nWeight, const __m256i& nSide, const __m256i& nSideLess1)
{
    // -1 for the base byte, +1 for the other.
    const __m256i d = _mm256_maddubs_epi16(nPairs, _mm256_set1_epi16(0x01FF));
    __m256i t = kKind == SHARE_SIGNED ? fLargerHalf(d, nMultiplier, nNegative) : _mm256_mulhi_epi16(d, nMultiplier);
    if constexpr (kKind == SHARE_CORRECTED)
    {
        // The remainder d w - t S, below 0: one less, S or more: one more.
        const __m256i r = _mm256_sub_epi16(_mm256_mullo_epi16(d, nWeight), _mm256_mullo_epi16(t, nSide));
        t = _mm256_sub_epi16(t, _mm256_cmpgt_epi16(r, nSideLess1));
        t = _mm256_add_epi16(t, _mm256_cmpgt_epi16(_mm256_setzero_si256(), r));
    }
    return t;
}

// The base bytes plus the shares Share(pairs, half) of the byte pairs of the
// low (half 0) and high (1) halves of each 128-bit lane: a share lies in
// [-128, 127] (w at most S / 2), and the bytes' true sum is a byte.
template <class TShare>
inline __m256i fAddShares(__m256i nBase, __m256i nOther, const TShare& Share)
{
    return _mm256_add_epi8(nBase, _mm256_packs_epi16(Share(_mm256_unpacklo_epi8(nBase, nOther), 0),
                                                     Share(_mm256_unpackhi_epi8(nBase, nOther), 1)));
}
