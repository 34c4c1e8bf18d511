#include "Core/ImageResampleEnlarge.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "Core/ImageResampleEnlargeColumns.h"
#include "Core/ImageResampleEnlargeShares.h"
#include "Core/ImageResampleEnlargeWide.h"
#include "Core/ImageResampleTaps.h"
#include "Core/ImageResampleWordsWide.h"

namespace
{
// The outputs of an axis of nSide units a source sample (reduced), nUnits
// an output, in turn: output o starts at unit mnOffset of sample mnFirst;
// its base and other samples and the other's share.
struct SEnlargeTap
{
    int mnBase, mnOther;
    const SEnlargeShare* mpShare;
};

class CEnlargeAxis
{
public:
    // pShares: the shares of the weights 0 to nSide / 2.
    CEnlargeAxis(int nSide, int nUnits, const SEnlargeShare* pShares)
        : mnSide(nSide), mnUnits(nUnits), mpShares(pShares)
    {
    }
    // Without branches, by masks (copies and blends alternate without a
    // pattern): the second sample is the base where it weighs more, and a
    // copy (the second sample weighing nothing) has no other sample.
    SEnlargeTap mfTap() const
    {
        // The units of samples mnFirst and mnFirst + 1 in the output.
        const int nWeight0 = mnUnits - mnOffset, nWeight1 = mnSide - nWeight0;
        const int nCopy = (nWeight1 - 1) >> 31, nSecondBase = (nWeight0 - nWeight1) >> 31;
        const int nLighter = (nWeight1 + ((nWeight0 - nWeight1) & nSecondBase)) & ~nCopy;
        return {mnFirst - nSecondBase, mnFirst + 1 + nCopy + nSecondBase, mpShares + nLighter};
    }
    // The output's first sample.
    int mfFirst() const { return mnFirst; }
    // The next output (mnSide at most mnUnits: one carry at most), by a mask
    // (all ones on a carry) rather than a branch.
    void mfNext()
    {
        mnOffset += mnSide;
        const int nCarry = (mnUnits - 1 - mnOffset) >> 31;
        mnOffset -= mnUnits & nCarry;
        mnFirst -= nCarry;
    }

private:
    int mnSide, mnUnits;
    const SEnlargeShare* mpShares;
    int mnFirst = 0, mnOffset = 0;
};

// The words of a group's eight outputs to its lanes of SEnlargeGroup, four
// of each, of pixels 0, 1, 4, 5 in pLanes[0] and 2, 3, 6, 7 in pLanes[1].
inline void fSetLanes(uint16_t (*pLanes)[16], __m128i nWords)
{
    const __m128i nLow = _mm_unpacklo_epi16(nWords, nWords), nHigh = _mm_unpackhi_epi16(nWords, nWords);
    __m128i* const p0 = reinterpret_cast<__m128i*>(pLanes[0]);
    __m128i* const p1 = reinterpret_cast<__m128i*>(pLanes[1]);
    _mm_storeu_si128(p0, _mm_unpacklo_epi32(nLow, nLow));
    _mm_storeu_si128(p0 + 1, _mm_unpacklo_epi32(nHigh, nHigh));
    _mm_storeu_si128(p1, _mm_unpackhi_epi32(nLow, nLow));
    _mm_storeu_si128(p1 + 1, _mm_unpackhi_epi32(nHigh, nHigh));
}

// The window of a group from its first output's first sample nFirst (the
// taps only grow), kept inside the row of nSrc pixels.
inline int fWindow(int nFirst, int nSrc, int nWindowPixels)
{
    return nFirst > nSrc - nWindowPixels ? nSrc - nWindowPixels : nFirst;
}

// Each group's link to the first group of kind SHARE_CORRECTED from it on
// (mnNextCorrected).
void fLinkCorrected(SEnlargeGroup* pGroups, int nGroups)
{
    for (int g = nGroups - 1, nNext = nGroups; g >= 0; --g)
    {
        if (pGroups[g].mnKind == SHARE_CORRECTED)
            nNext = g;
        pGroups[g].mnNextCorrected = nNext;
    }
}

// fMakeGroups with the wide weight pairs: each output's first sample from a
// window of eight and its second from the window one pixel on (the first
// samples of eight outputs span eight pixels at most: no output spans more
// than a source sample), so they fit at any ratio. The outputs as
// CEnlargeAxis walks them, but a group's first sample and offset step by
// eight outputs at once, and its outputs are found from them four at a
// time.
bool fMakePairGroups(SEnlargeGroup* pGroups, int nSrc, int nDst, int nSide, int nUnits, const SEnlargeShare* pShares)
{
    if (nSrc < ENLARGE_GROUP + 1)
        return false;
    const int nGroups = (nDst + ENLARGE_GROUP - 1) / ENLARGE_GROUP;
    const int nGroupUnits = ENLARGE_GROUP * nSide;
    const int nGroupSamples = nGroupUnits / nUnits, nGroupOffset = nGroupUnits % nUnits;
    // Output i of a group starts at unit i nSide past the group's offset,
    // carried into the samples at most nCarries times; past the last output
    // the last one again.
    const int nCarries = (nUnits - 1 + (ENLARGE_GROUP - 1) * nSide) / nUnits;
    const int nLastCount = nDst - (nGroups - 1) * ENLARGE_GROUP;
    alignas(16) int anSteps[2][ENLARGE_GROUP];
    for (int i = 0; i < ENLARGE_GROUP; ++i)
    {
        anSteps[0][i] = i * nSide;
        anSteps[1][i] = (i < nLastCount ? i : nLastCount - 1) * nSide;
    }
    const __m128i nSides = _mm_set1_epi32(nSide), nZero = _mm_setzero_si128();
    const __m128i nUnitsLess1 = _mm_set1_epi32(nUnits - 1), nUnitsEach = _mm_set1_epi32(nUnits);
    const __m128i nSecondFrom = _mm_set1_epi32(nSide - nUnits), nPast = _mm_set1_epi32(ENLARGE_GROUP);
    int nFirst = 0, nOffset = 0;
    for (int g = 0; g < nGroups; ++g)
    {
        SEnlargeGroup& Group = pGroups[g];
        const int nWindow = fWindow(nFirst, nSrc, ENLARGE_GROUP + 1);
        Group.mnWindowAt = nWindow * 4;
        const int* const pSteps = anSteps[g + 1 < nGroups ? 0 : 1];
        // Four outputs a half: the first sample in the window, the units of
        // the second (none for a copy). A copy of the row's last pixel past
        // the window's first eight is the second sample of the pixel
        // before.
        __m128i anSecond[2];
        for (int h = 0; h < 2; ++h)
        {
            __m128i nAt = _mm_add_epi32(_mm_set1_epi32(nOffset),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(pSteps + 4 * h)));
            __m128i nAhead = _mm_set1_epi32(nFirst - nWindow);
            for (int k = 0; k < nCarries; ++k)
            {
                const __m128i nCarry = _mm_cmpgt_epi32(nAt, nUnitsLess1);
                nAt = _mm_sub_epi32(nAt, _mm_and_si128(nCarry, nUnitsEach));
                nAhead = _mm_sub_epi32(nAhead, nCarry);
            }
            const __m128i nWeight1 = _mm_add_epi32(nAt, nSecondFrom);
            const __m128i nPastWindow = _mm_cmpeq_epi32(nAhead, nPast);
            const __m128i nSecond = _mm_and_si128(nWeight1, _mm_cmpgt_epi32(nWeight1, nZero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Group.manBase + 4 * h), _mm_add_epi32(nAhead, nPastWindow));
            anSecond[h] = _mm_or_si128(_mm_andnot_si128(nPastWindow, nSecond), _mm_and_si128(nPastWindow, nSides));
        }
        const __m128i nSeconds = _mm_packs_epi32(anSecond[0], anSecond[1]);
        const __m128i nFirsts = _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(nSide)), nSeconds);
        fSetLanes(Group.manPairs, _mm_or_si128(nFirsts, _mm_slli_epi16(nSeconds, 8)));
        // The kinds of the lighter weights.
        alignas(16) uint16_t anLighter[ENLARGE_GROUP];
        _mm_store_si128(reinterpret_cast<__m128i*>(anLighter), _mm_min_epi16(nFirsts, nSeconds));
        int nKind = SHARE_EXACT;
        for (int i = 0; i < ENLARGE_GROUP; ++i)
            nKind = pShares[anLighter[i]].mnKind > nKind ? pShares[anLighter[i]].mnKind : nKind;
        Group.mnKind = nKind;
        // The next group, by a mask (all ones on a carry).
        nOffset += nGroupOffset;
        const int nCarry = (nUnits - 1 - nOffset) >> 31;
        nOffset -= nUnits & nCarry;
        nFirst += nGroupSamples - nCarry;
    }
    fLinkCorrected(pGroups, nGroups);
    return true;
}

