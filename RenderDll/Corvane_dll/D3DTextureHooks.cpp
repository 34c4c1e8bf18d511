// What the common code reaches of the driver's texture records.
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"

STexPic* gLightmapTextures[MAX_LIGHTSURFS];
int gNumLightmapTextures;

// The field's address is returned so that common code can both read and relink the sequence. The
// cast is unchecked: the record must be one of this driver's.
STexPic** fBackendNextFrame(STexPic* pTex) { return &fD3DTex(pTex)->mpNextFrame; }

SAnimQuadChain* fBackendAnimChain(STexPic* pTex) { return &fD3DTex(pTex)->mAnimChain; }

void fBackendSourceSize(const STexPic* pTex, int* pWidth, int* pHeight)
{
    *pWidth = fD3DTex(pTex)->mnSrcWidth;
    *pHeight = fD3DTex(pTex)->mnSrcHeight;
}

// The palette is viewed as one 32-bit word per entry. Palette and indices remain the record's own
// and are null for a texture that has none.
SProcTexFields fBackendProcTexFields(STexPic* pTex)
{
    STexPicD3D* pRecord = fD3DTex(pTex);
    return {pRecord->mnWidth, pRecord->mnHeight, pRecord->mnBind,
            reinterpret_cast<const uint32_t*>(pRecord->mpPalette), pRecord->mpIndices};
}
