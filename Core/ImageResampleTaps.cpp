#include "Core/ImageResampleTaps.h"

#include <cstddef>
#include <cstdint>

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

// With w the lighter weight (w <= S / 2, S = nSide), the base the other
// sample and b + floor(d w / S) the output: m = ceil(w 2^16 / S) exceeds
// w / S by e / (S 2^16) (e = m S - w 2^16), m - 1 falls short by
// (S - e) / (S 2^16). d w is a multiple of g = gcd(w, S); its remainder
// over S, when not 0, is at least g and at most S - g. So for |d| <= 255:
// - m is right for d >= 0 when 255 e < g 2^16 (the excess stays below the
//   distance to the next whole number);
// - m - 1 is right for d < 0 when 255 (S - e) < g 2^16 (floor(-x) is
//   -ceil(x), and the shortfall stays below the distance to the whole
//   number under x, or below 1 when x is whole);
// - when S / g > 255, d w / S is whole only for d = 0, so m serves d < 0
//   and m - 1 serves d >= 0 under the same bounds; when e = 0, m is exact.
bool fFindResampleBlend(int nWeight0, int nWeight1, int nSide, SResampleBlend& Blend)
{
    if (nWeight0 <= 0 || nWeight1 <= 0 || nSide > RESAMPLE_BLEND_MAX_SIDE || nWeight0 + nWeight1 != nSide)
        return false;
    Blend.mnBase = nWeight0 >= nWeight1 ? 0 : 1;
    const int nWeight = Blend.mnBase == 0 ? nWeight1 : nWeight0;
    const int m = ((nWeight << 16) + nSide - 1) / nSide;
    const int nExcess = m * nSide - (nWeight << 16), nShort = nSide - nExcess;
    // Where both bounds hold with g = 1, m for d >= 0 and m - 1 below serve;
    // up to 255 the gcd changes nothing (d w / S has whole values), past it
    // it may show none, and one factor for both signs.
    const bool bNear = 255 * nExcess < 1 << 16 && 255 * nShort < 1 << 16;
    const int g = bNear && nSide <= 255 ? 1 : fGcd(nWeight, nSide);
    const bool bNoWhole = nSide / g > 255;
    const bool bCeilForPositive = 255 * nExcess < g << 16, bFloorForNegative = 255 * nShort < g << 16;
    const bool bCeilForNegative = nExcess == 0 || (bNoWhole && bCeilForPositive);
    const bool bFloorForPositive = nExcess > 0 && bNoWhole && bFloorForNegative;
    if ((!bCeilForPositive && !bFloorForPositive) || (!bCeilForNegative && !bFloorForNegative))
        return false;
    // One factor for both signs where one serves.
    if (bCeilForPositive && bCeilForNegative)
        Blend.mnPositive = Blend.mnNegative = m;
    else if (bFloorForPositive && bFloorForNegative)
        Blend.mnPositive = Blend.mnNegative = m - 1;
    else
    {
        Blend.mnPositive = bCeilForPositive ? m : m - 1;
        Blend.mnNegative = bFloorForNegative ? m - 1 : m;
    }
    return Blend.mnPositive < 32768 && Blend.mnNegative < 32768;
}

CResampleBlends::CResampleBlends(int nSide, int nLookups) : mnSide(nSide)
{
    if (nSide < 2 || nSide > RESAMPLE_BLEND_MAX_SIDE || nSide / 2 >= nLookups)
        return;
    mpByWeight = new SResampleBlend[static_cast<size_t>(nSide / 2 + 1)];
    if (mpByWeight)
        for (int w = 0; w <= nSide / 2; ++w)
            mpByWeight[w].mnBase = -2;
}

CResampleBlends::~CResampleBlends() { delete[] mpByWeight; }

void CResampleBlends::mfLookUp(int nLighter)
{
    SResampleBlend& Found = mpByWeight[nLighter];
    if (!fFindResampleBlend(mnSide - nLighter, nLighter, mnSide, Found))
        Found.mnBase = -1;
}