// fMakeGroups with the shares' tables: each output's samples from one
// window of eight.
bool fMakeShareGroups(SEnlargeGroup* pGroups, int nSrc, int nDst, int nSide, int nUnits, const SEnlargeShare* pShares)
{
    if (nSrc < ENLARGE_GROUP)
        return false;
    CEnlargeAxis Axis(nSide, nUnits, pShares);
    const int nGroups = (nDst + ENLARGE_GROUP - 1) / ENLARGE_GROUP;
    for (int g = 0; g < nGroups; ++g)
    {
        SEnlargeGroup& Group = pGroups[g];
        const int nWindow = fWindow(Axis.mfFirst(), nSrc, ENLARGE_GROUP);
        Group.mnWindowAt = nWindow * 4;
        int nKind = SHARE_EXACT;
        uint16_t anMultipliers[ENLARGE_GROUP], anNegatives[ENLARGE_GROUP], anWeights[ENLARGE_GROUP];
        // Past the last output, the last one again.
        SEnlargeTap Tap{};
        for (int i = 0; i < ENLARGE_GROUP; ++i)
        {
            const int o = g * ENLARGE_GROUP + i;
            if (o < nDst)
            {
                Tap = Axis.mfTap();
                Axis.mfNext();
            }
            const SEnlargeShare& Share = *Tap.mpShare;
            nKind = Share.mnKind > nKind ? Share.mnKind : nKind;
            anMultipliers[i] = static_cast<uint16_t>(Share.mnMultiplier);
            anNegatives[i] = static_cast<uint16_t>(Share.mnNegative);
            anWeights[i] = static_cast<uint16_t>(Share.mnWeight);
            Group.manBase[i] = Tap.mnBase - nWindow;
            Group.manOther[i] = Tap.mnOther - nWindow;
        }
        const int nHigh = Tap.mnBase < Tap.mnOther ? Tap.mnOther : Tap.mnBase;
        if (nHigh - nWindow >= ENLARGE_GROUP)
            return false;
        Group.mnKind = nKind;
        auto fWords = [](const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        fSetLanes(Group.manMultipliers, fWords(anMultipliers));
        fSetLanes(Group.manNegatives, fWords(anNegatives));
        fSetLanes(Group.manWeights, fWords(anWeights));
    }
    fLinkCorrected(pGroups, nGroups);
    return true;
}

// The row step's groups of an axis of nSrc pixels to nDst, with the tables
// of the wide lanes (bWide) or the narrow ones; false when the pixels of a
// group do not fit its window.
bool fMakeGroups(SEnlargeGroup* pGroups, int nSrc, int nDst, int nSide, int nUnits, const SEnlargeShare* pShares,
                 bool bWide)
{
    return bWide && nSide <= ENLARGE_PAIR_MAX_SIDE ? fMakePairGroups(pGroups, nSrc, nDst, nSide, nUnits, pShares)
                                                   : fMakeShareGroups(pGroups, nSrc, nDst, nSide, nUnits, pShares);
}

// The first output that copies each sample of an axis (as CEnlargeAxis),
// the samples in turn from 0: the first output from the start of a sample
// on, at unit mnOffset of it, copies it when mnOffset + nSide <= nUnits
// (any later one starts further in). From one sample to the next the
// offset steps by -nUnits mod nSide, by a mask rather than a branch.
class CEnlargeFirstCopies
{
public:
    CEnlargeFirstCopies(int nSide, int nUnits)
        : mnSide(nSide), mnUnits(nUnits), mnQuotient(nUnits / nSide), mnRemainder(nUnits % nSide)
    {
    }
    // The next sample's, -1 where no output copies it.
    int mfNext()
    {
        const int nCopy = mnOffset + mnSide <= mnUnits ? mnOutput : -1;
        const int d = mnOffset - mnRemainder, nCarry = d >> 31;
        mnOffset = d + (mnSide & nCarry);
        mnOutput += mnQuotient - nCarry;
        return nCopy;
    }

private:
    int mnSide, mnUnits, mnQuotient, mnRemainder;
    int mnOutput = 0, mnOffset = 0;
};

inline __m128i fLoadPixel(const uint8_t* p)
{
    int32_t n;
    memcpy(&n, p, 4);
    return _mm_cvtsi32_si128(n);
}

// base + floor(d w / S) in each word, d = other - base, as CWideShare.
class CShare
{
public:
    explicit CShare(int nSide)
        : mnSide(_mm_set1_epi16(static_cast<short>(nSide))), mnSideLess1(_mm_set1_epi16(static_cast<short>(nSide - 1)))
    {
    }
    __m128i operator()(__m128i nBase, __m128i nOther, __m128i nMultiplier, __m128i nNegative, __m128i nWeight,
                       int nKind) const
    {
        const __m128i d = _mm_sub_epi16(nOther, nBase);
        __m128i t = _mm_mulhi_epi16(d, nMultiplier);
        if (nKind == SHARE_SIGNED)
            t = _mm_max_epi16(t, _mm_mulhi_epi16(d, nNegative));
        if (nKind == SHARE_CORRECTED)
        {
            const __m128i r = _mm_sub_epi16(_mm_mullo_epi16(d, nWeight), _mm_mullo_epi16(t, mnSide));
            t = _mm_sub_epi16(t, _mm_cmpgt_epi16(r, mnSideLess1));
            t = _mm_add_epi16(t, _mm_cmpgt_epi16(_mm_setzero_si128(), r));
        }
        return _mm_add_epi16(nBase, t);
    }
    // Four pixels of bytes; the multipliers, steps and weights of pixels 0
    // and 1 (ap...[0]), then of 2 and 3.
    __m128i mfPixels(__m128i nBase, __m128i nOther, const uint16_t* const* apMultipliers,
                     const uint16_t* const* apNegatives, const uint16_t* const* apWeights, int nKind) const
    {
        const __m128i nZero = _mm_setzero_si128();
        const __m128i nLow = (*this)(_mm_unpacklo_epi8(nBase, nZero), _mm_unpacklo_epi8(nOther, nZero),
                                     fLoadWords(apMultipliers[0]), fLoadWords(apNegatives[0]), fLoadWords(apWeights[0]),
                                     nKind);
        const __m128i nHigh = (*this)(_mm_unpackhi_epi8(nBase, nZero), _mm_unpackhi_epi8(nOther, nZero),
                                      fLoadWords(apMultipliers[1]), fLoadWords(apNegatives[1]), fLoadWords(apWeights[1]),
                                      nKind);
        return _mm_packus_epi16(nLow, nHigh);
    }

private:
    static __m128i fLoadWords(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

    __m128i mnSide, mnSideLess1;
};

// The first nCount of four pixels to p.
inline void fStorePixels(uint8_t* p, __m128i nPixels, int nCount)
{
    if (nCount >= 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), nPixels);
    else
    {
        uint8_t aBytes[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(aBytes), nPixels);
        memcpy(p, aBytes, static_cast<size_t>(nCount) * 4);
    }
}

// fEnlargeRowWide four pixels at a time.
void fEnlargeRowNarrow(const uint8_t* pRow, const SEnlargeGroup* pGroups, int nWidth, const CShare& Share,
                       uint8_t* pOut)
{
    for (int x = 0; x < nWidth; x += 4, pOut += 16)
    {
        const SEnlargeGroup& Group = pGroups[x / ENLARGE_GROUP];
        const int nHalf = (x / 4) & 1;
        const uint8_t* pWindow = pRow + Group.mnWindowAt;
        const int* pBase = Group.manBase + 4 * nHalf;
        const int* pOther = Group.manOther + 4 * nHalf;
        auto fGather = [&](const int* pAt) {
            return _mm_unpacklo_epi64(
                _mm_unpacklo_epi32(fLoadPixel(pWindow + pAt[0] * 4), fLoadPixel(pWindow + pAt[1] * 4)),
                _mm_unpacklo_epi32(fLoadPixel(pWindow + pAt[2] * 4), fLoadPixel(pWindow + pAt[3] * 4)));
        };
        const uint16_t* const apMultipliers[2] = {Group.manMultipliers[0] + 8 * nHalf,
                                                  Group.manMultipliers[1] + 8 * nHalf};
        const uint16_t* const apNegatives[2] = {Group.manNegatives[0] + 8 * nHalf, Group.manNegatives[1] + 8 * nHalf};
        const uint16_t* const apWeights[2] = {Group.manWeights[0] + 8 * nHalf, Group.manWeights[1] + 8 * nHalf};
        const __m128i nPixels =
            Share.mfPixels(fGather(pBase), fGather(pOther), apMultipliers, apNegatives, apWeights, Group.mnKind);
        fStorePixels(pOut, nPixels, nWidth - x);
    }
}

// fEnlargeBlendWide four pixels at a time.
void fEnlargeBlendNarrow(const uint8_t* pBase, const uint8_t* pOther, const SEnlargeShare& Share,
                         const CShare& Blend, int nWidth, uint8_t* pDst)
{
    uint16_t anMultipliers[8], anNegatives[8], anWeights[8];
    for (int i = 0; i < 8; ++i)
    {
        anMultipliers[i] = static_cast<uint16_t>(Share.mnMultiplier);
        anNegatives[i] = static_cast<uint16_t>(Share.mnNegative);
        anWeights[i] = static_cast<uint16_t>(Share.mnWeight);
    }
    const uint16_t* const apMultipliers[2] = {anMultipliers, anMultipliers};
    const uint16_t* const apNegatives[2] = {anNegatives, anNegatives};
    const uint16_t* const apWeights[2] = {anWeights, anWeights};
    auto fPixels = [&](const uint8_t* pBaseAt, const uint8_t* pOtherAt) {
        return Blend.mfPixels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pBaseAt)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(pOtherAt)), apMultipliers, apNegatives,
                              apWeights, Share.mnKind);
    };
    int x = 0;
    for (; x + 4 <= nWidth; x += 4)
        fStorePixels(pDst + x * 4, fPixels(pBase + x * 4, pOther + x * 4), 4);
    if (x < nWidth)
    {
        uint8_t aBase[16] = {}, aOther[16] = {};
        memcpy(aBase, pBase + x * 4, static_cast<size_t>(nWidth - x) * 4);
        memcpy(aOther, pOther + x * 4, static_cast<size_t>(nWidth - x) * 4);
        fStorePixels(pDst + x * 4, fPixels(aBase, aOther), nWidth - x);
    }
}

