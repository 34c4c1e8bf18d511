/*
 * Builds the collision record of one curved patch from its control grid. mfCreatePatchFacets
 * copies the points into a static grid, splits or thins its columns until they follow the curve,
 * then transposes the grid and does the same for the other direction, so one set of column
 * routines serves both. mfFacetsFromGrid then fills the record. A stop raised on the way makes the
 * build return null.
 */
#include "Engine/CurvWorld.h"

#include <cmath>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Engine/CurvWorldBuild.h"
#include "Geometry/MathLib.h"

// Has no initialisers of its own; its counters start at zero because it has static storage.
CCurvWorld gCurvWorld;

namespace
{
constexpr float FLAT_DISTANCE = 16.0f;
constexpr float POINT_EPSILON = 0.1f;

bool fPointsClose(const float* a, const float* b)
{
    for (int k = 0; k < 3; ++k)
    {
        const float d = a[k] - b[k];
        // Written as a negated range test so that a NaN difference counts as apart.
        if (!(d >= -POINT_EPSILON && d <= POINT_EPSILON))
            return false;
    }
    return true;
}

void fCopyPoint(float* pOut, const float* pIn)
{
    pOut[0] = pIn[0], pOut[1] = pIn[1], pOut[2] = pIn[2];
}

void fRemoveColumn(SPatchGrid* pGrid, int nColumn)
{
    for (int i = nColumn; i < pGrid->mnWidth - 1; ++i)
        for (int j = 0; j < pGrid->mnHeight; ++j)
            fCopyPoint(pGrid->mPoints[i][j], pGrid->mPoints[i + 1][j]);
    --pGrid->mnWidth;
}

// Wraps in width when the first and last columns coincide in every row.
void fTestWrapWidth(SPatchGrid* pGrid)
{
    pGrid->mbWrapWidth = 1;
    for (int j = 0; j < pGrid->mnHeight; ++j)
        if (!fPointsClose(pGrid->mPoints[0][j], pGrid->mPoints[pGrid->mnWidth - 1][j]))
        {
            pGrid->mbWrapWidth = 0;
            return;
        }
}

// Frees the record on every return until mp is set to null, which hands it to the caller.
struct SCollideHold
{
    SPatchCollide* mp;
    ~SCollideHold() { fFreePatchCollide(mp); }
};
}  // namespace

void fFreePatchCollide(SPatchCollide* pCollide)
{
    if (!pCollide)
        return;
    delete[] pCollide->mpPlanes;
    delete[] pCollide->mpFacets;
    delete pCollide;
}

// Works on columns i, i + 1 and i + 2, where the outer two lie on the curve and the middle one is
// a control column. A flat triple loses its middle column; any other is split and its first half
// tested again. Evenly spaced points of heights 0, 64, 0 deviate by 32 and split into 0, 32, 32,
// 32, 0; both halves then deviate by 8 and end as 0, 32, 0.
void CCurvWorld::mfSubdivideColumns(SPatchGrid* pGrid)
{
    for (int i = 0; i < pGrid->mnWidth - 2;)
    {
        bool bFlat = true;
        for (int j = 0; j < pGrid->mnHeight && bFlat; ++j)
        {
            const float* a = pGrid->mPoints[i][j];
            const float* b = pGrid->mPoints[i + 1][j];
            const float* c = pGrid->mPoints[i + 2][j];
            float Delta[3];
            for (int k = 0; k < 3; ++k)
            {
                const float fStraight = (a[k] + c[k]) * 0.5f;
                const float fCurve = ((a[k] + b[k]) * 0.5f + (b[k] + c[k]) * 0.5f) * 0.5f;
                Delta[k] = fCurve - fStraight;
            }
            bFlat = VectorLength(Delta) < FLAT_DISTANCE;
        }
        if (bFlat)
        {
            fRemoveColumn(pGrid, i + 1);
            // The old column i + 2 has moved to i + 1 and starts the next triple.
            ++i;
            continue;
        }

        // Splitting adds two columns: a grid at its limit cannot hold them.
        if (pGrid->mnWidth + 2 > MAX_PGRID_SIZE)
        {
            fPatchFatal("CCurvWorld::mfCreatePatchFacets: source is > MAX_PGRID_SIZE\n");
            return;
        }
        for (int j = 0; j < pGrid->mnHeight; ++j)
        {
            float a[3], b[3], c[3];
            fCopyPoint(a, pGrid->mPoints[i][j]);
            fCopyPoint(b, pGrid->mPoints[i + 1][j]);
            fCopyPoint(c, pGrid->mPoints[i + 2][j]);
            // From the last column down, so that no column is overwritten before it has moved.
            for (int n = pGrid->mnWidth - 1; n >= i + 2; --n)
                fCopyPoint(pGrid->mPoints[n + 2][j], pGrid->mPoints[n][j]);
            for (int k = 0; k < 3; ++k)
            {
                const float fPrev = (a[k] + b[k]) * 0.5f;
                const float fNext = (b[k] + c[k]) * 0.5f;
                pGrid->mPoints[i + 1][j][k] = fPrev;
                pGrid->mPoints[i + 3][j][k] = fNext;
                pGrid->mPoints[i + 2][j][k] = (fPrev + fNext) * 0.5f;
            }
        }
        pGrid->mnWidth += 2;
    }
}

