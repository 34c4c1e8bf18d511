// What the OpenGL driver supplies to the common code (BackendHooks.h): the
// hooks and the lightmap table.
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"

// Lets the common code reach OpenGL texture data through plain STexPic pointers. The record hooks
// cast down to STexPicGL without a check, so they must be given a non-null record that really is
// one.
STexPic* gLightmapTextures[MAX_LIGHTSURFS];
int gNumLightmapTextures;

int fBackendRoundDown() { return gl_Round_Down.mnValue; }

STexPic* fBackendUploadImage(CImageFile* pImage, char* szName, const char* szGroup, unsigned int nFlags, int nBind)
{
    return UploadImage(pImage, szName, szGroup, nFlags, nBind);
}

// Returns the address of the link, so the caller can change it as well as read it.
STexPic** fBackendNextFrame(STexPic* pTex) { return &static_cast<STexPicGL*>(pTex)->mpNextFrame; }

SAnimQuadChain* fBackendAnimChain(STexPic* pTex) { return &static_cast<STexPicGL*>(pTex)->mAnimChain; }

void fBackendSourceSize(const STexPic* pTex, int* pWidth, int* pHeight)
{
    const STexPicGL* pRecord = static_cast<const STexPicGL*>(pTex);
    *pWidth = pRecord->mnSrcWidth;
    *pHeight = pRecord->mnSrcHeight;
}

SProcTexFields fBackendProcTexFields(STexPic* pTex)
{
    STexPicGL* pRecord = static_cast<STexPicGL*>(pTex);
    // Sizes and bind are copies, but palette and indices point into the record's own data and are
    // good only while it keeps them.
    return {pRecord->mnWidth, pRecord->mnHeight, static_cast<int>(pRecord->mnBind),
            reinterpret_cast<const uint32_t*>(pRecord->mpPalette), pRecord->mpIndices};
}