// The smallest l with 2^l >= n.
int fCeilLog2(int n)
{
    int nLog = 0;
    while ((1 << nLog) < n)
        ++nLog;
    return nLog;
}

SEnlargeDivisor fDivisor(int nSide)
{
    const int nLog = fCeilLog2(nSide);
    SEnlargeDivisor Divisor = {nSide,
                               nSide <= ENLARGE_PAIR_MAX_SIDE,
                               nSide > ENLARGE_SIGNED_PAIR_MAX_SIDE,
                               (1 << nLog) == nSide,
                               nLog,
                               static_cast<int>((uint32_t(1) << 16) * ((1u << nLog) - nSide) / nSide + 1),
                               nLog < 1 ? nLog : 1,
                               nLog > 1 ? nLog - 1 : 0,
                               0,
                               0};
    if (nSide >= 2 && nSide <= ENLARGE_SIGNED_PAIR_MAX_SIDE)
        fColumnDivisor(nSide, Divisor.mnProduct, Divisor.mnProductShift);
    return Divisor;
}

// The ring of resampled rows: two an output row blends and one made with
// the second of them.
constexpr int RING = 3;

// The buffers' block at a multiple of ENLARGE_ROW_ALIGN.
constexpr size_t ENLARGE_ROW_ALIGN = 64;
inline uint8_t* fAligned(uint8_t* p)
{
    return p ? p + (ENLARGE_ROW_ALIGN - reinterpret_cast<uintptr_t>(p) % ENLARGE_ROW_ALIGN) % ENLARGE_ROW_ALIGN
             : nullptr;
}

