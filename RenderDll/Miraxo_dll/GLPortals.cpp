// Portals and mirrors: the screen rectangle a portal covers, measured
// through GL feedback (slot 79), the clip planes of a portal view from its
// screen corners (slot 0), and the nested view behind a portal with the
// portal's surfaces drawn over it (slot 80).
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "RenderDll/Miraxo_dll/GLPortalMath.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// An unclipped triangle takes 2 + 3 * 3 = 11 floats in GL_3D feedback, so the buffer holds 837 of
// them; clipping can add vertices.
constexpr int FEEDBACK_SIZE = 9216;

GLfloat gFeedback[FEEDBACK_SIZE];

// The view's object that carries the portal camera, or null.
CCObject* fPortalObject(const SPortal* pPortal)
{
    return pPortal->mnObject >= 0 && pPortal->mnObject < gRBNumObjects ? gRBObjects[pPortal->mnObject] : nullptr;
}
}  // namespace

// In feedback mode GL transforms and clips the portal's triangles but draws no pixels; it returns
// their window coordinates, whose extremes give the rectangle. The matrix is the object's when the
// portal hangs on one, otherwise the view's.
int CRender3DOpenGL::mfGetScreenRect(SPortal* pPortal, int* pX, int* pY, int* pWidth, int* pHeight, float* pCorners)
{
    GUARDED_BEGIN
    mfSetupView(1);
    if (CCObject* pObject = fPortalObject(pPortal))
    {
        RotateForObject(pObject->mOrigin, pObject->mAxes);
        pglLoadMatrixf(gCurTransform.mModelView);
    }
    else
        pglLoadMatrixf(gCurView.mTransform.mModelView);
    // The buffer must be named before feedback mode is entered, or GL refuses the switch.
    pglFeedbackBuffer(FEEDBACK_SIZE, GL_3D, gFeedback);
    pglRenderMode(GL_FEEDBACK);
    const int nSurfaces = fPortalSurfaceCount(pPortal);
    for (int s = 0; s < nSurfaces; ++s)
    {
        const SWorldSurface* pSurface = pPortal->mpSurfaces[s];
        const CREPoly* pPoly = pSurface ? static_cast<const CREPoly*>(pSurface->mpElement) : nullptr;
        if (!pPoly || !pPoly->mpVerts || !pPoly->mpIndices)
            continue;
        pglBegin(GL_TRIANGLES);
        for (int i = 0; i < pPoly->mnNumIndices; ++i)
        {
            const int n = pPoly->mpIndices[i] & 0xFFFF;
            if (n < pPoly->mnNumVerts)
                pglVertex3fv(pPoly->mpVerts[n].mXYZ);
        }
        pglEnd();
    }
    const GLint nValues = pglRenderMode(GL_RENDER);
    // Zero means that nothing was left after clipping, a negative count that the buffer
    // overflowed. Either way there is no rectangle, and the outputs stay unwritten.
    if (nValues <= 0)
        return 0;
    // The limits start inside out, so the first vertex sets all four.
    float fMinX = 9999.0f, fMaxX = -9999.0f, fMinY = 9999.0f, fMaxY = -9999.0f;
    for (int i = 0; i < nValues;)
    {
        // A polygon record is a token, a vertex count and then x, y, z per vertex; other values
        // are stepped over singly. A triangle at i = 0 has its count at 1 and its vertices at 2, 5
        // and 8, and the next record starts at 11.
        if (gFeedback[i] != GL_POLYGON_TOKEN || i + 1 >= nValues)
        {
            ++i;
            continue;
        }
        const int nVerts = static_cast<int>(gFeedback[i + 1]);
        i += 2;
        for (int v = 0; v < nVerts && i + 2 < nValues; ++v, i += 3)
        {
            fMinX = std::fmin(fMinX, gFeedback[i]);
            fMaxX = std::fmax(fMaxX, gFeedback[i]);
            fMinY = std::fmin(fMinY, gFeedback[i + 1]);
            fMaxY = std::fmax(fMaxY, gFeedback[i + 1]);
        }
    }
    return fPortalScreenRect(fMinX, fMaxX, fMinY, fMaxY, pX, pY, pWidth, pHeight, pCorners);
    GUARDED_END("CRender3DOpenGL::mfGetScreenRect")
}

// Each corner is unprojected at depth 0 and depth 1, which gives two points on the line of sight
// through it. fPortalCornerPlane gets both points to fill the plane of the same index in gFrustum.
void CRender3DOpenGL::mfSetupPortalFrustum(SPortal* pPortal)
{
    GUARDED_BEGIN
    if (!pPortal)
        return;
    GLint Viewport[4];
    pglGetIntegerv(GL_VIEWPORT, Viewport);
    const int ViewportInts[4] = {Viewport[0], Viewport[1], Viewport[2], Viewport[3]};
    const float* pModelView = gCurView.mTransform.mModelView;
    for (int k = 0; k < 4; ++k)
    {
        const float x = pPortal->mCorners[2 * k], y = pPortal->mCorners[2 * k + 1];
        float Near[3], Far[3];
        // A corner that cannot be unprojected is skipped, and its plane keeps the value it had.
        if (!UnProject(x, y, 0.0f, pModelView, gCurView.mProjection, ViewportInts, &Near[0], &Near[1], &Near[2]) ||
            !UnProject(x, y, 1.0f, pModelView, gCurView.mProjection, ViewportInts, &Far[0], &Far[1], &Far[2]))
            continue;
        fPortalCornerPlane(Near, Far, &gFrustum[k]);
    }
    GUARDED_END("CRender3DOpenGL::mfSetupPortalFrustum")
}

int CRender3DOpenGL::mfRenderWarpZone(SPortal* pPortal, SRenderView* pSaved)
{
    GUARDED_BEGIN
    // The portal's rectangle, the view's clip rectangle, limits what the
    // nested view draws (the scissor); its projection keeps the viewport of
    // the outer view.
    if (!fRenderPortalView(*this, pPortal, *pSaved))
        return 0;
    if (CCObject* pObject = fPortalObject(pPortal))
    {
        RotateForObject(pObject->mOrigin, pObject->mAxes);
        mfSetupView(0);
        // Loaded after mfSetupView, so that the object's matrix is the one in force when the
        // portal's surfaces are drawn.
        pglLoadMatrixf(gCurTransform.mModelView);
    }
    else
        mfSetupView(0);

    fDrawPortalSurfaces(*this, pPortal, &CRender3DOpenGL::mfRenderPortalEffector, [] { return true; });
    // Reached when the nested view was rendered; the early return above leaves the count as it
    // was.
    --mnPortalsPending;
    return 1;
    GUARDED_END("CRender3DOpenGL::mfRenderWarpZone")
}
