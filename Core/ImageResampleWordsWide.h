// The resampler's row and column steps in 16-bit lanes with the wide
// instruction set (AVX2): the kernels' file alone is built for it, and they
// run only where gResampleWideLanes holds.
#pragma once

#include <cstddef>
#include <cstdint>

// Source rows resampled side by side by the row step (few, so that the ring
// of resampled rows the column step reads stays in the nearest cache).
constexpr int RESAMPLE_GROUP_ROWS = 4;

// The processor runs the wide kernel (set when the library loads).
extern bool gResampleWideLanes;

// floor(n / d) of 16-bit sums: a shift by mnShift when mbShift, else the
// rounding-up reciprocal mnMagic with the shifts mnShift1 and mnShift2. An
// axis whose sums need more than 16 bits (mbLong) sums in 32-bit lanes and
// takes floor(n * mfInverse) in single precision, mfInverse the least float
// not below 1 / d: exact for every sum up to 255 d with d up to
// RESAMPLE_LONG_MAX_SIDE.
struct SResampleDivisor
{
    bool mbShift;
    int mnShift, mnMagic, mnShift1, mnShift2;
    bool mbLong;
    float mfInverse;
};

// The largest reduced source side whose sums the 32-bit lanes take.
constexpr int RESAMPLE_LONG_MAX_SIDE = 4096;

// An output of the row step: its first tap's byte in a source row and its
// place among the quads of a group of resampled rows (in words).
struct SResamplePlace
{
    int mnFirstAt, mnQuadAt;
};

// Four adjacent outputs of the row step with 32-bit sums (a quad of the
// resampled rows), all read over mnTaps (2 or 3) taps (zero weights past
// an output's span) from the eight pixels at byte mnWindowAt of a row: the
// taps picked by manPick[0] (taps 0 and 1 of outputs 0 and 1, then of 2
// and 3) and manPick[1] (tap 2 of outputs 0 and 1, two unused, then of 2
// and 3), weighed by manWeights[0] (taps 0 and 1 side by side, of output 0
// in the low half, of output 2 in the high half), manWeights[1] (outputs 1
// and 3), manWeights[2] and [3] (tap 2, likewise).
// With 16-bit sums the picks are those of taps 0 and 1 of outputs 0 and
// 1 side by side, then of outputs 2 and 3 (manPick[0]), tap 2 likewise with
// two unused between (manPick[1]), and manWeights[k] the weights of tap k,
// each output's in its four lanes.
// A quad of outputs of one or two samples each (mnTaps 0) is instead a
// blend (fFindResampleBlend): manPick[0] picks the base samples of outputs
// 0 and 1, their other samples, then the same of outputs 2 and 3; each
// output's four lanes of
// manWeights[0] hold its factor for positive differences, of manWeights[1]
// its factor for negative ones (the larger high half of the two is the
// blend's).
struct SResampleQuad
{
    uint16_t manWeights[4][16];
    int manPick[2][8];
    int mnWindowAt;
    int mnTaps;
};

// The quads pQuads[0..nQuads) of the RESAMPLE_GROUP_ROWS source rows from
// pRows on (nStride bytes apart), floored by Divisor, into the
// group of resampled rows from pOut on, quad q at
// q * RESAMPLE_GROUP_ROWS * 16 words.
void fResampleQuadsWide(const uint8_t* pRows, size_t nStride, const SResampleQuad* pQuads, int nQuads,
                        const SResampleDivisor& Divisor, uint16_t* pOut);

// The outputs pPlaces[0..nCount) of nTaps (2 or 3) taps each, weights from
// pWeights on (eight lanes a weight, the outputs' in turn), of the
// RESAMPLE_GROUP_ROWS source rows from pRows on (nStride bytes apart), floored by Divisor, into
// the group of resampled rows from pOut on (quads of four pixels,
// RESAMPLE_GROUP_ROWS * 16 words each, row r of a quad at r * 16 words, its
// pixels 4 words apart).
void fResampleRowsWide(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nCount, int nTaps,
                       const uint16_t* pWeights, const SResampleDivisor& Divisor, uint16_t* pOut);

// One output row of nWidth pixels from the nTaps (at least 2) resampled rows ppRows[k]
// (quads of four pixels RESAMPLE_GROUP_ROWS * 16 words apart, whole quads), weighted by
// pWeights[k * 8] (each weight in eight lanes), floored by Divisor.
void fResampleOutputRowWide(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                            const SResampleDivisor& Divisor, uint8_t* pDst);

// One output row of nWidth pixels, each pBase + floor(d m / 2^16) per word,
// d = pOther - pBase, m = nPositive for d >= 0, nNegative below (resampled
// rows as for fResampleOutputRowWide).
void fBlendOutputRowWide(const uint16_t* pBase, const uint16_t* pOther, int nPositive, int nNegative, int nWidth,
                         uint8_t* pDst);
