#include "Core/ImageResampleEnlargeShares.h"

#include <cstdint>

#include "Core/ImageResampleTaps.h"

namespace
{
// Whether t = floor(d M / 2^16) equals floor(d w / S) for every d in
// [1, 255] (or in [-255, -1]). With e = M S - w 2^16, d M / 2^16 is
// d w / S moved by d e / (S 2^16). d w is a multiple of g = gcd(w, S):
// its remainder r over S is 0, or at least g and at most S - g. A floor
// moves only when the move reaches the next whole number: for r > 0 that
// needs |d e| >= g 2^16, so only d from ceil(g 2^16 / |e|) on are tried
// one by one; for r = 0 (d a multiple of S / g) any move below x leaves
// it, any move above keeps it (|d e| < S 2^16).
bool fServes(int nMultiplier, int nWeight, int nSide, int g, bool bNegative)
{
    const int e = nMultiplier * nSide - (nWeight << 16);
    if (e == 0)
        return true;
    // Moves below a whole d w / S: e < 0 for d > 0, e > 0 for d < 0.
    if (nSide / g <= 255 && (e < 0) != bNegative)
        return false;
    const int nMove = e < 0 ? -e : e;
    const int nFirst = (g << 16) / nMove + ((g << 16) % nMove ? 1 : 0);
    if (nFirst > 255)
        return true;
    // floor(k w / S) = q, remainder r, walked from k = nFirst.
    int q = nFirst * nWeight / nSide, r = nFirst * nWeight % nSide;
    for (int k = nFirst; k <= 255; ++k)
    {
        const int nProduct = (bNegative ? -k : k) * nMultiplier;
        // floor(-k w / S) = -q, or -q - 1 when r > 0.
        const int nExpected = bNegative ? -q - (r > 0 ? 1 : 0) : q;
        if (nProduct >> 16 != nExpected)
            return false;
        r += nWeight;
        const bool bCarry = r >= nSide;
        r -= bCarry ? nSide : 0;
        q += bCarry ? 1 : 0;
    }
    return true;
}
}  // namespace

// For w below S / 2, m = ceil(w 2^16 / S) is below 2^15. The x with
// floor(d x) = floor(d w / S) for every d in [0, 255] lie between the two
// fractions next to w / S (or from w / S itself) among those with
// denominators up to 255; two such neighbours a / b < c / b' are
// 1 / (b b') >= 1 / 255^2 apart, more than 2^-16, so m or m - 1 serves
// d >= 0; likewise (ceilings) for d < 0. One multiplier for both signs
// where one serves, else one per sign.
SEnlargeShare fEnlargeShare(int nWeight, int nSide)
{
    SEnlargeShare Share = {nWeight, 0, 0, SHARE_EXACT};
    if (nWeight == 0)
        return Share;
    // Sides up to ENLARGE_MAX_SIDE keep these in 32 bits.
    const int m = ((nWeight << 16) + nSide - 1) / nSide;
    Share.mnMultiplier = m;
    Share.mnKind = SHARE_CORRECTED;
    if (m > 32767)
    {
        // The half of an even side: 2^15 has no 16-bit signed multiplier.
        Share.mnMultiplier = 32767;
        return Share;
    }
    const int g = fGcd(nWeight, nSide);
    // Whether m (abCeil) and m - 1 (abFloor) serve d >= 0 ([0]) and d < 0.
    const bool abCeil[2] = {fServes(m, nWeight, nSide, g, false), fServes(m, nWeight, nSide, g, true)};
    const bool abFloor[2] = {fServes(m - 1, nWeight, nSide, g, false), fServes(m - 1, nWeight, nSide, g, true)};
    if ((abCeil[0] && abCeil[1]) || (abFloor[0] && abFloor[1]))
    {
        Share.mnMultiplier = abCeil[0] && abCeil[1] ? m : m - 1;
        Share.mnKind = SHARE_EXACT;
    }
    else if ((abCeil[0] || abFloor[0]) && (abCeil[1] || abFloor[1]))
    {
        Share.mnMultiplier = abCeil[0] ? m : m - 1;
        Share.mnStep = (abCeil[1] ? m : m - 1) - Share.mnMultiplier;
        Share.mnKind = SHARE_SIGNED;
    }
    return Share;
}
