/*
 * Tests boxes and spheres against the planes in gFrustum, giving up at the first plane that has
 * the whole volume behind it. A volume outside near a corner, yet behind no single plane,
 * therefore still counts as visible.
 */
#include "RenderDll/Common/FrustumCull.h"

#include "RenderDll/Common/RenderVars.h"

SPlane gFrustum[4];

int CullBox(const float* pMins, const float* pMaxs)
{
    if (r_NoCull.mnValue)
        return 0;
    for (const SPlane& Plane : gFrustum)
    {
        // The corner farthest along the normal.
        float d = 0.0f;
        for (int a = 0; a < 3; ++a)
            d += Plane.mNormal[a] * (Plane.mNormal[a] < 0.0f ? pMins[a] : pMaxs[a]);
        if (d < Plane.mfDist)
            return 1;
    }
    return 0;
}

int CullSphere(const float* pCentre, float fRadius)
{
    if (r_NoCull.mnValue)
        return 1;
    bool bCrossing = false;
    for (const SPlane& Plane : gFrustum)
    {
        const float d = Plane.mNormal[0] * pCentre[0] + Plane.mNormal[1] * pCentre[1] +
                        Plane.mNormal[2] * pCentre[2] - Plane.mfDist;
        if (d < -fRadius)
            return 2;
        // No early return: a later plane may still reject the sphere.
        if (d <= fRadius)
            bCrossing = true;
    }
    return bCrossing ? 1 : 0;
}
