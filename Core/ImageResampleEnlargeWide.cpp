// The enlarging resampler's row kernels; built with the wide instruction
// set. A register holds eight pixels; the blends interleave the base and
// other pixels' bytes in pairs in two registers (pixels 0, 1, 4, 5 and 2, 3,
// 6, 7), make each pair a word in one step and pack the words back in
// order.
#include "Core/ImageResampleEnlargeWide.h"

#include <immintrin.h>
#include <type_traits>

#include "Core/ImageResampleEnlargeColumns.h"
#include "Core/ImageResampleSharesWide.h"

namespace
{
// The tables of a blend, of the two registers of byte pairs: multipliers,
// those for d < 0 and weights of the shares, or the weight pairs.
struct STables
{
    __m256i manMultipliers[2], manNegatives[2], manWeights[2], manPairs[2];
};

// base + floor(d w / S) in each byte, d = other - base made from each byte
// pair in one step, of shares of kind kKind (SEnlargeShare); the share, in
// [-128, 127] (w at most S / 2), packed to bytes and added to the base bytes
// (their true sum is a byte).
template <int kKind>
class CShareBlend
{
public:
    explicit CShareBlend(const SEnlargeDivisor& Divisor)
        : mnSide(_mm256_set1_epi16(static_cast<short>(Divisor.mnSide))),
          mnSideLess1(_mm256_set1_epi16(static_cast<short>(Divisor.mnSide - 1)))
    {
    }
    __m256i operator()(__m256i nBase, __m256i nOther, const STables& Tables) const
    {
        return fAddShares(nBase, nOther, [&](__m256i nPairs, int h) {
            return fShareOfPairs<kKind>(nPairs, Tables.manMultipliers[h], Tables.manNegatives[h], Tables.manWeights[h],
                                        mnSide, mnSideLess1);
        });
    }

private:
    __m256i mnSide, mnSideLess1;
};

// The ways of CPairBlend to floor the sums by S: a shift (S a power of
// two), the high half of one unsigned product, that shifted (fColumnDivisor),
// or the rounding-up reciprocal.
enum
{
    PAIRS_SHIFT,
    PAIRS_PRODUCT,
    PAIRS_PRODUCT_SHIFT,
    PAIRS_MAGIC
};

// floor(((S - w) base + w other) / S) in each word, the sums of the byte
// pairs made in one step, floored as kDivide says, shifts by kShift (an
// immediate count: one by a register's is reloaded in every step).
// Weights past 127 (kBias) are the unsigned side of the step, the bytes less
// 128 its signed side: the sums come out less 128 S.
template <int kDivide, bool kBias, int kShift = 0>
class CPairBlend
{
public:
    explicit CPairBlend(const SEnlargeDivisor& Divisor)
        : mnMagic(_mm256_set1_epi16(static_cast<short>(kDivide == PAIRS_MAGIC ? Divisor.mnMagic : Divisor.mnProduct))),
          mnShift1(_mm_cvtsi32_si128(Divisor.mnShift1)), mnShift2(_mm_cvtsi32_si128(Divisor.mnShift2)),
          mnBias(_mm256_set1_epi16(static_cast<short>(128 * Divisor.mnSide)))
    {
    }
    __m256i operator()(__m256i nBase, __m256i nOther, const STables& Tables) const
    {
        return _mm256_packus_epi16(mfDivide(mfSums(_mm256_unpacklo_epi8(nBase, nOther), Tables.manPairs[0])),
                                   mfDivide(mfSums(_mm256_unpackhi_epi8(nBase, nOther), Tables.manPairs[1])));
    }

private:
    static __m256i mfSums(__m256i nBytes, __m256i nPairs)
    {
        if constexpr (!kBias)
            return _mm256_maddubs_epi16(nBytes, nPairs);
        const __m256i nSigned = _mm256_xor_si256(nBytes, _mm256_set1_epi8(-128));
        return _mm256_maddubs_epi16(nPairs, nSigned);
    }
    __m256i mfBiased(__m256i n) const { return kBias ? _mm256_add_epi16(n, mnBias) : n; }

