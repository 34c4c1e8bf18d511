// Portal screen rectangles (slot 79) and the clip planes of a portal view
// from its screen corners (slot 0).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "RenderDll/Corvane_dll/D3DPortals.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// Measures a portal on screen, narrows a view to its rectangle and draws its surfaces after the
// view behind it. mfGetScreenRect lets the device transform the portal's vertices and reads back
// their extents. fNarrowToPortalRect adapts viewport and projection together, and
// mfSetupPortalFrustum turns the screen corners into clip planes. mfRenderWarpZone runs the nested
// view, puts the outer viewport and projection back and then draws the portal. View set-up and
// drawing can release the device, so it is tested again after them.
constexpr int MAX_VB_VERTS = 256;
}  // namespace

// Maps a viewport point and a depth of 0 to 1 back through the inverse of model-view times
// projection, with points as row vectors. In a viewport 640 wide at X 0, x = 320 becomes 0 and x =
// 640 becomes 1; y is mapped the same way, without a flip. Returns 0 and leaves pOut alone when
// the result has no finite position.
int UnProject(float x, float y, float fDepth, const float* pModelView, const float* pProjection,
              const D3DVIEWPORT7& Viewport, float* pOut)
{
    const float In[4] = {2.0f * (x - static_cast<float>(Viewport.dwX)) / static_cast<float>(Viewport.dwWidth) - 1.0f,
                         2.0f * (y - static_cast<float>(Viewport.dwY)) / static_cast<float>(Viewport.dwHeight) - 1.0f,
                         2.0f * fDepth - 1.0f, 1.0f};
    float A[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float f = 0.0f;
            for (int k = 0; k < 4; ++k)
                f += pModelView[i * 4 + k] * pProjection[k * 4 + j];
            A[i * 4 + j] = f;
        }
    float Inverse[16];
    // Gives Inverse defined values even if InvertMatrix should write nothing.
    std::memcpy(Inverse, A, sizeof Inverse);
    InvertMatrix(A, Inverse);
    float Out[4];
    for (int j = 0; j < 4; ++j)
    {
        float f = 0.0f;
        for (int k = 0; k < 4; ++k)
            f += In[k] * Inverse[k * 4 + j];
        Out[j] = f;
    }
    if (Out[3] == 0.0f)
        return 0;
    for (int i = 0; i < 3; ++i)
        pOut[i] = Out[i] / Out[3];
    return 1;
}

namespace
{
#define D3DVB_MODULE "..\\..\\RenderDll/Corvane_dll/DriverD3D"

// Room for n vertices in the vertex buffer, after the last ones while they
// fit, else from vertex 0 of a discarded buffer; null after a reported
// failure. *pFirst is the first vertex given.
D3DLVERTEX* fReserve(SVertexBuffer& VB, int n, int* pFirst)
{
    // n must not exceed VB_NUM_VERTS, since the discard path does not test it; mfGetScreenRect
    // cuts its surfaces to that size.
    const bool bAppend = VB.VertPos + n <= VB_NUM_VERTS;
    *pFirst = bAppend ? VB.VertPos : 0;
    // Appending promises the device that vertices it may still be reading stay untouched, so it
    // need not wait. Discarding lets it hand out other memory for the same purpose.
    HRESULT nResult = VB.VertexBuffer7->Lock(bAppend ? DDLOCK_NOOVERWRITE : DDLOCK_DISCARDCONTENTS, &VB.Verts7, nullptr);
    if (FAILED(nResult))
    {
        fAssertReport(bAppend ? "!FAILED(VertexBuffer7->Lock(DDLOCK_NOOVERWRITE,(void**)&Verts7,NULL))"
                              : "!FAILED(VertexBuffer7->Lock(DDLOCK_DISCARDCONTENTS,(void**)&Verts7,NULL))",
                      D3DVB_MODULE, bAppend ? 257 : 263);
        return nullptr;
    }
    // Moves on only after a successful lock, so a failure uses up no room.
    VB.VertPos = *pFirst + n;
    return static_cast<D3DLVERTEX*>(VB.Verts7) + *pFirst;
}
}  // namespace

