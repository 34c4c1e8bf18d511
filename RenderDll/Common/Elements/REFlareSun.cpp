/*
 * Tests whether the sun can be seen from the current view and lays out a set's flares in world
 * space. Both functions read gCurView and gSunOrigin, so these must be set for the view
 * beforehand.
 */
#include <cmath>
#include <cstring>

#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/View/RenderView.h"

namespace
{
constexpr int SUN_TRACE_MASK = 0x119;
constexpr float SUN_PLANE_DISTANCE = 5.0f;
}  // namespace

bool fSunInSight()
{
    const float Zero[3] = {0, 0, 0};
    STraceResult Trace;
    std::memset(&Trace, 0, sizeof(Trace));
    const STraceResult* pTrace =
        gHost.mpfTrace(&Trace, gCurView.mOrigin, Zero, Zero, gSunOrigin, gOwnViewObject, SUN_TRACE_MASK);
    // A null return falls back to the local record. If that was left zeroed, it reads as blocked:
    // fraction 0 and no surface.
    if (!pTrace)
        pTrace = &Trace;
    const SHostSurface* pHit = static_cast<const SHostSurface*>(pTrace->mpSurface);
    return pTrace->mfFraction >= 0.99f || (pHit && (pHit->mnSurfFlags & HSURF_SKY));
}

bool fPlaceSunFlares(SFlareSet* pSet)
{
    float D[3];
    for (int i = 0; i < 3; ++i)
        D[i] = gSunOrigin[i] - gCurView.mOrigin[i];
    const float fLength = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    // A sun exactly at the eye leaves D zero, so the angle test below rejects it.
    if (fLength != 0.0f)
        for (float& f : D)
            f /= fLength;
    const float* F = gCurView.mForward;
    const float c = D[0] * F[0] + D[1] * F[1] + D[2] * F[2];
    // This limit also keeps the division by c bounded: the factor 5 / c stays below 25.
    if (c <= 0.2f)
        return false;
    // S is the sun's point on the plane and V leads from it to the view centre. Location 0 is
    // therefore the sun, 1 the centre, and 2 the mirrored point.
    float S[3], V[3];
    for (int i = 0; i < 3; ++i)
    {
        S[i] = gCurView.mOrigin[i] + D[i] * (SUN_PLANE_DISTANCE / c);
        V[i] = gCurView.mOrigin[i] + F[i] * SUN_PLANE_DISTANCE - S[i];
    }
    const int nFlares = pSet->mnNumFlares < 0 ? 0 : pSet->mnNumFlares;
    for (int n = 0; n < nFlares; ++n)
    {
        SFlare& Flare = pSet->mpFlares[n];
        for (int i = 0; i < 3; ++i)
            Flare.mScratch[i] = S[i] + V[i] * Flare.mfLocation;
        Flare.mScratch[3] = Flare.mfScale * SUN_PLANE_DISTANCE;
    }
    return true;
}
