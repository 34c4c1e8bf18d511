/*
 * Makes, copies, measures, clips and frees windings, the point loops that outline a piece of a
 * plane. A winding starts as a huge square on its plane and is cut down by successive clips, each
 * of which may replace or free it. Allocation and freeing keep shared usage counters. Failures set
 * a stop flag that stays set until fPatchStart, so callers can test it after a null result.
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Core/HostTable.h"
#include "Engine/CurvWorldBuild.h"
#include "Geometry/MathLib.h"

namespace
{
// Overwrites the point count of a winding as it is freed, so it must never be a real count.
constexpr int32_t FREED_WINDING = static_cast<int32_t>(0xDEADDEADu);
constexpr int BASE_WINDING_ROOM = 8;
constexpr float BASE_WINDING_SIZE = 32768.0f;

enum
{
    SIDE_FRONT,
    SIDE_BACK,
    SIDE_ON,
};
}  // namespace

namespace
{
bool gbPatchStopped = false;
}  // namespace

void fPatchStart() { gbPatchStopped = false; }
void fPatchStop() { gbPatchStopped = true; }
bool fPatchStopped() { return gbPatchStopped; }

void fPatchFatal(const char* szFormat, ...)
{
    char szText[256];
    va_list Args;
    va_start(Args, szFormat);
    vsnprintf(szText, sizeof(szText), szFormat, Args);
    va_end(Args);
    // Set before the report, so the stop is already on record while the console handles it. Longer
    // messages are cut to 255 characters.
    gbPatchStopped = true;
    gHost.mConsole->mfFatal("%s", szText);
}

SWinding* CCurvWorld::mfAllocWinding(int nPoints)
{
    // A count followed by three floats per point: room for 8 points takes 4 + 8 * 12 = 100 bytes.
    // The room is not stored in the winding, so whoever adds points must keep within it.
    const int nSize = static_cast<int>(sizeof(int32_t) + nPoints * 3 * sizeof(float));
    SWinding* pWinding = static_cast<SWinding*>(gHost.mMemory->mfAlloc(nSize, "malloc"));
    if (!pWinding)
    {
        fPatchStop();
        return nullptr;
    }
    pWinding->mnNumPoints = 0;
    mnWindingPoints += nPoints;
    ++mnActiveWindings;
    ++mnAllocedWindings;
    if (mnActiveWindings > mnPeakWindings)
        mnPeakWindings = mnActiveWindings;
    return pWinding;
}

SWinding* CCurvWorld::mfCopyWinding(const SWinding* pWinding)
{
    SWinding* pCopy = mfAllocWinding(pWinding->mnNumPoints);
    if (!pCopy)
        return nullptr;
    // The copy has room for exactly these points and none to spare.
    pCopy->mnNumPoints = pWinding->mnNumPoints;
    for (int i = 0; i < pWinding->mnNumPoints; ++i)
        for (int k = 0; k < 3; ++k)
            pCopy->mPoints[i][k] = pWinding->mPoints[i][k];
    return pCopy;
}

void CCurvWorld::mfFreeWinding(SWinding* pWinding)
{
    if (pWinding->mnNumPoints == FREED_WINDING)
    {
        gHost.mConsole->mfLog(3, "mfFreeWinding: freed a freed winding\n");
        return;
    }
    pWinding->mnNumPoints = FREED_WINDING;
    --mnActiveWindings;
    gHost.mMemory->mfFree(pWinding);
}

void CCurvWorld::mfWindingBounds(const SWinding* pWinding, float* pMins, float* pMaxs)
{
    // An empty winding leaves these values in place, with the minimums above the maximums.
    for (int k = 0; k < 3; ++k)
    {
        pMins[k] = 99999.0f;
        pMaxs[k] = -99999.0f;
    }
    for (int i = 0; i < pWinding->mnNumPoints; ++i)
        for (int k = 0; k < 3; ++k)
        {
            const float f = pWinding->mPoints[i][k];
            if (f < pMins[k])
                pMins[k] = f;
            if (f > pMaxs[k])
                pMaxs[k] = f;
        }
}

SWinding* CCurvWorld::mfBaseWindingForPlane(const float* pNormal, float fDist)
{
    int nAxis = -1;
    float fMax = -1.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float f = std::fabs(pNormal[k]);
        if (f > fMax)
        {
            fMax = f;
            nAxis = k;
        }
    }
    // No axis is chosen only when no component compares greater than -1, as when all three are not
    // numbers.
    if (nAxis < 0)
    {
        fPatchFatal("CCurvWorld::mfBaseWindingForPlane: no axis found");
        return nullptr;
    }

    // Up starts on an axis other than the dominant one, so that something is left after its part
    // along the normal is removed. The normal must be of unit length for this and for Origin.
    SVec3 Up = {0.0f, 0.0f, 0.0f};
    if (nAxis == 2)
        Up.x = 1.0f;
    else
        Up.z = 1.0f;
    const float fProj = fDot3(Up, pNormal);
    for (int k = 0; k < 3; ++k)
        Up[k] -= fProj * pNormal[k];
    Up.mfNormalize();

    float Right[3] = {Up.y * pNormal[2] - Up.z * pNormal[1], Up.z * pNormal[0] - Up.x * pNormal[2],
                      Up.x * pNormal[1] - Up.y * pNormal[0]};
    float Origin[3];
    for (int k = 0; k < 3; ++k)
    {
        Up[k] *= BASE_WINDING_SIZE;
        Right[k] *= BASE_WINDING_SIZE;
        Origin[k] = pNormal[k] * fDist;
    }

    SWinding* pWinding = mfAllocWinding(BASE_WINDING_ROOM);
    if (!pWinding)
        return nullptr;
    for (int k = 0; k < 3; ++k)
    {
        // The corners run clockwise seen from the front. For normal (0,0,1) and distance 16, Up is
        // +x and Right is -y, so they are (32768,32768,16), (32768,-32768,16), (-32768,-32768,16)
        // and (-32768,32768,16).
        pWinding->mPoints[0][k] = Origin[k] - Right[k] + Up[k];
        pWinding->mPoints[1][k] = Origin[k] + Right[k] + Up[k];
        pWinding->mPoints[2][k] = Origin[k] + Right[k] - Up[k];
        pWinding->mPoints[3][k] = Origin[k] - Right[k] - Up[k];
    }
    pWinding->mnNumPoints = 4;
    return pWinding;
}

// Keeps the part in front of the plane. The caller's winding is consumed: *ppWinding ends up as
// the same winding, a new one, or null when nothing is left or the clip fails.
void CCurvWorld::mfClipWinding(SWinding** ppWinding, const float* pNormal, float fDist,
                               float fEpsilon)
{
    SWinding* pIn = *ppWinding;
    const int nCount = pIn->mnNumPoints;
    if (nCount > MAX_POINTS_ON_WINDING)
    {
        fPatchFatal("CCurvWorld::mfClipWinding: MAX_POINTS_ON_WINDING");
        mfFreeWinding(pIn);
        *ppWinding = nullptr;
        return;
    }

    float Dists[MAX_POINTS_ON_WINDING + 1];
    int Sides[MAX_POINTS_ON_WINDING + 1];
    int nFront = 0, nBack = 0;
    for (int i = 0; i < nCount; ++i)
    {
        Dists[i] = fDot3(pIn->mPoints[i], pNormal) - fDist;
        if (Dists[i] > fEpsilon)
            Sides[i] = SIDE_FRONT, ++nFront;
        else if (Dists[i] < -fEpsilon)
            Sides[i] = SIDE_BACK, ++nBack;
        else
            Sides[i] = SIDE_ON;
    }
    // Repeating the first entry lets the last edge look at i + 1 without a wrap.
    Sides[nCount] = Sides[0];
    Dists[nCount] = Dists[0];

    // A winding lying wholly within the epsilon of the plane has no front point either and is
    // dropped.
    if (!nFront)
    {
        mfFreeWinding(pIn);
        *ppWinding = nullptr;
        return;
    }
    if (!nBack)
        return;

    // The estimate stays below the allocated room, so fAddPoint refuses a point before it could
    // write past the end.
    const int nEstimate = nCount + 4;
    CWindingHold Out(mfAllocWinding(nCount + 8));
    // A point that does not fit is reported and ends the clip.
    bool bFits = Out.mfGet() != nullptr;
    auto fAddPoint = [&](const float* pPoint) {
        if (Out->mnNumPoints >= nEstimate)
            fPatchFatal("CCurvWorld::mfClipWinding: points exceeded estimate");
        else if (Out->mnNumPoints >= MAX_POINTS_ON_WINDING)
            fPatchFatal("CCurvWorld::mfClipWinding: MAX_POINTS_ON_WINDING");
        else
        {
            float* pDest = Out->mPoints[Out->mnNumPoints++];
            for (int k = 0; k < 3; ++k)
                pDest[k] = pPoint[k];
            return;
        }
        bFits = false;
    };

    // An edge going from front to back adds its start and the crossing, one from back to front
    // only the crossing. A point on the plane is itself the cut, so its edges add no crossing.
    for (int i = 0; i < nCount && bFits; ++i)
    {
        const float* p1 = pIn->mPoints[i];
        if (Sides[i] == SIDE_ON)
        {
            fAddPoint(p1);
            continue;
        }
        if (Sides[i] == SIDE_FRONT)
            fAddPoint(p1);
        if (!bFits || Sides[i + 1] == SIDE_ON || Sides[i + 1] == Sides[i])
            continue;

        const float* p2 = pIn->mPoints[(i + 1) % nCount];
        // The ends lie on opposite sides, so the divisor cannot be zero: distances 3 and -1 give 3
        // / 4 = 0.75 of the way to p2.
        const float fT = Dists[i] / (Dists[i] - Dists[i + 1]);
        float Mid[3];
        for (int k = 0; k < 3; ++k)
        {
            // On an axial plane the coordinate is known exactly, so it is set directly to keep
            // rounding from moving the point off the plane.
            if (pNormal[k] == 1.0f)
                Mid[k] = fDist;
            else if (pNormal[k] == -1.0f)
                Mid[k] = -fDist;
            else
                Mid[k] = p1[k] + fT * (p2[k] - p1[k]);
        }
        fAddPoint(Mid);
    }

    // Freed only now because the loop reads its points. This also runs when the allocation failed
    // and the loop was skipped.
    mfFreeWinding(pIn);
    *ppWinding = bFits ? Out.mfRelease() : nullptr;
}
