// The narrow (SSE2) resampler's shared pieces: the lanes of a register,
// the groups of resampled rows, aligned word buffers and the taps of an
// axis (CWordTaps). Included only by files built without the wide
// instruction set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

#include "Core/ImageResampleTaps.h"
#include "Core/ImageResampleWordsWide.h"

constexpr int LANES = 8;                    // 16-bit lanes of a register
constexpr int GROUP_ROWS = RESAMPLE_GROUP_ROWS;
constexpr int QUAD_LANES = GROUP_ROWS * 16;   // words of four resampled pixels of a group

inline __m128i fLoad(const uint16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void fStore(uint16_t* p, __m128i n) { _mm_store_si128(reinterpret_cast<__m128i*>(p), n); }

// Words from the host allocator, the first on a cache line (64 bytes).
class CWordBuffer
{
public:
    explicit CWordBuffer(size_t nWords) : mpBytes(new uint8_t[nWords * 2 + 63])
    {
        if (mpBytes)
            mp = reinterpret_cast<uint16_t*>((reinterpret_cast<uintptr_t>(mpBytes) + 63) & ~uintptr_t(63));
    }
    ~CWordBuffer() { delete[] mpBytes; }
    CWordBuffer(const CWordBuffer&) = delete;
    CWordBuffer& operator=(const CWordBuffer&) = delete;

    uint16_t* mp = nullptr;

private:
    uint8_t* mpBytes;
};

// Two adjacent outputs of the row step read together (CWordTaps::mpPairs),
// by kind: the second's first sample one after the first's, the first of
// two samples and the second of two (kind 0) or three (1), each tap k of
// both the pixel pair at the first's tap k; or two after it, the second of
// two samples and the first of two (2) or three (3), tap k of both pixels
// k and k + 2 (k and k for tap 2) of the four from the first's. -1: none.
constexpr int PAIR_KINDS = 4;
inline int fPairKind(int nFirstCount, int nSecondCount, int nApart)
{
    if (nApart == 1 && nFirstCount == 2 && (nSecondCount == 2 || nSecondCount == 3))
        return nSecondCount - 2;
    if (nApart == 2 && nSecondCount == 2 && (nFirstCount == 2 || nFirstCount == 3))
        return nFirstCount;
    return -1;
}
// The taps of a pair of the kind.
inline int fPairTaps(int nKind) { return 2 + (nKind & 1); }

// Four adjacent outputs, blends on the same sample, whose first samples
// follow one another: the first one's first sample at byte mnFirstAt of a
// source row, the quad at word mnQuadAt of a group of resampled rows; with
// the mnCount - 1 runs after it that follow on (each four samples and one
// quad on).
struct SBlendRun
{
    int mnFirstAt, mnQuadAt, mnCount;
};

// The taps of one axis that carry weight: output o reads mpCount[o] samples
// from mpFirst[o] on. The outputs are processed in the order of their counts
// (mpOrder, count c from mpCountStart[c] to mpCountStart[c + 1]); their
// weights lie in that order, each in all lanes of a register, from
// mpWeightAt[o] on (not written for the row step's blends, bBlendRows: their
// kernels read the factors alone). An output of two samples may be blended
// (fFindResampleBlend): mpBlends[o], its mnBase -1 when not.
class CWordTaps
{
public:
    // The axis of nSrc samples to nDst outputs in its reduced units
    // (nUnitSrc = nSrc / gcd, nUnitDst = nDst / gcd): the same spans, every
    // weight divided by the gcd; blend factors where bBlends, and with
    // bBlendRows the row step's blends (mnBlendEnd, mfMakeRuns) set apart
    // from its other outputs, with bPairRows (not with blends) its pairs.
    CWordTaps(int nUnitSrc, int nUnitDst, int nDst, bool bBlends, bool bBlendRows, bool bPairRows);
    ~CWordTaps();

    // The quads of four blends on the same sample whose first samples follow
    // one another as runs (SBlendRun, each with the runs that follow on),
    // those on their first sample first;
    // each output of two samples its class in pTwoClass (0 or 1 a blend on
    // that sample, 3 a half, 4 neither): 2 inside a run.
    void mfMakeRuns(int nDst, int* pTwoClass);

    // The outputs as quads (SResampleQuad) of mnTaps (2 or 3) taps each, for
    // an axis of nSrc samples with 16-bit sums (bWords) or 32-bit ones, these
    // blended where they can be; false (no quads) when a span is longer, the
    // taps of a quad do not fit its window or the table cannot be had.
    bool mfMakeQuads(int nSrc, int nDst, bool bWords);
    // A quad of 16-bit sums (SResampleQuad) from each output's first tap
    // (pFirst) and weights (pWeights) in the window of eight from nWindow.
    static void mfWordQuad(int nWindow, const int* pFirst, const int (*pWeights)[3], SResampleQuad& Quad);
    // The quad of outputs nFirst to nFirst + 3 (its taps in the window of
    // eight from nWindow) as a blend (mnTaps 0) when each has one sample or
    // blend factors (false, the quad untouched, when not); outputs past nDst
    // repeat the last.
    bool mfBlendQuad(int nFirst, int nDst, int nWindow, SResampleQuad& Quad) const;
    CWordTaps(const CWordTaps&) = delete;
    CWordTaps& operator=(const CWordTaps&) = delete;

    const uint16_t* mfWeights(int o) const { return mWeights.mp + mpWeightAt[o]; }
    // The factors of the blend at place i of the processing order.
    const uint16_t* mfBlendFactors(int i) const { return mpBlendFactors + (i - mpCountStart[2]) * 2 * LANES; }

    const int mnTaps;  // the longest span
    const CWordBuffer mWeights;
    bool mbReady = false;
    int* const mpFirst;
    int* mpCount = nullptr;
    int* mpOrder = nullptr;
    int* mpWeightAt = nullptr;
    SResamplePlace* mpPlaces = nullptr;  // in the processing order
    int* mpCountStart = nullptr;
    SResampleBlend* const mpBlends;
    // Each blend's factors in the processing order (mnPositive, then
    // mnNegative, each in all lanes); the places of the outputs of two
    // samples blended on their first end at mnBlendEnd[0], on their second
    // at mnBlendEnd[1], those in runs at mnBlendEnd[2] (their places not
    // written), with bBlendRows the halves of an even side (each the mean
    // of its samples, floored) at mnBlendEnd[3].
    uint16_t* mpBlendFactors = nullptr;
    int mnBlendEnd[4] = {0, 0, 0, 0};
    // The runs (mfMakeRuns): mnRuns[0] on their first sample in
    // mnStretches[0] entries of mpRuns, then mnRuns[1] on their second in
    // mnStretches[1]; each run's factors in turn in mpRunFactors (four
    // registers: mnPositive of pixels 0 and 1, of 2 and 3, then mnNegative
    // likewise).
    SBlendRun* mpRuns = nullptr;
    uint16_t* mpRunFactors = nullptr;
    int mnRuns[2] = {0, 0};
    int mnStretches[2] = {0, 0};
    SResampleQuad* mpQuads = nullptr;  // by mfMakeQuads
    int mnQuads = 0;
    // The pairs (bPairRows): outputs 2i and 2i + 1 read together, tap k
    // of both in one register (the first's in the low four lanes), by
    // kind (fPairKind): mnPairs[kind] of them in turn from mpPairs, each
    // its first's first sample (mnFirstAt) and place; their weights in
    // turn from mpPairWeights, fPairTaps(kind) registers a pair, a weight
    // past an output's span 0. mnPairedOf[c]: the outputs of c samples in
    // pairs, which end the processing order of their count (their places
    // not read).
    SResamplePlace* mpPairs = nullptr;
    uint16_t* mpPairWeights = nullptr;
    int mnPairs[PAIR_KINDS] = {0, 0, 0, 0};
    int mnPairedOf[4] = {0, 0, 0, 0};

private:
    // Pair nPair of output o (its first weight nFirstWeight) and the next
    // (its span Second), its weights at pWeights.
    void mfSetPair(int nPair, uint16_t* pWeights, int o, int nFirstWeight, const CResampleSpans& Second,
                   int nUnitSrc, int nUnitDst);
};
