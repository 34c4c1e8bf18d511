#include "Core/ImageResampleWordTaps.h"

#include <cstring>

namespace
{
inline void fStoreUnaligned(uint16_t* p, __m128i n) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), n); }
}  // namespace

CWordTaps::CWordTaps(int nUnitSrc, int nUnitDst, int nDst, bool bBlends, bool bBlendRows, bool bPairRows)
    : mnTaps(CResampleSpans::mfMaxCount(nUnitSrc, nUnitDst)),
      mWeights((static_cast<size_t>(nDst) * (mnTaps + 2) + static_cast<size_t>(nDst + 3) / 4 * 4) * LANES),
      mpFirst(new int[static_cast<size_t>(nDst) * 8 + 3 * (mnTaps + 2) + 3]),
      mpBlends(new SResampleBlend[static_cast<size_t>(nDst)])
{
    if (!mWeights.mp || !mpFirst || !mpBlends)
        return;
    // The blend factors after the weights, the runs' after them (four
    // registers a run of four outputs); the runs after the ints. The pairs
    // (never with blends or runs: at most nDst / 2 of at most three taps)
    // take the places of the blend factors and of the runs.
    mpBlendFactors = mWeights.mp + static_cast<size_t>(nDst) * mnTaps * LANES;
    mpRunFactors = mpBlendFactors + static_cast<size_t>(nDst) * 2 * LANES;
    mpRuns = reinterpret_cast<SBlendRun*>(mpFirst + static_cast<size_t>(nDst) * 7 + 3 * (mnTaps + 2));
    mpPairWeights = mpBlendFactors;
    mpPairs = reinterpret_cast<SResamplePlace*>(mpRuns);
    mpCount = mpFirst + nDst;
    mpOrder = mpCount + nDst;
    mpWeightAt = mpOrder + nDst;
    mpPlaces = reinterpret_cast<SResamplePlace*>(mpWeightAt + nDst);
    mpCountStart = mpWeightAt + 3 * nDst;
    // Kept in locals: the tables' stores may alias the members.
    int* const pFirst = mpFirst;
    int* const pCount = mpCount;
    int* const pCountStart = mpCountStart;
    SResampleBlend* const pBlends = mpBlends;
    // The next place in the order and the next weight of each count.
    int* pNextPlace = pCountStart + mnTaps + 2;
    int* pNextWeight = pNextPlace + mnTaps + 2;
    for (int c = 0; c < mnTaps + 2; ++c)
        pCountStart[c] = 0;
    // Outputs of two samples blended on their first sample (class 0), then
    // on their second (1), then those of blend runs (2), then the halves of
    // an even side (3, where the row step blends), then the rest of them (4);
    // with bPairRows the outputs of pairs (5) come last of their count.
    int* pClass = pNextWeight + mnTaps + 2;
    int anTwos[5] = {0, 0, 0, 0, 0};
    CResampleBlends Blends(nUnitSrc, bBlends ? nDst : 0);
    CResampleSpans Span(nUnitSrc, nUnitDst);
    for (int o = 0; o < nDst; ++o, Span.mfNext())
    {
        const int c = Span.mnCount;
        pFirst[o] = Span.mnFirst;
        pCount[o] = c;
        ++pCountStart[c + 1];
        if (!bBlends || c != 2 || !Blends.mfFind(Span.mfFirstWeight(), Span.mfLastWeight(), pBlends[o]))
            pBlends[o].mnBase = -1;
        int nClass = 4;
        if (c == 2 && bBlendRows && pBlends[o].mnBase >= 0)
            nClass = pBlends[o].mnBase;
        else if (c == 2 && bBlendRows && 2 * Span.mfFirstWeight() == nUnitSrc)
            nClass = 3;
        pClass[o] = nClass;
        if (c == 2)
            ++anTwos[nClass];
        // An odd output and its even neighbour as a pair where they have
        // a kind.
        if (bPairRows && (o & 1))
        {
            const int nKind = fPairKind(pCount[o - 1], c, Span.mnFirst - pFirst[o - 1]);
            if (nKind >= 0)
            {
                pClass[o - 1] = pClass[o] = 5;
                ++mnPairs[nKind];
                ++mnPairedOf[pCount[o - 1]];
                ++mnPairedOf[c];
            }
        }
    }
    // Each run takes its four outputs from the class of its sample.
    if (bBlendRows)
    {
        mfMakeRuns(nDst, pClass);
        anTwos[0] -= 4 * mnRuns[0];
        anTwos[1] -= 4 * mnRuns[1];
        anTwos[2] = 4 * (mnRuns[0] + mnRuns[1]);
    }
    int nWeightAt = 0;
    for (int c = 0; c <= mnTaps; ++c)
    {
        pNextWeight[c] = nWeightAt;
        nWeightAt += pCountStart[c + 1] * c * LANES;
        pCountStart[c + 1] += pCountStart[c];
        pNextPlace[c] = pCountStart[c];
    }
    int anNextTwo[5];
    anNextTwo[0] = pCountStart[2];
    for (int k = 0; k < 4; ++k)
        anNextTwo[k + 1] = mnBlendEnd[k] = anNextTwo[k] + anTwos[k];
    int nNextUnblended = anNextTwo[4];
    // The paired outputs of two and of three samples last of their count;
    // the pairs by kind.
    int anNextPaired[4] = {0, 0, 0, 0};
    for (int c = 2; c <= 3 && c <= mnTaps; ++c)
        anNextPaired[c] = pCountStart[c + 1] - mnPairedOf[c];
    int anNextPair[PAIR_KINDS];
    uint16_t* apNextPairWeights[PAIR_KINDS];
    for (int k = 0; k < PAIR_KINDS; ++k)
    {
        anNextPair[k] = k == 0 ? 0 : anNextPair[k - 1] + mnPairs[k - 1];
        apNextPairWeights[k] =
            k == 0 ? mpPairWeights : apNextPairWeights[k - 1] + mnPairs[k - 1] * fPairTaps(k - 1) * LANES;
    }
    int nPreviousFirstWeight = 0;  // of the output before
    int* const pOrder = mpOrder;
    int* const pWeightAt = mpWeightAt;
    SResamplePlace* const pPlaces = mpPlaces;
    uint16_t* const pBlendFactors = mpBlendFactors;
    uint16_t* const pWeights = mWeights.mp;
    const int nTwoStart = pCountStart[2];
    const __m128i nFull = _mm_set1_epi16(static_cast<short>(nUnitDst));
    CResampleSpans Weights(nUnitSrc, nUnitDst);
    for (int o = 0; o < nDst; ++o, Weights.mfNext())
    {
        const int c = Weights.mnCount;
        const int nClass = pClass[o];
        // The runs' outputs are read from their runs alone.
        if (c == 2 && nClass == 2)
            continue;
        if (nClass == 5 && (o & 1))
        {
            const int nKind = fPairKind(pCount[o - 1], c, Weights.mnFirst - pFirst[o - 1]);
            mfSetPair(anNextPair[nKind]++, apNextPairWeights[nKind], o - 1, nPreviousFirstWeight, Weights, nUnitSrc,
                      nUnitDst);
            apNextPairWeights[nKind] += fPairTaps(nKind) * LANES;
        }
        nPreviousFirstWeight = Weights.mfFirstWeight();
        // Classes and counts mostly come in long stretches: a branch on
        // them is cheaper than a chain of increments in memory.
        int nAt;
        if (nClass == 5)
            nAt = anNextPaired[c]++;
        else if (c != 2)
            nAt = pNextPlace[c]++;
        else if (nClass == 4)
            nAt = nNextUnblended++;
        else
            nAt = anNextTwo[nClass]++;
        pOrder[nAt] = o;
        pPlaces[nAt].mnFirstAt = Weights.mnFirst * 4;
        pPlaces[nAt].mnQuadAt = (o >> 2) * QUAD_LANES + (o & 3) * 4;
        const int nWeightAt = pNextWeight[c] + (nAt - pCountStart[c]) * c * LANES;
        pWeightAt[o] = nWeightAt;
        // The row step's blends read their factors, never their weights.
        if (c == 2 && nClass < 3)
        {
            if (nClass < 2)
            {
                uint16_t* pFactors = pBlendFactors + (nAt - nTwoStart) * 2 * LANES;
                fStore(pFactors, _mm_set1_epi16(static_cast<short>(pBlends[o].mnPositive)));
                fStore(pFactors + LANES, _mm_set1_epi16(static_cast<short>(pBlends[o].mnNegative)));
            }
            continue;
        }
        uint16_t* pWeight = pWeights + nWeightAt;
        fStore(pWeight, _mm_set1_epi16(static_cast<short>(Weights.mfFirstWeight())));
        for (int k = 1; k < c - 1; ++k)
            fStore(pWeight + k * LANES, nFull);
        if (c > 1)
            fStore(pWeight + (c - 1) * LANES, _mm_set1_epi16(static_cast<short>(Weights.mfLastWeight())));
    }
    mbReady = true;
}

