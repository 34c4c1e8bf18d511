// The column step's blends in the wide lanes, 32 bytes a step: the base and
// other rows' bytes interleaved in pairs (the low and high halves of each
// 128-bit lane), each pair to a word in one step, the words packed back in
// order.
#include "Core/ImageResampleEnlargeColumns.h"

#include <immintrin.h>

#include "Core/ImageResampleSharesWide.h"

namespace
{
// floor(((m - k) base + k other) / m) of each byte: the pairs' sums
// shifted (m a power of two: no multiply), or their high half by a factor
// (kProduct), shifted by kShift (0: none). A shift by an immediate count
// (one instantiation each) runs faster than one by a register's.
template <bool kProduct, int kShift>
class CColumnPairs
{
public:
    explicit CColumnPairs(const SEnlargeColumnBlend& Blend)
        : mnPairs(_mm256_set1_epi16(static_cast<short>(Blend.mnPairs))),
          mnMagic(_mm256_set1_epi16(static_cast<short>(Blend.mnMagic)))
    {
    }
    __m256i operator()(__m256i nBase, __m256i nOther) const
    {
        return _mm256_packus_epi16(mfDivide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(nBase, nOther), mnPairs)),
                                   mfDivide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(nBase, nOther), mnPairs)));
    }

private:
    __m256i mfDivide(__m256i nSum) const
    {
        if constexpr (kProduct)
            nSum = _mm256_mulhi_epu16(nSum, mnMagic);
        return kShift ? _mm256_srli_epi16(nSum, kShift) : nSum;
    }

    __m256i mnPairs, mnMagic;
};

// base + floor(d w / S) of each byte, d = other - base made from each pair
// in one step, the share's multipliers and kind kKind (SEnlargeShare) on d;
// the share, in [-128, 127], added to the base bytes (their true sum is a
// byte).
template <int kKind>
class CColumnShare
{
public:
    CColumnShare(const SEnlargeShare& Share, const SEnlargeDivisor& Divisor)
        : mnMultiplier(_mm256_set1_epi16(static_cast<short>(Share.mnMultiplier))),
          mnNegative(_mm256_set1_epi16(static_cast<short>(Share.mnNegative))),
          mnWeight(_mm256_set1_epi16(static_cast<short>(Share.mnWeight))),
          mnSide(_mm256_set1_epi16(static_cast<short>(Divisor.mnSide))),
          mnSideLess1(_mm256_set1_epi16(static_cast<short>(Divisor.mnSide - 1)))
    {
    }
    __m256i operator()(__m256i nBase, __m256i nOther) const
    {
        return fAddShares(nBase, nOther, [&](__m256i nPairs, int) {
            return fShareOfPairs<kKind>(nPairs, mnMultiplier, mnNegative, mnWeight, mnSide, mnSideLess1);
        });
    }

private:
    __m256i mnMultiplier, mnNegative, mnWeight, mnSide, mnSideLess1;
};

// The row eight pixels a step, or sixteen (kTwice), those from pixel nLead
// on stored whole in 32-byte blocks: the pixels before it are a step of
// their own, and those after the last whole step the step that ends with
// the row, each overlapping its neighbour (the output row is neither of
// the rows it blends); a row shorter than a step is masked.
template <bool kTwice, class TBlend>
void fBlendRow(const uint8_t* pBase, const uint8_t* pOther, const TBlend& Blend, int nWidth, int nLead,
               uint8_t* pDst)
{
    if (nWidth < 8)
    {
        const __m256i nMask = fPixelMask(nWidth);
        const __m256i nBase = _mm256_maskload_epi32(reinterpret_cast<const int*>(pBase), nMask);
        const __m256i nOther = _mm256_maskload_epi32(reinterpret_cast<const int*>(pOther), nMask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(pDst), nMask, Blend(nBase, nOther));
        return;
    }
    auto fStep = [&](int x) { fStore(pDst + x * 4, Blend(fLoad(pBase + x * 4), fLoad(pOther + x * 4))); };
    int x = 0;
    if (nLead)
    {
        fStep(0);
        x = nLead;
    }
    for (; kTwice && x + 16 <= nWidth; x += 16)
    {
        fStep(x);
        fStep(x + 8);
    }
    for (; x + 8 <= nWidth; x += 8)
        fStep(x);
    if (x < nWidth)
        fStep(nWidth - 8);
}
// The pairs of Blend, kProduct, shifted by its mnShift (kShift up to 7, the
// largest shift of the pairs' divisors): eight pixels a step, or sixteen
// with both a product and a shift.
template <bool kProduct, int kShift = 1>
void fBlendPairs(const uint8_t* pBase, const uint8_t* pOther, const SEnlargeColumnBlend& Blend, int nWidth,
                 int nLead, uint8_t* pDst)
{
    if constexpr (kShift < 7)
        if (Blend.mnShift != kShift)
            return fBlendPairs<kProduct, kShift + 1>(pBase, pOther, Blend, nWidth, nLead, pDst);
    fBlendRow<kProduct>(pBase, pOther, CColumnPairs<kProduct, kShift>(Blend), nWidth, nLead, pDst);
}
}  // namespace

void fEnlargeBlendWide(const uint8_t* pBase, const uint8_t* pOther, const SEnlargeColumnBlend& Blend,
                       const SEnlargeDivisor& Divisor, int nWidth, int nLead, uint8_t* pDst)
{
    const SEnlargeShare& Share = *Blend.mpShare;
    if (Blend.mnKind == COLUMN_PAIRS_SHIFT)
        fBlendPairs<false>(pBase, pOther, Blend, nWidth, nLead, pDst);
    else if (Blend.mnKind == COLUMN_PAIRS_PRODUCT)
        fBlendRow<false>(pBase, pOther, CColumnPairs<true, 0>(Blend), nWidth, nLead, pDst);
    else if (Blend.mnKind == COLUMN_PAIRS_MAGIC)
        fBlendPairs<true>(pBase, pOther, Blend, nWidth, nLead, pDst);
    else if (Share.mnKind == SHARE_EXACT)
        fBlendRow<false>(pBase, pOther, CColumnShare<SHARE_EXACT>(Share, Divisor), nWidth, nLead, pDst);
    else if (Share.mnKind == SHARE_SIGNED)
        fBlendRow<false>(pBase, pOther, CColumnShare<SHARE_SIGNED>(Share, Divisor), nWidth, nLead, pDst);
    else
        fBlendRow<false>(pBase, pOther, CColumnShare<SHARE_CORRECTED>(Share, Divisor), nWidth, nLead, pDst);
}
