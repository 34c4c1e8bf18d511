#include "Core/ImageResampleWords.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>

#include "Core/ImageResampleDividers.h"
#include "Core/ImageResampleTaps.h"
#include "Core/ImageResampleWordsWide.h"
#include "Core/WideLanes.h"

bool gResampleWideLanes = fHasWideLanes();

namespace
{
constexpr int LANES = 8;                    // 16-bit lanes of a register
constexpr int GROUP_ROWS = RESAMPLE_GROUP_ROWS;
constexpr int QUAD_LANES = GROUP_ROWS * 16;   // words of four resampled pixels of a group

inline __m128i fLoad(const uint16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void fStore(uint16_t* p, __m128i n) { _mm_store_si128(reinterpret_cast<__m128i*>(p), n); }
inline void fStoreUnaligned(uint16_t* p, __m128i n) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), n); }

// Body(0), ..., Body(kCount - 1), each index a constant.
template <int kCount, class TBody>
inline void fUnroll(const TBody& Body)
{
    if constexpr (kCount > 0)
    {
        fUnroll<kCount - 1>(Body);
        Body(std::integral_constant<int, kCount - 1>());
    }
}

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

// The least float not below 1 / d.
float fInverseAbove(int nDivisor)
{
    float f = 1.0f / static_cast<float>(nDivisor);
    while (static_cast<double>(f) * nDivisor < 1.0)
        f = std::nextafter(f, 1.0f);
    return f;
}

int fGcd(int a, int b)
{
    while (b)
    {
        const int n = a % b;
        a = b;
        b = n;
    }
    return a;
}

// Four adjacent outputs, blends on the same sample, whose first samples
// follow one another: the first one's first sample at byte mnFirstAt of a
// source row, the quad at word mnQuadAt of a group of resampled rows.
struct SBlendRun
{
    int mnFirstAt, mnQuadAt;
};

// The taps of one axis that carry weight: output o reads mpCount[o] samples
// from mpFirst[o] on. The outputs are processed in the order of their counts
// (mpOrder, count c from mpCountStart[c] to mpCountStart[c + 1]); their
// weights lie in that order, each in all lanes of a register, from
// mpWeightAt[o] on. An output of two samples may be blended
// (fFindResampleBlend): mpBlends[o], its mnBase -1 when not.
class CWordTaps
{
public:
    // The axis of nSrc samples to nDst outputs in its reduced units
    // (nUnitSrc = nSrc / gcd, nUnitDst = nDst / gcd): the same spans, every
    // weight divided by the gcd; blend factors where bBlends, and with
    // bBlendRows the row step's blends (mnBlendEnd, mfMakeRuns) set apart
    // from its other outputs.
    CWordTaps(int nUnitSrc, int nUnitDst, int nDst, bool bBlends, bool bBlendRows)
        : mnTaps(CResampleSpans::mfMaxCount(nUnitSrc, nUnitDst)),
          mWeights((static_cast<size_t>(nDst) * (mnTaps + 2) + static_cast<size_t>(nDst + 3) / 4 * 4) * LANES),
          mpFirst(new int[static_cast<size_t>(nDst) * 7 + 3 * (mnTaps + 2) + static_cast<size_t>(nDst + 3) / 4 * 2]),
          mpBlends(new SResampleBlend[static_cast<size_t>(nDst)])
    {
        if (!mWeights.mp || !mpFirst || !mpBlends)
            return;
        // The blend factors after the weights, the runs' after them (four
        // registers a run of four outputs); the runs after the ints.
        mpBlendFactors = mWeights.mp + static_cast<size_t>(nDst) * mnTaps * LANES;
        mpRunFactors = mpBlendFactors + static_cast<size_t>(nDst) * 2 * LANES;
        mpRuns = reinterpret_cast<SBlendRun*>(mpFirst + static_cast<size_t>(nDst) * 7 + 3 * (mnTaps + 2));
        mpCount = mpFirst + nDst;
        mpOrder = mpCount + nDst;
        mpWeightAt = mpOrder + nDst;
        mpPlaces = reinterpret_cast<SResamplePlace*>(mpWeightAt + nDst);
        mpCountStart = mpWeightAt + 3 * nDst;
        // The next place in the order and the next weight of each count.
        int* pNextPlace = mpCountStart + mnTaps + 2;
        int* pNextWeight = pNextPlace + mnTaps + 2;
        for (int c = 0; c < mnTaps + 2; ++c)
            mpCountStart[c] = 0;
        CResampleSpans Span(nUnitSrc, nUnitDst);
        for (int o = 0; o < nDst; ++o, Span.mfNext())
        {
            mpFirst[o] = Span.mnFirst;
            mpCount[o] = Span.mnCount;
            ++mpCountStart[Span.mnCount + 1];
            if (!bBlends || Span.mnCount != 2 ||
                !fFindResampleBlend(Span.mfFirstWeight(), Span.mfLastWeight(), nUnitSrc, mpBlends[o]))
                mpBlends[o].mnBase = -1;
        }
        // Outputs of two samples blended on their first sample, then on
        // their second, then those of blend runs, then the rest of them.
        int* pTwoClass = pNextWeight + mnTaps + 2;
        int anTwos[4] = {0, 0, 0, 0};
        for (int o = 0; o < nDst; ++o)
            pTwoClass[o] = bBlendRows && mpBlends[o].mnBase >= 0 ? mpBlends[o].mnBase : 3;
        if (bBlendRows)
            mfMakeRuns(nDst, pTwoClass);
        for (int o = 0; o < nDst; ++o)
            if (mpCount[o] == 2)
                ++anTwos[pTwoClass[o]];
        int nWeightAt = 0;
        for (int c = 0; c <= mnTaps; ++c)
        {
            pNextWeight[c] = nWeightAt;
            nWeightAt += mpCountStart[c + 1] * c * LANES;
            mpCountStart[c + 1] += mpCountStart[c];
            pNextPlace[c] = mpCountStart[c];
        }
        int anNextTwo[4];
        anNextTwo[0] = mpCountStart[2];
        for (int k = 0; k < 3; ++k)
            anNextTwo[k + 1] = mnBlendEnd[k] = anNextTwo[k] + anTwos[k];
        CResampleSpans Weights(nUnitSrc, nUnitDst);
        for (int o = 0; o < nDst; ++o, Weights.mfNext())
        {
            const int c = Weights.mnCount;
            const SResampleBlend& Blend = mpBlends[o];
            const int nAt = c == 2 ? anNextTwo[pTwoClass[o]]++ : pNextPlace[c]++;
            mpOrder[nAt] = o;
            mpPlaces[nAt].mnFirstAt = Weights.mnFirst * 4;
            mpPlaces[nAt].mnQuadAt = (o >> 2) * QUAD_LANES + (o & 3) * 4;
            const int nWeightAt = pNextWeight[c] + (nAt - mpCountStart[c]) * c * LANES;
            mpWeightAt[o] = nWeightAt;
            if (c == 2 && pTwoClass[o] < 2)
            {
                uint16_t* pFactors = mpBlendFactors + (nAt - mpCountStart[2]) * 2 * LANES;
                fStore(pFactors, _mm_set1_epi16(static_cast<short>(Blend.mnPositive)));
                fStore(pFactors + LANES, _mm_set1_epi16(static_cast<short>(Blend.mnNegative)));
            }
            uint16_t* pWeight = mWeights.mp + nWeightAt;
            const __m128i nFirst = _mm_set1_epi16(static_cast<short>(Weights.mfFirstWeight()));
            const __m128i nFull = _mm_set1_epi16(static_cast<short>(nUnitDst));
            const __m128i nLast = _mm_set1_epi16(static_cast<short>(Weights.mfLastWeight()));
            fStore(pWeight, nFirst);
            for (int k = 1; k < c - 1; ++k)
                fStore(pWeight + k * LANES, nFull);
            if (c > 1)
                fStore(pWeight + (c - 1) * LANES, nLast);
        }
        mbReady = true;
    }
    ~CWordTaps()
    {
        delete[] mpFirst;
        delete[] mpBlends;
        delete[] mpQuads;
    }

