#include "Core/ImageResampleWordsNarrow.h"

#include <type_traits>

#include "Core/ImageResampleDividers.h"

namespace
{
// Body(0), ..., Body(kCount - 1), each index a constant.
template <int kCount, class TBody>
inline void fUnroll(const TBody& Body)
{
    if constexpr (kCount > 0)
    {
        fUnroll<kCount - 1>(Body);
        Body(std::integral_constant<int, kCount - 1>());
    }
}

inline __m128i fLoadPixel(const uint8_t* p)
{
    int32_t n;
    memcpy(&n, p, 4);
    return _mm_cvtsi32_si128(n);
}

inline __m128i fLoadPixels2(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The taps of two source rows (p0, p1 at the first tap) as words, tap k's
// pixel of both rows in one register, handed to Tap(k, register); kTaps = 0:
// nTaps of them. Reads no byte past the last tap.
template <int kTaps, class TTap>
inline void fRowPairTaps(const uint8_t* p0, const uint8_t* p1, int nTaps, __m128i nZero, const TTap& Tap)
{
    if constexpr (kTaps == 2 || kTaps == 3)
    {
        const __m128i n = _mm_unpacklo_epi32(fLoadPixels2(p0), fLoadPixels2(p1));
        Tap(0, _mm_unpacklo_epi8(n, nZero));
        Tap(1, _mm_unpackhi_epi8(n, nZero));
        if constexpr (kTaps == 3)
            Tap(2, _mm_unpacklo_epi8(_mm_unpacklo_epi32(fLoadPixel(p0 + 8), fLoadPixel(p1 + 8)), nZero));
    }
    else if constexpr (kTaps == 4)
    {
        const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0));
        const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1));
        const __m128i nLow = _mm_unpacklo_epi32(n0, n1), nHigh = _mm_unpackhi_epi32(n0, n1);
        Tap(0, _mm_unpacklo_epi8(nLow, nZero));
        Tap(1, _mm_unpackhi_epi8(nLow, nZero));
        Tap(2, _mm_unpacklo_epi8(nHigh, nZero));
        Tap(3, _mm_unpackhi_epi8(nHigh, nZero));
    }
    else
    {
        const int n = kTaps > 0 ? kTaps : nTaps;
        for (int k = 0; k < n; ++k)
            Tap(k, _mm_unpacklo_epi8(_mm_unpacklo_epi32(fLoadPixel(p0 + k * 4), fLoadPixel(p1 + k * 4)), nZero));
    }
}

// The words of two resampled rows of one pixel: the low half at p, the high
// half 16 words on (the next row of the quad).
inline void fStoreRowPair(uint16_t* p, __m128i nWords)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), nWords);
    _mm_storeh_pd(reinterpret_cast<double*>(p + 16), _mm_castsi128_pd(nWords));
}

// The outputs [nBegin, nEnd) of the processing order (places pPlaces), of
// the group's GROUP_ROWS source rows (pRows, nStride bytes apart), into the
// group's resampled rows (pOut: quads of four pixels, QUAD_LANES words each,
// row r of a quad at r * 16 words, its pixels 4 words apart): Output(i)
// gives for output i the words of two rows of it from their first pixels,
// rows 2h and 2h + 1 stored at rows 32h and 32h + 16 of the quad.
template <class TOutput>
inline void fEachRowPair(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nBegin, int nEnd,
                         uint16_t* pOut, const TOutput& Output)
{
    for (int i = nBegin; i < nEnd; ++i)
    {
        const uint8_t* pFirst = pRows + pPlaces[i].mnFirstAt;
        uint16_t* p = pOut + pPlaces[i].mnQuadAt;
        const auto RowPair = Output(i);
        fUnroll<GROUP_ROWS / 2>([&](auto h) {
            const uint8_t* p0 = pFirst + nStride * (2 * h);
            fStoreRowPair(p + h * 32, RowPair(p0, p0 + nStride));
        });
    }
}

