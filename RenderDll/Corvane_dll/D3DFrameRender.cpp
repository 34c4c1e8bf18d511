// One 3D view of the host (slot 19): frame start, the view record, the
// view's rendering and the frame end.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/HostFrame.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Corvane_dll/D3DPortals.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// Resets the render state for a host frame, renders a single view and finishes the frame with the
// view border. mfRenderFrame leaves the sequence to fRenderHostFrame, which gets this renderer as
// an argument. mfRenderView works on gCurView and on the shared item list: it sets projection,
// viewport, world matrix and frustum in that order, then draws the items added since it began. The
// vector here has length 1 and is copied into gLightVector at every frame start.
constexpr float WORLD_LIGHT_VECTOR[3] = {0.441835f, 0.568070f, 0.694313f};

}  // namespace

void CRender3DD3D::mfRenderFrame(SViewDef* pView)
{
    GUARDED_BEGIN
    fRenderHostFrame(*this, pView);
    GUARDED_END("CRender3DD3D::mfRenderFrame")
}

void CRender3DD3D::mfStartRenderFrame()
{
    // Level 0 is the outermost view; the corona test also picks its slot by this number.
    mnPortalLevel = 0;
    std::memcpy(gLightVector, WORLD_LIGHT_VECTOR, sizeof gLightVector);
    gRBCurModel = gWorldModel;
    // The frame starts with the host's first object, or null when there is none, while the index
    // stays at -1.
    gRBCurObject = gViewDef.mnNumObjects > 0 && gViewDef.mppObjects ? gViewDef.mppObjects[0] : nullptr;
    gRBCurObjectIndex = -1;
    mfResetFrameCounters();
}

void CRender3DD3D::mfEndRenderFrame()
{
    if (r_MeasureOverdraw.mnValue && mnScreenWidth > 0 && mnScreenHeight > 0)
    {
        const int nBytes = mnScreenWidth * mnScreenHeight;
        if (uint8_t* pCounts = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nBytes, "Renderer")))
        {
            std::memset(pCounts, 0, nBytes);
            float fSum = 0.0f;
            for (int i = 0; i < nBytes; ++i)
                fSum += pCounts[i];
            mOverdrawSum += fSum;
            gHost.mMemory->mfFree(pCounts);
        }
    }
    mfDrawViewBorder();
}

void CRender3DD3D::mfRenderView(SRenderView* pView)
{
    GUARDED_BEGIN
    if (!mfEnterView(pView, "CRender3DD3D"))
        return;
    // Remembered before the scene is processed, so that mfRB_DrawAll gets only the items added
    // from here on and not those an enclosing view has already put in the list.
    const int nFirst = gNumRendItems;
    mfSetupProjection(r_ZNear.mfValue, r_ZFar.mfValue);
    if (!mDirect3DDevice7)
        return;
    D3DVIEWPORT7 Viewport = {static_cast<DWORD>(gCurView.mViewport[0]), static_cast<DWORD>(gCurView.mViewport[1]),
                             static_cast<DWORD>(gCurView.mViewport[2]), static_cast<DWORD>(gCurView.mViewport[3]), 0.0f,
                             1.0f};
    if (gCurView.mbPortal && fNarrowToPortalRect(Viewport, gCurView.mClipRect, gCurView.mProjection))
    {
        D3DMATRIX Projection;
        std::memcpy(&Projection, gCurView.mProjection, sizeof Projection);
        // mfSetupProjection ran before the viewport was narrowed, so the matrix has to be sent
        // again to match the portal's rectangle.
        mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &Projection);
    }
    gLastResult = mDirect3DDevice7->SetViewport(&Viewport);
    if (FAILED(gLastResult))
    {
        mfError("SetViewport failed\n", gLastResult);
        return;
    }
    mfSetupWorldMatrix();
    mfSetupFrustum();
    mfOccludeScene();
    mfRB_DrawAll(nFirst, gNumRendItems);
    // The device is tested again, since an error while drawing can have released it.
    if (r_SmoothDlights.mnValue && mDirect3DDevice7)
    {
        // White leaves the vertex colours unchanged when texture and colour are multiplied.
        if (mpWhiteTexture)
            mfBindTexture(fD3DTex(mpWhiteTexture)->mnBind, 0);
        mfState(STATE_WORD_GLOW);
        for (int i = 0; i < gNumViewLights; ++i)
            mfDrawSmoothDLight(gViewLights[i]);
        // Puts the ordinary 3D state back, so that the glow state does not leak into what is drawn
        // next.
        mfState(STATE_WORD_3D);
    }
    GUARDED_END("CRender3DD3D::mfRenderView")
}