    // The quads of four blends on the same sample whose first samples follow
    // one another as runs (SBlendRun), those on their first sample first;
    // each output of two samples its class in pTwoClass (0 or 1 a blend on
    // that sample, 3 no blend): 2 inside a run.
    void mfMakeRuns(int nDst, int* pTwoClass)
    {
        for (int nBase = 0; nBase < 2; ++nBase)
            for (int o = 0; o + 4 <= nDst; o += 4)
            {
                bool bRun = true;
                for (int j = 0; j < 4 && bRun; ++j)
                    bRun = mpCount[o + j] == 2 && mpBlends[o + j].mnBase == nBase && mpFirst[o + j] == mpFirst[o] + j;
                if (!bRun)
                    continue;
                SBlendRun& Run = mpRuns[mnRuns[0] + mnRuns[1]];
                Run.mnFirstAt = mpFirst[o] * 4;
                Run.mnQuadAt = (o >> 2) * QUAD_LANES;
                uint16_t* pFactors = mpRunFactors + (mnRuns[0] + mnRuns[1]) * 4 * LANES;
                for (int j = 0; j < 4; ++j)
                    for (int c = 0; c < 4; ++c)
                    {
                        pFactors[4 * j + c] = static_cast<uint16_t>(mpBlends[o + j].mnPositive);
                        pFactors[2 * LANES + 4 * j + c] = static_cast<uint16_t>(mpBlends[o + j].mnNegative);
                    }
                for (int j = 0; j < 4; ++j)
                    pTwoClass[o + j] = 2;
                ++mnRuns[nBase];
            }
    }

