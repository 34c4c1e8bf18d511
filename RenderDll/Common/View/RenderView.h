// The view: what the front end knows of the 3D view being rendered, the
// view's own object and light lists, the cull tests, the object transforms
// and the portal records. Both backends drive one view the same way:
//
//   slot 19 (mfRenderFrame):
//     copy the host's SViewDef into gViewDef
//     gRenderer->mfResetFrameCounters()          frame start: lists and counters
//     fill an SRenderView and render it:
//       gCurView = the view (also gMainView outside portal views)
//       gSurfVisFrame += 1
//       RotateForObject(world origin 0, identity)  world as the current object,
//         then keep gCurTransform as gCurView.mTransform
//       gRenderer->mfSetupFrustum()
//       gRenderer->mfOccludeScene()               fills gRendItems
//       SortRendItems(...); n = gRenderer->mfRenderPortals(items, count)
//         (nested views come back through slot 80 with gCurView saved/restored)
//       per item: RotateForObject / mfLightForPoint / TransformDLights[Identity]
//       glows: gViewLights[0 .. gNumViewLights - 1]
//     gRenderer->mfCalcViewLightLevel()
//     frame end: gRenderer->mfDrawViewBorder()
//     write gViewDef.mnFlags and gVisFrame back into the host's record
#pragma once

#include <cstdint>

#include "Core/HostRecords.h"
#include "Core/ScriptText.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

struct SWorldSurface;

// One rendered view. Axes are forward, left (the negated right axis) and up;
// rectangles are {x, y, width, height} with y counted from the bottom.
struct SRenderView
{
    float mOrigin[3];
    float mForward[3];
    float mLeft[3];
    float mUp[3];
    SObjectTransform mTransform;       // the world's: its model-view is the view matrix
    float mVisOrigin[3];               // where visibility is computed from
    int32_t mbPortal;                  // a portal or mirror view
    int32_t mbMirror;                  // reflected: the cull order reverses
    float mClipNormal[3];              // the portal's plane
    float mfClipDist;
    int16_t mViewport[4];
    int16_t mClipRect[4];
    float mProjection[16];
    SPlane mFrustum[4];                // gFrustum while the view is current
};

// The view being rendered, and the last one that was not a portal view.
extern SRenderView gCurView;
extern SRenderView gMainView;
// gCurView's frustum: planes 0 and 1 from the horizontal field of view, 2 and
// 3 from the vertical one.
extern SPlane (&gFrustum)[4];
// Views rendered since the library loaded (main and portal views).
extern int gNumViews;

// Raised when the leaf marks are rebuilt; leaves and nodes carry the value
// of the pass that marked them. Written back as the view's counter.
extern int gVisFrame;
// Raised by the backend once per view; a surface carries the value of the
// last view that considered it.
extern int gSurfVisFrame;

// The view's objects: the host's first, then those the driver adds during
// the frame (motion-model parts, flares). A render-item key cannot name
// more than MAX_VIEW_OBJECTS (index 1023 means none).
constexpr int MAX_VIEW_OBJECTS = 1023;
extern CCObject* gRBObjects[MAX_VIEW_OBJECTS];
extern int gRBNumObjects;
// The host's objects among them, taken at frame start; only these are asked
// for their models.
extern int gNumHostObjects;
// Appends an object the driver made; its index, or -1 when the list is full
// (nothing may then be queued for it).
int fAddViewObject(CCObject* pObject);
// The object whose model is occluding, its index.
extern int gRBCurObjectIndex;
// The view's own entity, remembered for the host's traces; null for none.
extern CCObject* gOwnViewObject;

// The world direction of the specular light (unit length), set by the
// backend at each frame start and by sun objects; and the sun's position.
extern float gLightVector[3];
extern float gSunOrigin[3];
// The diffuse light direction in world space (unit length or zero) of the
// last CRender3D::mfLightForPoint.
extern float gDiffuseLightWorld[3];

// The sky colour; (0.8, 0.7, 0.4, 1.0) when the library loads, replaced by
// r_SkyColor at each lock that finds the variable changed.
extern SColorRGBA gSkyColor;

// The time-stamp counter, and the whole milliseconds since a reading, for
// the timing lines of the driver log.
uint64_t fReadTimeStamp();
int fElapsedMs(uint64_t nStart);
// The time-stamp counter in whole milliseconds while the log is open, else 0.
int fLogTimeMs(int bLogOpen);

// Cull tests against gFrustum. CullBox: 1 when the box lies entirely behind
// one plane (0 with r_NoCull). CullSphere and CullOrientedBox: 0 inside, 1
// crossing, 2 outside (1 with r_NoCull); the oriented box is given in the
// current object's space as mins then maxs.
enum
{
    CULL_INSIDE = 0,
    CULL_CROSSING = 1,
    CULL_OUTSIDE = 2,
};
int CullBox(const float* pMins, const float* pMaxs);
int CullSphere(const float* pCentre, float fRadius);
int CullOrientedBox(const float* pBounds);

