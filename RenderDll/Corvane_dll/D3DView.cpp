// Per-view device state of the Direct3D driver: the projection, the view's
// world transform, the state before the first item of a view (slot 78) and
// the glow of a dynamic light.
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Corvane_dll/D3DColor.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// The engine's axes (forward, left, up) as device axes (x right, y up, z
// towards the viewer), row vectors.
const D3DMATRIX gAxisConversion = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};

namespace
{
constexpr float PI = 3.14159265358979f;

float fDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// out = a x b for row vectors (a applied first).
void fMultiply(const float* a, const float* b, float* pOut)
{
    // Since a is applied first, its rows are combined with the columns of b. The result is written
    // while the inputs are still being read, so pOut must not be a or b.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float f = 0.0f;
            for (int k = 0; k < 4; ++k)
                f += a[i * 4 + k] * b[k * 4 + j];
            pOut[i * 4 + j] = f;
        }
}

void fSetPosition(D3DLVERTEX& V, const float* p)
{
    V.x = p[0];
    V.y = p[1];
    V.z = p[2];
}

D3DMATRIX fToDevice(const float* pMatrix)
{
    D3DMATRIX Matrix;
    // Copies 16 floats in row order, so pMatrix must point to a full 4 x 4 matrix.
    std::memcpy(&Matrix, pMatrix, sizeof Matrix);
    return Matrix;
}
}  // namespace

void CRender3DD3D::mfSetupProjection(float fNear, float fFar)
{
    GUARDED_BEGIN
    const float tx = std::tan(gViewDef.mfFovX * PI / 360.0f), ty = std::tan(gViewDef.mfFovY * PI / 360.0f);
    // The matrix is kept in gCurView even when there is no device. Dividing the angles by 360
    // turns degrees into half angles in radians: a field of view of 90 gives tan 45 degrees = 1,
    // so m[0] is 1. fNear and fFar must differ, as their difference is a divisor.
    float* m = gCurView.mProjection;
    std::memset(m, 0, sizeof gCurView.mProjection);
    m[0] = 1.0f / tx;
    m[5] = 1.0f / ty;
    m[10] = -(fFar + fNear) / (fFar - fNear);
    // The view looks along negative z, so this makes w the distance in front of the eye.
    m[11] = -1.0f;
    m[14] = -2.0f * fFar * fNear / (fFar - fNear);
    if (mDirect3DDevice7)
    {
        D3DMATRIX Projection = fToDevice(m);
        mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &Projection);
    }
    GUARDED_END("CRender3DD3D::mfSetupProjection")
}

void CRender3DD3D::mfSetupWorldMatrix()
{
    GUARDED_BEGIN
    SObjectTransform& T = gCurView.mTransform;
    // Clearing first leaves the off-diagonal axis elements at zero, so the loop only has to set
    // the ones to get an identity.
    std::memset(&T, 0, sizeof T);
    for (int i = 0; i < 3; ++i)
    {
        T.mAxes[i][i] = 1.0f;
        T.mViewOrigin[i] = gCurView.mOrigin[i];
        T.mLightVector[i] = gLightVector[i];
    }
    const float *f = gCurView.mForward, *l = gCurView.mLeft, *u = gCurView.mUp, *o = gCurView.mOrigin;
    // The columns are the view's axes, and the last row moves the eye to the origin: a point p
    // becomes its distances from the eye along forward, left and up.
    const float View[16] = {f[0], l[0], u[0], 0.0f, f[1], l[1], u[1], 0.0f, f[2], l[2], u[2], 0.0f,
                            -fDot(f, o), -fDot(l, o), -fDot(u, o), 1.0f};
    // Turns those distances into device axes: a point 10 units straight ahead is (10, 0, 0) before
    // this step and (0, 0, -10) after it.
    fMultiply(View, &gAxisConversion._11, T.mModelView);

    std::memcpy(T.mDiffuseLightDir, gDiffuseLightWorld, sizeof T.mDiffuseLightDir);
    gCurTransform = T;
    GUARDED_END("CRender3DD3D::mfSetupWorldMatrix")
}

