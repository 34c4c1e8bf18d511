// The taps of one resampling axis: source sample x covers units
// [x nDst, (x + 1) nDst), output o covers [o nSrc, (o + 1) nSrc), and the
// output's sum weighs each source sample by the units the two share.
#pragma once

#include <type_traits>

// Sides up to this keep every sum of two lengths or remainders in an int.
constexpr int RESAMPLE_TAPS_MAX_SIDE = 1 << 29;

// The greatest common divisor of two positive numbers.
int fGcd(int a, int b);

// gcd(w, nSide) of each w from 0 to nCount - 1 to pGcds (nSide from 1 to
// RESAMPLE_BLEND_MAX_SIDE), without a division a weight: each multiple of a
// divisor of nSide takes it, the larger divisors last.
void fGcdsOfSide(int nSide, int nCount, int* pGcds);

// Body(std::integral_constant<int, k>) with k = nTaps for 2, 3 and 4 taps,
// the counts the kernels unroll, and k = 0 (any count) for the others.
template <typename TBody>
inline void fWithTapCount(int nTaps, const TBody& Body)
{
    switch (nTaps)
    {
    case 2: Body(std::integral_constant<int, 2>()); break;
    case 3: Body(std::integral_constant<int, 3>()); break;
    case 4: Body(std::integral_constant<int, 4>()); break;
    default: Body(std::integral_constant<int, 0>()); break;
    }
}

// The span of each output in turn (o = 0, 1, ...): mnCount samples from
// mnFirst = floor(o nSrc / nDst) on, the first weighing mfFirstWeight(),
// the last mfLastWeight(), those between nDst. Output o starts at unit
// mnStart = o nSrc mod nDst of its first sample; from one output to the
// next mnStart grows by nSrc mod nDst (carrying into mnFirst) and mnFirst by
// nSrc / nDst.
class CResampleSpans
{
public:
    CResampleSpans(int nSrc, int nDst)
        : mnSrc(nSrc), mnDst(nDst), mnSpanQuotient((nSrc - 1) / nDst), mnSpanRemainder((nSrc - 1) % nDst),
          mnStepQuotient(nSrc / nDst), mnStepRemainder(nSrc % nDst)
    {
        mfSpan();
    }
    void mfNext()
    {
        mnStart += mnStepRemainder;
        const bool bCarry = mnStart >= mnDst;
        mnStart -= bCarry ? mnDst : 0;
        mnFirst += mnStepQuotient + (bCarry ? 1 : 0);
        mfSpan();
    }
    int mfFirstWeight() const { return (mnStart + mnSrc < mnDst ? mnStart + mnSrc : mnDst) - mnStart; }
    int mfLastWeight() const { return mnStart + mnSrc - (mnCount - 1) * mnDst; }
    // The units sample mnFirst + k shares with the output.
    int mfWeight(int k) const
    {
        return k == 0 ? mfFirstWeight() : k == mnCount - 1 ? mfLastWeight() : mnDst;
    }
    // The longest span: mnStart takes every multiple of gcd(nSrc, nDst)
    // below nDst, the largest nDst - gcd.
    static int mfMaxCount(int nSrc, int nDst);

    int mnFirst = 0, mnCount = 0, mnStart = 0;

private:
    void mfSpan() { mnCount = mnSpanQuotient + 1 + (mnStart + mnSpanRemainder >= mnDst ? 1 : 0); }

    int mnSrc, mnDst, mnSpanQuotient, mnSpanRemainder, mnStepQuotient, mnStepRemainder;
};

// The spans as a table with one window size: output o reads mnTaps samples
// from mpFirst[o] on (the window kept inside the source), weighted by
// mpWeights[o * mnTaps + k]; the samples outside its own span weigh 0.
class CResampleTaps
{
public:
    CResampleTaps(int nSrc, int nDst);
    ~CResampleTaps();
    CResampleTaps(const CResampleTaps&) = delete;
    CResampleTaps& operator=(const CResampleTaps&) = delete;

