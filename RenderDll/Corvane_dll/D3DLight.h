// The Direct3D driver's lightmap manager; no data of its own. Its state is
// gLightmapTextures with gNumLightmapTextures (the blocks uploaded since the
// last mfBeginBuild) and gDynLightLists.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Textures/LightManager.h"

constexpr int LIGHTMAP_SIZE = 128;  // texels a side of a block
constexpr int LIGHTMAP_BLOCK_BYTES = LIGHTMAP_SIZE * LIGHTMAP_SIZE * 4;

class CLightD3D final : public CLight
{
public:
    void mfUploadBlock(unsigned char* pRGBA) override;
    void mfBeginBuild(void* pWorld) override;
    void mfEndBuild() override;
    int mfUpdateBlock(int nBlock, int nTexture, SSurfaceLightStyle* pList) override;
};

// The static RGBA texels the world handed over for the block in the upload,
// null for a block not uploaded since the last mfBeginBuild.
const uint8_t* fD3DStaticLightmap(int nBlock);