    __m256i mfDivide(__m256i nSum) const
    {
        const __m256i n = mfBiased(nSum);
        if constexpr (kDivide == PAIRS_SHIFT)
            return _mm256_srli_epi16(n, kShift);
        if constexpr (kDivide == PAIRS_PRODUCT)
            return _mm256_mulhi_epu16(n, mnMagic);
        if constexpr (kDivide == PAIRS_PRODUCT_SHIFT)
            return _mm256_srli_epi16(_mm256_mulhi_epu16(n, mnMagic), kShift);
        const __m256i t = _mm256_mulhi_epu16(n, mnMagic);
        return _mm256_srl_epi16(_mm256_add_epi16(t, _mm256_srl_epi16(_mm256_sub_epi16(n, t), mnShift1)), mnShift2);
    }

    __m256i mnMagic;
    __m128i mnShift1, mnShift2;
    __m256i mnBias;
};

// Run(count) with nShift, from kShift up to 6, as a constant.
template <int kShift = 0, class TRun>
void fWithShift(int nShift, const TRun& Run)
{
    if constexpr (kShift < 6)
        if (nShift != kShift)
            return fWithShift<kShift + 1>(nShift, Run);
    Run(std::integral_constant<int, kShift>());
}

// Run(blend) with the pair blend of the divisor, the cheapest that serves:
// the signed weights' sides all have a product (fColumnDivisor), shifted by
// up to 6 as their powers of two, and the one power of two past them is
// 128.
static_assert(ENLARGE_SIGNED_PAIR_MAX_SIDE <= ENLARGE_COLUMN_PAIR_MAX_SIDE, "a product for every signed side");
static_assert(ENLARGE_SIGNED_PAIR_MAX_SIDE == 127 && ENLARGE_PAIR_MAX_SIDE < 256, "sides by their powers of two");
template <class TRun>
void fWithPairBlend(const SEnlargeDivisor& Divisor, const TRun& Run)
{
    if (Divisor.mbBias)
        Divisor.mbShift ? Run(CPairBlend<PAIRS_SHIFT, true, 7>(Divisor)) : Run(CPairBlend<PAIRS_MAGIC, true>(Divisor));
    else if (Divisor.mbShift)
        fWithShift(Divisor.mnShift, [&](auto kShift) { Run(CPairBlend<PAIRS_SHIFT, false, kShift>(Divisor)); });
    else if (Divisor.mnProductShift)
        fWithShift<1>(Divisor.mnProductShift,
                      [&](auto kShift) { Run(CPairBlend<PAIRS_PRODUCT_SHIFT, false, kShift>(Divisor)); });
    else
        Run(CPairBlend<PAIRS_PRODUCT, false>(Divisor));
}

// The base and other pixels of a group from its window (the shares'
// groups).
struct SBaseOtherPick
{
    struct SAt
    {
        __m256i nBase, nOther;
    };
    static SAt mfAt(const SEnlargeGroup& Group) { return {fLoad(Group.manBase), fLoad(Group.manOther)}; }
    static void mfPick(const uint8_t* pRow, const SEnlargeGroup& Group, const SAt& At, __m256i& nBase,
                       __m256i& nOther)
    {
        const __m256i nWindow = fLoad(pRow + Group.mnWindowAt);
        nBase = _mm256_permutevar8x32_epi32(nWindow, At.nBase);
        nOther = _mm256_permutevar8x32_epi32(nWindow, At.nOther);
    }
};

// The first and second samples of each output from the windows at the
// group's pixel and one on, by the same index (the weight pairs' groups).
struct SAdjacentPick
{
    using SAt = __m256i;
    static SAt mfAt(const SEnlargeGroup& Group) { return fLoad(Group.manBase); }
    static void mfPick(const uint8_t* pRow, const SEnlargeGroup& Group, const SAt& At, __m256i& nFirst,
                       __m256i& nSecond)
    {
        const uint8_t* pWindow = pRow + Group.mnWindowAt;
        nFirst = _mm256_permutevar8x32_epi32(fLoad(pWindow), At);
        nSecond = _mm256_permutevar8x32_epi32(fLoad(pWindow + 4), At);
    }
};

// Eight pixels, or the first nCount of them.
inline void fStoreGroup(uint8_t* p, __m256i nPixels, int nCount)
{
    if (nCount >= ENLARGE_GROUP)
        fStore(p, nPixels);
    else
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), fPixelMask(nCount), nPixels);
}

