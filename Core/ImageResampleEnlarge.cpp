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
    // Without branches: copies and blends alternate without a pattern.
    SEnlargeTap mfTap()
    {
        // The units of samples mnFirst and mnFirst + 1 in the output.
        const int nWeight0 = mnUnits - mnOffset, nWeight1 = mnSide - nWeight0;
        const bool bCopy = nWeight1 <= 0, bFirstBase = nWeight1 <= nWeight0;
        const int nBase = mnFirst + (bFirstBase ? 0 : 1);
        const int nOther = bCopy ? mnFirst : mnFirst + (bFirstBase ? 1 : 0);
        return {nBase, nOther, mpShares + (bCopy ? 0 : bFirstBase ? nWeight1 : nWeight0)};
    }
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

// The word of output i of a group to its lanes of SEnlargeGroup, four, of
// pixels 0, 1, 4, 5 in pLanes[0] and 2, 3, 6, 7 in pLanes[1]. Two words a
// store.
inline void fSetLanes(uint16_t (*pLanes)[16], int i, int nWord)
{
    const uint32_t nTwo = uint32_t(static_cast<uint16_t>(nWord)) * 0x10001u;
    uint16_t* const p = pLanes[(i >> 1) & 1] + 4 * ((i & 1) + ((i >> 2) << 1));
    memcpy(p, &nTwo, sizeof nTwo);
    memcpy(p + 2, &nTwo, sizeof nTwo);
}

// The row step's groups of an axis of nSrc pixels to nDst, with the tables
// of the wide lanes (bWide) or the narrow ones, and the taps of the outputs
// to pTaps if any (nDst of them); false when the pixels of a group do not
// fit its window. The wide weight pairs take each output's first sample
// from a window of eight and its second from the window one pixel on (the
// first samples of eight outputs span eight pixels at most: no output
// spans more than a source sample), so they fit at any ratio.
bool fMakeGroups(SEnlargeGroup* pGroups, int nSrc, int nDst, CEnlargeAxis& Axis, int nSide, bool bWide,
                 SEnlargeTap* pTaps)
{
    const bool bAdjacent = bWide && nSide <= ENLARGE_PAIR_MAX_SIDE;
    const int nWindowPixels = bAdjacent ? ENLARGE_GROUP + 1 : ENLARGE_GROUP;
    if (nSrc < nWindowPixels)
        return false;
    for (int g = 0; g * ENLARGE_GROUP < nDst; ++g)
    {
        SEnlargeGroup& Group = pGroups[g];
        SEnlargeTap aTaps[ENLARGE_GROUP];
        Group.mnKind = SHARE_EXACT;
        // Past the last output, the last one again. Copied from registers:
        // a copy read back from aTaps would wait on its stores.
        SEnlargeTap Tap{};
        for (int i = 0; i < ENLARGE_GROUP; ++i)
        {
            if (g * ENLARGE_GROUP + i < nDst)
            {
                Tap = Axis.mfTap();
                Axis.mfNext();
                if (pTaps)
                    pTaps[g * ENLARGE_GROUP + i] = Tap;
            }
            aTaps[i] = Tap;
            const SEnlargeShare& Share = *Tap.mpShare;
            Group.mnKind = Share.mnKind > Group.mnKind ? Share.mnKind : Group.mnKind;
            if (!bAdjacent)
            {
                fSetLanes(Group.manMultipliers, i, Share.mnMultiplier);
                fSetLanes(Group.manNegatives, i, Share.mnNegative);
                fSetLanes(Group.manWeights, i, Share.mnWeight);
            }
        }
        // The window's pixels from the lowest (the taps only grow), kept
        // inside the row.
        const int nLow = aTaps[0].mnBase < aTaps[0].mnOther ? aTaps[0].mnBase : aTaps[0].mnOther;
        const int nWindow = nLow > nSrc - nWindowPixels ? nSrc - nWindowPixels : nLow;
        Group.mnWindowAt = nWindow * 4;
        if (bAdjacent)
        {
            for (int i = 0; i < ENLARGE_GROUP; ++i)
            {
                const SEnlargeTap& Each = aTaps[i];
                int nFirst = Each.mnBase < Each.mnOther ? Each.mnBase : Each.mnOther;
                int nFirstWeight = Each.mnBase == nFirst ? nSide - Each.mpShare->mnWeight : Each.mpShare->mnWeight;
                // A copy of the row's last pixel past the window's first
                // eight: the second sample of the pixel before.
                if (nFirst - nWindow == ENLARGE_GROUP)
                {
                    --nFirst;
                    nFirstWeight = 0;
                }
                Group.manBase[i] = nFirst - nWindow;
                fSetLanes(Group.manPairs, i, nFirstWeight | (nSide - nFirstWeight) << 8);
            }
            continue;
        }
        const SEnlargeTap& Last = aTaps[ENLARGE_GROUP - 1];
        const int nHigh = Last.mnBase < Last.mnOther ? Last.mnOther : Last.mnBase;
        if (nHigh - nWindow >= ENLARGE_GROUP)
            return false;
        for (int i = 0; i < ENLARGE_GROUP; ++i)
        {
            Group.manBase[i] = aTaps[i].mnBase - nWindow;
            Group.manOther[i] = aTaps[i].mnOther - nWindow;
        }
    }
    const int nGroups = (nDst + ENLARGE_GROUP - 1) / ENLARGE_GROUP;
    for (int g = nGroups - 1, nNext = nGroups; g >= 0; --g)
    {
        if (pGroups[g].mnKind == SHARE_CORRECTED)
            nNext = g;
        pGroups[g].mnNextCorrected = nNext;
    }
    return true;
}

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