// Projection of a point for the flare test: eye = M (p, 1), clip = P eye,
// with column-major matrices. ClipToScreen: normalized x, y and depth, and
// the screen point in viewport pixels (no offset, no flip). The second
// argument is not used.
void ProjectPoint(const float* pPoint, const float* pModelView, const float* pProjection,
                  float* pEye, float* pClip);
void ClipToScreen(const float* pClip, const float* pUnused, float* pNormalized, float* pScreen);

// The current object: origin and axes (rows) in world space. Sets the
// object-space state (gCurTransform, gViewOrigin, the light directions and
// the model-view matrix = gCurView's view matrix times the object matrix).
void RotateForObject(const float* pOrigin, const float (*pAxes)[3]);
// Carries the view's lights into the current object's space
// (gNumActiveDLights); the Identity form copies the world origins.
void TransformDLights();
void TransformDLightsIdentity();

// A portal group of one plane and one object, built by mfRenderPortals and
// handed to the backend's slots 79, 0 and 80.
constexpr int MAX_PORTALS = 8;
constexpr int MAX_PORTAL_SURFACES = 128;
constexpr int MAX_PORTAL_CANDIDATES = 1024;
constexpr int MAX_PORTAL_DEPTH = 3;

struct SPortal
{
    SPlane* mpPlane;  // the world plane its surfaces share
    int32_t mnNumSurfaces;
    SWorldSurface* mpSurfaces[MAX_PORTAL_SURFACES];
    int32_t mnObject;         // -1 for world surfaces
    float mCorners[8];        // x, y of each screen corner, written by slot 79
};

// The effectors a portal's surfaces are drawn with over its nested view.
constexpr int MAX_PORTAL_GROUPS = 8;
// The portal's surfaces in use (at most MAX_PORTAL_SURFACES).
int fPortalSurfaceCount(const SPortal* pPortal);
// The effectors of the portal's surfaces in first-seen order, at most
// MAX_PORTAL_GROUPS (further effectors are left out); gives their count.
int fPortalEffectorGroups(const SPortal* pPortal, SEffector** pGroups);
// The portal's surfaces over its nested view (slot 80), a batch per effector
// of fPortalEffectorGroups (surfaces of further effectors are not drawn),
// each through pfRender (CRender3D::mfDrawPortalGroup). bGoOn, asked before
// each batch, ends the drawing when it answers false.
template <class TRenderer, class TGoOn>
void fDrawPortalSurfaces(TRenderer& Renderer, const SPortal* pPortal, TfRenderRoutine pfRender, TGoOn bGoOn)
{
    SEffector* Groups[MAX_PORTAL_GROUPS] = {};
    const int nGroups = fPortalEffectorGroups(pPortal, Groups);
    for (int g = 0; g < nGroups && bGoOn(); ++g)
        Renderer.mfDrawPortalGroup(pPortal, Groups[g], pfRender);
}

// The nested view behind a portal (slot 80): 0 when the portal gives none
// (CRender3D::mfMakePortalView); else the view rendered by the backend's
// mfRenderView with the portal current, between the log's portal lines, then
// gCurView the saved view again, and 1.
template <class TRenderer>
int fRenderPortalView(TRenderer& Renderer, SPortal* pPortal, const SRenderView& Saved)
{
    SRenderView View;
    if (!Renderer.mfMakePortalView(pPortal, Saved, &View))
        return 0;
    Renderer.mfLogPrintf("    ********** Start Render Portal **********\n");
    Renderer.mpCurPortal = pPortal;
    Renderer.mfRenderView(&View);
    Renderer.mfLogPrintf("    ********** End Render Portal **********\n");
    gCurView = Saved;
    return 1;
}

// A clip plane of a portal view (slot 0) through the near and far points of
// one of the portal's screen corners: the normal is far - near made unit
// length (kept as it is when zero), the distance near . normal, type 5.
void fPortalCornerPlane(const float* pNear, const float* pFar, SPlane* pPlane);
// The screen rectangle of a portal (slot 79) from the extents its surfaces
// reached: extents within 0.001 of 0 become 0; the corners (x, y pairs:
// min min, min max, max max, max min) go to pCorners unless it is null, and
// the whole pixels covering them to the rectangle. 1 when that rectangle
// lies at or right of and above 0 and is not empty, else 0.
int fPortalScreenRect(float fMinX, float fMaxX, float fMinY, float fMaxY, int* pX, int* pY, int* pWidth,
                      int* pHeight, float* pCorners);

// A candidate surface of mfAddPortal.
struct SPortalCandidate
{
    SWorldSurface* mpSurface;
    int32_t mnObject;
};

// Origin, then three axes; the surface orientation's first axis is the
// portal's plane normal.
struct SOrientation
{
    float mOrigin[3];
    float mAxes[3][3];
};

// Through a portal: out = C.origin + sum over i of ((p - S.origin) . S.axis[i]) C.axis[i];
// vectors without the origins.
void MirrorPoint(const float* pPoint, const SOrientation* pSurface, const SOrientation* pCamera,
                 float* pOut);
void MirrorVector(const float* pVector, const SOrientation* pSurface,
                  const SOrientation* pCamera, float* pOut);