// The groups of a row in turn (Pixels(group): eight output pixels), the
// last one's pixels past the row left unwritten.
template <class TPixels>
void fRow(const SEnlargeGroup* pGroups, int nWidth, uint8_t* pOut, const TPixels& Pixels)
{
    int x = 0;
    for (; x + ENLARGE_GROUP <= nWidth; x += ENLARGE_GROUP, ++pGroups)
        fStore(pOut + x * 4, Pixels(*pGroups));
    if (x < nWidth)
        fStoreGroup(pOut + x * 4, Pixels(*pGroups), nWidth - x);
}

// The weight pairs' tables of a group, of its first and second samples.
struct SPairTables
{
    static constexpr bool HELD = true;
    using TPick = SAdjacentPick;
    STables operator()(const SEnlargeGroup& Group) const
    {
        STables Tables;
        Tables.manPairs[0] = fLoad(Group.manPairs[0]);
        Tables.manPairs[1] = fLoad(Group.manPairs[1]);
        return Tables;
    }
};

// The groups of a row blended by Blend with the tables TablesOf(group).
template <class TTablesOf, class TBlend>
void fBlendRow(const uint8_t* pRow, const SEnlargeGroup* pGroups, int nWidth, const TTablesOf& TablesOf,
               const TBlend& Blend, uint8_t* pOut)
{
    using TPick = typename TTablesOf::TPick;
    fRow(pGroups, nWidth, pOut, [&](const SEnlargeGroup& Group) {
        __m256i nBase, nOther;
        TPick::mfPick(pRow, Group, TPick::mfAt(Group), nBase, nOther);
        return Blend(nBase, nOther, TablesOf(Group));
    });
}

// fBlendRow for two rows, their full groups from the windows side by side,
// each group's indices read once for both, and its tables where TTablesOf
// holds them (HELD; else each row's steps read them, the registers too few
// to hold more).
template <class TTablesOf, class TBlend>
void fBlendRowPair(const uint8_t* pRow0, const uint8_t* pRow1, const SEnlargeGroup* pGroups, int nWidth,
                   const TTablesOf& TablesOf, const TBlend& Blend, uint8_t* pOut0, uint8_t* pOut1)
{
    int x = 0;
    for (; x + ENLARGE_GROUP <= nWidth; x += ENLARGE_GROUP, ++pGroups)
    {
        const SEnlargeGroup& Group = *pGroups;
        STables Held;
        if constexpr (TTablesOf::HELD)
            Held = TablesOf(Group);
        auto fTables = [&]() -> STables {
            if constexpr (TTablesOf::HELD)
                return Held;
            else
                return TablesOf(Group);
        };
        using TPick = typename TTablesOf::TPick;
        const typename TPick::SAt At = TPick::mfAt(Group);
        __m256i nBase0, nOther0, nBase1, nOther1;
        TPick::mfPick(pRow0, Group, At, nBase0, nOther0);
        TPick::mfPick(pRow1, Group, At, nBase1, nOther1);
        fStore(pOut0 + x * 4, Blend(nBase0, nOther0, fTables()));
        fStore(pOut1 + x * 4, Blend(nBase1, nOther1, fTables()));
    }
    if (x < nWidth)
    {
        fBlendRow(pRow0, pGroups, nWidth - x, TablesOf, Blend, pOut0 + x * 4);
        fBlendRow(pRow1, pGroups, nWidth - x, TablesOf, Blend, pOut1 + x * 4);
    }
}