// The outputs [nBegin, nEnd), kTaps taps each (kTaps = 0: nTaps), floored
// (as fEachRowPair).
template <int kTaps, class TDivide>
void fResampleGroup(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, int nBegin, int nEnd, int nTaps,
                    const TDivide& DivideIn, uint16_t* pOut)
{
    const TDivide Divide = DivideIn;
    const __m128i nZero = _mm_setzero_si128();
    const int n = kTaps > 0 ? kTaps : nTaps;
    const uint16_t* pWeights0 = Taps.mfWeights(Taps.mpOrder[nBegin]);
    fEachRowPair(pRows, nStride, Taps.mpPlaces, nBegin, nEnd, pOut, [&](int i) {
        const uint16_t* pWeights = pWeights0 + (i - nBegin) * n * LANES;
        return [&, pWeights](const uint8_t* p0, const uint8_t* p1) {
            __m128i nSum = nZero;
            fRowPairTaps<kTaps>(p0, p1, n, nZero, [&](int k, __m128i nTap) {
                nSum = _mm_add_epi16(nSum, _mm_mullo_epi16(fLoad(pWeights + k * LANES), nTap));
            });
            return Divide(nSum);
        };
    });
}

// The nPairs pairs from pPairs on (CWordTaps::mpPairs) of kind kKind,
// their weights from pWeights on, floored, into the group's resampled rows:
// both outputs of a row in one register, stored whole.
template <int kKind, class TDivide>
void fPairGroup(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPairs, int nPairs,
                const uint16_t* pWeights, const TDivide& DivideIn, uint16_t* pOut)
{
    constexpr int kTaps = 2 + (kKind & 1);
    const TDivide Divide = DivideIn;
    const __m128i nZero = _mm_setzero_si128();
    for (int i = 0; i < nPairs; ++i, pWeights += kTaps * LANES)
    {
        const uint8_t* pFirst = pRows + pPairs[i].mnFirstAt;
        uint16_t* p = pOut + pPairs[i].mnQuadAt;
        fUnroll<GROUP_ROWS>([&](auto r) {
            const uint8_t* pRow = pFirst + nStride * r;
            const __m128i nFour = kKind < 2 ? nZero : _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow));
            // Tap k of both outputs, as words.
            auto fTap = [&](auto k) {
                constexpr int kTap = decltype(k)::value;
                if constexpr (kKind < 2)
                    return _mm_unpacklo_epi8(fLoadPixels2(pRow + 4 * kTap), nZero);
                else
                    return _mm_unpacklo_epi8(
                        _mm_shuffle_epi32(nFour, _MM_SHUFFLE(0, 0, kTap + 2 < 4 ? kTap + 2 : kTap, kTap)), nZero);
            };
            __m128i nSum = _mm_mullo_epi16(fLoad(pWeights), fTap(std::integral_constant<int, 0>()));
            fUnroll<kTaps - 1>([&](auto k) {
                nSum = _mm_add_epi16(nSum, _mm_mullo_epi16(fLoad(pWeights + (k + 1) * LANES),
                                                           fTap(std::integral_constant<int, k + 1>())));
            });
            fStore(p + 16 * r, Divide(nSum));
        });
    }
}

// Every pair of the taps, by kind.
template <class TDivide>
void fPairAll(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, const TDivide& Divide, uint16_t* pOut)
{
    const SResamplePlace* pPairs = Taps.mpPairs;
    const uint16_t* pWeights = Taps.mpPairWeights;
    fUnroll<PAIR_KINDS>([&](auto k) {
        const int n = Taps.mnPairs[k];
        if (n > 0)
            fPairGroup<k>(pRows, nStride, pPairs, n, pWeights, Divide, pOut);
        pPairs += n;
        pWeights += n * fPairTaps(k) * LANES;
    });
}

// The outputs [nBegin, nEnd) that lie inside one source sample: it weighs
// the whole reduced side, so the floored sum is the sample itself, widened
// to words (as fEachRowPair).
void fWidenGroup(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nBegin, int nEnd,
                 uint16_t* pOut)
{
    const __m128i nZero = _mm_setzero_si128();
    fEachRowPair(pRows, nStride, pPlaces, nBegin, nEnd, pOut, [&](int) {
        return [&](const uint8_t* p0, const uint8_t* p1) {
            return _mm_unpacklo_epi8(_mm_unpacklo_epi32(fLoadPixel(p0), fLoadPixel(p1)), nZero);
        };
    });
}

