// What the OpenGL driver supplies to the common code (BackendHooks.h): the
// hooks, the lightmap table and the stage binding.
#include "Core/HostTable.h"
#include "RenderDll/Common/BackendHooks.h"
#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/EffectorRecord.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"

STexPic* gLightmapTextures[MAX_LIGHTSURFS];
int gNumLightmapTextures;

int fBackendRoundDown() { return gl_Round_Down.mnValue; }

STexPic* fBackendUploadImage(CImageFile* pImage, char* szName, const char* szGroup, unsigned int nFlags, int nBind)
{
    return UploadImage(pImage, szName, szGroup, nFlags, nBind);
}

// The stage binding comes with the texture units of the driver, not in this
// build: it reports that it was reached and does nothing.
int SEfTexture::mfBindTexture(int, int)
{
    gHost.mConsole->mfFatal("SEfTexture::mfBindTexture: not in this build\n");
    return 0;
}

STexPic** fBackendNextFrame(STexPic* pTex) { return &static_cast<STexPicGL*>(pTex)->mpNextFrame; }

void fBackendSourceSize(const STexPic* pTex, int* pWidth, int* pHeight)
{
    const STexPicGL* pRecord = static_cast<const STexPicGL*>(pTex);
    *pWidth = pRecord->mnSrcWidth;
    *pHeight = pRecord->mnSrcHeight;
}

SProcTexFields fBackendProcTexFields(STexPic* pTex)
{
    STexPicGL* pRecord = static_cast<STexPicGL*>(pTex);
    return {pRecord->mnWidth, pRecord->mnHeight, static_cast<int>(pRecord->mnBind),
            reinterpret_cast<const uint32_t*>(pRecord->mpPalette), pRecord->mpIndices};
}