    // The outputs as quads (SResampleQuad) of mnTaps (2 or 3) taps each, for
    // an axis of nSrc samples with 16-bit sums (bWords) or 32-bit ones, these
    // blended where they can be; false (no quads) when a span is longer, the
    // taps of a quad do not fit its window or the table cannot be had.
    bool mfMakeQuads(int nSrc, int nDst, bool bWords)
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
            // Each output's first tap (its taps kept inside the row) and
            // weights; the pixels past the last output repeat it (they are
            // never written out).
            int anFirst[4], anWeights[4][3];
            for (int j = 0; j < 4; ++j)
            {
                const int o = 4 * q + j;
                if (o >= nDst)
                {
                    anFirst[j] = anFirst[j - 1];
                    memcpy(anWeights[j], anWeights[j - 1], sizeof(anWeights[j]));
                    continue;
                }
                anFirst[j] = mpFirst[o] < nSrc - Quad.mnTaps ? mpFirst[o] : nSrc - Quad.mnTaps;
                const int nSkip = mpFirst[o] - anFirst[j];
                const uint16_t* pWeights = mfWeights(o);
                for (int k = 0; k < 3; ++k)
                    anWeights[j][k] = k < nSkip || k >= nSkip + mpCount[o] ? 0 : pWeights[(k - nSkip) * LANES];
            }
            // The eight pixels from the first output's taps, moved left to
            // stay inside the row, must hold every tap.
            const int nWindow = anFirst[0] < nSrc - 8 ? anFirst[0] : nSrc - 8;
            bFit = anFirst[3] + Quad.mnTaps - nWindow <= 8;
            Quad.mnWindowAt = nWindow * 4;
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
            if (bFit)
                mfBlendQuad(4 * q, nDst, nWindow, Quad);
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
    // A quad of 16-bit sums (SResampleQuad) from each output's first tap
    // (pFirst) and weights (pWeights) in the window of eight from nWindow.
    static void mfWordQuad(int nWindow, const int* pFirst, const int (*pWeights)[3], SResampleQuad& Quad)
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
    // The quad of outputs nFirst to nFirst + 3 (its taps in the window of
    // eight from nWindow) as a blend (mnTaps 0) when each has one sample or
    // blend factors; outputs past nDst repeat the last.
    void mfBlendQuad(int nFirst, int nDst, int nWindow, SResampleQuad& Quad) const
    {
        int anBase[4], anOther[4], anPositive[4], anStep[4];
        for (int j = 0; j < 4; ++j)
        {
            const int o = nFirst + j;
            if (o >= nDst)
            {
                anBase[j] = anBase[j - 1];
                anOther[j] = anOther[j - 1];
                anPositive[j] = anPositive[j - 1];
                anStep[j] = anStep[j - 1];
                continue;
            }
            const SResampleBlend& Blend = mpBlends[o];
            if (mpCount[o] > 2 || (mpCount[o] == 2 && Blend.mnBase < 0))
                return;
            const bool bOne = mpCount[o] == 1;
            anBase[j] = mpFirst[o] - nWindow + (bOne ? 0 : Blend.mnBase);
            anOther[j] = mpFirst[o] - nWindow + (bOne ? 0 : 1 - Blend.mnBase);
            anPositive[j] = bOne ? 0 : Blend.mnPositive;
            anStep[j] = bOne ? 0 : Blend.mnNegative - Blend.mnPositive;
        }
        Quad.mnTaps = 0;
        for (int j = 0; j < 4; ++j)
        {
            Quad.manPick[0][(j & 2) * 2 + (j & 1)] = anBase[j];
            Quad.manPick[0][(j & 2) * 2 + (j & 1) + 2] = anOther[j];
            for (int c = 0; c < 4; ++c)
            {
                Quad.manWeights[0][4 * j + c] = static_cast<uint16_t>(anPositive[j]);
                Quad.manWeights[1][4 * j + c] = static_cast<uint16_t>(anStep[j]);
            }
        }
    }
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
    // at mnBlendEnd[1], those in runs at mnBlendEnd[2].
    uint16_t* mpBlendFactors = nullptr;
    int mnBlendEnd[3] = {0, 0, 0};
    // The runs (mfMakeRuns): mnRuns[0] on their first sample, then
    // mnRuns[1] on their second; each one's factors in mpRunFactors (four
    // registers: mnPositive of pixels 0 and 1, of 2 and 3, then mnNegative
    // likewise).
    SBlendRun* mpRuns = nullptr;
    uint16_t* mpRunFactors = nullptr;
    int mnRuns[2] = {0, 0};
    SResampleQuad* mpQuads = nullptr;  // by mfMakeQuads
    int mnQuads = 0;
};

inline __m128i fLoadPixel(const uint8_t* p)
{
    int32_t n;
    memcpy(&n, p, 4);
    return _mm_cvtsi32_si128(n);
}

inline __m128i fLoadPixels2(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The taps of two source rows (p0, p1 at the first tap) as words, tap k's
// pixel of both rows in one register, handed to Tap(k, register); kTaps = 0:
// nTaps of them. Reads no byte past the last tap.
template <int kTaps, class TTap>
inline void fRowPairTaps(const uint8_t* p0, const uint8_t* p1, int nTaps, __m128i nZero, const TTap& Tap)
{
    if constexpr (kTaps == 2 || kTaps == 3)
    {
        const __m128i n = _mm_unpacklo_epi32(fLoadPixels2(p0), fLoadPixels2(p1));
        Tap(0, _mm_unpacklo_epi8(n, nZero));
        Tap(1, _mm_unpackhi_epi8(n, nZero));
        if constexpr (kTaps == 3)
            Tap(2, _mm_unpacklo_epi8(_mm_unpacklo_epi32(fLoadPixel(p0 + 8), fLoadPixel(p1 + 8)), nZero));
    }
    else if constexpr (kTaps == 4)
    {
        const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0));
        const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1));
        const __m128i nLow = _mm_unpacklo_epi32(n0, n1), nHigh = _mm_unpackhi_epi32(n0, n1);
        Tap(0, _mm_unpacklo_epi8(nLow, nZero));
        Tap(1, _mm_unpackhi_epi8(nLow, nZero));
        Tap(2, _mm_unpacklo_epi8(nHigh, nZero));
        Tap(3, _mm_unpackhi_epi8(nHigh, nZero));
    }
    else
    {
        const int n = kTaps > 0 ? kTaps : nTaps;
        for (int k = 0; k < n; ++k)
            Tap(k, _mm_unpacklo_epi8(_mm_unpacklo_epi32(fLoadPixel(p0 + k * 4), fLoadPixel(p1 + k * 4)), nZero));
    }
}

// The words of two resampled rows of one pixel: the low half at p, the high
// half 16 words on (the next row of the quad).
inline void fStoreRowPair(uint16_t* p, __m128i nWords)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), nWords);
    _mm_storeh_pd(reinterpret_cast<double*>(p + 16), _mm_castsi128_pd(nWords));
}

