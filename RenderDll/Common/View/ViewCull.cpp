// The frustum of a view and the cull tests against it.
#include <cstdint>

#include "Core/Guard.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"

namespace
{
// The frustum planes are not axial.
constexpr uint8_t FRUSTUM_PLANE_TYPE = 5;

float fDot(const float* pA, const float* pB) { return pA[0] * pB[0] + pA[1] * pB[1] + pA[2] * pB[2]; }

// The normal is the view direction turned about the axis, so it points into the view; the plane
// passes through the view origin. The sign bits come last because they depend on the finished
// normal.
void fSetFrustumPlane(SPlane& Plane, const float* pAxis, float fDegrees)
{
    RotateAroundAxis(Plane.mNormal, pAxis, gCurView.mForward, fDegrees);
    Plane.mfDist = fDot(Plane.mNormal, gCurView.mOrigin);
    Plane.mnType = FRUSTUM_PLANE_TYPE;
    PlaneSignBits(&Plane);
}
}  // namespace

void CRender3D::mfSetupFrustum()
{
    GUARDED_BEGIN
    if (gCurView.mbPortal && r_PortalsClip.mnValue)
    {
        // The portal's own planes replace those of the field of view; with r_PortalsClip off a
        // portal view gets the ordinary ones below.
        mfSetupPortalFrustum(mpCurPortal);
        return;
    }
    // Whole degrees: a field of view of 75 turns the planes by 52.
    const float fA = float(int(180.0f - gViewDef.mfFovX) / 2);
    // Rounding the turn down only widens the frustum: 52 degrees instead of 52.5 opens the half
    // angle from 37.5 to 38, so nothing at the edge is lost.
    const float fB = float(int(180.0f - gViewDef.mfFovY) / 2);
    const float Right[3] = {-gCurView.mLeft[0], -gCurView.mLeft[1], -gCurView.mLeft[2]};
    fSetFrustumPlane(gFrustum[0], gCurView.mUp, fA);
    fSetFrustumPlane(gFrustum[1], gCurView.mUp, -fA);
    fSetFrustumPlane(gFrustum[2], Right, fB);
    fSetFrustumPlane(gFrustum[3], Right, -fB);
    GUARDED_END("CRender3D::mfSetupFrustum")
}

// Each plane is tested alone, so a box outside near a frustum corner, but not wholly behind one
// plane, still gives 0.
int CullBox(const float* pMins, const float* pMaxs)
{
    if (r_NoCull.mnValue)
        return 0;
    for (const SPlane& Plane : gFrustum)
        if (BoxPlaneSide(pMins, pMaxs, &Plane) == BOX_BACK)
            return 1;
    return 0;
}

int CullSphere(const float* pCentre, float fRadius)
{
    if (r_NoCull.mnValue)
        return CULL_CROSSING;
    // A crossing does not end the loop, since a later plane may still reject the sphere. With
    // radius 10, a distance of -12 is outside, -10 to 10 crosses, and 12 is in front.
    bool bCrossing = false;
    for (const SPlane& Plane : gFrustum)
    {
        const float fD = fDot(Plane.mNormal, pCentre) - Plane.mfDist;
        if (fD < -fRadius)
            return CULL_OUTSIDE;
        if (fD <= fRadius)
            bCrossing = true;
    }
    return bCrossing ? CULL_CROSSING : CULL_INSIDE;
}

int CullOrientedBox(const float* pBounds)
{
    if (r_NoCull.mnValue)
        return CULL_CROSSING;
    const float* pMins = pBounds;
    const float* pMaxs = pBounds + 3;
    float Corners[8][3];
    // The bits of c pick the corner: 5 takes the largest x, the smallest y and the largest z. The
    // corners use gObjOrigin and gObjAxes, so the box's object must be the current one.
    for (int c = 0; c < 8; ++c)
    {
        const float fX = (c & 1) ? pMaxs[0] : pMins[0];
        const float fY = (c & 2) ? pMaxs[1] : pMins[1];
        const float fZ = c > 3 ? pMaxs[2] : pMins[2];
        for (int k = 0; k < 3; ++k)
            Corners[c][k] = gObjOrigin[k] + fX * gObjAxes[0][k] + fY * gObjAxes[1][k] +
                            fZ * gObjAxes[2][k];
    }
    bool bCrossing = false;
    for (const SPlane& Plane : gFrustum)
    {
        bool bFront = false;
        // bCrossing carries over from earlier planes; once it is set, one corner in front settles
        // a plane. A corner exactly on the plane counts as behind.
        for (int c = 0; c < 8 && !(bFront && bCrossing); ++c)
        {
            if (fDot(Plane.mNormal, Corners[c]) > Plane.mfDist)
                bFront = true;
            else
                bCrossing = true;
        }
        if (!bFront)
            return CULL_OUTSIDE;
    }
    return bCrossing ? CULL_CROSSING : CULL_INSIDE;
}

void ProjectPoint(const float* pPoint, const float* pModelView, const float* pProjection,
                  float* pEye, float* pClip)
{
    const float P[4] = {pPoint[0], pPoint[1], pPoint[2], 1.0f};
    // Column c, row r lies at 4 * c + r, so the translation is read from elements 12 to 14.
    for (int r = 0; r < 4; ++r)
        pEye[r] = P[0] * pModelView[r] + P[1] * pModelView[4 + r] + P[2] * pModelView[8 + r] +
                  P[3] * pModelView[12 + r];
    for (int r = 0; r < 4; ++r)
        pClip[r] = pEye[0] * pProjection[r] + pEye[1] * pProjection[4 + r] +
                   pEye[2] * pProjection[8 + r] + pEye[3] * pProjection[12 + r];
}

void ClipToScreen(const float* pClip, const float*, float* pNormalized, float* pScreen)
{
    const float fW = pClip[3];
    pNormalized[0] = pClip[0] / fW;
    pNormalized[1] = pClip[1] / fW;
    pNormalized[2] = (pClip[2] + fW) / (2.0f * fW + pClip[2]);
    // Adding 0.5 before the cut to int rounds to the nearest pixel: in a 640 wide viewport, a
    // normalized x of 0.5 gives 480.
    pScreen[0] = float(int((pNormalized[0] + 1.0f) * float(gCurView.mViewport[2]) * 0.5f + 0.5f));
    pScreen[1] = float(int((pNormalized[1] + 1.0f) * float(gCurView.mViewport[3]) * 0.5f + 0.5f));
    pScreen[2] = pNormalized[2];
}
