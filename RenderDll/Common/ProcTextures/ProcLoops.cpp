#include "RenderDll/Common/ProcTextures/ProcLoops.h"

#include <cstring>

SWaterParams gWaterParams;
SFireParams gFireParams;

namespace
{

uint8_t gFireScratch[PROC_FIRE_SCRATCH_SIZE];

// ---- water -------------------------------------------------------------------

void BindWaterPass(SWaterBinding& Bound)
{
    const SWaterParams& P = gWaterParams;
    if (Bound.mbBound && Bound.mpOut == P.mpOut && Bound.mpField == P.mpField &&
        Bound.mpRender512 == P.mpRenderTable + 512 && Bound.mpClamp512 == P.mpClampTable + 512 &&
        Bound.mnUSize == P.mnUSize && Bound.mnHalfU == P.mnHalfU && Bound.mnHalfV == P.mnHalfV)
        return;
    Bound.mbBound = true;
    Bound.mpOut = P.mpOut;
    Bound.mpField = P.mpField;
    Bound.mpRender512 = P.mpRenderTable + 512;
    Bound.mpClamp512 = P.mpClampTable + 512;
    Bound.mnUSize = P.mnUSize;
    Bound.mnHalfU = P.mnHalfU;
    Bound.mnHalfV = P.mnHalfV;
}

// One row of the grid a pass computes: D[x] = CT[S0[x] + S0[x'] + S1[x] + S1[x'] - 2 D[x]]
// with x' = x + nDir, wrapped. The source rows belong to the other grid.
void WaterCellRow(uint8_t* pDst, const uint8_t* pSrc0, const uint8_t* pSrc1, int nHalfU, int nDir,
                  const uint8_t* pClamp512)
{
    for (int x = 0; x < nHalfU; x++)
    {
        int xn = x + nDir;
        if (xn < 0)
            xn += nHalfU;
        else if (xn >= nHalfU)
            xn -= nHalfU;
        pDst[x] = pClamp512[pSrc0[x] + pSrc0[xn] + pSrc1[x] + pSrc1[xn] - 2 * pDst[x]];
    }
}

// The horizontal slope of a grid row over two cells: S[x] - S[x - 2], wrapped.
inline int WaterSlope(const uint8_t* pRow, int x, int nHalfU)
{
    int xp = x - 2;
    while (xp < 0)
        xp += nHalfU;
    return pRow[x] - pRow[xp];
}

// One output row from the slopes m(x) = (s0(x) + s1(x)) >> 1 of two grid rows
// (the same row twice for a row of the grid itself). With bOddColumns clear the
// grid's cells lie on the even columns: out[2j] = RT[2 m(j)],
// out[2j+1] = RT[m(j) + m(j+1)]; with it set on the odd ones:
// out[2j] = RT[m(j) + m(j+1)], out[2j+1] = RT[2 m(j+1)].
void WaterOutputRow(uint8_t* pOut, const uint8_t* pRow0, const uint8_t* pRow1, int nHalfU,
                    bool bOddColumns, const uint8_t* pRender512)
{
    const int nFirst = (WaterSlope(pRow0, 0, nHalfU) + WaterSlope(pRow1, 0, nHalfU)) >> 1;
    int m = nFirst;
    for (int j = 0; j < nHalfU; j++)
    {
        const int mNext = j + 1 < nHalfU
            ? (WaterSlope(pRow0, j + 1, nHalfU) + WaterSlope(pRow1, j + 1, nHalfU)) >> 1
            : nFirst;
        if (bOddColumns)
        {
            pOut[2 * j] = pRender512[m + mNext];
            pOut[2 * j + 1] = pRender512[2 * mNext];
        }
        else
        {
            pOut[2 * j] = pRender512[2 * m];
            pOut[2 * j + 1] = pRender512[m + mNext];
        }
        m = mNext;
    }
}

// ---- fire --------------------------------------------------------------------

// Copies the top rows into the scratch area and sets the working values:
// rows before mpMainEnd read only rows of the image below them.
bool BindFireBlur(int nRowsBelow)
{
    SFireParams& P = gFireParams;
    if (!P.mpCells || !P.mpFadeTable || P.mnUSize < 1 || P.mnVSize < 1)
        return false;
    const int nCopied = P.mnVSize < nRowsBelow ? P.mnVSize : nRowsBelow;
    if (P.mnUSize > PROC_FIRE_SCRATCH_SIZE / nCopied)
        return false;
    const size_t nRow = static_cast<size_t>(P.mnUSize);
    memcpy(gFireScratch, P.mpCells, nRow * nCopied);
    P.mpWrapRow0 = gFireScratch;
    P.mpWrapRow1 = gFireScratch + nRow * (nCopied - 1);
    const int nMainRows = P.mnVSize > nRowsBelow ? P.mnVSize - nRowsBelow : 0;
    P.mpMainEnd = P.mpCells + nRow * nMainRows;
    return true;
}

// Row nRow of the image as the blur reads it: past the last row, the copy of
// the top rows.
const uint8_t* FireSourceRow(int nRow)
{
    const SFireParams& P = gFireParams;
    if (nRow < P.mnVSize)
        return P.mpCells + static_cast<size_t>(P.mnUSize) * nRow;
    return nRow == P.mnVSize ? P.mpWrapRow0 : P.mpWrapRow1;
}

void FireRisingRow(uint8_t* pRow, const uint8_t* pBelow1, const uint8_t* pBelow2, int nU,
                   const uint8_t* pFade)
{
    for (int x = 0; x < nU; x++)
    {
        const int xl = x > 0 ? x - 1 : nU - 1;
        const int xr = x + 1 < nU ? x + 1 : 0;
        pRow[x] = pFade[pBelow1[xl] + pBelow1[x] + pBelow1[xr] + pBelow2[x]];
    }
}

// The row reads its own cells: the old left neighbour and the old first cell
// are kept while the row is overwritten.
void FireFlatRow(uint8_t* pRow, const uint8_t* pBelow, int nU, const uint8_t* pFade)
{
    const int nFirst = pRow[0];
    int nLeft = pRow[nU - 1];
    for (int x = 0; x < nU; x++)
    {
        const int nCell = pRow[x];
        const int nRight = x + 1 < nU ? pRow[x + 1] : nFirst;
        pRow[x] = pFade[nLeft + nCell + nRight + pBelow[x]];
        nLeft = nCell;
    }
}

} // namespace

