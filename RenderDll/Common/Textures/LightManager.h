// The lightmap manager interface: four operations and no data. Each backend
// derives its manager from it; its export makes the one object in gLight,
// which the world loader calls while a world loads.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/SurfaceLightStyle.h"

struct SWorldSurface;

class CLight
{
public:
    // One block of 128 x 128 RGBA texels (65536 bytes).
    virtual void mfUploadBlock(unsigned char* pRGBA) = 0;                     // 0
    virtual void mfBeginBuild(void* pWorld) = 0;                              // 1
    virtual void mfEndBuild() = 0;                                            // 2
    // 1 when part of the block's texture was rewritten.
    virtual int mfUpdateBlock(int nBlock, int nTexture, SSurfaceLightStyle* pList) = 0;  // 3

    // Stores the view's current light-style colours in the surface's records
    // when any changed, and queues each switched-on record on its lightmap
    // block's gDynLightLists entry for the stage binder. Uses no other state
    // of the manager.
    void mfUpdateSurfaceLightStyles(SWorldSurface* pSurface);

protected:
    ~CLight() = default;
};

// The driver's lightmap manager, or null when its allocation failed.
extern CLight* gLight;

// Per lightmap block, the styles whose contribution changed and still has to
// be applied to the block's texture (emptied when the texture is next bound).
extern SSurfaceLightStyle* gDynLightLists[MAX_LIGHTSURFS];
