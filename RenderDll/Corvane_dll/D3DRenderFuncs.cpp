// Render routines of the effector draw kinds: each draws one working layer
// of the current render-buffer batch on the device.
#include "RenderDll/Corvane_dll/D3DRenderFuncs.h"

#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Common/Elements/RBAnimGroups.h"
#include "RenderDll/Common/Elements/RendElement.h"

namespace
{
// Draws the working layers of a batch, one routine for each draw kind, picked by mfGetDrawFunc.
// The usual path points gRBStrided at the output colours and coordinates, binds the layer's
// texture, sets its state word and submits the indices; layers with more textures go to the
// multitexture methods. Screen layers are copied into vertices that are already transformed. A
// failed draw goes to mfError, which may release the device, so code that goes on afterwards has
// to test the pointer again.
constexpr int MAX_SCREEN_VERTS = 1024;
constexpr DWORD SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 0x1c4

// The field order must follow SCREEN_FVF, since Direct3D reads the array by that layout: 16 bytes
// of position, 8 of colours and 8 of texture coordinates make 32.
struct SScreenVertex
{
    float mfX, mfY, mfZ, mfRhw;
    D3DCOLOR mnDiffuse;
    D3DCOLOR mnSpecular;
    float mfU, mfV;
};
static_assert(sizeof(SScreenVertex) == 32);

SScreenVertex gScreenVerts[MAX_SCREEN_VERTS];

// Stands in for draw kind 3, so that its caller gets a routine it can call and nothing is drawn.
void fEmptyRoutine(SEfLayer*) {}

// Keeps the batch's triangles whose vertices all lie below nVerts, in order.
void fDropTrianglesPast(int nVerts)
{
    // Compacts the index array in place. nKept never passes n, so no unread triangle is
    // overwritten. With a limit of 1024, (0,1,2), (1022,1023,1024), (3,4,5) loses the middle
    // triangle and leaves 6 indices.
    int nKept = 0;
    for (int n = 0; n + 2 < gRBNumIndices; n += 3)
    {
        const uint16_t* pTri = &gRBIndices[n];
        if (pTri[0] >= nVerts || pTri[1] >= nVerts || pTri[2] >= nVerts)
            continue;
        const uint16_t a = pTri[0], b = pTri[1], c = pTri[2];
        gRBIndices[nKept++] = a;
        gRBIndices[nKept++] = b;
        gRBIndices[nKept++] = c;
    }
    gRBNumIndices = nKept;
}

// The driver keeps its colours in device order (gSwapRB): B, G, R, A bytes.
D3DCOLOR fDeviceColor(const SRBColor& Color)
{
    D3DCOLOR n;
    // On a little-endian machine the bytes 10 20 30 FF (hex) become 0xFF302010, the
    // alpha-red-green-blue order of a D3DCOLOR.
    std::memcpy(&n, Color.mC, sizeof n);
    return n;
}

// The batch's colours streamed, then the layer drawn by the multitexture
// paths when it has a bump (third) or a second stage: true. Otherwise false,
// with its coordinates streamed and its state word set for one stage.
bool fRBDrawStages(CRender3DD3D* pRd, SEfLayer* pLayer)
{
    fRBPassDiffuse();
    // The third stage is tested first because a bump layer may fill its second stage too, and
    // would otherwise be drawn as a plain two-stage layer.
    if (pLayer->mStages[2].mpTexture)
        pRd->mfMTDrawMeshBump(pLayer);
    else if (pLayer->mStages[1].mpTexture)
        pRd->mfMTDrawMesh(pLayer);
    else
    {
        fRBPassTexCoords();
        pRd->mfState(pLayer->mnState);
        return false;
    }
    return true;
}
}  // namespace

DWORD fD3DColorOp(int nCode)
{
    switch (nCode)
    {
    case ECO_None: return D3DTOP_DISABLE;
    case ECO_Modulate2X: return D3DTOP_MODULATE2X;
    case ECO_Modulate4X: return D3DTOP_MODULATE4X;
    case ECO_BlendDiffuseAlpha: return D3DTOP_BLENDDIFFUSEALPHA;
    case ECO_Add: return D3DTOP_ADD;
    case ECO_BumpEnvMap: return D3DTOP_BUMPENVMAP;
    case ECO_SelectArg1: return D3DTOP_SELECTARG1;
    // ECO_Modulate lands here, as does a code without a case of its own.
    default: return D3DTOP_MODULATE;
    }
}