// The outputs [nBegin, nEnd), blends of two samples on sample kBase (as
// fEachRowPair).
template <int kBase>
void fBlendGroup(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, int nBegin, int nEnd, uint16_t* pOut)
{
    const __m128i nZero = _mm_setzero_si128();
    const uint16_t* pFactors0 = Taps.mfBlendFactors(nBegin);
    fEachRowPair(pRows, nStride, Taps.mpPlaces, nBegin, nEnd, pOut, [&](int i) {
        const uint16_t* pFactors = pFactors0 + (i - nBegin) * 2 * LANES;
        const __m128i nPositive = fLoad(pFactors), nNegative = fLoad(pFactors + LANES);
        return [&, nPositive, nNegative](const uint8_t* p0, const uint8_t* p1) {
            const __m128i n = _mm_unpacklo_epi32(fLoadPixels2(p0), fLoadPixels2(p1));
            const __m128i nTap0 = _mm_unpacklo_epi8(n, nZero), nTap1 = _mm_unpackhi_epi8(n, nZero);
            return kBase == 0 ? fBlend(nTap0, nTap1, nPositive, nNegative) : fBlend(nTap1, nTap0, nPositive, nNegative);
        };
    });
}

// The runs pRuns[0..nEntries) (each with those that follow on) on sample
// kBase, factors from pFactors on (as CWordTaps::mpRunFactors), into the
// group's resampled rows: each row's first and second samples of the four
// outputs are the four pixels at the first one's first sample and the four
// after it.
template <int kBase>
void fBlendRuns(const uint8_t* pRows, size_t nStride, const SBlendRun* pRuns, int nEntries, const uint16_t* pFactors,
                uint16_t* pOut)
{
    const __m128i nZero = _mm_setzero_si128();
    for (int i = 0; i < nEntries; ++i)
    {
        const uint8_t* pFirst = pRows + pRuns[i].mnFirstAt;
        uint16_t* p = pOut + pRuns[i].mnQuadAt;
        for (int k = pRuns[i].mnCount; k > 0; --k, pFirst += 16, p += QUAD_LANES, pFactors += 4 * LANES)
            fUnroll<GROUP_ROWS>([&](auto r) {
                const uint8_t* pRow = pFirst + nStride * r;
                const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow));
                const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 4));
                const __m128i nBase = kBase == 0 ? n0 : n1, nOther = kBase == 0 ? n1 : n0;
                fStore(p + 16 * r, fBlend(_mm_unpacklo_epi8(nBase, nZero), _mm_unpacklo_epi8(nOther, nZero),
                                          fLoad(pFactors), fLoad(pFactors + 2 * LANES)));
                fStore(p + 16 * r + LANES, fBlend(_mm_unpackhi_epi8(nBase, nZero), _mm_unpackhi_epi8(nOther, nZero),
                                                  fLoad(pFactors + LANES), fLoad(pFactors + 3 * LANES)));
            });
    }
}

// The outputs [nBegin, nEnd), each weighing its two samples alike: their
// mean, floored (as fEachRowPair).
void fHalfGroup(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nBegin, int nEnd,
                uint16_t* pOut)
{
    const __m128i nZero = _mm_setzero_si128();
    fEachRowPair(pRows, nStride, pPlaces, nBegin, nEnd, pOut, [&](int) {
        return [&](const uint8_t* p0, const uint8_t* p1) {
            const __m128i n = _mm_unpacklo_epi32(fLoadPixels2(p0), fLoadPixels2(p1));
            return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi8(n, nZero), _mm_unpackhi_epi8(n, nZero)), 1);
        };
    });
}

