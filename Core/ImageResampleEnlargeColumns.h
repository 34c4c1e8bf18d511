// The column step of the enlarging resampler: each blended output row is two
// resampled rows, base and other, with one weight w of the column's reduced
// source side S for the whole row. With g = gcd(w, S), k = w / g and
// m = S / g the output is floor(((m - k) base + k other) / m): up to
// ENLARGE_COLUMN_PAIR_MAX_SIDE the weights fit signed bytes and the sums
// 16-bit words, summed a pair of bytes a step and divided by a shift or the
// high half of an unsigned product, shifted where needed; otherwise it is base
// plus the share floor(d w / S) of the difference d (SEnlargeShare), which
// lies in [-128, 127] and is added to the base bytes as it is.
#pragma once

#include <cstdint>

#include "Core/ImageResampleEnlargeWide.h"

// The largest reduced divisor m of the byte pairs' sums: 255 m fits a
// signed word, m - k a signed byte.
constexpr int ENLARGE_COLUMN_PAIR_MAX_SIDE = 128;

enum
{
    COLUMN_PAIRS_SHIFT,    // the weight pairs' sums shifted by mnShift
    COLUMN_PAIRS_PRODUCT,  // their high half by mnMagic
    COLUMN_PAIRS_MAGIC,    // that shifted by mnShift
    COLUMN_SHARE         // the share of mpShare
};

struct SEnlargeColumnBlend
{
    int mnKind;
    int mnPairs;  // m - k in the low byte, k in the high one (the pairs' kinds)
    int mnMagic, mnShift;
    const SEnlargeShare* mpShare;
};

// The factor and shift with floor(n / m) = (n nMagic / 2^16) >> nShift for
// every sum n in [0, 255 m], m from 2 to ENLARGE_COLUMN_PAIR_MAX_SIDE: no
// shift where one factor serves.
void fColumnDivisor(int m, int& nMagic, int& nShift);

// The column blends of the weights of one reduced side, each made when its
// weight is first met, each divisor's factor found once.
class CEnlargeColumnBlends
{
public:
    // pGcds: gcd(w, nSide) of each weight w; pBlends: nSide / 2 + 1 entries.
    CEnlargeColumnBlends(int nSide, const int* pGcds, SEnlargeColumnBlend* pBlends);
    // The blend of Share (a weight above 0 of this side).
    const SEnlargeColumnBlend& mfBlend(const SEnlargeShare& Share)
    {
        SEnlargeColumnBlend& Blend = mpBlends[Share.mnWeight];
        if (!Blend.mpShare)
            mfMake(Share, Blend);
        return Blend;
    }

private:
    void mfMake(const SEnlargeShare& Share, SEnlargeColumnBlend& Blend);

    int mnSide;
    const int* mpGcds;
    SEnlargeColumnBlend* mpBlends;
    // By divisor: 0 not found yet.
    int manMagic[ENLARGE_COLUMN_PAIR_MAX_SIDE + 1] = {};
    int manShift[ENLARGE_COLUMN_PAIR_MAX_SIDE + 1] = {};
};

// One output row of nWidth pixels blended from the resampled rows pBase and
// pOther (neither of them the output row), stored whole in 32-byte blocks
// from pixel nLead (below 8) on.
void fEnlargeBlendWide(const uint8_t* pBase, const uint8_t* pOther, const SEnlargeColumnBlend& Blend,
                       const SEnlargeDivisor& Divisor, int nWidth, int nLead, uint8_t* pDst);
