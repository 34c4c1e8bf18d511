// Around the world geometry of a view: the corona test of the flare elements
// (slot 69), the sun flares along the line to the sun, and the particles of
// a spray (slot 81).
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Corvane_dll/D3DColor.h"
#include "RenderDll/Corvane_dll/D3DErrors.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// Works out how much of a corona is hidden and draws sun flares and particles from world-space
// vertices that already carry their colour. The corona test copies nine samples from the depth
// buffer, turns them back into view depth and stores the share that passes in the slot of the
// flare for the current portal level, which then drives the fade. Sun flares need their own
// projection and view matrix in force before they are placed and drawn, one quad per flare.
// Particles are gathered in one static array and go out in a single draw call.
constexpr int CORONA_STEP = 5;
// Slack in view depth, so that geometry at nearly the same depth as the corona does not hide it.
constexpr float CORONA_HIDE_DEPTH = 24.0f;
// The weights add up to 15, but 9 already give full visibility: with all four corners hidden, 11
// remain and the corona keeps its full strength.
constexpr int CORONA_WEIGHTS[3][3] = {{1, 2, 1}, {2, 3, 2}, {1, 2, 1}};
constexpr DWORD FLARE_DRAW_FLAGS = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
constexpr unsigned int SUN_FLARE_STATE = 0x10022;
constexpr int MAX_PARTICLE_VERTS = 4096;

D3DLVERTEX gParticleVerts[MAX_PARTICLE_VERTS];

// The depth of a sample of the locked depth surface, 0..1; 0 for depths the
// test does not know.
float fDepthAt(const DDSURFACEDESC2& Desc, int x, int y)
{
    // Rows are lPitch bytes apart, which can be more than the width times the sample size.
    const uint8_t* pRow = static_cast<const uint8_t*>(Desc.lpSurface) + y * Desc.lPitch;
    switch (Desc.ddpfPixelFormat.dwZBufferBitDepth)
    {
    case 16:
    {
        uint16_t n;
        std::memcpy(&n, pRow + 2 * x, 2);
        return n / 65536.0f;
    }
    case 24:
    case 32:
    {
        uint32_t n;
        std::memcpy(&n, pRow + 4 * x, 4);
        // A 24-bit depth fills the upper three bytes, so the low byte is shifted out before
        // scaling. The 32-bit case divides in double, because a float cannot hold every 32-bit
        // value.
        return Desc.ddpfPixelFormat.dwZBufferBitDepth == 24 ? (n >> 8) / 16777216.0f
                                                           : static_cast<float>(n / 4294967296.0);
    }
    default:
        return 0.0f;
    }
}

void fSetVertex(D3DLVERTEX& V, const float* p, uint32_t nColor, float u, float v)
{
    // Clears the reserved and specular fields too; a reused vertex would otherwise keep its old
    // values there.
    V = D3DLVERTEX{};
    V.x = p[0];
    V.y = p[1];
    V.z = p[2];
    V.color = nColor;
    V.tu = u;
    V.tv = v;
}
}  // namespace

void CRender3DD3D::mfUpdateCoronas(float* pColor, CCObject* pFlareObject)
{
    GUARDED_BEGIN
    if (!pColor || !pFlareObject || !pFlareObject->mpOwner || !mZSurface7)
        return;
    SFlareViewSlot& Slot = fCoronaSlot(static_cast<CREFlare*>(pFlareObject->mpOwner), mnPortalLevel);
    const int x0 = Slot.mnScreenX - CORONA_STEP > 0 ? Slot.mnScreenX - CORONA_STEP : 0;
    // The slot counts y from the bottom, the surface from the top. With a height of 480 and a slot
    // y of 100 the rows are 375, 380 and 385, centred on 380. Near the top or left edge the grid
    // starts at 0 and is no longer centred.
    const int y0 = mnScreenHeight - Slot.mnScreenY - CORONA_STEP > 0 ? mnScreenHeight - Slot.mnScreenY - CORONA_STEP
                                                                      : 0;
    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof Desc);
    Desc.dwSize = sizeof Desc;
    const HRESULT nResult = mZSurface7->Lock(nullptr, &Desc, DDLOCK_WAIT | DDLOCK_READONLY | DDLOCK_NOSYSLOCK, nullptr);
    if (FAILED(nResult))
    {
        // A lost surface is left out of the log. On either failure the slot and pColor keep what
        // they had.
        if (nResult != DDERR_SURFACELOST)
            gHost.mConsole->mfLog(3, "D3D Driver: Lock on Zbuffer failed (%s)\n", D3DErrorName(nResult));
        return;
    }
    // Samples past the right or bottom edge read the last column or row.
    float Depths[3][3];
    const int nMaxX = static_cast<int>(Desc.dwWidth) - 1, nMaxY = static_cast<int>(Desc.dwHeight) - 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            const int x = x0 + CORONA_STEP * c, y = y0 + CORONA_STEP * r;
            Depths[r][c] = fDepthAt(Desc, x < nMaxX ? x : nMaxX, y < nMaxY ? y : nMaxY);
        }
    // The samples are copied by now, so the surface is not held locked during the arithmetic
    // below.
    mZSurface7->Unlock(nullptr);

    const float* m = gCurView.mProjection;
    int nWeight = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Inverts the projection's depth row: a stored depth d equals (m[10] * z + m[14]) /
            // (m[11] * z), solved here for z.
            const float z = m[14] / (Depths[r][c] * m[11] - m[10]);
            if (z - Slot.mfDepth < CORONA_HIDE_DEPTH)
                nWeight += CORONA_WEIGHTS[r][c];
        }
    // If only the centre and one direct neighbour pass, the weight is 5 and the coverage 5 / 9,
    // about 0.56; from 9 upwards it stays at 1.
    const float fCoverage = nWeight / 9.0f < 1.0f ? nWeight / 9.0f : 1.0f;
    Slot.mfVisibility = fCoverage;
    fFadeCorona(Slot, fCoverage, pColor);
    GUARDED_END("CRender3DD3D::mfUpdateCoronas")
}

