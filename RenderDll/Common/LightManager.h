// The lightmap manager interface: four operations and no data. Each backend
// derives its manager from it; its export makes the one object in gLight,
// which the world loader calls while a world loads.
#pragma once

#include <cstdint>

#include "RenderDll/Common/EffectorManager.h"

// One light style of a world surface (built by the world loader): the
// style's contribution to a rectangle of the surface's lightmap block, and
// the colour it was last applied with.
struct SSurfaceLightStyle
{
    int32_t mnStyle;
    float mfRed;     // multipliers of the contribution
    float mfGreen;
    float mfBlue;
    int32_t mnX;     // top-left texel inside the block
    int32_t mnY;
    int32_t mnWidth;
    int32_t mnHeight;
    uint8_t* mpData;  // R, G, B per texel, rows of mnWidth texels
    SSurfaceLightStyle* mpNext;  // next record of a pending list
};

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

// Per lightmap block, the styles whose contribution changed and still has to
// be applied to the block's texture (emptied when the texture is next bound).
extern SSurfaceLightStyle* gDynLightLists[MAX_LIGHTSURFS];
