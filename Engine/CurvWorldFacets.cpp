/*
 * Turns a flattened grid into facets. mfFacetsFromGrid finds two plane numbers per cell, then
 * makes one four-sided facet for a flat cell or two triangles for a bent one, bordered by
 * neighbouring planes or edge planes. A facet goes through mfSetBorderInward, mfValidateFacet and
 * mfAddFacetBevels in that order, because the later steps clip windings by the inward flags.
 * Planes and facets gather in shared work tables and are copied into the result at the end.
 */
#include <cmath>
#include <cstring>

#include "Core/HostTable.h"
#include "Engine/CurvWorldBuild.h"
#include "Geometry/MathLib.h"

// The record at index gNumPatchFacets is the one being filled; it counts only once that number is
// raised, so a rejected facet's slot is used again.
SPatchFacet gPatchFacets[MAX_PATCH_FACETS];
int gNumPatchFacets = 0;

namespace
{
constexpr float CLIP_EPSILON = 0.1f;
constexpr float SIDE_EPSILON = 0.1f;
constexpr float MAX_FACET_EXTENT = 4096.0f;

enum
{
    CELL_QUAD = -1,
    CELL_FIRST_TRIANGLE = 0,
    CELL_SECOND_TRIANGLE = 1,
};

// With 26 slots, a bevel may be appended while the count is at most 24; slot 25 stays free for the
// surface.
bool fBorderFits(const SPatchFacet* pFacet)
{
    // The closing surface plane needs the last slot.
    return pFacet->mnNumBorders < MAX_FACET_BORDERS - 1;
}
}  // namespace

// Keeps the part of the winding on the facet's side of border k, whose plane number must not be
// -1. A flag of 1 or -1 uses the plane as stored. For 0, normal (1, 0, 0) with distance 64 becomes
// (-1, 0, 0) with -64, the same plane turned round, and x <= 64 is kept.
void CCurvWorld::mfClipByBorder(SWinding** ppWinding, const SPatchFacet* pFacet, int k)
{
    const SPatchPlane& rPlane = gPatchPlanes[pFacet->mBorderPlanes[k]];
    if (pFacet->mBorderInward[k])
    {
        mfClipWinding(ppWinding, rPlane.mNormal, rPlane.mfDist, CLIP_EPSILON);
        return;
    }
    const float Negated[3] = {-rPlane.mNormal[0], -rPlane.mNormal[1], -rPlane.mNormal[2]};
    mfClipWinding(ppWinding, Negated, -rPlane.mfDist, CLIP_EPSILON);
}

// Finds on which side of each border plane the cell's points lie, ignoring those within 0.1 of it.
// For a flat cell from x = 0 to 64 and a border plane x = 64 facing +x, two corners lie at -64 and
// two on the plane, so the flag is 0. A border without a plane counts no points and gets -1.
void CCurvWorld::mfSetBorderInward(SPatchFacet* pFacet, SPatchGrid* pGrid, TGridPlanes& rPlanes,
                                   int i, int j, int nWhich)
{
    (void)rPlanes;
    const float* Points[4];
    int nPoints = 0;
    switch (nWhich)
    {
    case CELL_QUAD:
        Points[0] = pGrid->mPoints[i][j];
        Points[1] = pGrid->mPoints[i + 1][j];
        Points[2] = pGrid->mPoints[i + 1][j + 1];
        Points[3] = pGrid->mPoints[i][j + 1];
        nPoints = 4;
        break;
    case CELL_FIRST_TRIANGLE:
        Points[0] = pGrid->mPoints[i][j];
        Points[1] = pGrid->mPoints[i + 1][j];
        Points[2] = pGrid->mPoints[i + 1][j + 1];
        nPoints = 3;
        break;
    case CELL_SECOND_TRIANGLE:
        Points[0] = pGrid->mPoints[i + 1][j + 1];
        Points[1] = pGrid->mPoints[i][j + 1];
        Points[2] = pGrid->mPoints[i][j];
        nPoints = 3;
        break;
    default:
        fPatchFatal("CCurvWorld::mfSetBorderInward: bad parameter %d", nWhich);
        break;
    }

    for (int k = 0; k < pFacet->mnNumBorders; ++k)
    {
        int nFront = 0, nBack = 0;
        if (pFacet->mBorderPlanes[k] != -1)
        {
            const SPatchPlane& rPlane = gPatchPlanes[pFacet->mBorderPlanes[k]];
            for (int n = 0; n < nPoints; ++n)
            {
                const float d = fDot3(Points[n], rPlane.mNormal) - rPlane.mfDist;
                if (d > SIDE_EPSILON)
                    ++nFront;
                if (d < -SIDE_EPSILON)
                    ++nBack;
            }
        }
        if (nFront && !nBack)
            pFacet->mBorderInward[k] = 1;
        else if (nBack && !nFront)
            pFacet->mBorderInward[k] = 0;
        else if (!nFront && !nBack)
            pFacet->mBorderInward[k] = -1;
        else
        {
            // With points on both sides neither facing is right; the border is handled as one to
            // negate and the build goes on.
            pFacet->mBorderInward[k] = 0;
            gHost.mConsole->mfLog(3, "CCurvWorld::mfSetBorderInward: mixed plane sides");
            if (!mbDebugBlock)
            {
                mbDebugBlock = 1;
                const float* Corners[4] = {pGrid->mPoints[i][j], pGrid->mPoints[i + 1][j],
                                           pGrid->mPoints[i + 1][j + 1], pGrid->mPoints[i][j + 1]};
                for (int c = 0; c < 4; ++c)
                    for (int n = 0; n < 3; ++n)
                        mDebugBlock[c][n] = Corners[c][n];
            }
        }
    }
}

