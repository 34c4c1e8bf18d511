// The share of an output's lighter sample in the enlarging resampler's
// blends: the multipliers that give base + floor(d w / S) for every
// difference d of two bytes (SEnlargeShare).
#pragma once

#include "Core/ImageResampleEnlargeWide.h"

// The share of weight nWeight (0 to nSide / 2) of a reduced source side
// nSide (2 to ENLARGE_MAX_SIDE) to Share: exact or signed for every weight
// but the half of an even side, which is corrected.
void fEnlargeShare(int nWeight, int nSide, SEnlargeShare& Share);