// Buffers in one block from the host allocator: the ring of resampled rows
// (each row at a multiple of ENLARGE_ROW_ALIGN, mnRingStride apart), the
// row step's groups (likewise aligned), the shares of each axis and the
// gcds of their weights with its side, the column blends of the columns'
// weights. Null pointers where the block cannot be had.
class CEnlargeBuffers
{
public:
    CEnlargeBuffers(size_t nRowBytes, int nGroups, int nSideX, int nSideY)
        : mnRingStride((nRowBytes + ENLARGE_ROW_ALIGN - 1) / ENLARGE_ROW_ALIGN * ENLARGE_ROW_ALIGN)
    {
        // In 64 bits: the host allocator takes an int, and larger sums
        // would wrap around.
        const uint64_t nShares = uint64_t(nSideX / 2 + nSideY / 2 + 2);
        const uint64_t nGroupsAt = RING * uint64_t(mnRingStride);
        const uint64_t nSharesAt = nGroupsAt + sizeof(SEnlargeGroup) * uint64_t(nGroups);
        const uint64_t nBlendsAt = nSharesAt + sizeof(SEnlargeShare) * nShares;
        const uint64_t nGcdsAt = nBlendsAt + sizeof(SEnlargeColumnBlend) * uint64_t(nSideY / 2 + 1);
        const uint64_t nBytes = nGcdsAt + sizeof(int) * nShares + ENLARGE_ROW_ALIGN;
        if (nBytes > INT32_MAX)
            return;
        mpBlock = new uint8_t[static_cast<size_t>(nBytes)];
        uint8_t* const p = fAligned(mpBlock);
        if (!p)
            return;
        mpRows = p;
        mpGroups = reinterpret_cast<SEnlargeGroup*>(p + nGroupsAt);
        mpShares = reinterpret_cast<SEnlargeShare*>(p + nSharesAt);
        mpSharesY = nSideY != nSideX ? mpShares + nSideX / 2 + 1 : mpShares;
        mpColumnBlends = reinterpret_cast<SEnlargeColumnBlend*>(p + nBlendsAt);
        mpGcds = reinterpret_cast<int*>(p + nGcdsAt);
        mpGcdsY = nSideY != nSideX ? mpGcds + nSideX / 2 + 1 : mpGcds;
    }
    ~CEnlargeBuffers() { delete[] mpBlock; }
    CEnlargeBuffers(const CEnlargeBuffers&) = delete;
    CEnlargeBuffers& operator=(const CEnlargeBuffers&) = delete;

