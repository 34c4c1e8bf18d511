#include "Core/ImageResampleTaps.h"

#include <cstddef>

namespace
{
constexpr int MAX_SIDE = 1 << 29;  // every sum of two lengths or remainders fits an int

int fGcd(int a, int b)
{
    while (b)
    {
        const int t = a % b;
        a = b;
        b = t;
    }
    return a;
}
}  // namespace

// Output o starts in source sample first = floor(o nSrc / nDst), at unit
// r = o nSrc mod nDst of that sample, so its span has
// floor((r + nSrc - 1) / nDst) + 1 samples; from one output to the next,
// r grows by nSrc mod nDst (carrying into first) and first by nSrc / nDst.
// Over all outputs r takes every multiple of gcd(nSrc, nDst) below nDst, so
// the longest span follows from the largest, nDst - gcd.
CResampleTaps::CResampleTaps(int nSrc, int nDst)
{
    if (nSrc <= 0 || nDst <= 0 || nSrc > MAX_SIDE || nDst > MAX_SIDE)
        return;
    const int nSpanQuotient = (nSrc - 1) / nDst, nSpanRemainder = (nSrc - 1) % nDst;
    mnTaps = nSpanQuotient + 1 + (nSpanRemainder >= fGcd(nSrc, nDst) ? 1 : 0);
    const int nTaps = mnTaps;
    mpFirst = new int[static_cast<size_t>(nDst) * (nTaps + 3)];
    if (!mpFirst)
        return;
    mpSkip = mpFirst + nDst;
    mpCount = mpSkip + nDst;
    mpWeights = mpCount + nDst;
    int* pFirst = mpFirst;
    int* pSkip = mpSkip;
    int* pCount = mpCount;
    int* pWeights = mpWeights;
    const int nStepQuotient = nSrc / nDst, nStepRemainder = nSrc % nDst;
    int nSpanFirst = 0, r = 0;
    for (int o = 0; o < nDst; ++o, pWeights += nTaps)
    {
        const int nCount = nSpanQuotient + 1 + (r + nSpanRemainder >= nDst ? 1 : 0);
        // The window stays inside the source; the weights shift with it.
        const int nFirst = nSpanFirst < nSrc - nTaps ? nSpanFirst : nSrc - nTaps;
        const int nSkip = nSpanFirst - nFirst;
        pFirst[o] = nFirst;
        pSkip[o] = nSkip;
        pCount[o] = nCount;
        for (int k = 0; k < nTaps; ++k)
            pWeights[k] = 0;
        for (int k = 1; k < nCount - 1; ++k)
            pWeights[nSkip + k] = nDst;
        const int nEnd = r + nSrc;  // the output's end, in units from its first sample's start
        pWeights[nSkip] = (nEnd < nDst ? nEnd : nDst) - r;
        if (nCount > 1)
            pWeights[nSkip + nCount - 1] = nEnd - (nCount - 1) * nDst;
        r += nStepRemainder;
        const bool bCarry = r >= nDst;
        r -= bCarry ? nDst : 0;
        nSpanFirst += nStepQuotient + (bCarry ? 1 : 0);
    }
    mbReady = true;
}

CResampleTaps::~CResampleTaps() { delete[] mpFirst; }