// i stays put after a removal, so a run of equal columns shrinks to its first one. A grid whose
// columns all coincide ends one wide and has no cells.
void CCurvWorld::mfRemoveDegenerateColumns(SPatchGrid* pGrid)
{
    for (int i = 0; i < pGrid->mnWidth - 1;)
    {
        bool bSame = true;
        for (int j = 0; j < pGrid->mnHeight && bSame; ++j)
            bSame = fPointsClose(pGrid->mPoints[i][j], pGrid->mPoints[i + 1][j]);
        if (bSame)
            fRemoveColumn(pGrid, i + 1);
        else
            ++i;
    }
}

void CCurvWorld::mfTransposeGrid(SPatchGrid* pGrid)
{
    // The swap covers the square of the larger side, so a 3 x 5 grid moves whole; entries outside
    // the grid are swapped too but carry no meaning.
    const int nSize = pGrid->mnWidth > pGrid->mnHeight ? pGrid->mnWidth : pGrid->mnHeight;
    for (int i = 0; i < nSize; ++i)
        for (int j = i + 1; j < nSize; ++j)
            for (int k = 0; k < 3; ++k)
            {
                const float f = pGrid->mPoints[i][j][k];
                pGrid->mPoints[i][j][k] = pGrid->mPoints[j][i][k];
                pGrid->mPoints[j][i][k] = f;
            }
    const int nWidth = pGrid->mnWidth;
    pGrid->mnWidth = pGrid->mnHeight;
    pGrid->mnHeight = nWidth;
    const int bWrap = pGrid->mbWrapWidth;
    pGrid->mbWrapWidth = pGrid->mbWrapHeight;
    pGrid->mbWrapHeight = bWrap;
}

SPatchCollide* CCurvWorld::mfCreatePatchFacets(int nWidth, int nHeight, const float* pPoints)
{
    GUARDED_BEGIN
    if (nWidth < 3 || nHeight < 3 || !pPoints)
    {
        gHost.mConsole->mfFatal("CCurvWorld::mfCreatePatchFacets: bad parameters (%i %i)\n", nWidth,
                                nHeight);
        return nullptr;
    }
    // Each curve piece spans three columns and shares its end with the next, so n pieces need 2n +
    // 1.
    if (!(nWidth & 1) || !(nHeight & 1))
    {
        gHost.mConsole->mfFatal(
            "CCurvWorld::mfCreatePatchFacets: even sizes are invalid for beziers meshes (%i %i)\n",
            nWidth, nHeight);
        return nullptr;
    }
    if (nWidth > MAX_PGRID_SIZE || nHeight > MAX_PGRID_SIZE)
    {
        gHost.mConsole->mfFatal("CCurvWorld::mfCreatePatchFacets: source is > MAX_PGRID_SIZE\n");
        return nullptr;
    }

    // One build at a time: too large for the stack of a host thread.
    static SPatchGrid sGrid;
    SPatchGrid* pGrid = &sGrid;
    pGrid->mnWidth = nWidth;
    pGrid->mnHeight = nHeight;
    pGrid->mbWrapWidth = pGrid->mbWrapHeight = 0;
    for (int r = 0; r < nHeight; ++r)
        for (int c = 0; c < nWidth; ++c)
            fCopyPoint(pGrid->mPoints[c][r], &pPoints[(r * nWidth + c) * 3]);

    fPatchStart();
    fTestWrapWidth(pGrid);
    mfSubdivideColumns(pGrid);
    if (fPatchStopped())
        return nullptr;
    mfRemoveDegenerateColumns(pGrid);
    // The wrap found for the width moves to mbWrapHeight here, and the grid stays transposed from
    // now on: its width runs along the source's height.
    mfTransposeGrid(pGrid);
    fTestWrapWidth(pGrid);
    mfSubdivideColumns(pGrid);
    if (fPatchStopped())
        return nullptr;
    mfRemoveDegenerateColumns(pGrid);

    SCollideHold Result = {new SPatchCollide()};
    if (!Result.mp)
        return nullptr;
    for (int k = 0; k < 3; ++k)
    {
        Result.mp->mMins[k] = 99999.0f;
        Result.mp->mMaxs[k] = -99999.0f;
    }
    // Bounds come from the flattened grid, since dropped control points can lie off the surface.
    for (int i = 0; i < pGrid->mnWidth; ++i)
        for (int j = 0; j < pGrid->mnHeight; ++j)
            for (int k = 0; k < 3; ++k)
            {
                const float f = pGrid->mPoints[i][j][k];
                if (f < Result.mp->mMins[k])
                    Result.mp->mMins[k] = f;
                if (f > Result.mp->mMaxs[k])
                    Result.mp->mMaxs[k] = f;
            }

    mnPatchBlocks += (pGrid->mnWidth - 1) * (pGrid->mnHeight - 1);
    mfFacetsFromGrid(pGrid, Result.mp);
    if (fPatchStopped())
        return nullptr;

    for (int k = 0; k < 3; ++k)
    {
        Result.mp->mMins[k] -= 1.0f;
        Result.mp->mMaxs[k] += 1.0f;
    }
    SPatchCollide* pCollide = Result.mp;
    // Must come before the return, or the holder would free the record being returned.
    Result.mp = nullptr;
    return pCollide;
    GUARDED_END("CCurvWorld::mfCreatePatchFacets")
}