// Every blend and half of the row step, in one call (each kernel inlined
// here, once).
void fBlendAll(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, uint16_t* pOut)
{
    fBlendGroup<0>(pRows, nStride, Taps, Taps.mpCountStart[2], Taps.mnBlendEnd[0], pOut);
    fBlendGroup<1>(pRows, nStride, Taps, Taps.mnBlendEnd[0], Taps.mnBlendEnd[1], pOut);
    fBlendRuns<0>(pRows, nStride, Taps.mpRuns, Taps.mnStretches[0], Taps.mpRunFactors, pOut);
    fBlendRuns<1>(pRows, nStride, Taps.mpRuns + Taps.mnStretches[0], Taps.mnStretches[1],
                  Taps.mpRunFactors + Taps.mnRuns[0] * 4 * LANES, pOut);
    fHalfGroup(pRows, nStride, Taps.mpPlaces, Taps.mnBlendEnd[2], Taps.mnBlendEnd[3], pOut);
}

// floor(n / d) of 32-bit sums by the divisor's inverse (SResampleDivisor).
inline __m128i fDivideLong(__m128i nSum, __m128 fInverse)
{
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(nSum), fInverse));
}

// Weights k and k + 1 (or 0 past nTaps) side by side in every pair of lanes.
inline __m128i fWeightPair(const uint16_t* pWeights, int k, int nTaps)
{
    return _mm_unpacklo_epi16(fLoad(pWeights + k * LANES),
                              k + 1 < nTaps ? fLoad(pWeights + (k + 1) * LANES) : _mm_setzero_si128());
}

// fResampleGroup with the sums in 32-bit lanes: taps k and k + 1 of a
// channel side by side, multiplied and added in one step.
template <int kTaps>
void fResampleGroupLong(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, int nBegin, int nEnd, int nTaps,
                        const SResampleDivisor& Divisor, uint16_t* pOut)
{
    const __m128 fInverse = _mm_set1_ps(Divisor.mfInverse);
    const __m128i nZero = _mm_setzero_si128();
    const int n = kTaps > 0 ? kTaps : nTaps;
    const uint16_t* pWeights0 = Taps.mfWeights(Taps.mpOrder[nBegin]);
    fEachRowPair(pRows, nStride, Taps.mpPlaces, nBegin, nEnd, pOut, [&](int i) {
        const uint16_t* pWeights = pWeights0 + (i - nBegin) * n * LANES;
        return [&, pWeights](const uint8_t* p0, const uint8_t* p1) {
            // Row 2h in nSum0, 2h + 1 in nSum1; an even tap waits in nHeld
            // for the next.
            __m128i nSum0 = nZero, nSum1 = nZero, nHeld = nZero;
            auto fAdd = [&](int k, __m128i nOdd) {
                const __m128i nWeight = fWeightPair(pWeights, k, n);
                nSum0 = _mm_add_epi32(nSum0, _mm_madd_epi16(_mm_unpacklo_epi16(nHeld, nOdd), nWeight));
                nSum1 = _mm_add_epi32(nSum1, _mm_madd_epi16(_mm_unpackhi_epi16(nHeld, nOdd), nWeight));
            };
            fRowPairTaps<kTaps>(p0, p1, n, nZero, [&](int k, __m128i nTap) {
                if (k & 1)
                    fAdd(k - 1, nTap);
                else
                    nHeld = nTap;
            });
            if (n & 1)
                fAdd(n - 1, nZero);
            return _mm_packs_epi32(fDivideLong(nSum0, fInverse), fDivideLong(nSum1, fInverse));
        };
    });
}

