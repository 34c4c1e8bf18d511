#include "Core/ImageResampleWords.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>

#include "Core/ImageResampleDividers.h"
#include "Core/ImageResampleTaps.h"
#include "Core/ImageResampleWordTaps.h"
#include "Core/ImageResampleWordsNarrow.h"
#include "Core/ImageResampleWordsWide.h"
#include "Core/WideLanes.h"

bool gResampleWideLanes = fHasWideLanes();

namespace
{
// The least float not below 1 / d.
float fInverseAbove(int nDivisor)
{
    float f = 1.0f / static_cast<float>(nDivisor);
    while (static_cast<double>(f) * nDivisor < 1.0)
        f = std::nextafter(f, 1.0f);
    return f;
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
            fBlendOutputRowNarrow(ppRows[Blend.mnBase], ppRows[1 - Blend.mnBase], Blend.mnPositive, Blend.mnNegative,
                                  nDstWidth, pDst + nDstStride * y);
        else if (gResampleWideLanes)
            fResampleOutputRowWide(ppRows, Rows.mfWeights(y), nCount, nDstWidth, ColumnDivisor, pDst + nDstStride * y);
        else if (nCount == 2 && (ColumnDivisor.mbLong || !ColumnDivisor.mbShift) &&
                 Rows.mfWeights(y)[0] == Rows.mfWeights(y)[LANES])
            fHalfOutputRowNarrow(ppRows[0], ppRows[1], nDstWidth, pDst + nDstStride * y);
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
    // The narrow lanes blend only where a shift does not divide 16-bit sums,
    // and pair the row step's outputs where it does.
    auto fBlends = [](int nUnitSide) {
        return gResampleWideLanes || nUnitSide > RESAMPLE_WORD_MAX_SIDE || (nUnitSide & (nUnitSide - 1)) != 0;
    };
    CWordTaps Columns(nUnitWidth, nDstWidth / nWidthGcd, nDstWidth, fBlends(nUnitWidth),
                      fBlends(nUnitWidth) && !gResampleWideLanes, !fBlends(nUnitWidth));
    const CWordTaps OwnRows(bAlike ? 1 : nUnitHeight, bAlike ? 1 : nDstHeight / nHeightGcd, bAlike ? 1 : nDstHeight,
                            fBlends(nUnitHeight), false, false);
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
