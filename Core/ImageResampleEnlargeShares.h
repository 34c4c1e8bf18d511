// The share of an output's lighter sample in the enlarging resampler's
// blends: the multipliers that give base + floor(d w / S) for every
// difference d of two bytes (SEnlargeShare).
#pragma once

#include "Core/ImageResampleEnlargeWide.h"

// The share of weight nWeight (0 to nSide / 2) of a reduced source side
// nSide (2 to ENLARGE_MAX_SIDE) to Share: exact or signed, or corrected for
// the half of an even side (or where the multiplier for d < 0 would be the
// larger).
void fEnlargeShare(int nWeight, int nSide, SEnlargeShare& Share);

// fEnlargeShare of every weight 0 to nSide / 2 to pShares, with pGcds[w] =
// gcd(w, nSide) for those weights.
void fEnlargeShares(int nSide, const int* pGcds, SEnlargeShare* pShares);
