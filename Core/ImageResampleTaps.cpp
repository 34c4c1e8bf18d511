#include "Core/ImageResampleTaps.h"

#include <cstddef>

int CResampleSpans::mfMaxCount(int nSrc, int nDst)
{
    int a = nSrc, b = nDst;
    while (b)
    {
        const int t = a % b;
        a = b;
        b = t;
    }
    return (nSrc - 1) / nDst + 1 + ((nSrc - 1) % nDst >= a ? 1 : 0);
}

CResampleTaps::CResampleTaps(int nSrc, int nDst)
{
    if (nSrc <= 0 || nDst <= 0 || nSrc > RESAMPLE_TAPS_MAX_SIDE || nDst > RESAMPLE_TAPS_MAX_SIDE)
        return;
    mnTaps = CResampleSpans::mfMaxCount(nSrc, nDst);
    const int nTaps = mnTaps;
    mpFirst = new int[static_cast<size_t>(nDst) * (nTaps + 1)];
    if (!mpFirst)
        return;
    mpWeights = mpFirst + nDst;
    int* pWeights = mpWeights;
    CResampleSpans Span(nSrc, nDst);
    for (int o = 0; o < nDst; ++o, pWeights += nTaps, Span.mfNext())
    {
        // The window stays inside the source; the weights shift with it.
        const int nFirst = Span.mnFirst < nSrc - nTaps ? Span.mnFirst : nSrc - nTaps;
        const int nSkip = Span.mnFirst - nFirst;
        mpFirst[o] = nFirst;
        for (int k = 0; k < nTaps; ++k)
            pWeights[k] = k < nSkip || k >= nSkip + Span.mnCount ? 0 : Span.mfWeight(k - nSkip);
    }
    mbReady = true;
}

CResampleTaps::~CResampleTaps() { delete[] mpFirst; }
