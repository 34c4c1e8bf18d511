// IDirect3DDevice7 of the stand-in: records states and draws, clears memory,
// does not rasterise.
#include <cstring>

#include "DDrawObjects.h"
#include "StandinFaults.h"

namespace
{
// These limits both size the loops and guard the array indices below, so none may exceed the
// dimension of the device or log array it protects.
constexpr DWORD MAX_STAGES = 8;
constexpr DWORD MAX_STAGE_STATES = 32;
constexpr DWORD MAX_RENDER_STATES = 256;
constexpr DWORD MAX_TRANSFORMS = 32;
constexpr DWORD MAX_CLIP_PLANES = 32;

// Fills both tables completely: everything is zeroed first, then the states with a non-zero
// default are set. Depth testing starts enabled only when the target has a depth surface.
void fDefaultStates(DWORD* pnRender, DWORD (*pnStage)[MAX_STAGE_STATES], bool bZBuffer)
{
    std::memset(pnRender, 0, sizeof(DWORD) * MAX_RENDER_STATES);
    pnRender[D3DRENDERSTATE_ZENABLE] = bZBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    pnRender[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    pnRender[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    pnRender[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    pnRender[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    pnRender[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    pnRender[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    pnRender[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    pnRender[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    pnRender[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    pnRender[D3DRENDERSTATE_CLIPPING] = TRUE;
    pnRender[D3DRENDERSTATE_LIGHTING] = TRUE;
    for (DWORD s = 0; s < MAX_STAGES; ++s)
    {
        DWORD* pn = pnStage[s];
        std::memset(pn, 0, sizeof(DWORD) * MAX_STAGE_STATES);
        // Only stage 0 starts active; D3DTOP_DISABLE on stage 1 ends the texture cascade there, so
        // the later stages have no effect until they are set up.
        pn[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        pn[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        pn[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        pn[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        pn[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        pn[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number, so stage 2 starts with
        // set 2.
        pn[D3DTSS_TEXCOORDINDEX] = s;
        pn[D3DTSS_ADDRESS] = pn[D3DTSS_ADDRESSU] = pn[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        pn[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        pn[D3DTSS_MINFILTER] = D3DTFN_POINT;
        pn[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        pn[D3DTSS_MAXANISOTROPY] = 1;
    }
}

// Builds the part of a draw record that the draw methods have in common. The stride is derived
// from the vertex format; the caller then sets the flags for its kind of draw and fills in
// vertices and indices, and mfRecordDraw adds the textures.
SStandinDraw fNewDraw(D3DPRIMITIVETYPE eType, DWORD nFVF, DWORD nFlags, DWORD nVertices)
{
    SStandinDraw Draw;
    Draw.meType = eType;
    Draw.mnFVF = nFVF;
    Draw.mnFlags = nFlags;
    Draw.mnVertices = nVertices;
    Draw.mnStride = fStandinFVFSize(nFVF);
    Draw.mbIndexed = Draw.mbStrided = Draw.mbVertexBuffer = Draw.mbRejected = false;
    std::memset(Draw.mpTextures, 0, sizeof(Draw.mpTextures));
    return Draw;
}

// Indices count from the first vertex of the draw, so with nVertices 4 the values 0 to 3 pass and
// 4 fails. An empty list passes without pIndices being read, which lets it be null.
bool fIndicesInRange(const WORD* pIndices, DWORD nIndices, DWORD nVertices)
{
    for (DWORD i = 0; i < nIndices; ++i)
        if (pIndices[i] >= nVertices)
            return false;
    return true;
}
}  // namespace

CD3DDevice::CD3DDevice(CDirect3D* pDirect3D, CDDrawSurface* pTarget, const SStandinD3DDevice& Device)
    : CStandinObject("IDirect3DDevice7", static_cast<IDirect3DDevice7*>(this)),
      mpDirect3D(pDirect3D),
      mpTarget(pTarget),
      mCaps(Device.mDesc),
      mTextureFormats(pDirect3D->mfDirectDraw()->mfAdapter().mTextureFormats)
{
    // The device keeps its parent and its target alive with one reference each; the destructor
    // gives them back.
    mpDirect3D->mfAddRef();
    mpTarget->mfAddRef();
    fDefaultStates(mnRenderStates, mnStageStates, mpTarget->mfAttachedZ() != nullptr);
    for (D3DMATRIX& Matrix : mTransforms)
        Matrix = fStandinIdentity();
    // The first viewport covers the whole target with the full depth range, so Clear works on all
    // of it until SetViewport narrows it.
    mViewport = D3DVIEWPORT7{0, 0, mpTarget->mfDesc().dwWidth, mpTarget->mfDesc().dwHeight, 0.0f, 1.0f};
    std::memset(&mClipStatus, 0, sizeof(mClipStatus));

    // The log mirrors the current device state, so a new device must overwrite what an earlier one
    // left there. The lists of events and draws are not emptied here.
    SStandinLog& Log = fStandinLog();
    std::memcpy(Log.mnRenderStates, mnRenderStates, sizeof(mnRenderStates));
    std::memcpy(Log.mnStageStates, mnStageStates, sizeof(mnStageStates));
    std::memcpy(Log.mTransforms, mTransforms, sizeof(mTransforms));
    Log.mViewport = mViewport;
    Log.mClipStatus = mClipStatus;
    std::memset(Log.mpTextures, 0, sizeof(Log.mpTextures));
    Log.mbInScene = false;
}

CD3DDevice::~CD3DDevice()
{
    // A stage that has a texture holds one reference of its own, so a texture set on two stages is
    // released twice.
    for (CDDrawSurface*& pTexture : mpTextures)
        if (pTexture)
            pTexture->mfRelease();
    mpTarget->mfRelease();
    mpDirect3D->mfRelease();
}

HRESULT CD3DDevice::QueryInterface(REFIID riid, void** ppvObject)
{
    STANDIN_CALL("IDirect3DDevice7::QueryInterface");
    if (!ppvObject)
        return DDERR_INVALIDPARAMS;
    *ppvObject = nullptr;
    // The output is already null at this point, so a caller that asks for another interface gets a
    // null pointer along with the error.
    if (riid != IID_IDirect3DDevice7 && riid != IID_IUnknown)
        return E_NOINTERFACE;
    mfAddRef();
    *ppvObject = static_cast<IDirect3DDevice7*>(this);
    return D3D_OK;
}

HRESULT CD3DDevice::GetCaps(LPD3DDEVICEDESC7 pDesc)
{
    STANDIN_CALL("IDirect3DDevice7::GetCaps");
    if (!pDesc)
        return DDERR_INVALIDPARAMS;
    *pDesc = mCaps;
    return D3D_OK;
}

HRESULT CD3DDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK pCallback, LPVOID pContext)
{
    STANDIN_CALL("IDirect3DDevice7::EnumTextureFormats");
    if (!pCallback)
        return DDERR_INVALIDPARAMS;
    for (const DDPIXELFORMAT& Format : mTextureFormats)
    {
        // The callback gets a copy, so whatever it writes to the format does not reach the stored
        // list. Cancelling ends the loop early but still counts as success.
        DDPIXELFORMAT Copy = Format;
        if (pCallback(&Copy, pContext) == D3DENUMRET_CANCEL)
            break;
    }
    return D3D_OK;
}

// Scenes do not nest: a second call before EndScene fails and leaves no event. The flag is set in
// the device, where mfCheckDraw reads it, and in the log together.
HRESULT CD3DDevice::BeginScene()
{
    STANDIN_CALL("IDirect3DDevice7::BeginScene");
    if (mbInScene)
        return D3DERR_SCENE_IN_SCENE;
    mbInScene = fStandinLog().mbInScene = true;
    fStandinAddEvent(fStandinEvent(SEV_BEGINSCENE));
    return D3D_OK;
}

HRESULT CD3DDevice::EndScene()
{
    STANDIN_CALL("IDirect3DDevice7::EndScene");
    if (!mbInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    mbInScene = fStandinLog().mbInScene = false;
    fStandinAddEvent(fStandinEvent(SEV_ENDSCENE));
    return D3D_OK;
}

HRESULT CD3DDevice::GetDirect3D(LPDIRECT3D7* ppDirect3D)
{
    STANDIN_CALL("IDirect3DDevice7::GetDirect3D");
    if (!ppDirect3D)
        return DDERR_INVALIDPARAMS;
    // The reference added here belongs to the caller, who has to release it.
    mpDirect3D->mfAddRef();
    *ppDirect3D = mpDirect3D;
    return D3D_OK;
}

HRESULT CD3DDevice::SetRenderTarget(LPDIRECTDRAWSURFACE7 pTarget, DWORD)
{
    STANDIN_CALL("IDirect3DDevice7::SetRenderTarget");
    CDDrawSurface* pSurface = CStandinObject::mfFindAs<CDDrawSurface>(pTarget);
    // A surface qualifies as a target only if it was described with DDSCAPS_3DDEVICE; on refusal
    // the old target stays in place.
    if (!pSurface || !(pSurface->mfDesc().ddsCaps.dwCaps & DDSCAPS_3DDEVICE))
        return DDERR_INVALIDPARAMS;
    // The new target is referenced before the old one is released. If both are the same surface,
    // the reverse order could drop its last reference and destroy it.
    pSurface->mfAddRef();
    mpTarget->mfRelease();
    mpTarget = pSurface;
    return D3D_OK;
}

HRESULT CD3DDevice::GetRenderTarget(LPDIRECTDRAWSURFACE7* ppTarget)
{
    STANDIN_CALL("IDirect3DDevice7::GetRenderTarget");
    if (!ppTarget)
        return DDERR_INVALIDPARAMS;
    mpTarget->mfAddRef();
    *ppTarget = mpTarget;
    return D3D_OK;
}

// Clears the given rectangles, clipped to the viewport, or the whole viewport when nRects is 0.
// The checks for a depth and a stencil buffer come first, so a refused call changes no pixels and
// adds no event.
HRESULT CD3DDevice::Clear(DWORD nRects, LPD3DRECT pRects, DWORD nFlags, D3DCOLOR nColor, D3DVALUE z, DWORD nStencil)
{
    STANDIN_CALL("IDirect3DDevice7::Clear");
    if (nRects && !pRects)
        return DDERR_INVALIDPARAMS;
    CDDrawSurface* pZ = mpTarget->mfAttachedZ();
    if ((nFlags & D3DCLEAR_ZBUFFER) && !pZ)
        return D3DERR_ZBUFFER_NOTPRESENT;
    if ((nFlags & D3DCLEAR_STENCIL) && (!pZ || !pZ->mfDesc().ddpfPixelFormat.dwStencilBitDepth))
        return D3DERR_STENCILBUFFER_NOTPRESENT;
    // One event stands for the whole call and is added before any filling, so a clear whose
    // rectangles all miss the viewport still appears in the log. The stencil value travels in
    // mnStage.
    SStandinEvent Event = fStandinEvent(SEV_CLEAR);
    Event.mnValue = nColor;
    Event.mnState = nFlags;
    Event.mfZ = z;
    Event.mnStage = nStencil;
    Event.mnRects = nRects;
    fStandinAddEvent(Event);

    LONG nLeft = static_cast<LONG>(mViewport.dwX), nTop = static_cast<LONG>(mViewport.dwY);
    D3DRECT Whole{{nLeft}, {nTop}, {nLeft + static_cast<LONG>(mViewport.dwWidth)},
                  {nTop + static_cast<LONG>(mViewport.dwHeight)}};
    // Without rectangles the loop runs once with the viewport itself as the area.
    for (DWORD i = 0; i < (nRects ? nRects : 1); ++i)
    {
        const D3DRECT& Area = nRects ? pRects[i] : Whole;
        // Keeps the overlap of the area and the viewport: a rectangle from x 50 to 200 in a
        // viewport from 100 to 300 becomes 100 to 200. An area outside ends up with left not below
        // right and is skipped.
        RECT Rect{Area.x1 > Whole.x1 ? Area.x1 : Whole.x1, Area.y1 > Whole.y1 ? Area.y1 : Whole.y1,
                  Area.x2 < Whole.x2 ? Area.x2 : Whole.x2, Area.y2 < Whole.y2 ? Area.y2 : Whole.y2};
        if (Rect.left >= Rect.right || Rect.top >= Rect.bottom)
            continue;
        if (nFlags & D3DCLEAR_TARGET)
            mpTarget->mfFill(&Rect, fStandinPackColor(mpTarget->mfDesc().ddpfPixelFormat, nColor));
        if ((nFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && pZ)
        {
            const DDPIXELFORMAT& ZFormat = pZ->mfDesc().ddpfPixelFormat;
            // Depth is held to 0..1 before scaling, because a negative product or one above the
            // mask could not be converted to the buffer's range.
            float fDepth = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
            // The scaling is done in double because float cannot hold a full 32-bit mask:
            // 0xFFFFFFFF would round up to 4294967296, which no longer fits a DWORD. With a mask
            // of 0xFFFF, 1.0 gives 65535 and 0.5 gives 32767.
            DWORD nDepth = static_cast<DWORD>(fDepth * static_cast<double>(ZFormat.dwZBitMask));
            pZ->mfFill(&Rect, (nDepth & ZFormat.dwZBitMask) |
                                  ((nStencil << (ZFormat.dwZBufferBitDepth - ZFormat.dwStencilBitDepth)) &
                                   ZFormat.dwStencilBitMask));
        }
    }
    return D3D_OK;
}

// Keeps the matrix for GetTransform and MultiplyTransform, copies it to the log's current state
// and adds an event. The log can thus answer both what is set now and in which order it was set.
HRESULT CD3DDevice::SetTransform(D3DTRANSFORMSTATETYPE eState, LPD3DMATRIX pMatrix)
{
    STANDIN_CALL("IDirect3DDevice7::SetTransform");
    // The cast to DWORD turns a negative state into a large number, so this one comparison guards
    // both ends of the array.
    if (!pMatrix || static_cast<DWORD>(eState) >= MAX_TRANSFORMS)
        return DDERR_INVALIDPARAMS;
    mTransforms[eState] = *pMatrix;
    fStandinLog().mTransforms[eState] = *pMatrix;
    SStandinEvent Event = fStandinEvent(SEV_TRANSFORM);
    Event.mnState = eState;
    Event.mMatrix = *pMatrix;
    fStandinAddEvent(Event);
    return D3D_OK;
}

HRESULT CD3DDevice::GetTransform(D3DTRANSFORMSTATETYPE eState, LPD3DMATRIX pMatrix)
{
    STANDIN_CALL("IDirect3DDevice7::GetTransform");
    if (!pMatrix || static_cast<DWORD>(eState) >= MAX_TRANSFORMS)
        return DDERR_INVALIDPARAMS;
    *pMatrix = mTransforms[eState];
    return D3D_OK;
}

HRESULT CD3DDevice::SetViewport(LPD3DVIEWPORT7 pViewport)
{
    STANDIN_CALL("IDirect3DDevice7::SetViewport");
    if (!pViewport)
        return DDERR_INVALIDPARAMS;
    const DDSURFACEDESC2& Target = mpTarget->mfDesc();
    // The size is compared with the room left after the origin, which avoids a sum that could
    // wrap. On a target 640 wide, dwX 600 leaves 40, so a width of 50 is refused. The origin is
    // checked first, as otherwise the subtraction itself would wrap.
    if (pViewport->dwWidth == 0 || pViewport->dwHeight == 0 || pViewport->dwX > Target.dwWidth ||
        pViewport->dwWidth > Target.dwWidth - pViewport->dwX || pViewport->dwY > Target.dwHeight ||
        pViewport->dwHeight > Target.dwHeight - pViewport->dwY || pViewport->dvMinZ < 0.0f ||
        pViewport->dvMaxZ > 1.0f || pViewport->dvMinZ > pViewport->dvMaxZ)
        return DDERR_INVALIDPARAMS;
    mViewport = *pViewport;
    fStandinLog().mViewport = *pViewport;
    SStandinEvent Event = fStandinEvent(SEV_VIEWPORT);
    Event.mViewport = *pViewport;
    fStandinAddEvent(Event);
    return D3D_OK;
}

HRESULT CD3DDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE eState, LPD3DMATRIX pMatrix)
{
    STANDIN_CALL("IDirect3DDevice7::MultiplyTransform");
    if (!pMatrix || static_cast<DWORD>(eState) >= MAX_TRANSFORMS)
        return DDERR_INVALIDPARAMS;
    // The given matrix is the first operand and the current one the second; matrix products depend
    // on the order, so they must not be swapped.
    D3DMATRIX Result = fStandinMultiply(*pMatrix, mTransforms[eState]);
    mTransforms[eState] = Result;
    fStandinLog().mTransforms[eState] = Result;
    SStandinEvent Event = fStandinEvent(SEV_TRANSFORM);
    Event.mnState = eState;
    // The event carries the product, not the factor passed in, so a reader of the log can treat it
    // just like one from SetTransform.
    Event.mMatrix = Result;
    fStandinAddEvent(Event);
    return D3D_OK;
}

HRESULT CD3DDevice::GetViewport(LPD3DVIEWPORT7 pViewport)
{
    STANDIN_CALL("IDirect3DDevice7::GetViewport");
    if (!pViewport)
        return DDERR_INVALIDPARAMS;
    *pViewport = mViewport;
    return D3D_OK;
}

HRESULT CD3DDevice::SetMaterial(LPD3DMATERIAL7 pMaterial)
{
    STANDIN_CALL("IDirect3DDevice7::SetMaterial");
    if (!pMaterial)
        return DDERR_INVALIDPARAMS;
    // The material is held by the device alone; setting it adds no event and does not touch the
    // log.
    mMaterial = *pMaterial;
    return D3D_OK;
}

HRESULT CD3DDevice::GetMaterial(LPD3DMATERIAL7 pMaterial)
{
    STANDIN_CALL("IDirect3DDevice7::GetMaterial");
    if (!pMaterial)
        return DDERR_INVALIDPARAMS;
    *pMaterial = mMaterial;
    return D3D_OK;
}

// Lights are kept as a list searched by index, so large or scattered indices cost no more than
// small ones. Replacing a light keeps its enabled flag, while a new one starts disabled.
HRESULT CD3DDevice::SetLight(DWORD nIndex, LPD3DLIGHT7 pLight)
{
    STANDIN_CALL("IDirect3DDevice7::SetLight");
    if (!pLight)
        return DDERR_INVALIDPARAMS;
    for (SLight& Light : mLights)
        if (Light.mnIndex == nIndex)
        {
            Light.mLight = *pLight;
            return D3D_OK;
        }
    mLights.push_back({nIndex, *pLight, FALSE});
    return D3D_OK;
}

HRESULT CD3DDevice::GetLight(DWORD nIndex, LPD3DLIGHT7 pLight)
{
    STANDIN_CALL("IDirect3DDevice7::GetLight");
    if (!pLight)
        return DDERR_INVALIDPARAMS;
    for (const SLight& Light : mLights)
        if (Light.mnIndex == nIndex)
        {
            *pLight = Light.mLight;
            return D3D_OK;
        }
    // An index that neither SetLight nor LightEnable has used has no entry, and that counts as a
    // bad parameter.
    return DDERR_INVALIDPARAMS;
}

// Stores the value without comparing it with the old one, so setting the same value twice gives
// two events.
HRESULT CD3DDevice::SetRenderState(D3DRENDERSTATETYPE eState, DWORD nValue)
{
    STANDIN_CALL("IDirect3DDevice7::SetRenderState");
    if (static_cast<DWORD>(eState) >= MAX_RENDER_STATES)
        return DDERR_INVALIDPARAMS;
    mnRenderStates[eState] = nValue;
    fStandinLog().mnRenderStates[eState] = nValue;
    SStandinEvent Event = fStandinEvent(SEV_RENDERSTATE);
    Event.mnState = eState;
    Event.mnValue = nValue;
    fStandinAddEvent(Event);
    return D3D_OK;
}

HRESULT CD3DDevice::GetRenderState(D3DRENDERSTATETYPE eState, LPDWORD pnValue)
{
    STANDIN_CALL("IDirect3DDevice7::GetRenderState");
    if (!pnValue || static_cast<DWORD>(eState) >= MAX_RENDER_STATES)
        return DDERR_INVALIDPARAMS;
    *pnValue = mnRenderStates[eState];
    return D3D_OK;
}

HRESULT CD3DDevice::BeginStateBlock()
{
    STANDIN_CALL("IDirect3DDevice7::BeginStateBlock");
    return D3D_OK;
}

// Takes the next number from the counter that CreateStateBlock uses too, so blocks from the two
// calls get different numbers.
HRESULT CD3DDevice::EndStateBlock(LPDWORD pnBlock)
{
    STANDIN_CALL("IDirect3DDevice7::EndStateBlock");
    if (!pnBlock)
        return DDERR_INVALIDPARAMS;
    *pnBlock = mnNextStateBlock++;
    return D3D_OK;
}

HRESULT CD3DDevice::PreLoad(LPDIRECTDRAWSURFACE7 pTexture)
{
    STANDIN_CALL("IDirect3DDevice7::PreLoad");
    return CStandinObject::mfFindAs<CDDrawSurface>(pTexture) ? D3D_OK : DDERR_INVALIDPARAMS;
}

// Holds the checks common to the draw methods, which make them before building a record. A draw
// refused here therefore leaves no trace in the log's draw list. A format for which
// fStandinFVFSize gives 0 is treated as invalid.
HRESULT CD3DDevice::mfCheckDraw(D3DPRIMITIVETYPE eType, DWORD nFVF) const
{
    if (!mbInScene)
        return D3DERR_SCENE_NOT_IN_SCENE;
    if (eType < D3DPT_POINTLIST || eType > D3DPT_TRIANGLEFAN || fStandinFVFSize(nFVF) == 0)
        return DDERR_INVALIDPARAMS;
    return D3D_OK;
}

// Last step of each draw method that passed its checks: completes the record with the textures set
// at this moment, stores it and returns nResult unchanged. Failed draws are stored as well, marked
// by mbRejected.
HRESULT CD3DDevice::mfRecordDraw(SStandinDraw& Draw, HRESULT nResult)
{
    Draw.mbRejected = nResult != D3D_OK;
    for (DWORD s = 0; s < MAX_STAGES; ++s)
        Draw.mpTextures[s] = mpTextures[s];
    SStandinLog& Log = fStandinLog();
    SStandinEvent Event = fStandinEvent(SEV_DRAW);
    // The size before the push is the index the new draw will have: the first draw gets 0. Taking
    // it after push_back would point one past the record.
    Event.mnDraw = static_cast<int>(Log.mDraws.size());
    Log.mDraws.push_back(Draw);
    fStandinAddEvent(Event);
    return nResult;
}

HRESULT CD3DDevice::DrawPrimitive(D3DPRIMITIVETYPE eType, DWORD nFVF, LPVOID pVertices, DWORD nVertices,
                                  DWORD nFlags)
{
    STANDIN_CALL("IDirect3DDevice7::DrawPrimitive");
    HRESULT nResult = mfCheckDraw(eType, nFVF);
    if (nResult != D3D_OK)
        return nResult;
    // A null pointer is accepted for zero vertices, as nothing is then read from it.
    if (!pVertices && nVertices)
        return DDERR_INVALIDPARAMS;
    SStandinDraw Draw = fNewDraw(eType, nFVF, nFlags, nVertices);
    const BYTE* pIn = static_cast<const BYTE*>(pVertices);
    // The vertices are copied, so the caller may reuse its memory right after the call. The stride
    // is widened before the multiplication to keep the product from wrapping at 32 bits where
    // size_t is larger; a stride of 32 with 100 vertices copies 3200 bytes.
    Draw.mVertexData.assign(pIn, pIn + static_cast<size_t>(Draw.mnStride) * nVertices);
    return mfRecordDraw(Draw, D3D_OK);
}

HRESULT CD3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE eType, DWORD nFVF, LPVOID pVertices, DWORD nVertices,
                                         LPWORD pIndices, DWORD nIndices, DWORD nFlags)
{
    STANDIN_CALL("IDirect3DDevice7::DrawIndexedPrimitive");
    HRESULT nResult = mfCheckDraw(eType, nFVF);
    if (nResult != D3D_OK)
        return nResult;
    if ((!pVertices && nVertices) || (!pIndices && nIndices))
        return DDERR_INVALIDPARAMS;
    SStandinDraw Draw = fNewDraw(eType, nFVF, nFlags, nVertices);
    Draw.mbIndexed = true;
    const BYTE* pIn = static_cast<const BYTE*>(pVertices);
    Draw.mVertexData.assign(pIn, pIn + static_cast<size_t>(Draw.mnStride) * nVertices);
    Draw.mIndices.assign(pIndices, pIndices + nIndices);
    // A missing array returns before anything is recorded, but an index out of range still gives a
    // record, marked as rejected, with vertices and indices available for inspection.
    return mfRecordDraw(Draw, fIndicesInRange(pIndices, nIndices, nVertices) ? D3D_OK : DDERR_INVALIDPARAMS);
}

HRESULT CD3DDevice::SetClipStatus(LPD3DCLIPSTATUS pStatus)
{
    STANDIN_CALL("IDirect3DDevice7::SetClipStatus");
    if (!pStatus)
        return DDERR_INVALIDPARAMS;
    mClipStatus = *pStatus;
    fStandinLog().mClipStatus = *pStatus;
    SStandinEvent Event = fStandinEvent(SEV_CLIPSTATUS);
    Event.mClipStatus = *pStatus;
    fStandinAddEvent(Event);
    return D3D_OK;
}

HRESULT CD3DDevice::GetClipStatus(LPD3DCLIPSTATUS pStatus)
{
    STANDIN_CALL("IDirect3DDevice7::GetClipStatus");
    if (!pStatus)
        return DDERR_INVALIDPARAMS;
    *pStatus = mClipStatus;
    return D3D_OK;
}

// Takes vertices whose components lie in separate arrays. They are gathered into mVertexData, the
// field the other draws fill too; if that fails, the draw is recorded as rejected.
HRESULT CD3DDevice::DrawPrimitiveStrided(D3DPRIMITIVETYPE eType, DWORD nFVF, LPD3DDRAWPRIMITIVESTRIDEDDATA pData,
                                         DWORD nVertices, DWORD nFlags)
{
    STANDIN_CALL("IDirect3DDevice7::DrawPrimitiveStrided");
    HRESULT nResult = mfCheckDraw(eType, nFVF);
    if (nResult != D3D_OK)
        return nResult;
    if (!pData)
        return DDERR_INVALIDPARAMS;
    SStandinDraw Draw = fNewDraw(eType, nFVF, nFlags, nVertices);
    Draw.mbStrided = true;
    bool bGathered = fStandinGatherStrided(nFVF, *pData, nVertices, Draw.mVertexData);
    return mfRecordDraw(Draw, bGathered ? D3D_OK : DDERR_INVALIDPARAMS);
}

HRESULT CD3DDevice::DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE eType, DWORD nFVF,
                                                LPD3DDRAWPRIMITIVESTRIDEDDATA pData, DWORD nVertices,
                                                LPWORD pIndices, DWORD nIndices, DWORD nFlags)
{
    STANDIN_CALL("IDirect3DDevice7::DrawIndexedPrimitiveStrided");
    HRESULT nResult = mfCheckDraw(eType, nFVF);
    if (nResult != D3D_OK)
        return nResult;
    if (!pData || (!pIndices && nIndices))
        return DDERR_INVALIDPARAMS;
    SStandinDraw Draw = fNewDraw(eType, nFVF, nFlags, nVertices);
    Draw.mbStrided = Draw.mbIndexed = true;
    bool bGathered = fStandinGatherStrided(nFVF, *pData, nVertices, Draw.mVertexData);
    // The indices are stored before the outcome is decided, so a rejected record contains them
    // too.
    Draw.mIndices.assign(pIndices, pIndices + nIndices);
    return mfRecordDraw(Draw, bGathered && fIndicesInRange(pIndices, nIndices, nVertices) ? D3D_OK
                                                                                           : DDERR_INVALIDPARAMS);
}

// Shares the path of the indexed version; the null index pointer is what marks the draw as not
// indexed there.
HRESULT CD3DDevice::DrawPrimitiveVB(D3DPRIMITIVETYPE eType, LPDIRECT3DVERTEXBUFFER7 pBuffer, DWORD nStart,
                                    DWORD nVertices, DWORD nFlags)
{
    STANDIN_CALL("IDirect3DDevice7::DrawPrimitiveVB");
    return DrawIndexedPrimitiveVB(eType, pBuffer, nStart, nVertices, nullptr, 0, nFlags);
}

HRESULT CD3DDevice::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE eType, LPDIRECT3DVERTEXBUFFER7 pBuffer, DWORD nStart,
                                           DWORD nVertices, LPWORD pIndices, DWORD nIndices, DWORD nFlags)
{
    // DrawPrimitiveVB has already used the macro under its own name when it passes null, so it is
    // used here only for calls with an index list.
    if (pIndices)
        STANDIN_CALL("IDirect3DDevice7::DrawIndexedPrimitiveVB");
    CD3DVertexBuffer* pVB = CStandinObject::mfFindAs<CD3DVertexBuffer>(pBuffer);
    if (!pVB || (!pIndices && nIndices))
        return DDERR_INVALIDPARAMS;
    // The vertex format comes from the buffer, not from the caller, so the buffer has to be
    // resolved before this check.
    HRESULT nResult = mfCheckDraw(eType, pVB->mfDesc().dwFVF);
    if (nResult != D3D_OK)
        return nResult;
    if (pVB->mfIsLocked())
        return D3DERR_VERTEXBUFFERLOCKED;
    DWORD nTotal = pVB->mfDesc().dwNumVertices;
    // Comparing with the vertices left after nStart avoids a sum that could wrap: with 100 in the
    // buffer and nStart 90, up to 10 may be drawn and 20 is refused. nStart equal to the total
    // passes only with zero vertices.
    if (nStart > nTotal || nVertices > nTotal - nStart)
        return DDERR_INVALIDPARAMS;
    SStandinDraw Draw = fNewDraw(eType, pVB->mfDesc().dwFVF, nFlags, nVertices);
    Draw.mbVertexBuffer = true;
    Draw.mbIndexed = pIndices != nullptr;
    // Only the drawn range is copied, beginning at nStart. The indices are therefore checked
    // against nVertices and count from nStart, not from the start of the buffer.
    const BYTE* pIn = pVB->mfMemory() + static_cast<size_t>(nStart) * pVB->mfStride();
    Draw.mVertexData.assign(pIn, pIn + static_cast<size_t>(nVertices) * pVB->mfStride());
    if (pIndices)
        Draw.mIndices.assign(pIndices, pIndices + nIndices);
    // The || binds tighter than the ?:, so a draw without indices is accepted and the range check
    // applies to indexed ones only.
    return mfRecordDraw(Draw, !pIndices || fIndicesInRange(pIndices, nIndices, nVertices) ? D3D_OK
                                                                                         : DDERR_INVALIDPARAMS);
}

HRESULT CD3DDevice::ComputeSphereVisibility(LPD3DVECTOR, LPD3DVALUE, DWORD, DWORD, LPDWORD)
{
    STANDIN_CALL("IDirect3DDevice7::ComputeSphereVisibility");
    return DDERR_UNSUPPORTED;
}

HRESULT CD3DDevice::GetTexture(DWORD nStage, LPDIRECTDRAWSURFACE7* ppTexture)
{
    STANDIN_CALL("IDirect3DDevice7::GetTexture");
    if (!ppTexture || nStage >= MAX_STAGES)
        return DDERR_INVALIDPARAMS;
    *ppTexture = mpTextures[nStage];
    // The caller receives its own reference. An empty stage yields null with D3D_OK, and there is
    // nothing to count.
    if (mpTextures[nStage])
        mpTextures[nStage]->mfAddRef();
    return D3D_OK;
}

HRESULT CD3DDevice::SetTexture(DWORD nStage, LPDIRECTDRAWSURFACE7 pTexture)
{
    STANDIN_CALL("IDirect3DDevice7::SetTexture");
    if (nStage >= MAX_STAGES)
        return DDERR_INVALIDPARAMS;
    CDDrawSurface* pSurface = CStandinObject::mfFindAs<CDDrawSurface>(pTexture);
    // Null is valid and empties the stage. Any other pointer must resolve to a surface that has
    // DDSCAPS_TEXTURE, otherwise the old texture stays set.
    if (pTexture && (!pSurface || !(pSurface->mfDesc().ddsCaps.dwCaps & DDSCAPS_TEXTURE)))
        return DDERR_INVALIDPARAMS;
    // As in SetRenderTarget, the new reference comes before the release, so setting the texture
    // that is already there cannot destroy it.
    if (pSurface)
        pSurface->mfAddRef();
    if (mpTextures[nStage])
        mpTextures[nStage]->mfRelease();
    mpTextures[nStage] = pSurface;
    fStandinLog().mpTextures[nStage] = pTexture;
    SStandinEvent Event = fStandinEvent(SEV_TEXTURE);
    Event.mnStage = nStage;
    Event.mpSurface = pTexture;
    fStandinAddEvent(Event);
    return D3D_OK;
}

HRESULT CD3DDevice::GetTextureStageState(DWORD nStage, D3DTEXTURESTAGESTATETYPE eState, LPDWORD pnValue)
{
    STANDIN_CALL("IDirect3DDevice7::GetTextureStageState");
    if (!pnValue || nStage >= MAX_STAGES || static_cast<DWORD>(eState) >= MAX_STAGE_STATES)
        return DDERR_INVALIDPARAMS;
    *pnValue = mnStageStates[nStage][eState];
    return D3D_OK;
}

HRESULT CD3DDevice::SetTextureStageState(DWORD nStage, D3DTEXTURESTAGESTATETYPE eState, DWORD nValue)
{
    STANDIN_CALL("IDirect3DDevice7::SetTextureStageState");
    // Both indices are checked before the two-dimensional access, since a state past the row's end
    // would land in the next stage's row.
    if (nStage >= MAX_STAGES || static_cast<DWORD>(eState) >= MAX_STAGE_STATES)
        return DDERR_INVALIDPARAMS;
    mnStageStates[nStage][eState] = nValue;
    fStandinLog().mnStageStates[nStage][eState] = nValue;
    SStandinEvent Event = fStandinEvent(SEV_STAGESTATE);
    Event.mnStage = nStage;
    Event.mnState = eState;
    Event.mnValue = nValue;
    fStandinAddEvent(Event);
    return D3D_OK;
}

// Reports a single pass for whatever stage states are set; they are not looked at.
HRESULT CD3DDevice::ValidateDevice(LPDWORD pnPasses)
{
    STANDIN_CALL("IDirect3DDevice7::ValidateDevice");
    if (!pnPasses)
        return DDERR_INVALIDPARAMS;
    *pnPasses = 1;
    return D3D_OK;
}

HRESULT CD3DDevice::ApplyStateBlock(DWORD)
{
    STANDIN_CALL("IDirect3DDevice7::ApplyStateBlock");
    return D3D_OK;
}

HRESULT CD3DDevice::CaptureStateBlock(DWORD)
{
    STANDIN_CALL("IDirect3DDevice7::CaptureStateBlock");
    return D3D_OK;
}

HRESULT CD3DDevice::DeleteStateBlock(DWORD)
{
    STANDIN_CALL("IDirect3DDevice7::DeleteStateBlock");
    return D3D_OK;
}

HRESULT CD3DDevice::CreateStateBlock(D3DSTATEBLOCKTYPE, LPDWORD pnBlock)
{
    STANDIN_CALL("IDirect3DDevice7::CreateStateBlock");
    if (!pnBlock)
        return DDERR_INVALIDPARAMS;
    *pnBlock = mnNextStateBlock++;
    return D3D_OK;
}

// Copies between surfaces through Blt in one of two ways. With a rectangle or a point, one area of
// the two given surfaces is copied; with neither, their mip chains are copied level by level.
HRESULT CD3DDevice::Load(LPDIRECTDRAWSURFACE7 pDest, LPPOINT pDestPoint, LPDIRECTDRAWSURFACE7 pSource,
                         LPRECT pSourceRect, DWORD)
{
    STANDIN_CALL("IDirect3DDevice7::Load");
    CDDrawSurface* pTo = CStandinObject::mfFindAs<CDDrawSurface>(pDest);
    CDDrawSurface* pFrom = CStandinObject::mfFindAs<CDDrawSurface>(pSource);
    if (!pTo || !pFrom)
        return DDERR_INVALIDPARAMS;
    if (pSourceRect || pDestPoint)
    {
        RECT Source = pSourceRect ? *pSourceRect
                                  : RECT{0, 0, static_cast<LONG>(pFrom->mfDesc().dwWidth),
                                         static_cast<LONG>(pFrom->mfDesc().dwHeight)};
        LONG x = pDestPoint ? pDestPoint->x : 0, y = pDestPoint ? pDestPoint->y : 0;
        // The destination takes its size from the source, so nothing is stretched: a source of
        // (10,10)-(42,26) placed at (5,5) fills (5,5)-(37,21).
        RECT Dest{x, y, x + Source.right - Source.left, y + Source.bottom - Source.top};
        return pTo->Blt(&Dest, pSource, &Source, 0, nullptr);
    }
    // Whole surfaces: every level of the mip chains, pairwise.
    for (; pTo && pFrom; pTo = pTo->mfNextMipLevel(), pFrom = pFrom->mfNextMipLevel())
    {
        // The loop ends with the shorter chain, leaving the extra levels of the longer one as they
        // were. If a level fails, the levels before it have already been copied.
        HRESULT nResult = pTo->Blt(nullptr, pFrom, nullptr, 0, nullptr);
        if (nResult != DD_OK)
            return nResult;
    }
    return D3D_OK;
}

HRESULT CD3DDevice::LightEnable(DWORD nIndex, BOOL bEnable)
{
    STANDIN_CALL("IDirect3DDevice7::LightEnable");
    for (SLight& Light : mLights)
        if (Light.mnIndex == nIndex)
        {
            Light.mbEnabled = bEnable;
            return D3D_OK;
        }
    // Enabling or disabling an index without a light creates one: directional, with all other
    // fields zero. A later SetLight fills in its values and keeps the flag set here.
    D3DLIGHT7 Default;
    std::memset(&Default, 0, sizeof(Default));
    Default.dltType = D3DLIGHT_DIRECTIONAL;
    mLights.push_back({nIndex, Default, bEnable});
    return D3D_OK;
}

HRESULT CD3DDevice::GetLightEnable(DWORD nIndex, BOOL* pbEnable)
{
    STANDIN_CALL("IDirect3DDevice7::GetLightEnable");
    if (!pbEnable)
        return DDERR_INVALIDPARAMS;
    for (const SLight& Light : mLights)
        if (Light.mnIndex == nIndex)
        {
            *pbEnable = Light.mbEnabled;
            return D3D_OK;
        }
    return DDERR_INVALIDPARAMS;
}

HRESULT CD3DDevice::SetClipPlane(DWORD nIndex, D3DVALUE* pPlane)
{
    STANDIN_CALL("IDirect3DDevice7::SetClipPlane");
    // Two limits apply, the size of the array and the number the device reports: with
    // wMaxUserClipPlanes 6, indices 0 to 5 are accepted. The plane's index goes into the event's
    // mnStage.
    if (!pPlane || nIndex >= MAX_CLIP_PLANES || nIndex >= mCaps.wMaxUserClipPlanes)
        return DDERR_INVALIDPARAMS;
    std::memcpy(mClipPlanes[nIndex], pPlane, sizeof(mClipPlanes[nIndex]));
    SStandinEvent Event = fStandinEvent(SEV_CLIPPLANE);
    Event.mnStage = nIndex;
    std::memcpy(Event.mPlane, pPlane, sizeof(Event.mPlane));
    fStandinAddEvent(Event);
    return D3D_OK;
}

HRESULT CD3DDevice::GetClipPlane(DWORD nIndex, D3DVALUE* pPlane)
{
    STANDIN_CALL("IDirect3DDevice7::GetClipPlane");
    if (!pPlane || nIndex >= MAX_CLIP_PLANES)
        return DDERR_INVALIDPARAMS;
    std::memcpy(pPlane, mClipPlanes[nIndex], sizeof(mClipPlanes[nIndex]));
    return D3D_OK;
}

HRESULT CD3DDevice::GetInfo(DWORD, LPVOID, DWORD)
{
    STANDIN_CALL("IDirect3DDevice7::GetInfo");
    return S_FALSE;
}

// Merges one vertex into the running clip status. Values accumulate from call to call, so
// SetClipStatus has to supply the starting values before a new batch of vertices.
void CD3DDevice::mfAddToClipStatus(float x, float y, float z, DWORD nClipCodes)
{
    D3DCLIPSTATUS& Status = mClipStatus;
    // Extents are tracked only if the flags ask for them; the constructor clears the flags, so
    // this stays off until SetClipStatus turns it on. EXTENTS2 covers x and y, EXTENTS3 adds z.
    if (Status.dwFlags & (D3DCLIPSTATUS_EXTENTS2 | D3DCLIPSTATUS_EXTENTS3))
    {
        Status.minx = x < Status.minx ? x : Status.minx;
        Status.maxx = x > Status.maxx ? x : Status.maxx;
        Status.miny = y < Status.miny ? y : Status.miny;
        Status.maxy = y > Status.maxy ? y : Status.maxy;
        if (Status.dwFlags & D3DCLIPSTATUS_EXTENTS3)
        {
            Status.minz = z < Status.minz ? z : Status.minz;
            Status.maxz = z > Status.maxz ? z : Status.maxz;
        }
    }
    // The union bits are the low twelve and collect each plane that at least one vertex was
    // outside of.
    Status.dwStatus |= nClipCodes & D3DSTATUS_CLIPUNIONALL;
    // The intersection bits sit twelve places higher and survive only if every vertex has the
    // matching code. From 0x5000, a vertex with code 0x1 leaves 0x1000. They can be cleared here
    // but not set, so they must be on at the start. The inverted mask protects the other bits.
    Status.dwStatus &= (nClipCodes << 12) | ~D3DSTATUS_CLIPINTERSECTIONALL;
    // The log's copy is kept current without an event; SetClipStatus is what adds those.
    fStandinLog().mClipStatus = Status;
}