void CRender3DD3D::mfSetColorOp(int nCode, int nStage)
{
    // mnTexEnvMode mirrors what the device was last told, so an unchanged code costs no call. It
    // is left alone when there is no device, and code that sets D3DTSS_COLOROP directly would make
    // it stale.
    if (mnTexEnvMode[nStage] == nCode || !mDirect3DDevice7)
        return;
    mDirect3DDevice7->SetTextureStageState(nStage, D3DTSS_COLOROP, fD3DColorOp(nCode));
    mnTexEnvMode[nStage] = nCode;
}

void fRBDrawTriangles(DWORD nFVF, const char* szMessage)
{
    IDirect3DDevice7* pDevice = gRenderD3D->mDirect3DDevice7;
    if (!pDevice)
        return;
    gLastResult = pDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, nFVF, &gRBStrided, gRBNumVerts,
                                                        gRBIndices, gRBNumIndices, 0);
    if (FAILED(gLastResult))
        gRenderD3D->mfError(szMessage, gLastResult);
}

void fRBDrawCommands(DWORD nFVF, const char* szMessage)
{
    if (!gRBExtIndices)
        return;
    const uint16_t* pCmd = gRBExtIndices;
    for (;;)
    {
        // Fetched again for each command, because mfError may have released the device after the
        // previous draw.
        IDirect3DDevice7* pDevice = gRenderD3D->mDirect3DDevice7;
        // The count is read as signed. The array 4, a, b, c, d, -3, e, f, g, 0 draws a strip of 4
        // indices and a fan of 3, then stops at the zero.
        const int n = static_cast<int16_t>(*pCmd++);
        if (!n || !pDevice)
            return;
        const D3DPRIMITIVETYPE eType = n > 0 ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLEFAN;
        const DWORD nCount = n > 0 ? n : -n;
        gLastResult = pDevice->DrawIndexedPrimitiveStrided(eType, nFVF, &gRBStrided, gRBNumVerts,
                                                            const_cast<uint16_t*>(pCmd), nCount, 0);
        if (FAILED(gLastResult))
            gRenderD3D->mfError(szMessage, gLastResult);
        pCmd += nCount;
    }
}

// The layer's texture groups, each texture bound once with the layer's
// state word; the results of these draws are not tested.
static void fRBDrawAnimGroups(SEfLayer* pLayer)
{
    CRender3DD3D* pRd = gRenderD3D;
    RB_DrawAnimGroups(
        pLayer,
        [pRd, pLayer](STexPic* pTexture) {
            // The bind works through stage 0 of the layer, so the group's texture replaces the one
            // held there.
            pLayer->mStages[0].mpTexture = pTexture;
            if (!pLayer->mStages[0].mfBindTexture(pLayer->mnState, -1))
                return false;
            pRd->mfState(pLayer->mnState);
            return true;
        },
        [pRd](int nFirstIndex, int nIndices) {
            if (IDirect3DDevice7* pDevice = pRd->mDirect3DDevice7)
                pDevice->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, RB_FVF_ONE_TEX, &gRBStrided, gRBNumVerts,
                                                     &gRBIndices[nFirstIndex], nIndices, 0);
        });
}

// The routines are static members, which gives them the same pointer type as fEmptyRoutine and is
// why they reach the driver through gRenderD3D. An unknown kind yields null, so the caller has to
// test the result.
TfRenderRoutine CRender3DD3D::mfGetDrawFunc(int nKind)
{
    switch (nKind)
    {
    case 0: return &CRender3DD3D::mfRenderEffector;
    case 1: return &CRender3DD3D::mfRenderPortalEffector;
    case 2: return &CRender3DD3D::mfRenderCmdsEffector;
    case 4: return &CRender3DD3D::mfRenderScreenEffector;
    case 3: return &fEmptyRoutine;
    case 5: return &CRender3DD3D::mfRenderAnimEffector;
    default: return nullptr;
    }
}

void CRender3DD3D::mfRenderEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    CRender3DD3D* pRd = gRenderD3D;
    if (fRBSkipFogLayer(pLayer) || !pRd->mDirect3DDevice7)
        return;
    // A spray whose life is over.
    if (gRBCurEffector->mpClientEffect && gRBCurObject && gRBCurObject->mnFinished == 1)
        return;
    // When this returns false the state word is already set, so only the colour operation and the
    // bind remain.
    if (fRBDrawStages(pRd, pLayer))
        return;
    pRd->mfSetColorOp(pLayer->mStages[0].mnColorOp, 0);
    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnState, -1))
        return;
    fRBDrawTriangles(RB_FVF_ONE_TEX, "CRender3DD3D::mfRenderEffector: DrawIndexedPrimitiveStrided error");
    GUARDED_END("CRender3DD3D::mfRenderEffector")
}

