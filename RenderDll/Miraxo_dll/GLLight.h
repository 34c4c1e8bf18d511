// The OpenGL driver's lightmap manager; no data of its own.
#pragma once

#include "RenderDll/Common/LightManager.h"

class CLightOGL final : public CLight
{
public:
    void mfUploadBlock(unsigned char* pRGBA) override;
    void mfBeginBuild(void* pWorld) override;
    void mfEndBuild() override;
    int mfUpdateBlock(int nBlock, int nTexture, SSurfaceLightStyle* pList) override;
};
