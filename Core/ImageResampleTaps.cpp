#include "Core/ImageResampleTaps.h"

#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

// By shifts and subtractions.
int fGcd(int a, int b)
{
    const int nTwos = __builtin_ctz(static_cast<unsigned>(a | b));
    a >>= __builtin_ctz(static_cast<unsigned>(a));
    while (b)
    {
        b >>= __builtin_ctz(static_cast<unsigned>(b));
        if (a > b)
        {
            const int t = a;
            a = b;
            b = t;
        }
        b -= a;
    }
    return a << nTwos;
}

void fGcdsOfSide(int nSide, int nCount, int* pGcds)
{
    for (int w = 0; w < nCount; ++w)
        pGcds[w] = 1;
    // The divisors up to the square root in turn, their partners past it
    // kept for the end, from the square root up.
    int anLarge[128];
    int nLarge = 0;
    auto fMark = [&](int nDivisor) {
        for (int w = 0; w < nCount; w += nDivisor)
            pGcds[w] = nDivisor;
    };
    int i = 2;
    for (; i * i < nSide; ++i)
        if (nSide % i == 0)
        {
            fMark(i);
            anLarge[nLarge++] = nSide / i;
        }
    if (i * i == nSide)
        fMark(i);
    while (nLarge > 0)
        fMark(anLarge[--nLarge]);
    fMark(nSide);
}

int CResampleSpans::mfMaxCount(int nSrc, int nDst)
{
    const int a = fGcd(nSrc, nDst);
    return (nSrc - 1) / nDst + 1 + ((nSrc - 1) % nDst >= a ? 1 : 0);
}

CResampleTaps::CResampleTaps(int nSrc, int nDst)
{
    if (nSrc <= 0 || nDst <= 0 || nSrc > RESAMPLE_TAPS_MAX_SIDE || nDst > RESAMPLE_TAPS_MAX_SIDE)
        return;
    mnTaps = CResampleSpans::mfMaxCount(nSrc, nDst);
    const int nTaps = mnTaps;
    mpFirst = new int[static_cast<size_t>(nDst) * (nTaps + 1)];
    if (!mpFirst)
        return;
    mpWeights = mpFirst + nDst;
    int* pWeights = mpWeights;
    CResampleSpans Span(nSrc, nDst);
    for (int o = 0; o < nDst; ++o, pWeights += nTaps, Span.mfNext())
    {
        // The window stays inside the source; the weights shift with it.
        const int nFirst = Span.mnFirst < nSrc - nTaps ? Span.mnFirst : nSrc - nTaps;
        const int nSkip = Span.mnFirst - nFirst;
        mpFirst[o] = nFirst;
        for (int k = 0; k < nTaps; ++k)
            pWeights[k] = k < nSkip || k >= nSkip + Span.mnCount ? 0 : Span.mfWeight(k - nSkip);
    }
    mbReady = true;
}

CResampleTaps::~CResampleTaps() { delete[] mpFirst; }

namespace
{
// Whether t = floor(d M / 2^16) equals floor(d w / S) for every d in
// [1, 255] (or in [-255, -1]), with e = M S - w 2^16: d M / 2^16 is d w / S
// moved by d e / (S 2^16). d w is a multiple of g = gcd(w, S): its
// remainder r over S is 0, or at least g and at most S - g. A floor moves
// only when the move reaches the next whole number: for r > 0 that needs
// |d e| >= g 2^16, so only d from ceil(g 2^16 / |e|) on are tried
// (fServesFrom); for r = 0 (d a multiple of S / g) any move below x
// leaves it, any move above keeps it (|d e| < S 2^16).
bool fServesFrom(int nMultiplier, int nWeight, int nSide, int g, bool bNegative, int nMove)
{
    const int nFirst = (g << 16) / nMove + ((g << 16) % nMove ? 1 : 0);
    // Eight differences d = +-k a step in 16-bit lanes, k past 255 held at
    // 255: t = floor(d M / 2^16) is the high half of d M (M below 2^15). d M
    // moves d w / S by less than one, so t is within one of floor(d w / S)
    // and d w - t S lies in [-S, 2S): its low 16 bits (d w and t S each
    // taken mod 2^16) are it, and t is the floor just when it lies in
    // [0, S).
    const __m128i nSteps = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), nLast = _mm_set1_epi16(255);
    const __m128i nFactor = _mm_set1_epi16(static_cast<short>(nMultiplier));
    const __m128i nLighter = _mm_set1_epi16(static_cast<short>(nWeight));
    const __m128i nWhole = _mm_set1_epi16(static_cast<short>(nSide));
    const __m128i nWholeLess1 = _mm_set1_epi16(static_cast<short>(nSide - 1));
    __m128i nMissed = _mm_setzero_si128();
    for (int k = nFirst; k <= 255; k += 8)
    {
        __m128i d = _mm_min_epi16(_mm_add_epi16(_mm_set1_epi16(static_cast<short>(k)), nSteps), nLast);
        if (bNegative)
            d = _mm_sub_epi16(_mm_setzero_si128(), d);
        const __m128i t = _mm_mulhi_epi16(d, nFactor);
        const __m128i r = _mm_sub_epi16(_mm_mullo_epi16(d, nLighter), _mm_mullo_epi16(t, nWhole));
        nMissed = _mm_or_si128(nMissed, _mm_or_si128(_mm_cmpgt_epi16(_mm_setzero_si128(), r),
                                                     _mm_cmpgt_epi16(r, nWholeLess1)));
    }
    return _mm_movemask_epi8(nMissed) == 0;
}