void CWordTaps::mfSetPair(int nPair, uint16_t* pWeights, int o, int nFirstWeight, const CResampleSpans& Second,
                          int nUnitSrc, int nUnitDst)
{
    mpPairs[nPair].mnFirstAt = mpFirst[o] * 4;
    mpPairs[nPair].mnQuadAt = (o >> 2) * QUAD_LANES + (o & 3) * 4;
    // Tap k of an output of nCount samples weighing nFirst and nLast at its
    // ends; 0 past them.
    auto fWeight = [nUnitDst](int k, int nCount, int nFirst, int nLast) {
        return k == 0 ? nFirst : k < nCount - 1 ? nUnitDst : k == nCount - 1 ? nLast : 0;
    };
    const int nFirstCount = mpCount[o], nTaps = nFirstCount > Second.mnCount ? nFirstCount : Second.mnCount;
    const int nFirstLast = nUnitSrc - nFirstWeight - (nFirstCount - 2) * nUnitDst;
    for (int k = 0; k < nTaps; ++k)
    {
        const int nOfFirst = fWeight(k, nFirstCount, nFirstWeight, nFirstLast) * 0x10001;
        const int nOfSecond = fWeight(k, Second.mnCount, Second.mfFirstWeight(), Second.mfLastWeight()) * 0x10001;
        fStore(pWeights + k * LANES, _mm_set_epi32(nOfSecond, nOfSecond, nOfFirst, nOfFirst));
    }
}

