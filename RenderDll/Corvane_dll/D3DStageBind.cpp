// Binding of an effector layer's texture stages on the device's stages.
#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

int SEfTexture::mfBindTexture(int nFormat, int nStage)
{
    GUARDED_BEGIN
    CRender3DD3D* pRenderer = gRenderD3D;
    if (!pRenderer)
        return 0;
    if (nStage >= 0)
        pRenderer->mnCurStage = pRenderer->mbMultitexture ? nStage : 0;
    if (!mpTexture)
        return 0;
    if (mpProcedure && r_TexProcedures.mnValue)
    {
        mpProcedure->mfSetTexture(static_cast<double>(gTime), this, nFormat);
        return 1;
    }
    STexPicD3D* pTex = fD3DTex(mpTexture);
    // A lightmap stage first takes the dynamic lights pending on its block,
    // once. Only the block's own texture takes them: the default lightmap
    // (the white texture) has block number 0 like every record that is no
    // lightmap, and must neither get block 0's texels nor empty its list.
    const int nBlock = pTex->mnLightmap;
    if (mnLightmapStage && nBlock >= 0 && nBlock < MAX_LIGHTSURFS && gLightmapTextures[nBlock] == mpTexture &&
        gDynLightLists[nBlock] && gLight)
    {
        gLight->mfUpdateBlock(nBlock, pTex->mnBind, gDynLightLists[nBlock]);
        gDynLightLists[nBlock] = nullptr;
    }
    pRenderer->mfBindTexture(pTex->mnBind, nFormat);
    return 1;
    GUARDED_END("SEfTexture::mfBindTexture")
}

int SEfTexture::mfBindProcTexture(SEfLayer* pLayer, int bFeed)
{
    GUARDED_BEGIN
    CRender3DD3D* pRenderer = gRenderD3D;
    if (!pRenderer || !mpTexture)
        return 0;
    STexPicD3D* pTex = fD3DTex(mpTexture);
    const CTexProcedure* pProc = pLayer ? pLayer->mStages[0].mpProcedure : nullptr;
    // The height field is read at this texture's size: only a field of that
    // size can stand in for it.
    if (pProc && bFeed && pProc->mpCells && pProc->mnUSize == pTex->mnWidth && pProc->mnVSize == pTex->mnHeight)
    {
        pRenderer->mfUpdateTextureData(pTex->mnBind, pProc->mpCells, pProc->mnUSize, pProc->mnVSize, 0,
                                       D3DFMT_CODE_BUMP);
        return 1;
    }
    pRenderer->mfBindTexture(pTex->mnBind, D3DFMT_CODE_BUMP);
    return 1;
    GUARDED_END("SEfTexture::mfBindProcTexture")
}