// A block's first byte at a multiple of ENLARGE_ROW_ALIGN.
constexpr size_t ENLARGE_ROW_ALIGN = 64;
inline uint8_t* fAligned(uint8_t* p)
{
    return p ? p + (ENLARGE_ROW_ALIGN - reinterpret_cast<uintptr_t>(p) % ENLARGE_ROW_ALIGN) % ENLARGE_ROW_ALIGN
             : nullptr;
}

// Buffers from the host allocator, released together: the ring of
// resampled rows (each row at a multiple of ENLARGE_ROW_ALIGN, mnRingStride
// apart), the row step's groups (likewise aligned), the shares of each axis
// and the gcds of their weights with its side, the column blends of the
// columns' weights, the taps of the output rows,
// the first output row that copies each source row (and a last entry for
// the blended ones).
class CEnlargeBuffers
{
public:
    CEnlargeBuffers(size_t nRowBytes, int nGroups, int nSideX, int nSideY, int nSrcHeight, int nDstHeight)
        : mnRingStride((nRowBytes + ENLARGE_ROW_ALIGN - 1) / ENLARGE_ROW_ALIGN * ENLARGE_ROW_ALIGN),
          mpRowsBlock(nRowBytes ? new uint8_t[RING * mnRingStride + ENLARGE_ROW_ALIGN] : nullptr),
          mpGroupsBlock(nGroups ? new uint8_t[sizeof(SEnlargeGroup) * static_cast<size_t>(nGroups) + ENLARGE_ROW_ALIGN]
                                : nullptr),
          mpRows(fAligned(mpRowsBlock)),
          mpGroups(reinterpret_cast<SEnlargeGroup*>(fAligned(mpGroupsBlock))),
          mpShares(new SEnlargeShare[static_cast<size_t>(nSideX / 2 + nSideY / 2 + 2)]),
          mpSharesY(mpShares && nSideY != nSideX ? mpShares + nSideX / 2 + 1 : mpShares),
          mpGcds(new int[static_cast<size_t>(nSideX / 2 + nSideY / 2 + 2)]),
          mpGcdsY(mpGcds && nSideY != nSideX ? mpGcds + nSideX / 2 + 1 : mpGcds),
          mpColumnBlends(new SEnlargeColumnBlend[static_cast<size_t>(nSideY / 2 + 1)]),
          mpColumns(new SEnlargeTap[static_cast<size_t>(nDstHeight)]),
          mpFirstCopies(new int[static_cast<size_t>(nSrcHeight) + 1])
    {
    }
    ~CEnlargeBuffers()
    {
        delete[] mpRowsBlock;
        delete[] mpGroupsBlock;
        delete[] mpShares;
        delete[] mpGcds;
        delete[] mpColumnBlends;
        delete[] mpColumns;
        delete[] mpFirstCopies;
    }
    CEnlargeBuffers(const CEnlargeBuffers&) = delete;
    CEnlargeBuffers& operator=(const CEnlargeBuffers&) = delete;