// The outputs [nBegin, nEnd) of the processing order, kTaps taps each
// (kTaps = 0: nTaps), of the group's GROUP_ROWS source rows (pRows, nStride
// bytes apart), floored, into the group's resampled rows (pOut: quads of
// four pixels, QUAD_LANES words each, row r of a quad at r * 16 words, its
// pixels 4 words apart).
template <int kTaps, class TDivide>
void fResampleGroup(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, int nBegin, int nEnd, int nTaps,
                    const TDivide& DivideIn, uint16_t* pOut)
{
    const TDivide Divide = DivideIn;
    const __m128i nZero = _mm_setzero_si128();
    const int n = kTaps > 0 ? kTaps : nTaps;
    const SResamplePlace* pPlaces = Taps.mpPlaces;
    const uint16_t* pWeights = Taps.mfWeights(Taps.mpOrder[nBegin]);
    for (int i = nBegin; i < nEnd; ++i, pWeights += n * LANES)
    {
        const uint8_t* pFirst = pRows + pPlaces[i].mnFirstAt;
        uint16_t* p = pOut + pPlaces[i].mnQuadAt;
        // Rows 2h and 2h + 1, rows 32h and 32h + 16 of the quad.
        fUnroll<GROUP_ROWS / 2>([&](auto h) {
            const uint8_t* p0 = pFirst + nStride * (2 * h);
            __m128i nSum = nZero;
            fRowPairTaps<kTaps>(p0, p0 + nStride, n, nZero, [&](int k, __m128i nTap) {
                nSum = _mm_add_epi16(nSum, _mm_mullo_epi16(fLoad(pWeights + k * LANES), nTap));
            });
            nSum = Divide(nSum);
            fStoreRowPair(p + h * 32, nSum);
        });
    }
}

// The outputs [nBegin, nEnd) of the processing order that lie inside one
// source sample: it weighs the whole reduced side, so the floored sum is the
// sample itself, widened to words in the group's quads (as fResampleGroup).
void fWidenGroup(const uint8_t* pRows, size_t nStride, const SResamplePlace* pPlaces, int nBegin, int nEnd,
                 uint16_t* pOut)
{
    const __m128i nZero = _mm_setzero_si128();
    for (int i = nBegin; i < nEnd; ++i)
    {
        const uint8_t* pFirst = pRows + pPlaces[i].mnFirstAt;
        uint16_t* p = pOut + pPlaces[i].mnQuadAt;
        fUnroll<GROUP_ROWS / 2>([&](auto h) {
            const uint8_t* p0 = pFirst + nStride * (2 * h);
            const __m128i n = _mm_unpacklo_epi8(_mm_unpacklo_epi32(fLoadPixel(p0), fLoadPixel(p0 + nStride)), nZero);
            fStoreRowPair(p + h * 32, n);
        });
    }
}

// A blend (SResampleBlend) of the words nBase and nOther by the factors
// nPositive and nNegative: mnNegative is never above mnPositive, so of the
// two high halves the larger is the one of the difference's sign.
inline __m128i fBlend(__m128i nBase, __m128i nOther, __m128i nPositive, __m128i nNegative)
{
    const __m128i nDifference = _mm_sub_epi16(nOther, nBase);
    return _mm_add_epi16(nBase, _mm_max_epi16(_mm_mulhi_epi16(nDifference, nPositive),
                                              _mm_mulhi_epi16(nDifference, nNegative)));
}

// The outputs [nBegin, nEnd) of the processing order, blends of two samples
// on sample kBase, into the group's resampled rows (as fResampleGroup).
template <int kBase>
void fBlendGroup(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, int nBegin, int nEnd, uint16_t* pOut)
{
    const __m128i nZero = _mm_setzero_si128();
    const SResamplePlace* pPlaces = Taps.mpPlaces;
    const uint16_t* pFactors = Taps.mfBlendFactors(nBegin);
    for (int i = nBegin; i < nEnd; ++i, pFactors += 2 * LANES)
    {
        const uint8_t* pFirst = pRows + pPlaces[i].mnFirstAt;
        uint16_t* p = pOut + pPlaces[i].mnQuadAt;
        const __m128i nPositive = fLoad(pFactors), nNegative = fLoad(pFactors + LANES);
        fUnroll<GROUP_ROWS / 2>([&](auto h) {
            const uint8_t* p0 = pFirst + nStride * (2 * h);
            const __m128i n = _mm_unpacklo_epi32(fLoadPixels2(p0), fLoadPixels2(p0 + nStride));
            const __m128i nTap0 = _mm_unpacklo_epi8(n, nZero), nTap1 = _mm_unpackhi_epi8(n, nZero);
            fStoreRowPair(p + h * 32, kBase == 0 ? fBlend(nTap0, nTap1, nPositive, nNegative)
                                                 : fBlend(nTap1, nTap0, nPositive, nNegative));
        });
    }
}

// The runs pRuns[0..nRuns) on sample kBase, factors from pFactors on (as
// CWordTaps::mpRunFactors), into the group's resampled rows: each row's
// first and second samples of the four outputs are the four pixels at the
// first one's first sample and the four after it.
template <int kBase>
void fBlendRuns(const uint8_t* pRows, size_t nStride, const SBlendRun* pRuns, int nRuns, const uint16_t* pFactors,
                uint16_t* pOut)
{
    const __m128i nZero = _mm_setzero_si128();
    for (int i = 0; i < nRuns; ++i, pFactors += 4 * LANES)
    {
        const uint8_t* pFirst = pRows + pRuns[i].mnFirstAt;
        uint16_t* p = pOut + pRuns[i].mnQuadAt;
        fUnroll<GROUP_ROWS>([&](auto r) {
            const uint8_t* pRow = pFirst + nStride * r;
            const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow));
            const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + 4));
            const __m128i nBase = kBase == 0 ? n0 : n1, nOther = kBase == 0 ? n1 : n0;
            fStore(p + 16 * r, fBlend(_mm_unpacklo_epi8(nBase, nZero), _mm_unpacklo_epi8(nOther, nZero),
                                      fLoad(pFactors), fLoad(pFactors + 2 * LANES)));
            fStore(p + 16 * r + LANES, fBlend(_mm_unpackhi_epi8(nBase, nZero), _mm_unpackhi_epi8(nOther, nZero),
                                              fLoad(pFactors + LANES), fLoad(pFactors + 3 * LANES)));
        });
    }
}

