/*
 * Keeps the table of planes that the patch code refers to by number. Three points reuse a stored
 * plane if all of them lie close to it, while a finished normal and distance must nearly equal a
 * stored pair. Grid edges take the first route, with a third point raised along the plane of their
 * grid cell. A result of -1 stands for no plane.
 */
#include <cmath>

#include "Engine/CurvWorldBuild.h"
#include "Geometry/MathLib.h"

SPatchPlane gPatchPlanes[MAX_PATCH_PLANES];
// Plane numbers are indices below this count, so moving or removing an entry would break numbers
// already handed out.
int gNumPatchPlanes = 0;

namespace
{
constexpr float PLANE_ON_EPSILON = 0.1f;
constexpr float NORMAL_EPSILON = 0.0001f;
constexpr float DIST_EPSILON = 0.02f;

bool fPlaneMatches(const float* pNormal, float fDist, const SPatchPlane& rQ)
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(pNormal[k] - rQ.mNormal[k]) >= NORMAL_EPSILON)
            return false;
    return std::fabs(fDist - rQ.mfDist) < DIST_EPSILON;
}
}  // namespace

int CCurvWorld::mfAddPlane(const float* pNormal, float fDist)
{
    if (gNumPatchPlanes >= MAX_PATCH_PLANES)
    {
        fPatchFatal("MAX_PATCH_PLANES");
        return -1;
    }
    SPatchPlane& rPlane = gPatchPlanes[gNumPatchPlanes];
    rPlane.mnSignBits = 0;
    for (int k = 0; k < 3; ++k)
    {
        rPlane.mNormal[k] = pNormal[k];
        if (pNormal[k] < 0.0f)
            rPlane.mnSignBits |= 1 << k;
    }
    rPlane.mfDist = fDist;
    rPlane.mnNormalIndex = NormalToIndex(rPlane.mNormal);
    return gNumPatchPlanes++;
}

int CCurvWorld::mfFindPlane(const float* pA, const float* pB, const float* pC)
{
    const float Ca[3] = {pC[0] - pA[0], pC[1] - pA[1], pC[2] - pA[2]};
    const float Ba[3] = {pB[0] - pA[0], pB[1] - pA[1], pB[2] - pA[2]};
    // This is (C - A) x (B - A), so the normal faces the side from which A, B, C run clockwise:
    // (0,0,0), (1,0,0), (0,1,0) give (0,0,-1).
    float Normal[3] = {Ca[1] * Ba[2] - Ca[2] * Ba[1], Ca[2] * Ba[0] - Ca[0] * Ba[2],
                       Ca[0] * Ba[1] - Ca[1] * Ba[0]};
    const double dLength = VectorLength(Normal);
    // The negated test also refuses a length that is not a number, besides points on one line.
    if (!(dLength > 0.0))
        return -1;
    for (int k = 0; k < 3; ++k)
        Normal[k] = static_cast<float>(Normal[k] / dLength);
    const float fDist = fDot3(Normal, pA);

    for (int i = 0; i < gNumPatchPlanes; ++i)
    {
        const SPatchPlane& rPlane = gPatchPlanes[i];
        // The order of the points chooses the facing, so a plane facing the other way is passed
        // over even if it holds all three.
        if (fDot3(rPlane.mNormal, Normal) < 0.0f)
            continue;
        const float* Points[3] = {pA, pB, pC};
        bool bOn = true;
        for (const float* pPoint : Points)
        {
            const float d = fDot3(pPoint, rPlane.mNormal) - rPlane.mfDist;
            if (d < -PLANE_ON_EPSILON || d > PLANE_ON_EPSILON)
                bOn = false;
        }
        if (bOn)
            return i;
    }
    return mfAddPlane(Normal, fDist);
}

int CCurvWorld::mfPlaneEqual(const SPatchPlane* pP, const SPatchPlane* pQ, int* pFlipped)
{
    if (fPlaneMatches(pP->mNormal, pP->mfDist, *pQ))
    {
        *pFlipped = 0;
        return 1;
    }
    // (n, d) and (-n, -d) describe the same points, so the second try finds a plane stored facing
    // the other way. Without a match *pFlipped stays untouched.
    const float Negated[3] = {-pP->mNormal[0], -pP->mNormal[1], -pP->mNormal[2]};
    if (fPlaneMatches(Negated, -pP->mfDist, *pQ))
    {
        *pFlipped = 1;
        return 1;
    }
    return 0;
}

int CCurvWorld::mfFindOrAddPlane(const SPatchPlane& rPlane, int* pFlipped)
{
    for (int i = 0; i < gNumPatchPlanes; ++i)
        if (mfPlaneEqual(&gPatchPlanes[i], &rPlane, pFlipped))
            return i;
    *pFlipped = 0;
    return mfAddPlane(rPlane.mNormal, rPlane.mfDist);
}

int CCurvWorld::mfGridPlane(TGridPlanes& rPlanes, int i, int j, int t)
{
    int nPlane = rPlanes[i][j][t];
    // A half of the cell without a plane borrows that of the other half; only when both are -1 is
    // the edge unresolvable.
    if (nPlane == -1)
        nPlane = rPlanes[i][j][!t];
    if (nPlane == -1)
        fPatchFatal("CCurvWorld::mfGridPlane unresolvable");
    return nPlane;
}

int CCurvWorld::mfEdgePlaneNum(SPatchGrid* pGrid, TGridPlanes& rPlanes, int i, int j, int k)
{
    const float* p;
    const float* q;
    int t;
    switch (k)
    {
    case 0: p = pGrid->mPoints[i][j], q = pGrid->mPoints[i + 1][j], t = 0; break;
    case 1: p = pGrid->mPoints[i + 1][j], q = pGrid->mPoints[i + 1][j + 1], t = 0; break;
    case 2: p = pGrid->mPoints[i][j + 1], q = pGrid->mPoints[i + 1][j + 1], t = 1; break;
    case 3: p = pGrid->mPoints[i][j + 1], q = pGrid->mPoints[i][j], t = 1; break;
    case 4: p = pGrid->mPoints[i + 1][j + 1], q = pGrid->mPoints[i][j], t = 0; break;
    case 5: p = pGrid->mPoints[i][j], q = pGrid->mPoints[i + 1][j + 1], t = 0; break;
    default: fPatchFatal("CCurvWorld::mfEdgePlaneNum: bad type"); return -1;
    }
    const float* pBase = k == 3 ? q : p;
    const int nGridPlane = mfGridPlane(rPlanes, i, j, t);
    if (nGridPlane == -1)
        return -1;
    const SPatchPlane& rGridPlane = gPatchPlanes[nGridPlane];
    // The computed plane holds the edge and stands at right angles to the cell plane. With a cell
    // normal of (0,0,1) and an edge along +x it faces +y; swapping p and q, as cases 4 and 5 do
    // for the diagonal, turns it round.
    float Up[3];
    for (int n = 0; n < 3; ++n)
        Up[n] = pBase[n] + 4.0f * rGridPlane.mNormal[n];
    return mfFindPlane(p, q, Up);
}
