// The OpenGL driver's lightmap manager: one single-level texture per world
// lightmap block (GL name 4352 + block), re-uploaded in part when light
// styles change.
#pragma once

#include "RenderDll/Common/Textures/LightManager.h"

struct STexPic;

// The GL name of lightmap block 0; 0 until the first build.
extern unsigned int gLightmapNameBase;
// Internal format of the lightmaps (three components).
extern int gLightmapComponents;

class CLightOGL final : public CLight
{
public:
    void mfUploadBlock(unsigned char* pRGBA) override;
    void mfBeginBuild(void* pWorld) override;
    void mfEndBuild() override;
    int mfUpdateBlock(int nBlock, int nTexture, SSurfaceLightStyle* pList) override;

    // The live record of the name, or a new one for a texture the caller
    // uploads itself (flag 0x1000 for "$lightmap" names); null when the
    // table is full.
    static STexPic* mfBuildTexImage(const char* szName, int nWidth, int nHeight, unsigned int nBind);
};