// floor(n / d) of 32-bit sums by the divisor's inverse (SResampleDivisor).
inline __m128i fDivideLong(__m128i nSum, __m128 fInverse)
{
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(nSum), fInverse));
}

// Weights k and k + 1 (or 0 past nTaps) side by side in every pair of lanes.
inline __m128i fWeightPair(const uint16_t* pWeights, int k, int nTaps)
{
    return _mm_unpacklo_epi16(fLoad(pWeights + k * LANES),
                              k + 1 < nTaps ? fLoad(pWeights + (k + 1) * LANES) : _mm_setzero_si128());
}

// fResampleGroup with the sums in 32-bit lanes: taps k and k + 1 of a
// channel side by side, multiplied and added in one step.
template <int kTaps>
void fResampleGroupLong(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, int nBegin, int nEnd, int nTaps,
                        const SResampleDivisor& Divisor, uint16_t* pOut)
{
    const __m128 fInverse = _mm_set1_ps(Divisor.mfInverse);
    const __m128i nZero = _mm_setzero_si128();
    const int n = kTaps > 0 ? kTaps : nTaps;
    const SResamplePlace* pPlaces = Taps.mpPlaces;
    const uint16_t* pWeights = Taps.mfWeights(Taps.mpOrder[nBegin]);
    for (int i = nBegin; i < nEnd; ++i, pWeights += n * LANES)
    {
        const uint8_t* pFirst = pRows + pPlaces[i].mnFirstAt;
        uint16_t* p = pOut + pPlaces[i].mnQuadAt;
        fUnroll<GROUP_ROWS / 2>([&](auto h) {
            const uint8_t* p0 = pFirst + nStride * (2 * h);
            // Row 2h in nSum0, 2h + 1 in nSum1; an even tap waits in nHeld
            // for the next.
            __m128i nSum0 = nZero, nSum1 = nZero, nHeld = nZero;
            auto fAdd = [&](int k, __m128i nOdd) {
                const __m128i nWeight = fWeightPair(pWeights, k, n);
                nSum0 = _mm_add_epi32(nSum0, _mm_madd_epi16(_mm_unpacklo_epi16(nHeld, nOdd), nWeight));
                nSum1 = _mm_add_epi32(nSum1, _mm_madd_epi16(_mm_unpackhi_epi16(nHeld, nOdd), nWeight));
            };
            fRowPairTaps<kTaps>(p0, p0 + nStride, n, nZero, [&](int k, __m128i nTap) {
                if (k & 1)
                    fAdd(k - 1, nTap);
                else
                    nHeld = nTap;
            });
            if (n & 1)
                fAdd(n - 1, nZero);
            const __m128i nSum = _mm_packs_epi32(fDivideLong(nSum0, fInverse), fDivideLong(nSum1, fInverse));
            fStoreRowPair(p + h * 32, nSum);
        });
    }
}

// Every output of the axis, by tap count.
template <class TDivide>
void fResampleGroupAll(const uint8_t* pRows, size_t nStride, const CWordTaps& Taps, const TDivide& Divide,
                       const SResampleDivisor& Divisor, uint16_t* pOut)
{
    if (Taps.mpQuads)
    {
        fResampleQuadsWide(pRows, nStride, Taps.mpQuads, Taps.mnQuads, Divisor, pOut);
        return;
    }
    for (int c = 1; c <= Taps.mnTaps; ++c)
    {
        int nBegin = Taps.mpCountStart[c];
        const int nEnd = Taps.mpCountStart[c + 1];
        if (nBegin == nEnd)
            continue;
        if (c == 1)
        {
            fWidenGroup(pRows, nStride, Taps.mpPlaces, nBegin, nEnd, pOut);
            continue;
        }
        if (gResampleWideLanes && (c == 2 || c == 3))
        {
            fResampleRowsWide(pRows, nStride, Taps.mpPlaces + nBegin, nEnd - nBegin, c,
                              Taps.mfWeights(Taps.mpOrder[nBegin]), Divisor, pOut);
            continue;
        }
        // Blends take fewer steps than the sums unless a shift divides them.
        if (c == 2 && (Divisor.mbLong || !Divisor.mbShift))
        {
            fBlendGroup<0>(pRows, nStride, Taps, nBegin, Taps.mnBlendEnd[0], pOut);
            fBlendGroup<1>(pRows, nStride, Taps, Taps.mnBlendEnd[0], Taps.mnBlendEnd[1], pOut);
            fBlendRuns<0>(pRows, nStride, Taps.mpRuns, Taps.mnRuns[0], Taps.mpRunFactors, pOut);
            fBlendRuns<1>(pRows, nStride, Taps.mpRuns + Taps.mnRuns[0], Taps.mnRuns[1],
                          Taps.mpRunFactors + Taps.mnRuns[0] * 4 * LANES, pOut);
            nBegin = Taps.mnBlendEnd[2];
            if (nBegin == nEnd)
                continue;
        }
        if (Divisor.mbLong)
        {
            switch (c)
            {
            case 2: fResampleGroupLong<2>(pRows, nStride, Taps, nBegin, nEnd, c, Divisor, pOut); break;
            case 3: fResampleGroupLong<3>(pRows, nStride, Taps, nBegin, nEnd, c, Divisor, pOut); break;
            case 4: fResampleGroupLong<4>(pRows, nStride, Taps, nBegin, nEnd, c, Divisor, pOut); break;
            default: fResampleGroupLong<0>(pRows, nStride, Taps, nBegin, nEnd, c, Divisor, pOut); break;
            }
            continue;
        }
        switch (c)
        {
        case 2: fResampleGroup<2>(pRows, nStride, Taps, nBegin, nEnd, c, Divide, pOut); break;
        case 3: fResampleGroup<3>(pRows, nStride, Taps, nBegin, nEnd, c, Divide, pOut); break;
        case 4: fResampleGroup<4>(pRows, nStride, Taps, nBegin, nEnd, c, Divide, pOut); break;
        default: fResampleGroup<0>(pRows, nStride, Taps, nBegin, nEnd, c, Divide, pOut); break;
        }
    }
}

