// The lightmap manager interface: four operations and no data. Each backend
// derives its manager from it; its export makes the one object in gLight,
// which the world loader calls while a world loads.
#pragma once

struct SSurfaceLightStyle;

class CLight
{
public:
    // One block of 128 x 128 RGBA texels (65536 bytes).
    virtual void mfUploadBlock(unsigned char* pRGBA) = 0;                     // 0
    virtual void mfBeginBuild(void* pWorld) = 0;                              // 1
    virtual void mfEndBuild() = 0;                                            // 2
    // 1 when part of the block's texture was rewritten.
    virtual int mfUpdateBlock(int nBlock, int nTexture, SSurfaceLightStyle* pList) = 0;  // 3

protected:
    ~CLight() = default;
};

// The driver's lightmap manager, or null when its allocation failed.
extern CLight* gLight;