// Nothing is drawn: the vertices are only transformed, and the device gathers their extents over
// all surfaces of the portal. The view transform is left at the one mfPortalObjectView set.
int CRender3DD3D::mfGetScreenRect(SPortal* pPortal, int* pX, int* pY, int* pWidth, int* pHeight, float* pCorners)
{
    GUARDED_BEGIN
    mfSetupView(1);
    // A failure of the view set-up released every device object.
    IDirect3DDevice7* pDevice = mDirect3DDevice7;
    if (!pDevice || !mVB.VertexBuffer7 || !mTransformVertexBuffer7)
        return 0;
    // The vertices are in the space of the portal's object, so its transform has to be set before
    // they are processed.
    mfPortalObjectView(pPortal);

    pDevice->SetRenderState(D3DRENDERSTATE_EXTENTS, TRUE);
    D3DCLIPSTATUS Clip = {};
    Clip.dwFlags = D3DCLIPSTATUS_EXTENTS2;
    // Sets the clip status before the first vertices, so that extents of earlier work do not
    // count.
    gLastResult = pDevice->SetClipStatus(&Clip);
    if (FAILED(gLastResult))
    {
        mfError("SetClipStatus failed\n", gLastResult);
        return 0;
    }
    const int nSurfaces = fPortalSurfaceCount(pPortal);
    for (int s = 0; s < nSurfaces; ++s)
    {
        const SWorldSurface* pSurface = pPortal->mpSurfaces[s];
        // The cast does not check the type, so the surfaces of a portal must carry a CREPoly as
        // their element.
        const CREPoly* pPoly = pSurface ? static_cast<const CREPoly*>(pSurface->mpElement) : nullptr;
        if (!pPoly || !pPoly->mpVerts)
            continue;
        // A surface larger than the vertex buffer is measured in pieces.
        for (int nDone = 0; nDone < pPoly->mnNumVerts; nDone += VB_NUM_VERTS)
        {
            // If the buffer held 1000 vertices, a surface of 2500 would go in pieces of 1000, 1000
            // and 500.
            const int n = pPoly->mnNumVerts - nDone < VB_NUM_VERTS ? pPoly->mnNumVerts - nDone : VB_NUM_VERTS;
            int nFirst = 0;
            D3DLVERTEX* pOut = fReserve(mVB, n, &nFirst);
            if (!pOut)
                return 0;
            for (int i = 0; i < n; ++i)
            {
                // Positions are enough, because the call below only transforms, clips and
                // measures, and copies no other vertex data.
                pOut[i].x = pPoly->mpVerts[nDone + i].mXYZ[0];
                pOut[i].y = pPoly->mpVerts[nDone + i].mXYZ[1];
                pOut[i].z = pPoly->mpVerts[nDone + i].mXYZ[2];
            }
            if (FAILED(mVB.VertexBuffer7->Unlock()))
            {
                fAssertReport("!FAILED(VertexBuffer7->Unlock())", D3DVB_MODULE, 269);
                return 0;
            }
            // The source must be unlocked by now. Each piece overwrites the results of the last
            // from vertex 0, as only the accumulated extents are wanted.
            mTransformVertexBuffer7->ProcessVertices(D3DVOP_TRANSFORM | D3DVOP_CLIP | D3DVOP_EXTENTS, 0, n,
                                                     mVB.VertexBuffer7, nFirst, pDevice, D3DPV_DONOTCOPYDATA);
        }
    }
    pDevice->GetClipStatus(&Clip);
    pDevice->SetRenderState(D3DRENDERSTATE_EXTENTS, FALSE);
    return fPortalScreenRect(Clip.minx, Clip.maxx, Clip.miny, Clip.maxy, pX, pY, pWidth, pHeight, pCorners);
    GUARDED_END("CRender3DD3D::mfGetScreenRect")
}

// pRect holds x, y, width and height. A 640 x 480 viewport at 0, 0 and the rectangle 600, 100,
// 100, 50 leave 40 x 50 at 600, 100. An empty overlap, edges that merely touch included, returns
// false and leaves the viewport as it was.
bool fNarrowViewportToRect(D3DVIEWPORT7& Viewport, const int16_t* pRect)
{
    const int nLeft = std::max<int>(pRect[0], static_cast<int>(Viewport.dwX));
    const int nTop = std::max<int>(pRect[1], static_cast<int>(Viewport.dwY));
    const int nRight = std::min<int>(pRect[0] + pRect[2], static_cast<int>(Viewport.dwX + Viewport.dwWidth));
    const int nBottom = std::min<int>(pRect[1] + pRect[3], static_cast<int>(Viewport.dwY + Viewport.dwHeight));
    if (nRight <= nLeft || nBottom <= nTop)
        return false;
    Viewport.dwX = static_cast<DWORD>(nLeft);
    Viewport.dwY = static_cast<DWORD>(nTop);
    Viewport.dwWidth = static_cast<DWORD>(nRight - nLeft);
    Viewport.dwHeight = static_cast<DWORD>(nBottom - nTop);
    return true;
}

