// Portal and mirror surfaces: their grouping by plane and object, the nested
// views the backend renders for them, and the transforms through them; the
// outer view of a frame that they are mirrored from.
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/WorldSurface.h"

namespace
{
// A visibility origin just in front of the mirror, not on it.
constexpr float MIRROR_VIS_FRACTION = 0.499f;
// Screen extents this close to 0 are 0.
constexpr float PORTAL_EXTENT_SNAP = 0.001f;

float fDot(const float* pA, const float* pB) { return pA[0] * pB[0] + pA[1] * pB[1] + pA[2] * pB[2]; }

void fCross(const float* pA, const float* pB, float* pOut)
{
    pOut[0] = pA[1] * pB[2] - pA[2] * pB[1];
    pOut[1] = pA[2] * pB[0] - pA[0] * pB[2];
    pOut[2] = pA[0] * pB[1] - pA[1] * pB[0];
}

// Object-space vector carried into world space by the current object axes.
void fToWorld(const float* pVec, float* pOut)
{
    // Sums the axes weighted by the components, the reverse of the dot products in RotateForObject
    // when the axes are perpendicular and of unit length.
    for (int k = 0; k < 3; ++k)
        pOut[k] = pVec[0] * gObjAxes[0][k] + pVec[1] * gObjAxes[1][k] + pVec[2] * gObjAxes[2][k];
}

// The sort class is the topmost field of the key, so the shift alone isolates it.
int fSortClass(const SRendItem& Item) { return int(Item.mnSortKey >> RIK_SORT_SHIFT); }

int fItemObject(const SRendItem& Item)
{
    const int nObject = int((Item.mnSortKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK);
    // World items become -1, which mfGetPortalOrientation takes to mean that there is no object.
    return nObject == REND_ITEM_NO_OBJECT ? -1 : nObject;
}
}  // namespace

// Renders the nested views for the portal items at the head of the list and returns how many items
// it walked past, or 0 when portals are off or nested too deeply. pItems must already be sorted by
// key, because the walk stops at the first item beyond the portal class. Surfaces become
// candidates, candidates are grouped into entries by mfAddPortal, and each entry is given to
// mfRenderWarpZone.
int CRender3D::mfRenderPortals(SRendItem* pItems, int nCount)
{
    GUARDED_BEGIN
    if (r_NoPortals.mnValue || mnPortalLevel + 1 > MAX_PORTAL_DEPTH ||
        (!r_PortalsRecursive.mnValue && mpCurPortal))
        return 0;
    SPortalCandidate Candidates[MAX_PORTAL_CANDIDATES];
    int nCandidates = 0;
    int nWalked = 0;
    for (; nWalked < nCount && fSortClass(pItems[nWalked]) <= ESORT_Portal; ++nWalked)
    {
        CRendElement* pElement = pItems[nWalked].mpElement;
        // Items that are no polygons, or that find the candidate array full, are still counted as
        // walked, so they are not rendered as portals here.
        if (!pElement || pElement->mnType != ERE_Poly || nCandidates >= MAX_PORTAL_CANDIDATES)
            continue;
        SWorldSurface* pSurface = static_cast<CREPoly*>(pElement)->mpSurface;
        // While a portal's view is being rendered, surfaces on that portal's own plane are
        // skipped; otherwise the portal would open into itself again.
        if (!pSurface || (mpCurPortal && pSurface->mpPlane == mpCurPortal->mpPlane))
            continue;
        Candidates[nCandidates++] = {pSurface, fItemObject(pItems[nWalked])};
    }
    if (!nCandidates)
        return nWalked;

    // The nested views occlude their objects again: the frame's sun (its
    // position and light direction, read after the view by the sun flares
    // and the lighting) and the view's own entity are the outer view's.
    SRenderView Saved = gCurView;
    float SavedSun[3], SavedLightVector[3];
    std::memcpy(SavedSun, gSunOrigin, sizeof(SavedSun));
    std::memcpy(SavedLightVector, gLightVector, sizeof(SavedLightVector));
    CCObject* pSavedOwnObject = gOwnViewObject;
    SPortal Entries[MAX_PORTALS];
    int nEntries = 0;
    for (int i = 0; i < nCandidates; ++i)
        mfAddPortal(Candidates[i], &nEntries, Entries);
    mnPortalsMet += nEntries;
    // Raised around the nested views so that a mfRenderPortals call inside them sees the greater
    // depth and stops at MAX_PORTAL_DEPTH.
    ++mnPortalLevel;
    // All entries are counted as pending before the first is rendered; one that mfRenderWarpZone
    // turns down is taken off again below.
    mnPortalsPending += nEntries;
    // Saved is passed along rather than gCurView, since a nested view may have replaced the latter
    // by the time the next entry is reached.
    for (int i = 0; i < nEntries; ++i)
        if (!mfRenderWarpZone(&Entries[i], &Saved))
            --mnPortalsPending;
    --mnPortalLevel;
    gCurView = Saved;
    std::memcpy(gSunOrigin, SavedSun, sizeof(SavedSun));
    std::memcpy(gLightVector, SavedLightVector, sizeof(SavedLightVector));
    gOwnViewObject = pSavedOwnObject;
    return nWalked;
    GUARDED_END("CRender3D::mfRenderPortals")
}

// Surfaces that share a plane and an object need only one nested view, so they are collected in
// one entry. *pnEntries must start at 0; the entries themselves need no clearing beforehand.
void CRender3D::mfAddPortal(const SPortalCandidate& Candidate, int* pnEntries, SPortal* pEntries)
{
    SPlane* pPlane = Candidate.mpSurface->mpPlane;
    SPortal* pEntry = nullptr;
    // Planes are matched by address. The object counts too, because one plane carried by two
    // objects lies in two places in the world.
    for (int i = 0; i < *pnEntries && !pEntry; ++i)
        if (pEntries[i].mpPlane == pPlane && pEntries[i].mnObject == Candidate.mnObject)
            pEntry = &pEntries[i];
    if (!pEntry)
    {
        // With the entry array full, a candidate with a new plane is dropped; those that match an
        // existing entry still get in.
        if (*pnEntries >= MAX_PORTALS)
            return;
        pEntry = &pEntries[(*pnEntries)++];
        // Sets the surface count to 0, which the append below relies on.
        std::memset(pEntry, 0, sizeof(*pEntry));
        pEntry->mpPlane = pPlane;
        pEntry->mnObject = Candidate.mnObject;
    }
    // Surfaces beyond the capacity are dropped, but the portal still has its view through the
    // earlier ones.
    if (pEntry->mnNumSurfaces >= MAX_PORTAL_SURFACES)
        return;
    pEntry->mpSurfaces[pEntry->mnNumSurfaces++] = Candidate.mpSurface;
}

// Finds two frames, one on the portal surface and one at the camera, which MirrorPoint and
// MirrorVector then map onto each other. An object flagged COF_PORTALCAMERA supplies its own
// camera; otherwise the surface is a mirror and the camera frame is its reflection. *pbMirror
// tells which case was taken, and pVisOrigin receives the point from which leaves are marked.
int CRender3D::mfGetPortalOrientation(CRendElement* pElement, int nObject, SOrientation* pSurface,
                                      SOrientation* pCamera, float* pVisOrigin, int* pbMirror)
{
    GUARDED_BEGIN
    SPlane Plane = {};
    pElement->mfGetPlane(&Plane);
    float N[3] = {Plane.mNormal.x, Plane.mNormal.y, Plane.mNormal.z};
    float fD = Plane.mfDist;
    // A number out of range is treated like -1: the plane is taken to be in world space already.
    CCObject* pObject = nObject >= 0 && nObject < gRBNumObjects ? gRBObjects[nObject] : nullptr;
    if (pObject)
    {
        // Sets gObjAxes and gObjOrigin, which fToWorld and the loop below read. It also replaces
        // the model-view matrix and the object-space eye.
        RotateForObject(pObject->mOrigin, pObject->mAxes);
        // The plane's point nearest the object's origin, carried with it.
        const float Local[3] = {N[0] * fD, N[1] * fD, N[2] * fD};
        float Point[3];
        fToWorld(Local, Point);
        // N is overwritten here, so Local had to be worked out from the old normal first.
        fToWorld(Plane.mNormal, N);
        for (int k = 0; k < 3; ++k)
            Point[k] += gObjOrigin[k];
        // The distance changes with the object's position. For a plane x = 10 on an unrotated
        // object at (100, 0, 0), Point is (110, 0, 0) and fD becomes 110.
        fD = fDot(N, Point);
    }
    std::memcpy(pSurface->mAxes[0], N, sizeof(N));
    // The other two axes may point anywhere within the plane, as long as the camera frame is built
    // to match.
    MakePerpendicular(pSurface->mAxes[1], N);
    fCross(pSurface->mAxes[0], pSurface->mAxes[1], pSurface->mAxes[2]);

    if (pObject && (pObject->mnFlags & COF_PORTALCAMERA))
    {
        const float* pO = pObject->mOrigin;
        // Distance along the normal from the object's origin to the plane; adding it drops that
        // origin perpendicularly onto the surface.
        const float fToPlane = fD - fDot(N, pO);
        for (int k = 0; k < 3; ++k)
        {
            pVisOrigin[k] = pObject->mSourcePoint[k];
            pSurface->mOrigin[k] = pO[k] + fToPlane * N[k];
            pCamera->mOrigin[k] = pObject->mSourcePoint[k];
        }
        float Right[3];
        AnglesToAxes(pObject->mCameraAngles, pCamera->mAxes[0], Right, pCamera->mAxes[2]);
        // The second axis of a frame points left, while AnglesToAxes delivers right.
        for (int k = 0; k < 3; ++k)
            pCamera->mAxes[1][k] = -Right[k];
        if (pObject->mnPortalRotation)
        {
            float Turned[3];
            RotateAroundAxis(Turned, pCamera->mAxes[0], pCamera->mAxes[1],
                             float(pObject->mnPortalRotation) * gTime);
            std::memcpy(pCamera->mAxes[1], Turned, sizeof(Turned));
        }
        *pbMirror = 0;
        return 1;
    }

    const float* pV = gCurView.mOrigin;
    // Signed distance of the eye from the mirror, positive on the side the normal points to.
    const float fSide = fDot(N, pV) - fD;
    for (int k = 0; k < 3; ++k)
    {
        // Both frames share the same origin and differ only in the sign of the first axis, which
        // makes the mapping between them a reflection: with N = (1, 0, 0), an offset of (5, 2, 0)
        // becomes (-5, 2, 0).
        pSurface->mOrigin[k] = fD * N[k];
        pCamera->mOrigin[k] = fD * N[k];
        pCamera->mAxes[0][k] = -N[k];
        pCamera->mAxes[1][k] = pSurface->mAxes[1][k];
        pCamera->mAxes[2][k] = pSurface->mAxes[2][k];
        const float fReflected = pV[k] - 2.0f * fSide * N[k];
        // Goes almost half way towards the reflected eye, which is almost onto the plane. An eye
        // 10 units in front has its reflection at -10, and the result lies at 10 - 0.499 * 20 =
        // 0.02, still on the eye's side.
        pVisOrigin[k] = pV[k] + MIRROR_VIS_FRACTION * (fReflected - pV[k]);
    }
    *pbMirror = 1;
    return 1;
    GUARDED_END("CRender3D::mfGetPortalOrientation")
}

// Takes the point relative to the surface frame, maps that offset as a vector and sets it down at
// the camera's origin.
void MirrorPoint(const float* pPoint, const SOrientation* pSurface, const SOrientation* pCamera,
                 float* pOut)
{
    const float D[3] = {pPoint[0] - pSurface->mOrigin[0], pPoint[1] - pSurface->mOrigin[1],
                        pPoint[2] - pSurface->mOrigin[2]};
    MirrorVector(D, pSurface, pCamera, pOut);
    for (int k = 0; k < 3; ++k)
        pOut[k] += pCamera->mOrigin[k];
}

// Measures the vector along the three surface axes and rebuilds it with the same amounts along the
// camera axes. Lengths are kept only if both frames have perpendicular unit axes.
void MirrorVector(const float* pVector, const SOrientation* pSurface,
                  const SOrientation* pCamera, float* pOut)
{
    // Collected in a local array, so pOut may be the same array as pVector.
    float Out[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const float fAlong = fDot(pVector, pSurface->mAxes[i]);
        for (int k = 0; k < 3; ++k)
            Out[k] += fAlong * pCamera->mAxes[i][k];
    }
    std::memcpy(pOut, Out, sizeof(Out));
}

void CRender3D::mfMakeFrameView(SRenderView* pView)
{
    // Leaves the portal and mirror flags at 0, which marks this as the outer view.
    std::memset(pView, 0, sizeof(*pView));
    float Right[3];
    std::memcpy(pView->mOrigin, gViewDef.mOrigin, sizeof(pView->mOrigin));
    // In the outer view leaves are marked from the eye itself; only a portal view moves this point
    // away from it.
    std::memcpy(pView->mVisOrigin, gViewDef.mOrigin, sizeof(pView->mVisOrigin));
    AnglesToAxes(gViewDef.mAngles, pView->mForward, Right, pView->mUp);
    for (int i = 0; i < 3; ++i)
        pView->mLeft[i] = -Right[i];
    // The host counts y from the top, the viewport from the bottom. On a screen 768 high, y = 100
    // with height 400 gives 768 - 100 - 400 = 268.
    const int16_t Rect[4] = {static_cast<int16_t>(gViewDef.mnX),
                             static_cast<int16_t>(mnScreenHeight - gViewDef.mnY - gViewDef.mnHeight),
                             static_cast<int16_t>(gViewDef.mnWidth), static_cast<int16_t>(gViewDef.mnHeight)};
    std::memcpy(pView->mViewport, Rect, sizeof(Rect));
    std::memcpy(pView->mClipRect, Rect, sizeof(Rect));
}

// Derives a nested view from the outer one in Saved. It returns 0 for a portal without surfaces or
// without a screen rectangle, and then *pView has not been touched.
int CRender3D::mfMakePortalView(SPortal* pPortal, const SRenderView& Saved, SRenderView* pView)
{
    GUARDED_BEGIN
    if (!pPortal || pPortal->mnNumSurfaces <= 0 || !pPortal->mpSurfaces[0])
        return 0;
    int Rect[4] = {};
    if (!mfGetScreenRect(pPortal, &Rect[0], &Rect[1], &Rect[2], &Rect[3], pPortal->mCorners))
        return 0;
    *pView = Saved;
    // Lets mfOccludeObjects treat the viewer's own entity as an ordinary object.
    pView->mbPortal = 1;
    SOrientation Surface, Camera;
    // The first surface can speak for the rest, because mfAddPortal groups by plane and object.
    if (!mfGetPortalOrientation(pPortal->mpSurfaces[0]->mpElement, pPortal->mnObject, &Surface, &Camera,
                                pView->mVisOrigin, &pView->mbMirror))
        return 0;
    MirrorPoint(Saved.mOrigin, &Surface, &Camera, pView->mOrigin);
    // The clip plane passes through the camera's origin. For a mirror the first camera axis is -N,
    // so the clip normal is N and its distance fD: the mirror plane itself.
    for (int i = 0; i < 3; ++i)
        pView->mClipNormal[i] = -Camera.mAxes[0][i];
    pView->mfClipDist = Camera.mOrigin[0] * pView->mClipNormal[0] + Camera.mOrigin[1] * pView->mClipNormal[1] +
                        Camera.mOrigin[2] * pView->mClipNormal[2];
    MirrorVector(Saved.mForward, &Surface, &Camera, pView->mForward);
    MirrorVector(Saved.mLeft, &Surface, &Camera, pView->mLeft);
    MirrorVector(Saved.mUp, &Surface, &Camera, pView->mUp);
    // Only the clip rectangle shrinks to the portal; the viewport stays that of the outer view, so
    // both project to the same pixels.
    for (int i = 0; i < 4; ++i)
        pView->mClipRect[i] = static_cast<int16_t>(Rect[i]);
    return 1;
    GUARDED_END("CRender3D::mfMakePortalView")
}

int fPortalSurfaceCount(const SPortal* pPortal)
{
    return pPortal->mnNumSurfaces < MAX_PORTAL_SURFACES ? pPortal->mnNumSurfaces : MAX_PORTAL_SURFACES;
}

// Lists the distinct effectors of the portal's surfaces in order of first appearance. pGroups
// needs room for MAX_PORTAL_GROUPS entries; further effectors are dropped.
int fPortalEffectorGroups(const SPortal* pPortal, SEffector** pGroups)
{
    int nGroups = 0;
    const int nSurfaces = fPortalSurfaceCount(pPortal);
    for (int s = 0; s < nSurfaces; ++s)
    {
        SEffector* pEffector = pPortal->mpSurfaces[s] ? pPortal->mpSurfaces[s]->mpEffector : nullptr;
        // A missing effector counts as already known, which keeps null out of the list.
        bool bKnown = !pEffector;
        for (int g = 0; g < nGroups && !bKnown; ++g)
            bKnown = pGroups[g] == pEffector;
        if (!bKnown && nGroups < MAX_PORTAL_GROUPS)
            pGroups[nGroups++] = pEffector;
    }
    return nGroups;
}

// Draws the portal's surfaces of one effector with pfRender in place of that effector's own render
// routine.
void CRender3D::mfDrawPortalGroup(const SPortal* pPortal, SEffector* pEffector, TfRenderRoutine pfRender)
{
    mfRB_BeginEffector(pEffector, nullptr);
    const TfRenderRoutine pfOwn = pEffector->mpfRender;
    // The effector is shared, so its own routine is put back at the end. The replacement stays in
    // place until mfRB_End has returned.
    pEffector->mpfRender = pfRender;
    for (int s = fPortalSurfaceCount(pPortal) - 1; s >= 0; --s)
    {
        SWorldSurface* pSurface = pPortal->mpSurfaces[s];
        if (pSurface && pSurface->mpEffector == pEffector && pSurface->mpElement)
            pSurface->mpElement->mfDraw();
    }
    mfRB_End();
    pEffector->mpfRender = pfOwn;
}

// Builds the plane through pNear that faces pFar. Near (0, 0, 10) and far (0, 0, 20) give normal
// (0, 0, 1) and distance 10; equal points give a zero normal and distance 0.
void fPortalCornerPlane(const float* pNear, const float* pFar, SPlane* pPlane)
{
    float n[3] = {pFar[0] - pNear[0], pFar[1] - pNear[1], pFar[2] - pNear[2]};
    const float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (fLength != 0.0f)
        for (float& f : n)
            f /= fLength;
    pPlane->mNormal.x = n[0];
    pPlane->mNormal.y = n[1];
    pPlane->mNormal.z = n[2];
    pPlane->mfDist = pNear[0] * n[0] + pNear[1] * n[1] + pNear[2] * n[2];
    pPlane->mnType = 5;
    // One bit per axis, set for a negative component: (-0.6, 0, 0.8) gives 1. fBoxSide uses these
    // bits to choose box corners, so they must match the normal.
    pPlane->mnSignBits = static_cast<uint8_t>((n[0] < 0.0f) | (n[1] < 0.0f) << 1 | (n[2] < 0.0f) << 2);
}

int fPortalScreenRect(float fMinX, float fMaxX, float fMinY, float fMaxY, int* pX, int* pY, int* pWidth,
                      int* pHeight, float* pCorners)
{
    // Without the snap, a rounding error such as -0.0004 would be floored to -1 and the whole
    // rectangle rejected by the test at the end.
    const auto fSnap = [](float f) { return std::fabs(f) < PORTAL_EXTENT_SNAP ? 0.0f : f; };
    const float x0 = fSnap(fMinX), x1 = fSnap(fMaxX), y0 = fSnap(fMinY), y1 = fSnap(fMaxY);
    // Corners run around the rectangle and keep their fractions; only the integer results are
    // rounded.
    const float Corners[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    if (pCorners)
        std::memcpy(pCorners, Corners, sizeof Corners);
    // Rounds outwards so that partly covered pixels belong to the rectangle: 10.3 to 20.2 gives x
    // = 10 and width 21 - 10 = 11.
    const int x = static_cast<int>(std::floor(x0)), y = static_cast<int>(std::floor(y0));
    const int w = static_cast<int>(std::ceil(x1)) - x, h = static_cast<int>(std::ceil(y1)) - y;
    *pX = x;
    *pY = y;
    *pWidth = w;
    *pHeight = h;
    // The outputs are written even when this is 0, so callers have to check the result before
    // using them.
    return x >= 0 && y >= 0 && w > 0 && h > 0;
}