    const size_t mnRingStride;

private:
    uint8_t* mpBlock = nullptr;

public:
    uint8_t* mpRows = nullptr;
    SEnlargeGroup* mpGroups = nullptr;
    SEnlargeShare* mpShares = nullptr;   // of the row step's axis
    SEnlargeShare* mpSharesY = nullptr;  // of the columns' (the same for the same side)
    int* mpGcds = nullptr;               // likewise
    int* mpGcdsY = nullptr;
    SEnlargeColumnBlend* mpColumnBlends = nullptr;
};
static_assert(sizeof(SEnlargeGroup) % alignof(SEnlargeShare) == 0 &&
                  sizeof(SEnlargeShare) % alignof(SEnlargeColumnBlend) == 0 &&
                  sizeof(SEnlargeColumnBlend) % alignof(int) == 0,
              "each table of the block at its alignment");
}  // namespace

bool fResampleEnlarge(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                      int nSrcHeight)
{
    // Sides up to RESAMPLE_TAPS_MAX_SIDE keep the axes' unit counts in an int.
    if (nDstWidth < nSrcWidth || nDstHeight < nSrcHeight || nDstWidth > RESAMPLE_TAPS_MAX_SIDE ||
        nDstHeight > RESAMPLE_TAPS_MAX_SIDE)
        return false;
    const int nWidthGcd = fGcd(nSrcWidth, nDstWidth), nHeightGcd = fGcd(nSrcHeight, nDstHeight);
    const int nSideX = nSrcWidth / nWidthGcd, nUnitsX = nDstWidth / nWidthGcd;
    const int nSideY = nSrcHeight / nHeightGcd, nUnitsY = nDstHeight / nHeightGcd;
    if (nSideX > ENLARGE_MAX_SIDE || nSideY > ENLARGE_MAX_SIDE)
        return false;
    // Sides past the signed weight pairs enlarged by less than 1.8 go faster
    // the general way (measured).
    auto fSlow = [](int nSrc, int nDst, int nSide) {
        return nSrc != nDst && nSide > ENLARGE_SIGNED_PAIR_MAX_SIDE && 5 * int64_t(nDst) < 9 * int64_t(nSrc);
    };
    if (fSlow(nSrcWidth, nDstWidth, nSideX) || fSlow(nSrcHeight, nDstHeight, nSideY))
        return false;
    // Rows of the source's own width are the resampled rows themselves.
    const bool bRowsAsIs = nSrcWidth == nDstWidth;
    const size_t nSrcStride = static_cast<size_t>(nSrcWidth) * 4, nDstStride = static_cast<size_t>(nDstWidth) * 4;
    const int nGroups = bRowsAsIs ? 0 : (nDstWidth + ENLARGE_GROUP - 1) / ENLARGE_GROUP;
    CEnlargeBuffers Buffers(bRowsAsIs ? 0 : nDstStride, nGroups, nSideX, nSideY);
    if (!Buffers.mpShares)
        return false;
    auto fShares = [](int nSide, int* pGcds, SEnlargeShare* pShares) {
        fGcdsOfSide(nSide, nSide / 2 + 1, pGcds);
        fEnlargeShares(nSide, pGcds, pShares);
    };
    if (nGroups)
        fShares(nSideX, Buffers.mpGcds, Buffers.mpShares);
    if (!nGroups || nSideY != nSideX)
        fShares(nSideY, Buffers.mpGcdsY, Buffers.mpSharesY);
    const bool bWide = gResampleWideLanes;
    if (nGroups)
    {
        if (!fMakeGroups(Buffers.mpGroups, nSrcWidth, nDstWidth, nSideX, nUnitsX, Buffers.mpShares, bWide))
            return false;
        // So do rows whose shares are mostly set right one by one.
        int nCorrected = 0;
        for (int g = 0; g < nGroups; ++g)
            nCorrected += Buffers.mpGroups[g].mnKind == SHARE_CORRECTED ? 1 : 0;
        if (4 * nCorrected > nGroups)
            return false;
    }
    uint8_t* const pDst0 = pDst;
    const CShare RowShare(nSideX), ColumnShare(nSideY);
    CEnlargeColumnBlends ColumnBlends(nSideY, Buffers.mpGcdsY, Buffers.mpColumnBlends);
    const SEnlargeDivisor RowDivisor = fDivisor(nSideX), ColumnDivisor = fDivisor(nSideY);
    // Source rows resampled once, in turn, when an output row first needs
    // the first of them (the rows needed never go back, by one row at most,
    // nor skip one), two at a time in the wide lanes; row y into the first
    // output row that copies it, if any, or else into slot y % RING of the
    // ring, which also holds the row before and the one made with it.
    int nMade = 0;
    const uint8_t* apMade[RING] = {};
    CEnlargeFirstCopies FirstCopies(nSideY, nUnitsY);
    auto fTarget = [&](int y) {
        const int nCopy = FirstCopies.mfNext();
        uint8_t* pOut = nCopy >= 0 ? pDst0 + nDstStride * nCopy : Buffers.mpRows + Buffers.mnRingStride * (y % RING);
        apMade[y % RING] = pOut;
        return pOut;
    };
    auto fResampledRow = [&](int y) -> const uint8_t* {
        if (bRowsAsIs)
            return pSrc + nSrcStride * y;
        if (y >= nMade)
        {
            const uint8_t* pRow = pSrc + nSrcStride * y;
            if (bWide && y + 1 < nSrcHeight)
            {
                uint8_t* pOut0 = fTarget(y);
                fEnlargeRowPairWide(pRow, pRow + nSrcStride, Buffers.mpGroups, nDstWidth, RowDivisor, pOut0,
                                    fTarget(y + 1));
                nMade = y + 2;
            }
            else
            {
                if (bWide)
                    fEnlargeRowWide(pRow, Buffers.mpGroups, nDstWidth, RowDivisor, fTarget(y));
                else
                    fEnlargeRowNarrow(pRow, Buffers.mpGroups, nDstWidth, RowShare, fTarget(y));
                nMade = y + 1;
            }
        }
        return apMade[y % RING];
    };
    // With rows a whole number of 32 bytes long, every output row and the
    // rows made in place at the same place in 32 bytes (else the loads
    // would cross lines instead: measured slower).
    const uintptr_t nMisaligned = reinterpret_cast<uintptr_t>(pDst0) % 32;
    const int nLeadPixels = nMisaligned % 4 == 0 && nDstStride % 32 == 0 ? int(32 - nMisaligned) % 32 / 4 : 0;
    CEnlargeAxis Columns(nSideY, nUnitsY, Buffers.mpSharesY);
    for (int y = 0; y < nDstHeight; ++y, pDst += nDstStride, Columns.mfNext())
    {
        const SEnlargeTap Tap = Columns.mfTap();
        const uint8_t* pBase = fResampledRow(Tap.mnBase);
        if (Tap.mpShare->mnWeight == 0)
        {
            if (pBase != pDst)
                memcpy(pDst, pBase, nDstStride);
            continue;
        }
        const uint8_t* pOther = fResampledRow(Tap.mnOther);
        if (bWide)
        {
            // From the output's first 32-byte boundary on stored whole in
            // cache lines.
            const int nLead = nLeadPixels < nDstWidth ? nLeadPixels : 0;
            fEnlargeBlendWide(pBase, pOther, ColumnBlends.mfBlend(*Tap.mpShare), ColumnDivisor, nDstWidth, nLead,
                              pDst);
        }
        else
            fEnlargeBlendNarrow(pBase, pOther, *Tap.mpShare, ColumnShare, nDstWidth, pDst);
    }
    return true;
}