// The signed shares' tables of a group (an exact share's two multipliers
// are equal).
struct SSignedTables
{
    static constexpr bool HELD = false;
    using TPick = SBaseOtherPick;
    STables operator()(const SEnlargeGroup& Group) const
    {
        STables Tables;
        for (int h = 0; h < 2; ++h)
        {
            Tables.manMultipliers[h] = fLoad(Group.manMultipliers[h]);
            Tables.manNegatives[h] = fLoad(Group.manNegatives[h]);
        }
        return Tables;
    }
};

// The groups whose shares need the remainder's correction again, found by
// their links (mnNextCorrected).
void fCorrectShareRow(const uint8_t* pRow, const SEnlargeGroup* pGroups, int nWidth, const SEnlargeDivisor& Divisor,
                      uint8_t* pOut)
{
    const CShareBlend<SHARE_CORRECTED> Corrected(Divisor);
    const int nGroups = (nWidth + ENLARGE_GROUP - 1) / ENLARGE_GROUP;
    auto fFrom = [&](int g) { return g < nGroups ? pGroups[g].mnNextCorrected : nGroups; };
    for (int g = fFrom(0); g < nGroups; g = fFrom(g + 1))
    {
        const SEnlargeGroup& Group = pGroups[g];
        const int x = g * ENLARGE_GROUP;
        STables Tables;
        for (int h = 0; h < 2; ++h)
        {
            Tables.manMultipliers[h] = fLoad(Group.manMultipliers[h]);
            Tables.manWeights[h] = fLoad(Group.manWeights[h]);
        }
        __m256i nBase, nOther;
        SBaseOtherPick::mfPick(pRow, Group, SBaseOtherPick::mfAt(Group), nBase, nOther);
        fStoreGroup(pOut + x * 4, Corrected(nBase, nOther, Tables), nWidth - x);
    }
}

// Every group as signed shares, then the few corrected ones again.
void fShareRow(const uint8_t* pRow, const SEnlargeGroup* pGroups, int nWidth, const SEnlargeDivisor& Divisor,
               uint8_t* pOut)
{
    fBlendRow(pRow, pGroups, nWidth, SSignedTables(), CShareBlend<SHARE_SIGNED>(Divisor), pOut);
    fCorrectShareRow(pRow, pGroups, nWidth, Divisor, pOut);
}

// fShareRow for two rows.
void fShareRowPair(const uint8_t* pRow0, const uint8_t* pRow1, const SEnlargeGroup* pGroups, int nWidth,
                   const SEnlargeDivisor& Divisor, uint8_t* pOut0, uint8_t* pOut1)
{
    fBlendRowPair(pRow0, pRow1, pGroups, nWidth, SSignedTables(), CShareBlend<SHARE_SIGNED>(Divisor), pOut0, pOut1);
    fCorrectShareRow(pRow0, pGroups, nWidth, Divisor, pOut0);
    fCorrectShareRow(pRow1, pGroups, nWidth, Divisor, pOut1);
}

}  // namespace

void fEnlargeRowWide(const uint8_t* pRow, const SEnlargeGroup* pGroups, int nWidth, const SEnlargeDivisor& Divisor,
                     uint8_t* pOut)
{
    if (Divisor.mbPairs)
        fWithPairBlend(Divisor,
                       [&](const auto& Blend) { fBlendRow(pRow, pGroups, nWidth, SPairTables(), Blend, pOut); });
    else
        fShareRow(pRow, pGroups, nWidth, Divisor, pOut);
}

void fEnlargeRowPairWide(const uint8_t* pRow0, const uint8_t* pRow1, const SEnlargeGroup* pGroups, int nWidth,
                         const SEnlargeDivisor& Divisor, uint8_t* pOut0, uint8_t* pOut1)
{
    if (Divisor.mbPairs)
        fWithPairBlend(Divisor, [&](const auto& Blend) {
            fBlendRowPair(pRow0, pRow1, pGroups, nWidth, SPairTables(), Blend, pOut0, pOut1);
        });
    else
        fShareRowPair(pRow0, pRow1, pGroups, nWidth, Divisor, pOut0, pOut1);
}
