#include "Core/ImageResampleTaps.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace
{
// The source samples that output o overlaps, o = 0, 1, ... in turn: from
// mnFirst = floor(o nSrc / nDst) to mnLast = floor(((o + 1) nSrc - 1) / nDst),
// in units of TInt (wide enough for (nDst + 1) (nSrc + 1)).
template <class TInt>
class CSpanWalk
{
public:
    CSpanWalk(int nSrc, int nDst) : mnSrc(nSrc), mnDst(nDst), mnFirstEnd(nDst), mnLastEnd(nDst) { mfAdvance(); }
    void mfNext()
    {
        mnStart += mnSrc;
        mfAdvance();
    }
    // The units output o shares with its first and its last sample.
    TInt mfFirstWeight() const { return (mnFirstEnd < mnStart + mnSrc ? mnFirstEnd : mnStart + mnSrc) - mnStart; }
    TInt mfLastWeight() const { return mnStart + mnSrc - (mnLastEnd - mnDst); }

    TInt mnStart = 0;  // o nSrc
    int mnFirst = 0, mnLast = 0;

private:
    void mfAdvance()
    {
        for (; mnFirstEnd <= mnStart; mnFirstEnd += mnDst)
            ++mnFirst;
        for (; mnLastEnd < mnStart + mnSrc; mnLastEnd += mnDst)
            ++mnLast;
    }

    TInt mnSrc, mnDst;
    TInt mnFirstEnd, mnLastEnd;  // (mnFirst + 1) nDst, (mnLast + 1) nDst
};

template <class TInt>
bool fFillTaps(CResampleTaps& Taps, int nSrc, int nDst)
{
    CSpanWalk<TInt> Span(nSrc, nDst);
    for (int o = 0; o < nDst; ++o, Span.mfNext())
        if (Span.mnLast - Span.mnFirst + 1 > Taps.mnTaps)
            Taps.mnTaps = Span.mnLast - Span.mnFirst + 1;
    const int nTaps = Taps.mnTaps;
    Taps.mpFirst = new int[static_cast<size_t>(nDst) * (nTaps + 3)];
    if (!Taps.mpFirst)
        return false;
    Taps.mpSkip = Taps.mpFirst + nDst;
    Taps.mpCount = Taps.mpSkip + nDst;
    Taps.mpWeights = Taps.mpCount + nDst;
    CSpanWalk<TInt> Walk(nSrc, nDst);
    for (int o = 0; o < nDst; ++o, Walk.mfNext())
    {
        // The window stays inside the source; the weights shift with it.
        const int nFirst = Walk.mnFirst < nSrc - nTaps ? Walk.mnFirst : nSrc - nTaps;
        const int nSkip = Walk.mnFirst - nFirst, nCount = Walk.mnLast - Walk.mnFirst + 1;
        Taps.mpFirst[o] = nFirst;
        Taps.mpSkip[o] = nSkip;
        Taps.mpCount[o] = nCount;
        int* pWeights = Taps.mpWeights + static_cast<size_t>(o) * nTaps;
        for (int k = 0; k < nTaps; ++k)
            pWeights[k] = k < nSkip || k >= nSkip + nCount ? 0 : nDst;
        pWeights[nSkip] = static_cast<int>(Walk.mfFirstWeight());
        if (nCount > 1)
            pWeights[nSkip + nCount - 1] = static_cast<int>(Walk.mfLastWeight());
    }
    return true;
}
}  // namespace

CResampleTaps::CResampleTaps(int nSrc, int nDst)
{
    mbReady = (int64_t(nDst) + 1) * (int64_t(nSrc) + 1) < INT_MAX ? fFillTaps<int>(*this, nSrc, nDst)
                                                                    : fFillTaps<int64_t>(*this, nSrc, nDst);
}

CResampleTaps::~CResampleTaps() { delete[] mpFirst; }