    bool mbReady = false;  // false when the tables could not be had
    int mnTaps = 1;
    int* mpFirst = nullptr;
    int* mpWeights = nullptr;
};

// An output of two samples p, q weighing w0 + w1 = nSide as its base sample
// b (p: mnBase 0, q: 1) plus a multiple of the other's difference d from it:
// floor((w0 p + w1 q) / nSide) = b + floor(d m / 2^16) for every two bytes,
// m = mnPositive when d >= 0, mnNegative when d < 0, both below 2^15.
struct SResampleBlend
{
    int mnBase, mnPositive, mnNegative;
};

// Sides up to this keep the factors' arithmetic in an int.
constexpr int RESAMPLE_BLEND_MAX_SIDE = 1 << 14;

// False when the weights have no such factors (or are not two positive
// weights of nSide, at most RESAMPLE_BLEND_MAX_SIDE).
bool fFindResampleBlend(int nWeight0, int nWeight1, int nSide, SResampleBlend& Blend);

// A lighter weight w of a side S with mnCeil = ceil(w 2^16 / S) and
// mnError = mnCeil S - w 2^16, in [0, S).
struct SResampleCeil
{
    int mnWeight, mnCeil, mnError;
};

// The weights of one side S (1 to RESAMPLE_BLEND_MAX_SIDE) in turn from 0,
// without a division a weight: from w to w + 1 mnCeil grows by
// floor(2^16 / S), and by one more where mnError, less 2^16 mod S, would
// drop below 0 (then it gains S).
class CResampleCeils
{
public:
    explicit CResampleCeils(int nSide) : mnQuotient((1 << 16) / nSide), mnRemainder((1 << 16) % nSide), mnSide(nSide)
    {
    }
    void mfNext()
    {
        ++mCeil.mnWeight;
        mCeil.mnError -= mnRemainder;
        const int nCarry = mCeil.mnError >> 31;  // all ones on a carry
        mCeil.mnError += mnSide & nCarry;
        mCeil.mnCeil += mnQuotient - nCarry;
    }

    SResampleCeil mCeil{0, 0, 0};

private:
    int mnQuotient, mnRemainder, mnSide;
};

// fFindResampleBlend of the heavier weight first, for the lighter weight of
// Ceil (above 0, at most half the side nSide) and nGcd = gcd(weight, nSide).
bool fFindResampleBlendOf(const SResampleCeil& Ceil, int nSide, int nGcd, SResampleBlend& Blend);

// fFindResampleBlend for the outputs of one side: the factors depend on the
// lighter weight alone (the base is the heavier sample), so with more
// lookups than lighter weights each weight's are found once (the gcds of
// all of them with the side marked at once, fGcdsOfSide).
class CResampleBlends
{
public:
    CResampleBlends(int nSide, int nLookups);
    ~CResampleBlends();
    CResampleBlends(const CResampleBlends&) = delete;
    CResampleBlends& operator=(const CResampleBlends&) = delete;

    bool mfFind(int nWeight0, int nWeight1, SResampleBlend& Blend)
    {
        if (!mpByWeight || nWeight0 <= 0 || nWeight1 <= 0 || nWeight0 + nWeight1 != mnSide)
            return fFindResampleBlend(nWeight0, nWeight1, mnSide, Blend);
        const int nLighter = nWeight0 < nWeight1 ? nWeight0 : nWeight1;
        SResampleBlend& Found = mpByWeight[nLighter];
        if (Found.mnBase == -2)
            mfLookUp(nLighter);
        if (Found.mnBase < 0)
            return false;
        // Field by field: a wide load of fields just stored one by one
        // would wait for the stores.
        Blend.mnBase = nWeight0 >= nWeight1 ? 0 : 1;
        Blend.mnPositive = Found.mnPositive;
        Blend.mnNegative = Found.mnNegative;
        return true;
    }

private:
    void mfLookUp(int nLighter);

    int mnSide;
    // By lighter weight, on the heavier first: mnBase -2 not looked up yet,
    // -1 without factors; each weight's gcd with the side after them.
    SResampleBlend* mpByWeight = nullptr;
    int* mpGcds = nullptr;
};
