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
    if (nSide <= 255 * g && (e < 0) != bNegative)
        return false;
    const int nMove = e < 0 ? -e : e;
    if (255 * nMove < g << 16)
        return true;
    const int nFirst = (g << 16) / nMove + ((g << 16) % nMove ? 1 : 0);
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
// d >= 0; likewise (ceilings) for d < 0.
void fEnlargeShare(int nWeight, int nSide, SEnlargeShare& Share)
{
    Share = {nWeight, 0, 0, SHARE_EXACT};
    if (nWeight == 0)
        return;
    // Sides up to ENLARGE_MAX_SIDE keep these in 32 bits.
    const int m = ((nWeight << 16) + nSide - 1) / nSide;
    Share.mnMultiplier = Share.mnNegative = m;
    Share.mnKind = SHARE_CORRECTED;
    if (m > 32767)
    {
        // The half of an even side: 2^15 has no 16-bit signed multiplier.
        Share.mnMultiplier = Share.mnNegative = 32767;
        return;
    }
    const int g = fGcd(nWeight, nSide);
    // One multiplier for both signs, m or else m - 1, where one serves.
    const bool bCeilForPositive = fServes(m, nWeight, nSide, g, false);
    const bool bCeilForNegative = fServes(m, nWeight, nSide, g, true);
    if (bCeilForPositive && bCeilForNegative)
    {
        Share.mnKind = SHARE_EXACT;
        return;
    }
    const bool bFloorForPositive = fServes(m - 1, nWeight, nSide, g, false);
    const bool bFloorForNegative = fServes(m - 1, nWeight, nSide, g, true);
    if (bFloorForPositive && bFloorForNegative)
    {
        Share.mnMultiplier = Share.mnNegative = m - 1;
        Share.mnKind = SHARE_EXACT;
    }
    else if (bCeilForPositive && bFloorForNegative)
    {
        Share.mnNegative = m - 1;
        Share.mnKind = SHARE_SIGNED;
    }
    // Else m - 1 for d >= 0 and m below, if they serve, have no larger
    // high half to take (never met so far): corrected.
}