void CRender3DD3D::mfSetupView(int)
{
    GUARDED_BEGIN
    IDirect3DDevice7* pDevice = mDirect3DDevice7;
    // mfSetupWorldMatrix has to run for this view beforehand, because the view transform sent
    // below is the mModelView it made.
    if (!pDevice)
        return;
    mnZBias = 0;
    D3DVIEWPORT7 Viewport;
    // The viewport is read back first so that only its depth range changes and its rectangle
    // stays.
    pDevice->GetViewport(&Viewport);
    Viewport.dvMinZ = 0.0f;
    Viewport.dvMaxZ = 1.0f;
    pDevice->SetViewport(&Viewport);

    const int16_t* pClip = gCurView.mClipRect;
    D3DCLIPSTATUS Clip = {};
    Clip.dwFlags = D3DCLIPSTATUS_EXTENTS2;
    Clip.dwStatus = D3DSTATUS_CLIPINTERSECTIONALL;
    // mClipRect holds a corner and a size, while the device takes two corners: 10, 20, 100, 50
    // becomes x 10 to 110 and y 20 to 70.
    Clip.minx = pClip[0];
    Clip.maxx = static_cast<float>(pClip[0] + pClip[2]);
    Clip.miny = pClip[1];
    Clip.maxy = static_cast<float>(pClip[1] + pClip[3]);
    gLastResult = pDevice->SetClipStatus(&Clip);
    if (FAILED(gLastResult))
    {
        mfError("SetClipStatus failed\n", gLastResult);
        // The error exit has released the device, so pDevice must not be used after it.
        return;
    }
    pDevice->SetRenderState(D3DRENDERSTATE_ZBIAS, static_cast<DWORD>(mnZBias));
    mfState(STATE_WORD_3D);

    // Only the first view clears. Later ones, until the flag is reset, draw over the depth and
    // colour already there.
    if (!mbFirstViewDone)
    {
        mbFirstViewDone = 1;
        mfSetupFog();
        DWORD nFlags = D3DCLEAR_ZBUFFER;
        // Both the overdraw count and the stencil shadows need a stencil that starts at zero.
        if (r_MeasureOverdraw.mnValue || d3d_StencilShadows.mnValue)
            nFlags |= D3DCLEAR_STENCIL;
        DWORD nColor = 0;
        if (r_SkyFlat.mnValue)
        {
            // The colour buffer is cleared only for a flat sky; otherwise its old contents stay.
            nFlags |= D3DCLEAR_TARGET;
            nColor = fD3DPackColor(gSkyColor.r, gSkyColor.g, gSkyColor.b, gSkyColor.a);
        }
        pDevice->Clear(0, nullptr, nFlags, nColor, 1.0f, 0);
    }

    gbD3DMirrorView = gCurView.mbMirror;
    // Mirroring reverses the winding of every triangle, so the culled direction has to swap with
    // it.
    pDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, gCurView.mbMirror ? D3DCULL_CCW : D3DCULL_CW);
    if (gCurView.mbPortal)
    {
        // The device keeps clip planes in world space, the space the view
        // matrix maps from: the portal plane as it stands keeps what lies
        // beyond it.
        const float* n = gCurView.mClipNormal;
        // The device keeps points where the plane equation is not negative. With normal (1, 0, 0)
        // and distance 64, x = 100 gives 36 and stays, while x = 50 gives -14 and is cut.
        float Plane[4] = {n[0], n[1], n[2], -gCurView.mfClipDist};
        pDevice->SetClipPlane(0, Plane);
        pDevice->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 1);
    }
    else
        pDevice->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);
    D3DMATRIX View = fToDevice(gCurView.mTransform.mModelView);
    pDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &View);
    GUARDED_END("CRender3DD3D::mfSetupView")
}

void CRender3DD3D::mfDrawSmoothDLight(SDynLight* pLight)
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7)
        return;
    // A light of radius 200 gets a glow of radius 70. The centre is also moved by this length
    // towards the viewer, which makes the fan a cone.
    const float r = 0.35f * pLight->mfRadius;
    D3DLVERTEX Verts[18] = {};
    float P[3];
    for (int i = 0; i < 3; ++i)
        P[i] = pLight->mOrigin[i] - r * gCurView.mForward[i];
    fSetPosition(Verts[0], P);
    Verts[0].color = fD3DPackColor(pLight->mColor[0], pLight->mColor[1], pLight->mColor[2], 0.0f);
    // The 17 rim points lie 22.5 degrees apart, and the first and last coincide to close the fan.
    // They keep the zero colour of the initializer, so the glow fades from the light's colour at
    // the centre to black at the rim.
    for (int k = 16; k >= 0; --k)
    {
        D3DLVERTEX& V = Verts[17 - k];
        const float a = k * PI / 8.0f, s = std::sin(a), c = std::cos(a);
        for (int i = 0; i < 3; ++i)
            P[i] = pLight->mOrigin[i] + r * (s * gCurView.mUp[i] - c * gCurView.mLeft[i]);
        fSetPosition(V, P);
    }
    mDirect3DDevice7->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, Verts, 18,
                                    D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
    GUARDED_END("CRender3DD3D::mfDrawSmoothDLight")
}