CWordTaps::~CWordTaps()
{
    delete[] mpFirst;
    delete[] mpBlends;
    delete[] mpQuads;
}

void CWordTaps::mfMakeRuns(int nDst, int* pTwoClass)
{
    // Kept in locals: the tables' stores may alias the members.
    const int* pCount = mpCount;
    const int* pFirst = mpFirst;
    const SResampleBlend* pBlends = mpBlends;
    SBlendRun* pRun = mpRuns;
    uint16_t* pFactors = mpRunFactors;
    for (int nBase = 0; nBase < 2; ++nBase)
    {
        int nRuns = 0;
        SBlendRun* pFollowed = nullptr;  // the last run of this sample, while the next may follow on
        for (int o = 0; o + 4 <= nDst; o += 4)
        {
            bool bRun = true;
            for (int j = 0; j < 4 && bRun; ++j)
                bRun = pCount[o + j] == 2 && pBlends[o + j].mnBase == nBase && pFirst[o + j] == pFirst[o] + j;
            if (!bRun)
            {
                pFollowed = nullptr;
                continue;
            }
            if (pFollowed && pFollowed->mnFirstAt + 16 * pFollowed->mnCount == pFirst[o] * 4)
                ++pFollowed->mnCount;
            else
            {
                pFollowed = pRun++;
                pFollowed->mnFirstAt = pFirst[o] * 4;
                pFollowed->mnQuadAt = (o >> 2) * QUAD_LANES;
                pFollowed->mnCount = 1;
            }
            for (int j = 0; j < 4; ++j)
            {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(pFactors + 4 * j),
                                 _mm_set1_epi16(static_cast<short>(pBlends[o + j].mnPositive)));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(pFactors + 2 * LANES + 4 * j),
                                 _mm_set1_epi16(static_cast<short>(pBlends[o + j].mnNegative)));
                pTwoClass[o + j] = 2;
            }
            pFactors += 4 * LANES;
            ++nRuns;
        }
        mnRuns[nBase] = nRuns;
        mnStretches[nBase] = static_cast<int>(pRun - mpRuns) - (nBase ? mnStretches[0] : 0);
    }
}