inline bool fServes(int nMultiplier, int e, int nWeight, int nSide, int g, bool bNegative)
{
    if (e == 0)
        return true;
    // Moves below a whole d w / S: e < 0 for d > 0, e > 0 for d < 0.
    if (nSide <= 255 * g && (e < 0) != bNegative)
        return false;
    const int nMove = e < 0 ? -e : e;
    return 255 * nMove < g << 16 || fServesFrom(nMultiplier, nWeight, nSide, g, bNegative, nMove);
}
}  // namespace

// With w the lighter weight, for w below S / 2, m = ceil(w 2^16 / S) is
// below 2^15. The x with floor(d x) = floor(d w / S) for every d in
// [0, 255] lie between the two fractions next to w / S (or from w / S
// itself) among those with denominators up to 255; two such neighbours
// a / b < c / b' are 1 / (b b') >= 1 / 255^2 apart, more than 2^-16, so m
// or m - 1 serves d >= 0; likewise (ceilings) for d < 0.
bool fFindResampleBlendOf(const SResampleCeil& Ceil, int nSide, int g, SResampleBlend& Blend)
{
    Blend.mnBase = 0;
    const int nWeight = Ceil.mnWeight, m = Ceil.mnCeil, e = Ceil.mnError;
    // The half of an even side: 2^15 has no 16-bit signed factor.
    if (m > 32767)
        return false;
    // One factor for both signs, m or else m - 1, where one serves; else m
    // for d >= 0 and m - 1 below (the larger high half of both products is
    // then each sign's own). m - 1 for d >= 0 and m below, if they served,
    // would have no such form (never met).
    // Each test made only where its answer decides.
    const bool bCeilForPositive = fServes(m, e, nWeight, nSide, g, false);
    if (bCeilForPositive && fServes(m, e, nWeight, nSide, g, true))
    {
        Blend.mnPositive = Blend.mnNegative = m;
        return true;
    }
    if (!fServes(m - 1, e - nSide, nWeight, nSide, g, true))
        return false;
    Blend.mnNegative = m - 1;
    if (fServes(m - 1, e - nSide, nWeight, nSide, g, false))
        Blend.mnPositive = m - 1;
    else if (bCeilForPositive)
        Blend.mnPositive = m;
    else
        return false;
    return true;
}

bool fFindResampleBlend(int nWeight0, int nWeight1, int nSide, SResampleBlend& Blend)
{
    if (nWeight0 <= 0 || nWeight1 <= 0 || nSide > RESAMPLE_BLEND_MAX_SIDE || nWeight0 + nWeight1 != nSide)
        return false;
    const bool bFirstBase = nWeight0 >= nWeight1;
    const int nWeight = bFirstBase ? nWeight1 : nWeight0;
    const int nCeil = ((nWeight << 16) + nSide - 1) / nSide;
    const bool bFound =
        fFindResampleBlendOf({nWeight, nCeil, nCeil * nSide - (nWeight << 16)}, nSide, fGcd(nWeight, nSide), Blend);
    Blend.mnBase = bFirstBase ? 0 : 1;
    return bFound;
}

CResampleBlends::CResampleBlends(int nSide, int nLookups) : mnSide(nSide)
{
    if (nSide < 2 || nSide > RESAMPLE_BLEND_MAX_SIDE || nSide / 2 >= nLookups)
        return;
    // The gcds in the table's own block, after the blends.
    const size_t nWeights = static_cast<size_t>(nSide / 2 + 1);
    mpByWeight = new SResampleBlend[nWeights + (nWeights * sizeof(int) + sizeof(SResampleBlend) - 1) /
                                                   sizeof(SResampleBlend)];
    if (!mpByWeight)
        return;
    for (size_t w = 0; w < nWeights; ++w)
        mpByWeight[w].mnBase = -2;
    mpGcds = reinterpret_cast<int*>(mpByWeight + nWeights);
    fGcdsOfSide(nSide, static_cast<int>(nWeights), mpGcds);
}

CResampleBlends::~CResampleBlends() { delete[] mpByWeight; }

void CResampleBlends::mfLookUp(int nLighter)
{
    SResampleBlend& Found = mpByWeight[nLighter];
    const int nCeil = ((nLighter << 16) + mnSide - 1) / mnSide;
    if (!fFindResampleBlendOf({nLighter, nCeil, nCeil * mnSide - (nLighter << 16)}, mnSide, mpGcds[nLighter], Found))
        Found.mnBase = -1;
}
