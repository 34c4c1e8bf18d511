// Lightmap blocks of a world load: one single-level texture per block, and
// the texture stages set for lightmapping while they are made.
#include "RenderDll/Corvane_dll/D3DLight.h"

#include <cstdio>

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// One level, no mip surfaces; 0x1000 marks a built lightmap.
constexpr unsigned int LIGHTMAP_TEX_FLAGS = 0x1003;

const uint8_t* gStaticBlocks[MAX_LIGHTSURFS];

void fSetColorOp(IDirect3DDevice7* pDevice, int nStage, int nMode, DWORD nOp)
{
    if (gRenderD3D->mnTexEnvMode[nStage] == nMode)
        return;
    pDevice->SetTextureStageState(nStage, D3DTSS_COLOROP, nOp);
    gRenderD3D->mnTexEnvMode[nStage] = nMode;
}
}  // namespace

const uint8_t* fD3DStaticLightmap(int nBlock)
{
    if (nBlock < 0 || nBlock >= gNumLightmapTextures)
        return nullptr;
    return gStaticBlocks[nBlock];
}

void CLightD3D::mfUploadBlock(unsigned char* pRGBA)
{
    const int n = gNumLightmapTextures;
    // The table holds MAX_LIGHTSURFS blocks: a block past the report that the
    // last one was stored is refused, not written past the table.
    if (n >= MAX_LIGHTSURFS)
    {
        gHost.mConsole->mfFatal("CLightD3D::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n");
        return;
    }
    char szName[32];
    std::snprintf(szName, sizeof(szName), "$lightmap%d", n);
    STexPic* pTex = D3D_BuildLightImage(szName, LIGHTMAP_SIZE, LIGHTMAP_SIZE, LIGHTMAP_TEX_FLAGS, pRGBA, 0);
    // A full texture table was reported by the builder.
    if (!pTex)
        return;
    gLightmapTextures[n] = pTex;
    fD3DTex(pTex)->mnLightmap = n;
    gStaticBlocks[n] = pRGBA;
    gNumLightmapTextures = n + 1;
    if (gNumLightmapTextures == MAX_LIGHTSURFS)
        gHost.mConsole->mfFatal("CLightD3D::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n");
}

void CLightD3D::mfBeginBuild(void*)
{
    for (const uint8_t*& pBlock : gStaticBlocks)
        pBlock = nullptr;
    gFrameCounter = 1;
    gNumLightmapTextures = 0;
    CRender3DD3D* pRenderer = gRenderD3D;
    if (!pRenderer)
        return;
    // The block textures are bound on stage 1 of a multitexture device.
    pRenderer->mnCurStage = pRenderer->mbMultitexture ? 1 : 0;
    IDirect3DDevice7* pDevice = pRenderer->mDirect3DDevice7;
    if (!pDevice)
        return;
    fSetColorOp(pDevice, 0, 1, D3DTOP_MODULATE);
    fSetColorOp(pDevice, 1, 1, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
}

void CLightD3D::mfEndBuild()
{
    CRender3DD3D* pRenderer = gRenderD3D;
    if (!pRenderer)
        return;
    pRenderer->mfBindTexture(0, 0);
    pRenderer->mnCurStage = 0;
    IDirect3DDevice7* pDevice = pRenderer->mDirect3DDevice7;
    if (!pDevice)
        return;
    fSetColorOp(pDevice, 0, 1, D3DTOP_MODULATE);
    fSetColorOp(pDevice, 1, 0, D3DTOP_DISABLE);
    pDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}