bool CWordTaps::mfMakeQuads(int nSrc, int nDst, bool bWords)
{
    if (mnTaps < 2 || mnTaps > 3 || nSrc < 8)
        return false;
    const int nQuads = (nDst + 3) / 4;
    SResampleQuad* pQuads = new SResampleQuad[static_cast<size_t>(nQuads)];
    if (!pQuads)
        return false;
    bool bFit = true;
    for (int q = 0; q < nQuads && bFit; ++q)
    {
        SResampleQuad& Quad = pQuads[q];
        Quad.mnTaps = 2;
        for (int j = 0; j < 4 && 4 * q + j < nDst; ++j)
            Quad.mnTaps = mpCount[4 * q + j] > Quad.mnTaps ? mpCount[4 * q + j] : Quad.mnTaps;
        // Each output's first tap (its taps kept inside the row); the
        // pixels past the last output repeat it (they are never written
        // out).
        int anFirst[4];
        for (int j = 0; j < 4; ++j)
        {
            const int o = 4 * q + j, nLast = nSrc - Quad.mnTaps;
            anFirst[j] = o >= nDst ? anFirst[j - 1] : mpFirst[o] < nLast ? mpFirst[o] : nLast;
        }
        // The eight pixels from the first output's taps, moved left to
        // stay inside the row, must hold every tap.
        const int nWindow = anFirst[0] < nSrc - 8 ? anFirst[0] : nSrc - 8;
        bFit = anFirst[3] + Quad.mnTaps - nWindow <= 8;
        Quad.mnWindowAt = nWindow * 4;
        if (!bWords && bFit && mfBlendQuad(4 * q, nDst, nWindow, Quad))
            continue;
        // Each output's weights over its taps from anFirst.
        int anWeights[4][3];
        for (int j = 0; j < 4; ++j)
        {
            const int o = 4 * q + j;
            if (o >= nDst)
            {
                memcpy(anWeights[j], anWeights[j - 1], sizeof(anWeights[j]));
                continue;
            }
            const int nSkip = mpFirst[o] - anFirst[j];
            const uint16_t* pWeights = mfWeights(o);
            for (int k = 0; k < 3; ++k)
                anWeights[j][k] = k < nSkip || k >= nSkip + mpCount[o] ? 0 : pWeights[(k - nSkip) * LANES];
        }
        if (bWords)
        {
            mfWordQuad(nWindow, anFirst, anWeights, Quad);
            continue;
        }
        for (int j = 0; j < 4; ++j)
        {
            const int nAt = anFirst[j] - nWindow, nHalf = (j & 2) * 2;
            Quad.manPick[0][2 * j] = nAt;
            Quad.manPick[0][2 * j + 1] = nAt + 1;
            Quad.manPick[1][nHalf + (j & 1)] = nAt + 2 < 8 ? nAt + 2 : 0;
            Quad.manPick[1][nHalf + (j & 1) + 2] = 0;
            fStoreUnaligned(Quad.manWeights[j & 1] + nHalf * 2,
                            _mm_set1_epi32(anWeights[j][0] | anWeights[j][1] << 16));
            fStoreUnaligned(Quad.manWeights[2 + (j & 1)] + nHalf * 2,
                            _mm_set1_epi16(static_cast<short>(anWeights[j][2])));
        }
    }
    if (!bFit)
    {
        delete[] pQuads;
        return false;
    }
    mpQuads = pQuads;
    mnQuads = nQuads;
    return true;
}

void CWordTaps::mfWordQuad(int nWindow, const int* pFirst, const int (*pWeights)[3], SResampleQuad& Quad)
{
    for (int j = 0; j < 4; ++j)
    {
        const int nAt = pFirst[j] - nWindow, nHalf = (j & 2) * 2;
        Quad.manPick[0][nHalf + (j & 1)] = nAt;
        Quad.manPick[0][nHalf + (j & 1) + 2] = nAt + 1;
        Quad.manPick[1][nHalf + (j & 1)] = nAt + 2 < 8 ? nAt + 2 : 0;
        Quad.manPick[1][nHalf + (j & 1) + 2] = 0;
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c)
                Quad.manWeights[k][4 * j + c] = static_cast<uint16_t>(pWeights[j][k]);
    }
}

bool CWordTaps::mfBlendQuad(int nFirst, int nDst, int nWindow, SResampleQuad& Quad) const
{
    int anBase[4], anOther[4], anPositive[4], anNegative[4];
    for (int j = 0; j < 4; ++j)
    {
        const int o = nFirst + j;
        if (o >= nDst)
        {
            anBase[j] = anBase[j - 1];
            anOther[j] = anOther[j - 1];
            anPositive[j] = anPositive[j - 1];
            anNegative[j] = anNegative[j - 1];
            continue;
        }
        const SResampleBlend& Blend = mpBlends[o];
        if (mpCount[o] > 2 || (mpCount[o] == 2 && Blend.mnBase < 0))
            return false;
        const bool bOne = mpCount[o] == 1;
        anBase[j] = mpFirst[o] - nWindow + (bOne ? 0 : Blend.mnBase);
        anOther[j] = mpFirst[o] - nWindow + (bOne ? 0 : 1 - Blend.mnBase);
        anPositive[j] = bOne ? 0 : Blend.mnPositive;
        anNegative[j] = bOne ? 0 : Blend.mnNegative;
    }
    Quad.mnTaps = 0;
    for (int j = 0; j < 4; ++j)
    {
        Quad.manPick[0][(j & 2) * 2 + (j & 1)] = anBase[j];
        Quad.manPick[0][(j & 2) * 2 + (j & 1) + 2] = anOther[j];
        for (int c = 0; c < 4; ++c)
        {
            Quad.manWeights[0][4 * j + c] = static_cast<uint16_t>(anPositive[j]);
            Quad.manWeights[1][4 * j + c] = static_cast<uint16_t>(anNegative[j]);
        }
    }
    return true;
}