// ---- water passes ----------------------------------------------------------------

void sProcessWater(uint8_t* pOut, uint8_t* pField, const uint8_t* pRenderTable,
                   const uint8_t* pClampTable, int nUSize, int nVSize, int nParity)
{
    if (!pOut || !pField || !pRenderTable || !pClampTable || nUSize < 2 || nVSize < 2)
        return;
    SWaterParams& P = gWaterParams;
    P.mpOut = pOut;
    P.mpField = pField;
    P.mpRenderTable = pRenderTable;
    P.mpClampTable = pClampTable;
    P.mnUSize = nUSize;
    P.mnVSize = nVSize;
    P.mnHalfU = nUSize / 2;
    P.mnHalfV = nVSize / 2;
    if (nParity & 1)
        fWaterPassOdd();
    else
        fWaterPassEven();
}

// Grid A from grid B: A[y][x] from B at rows y-1, y and columns x-1, x; the
// output shows grid B with its cells on the even rows and columns.
void fWaterPassEven()
{
    SWaterBinding& B = gWaterParams.mEvenBound;
    BindWaterPass(B);
    const size_t nStride = static_cast<size_t>(B.mnUSize);
    const int nHU = B.mnHalfU, nHV = B.mnHalfV;
    auto GridB = [&](int y) { return B.mpField + nStride * y + nHU; };
    for (int y = 0; y < nHV; y++)
        WaterCellRow(B.mpField + nStride * y, GridB(y > 0 ? y - 1 : nHV - 1), GridB(y), nHU, -1,
                     B.mpClamp512);
    for (int i = 0; i < nHV; i++)
    {
        uint8_t* pOut = B.mpOut + nStride * 2 * i;
        const uint8_t* pRow = GridB(i);
        const uint8_t* pNext = GridB(i + 1 < nHV ? i + 1 : 0);
        WaterOutputRow(pOut, pRow, pRow, nHU, false, B.mpRender512);
        WaterOutputRow(pOut + nStride, pRow, pNext, nHU, false, B.mpRender512);
    }
}

// Grid B from grid A: B[y][x] from A at rows y, y+1 and columns x, x+1; the
// output shows grid A with its cells on the odd rows and columns.
void fWaterPassOdd()
{
    SWaterBinding& B = gWaterParams.mOddBound;
    BindWaterPass(B);
    const size_t nStride = static_cast<size_t>(B.mnUSize);
    const int nHU = B.mnHalfU, nHV = B.mnHalfV;
    auto GridA = [&](int y) { return B.mpField + nStride * y; };
    for (int y = 0; y < nHV; y++)
        WaterCellRow(GridA(y) + nHU, GridA(y), GridA(y + 1 < nHV ? y + 1 : 0), nHU, +1,
                     B.mpClamp512);
    for (int i = 0; i < nHV; i++)
    {
        uint8_t* pOut = B.mpOut + nStride * 2 * i;
        const uint8_t* pRow = GridA(i);
        const uint8_t* pNext = GridA(i + 1 < nHV ? i + 1 : 0);
        WaterOutputRow(pOut, pRow, pNext, nHU, true, B.mpRender512);
        WaterOutputRow(pOut + nStride, pNext, pNext, nHU, true, B.mpRender512);
    }
}

// ---- fire blur -----------------------------------------------------------------

void fFireBlurRising()
{
    if (!BindFireBlur(2))
        return;
    const SFireParams& P = gFireParams;
    const int nU = P.mnUSize;
    uint8_t* pRow = P.mpCells;
    for (; pRow < P.mpMainEnd; pRow += nU)
        FireRisingRow(pRow, pRow + nU, pRow + 2 * nU, nU, P.mpFadeTable);
    for (int y = static_cast<int>((pRow - P.mpCells) / nU); y < P.mnVSize; y++, pRow += nU)
        FireRisingRow(pRow, FireSourceRow(y + 1), FireSourceRow(y + 2), nU, P.mpFadeTable);
}

void fFireBlurFlat()
{
    if (!BindFireBlur(1))
        return;
    const SFireParams& P = gFireParams;
    const int nU = P.mnUSize;
    uint8_t* pRow = P.mpCells;
    for (; pRow < P.mpMainEnd; pRow += nU)
        FireFlatRow(pRow, pRow + nU, nU, P.mpFadeTable);
    for (int y = static_cast<int>((pRow - P.mpCells) / nU); y < P.mnVSize; y++, pRow += nU)
        FireFlatRow(pRow, FireSourceRow(y + 1), nU, P.mpFadeTable);
}