// The pixel pairs of one output row in turn (fPair(nAt): two pixels as
// words, floored; a quad of four at nAt and nAt + LANES), as bytes.
template <class TPair>
void fStoreOutputRow(int nWidth, uint8_t* pDst, const TPair& fPair)
{
    int x = 0;
    size_t nAt = 0;
    for (; x + 8 <= nWidth; x += 8, nAt += 2 * QUAD_LANES)
    {
        const __m128i n0 = _mm_packus_epi16(fPair(nAt), fPair(nAt + LANES));
        const __m128i n1 = _mm_packus_epi16(fPair(nAt + QUAD_LANES), fPair(nAt + QUAD_LANES + LANES));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + x * 4), n0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + x * 4 + 16), n1);
    }
    for (; x < nWidth; x += 4, nAt += QUAD_LANES)
    {
        const __m128i n = _mm_packus_epi16(fPair(nAt), fPair(nAt + LANES));
        if (x + 4 <= nWidth)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + x * 4), n);
        else
        {
            uint8_t aBytes[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(aBytes), n);
            memcpy(pDst + x * 4, aBytes, static_cast<size_t>(nWidth - x) * 4);
        }
    }
}

// One output row of nWidth pixels from the resampled rows ppRows[k] (quads
// of pixels QUAD_LANES words apart, whole quads), weighted by
// pWeights[k * LANES]; a fixed tap count (kTaps > 0) keeps rows and weights
// in registers.
template <int kTaps, class TDivide>
void fResampleOutputRow(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                        const TDivide& DivideIn, uint8_t* pDst)
{
    const TDivide Divide = DivideIn;
    constexpr int kHeld = kTaps > 0 ? kTaps : 1;
    const uint16_t* apRows[kHeld];
    __m128i anWeights[kHeld];
    fUnroll<kHeld>([&](auto k) {
        apRows[k] = ppRows[k];
        anWeights[k] = fLoad(pWeights + k * LANES);
    });
    auto fPair = [&](size_t nAt) {
        __m128i nSum = _mm_mullo_epi16(anWeights[0], fLoad(apRows[0] + nAt));
        fUnroll<kHeld - 1>([&](auto k) {
            nSum = _mm_add_epi16(nSum, _mm_mullo_epi16(anWeights[k + 1], fLoad(apRows[k + 1] + nAt)));
        });
        for (int k = kHeld; k < nTaps; ++k)
            nSum = _mm_add_epi16(nSum, _mm_mullo_epi16(fLoad(pWeights + k * LANES), fLoad(ppRows[k] + nAt)));
        return Divide(nSum);
    };
    fStoreOutputRow(nWidth, pDst, fPair);
}

// fResampleOutputRow with the sums in 32-bit lanes, two rows' words side by
// side.
template <int kTaps>
void fResampleOutputRowLong(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                            const SResampleDivisor& Divisor, uint8_t* pDst)
{
    const __m128 fInverse = _mm_set1_ps(Divisor.mfInverse);
    const int n = kTaps > 0 ? kTaps : nTaps;
    constexpr int kHeld = kTaps > 0 ? (kTaps + 1) / 2 : 1;  // weight pairs kept in registers
    __m128i anWeights[kHeld];
    fUnroll<kHeld>([&](auto k) { anWeights[k] = fWeightPair(pWeights, 2 * k, n); });
    // Rows k and k + 1 (or a zero row) at nAt: pixel 0 to nSum0, 1 to nSum1.
    auto fAddPair = [&](int k, __m128i nWeight, size_t nAt, __m128i& nSum0, __m128i& nSum1) {
        const __m128i n0 = fLoad(ppRows[k] + nAt);
        const __m128i n1 = k + 1 < n ? fLoad(ppRows[k + 1] + nAt) : _mm_setzero_si128();
        nSum0 = _mm_add_epi32(nSum0, _mm_madd_epi16(_mm_unpacklo_epi16(n0, n1), nWeight));
        nSum1 = _mm_add_epi32(nSum1, _mm_madd_epi16(_mm_unpackhi_epi16(n0, n1), nWeight));
    };
    auto fPair = [&](size_t nAt) {
        __m128i nSum0 = _mm_setzero_si128(), nSum1 = _mm_setzero_si128();
        fUnroll<kHeld>([&](auto k) { fAddPair(2 * k, anWeights[k], nAt, nSum0, nSum1); });
        for (int k = 2 * kHeld; k < n; k += 2)
            fAddPair(k, fWeightPair(pWeights, k, n), nAt, nSum0, nSum1);
        return _mm_packs_epi32(fDivideLong(nSum0, fInverse), fDivideLong(nSum1, fInverse));
    };
    fStoreOutputRow(nWidth, pDst, fPair);
}

void fResampleOutputRowLongAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                               const SResampleDivisor& Divisor, uint8_t* pDst)
{
    switch (nTaps)
    {
    case 2: fResampleOutputRowLong<2>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst); break;
    case 3: fResampleOutputRowLong<3>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst); break;
    case 4: fResampleOutputRowLong<4>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst); break;
    default: fResampleOutputRowLong<0>(ppRows, pWeights, nTaps, nWidth, Divisor, pDst); break;
    }
}