// One output row of nWidth pixels from the resampled rows ppRows[k] (quads
// of pixels QUAD_LANES words apart, whole quads), weighted by
// pWeights[k * LANES]; a fixed tap count (kTaps > 0) keeps rows and weights
// in registers.
template <int kTaps, class TDivide>
void fResampleOutputRow(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                        const TDivide& DivideIn, uint8_t* pDst)
{
    const TDivide Divide = DivideIn;
    constexpr int kHeld = kTaps > 0 ? kTaps : 1;
    const uint16_t* apRows[kHeld];
    __m128i anWeights[kHeld];
    fUnroll<kHeld>([&](auto k) {
        apRows[k] = ppRows[k];
        anWeights[k] = fLoad(pWeights + k * LANES);
    });
    auto fPair = [&](size_t nAt) {
        __m128i nSum = _mm_mullo_epi16(anWeights[0], fLoad(apRows[0] + nAt));
        fUnroll<kHeld - 1>([&](auto k) {
            nSum = _mm_add_epi16(nSum, _mm_mullo_epi16(anWeights[k + 1], fLoad(apRows[k + 1] + nAt)));
        });
        for (int k = kHeld; k < nTaps; ++k)
            nSum = _mm_add_epi16(nSum, _mm_mullo_epi16(fLoad(pWeights + k * LANES), fLoad(ppRows[k] + nAt)));
        return Divide(nSum);
    };
    fStoreOutputRow(nWidth, pDst, fPair);
}

// fResampleOutputRow with the sums in 32-bit lanes, two rows' words side by
// side.
template <int kTaps>
void fResampleOutputRowLong(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                            const SResampleDivisor& Divisor, uint8_t* pDst)
{
    const __m128 fInverse = _mm_set1_ps(Divisor.mfInverse);
    const int n = kTaps > 0 ? kTaps : nTaps;
    constexpr int kHeld = kTaps > 0 ? (kTaps + 1) / 2 : 1;  // weight pairs kept in registers
    __m128i anWeights[kHeld];
    fUnroll<kHeld>([&](auto k) { anWeights[k] = fWeightPair(pWeights, 2 * k, n); });
    // Rows k and k + 1 (or a zero row) at nAt: pixel 0 to nSum0, 1 to nSum1.
    auto fAddPair = [&](int k, __m128i nWeight, size_t nAt, __m128i& nSum0, __m128i& nSum1) {
        const __m128i n0 = fLoad(ppRows[k] + nAt);
        const __m128i n1 = k + 1 < n ? fLoad(ppRows[k + 1] + nAt) : _mm_setzero_si128();
        nSum0 = _mm_add_epi32(nSum0, _mm_madd_epi16(_mm_unpacklo_epi16(n0, n1), nWeight));
        nSum1 = _mm_add_epi32(nSum1, _mm_madd_epi16(_mm_unpackhi_epi16(n0, n1), nWeight));
    };
    auto fPair = [&](size_t nAt) {
        __m128i nSum0 = _mm_setzero_si128(), nSum1 = _mm_setzero_si128();
        fUnroll<kHeld>([&](auto k) { fAddPair(2 * k, anWeights[k], nAt, nSum0, nSum1); });
        for (int k = 2 * kHeld; k < n; k += 2)
            fAddPair(k, fWeightPair(pWeights, k, n), nAt, nSum0, nSum1);
        return _mm_packs_epi32(fDivideLong(nSum0, fInverse), fDivideLong(nSum1, fInverse));
    };
    fStoreOutputRow(nWidth, pDst, fPair);
}
}  // namespace

template <class TDivide>
void fResampleGroupAll(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, const TDivide& Divide,
                       const SResampleDivisor& Divisor, uint16_t* pOut)
{
    if (Taps.mpQuads)
    {
        fResampleQuadsWide(pRows, nStride, Taps.mpQuads, Taps.mnQuads, Divisor, pOut);
        return;
    }
    fPairAll(pRows, nStride, Taps, Divide, pOut);
    for (int c = 1; c <= Taps.mnTaps; ++c)
    {
        int nBegin = Taps.mpCountStart[c];
        const int nEnd = Taps.mpCountStart[c + 1] - (c < 4 ? Taps.mnPairedOf[c] : 0);
        if (nBegin == nEnd)
            continue;
        if (c == 1)
        {
            fWidenGroup(pRows, nStride, Taps.mpPlaces, nBegin, nEnd, pOut);
            continue;
        }
        if (gResampleWideLanes && (c == 2 || c == 3))
        {
            fResampleRowsWide(pRows, nStride, Taps.mpPlaces + nBegin, nEnd - nBegin, c,
                              Taps.mfWeights(Taps.mpOrder[nBegin]), Divisor, pOut);
            continue;
        }
        // Blends take fewer steps than the sums unless a shift divides them.
        if (c == 2 && (Divisor.mbLong || !Divisor.mbShift))
        {
            fBlendAll(pRows, nStride, Taps, pOut);
            nBegin = Taps.mnBlendEnd[3];
            if (nBegin == nEnd)
                continue;
        }
        if (Divisor.mbLong)
        {
            fWithTapCount(c, [&](auto kTaps) {
                fResampleGroupLong<kTaps>(pRows, nStride, Taps, nBegin, nEnd, c, Divisor, pOut);
            });
            continue;
        }
        fWithTapCount(c, [&](auto kTaps) {
            fResampleGroup<kTaps>(pRows, nStride, Taps, nBegin, nEnd, c, Divide, pOut);
        });
    }
}