void CRender3DD3D::mfDrawSunFlares(SFlareSet* pSet)
{
    GUARDED_BEGIN
    if (!r_SunFlares.mnValue || !pSet || !mDirect3DDevice7 || !gHost.mpfTrace)
        return;
    if (!fSunInSight())
        return;
    mfSetupProjection(1.0f, 4096.0f);
    // The flares stand in world space: the view's matrix, which the view's
    // items leave in force only when it had any.
    D3DMATRIX View;
    std::memcpy(&View, gCurView.mTransform.mModelView, sizeof View);
    mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_VIEW, &View);
    if (!fPlaceSunFlares(pSet))
        return;
    const int nFlares = pSet->mnNumFlares < 0 ? 0 : pSet->mnNumFlares;
    mfState(SUN_FLARE_STATE);
    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    for (int n = 0; n < nFlares; ++n)
    {
        const SFlare& Flare = pSet->mpFlares[n];
        float L[3], U[3];
        for (int i = 0; i < 3; ++i)
        {
            // The fourth scratch value is half the size of the quad: it is applied to both sides
            // of the centre, which is held in the first three.
            L[i] = gCurView.mLeft[i] * Flare.mScratch[3];
            U[i] = gCurView.mUp[i] * Flare.mScratch[3];
        }
        if (Flare.mpTexture)
            mfBindTexture(fD3DTex(Flare.mpTexture)->mnBind, 0x22);
        const uint32_t nColor = fD3DPackStoredColor(Flare.mColor);
        const float* P = Flare.mScratch;
        float Corners[4][3];
        for (int i = 0; i < 3; ++i)
        {
            Corners[0][i] = P[i] + L[i] + U[i];
            Corners[1][i] = P[i] - L[i] + U[i];
            Corners[2][i] = P[i] - L[i] - U[i];
            Corners[3][i] = P[i] + L[i] - U[i];
        }
        // Matches the corner order left-up, right-up, right-down, left-down, which runs around the
        // quad as a triangle fan requires.
        const float UV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        D3DLVERTEX Verts[4];
        for (int k = 0; k < 4; ++k)
            fSetVertex(Verts[k], Corners[k], nColor, UV[k][0], UV[k][1]);
        mfDrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, Verts, 4, FLARE_DRAW_FLAGS);
    }
    GUARDED_END("CRender3DD3D::mfDrawSunFlares")
}

int CRender3DD3D::mfDrawParticles(SParticleInfo* pInfo, int)
{
    GUARDED_BEGIN
    if (gRBLayerArray)
    {
        // The texture and state of the first layer are set before pInfo is tested, so they change
        // even when the call returns 0.
        gRBLayerArray[0].mStages[0].mfBindTexture(0, -1);
        mfState(gRBLayerArray[0].mnState);
    }
    if (!pInfo)
        return 0;
    if (!mDirect3DDevice7)
        return 1;
    if (mpWhiteTexture)
        mfBindTexture(fD3DTex(mpWhiteTexture)->mnBind, 0);
    // A line takes two vertices and a point one, so the array holds 2048 lines or 4096 points. The
    // loop tests for room for a whole particle, which keeps a line from being cut in half.
    const bool bLines = pInfo->mParticle.mnDrawType == EPDT_Lines;
    int n = 0;
    // The store holds 4096 vertices: longer lists draw their first particles.
    for (SParticle* p = pInfo->mpActive; p && n + (bLines ? 2 : 1) <= MAX_PARTICLE_VERTS; p = p->mpNext)
    {
        // The tail gets the previous colour and the head the current one, so the line blends
        // between them under smooth shading.
        if (bLines)
            fSetVertex(gParticleVerts[n++], p->mTrail[0], fD3DPackColor(p->mPrevColor), 0.0f, 0.0f);
        fSetVertex(gParticleVerts[n++], p->mPos, fD3DPackColor(p->mColor), 0.0f, 0.0f);
    }
    if (n)
        mfDrawPrimitive(bLines ? D3DPT_LINELIST : D3DPT_POINTLIST, D3DFVF_LVERTEX, gParticleVerts, n,
                        FLARE_DRAW_FLAGS);
    return 1;
    GUARDED_END("CRender3DD3D::mfDrawParticles")
}
