// Slot 19 and the view it renders: frame start and end, the view record of
// the host's view, projection and world matrix, the per-view GL state of
// slot 78, and the glows of the dynamic lights.
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/HostFrame.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

// World axes (x forward, y left, z up) to GL eye axes, column-major.
const float gAxisConversion[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};

namespace
{
constexpr double PI = 3.14159265358979323846;
constexpr unsigned int STATE_DEFAULT_3D = 0x100;
constexpr unsigned int STATE_GLOW = 0x22;

float fDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

void CRender3DOpenGL::mfRenderFrame(SViewDef* pView)
{
    GUARDED_BEGIN
    fRenderHostFrame(*this, pView);
    GUARDED_END("CRender3DOpenGL::mfRenderFrame")
}

void CRender3DOpenGL::mfStartRenderFrame()
{
    mnPortalLevel = 0;
    // The direction has unit length within rounding: 0.1952 + 0.3227 + 0.4821 = 1.0000.
    gLightVector[0] = 0.441835f;
    gLightVector[1] = 0.568070f;
    gLightVector[2] = 0.694313f;
    gRBCurModel = gWorldModel;
    gRBCurObjectIndex = -1;
    mfResetFrameCounters();
    gRBCurObject = gRBNumObjects ? gRBObjects[0] : nullptr;
    ++gFrameCounter;
}

void CRender3DOpenGL::mfEndRenderFrame()
{
    if (r_MeasureOverdraw.mnValue)
    {
        // A screen without area or a failed allocation skips the measurement, but the view border
        // is still drawn.
        const int nBytes = mnScreenWidth * mnScreenHeight;
        unsigned char* pStencil =
            nBytes > 0 ? static_cast<unsigned char*>(gHost.mMemory->mfAlloc(nBytes, "Renderer")) : nullptr;
        if (pStencil)
        {
            // One byte a pixel: rows are packed without padding.
            pglPixelStorei(GL_PACK_ALIGNMENT, 1);
            pglReadPixels(0, 0, mnScreenWidth, mnScreenHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, pStencil);
            // Puts back GL's default row alignment, which other pixel reads may count on.
            pglPixelStorei(GL_PACK_ALIGNMENT, 4);
            unsigned int nSum = 0;
            for (int i = 0; i < nBytes; ++i)
                nSum += pStencil[i];
            gHost.mMemory->mfFree(pStencil);
            // Adds the total over all pixels, not an average: 640 x 480 pixels that each hold 2
            // add 614400.
            mOverdrawSum += static_cast<float>(nSum);
        }
    }
    mfDrawViewBorder();
}

void CRender3DOpenGL::mfRenderView(SRenderView* pView)
{
    GUARDED_BEGIN
    if (!mfEnterView(pView, "CRender3DOpenGL"))
        return;
    // Taken before the scene is walked, so that the draw covers just the items added from here on:
    // if the count goes from 40 to 100, items 40 to 99 are drawn and earlier ones are left alone.
    const int nFirst = gNumRendItems;
    mfSetupProjection();
    mfSetupFrustum();
    mfOccludeScene();
    mfRB_DrawAll(nFirst, gNumRendItems);
    if (r_SmoothDlights.mnValue)
    {
        pglDisable(GL_TEXTURE_2D);
        // The glow fades from a coloured centre to a black rim, which needs colours interpolated
        // between the vertices.
        pglShadeModel(GL_SMOOTH);
        mfState(STATE_GLOW);
        for (int i = 0; i < gNumViewLights; ++i)
            mfDrawSmoothDLight(gViewLights[i]);
        // Each glow ends with black as the current colour; without this reset it would carry over
        // into later drawing that sets no colour.
        pglColor3f(1, 1, 1);
        pglEnable(GL_TEXTURE_2D);
        mfState(STATE_DEFAULT_3D);
    }
    GUARDED_END("CRender3DOpenGL::mfRenderView")
}

// Builds a symmetric perspective matrix, column-major, from the field of view and the r_ZNear and
// r_ZFar distances. Needs 0 < n < f: equal values divide by zero. Ends with the world matrix, so
// one call prepares both matrices of the view.
void CRender3DOpenGL::mfSetupProjection()
{
    const float n = r_ZNear.mfValue, f = r_ZFar.mfValue;
    // Dividing by 360 halves the full angle and turns degrees into radians in one step. For 90
    // degrees the tangent is 1, so fXMax equals n and m[0] becomes 1.
    const float fXMax = n * static_cast<float>(std::tan(gViewDef.mfFovX * PI / 360.0));
    const float fYMax = n * static_cast<float>(std::tan(gViewDef.mfFovY * PI / 360.0));
    float* m = gCurView.mProjection;
    std::memset(m, 0, sizeof(gCurView.mProjection));
    m[0] = n / fXMax;
    m[5] = n / fYMax;
    // Together with m[11] and m[14] this maps eye depth -n to -1 and -f to +1 after the divide by
    // w.
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0f;
    m[14] = -2.0f * f * n / (f - n);
    pglMatrixMode(GL_PROJECTION);
    pglLoadMatrixf(m);
    // mfSetupView loads its matrices without choosing a mode, so model-view must be left selected
    // here.
    pglMatrixMode(GL_MODELVIEW);
    const int16_t* pRect = gCurView.mViewport;
    pglViewport(pRect[0], pRect[1], pRect[2], pRect[3]);
    mfSetupWorldMatrix();
}

void CRender3DOpenGL::mfSetupWorldMatrix()
{
    const float* F = gCurView.mForward;
    const float* L = gCurView.mLeft;
    const float* U = gCurView.mUp;
    const float* O = gCurView.mOrigin;
    // The rows are forward, left and up, and the last column moves the eye to the origin. With the
    // eye at (10, 0, 0) looking along +x, the point (15, 0, 0) becomes (5, 0, 0), which the axis
    // conversion turns into (0, 0, -5), five units in front of a GL eye.
    const float V[16] = {F[0], L[0], U[0], 0, F[1], L[1], U[1], 0, F[2], L[2], U[2], 0,
                         -fDot(O, F), -fDot(O, L), -fDot(O, U), 1};
    Mat4Multiply(gAxisConversion, V, gCurView.mTransform.mModelView);
    // The world as the current object: its model-view is the view matrix.
    static const float kNoOrigin[3] = {0, 0, 0};
    static const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    RotateForObject(kNoOrigin, kIdentity);
    gCurView.mTransform = gCurTransform;
}

void CRender3DOpenGL::mfSetupView(int)
{
    GUARDED_BEGIN
    mZNear = 0.0f;
    mZFar = 1.0f;
    const int16_t* pRect = gCurView.mClipRect;
    pglScissor(pRect[0], pRect[1], pRect[2], pRect[3]);
    pglDepthRange(0, 1);
    mfState(STATE_DEFAULT_3D);
    // Clearing and fog setup run only while the flag is 0, so later views keep the depth and
    // colour already drawn.
    if (!mbFirstViewDone)
    {
        mbFirstViewDone = 1;
        if (gl_Finish.mnValue)
            pglFinish();
        mfSetupFog();
        GLbitfield nMask = GL_DEPTH_BUFFER_BIT;
        // mfEndRenderFrame sums the stencil plane, so counts left from before would inflate the
        // overdraw.
        if (r_MeasureOverdraw.mnValue || r_Shadows.mnValue)
            nMask |= GL_STENCIL_BUFFER_BIT;
        if (r_SkyFlat.mnValue)
        {
            nMask |= GL_COLOR_BUFFER_BIT;
            pglClearColor(gSkyColor.r, gSkyColor.g, gSkyColor.b, gSkyColor.a);
        }
        pglClear(nMask);
        pglColor4f(1, 1, 1, 1);
    }
    if (gCurView.mbPortal)
    {
        const float* N = gCurView.mClipNormal;
        // The portal plane in the view's own axes, relative to the eye. For the plane x = 100 and
        // an eye at x = 30 looking along +x it is (1, 0, 0, -70), which keeps what lies at least
        // 70 units ahead.
        const GLdouble Equation[4] = {fDot(N, gCurView.mForward), fDot(N, gCurView.mLeft), fDot(N, gCurView.mUp),
                                      fDot(N, gCurView.mOrigin) - gCurView.mfClipDist};
        // GL transforms a clip plane by the model-view matrix current at the glClipPlane call. The
        // equation is already in view axes, so only the axis conversion may be loaded then; the
        // full view matrix follows below.
        pglLoadMatrixf(gAxisConversion);
        pglClipPlane(GL_CLIP_PLANE0, Equation);
        pglEnable(GL_CLIP_PLANE0);
    }
    else
        pglDisable(GL_CLIP_PLANE0);
    pglLoadMatrixf(gCurView.mTransform.mModelView);
    GUARDED_END("CRender3DOpenGL::mfSetupView")
}

// Draws a shallow cone facing the viewer: the rim lies in the plane of left and up through the
// light, the tip is pulled towards the eye by the rim's radius. A light of radius 200 gets a rim
// of 70.
void CRender3DOpenGL::mfDrawSmoothDLight(SDynLight* pLight)
{
    const float r = pLight->mfRadius * 0.35f;
    const float* O = pLight->mOrigin;
    const float* F = gCurView.mForward;
    const float* L = gCurView.mLeft;
    const float* U = gCurView.mUp;
    pglBegin(GL_TRIANGLE_FAN);
    pglColor3f(pLight->mColor[0] * 0.2f, pLight->mColor[1] * 0.2f, pLight->mColor[2] * 0.2f);
    pglVertex3f(O[0] - r * F[0], O[1] - r * F[1], O[2] - r * F[2]);
    pglColor3f(0, 0, 0);
    // Seventeen rim points in steps of 22.5 degrees; the first and last coincide and close the
    // fan. Counting down goes right, down, left, up, clockwise for the viewer; counting up would
    // flip the facing.
    for (int i = 16; i >= 0; --i)
    {
        const double a = i * PI / 8.0;
        const float s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
        pglVertex3f(O[0] + r * (s * U[0] - c * L[0]), O[1] + r * (s * U[1] - c * L[1]),
                    O[2] + r * (s * U[2] - c * L[2]));
    }
    pglEnd();
}
