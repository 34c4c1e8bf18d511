/*
 * Turns a lighter weight w over a side S into 16-bit factors replacing division by S. Both entry
 * points pass w, its rounded-up quotient and error to one helper, which falls back to a corrected
 * share.
 */
#include "Core/ImageResampleEnlargeShares.h"

#include "Core/ImageResampleTaps.h"

namespace
{
void fShareOf(const SResampleCeil& Ceil, int nSide, int nGcd, SEnlargeShare& Share)
{
    Share = {Ceil.mnWeight, 0, 0, SHARE_EXACT};
    if (Ceil.mnWeight == 0)
        return;
    SResampleBlend Blend;
    if (fFindResampleBlendOf(Ceil, nSide, nGcd, Blend))
    {
        Share.mnMultiplier = Blend.mnPositive;
        Share.mnNegative = Blend.mnNegative;
        Share.mnKind = Blend.mnNegative == Blend.mnPositive ? SHARE_EXACT : SHARE_SIGNED;
        return;
    }
    // Within one of the quotient: m = ceil(w 2^16 / S), or 2^15 - 1 for the
    // half of an even side.
    Share.mnMultiplier = Share.mnNegative = Ceil.mnCeil > 32767 ? 32767 : Ceil.mnCeil;
    Share.mnKind = SHARE_CORRECTED;
}
}  // namespace

void fEnlargeShare(int nWeight, int nSide, SEnlargeShare& Share)
{
    // With w = 1 and S = 3: 65538 / 3 = 21846, error 21846 * 3 - 65536 = 2.
    const int nCeil = ((nWeight << 16) + nSide - 1) / nSide;
    // fGcd counts trailing zeros, undefined for 0, so weight 0 passes nSide instead.
    fShareOf({nWeight, nCeil, nCeil * nSide - (nWeight << 16)}, nSide, nWeight ? fGcd(nWeight, nSide) : nSide, Share);
}

void fEnlargeShares(int nSide, const int* pGcds, SEnlargeShare* pShares)
{
    CResampleCeils Ceils(nSide);
    for (int w = 0; w <= nSide / 2; ++w, Ceils.mfNext())
        fShareOf(Ceils.mCeil, nSide, pGcds[w], pShares[w]);
}
