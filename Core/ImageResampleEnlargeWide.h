// The enlarging resampler's tables and its kernels with the wide instruction
// set (AVX2): the kernels' file alone is built for it, and they run only
// where gResampleWideLanes holds.
//
// On an axis whose output side is at least its source side, counted in units
// reduced by the gcd of the sides (source sample S units long, output D), an
// output overlaps one source sample, and is that sample, or two, a weighing
// w0, b weighing w1 = S - w0, and is floor((w0 a + w1 b) / S) =
// a + floor((b - a) w1 / S) = b + floor((a - b) w0 / S). The base is the
// sample whose partner weighs at most S / 2.
#pragma once

#include <cstddef>
#include <cstdint>

// The largest reduced source side: a quotient off by one leaves a remainder
// in [-S, 2S), which 16-bit lanes hold.
constexpr int ENLARGE_MAX_SIDE = 16383;

// Outputs of one step of the row kernels.
constexpr int ENLARGE_GROUP = 8;

// floor(d w / S) for every difference d of two bytes in 16-bit lanes, w at
// most S / 2: t, the high half of d mnMultiplier (ceil(w 2^16 / S) or one
// less, kept below 2^15), is that quotient (mnKind SHARE_EXACT), or is so
// for d from 0 up while that of d mnNegative (one less) is so below 0, and
// t is the larger of the two (SHARE_SIGNED: d mnMultiplier >= d mnNegative
// just when d >= 0), or t is within one of it, and the remainder d w - t S
// (below 0: one less, S or more: one more) sets it right (SHARE_CORRECTED).
enum
{
    SHARE_EXACT,
    SHARE_SIGNED,
    SHARE_CORRECTED
};

struct SEnlargeShare
{
    int mnWeight;  // 0: the base sample alone
    int mnMultiplier;
    int mnNegative;  // mnMultiplier but for SHARE_SIGNED
    int mnKind;
};

// Up to this reduced source side the weights of an output, S - w of its base
// and w of its other sample, fit bytes (signed ones up to 127): the wide
// kernels make (S - w) base + w other of each pair of bytes in one step and
// floor it.
constexpr int ENLARGE_PAIR_MAX_SIDE = 255;
constexpr int ENLARGE_SIGNED_PAIR_MAX_SIDE = 127;

// The source side S of an axis and the floor of those sums: a shift by
// mnShift when mbShift, else the rounding-up reciprocal mnMagic with the
// shifts mnShift1 and mnShift2, or for S up to ENLARGE_SIGNED_PAIR_MAX_SIDE
// the high half of the product by mnProduct shifted by mnProductShift.
struct SEnlargeDivisor
{
    int mnSide;
    bool mbPairs;  // S at most ENLARGE_PAIR_MAX_SIDE
    bool mbBias;   // S past ENLARGE_SIGNED_PAIR_MAX_SIDE
    bool mbShift;
    int mnShift, mnMagic, mnShift1, mnShift2;
    int mnProduct, mnProductShift;
};

// Eight adjacent outputs of the row step (the last group's missing outputs
// repeat its last one). The multipliers, those for d < 0 and weights of
// pixels 0, 1, 4, 5 (index 0) and 2, 3, 6, 7 (index 1), each in four lanes,
// as are the weight pairs (the base's in the low byte) for the wide lanes.
// Its size a whole number of ENLARGE_TABLE_ALIGN: in a block so aligned no
// table of the kernels' loads crosses a cache line.
constexpr size_t ENLARGE_TABLE_ALIGN = 32;
struct SEnlargeGroup
{
    int manBase[ENLARGE_GROUP], manOther[ENLARGE_GROUP];  // among the eight pixels from byte mnWindowAt of the row
    uint16_t manMultipliers[2][16];
    uint16_t manNegatives[2][16];
    uint16_t manWeights[2][16];
    uint16_t manPairs[2][16];
    int mnWindowAt;
    int mnKind;           // the latest of its shares' kinds in SHARE_ order
    int mnNextCorrected;  // the first group from this one on of kind SHARE_CORRECTED (the count: none)
    int manPadding[5];
};
static_assert(sizeof(SEnlargeGroup) % ENLARGE_TABLE_ALIGN == 0, "groups of whole aligned blocks");

// The groups of one output row of nWidth pixels from the source row pRow.
void fEnlargeRowWide(const uint8_t* pRow, const SEnlargeGroup* pGroups, int nWidth, const SEnlargeDivisor& Divisor,
                     uint8_t* pOut);

// The same for two rows at once, each group's indices (and its weight
// pairs) read once for both.
void fEnlargeRowPairWide(const uint8_t* pRow0, const uint8_t* pRow1, const SEnlargeGroup* pGroups, int nWidth,
                         const SEnlargeDivisor& Divisor, uint8_t* pOut0, uint8_t* pOut1);