void fBlendOutputRowNarrow(const uint16_t* pBase, const uint16_t* pOther, int nPositive, int nNegative, int nWidth,
                           uint8_t* pDst)
{
    // The other row's words at a fixed distance from the base row's: one
    // index for both rows. Of two factors the base is read again by the
    // add, not copied.
    const ptrdiff_t nOther = pOther - pBase;
    const __m128i nPositiveFactor = _mm_set1_epi16(static_cast<short>(nPositive));
    if (nPositive == nNegative)
    {
        fStoreOutputRow(nWidth, pDst, [&](size_t nAt) {
            const uint16_t* p = pBase + nAt;
            const __m128i nBase = fInRegister(fLoad(p));
            return _mm_add_epi16(nBase, _mm_mulhi_epi16(_mm_sub_epi16(fLoad(p + nOther), nBase), nPositiveFactor));
        });
        return;
    }
    const __m128i nNegativeFactor = _mm_set1_epi16(static_cast<short>(nNegative));
    fStoreOutputRow(nWidth, pDst, [&](size_t nAt) {
        const uint16_t* p = pBase + nAt;
        const __m128i nDifference = _mm_sub_epi16(fLoad(p + nOther), fLoad(p));
        return _mm_add_epi16(_mm_max_epi16(_mm_mulhi_epi16(nDifference, nPositiveFactor),
                                           _mm_mulhi_epi16(nDifference, nNegativeFactor)),
                             fLoad(p));
    });
}

void fHalfOutputRowNarrow(const uint16_t* pRow0, const uint16_t* pRow1, int nWidth, uint8_t* pDst)
{
    const ptrdiff_t nRow1 = pRow1 - pRow0;
    fStoreOutputRow(nWidth, pDst, [&](size_t nAt) {
        const uint16_t* p = pRow0 + nAt;
        return _mm_srli_epi16(_mm_add_epi16(fLoad(p), fLoad(p + nRow1)), 1);
    });
}

void fResampleOutputRowLongAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                               const SResampleDivisor& Divisor, uint8_t* pDst)
{
    fWithTapCount(nTaps, [&](auto kTaps) {
        fResampleOutputRowLong<kTaps>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst);
    });
}

template <class TDivide>
void fResampleOutputRowAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                           const TDivide& Divide, uint8_t* pDst)
{
    fWithTapCount(nTaps, [&](auto kTaps) { fResampleOutputRow<kTaps>(ppRows, pWeights, nTaps, nWidth, Divide, pDst); });
}

template void fResampleGroupAll(const uint8_t*, size_t, const CWordTaps&, const CShiftDivider&,
                                const SResampleDivisor&, uint16_t*);
template void fResampleGroupAll(const uint8_t*, size_t, const CWordTaps&, const CMagicDivider&,
                                const SResampleDivisor&, uint16_t*);
template void fResampleOutputRowAny(const uint16_t* const*, const uint16_t*, int, int, const CShiftDivider&,
                                    uint8_t*);
template void fResampleOutputRowAny(const uint16_t* const*, const uint16_t*, int, int, const CMagicDivider&,
                                    uint8_t*);
