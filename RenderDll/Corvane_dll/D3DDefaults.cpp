// Default render and texture-stage states of a new device, and the texture
// size limits the pools and loaders work with.
#include <cstring>

#include "Core/ImageResample.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// The level-of-detail bias state of the earlier Direct3D headers.
constexpr D3DRENDERSTATETYPE RENDERSTATE_MIPMAPLODBIAS = static_cast<D3DRENDERSTATETYPE>(46);

// Reinterprets the float's bits as the DWORD that SetRenderState takes for every state; a numeric
// cast would turn -0.5f into 0 instead of 0xBF000000. The copy through memcpy avoids reading a
// float through a DWORD pointer, which the language leaves undefined.
DWORD fFloatBits(float f)
{
    DWORD n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

struct SRenderStateValue
{
    D3DRENDERSTATETYPE meState;
    DWORD mnValue;
};

// In the order they are set. The depth test is off and depth writes are on:
// the state word STATE_WORD_DEFAULTS.
const SRenderStateValue gDefaultRenderStates[] = {
    {RENDERSTATE_MIPMAPLODBIAS, fFloatBits(-0.5f)},
    {D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_NONE},
    {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE},
    {D3DRENDERSTATE_SPECULARENABLE, FALSE},
    {D3DRENDERSTATE_DITHERENABLE, TRUE},
    {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
    {D3DRENDERSTATE_ZBIAS, 0},
    {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRENDERSTATE_FOGCOLOR, 0},
    {D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR},
    {D3DRENDERSTATE_ZWRITEENABLE, TRUE},
    {D3DRENDERSTATE_ZENABLE, D3DZB_FALSE},
    {D3DRENDERSTATE_ALPHAREF, 127},
    {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRENDERSTATE_FOGSTART, fFloatBits(0.0f)},
    {D3DRENDERSTATE_FOGEND, fFloatBits(65535.0f)},
    {D3DRENDERSTATE_CLIPPING, TRUE},
    {D3DRENDERSTATE_LIGHTING, FALSE},
    {D3DRENDERSTATE_EXTENTS, FALSE},
    {D3DRENDERSTATE_FOGENABLE, FALSE},
};

constexpr DWORD MIN_TEXTURE_SIDE = 4;
constexpr DWORD MAX_TEXTURE_ASPECT = 2;
// Equals the largest side mfAllocPools makes pools for; raising it alone would admit textures for
// which that walk creates no pool.
constexpr int POOLED_TEXTURE_SIDE = 256;
}  // namespace

void CRender3DD3D::mfInitRenderState()
{
    for (const SRenderStateValue& Entry : gDefaultRenderStates)
        mDirect3DDevice7->SetRenderState(Entry.meState, Entry.mnValue);
    // The states went straight to the device, so the cached word is brought in line here. A change
    // to a table entry it covers needs the same change in STATE_WORD_DEFAULTS.
    mnStateWord = STATE_WORD_DEFAULTS;
}

void CRender3DD3D::mfInitTextureStageState()
{
    IDirect3DDevice7* pDevice = mDirect3DDevice7;
    // Trilinear filtering counts only while mipmapping is on; without mipmaps the filter stays
    // D3DTFP_NONE whatever d3d_UseTrilinear holds.
    int bMip = d3d_UseMipmapping.mnValue;
    DWORD nMipFilter = D3DTFP_NONE;
    if (bMip)
        nMipFilter = d3d_UseTrilinear.mnValue ? D3DTFP_LINEAR : D3DTFP_POINT;

    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    pDevice->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
    // mnTexEnvMode mirrors each stage's colour operation, 1 for modulate and 0 for disabled, and a
    // matching entry skips the call. A stale 1 here would leave stage 0 with whatever operation
    // the device holds.
    if (mnTexEnvMode[0] != 1)
    {
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        mnTexEnvMode[0] = 1;
    }
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Replaces the alpha states set first, so stage 0 ends with texture alpha times diffuse alpha.
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, nMipFilter);
    mStageCache[0].mbMipFilter = bMip;

    if (mbMultitexture != 1)
        return;
    // The device may report more stages than the per-stage arrays are meant to hold, so the count
    // is capped before it indexes them.
    int nStages = mDevDesc.wMaxSimultaneousTextures;
    if (nStages > MAX_TEX_STAGES)
        nStages = MAX_TEX_STAGES;
    // Later stages start with colour and alpha disabled, which ends the texture cascade after
    // stage 0. Their arguments are prepared all the same: the stage's texture and the result of
    // the stage before it.
    for (int nStage = 1; nStage < nStages; ++nStage)
    {
        pDevice->SetTextureStageState(nStage, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
        if (mnTexEnvMode[nStage] != 0)
        {
            pDevice->SetTextureStageState(nStage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            mnTexEnvMode[nStage] = 0;
        }
        pDevice->SetTextureStageState(nStage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(nStage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        pDevice->SetTextureStageState(nStage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        pDevice->SetTextureStageState(nStage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        pDevice->SetTextureStageState(nStage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        pDevice->SetTextureStageState(nStage, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        pDevice->SetTextureStageState(nStage, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        pDevice->SetTextureStageState(nStage, D3DTSS_MIPFILTER, nMipFilter);
        // Every stage above 0 reads coordinate set 1, so with three stages both 1 and 2 share it.
        pDevice->SetTextureStageState(nStage, D3DTSS_TEXCOORDINDEX, 1);
        mStageCache[nStage].mbMipFilter = bMip;
    }
}

// Adjusts the reported limits before the pools are built from them. The pool walk starts at the
// minimum side and doubles it, so a reported 0 would never grow; raised to 4 it gives 4, 8, 16 and
// so on.
void CRender3DD3D::mfLimitTextureSizes()
{
    if (static_cast<int>(mDevDesc.dwMinTextureWidth) < static_cast<int>(MIN_TEXTURE_SIDE))
        mDevDesc.dwMinTextureWidth = MIN_TEXTURE_SIDE;
    if (static_cast<int>(mDevDesc.dwMinTextureHeight) < static_cast<int>(MIN_TEXTURE_SIDE))
        mDevDesc.dwMinTextureHeight = MIN_TEXTURE_SIDE;
    // Only lowers the limit: a reported 8 becomes 2, while 1 or 0 stays.
    if (static_cast<int>(mDevDesc.dwMaxTextureAspectRatio) > static_cast<int>(MAX_TEXTURE_ASPECT))
        mDevDesc.dwMaxTextureAspectRatio = MAX_TEXTURE_ASPECT;
    // mfAllocTextures creates no surface while this flag is set, so it has to be cleared before
    // the first stock is made.
    mbNoNewSurfaces = 0;
    mnVideoTextureBytes = 0;
    gMaxTextureSize = POOLED_TEXTURE_SIDE;
}