// Cuts a base winding of the surface plane by each border and accepts the facet only if what is
// left spans at most 4096 units on each axis. A missing surface or border plane rejects the facet
// without stopping the build.
int CCurvWorld::mfValidateFacet(SPatchFacet* pFacet)
{
    if (pFacet->mnSurfacePlane == -1)
        return 0;
    const SPatchPlane& rSurface = gPatchPlanes[pFacet->mnSurfacePlane];
    CWindingHold Winding(mfBaseWindingForPlane(rSurface.mNormal, rSurface.mfDist));
    for (int k = 0; k < pFacet->mnNumBorders && Winding.mfGet(); ++k)
    {
        if (pFacet->mBorderPlanes[k] == -1)
            return 0;
        mfClipByBorder(&Winding, pFacet, k);
    }
    if (!Winding.mfGet())
        return 0;

    float Mins[3], Maxs[3];
    mfWindingBounds(Winding.mfGet(), Mins, Maxs);
    for (int k = 0; k < 3; ++k)
        if (Maxs[k] - Mins[k] > MAX_FACET_EXTENT)
            return 0;
    return 1;
}

// Adds the sides of the winding's axis-aligned box, then planes through its slanted edges, and
// last the surface itself. The surface number is used as an index untested, so mfValidateFacet
// must have accepted the facet.
void CCurvWorld::mfAddFacetBevels(SPatchFacet* pFacet)
{
    const int nSurface = pFacet->mnSurfacePlane;
    const SPatchPlane Surface = gPatchPlanes[nSurface];
    CWindingHold Winding(mfBaseWindingForPlane(Surface.mNormal, Surface.mfDist));
    for (int k = 0; k < pFacet->mnNumBorders && Winding.mfGet(); ++k)
    {
        if (pFacet->mBorderPlanes[k] == nSurface || pFacet->mBorderPlanes[k] == -1)
            continue;
        mfClipByBorder(&Winding, pFacet, k);
    }
    if (!Winding.mfGet())
        return;

    // True when rPlane is the surface or a border present (either way round).
    auto fAlreadyBounds = [&](const SPatchPlane& rPlane) {
        int nFlipped;
        if (mfPlaneEqual(&Surface, &rPlane, &nFlipped))
            return true;
        for (int k = 0; k < pFacet->mnNumBorders; ++k)
            if (pFacet->mBorderPlanes[k] != -1 &&
                mfPlaneEqual(&gPatchPlanes[pFacet->mBorderPlanes[k]], &rPlane, &nFlipped))
                return true;
        return false;
    };
    // The border's index, or -1 (the build stopped) when the facet or the
    // plane table is full.
    auto fAppendBorder = [&](const SPatchPlane& rPlane) {
        // Fills the next slot but leaves mnNumBorders alone; the caller raises it to keep the
        // border. Bevels face outward, so nFlipped serves as the inward flag: an unflipped stored
        // plane must be negated (0), a flipped one already faces in.
        if (!fBorderFits(pFacet))
        {
            fPatchFatal("CCurvWorld::mfAddFacetBevels: too many bevels\n");
            return -1;
        }
        int nFlipped;
        const int nPlane = mfFindOrAddPlane(rPlane, &nFlipped);
        if (nPlane == -1)
            return -1;
        const int n = pFacet->mnNumBorders;
        pFacet->mBorderPlanes[n] = nPlane;
        pFacet->mBorderNoAdjust[n] = 0;
        pFacet->mBorderInward[n] = nFlipped;
        return n;
    };

    float Mins[3], Maxs[3];
    mfWindingBounds(Winding.mfGet(), Mins, Maxs);
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        for (int nDir = -1; nDir <= 1; nDir += 2)
        {
            SPatchPlane Bevel = {};
            Bevel.mNormal[nAxis] = static_cast<float>(nDir);
            Bevel.mfDist = nDir < 0 ? -Mins[nAxis] : Maxs[nAxis];
            if (fAlreadyBounds(Bevel))
                continue;
            if (fAppendBorder(Bevel) == -1)
                return;
            ++pFacet->mnNumBorders;
        }

    const SWinding* pW = Winding.mfGet();
    for (int j = 0; j < pW->mnNumPoints; ++j)
    {
        const float* p1 = pW->mPoints[j];
        const float* p2 = pW->mPoints[(j + 1) % pW->mnNumPoints];
        SVec3 Dir = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
        if (VectorLength(Dir) < 0.5)
            continue;
        Dir.mfNormalize();
        // Crossing an axial edge with an axis gives only zero or another axial normal, and the box
        // planes above have covered those directions.
        bool bAxial = false;
        for (int k = 0; k < 3 && !bAxial; ++k)
        {
            const float fSign = std::fabs(Dir[k] - 1.0f) < 0.0001f    ? 1.0f
                                : std::fabs(Dir[k] + 1.0f) < 0.0001f ? -1.0f
                                                                     : 0.0f;
            bAxial = fSign != 0.0f;
        }
        if (bAxial)
            continue;

        for (int nAxis = 0; nAxis < 3; ++nAxis)
            for (int nDir = -1; nDir <= 1; nDir += 2)
            {
                float Vec[3] = {0.0f, 0.0f, 0.0f};
                Vec[nAxis] = static_cast<float>(nDir);
                // Perpendicular to both edge and axis, so the plane holds the whole edge. Its
                // length is the sine of the angle between them: below 0.5 they are less than 30
                // degrees apart and the pair is skipped.
                SVec3 Normal = {Dir.y * Vec[2] - Dir.z * Vec[1], Dir.z * Vec[0] - Dir.x * Vec[2],
                                Dir.x * Vec[1] - Dir.y * Vec[0]};
                if (VectorLength(Normal) < 0.5)
                    continue;
                Normal.mfNormalize();
                SPatchPlane Bevel = {};
                for (int k = 0; k < 3; ++k)
                    Bevel.mNormal[k] = Normal[k];
                Bevel.mfDist = fDot3(Normal, p1);

                // The entire winding must lie behind the bevel, within 0.1. Trying both signs of
                // the axis gives both facings of the plane, so the one facing away from the
                // winding can pass.
                bool bSeparates = true;
                for (int n = 0; n < pW->mnNumPoints && bSeparates; ++n)
                    if (fDot3(pW->mPoints[n], Bevel.mNormal) - Bevel.mfDist > 0.1f)
                        bSeparates = false;
                if (!bSeparates || fAlreadyBounds(Bevel))
                    continue;

                const int n = fAppendBorder(Bevel);
                if (n == -1)
                    return;
                for (int k = 0; k < n; ++k)
                    if (pFacet->mBorderPlanes[k] == pFacet->mBorderPlanes[n])
                        gHost.mConsole->mfLog(3, "bevel plane already used\n");

                // Clips a copy because pW is still needed for the remaining edges. If nothing
                // survives, the count is not raised and the next border written overwrites slot n.
                CWindingHold Test(mfCopyWinding(pW));
                if (!Test.mfGet())
                    return;
                mfClipByBorder(&Test, pFacet, n);
                if (!Test.mfGet())
                {
                    gHost.mConsole->mfLog(3, "CCurvWorld::mfAddFacetBevels: invalid bevel\n");
                    continue;
                }
                ++pFacet->mnNumBorders;
            }
    }

    // Needs no room test, since fBorderFits kept this slot free.
    const int n = pFacet->mnNumBorders++;
    pFacet->mBorderPlanes[n] = nSurface;
    pFacet->mBorderNoAdjust[n] = 0;
    pFacet->mBorderInward[n] = 1;
}

