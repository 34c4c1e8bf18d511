#include "Core/ImageResampleEnlargeShares.h"

#include "Core/ImageResampleTaps.h"

void fEnlargeShare(int nWeight, int nSide, SEnlargeShare& Share)
{
    Share = {nWeight, 0, 0, SHARE_EXACT};
    if (nWeight == 0)
        return;
    SResampleBlend Blend;
    if (fFindResampleBlend(nSide - nWeight, nWeight, nSide, Blend))
    {
        Share.mnMultiplier = Blend.mnPositive;
        Share.mnNegative = Blend.mnNegative;
        Share.mnKind = Blend.mnNegative == Blend.mnPositive ? SHARE_EXACT : SHARE_SIGNED;
        return;
    }
    // Within one of the quotient: m = ceil(w 2^16 / S), or 2^15 - 1 for the
    // half of an even side.
    const int m = ((nWeight << 16) + nSide - 1) / nSide;
    Share.mnMultiplier = Share.mnNegative = m > 32767 ? 32767 : m;
    Share.mnKind = SHARE_CORRECTED;
}
