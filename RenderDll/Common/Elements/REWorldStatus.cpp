// Counters and status pages of the world-surface elements.
#include <cstdio>

#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/Render3D.h"

// Shared by all elements of a class, not kept per element. The counts grow until
// fResetWorldElementStats clears them, so a status page shows totals since the last reset.
SPolyStats gPolyStats = {};
STriMeshStats gTriMeshStats = {};
SCurveStats gCurveStats = {};

namespace
{
// N is deduced from the array, so a page can gain or lose lines without a separate count to keep
// in step.
template <int N>
void fPrintLines(const SStatusLine (&Lines)[N])
{
    fPrintStatusLines(Lines, N);
}
}  // namespace

void fResetWorldElementStats()
{
    gPolyStats = SPolyStats{};
    gTriMeshStats = STriMeshStats{};
    gCurveStats = SCurveStats{};
}

void CREPoly::mfPrintStatus()
{
    const SPolyStats& S = gPolyStats;
    // The heading is the last entry and fPrintStatusLines goes through the array in order, so it
    // is printed after the counters. Its format has no conversion, which leaves the 0 unused;
    // every other format must take exactly one int.
    const SStatusLine Lines[] = {
        {"Num Indices: %i\n", S.mnIndices},
        {"Num Verts: %i\n", S.mnVerts},
        {"Num Rend. Details: %i\n", S.mnRendDetails},
        {"Num Calc. Details: %i\n", S.mnCalcDetails},
        {"Num Rend Polys: %i\n", S.mnRendPolys},
        {"Num BSP Occluded Polys: %i\n", S.mnOccluded},
        {"\nPolys status info:\n", 0},
    };
    fPrintLines(Lines);
}

void CRETriMesh::mfPrintStatus()
{
    const STriMeshStats& S = gTriMeshStats;
    const SStatusLine Lines[] = {
        {"Num Indices: %i\n", S.mnIndices},
        {"Num Verts: %i\n", S.mnVerts},
        {"Num Rend. Meshs: %i\n", S.mnRendered},
        {"Num Occlude Meshs: %i\n", S.mnOccluded},
        {"\nTriMeshs status info:\n", 0},
    };
    fPrintLines(Lines);
}

void CRECurve::mfPrintStatus()
{
    const SCurveStats& S = gCurveStats;
    // Box and sphere results are listed separately, each split into clip, in and out. The order of
    // the entries is the order on the page.
    const SStatusLine Lines[] = {
        {"Num Indices: %i\n", S.mnIndices},
        {"Num Verts: %i\n", S.mnVerts},
        {"BBox Clip: %i\n", S.mnBoxClip},
        {"BBox In: %i\n", S.mnBoxIn},
        {"BBox Out: %i\n", S.mnBoxOut},
        {"Sphere Clip: %i\n", S.mnSphereClip},
        {"Sphere In: %i\n", S.mnSphereIn},
        {"Sphere Out: %i\n", S.mnSphereOut},
        {"Num Render Curves: %i\n", S.mnRendered},
        {"Num BSP Occlude Curves: %i\n", S.mnOccluded},
        {"\nCurves status info:\n", 0},
    };
    fPrintLines(Lines);
}