template <class TDivide>
void fResampleOutputRowAny(const uint16_t* const* ppRows, const uint16_t* pWeights, int nTaps, int nWidth,
                           const TDivide& Divide, uint8_t* pDst)
{
    switch (nTaps)
    {
    case 2: fResampleOutputRow<2>(ppRows, pWeights, nTaps, nWidth, Divide, pDst); break;
    case 3: fResampleOutputRow<3>(ppRows, pWeights, nTaps, nWidth, Divide, pDst); break;
    case 4: fResampleOutputRow<4>(ppRows, pWeights, nTaps, nWidth, Divide, pDst); break;
    default: fResampleOutputRow<0>(ppRows, pWeights, nTaps, nWidth, Divide, pDst); break;
    }
}

// Rows first, in groups of GROUP_ROWS source rows into a ring of groups of
// resampled rows (source row y in group slot y / GROUP_ROWS modulo the
// ring), then every output row from the resampled rows it overlaps (one
// alone: that row itself, as fWidenGroup). A last
// group short of rows is read from pTailRows, its rows copied there with the
// last source row repeated.
template <class TRowDivide, class TColumnDivide>
void fResample(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth, int nSrcHeight,
               const CWordTaps& Columns, const CWordTaps& Rows, const TRowDivide& DivideRow,
               const TColumnDivide& DivideColumn, const SResampleDivisor& RowDivisor,
               const SResampleDivisor& ColumnDivisor, uint8_t* pTailRows,
               uint16_t* pRing, int nRing,
               size_t nGroupWords, const uint16_t** ppRows)
{
    const size_t nSrcStride = static_cast<size_t>(nSrcWidth) * 4, nDstStride = static_cast<size_t>(nDstWidth) * 4;
    // The groups from the output row's first on, and their slots, followed
    // without a division.
    int nGroup = 0, nSlot = 0;
    auto fNextSlot = [&](int n) { return n + 1 == nRing ? 0 : n + 1; };
    int nMade = 0, nMadeSlot = 0;  // source rows resampled so far (whole groups), the next one's slot
    for (int y = 0; y < nDstHeight; ++y)
    {
        const int nFirst = Rows.mpFirst[y], nCount = Rows.mpCount[y];
        for (; nGroup < nFirst / GROUP_ROWS; ++nGroup)
            nSlot = fNextSlot(nSlot);
        for (; nMade < nFirst + nCount; nMade += GROUP_ROWS)
        {
            const uint8_t* pRows = pSrc + nSrcStride * nMade;
            if (nMade + GROUP_ROWS > nSrcHeight)
            {
                for (int i = 0; i < GROUP_ROWS; ++i)
                    memcpy(pTailRows + nSrcStride * i,
                           pSrc + nSrcStride * (nMade + i < nSrcHeight ? nMade + i : nSrcHeight - 1), nSrcStride);
                pRows = pTailRows;
            }
            fResampleGroupAll(pRows, nSrcStride, Columns, DivideRow, RowDivisor, pRing + nGroupWords * nMadeSlot);
            nMadeSlot = fNextSlot(nMadeSlot);
        }
        for (int k = 0, r = nFirst, n = nSlot; k < nCount; ++k, ++r)
        {
            if (k > 0 && r % GROUP_ROWS == 0)
                n = fNextSlot(n);
            ppRows[k] = pRing + nGroupWords * n + (r % GROUP_ROWS) * 16;
        }
        const SResampleBlend& Blend = Rows.mpBlends[y];
        if (nCount == 1)
            fStoreOutputRow(nDstWidth, pDst + nDstStride * y, [&](size_t nAt) { return fLoad(ppRows[0] + nAt); });
        else if (Blend.mnBase >= 0 && gResampleWideLanes)
            fBlendOutputRowWide(ppRows[Blend.mnBase], ppRows[1 - Blend.mnBase], Blend.mnPositive, Blend.mnNegative,
                                nDstWidth, pDst + nDstStride * y);
        else if (Blend.mnBase >= 0 && (ColumnDivisor.mbLong || !ColumnDivisor.mbShift))
        {
            const uint16_t* pBase = ppRows[Blend.mnBase];
            const uint16_t* pOther = ppRows[1 - Blend.mnBase];
            const __m128i nPositive = _mm_set1_epi16(static_cast<short>(Blend.mnPositive));
            const __m128i nNegative = _mm_set1_epi16(static_cast<short>(Blend.mnNegative));
            if (Blend.mnPositive == Blend.mnNegative)
                fStoreOutputRow(nDstWidth, pDst + nDstStride * y, [&](size_t nAt) {
                    const __m128i nBase = fLoad(pBase + nAt);
                    return _mm_add_epi16(nBase, _mm_mulhi_epi16(_mm_sub_epi16(fLoad(pOther + nAt), nBase), nPositive));
                });
            else
                fStoreOutputRow(nDstWidth, pDst + nDstStride * y, [&](size_t nAt) {
                    return fBlend(fLoad(pBase + nAt), fLoad(pOther + nAt), nPositive, nNegative);
                });
        }
        else if (gResampleWideLanes)
            fResampleOutputRowWide(ppRows, Rows.mfWeights(y), nCount, nDstWidth, ColumnDivisor, pDst + nDstStride * y);
        else if (ColumnDivisor.mbLong)
            fResampleOutputRowLongAny(ppRows, Rows.mfWeights(y), nCount, nDstWidth, ColumnDivisor,
                                      pDst + nDstStride * y);
        else
            fResampleOutputRowAny(ppRows, Rows.mfWeights(y), nCount, nDstWidth, DivideColumn,
                                  pDst + nDstStride * y);
    }
}
}  // namespace