// Shrinks the viewport and stretches the projection to match, so each point keeps its screen
// position. On false neither has changed.
bool fNarrowToPortalRect(D3DVIEWPORT7& Viewport, const int16_t* pRect, float* pProjection)
{
    const D3DVIEWPORT7 Whole = Viewport;
    if (!fNarrowViewportToRect(Viewport, pRect))
        return false;
    // Normalised x of the whole viewport to that of the rectangle:
    // x' = x sx + ox (y likewise, with y up), applied in clip space.
    const float W = static_cast<float>(Whole.dwWidth), H = static_cast<float>(Whole.dwHeight);
    const float w = static_cast<float>(Viewport.dwWidth), h = static_cast<float>(Viewport.dwHeight);
    const float dx = static_cast<float>(Whole.dwX) - static_cast<float>(Viewport.dwX);
    const float dy = static_cast<float>(Whole.dwY) - static_cast<float>(Viewport.dwY);
    // For the right half of a 640 wide viewport, sx = 2, dx = -320 and ox = -1: the old centre 0
    // moves to the left edge -1, and 1 stays 1.
    const float sx = W / w, ox = (2.0f * dx + W - w) / w;
    // The sign of dy differs from x because viewport y runs down. For the lower half of 480 rows,
    // sy = 2 and oy = 1: 0 moves to the top edge 1, and -1 stays.
    const float sy = H / h, oy = (h - H - 2.0f * dy) / h;
    for (int i = 0; i < 4; ++i)
    {
        float* pRow = pProjection + 4 * i;
        // Element 3 of a row feeds clip-space w, so adding it times ox becomes a plain shift after
        // the division by w. It is not changed itself, so both lines read the same value.
        pRow[0] = pRow[0] * sx + pRow[3] * ox;
        pRow[1] = pRow[1] * sy + pRow[3] * oy;
    }
    return true;
}

// Each corner is taken back to a point at depth 0 and one at depth 1, from which its plane is
// built. gCurView must already hold the transforms, and the corners must be in pixels of the
// viewport the device has now.
void CRender3DD3D::mfSetupPortalFrustum(SPortal* pPortal)
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7 || !pPortal)
        return;
    D3DVIEWPORT7 Viewport;
    mDirect3DDevice7->GetViewport(&Viewport);
    for (int k = 0; k < 4; ++k)
    {
        const float x = pPortal->mCorners[2 * k], y = pPortal->mCorners[2 * k + 1];
        float Near[3], Far[3];
        // A corner that cannot be taken back keeps the plane already in mFrustum[k].
        if (!UnProject(x, y, 0.0f, gCurView.mTransform.mModelView, gCurView.mProjection, Viewport, Near) ||
            !UnProject(x, y, 1.0f, gCurView.mTransform.mModelView, gCurView.mProjection, Viewport, Far))
            continue;
        fPortalCornerPlane(Near, Far, &gCurView.mFrustum[k]);
    }
    GUARDED_END("CRender3DD3D::mfSetupPortalFrustum")
}

// Sets the view transform for the space of the portal's vertices: that of its object if mnObject
// is a valid index, else the current view's own. The callers must have tested the device.
void CRender3DD3D::mfPortalObjectView(SPortal* pPortal)
{
    const float* pModelView = gCurView.mTransform.mModelView;
    if (pPortal->mnObject >= 0 && pPortal->mnObject < gRBNumObjects)
    {
        const CCObject* pObject = gRBObjects[pPortal->mnObject];
        RotateForObject(pObject->mOrigin, pObject->mAxes);
        // Read only after RotateForObject has run for this object.
        pModelView = gCurTransform.mModelView;
    }
    D3DMATRIX View;
    std::memcpy(&View, pModelView, sizeof View);
    mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_VIEW, &View);
}

int CRender3DD3D::mfRenderWarpZone(SPortal* pPortal, SRenderView* pSaved)
{
    GUARDED_BEGIN
    if (!fRenderPortalView(*this, pPortal, *pSaved))
        return 0;
    // The nested view can have released the device.
    if (!mDirect3DDevice7)
        return 0;
    // The outer view's viewport and projection again (the nested view had
    // the portal's rectangle). An outer view behind a portal itself keeps
    // the viewport of its own portal's rectangle, which its projection was
    // narrowed to.
    D3DVIEWPORT7 Viewport = {static_cast<DWORD>(gCurView.mViewport[0]), static_cast<DWORD>(gCurView.mViewport[1]),
                             static_cast<DWORD>(gCurView.mViewport[2]), static_cast<DWORD>(gCurView.mViewport[3]), 0.0f,
                             1.0f};
    if (gCurView.mbPortal)
        fNarrowViewportToRect(Viewport, gCurView.mClipRect);
    mDirect3DDevice7->SetViewport(&Viewport);
    D3DMATRIX Projection;
    std::memcpy(&Projection, gCurView.mProjection, sizeof Projection);
    mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &Projection);
    mfSetupView(0);
    // mfSetupView can release the device as well, so the test is repeated before it is used again.
    if (!mDirect3DDevice7)
        return 0;
    mfPortalObjectView(pPortal);
    // Turns user clip planes off, so the portal's own surfaces are not cut by planes left enabled.
    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);

    // The error path of a batch may release the device: no further batches then.
    fDrawPortalSurfaces(*this, pPortal, &CRender3DD3D::mfRenderPortalEffector,
                        [this] { return mDirect3DDevice7 != nullptr; });
    // Counted down only when the portal has been gone through to the end; the earlier returns of 0
    // leave the count alone.
    --mnPortalsPending;
    return 1;
    GUARDED_END("CRender3DD3D::mfRenderWarpZone")
}