void CCurvWorld::mfFacetsFromGrid(SPatchGrid* pGrid, SPatchCollide* pResult)
{
    static TGridPlanes sGridPlanes;
    gNumPatchPlanes = 0;
    gNumPatchFacets = 0;

    const int nCellsW = pGrid->mnWidth - 1;
    const int nCellsH = pGrid->mnHeight - 1;
    // All planes come first, since a cell's borders also use cells that come later or lie across a
    // wrap. Both triangles list their corners in the same turning direction, so a flat cell can
    // yield one plane number twice.
    for (int i = 0; i < nCellsW; ++i)
        for (int j = 0; j < nCellsH; ++j)
        {
            float(*P)[MAX_PGRID_SIZE][3] = pGrid->mPoints;
            sGridPlanes[i][j][0] = mfFindPlane(P[i][j], P[i + 1][j], P[i + 1][j + 1]);
            if (fPatchStopped())
                return;
            sGridPlanes[i][j][1] = mfFindPlane(P[i + 1][j + 1], P[i][j + 1], P[i][j]);
            if (fPatchStopped())
                return;
        }

    // The cleared next record, or null (the build stopped) when the table is
    // full.
    auto fNextFacet = [&]() -> SPatchFacet* {
        if (gNumPatchFacets >= MAX_PATCH_FACETS)
        {
            fPatchFatal("MAX_PATCH_FACETS");
            return nullptr;
        }
        SPatchFacet* pFacet = &gPatchFacets[gNumPatchFacets];
        std::memset(pFacet, 0, sizeof(*pFacet));
        return pFacet;
    };
    // False when the build stopped.
    auto fKeepFacet = [&](SPatchFacet* pFacet) {
        // A rejected facet still returns true, as the build goes on without it.
        if (mfValidateFacet(pFacet))
        {
            mfAddFacetBevels(pFacet);
            if (!fPatchStopped())
                ++gNumPatchFacets;
        }
        return !fPatchStopped();
    };

    for (int i = 0; i < nCellsW; ++i)
        for (int j = 0; j < nCellsH; ++j)
        {
            const int nFirst = sGridPlanes[i][j][0];
            const int nSecond = sGridPlanes[i][j][1];
            if (nFirst == nSecond && nFirst == -1)
                continue;  // degenerate cell: no facet, no edge planes to find

            // Borders: top, right, bottom, left.
            int Border[4] = {-1, -1, -1, -1};
            int NoAdjust[4] = {0, 0, 0, 0};
            // The first triangle holds a cell's top and right edges, the second its bottom and
            // left. The cells above and to the right therefore touch this one with their second
            // triangle, the other two with their first. A wrapped grid goes round to the opposite
            // cell: with 4 cells across, i = 3 takes cell 0 as its right neighbour.
            if (j > 0)
                Border[0] = sGridPlanes[i][j - 1][1];
            else if (pGrid->mbWrapHeight)
                Border[0] = sGridPlanes[i][nCellsH - 1][1];
            if (i < nCellsW - 1)
                Border[1] = sGridPlanes[i + 1][j][1];
            else if (pGrid->mbWrapWidth)
                Border[1] = sGridPlanes[0][j][1];
            if (j < nCellsH - 1)
                Border[2] = sGridPlanes[i][j + 1][0];
            else if (pGrid->mbWrapHeight)
                Border[2] = sGridPlanes[i][0][0];
            if (i > 0)
                Border[3] = sGridPlanes[i - 1][j][0];
            else if (pGrid->mbWrapWidth)
                Border[3] = sGridPlanes[nCellsW - 1][j][0];

            const int OwnSide[4] = {nFirst, nFirst, nSecond, nSecond};
            const int EdgeKind[4] = {0, 1, 2, 3};
            for (int b = 0; b < 4; ++b)
            {
                // A coplanar neighbour cannot cut the facet off at their shared edge, so an edge
                // plane takes its place, as it does where there is no neighbour plane.
                if (Border[b] == OwnSide[b])
                    NoAdjust[b] = 1;
                if (Border[b] == -1 || NoAdjust[b])
                    Border[b] = mfEdgePlaneNum(pGrid, sGridPlanes, i, j, EdgeKind[b]);
                if (fPatchStopped())
                    return;
            }

            SPatchFacet* pFacet = fNextFacet();
            if (!pFacet)
                return;
            if (nFirst == nSecond)
            {
                pFacet->mnSurfacePlane = nFirst;
                pFacet->mnNumBorders = 4;
                for (int b = 0; b < 4; ++b)
                {
                    pFacet->mBorderPlanes[b] = Border[b];
                    pFacet->mBorderNoAdjust[b] = NoAdjust[b];
                }
                mfSetBorderInward(pFacet, pGrid, sGridPlanes, i, j, CELL_QUAD);
                if (!fKeepFacet(pFacet))
                    return;
                continue;
            }

            // nFirst may be -1 here; mfValidateFacet then rejects the facet and its slot is
            // reused.
            pFacet->mnSurfacePlane = nFirst;
            pFacet->mnNumBorders = 3;
            pFacet->mBorderPlanes[0] = Border[0];
            pFacet->mBorderNoAdjust[0] = NoAdjust[0];
            pFacet->mBorderPlanes[1] = Border[1];
            pFacet->mBorderNoAdjust[1] = NoAdjust[1];
            // The third side is the diagonal, bounded by the other triangle. If that one has no
            // plane because (i, j) and (i, j + 1) coincide, the diagonal is the bottom edge and
            // Border[2] serves. fKeepFacet notices a stop raised here.
            pFacet->mBorderPlanes[2] = nSecond != -1  ? nSecond
                                       : Border[2] != -1 ? Border[2]
                                                         : mfEdgePlaneNum(pGrid, sGridPlanes, i, j, 4);
            mfSetBorderInward(pFacet, pGrid, sGridPlanes, i, j, CELL_FIRST_TRIANGLE);
            if (!fKeepFacet(pFacet))
                return;

            pFacet = fNextFacet();
            if (!pFacet)
                return;
            pFacet->mnSurfacePlane = nSecond;
            pFacet->mnNumBorders = 3;
            pFacet->mBorderPlanes[0] = Border[2];
            pFacet->mBorderNoAdjust[0] = NoAdjust[2];
            pFacet->mBorderPlanes[1] = Border[3];
            pFacet->mBorderNoAdjust[1] = NoAdjust[3];
            pFacet->mBorderPlanes[2] = nFirst != -1   ? nFirst
                                       : Border[0] != -1 ? Border[0]
                                                         : mfEdgePlaneNum(pGrid, sGridPlanes, i, j, 5);
            mfSetBorderInward(pFacet, pGrid, sGridPlanes, i, j, CELL_SECOND_TRIANGLE);
            if (!fKeepFacet(pFacet))
                return;
        }

    SPatchPlane* pPlanes = new SPatchPlane[gNumPatchPlanes > 0 ? gNumPatchPlanes : 1];
    SPatchFacet* pFacets = new SPatchFacet[gNumPatchFacets > 0 ? gNumPatchFacets : 1];
    // Stored before the test, so that the caller's holder frees whichever array was made if the
    // build stops.
    pResult->mpPlanes = pPlanes;
    pResult->mpFacets = pFacets;
    if (!pPlanes || !pFacets)
    {
        fPatchStop();
        return;
    }
    // The plane table goes over whole and in order, so the facets' plane numbers stay valid as
    // indices.
    std::memcpy(pPlanes, gPatchPlanes, sizeof(SPatchPlane) * gNumPatchPlanes);
    std::memcpy(pFacets, gPatchFacets, sizeof(SPatchFacet) * gNumPatchFacets);
    pResult->mnNumPlanes = gNumPatchPlanes;
    pResult->mnNumFacets = gNumPatchFacets;
}