bool fResampleWords(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                    int nSrcHeight)
{
    if (nDstWidth > RESAMPLE_TAPS_MAX_SIDE || nDstHeight > RESAMPLE_TAPS_MAX_SIDE)
        return false;
    // Each axis in its reduced units: the sums and their divisors shrink by
    // the gcd of the sides, the floored quotients stay the same.
    const int nWidthGcd = fGcd(nSrcWidth, nDstWidth), nHeightGcd = fGcd(nSrcHeight, nDstHeight);
    const int nUnitWidth = nSrcWidth / nWidthGcd, nUnitHeight = nSrcHeight / nHeightGcd;
    if (nUnitWidth > RESAMPLE_LONG_MAX_SIDE || nUnitHeight > RESAMPLE_LONG_MAX_SIDE)
        return false;
    // Both axes alike (a square to a square) share their taps.
    const bool bAlike = nSrcWidth == nSrcHeight && nDstWidth == nDstHeight;
    // The narrow lanes blend only where a shift does not divide 16-bit sums.
    auto fBlends = [](int nUnitSide) {
        return gResampleWideLanes || nUnitSide > RESAMPLE_WORD_MAX_SIDE || (nUnitSide & (nUnitSide - 1)) != 0;
    };
    CWordTaps Columns(nUnitWidth, nDstWidth / nWidthGcd, nDstWidth, fBlends(nUnitWidth),
                      fBlends(nUnitWidth) && !gResampleWideLanes);
    const CWordTaps OwnRows(bAlike ? 1 : nUnitHeight, bAlike ? 1 : nDstHeight / nHeightGcd, bAlike ? 1 : nDstHeight,
                            fBlends(nUnitHeight), false);
    const CWordTaps& Rows = bAlike ? Columns : OwnRows;
    if (!Columns.mbReady || !Rows.mbReady)
        return false;
    // The wide row step takes short spans four outputs at a time.
    if (gResampleWideLanes)
        Columns.mfMakeQuads(nSrcWidth, nDstWidth, nUnitWidth <= RESAMPLE_WORD_MAX_SIDE);
    // Whole quads of pixels in every resampled row, and enough groups
    // in the ring for the rows of one output row and the group being made.
    const int nRowTaps = Rows.mnTaps;
    const int nRing = (nRowTaps - 1) / GROUP_ROWS + 2;
    const size_t nGroupWords = static_cast<size_t>((nDstWidth + 3) / 4) * QUAD_LANES;
    const CWordBuffer Ring(nGroupWords * nRing);
    uint8_t* pTailRows = nSrcHeight % GROUP_ROWS ? new uint8_t[static_cast<size_t>(nSrcWidth) * 4 * GROUP_ROWS] : nullptr;
    const uint16_t** ppRows = new const uint16_t*[nRowTaps];
    const bool bReady = Ring.mp && ppRows && (pTailRows || nSrcHeight % GROUP_ROWS == 0);
    if (bReady)
    {
        // The quads past the last pixel are read, never written out.
        const size_t nUsedWords = static_cast<size_t>(nDstWidth / 4) * QUAD_LANES;
        for (int g = 0; g < nRing; ++g)
            memset(Ring.mp + nGroupWords * g + nUsedWords, 0, (nGroupWords - nUsedWords) * sizeof(uint16_t));
        const int nRowLog = fCeilLog2(nUnitWidth), nColumnLog = fCeilLog2(nUnitHeight);
        const bool bRowShift = (1 << nRowLog) == nUnitWidth, bColumnShift = (1 << nColumnLog) == nUnitHeight;
        const CShiftDivider ShiftRow(nRowLog), ShiftColumn(nColumnLog);
        const CMagicDivider MagicRow(nRowLog, nUnitWidth), MagicColumn(nColumnLog, nUnitHeight);
        const SResampleDivisor RowDivisor = {bRowShift,
                                             nRowLog,
                                             fMagic(nRowLog, nUnitWidth),
                                             nRowLog < 1 ? nRowLog : 1,
                                             nRowLog > 1 ? nRowLog - 1 : 0,
                                             nUnitWidth > RESAMPLE_WORD_MAX_SIDE,
                                             fInverseAbove(nUnitWidth)};
        const SResampleDivisor ColumnDivisor = {bColumnShift,
                                                nColumnLog,
                                                fMagic(nColumnLog, nUnitHeight),
                                                nColumnLog < 1 ? nColumnLog : 1,
                                                nColumnLog > 1 ? nColumnLog - 1 : 0,
                                                nUnitHeight > RESAMPLE_WORD_MAX_SIDE,
                                                fInverseAbove(nUnitHeight)};
        if (bRowShift && bColumnShift)
            fResample(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight, Columns, Rows, ShiftRow, ShiftColumn,
                      RowDivisor, ColumnDivisor, pTailRows, Ring.mp, nRing, nGroupWords, ppRows);
        else if (bRowShift)
            fResample(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight, Columns, Rows, ShiftRow, MagicColumn,
                      RowDivisor, ColumnDivisor, pTailRows, Ring.mp, nRing, nGroupWords, ppRows);
        else if (bColumnShift)
            fResample(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight, Columns, Rows, MagicRow, ShiftColumn,
                      RowDivisor, ColumnDivisor, pTailRows, Ring.mp, nRing, nGroupWords, ppRows);
        else
            fResample(pDst, nDstWidth, nDstHeight, pSrc, nSrcWidth, nSrcHeight, Columns, Rows, MagicRow, MagicColumn,
                      RowDivisor, ColumnDivisor, pTailRows, Ring.mp, nRing, nGroupWords, ppRows);
    }
    delete[] pTailRows;
    delete[] ppRows;
    return bReady;
}