void CRender3DD3D::mfRenderPortalEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    CRender3DD3D* pRd = gRenderD3D;
    // Lightmap layers are left out of the portal pass. The rest use mnPortalState in place of
    // mnState, for the bind as well as for the device state.
    if (fRBSkipFogLayer(pLayer) || pLayer->mStages[0].mnLightmapStage || !pRd->mDirect3DDevice7)
        return;
    // Set without regard to EF_BACKENDMARK, so this pass does not depend on what the flush
    // prepared.
    gRBStrided.diffuse.lpvData = gRBOutColors;
    gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];
    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnPortalState, -1))
        return;
    pRd->mfState(pLayer->mnPortalState);
    fRBDrawTriangles(RB_FVF_ONE_TEX, "CRender3DD3D::mfRenderPortalEffector: DrawIndexedPrimitiveStrided error");
    GUARDED_END("CRender3DD3D::mfRenderPortalEffector")
}

void CRender3DD3D::mfRenderCmdsEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    CRender3DD3D* pRd = gRenderD3D;
    if (fRBSkipFogLayer(pLayer) || !pRd->mDirect3DDevice7)
        return;
    fRBPassDiffuse();
    // A second texture sends the same command array through the two-stage path, which sets both
    // coordinate streams itself.
    if (pLayer->mStages[1].mpTexture)
    {
        pRd->mfMTCmdsDrawMesh(pLayer);
        return;
    }
    fRBPassTexCoords();
    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnState, -1))
        return;
    pRd->mfState(pLayer->mnState);
    fRBDrawCommands(RB_FVF_ONE_TEX, "CRender3DD3D::mfRenderCmdsEffector error");
    GUARDED_END("CRender3DD3D::mfRenderCmdsEffector")
}

void CRender3DD3D::mfRenderScreenEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    CRender3DD3D* pRd = gRenderD3D;
    if (!pRd->mDirect3DDevice7)
        return;
    if (fRBDrawStages(pRd, pLayer))
        return;
    // The bind's upload may go through the error path, which releases the device.
    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnState, -1) || !pRd->mDirect3DDevice7)
        return;
    // gScreenVerts has a fixed size. Cutting the vertex count alone would leave indices pointing
    // past the copied vertices, so the triangles that use them go too. Both counts stay reduced
    // for later layers of the batch.
    if (gRBNumVerts > MAX_SCREEN_VERTS)
    {
        gRBNumVerts = MAX_SCREEN_VERTS;
        fDropTrianglesPast(MAX_SCREEN_VERTS);
    }
    const SRBTexCoord* pCoords = gRBOutTexCoords[0];
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        SScreenVertex& V = gScreenVerts[i];
        // Positions are taken as pixels: with XYZRHW Direct3D skips the transform, and a
        // reciprocal w of 1 keeps texturing free of perspective. Depth 1 is the far end of the
        // range.
        V.mfX = gRBVerts[i].mXYZ[0];
        V.mfY = gRBVerts[i].mXYZ[1];
        V.mfZ = 1.0f;
        V.mfRhw = 1.0f;
        V.mnDiffuse = fDeviceColor(gRBOutColors[i]);
        V.mnSpecular = 0;
        V.mfU = pCoords[i].mfS;
        V.mfV = pCoords[i].mfT;
    }
    gLastResult = pRd->mDirect3DDevice7->DrawIndexedPrimitive(
        D3DPT_TRIANGLELIST, SCREEN_FVF, gScreenVerts, gRBNumVerts, gRBIndices, gRBNumIndices,
        D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
    if (FAILED(gLastResult))
        pRd->mfError("CRender3DD3D::mfRenderScreenEffector: DrawIndexedPrimitive error", gLastResult);
    GUARDED_END("CRender3DD3D::mfRenderScreenEffector")
}

void CRender3DD3D::mfRenderAnimEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    CRender3DD3D* pRd = gRenderD3D;
    if (fRBSkipFogLayer(pLayer) || !pRd->mDirect3DDevice7)
        return;
    pRd->mfSetColorOp(ECO_Modulate, 0);
    gRBStrided.diffuse.lpvData = gRBOutColors;
    gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];
    // A layer drawn by groups binds a texture and sets the state for each of them, so the single
    // bind below is skipped.
    if (pLayer->mnState & RB_STATE_TEXGROUPS)
    {
        fRBDrawAnimGroups(pLayer);
        return;
    }
    pRd->mfState(pLayer->mnState);
    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnState, -1))
        return;
    fRBDrawTriangles(RB_FVF_ONE_TEX, "CRender3DD3D::mfRenderAnimEffector: DrawIndexedPrimitiveStrided error");
    GUARDED_END("CRender3DD3D::mfRenderAnimEffector")
}