    const size_t mnRingStride;

private:
    uint8_t* const mpRowsBlock;
    uint8_t* const mpGroupsBlock;

public:
    uint8_t* const mpRows;
    SEnlargeGroup* const mpGroups;
    SEnlargeShare* const mpShares;   // of the row step's axis
    SEnlargeShare* const mpSharesY;  // of the columns' (the same for the same side)
    int* const mpGcds;               // likewise
    int* const mpGcdsY;
    SEnlargeColumnBlend* const mpColumnBlends;
    SEnlargeTap* const mpColumns;
    int* const mpFirstCopies;
};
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
    CEnlargeBuffers Buffers(bRowsAsIs ? 0 : nDstStride, nGroups, nSideX, nSideY, nSrcHeight, nDstHeight);
    if (!Buffers.mpShares || !Buffers.mpGcds || !Buffers.mpColumnBlends || !Buffers.mpColumns || !Buffers.mpFirstCopies ||
        (!bRowsAsIs && (!Buffers.mpRows || !Buffers.mpGroups)))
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
    // Equal axes: the columns' taps are the rows'.
    const bool bSameAxes = nGroups && nSrcWidth == nSrcHeight && nDstWidth == nDstHeight;
    SEnlargeTap* const pColumns = Buffers.mpColumns;
    if (nGroups)
    {
        CEnlargeAxis Rows(nSideX, nUnitsX, Buffers.mpShares);
        if (!fMakeGroups(Buffers.mpGroups, nSrcWidth, nDstWidth, Rows, nSideX, bWide, bSameAxes ? pColumns : nullptr))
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
    // The taps of the output rows, and the first output row that copies
    // each source row, if any: the row is resampled straight into it. Found
    // from the last output row back, without branches (copies and blends
    // alternate without a pattern).
    int* const pCopies = Buffers.mpFirstCopies;
    if (!bSameAxes)
    {
        CEnlargeAxis Columns(nSideY, nUnitsY, Buffers.mpSharesY);
        for (int y = 0; y < nDstHeight; ++y, Columns.mfNext())
            pColumns[y] = Columns.mfTap();
    }
    for (int y = 0; y < nSrcHeight; ++y)
        pCopies[y] = -1;
    for (int y = nDstHeight - 1; y >= 0; --y)
        pCopies[pColumns[y].mpShare->mnWeight == 0 ? pColumns[y].mnBase : nSrcHeight] = y;
    // Source rows resampled once, when an output row first needs the first
    // of them (the rows needed never go back, by one row at most), two at a
    // time in the wide lanes; row y into its first copy or else into slot
    // y % RING of the ring, which also holds the row before and the one made
    // with it.
    int nMade = 0;
    const uint8_t* apMade[RING] = {};
    auto fTarget = [&](int y) {
        uint8_t* pOut =
            pCopies[y] >= 0 ? pDst0 + nDstStride * pCopies[y] : Buffers.mpRows + Buffers.mnRingStride * (y % RING);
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
    for (int y = 0; y < nDstHeight; ++y, pDst += nDstStride)
    {
        const SEnlargeTap& Tap = pColumns[y];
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
            // The pixels before the output's first 32-byte boundary apart:
            // the rest stored whole in cache lines.
            const SEnlargeColumnBlend& Blend = ColumnBlends.mfBlend(*Tap.mpShare);
            const int nLead = nLeadPixels < nDstWidth ? nLeadPixels : 0;
            if (nLead)
                fEnlargeBlendWide(pBase, pOther, Blend, ColumnDivisor, nLead, pDst);
            fEnlargeBlendWide(pBase + nLead * 4, pOther + nLead * 4, Blend, ColumnDivisor, nDstWidth - nLead,
                              pDst + nLead * 4);
        }
        else
            fEnlargeBlendNarrow(pBase, pOther, *Tap.mpShare, ColumnShare, nDstWidth, pDst);
    }
    return true;
}
