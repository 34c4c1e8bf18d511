// What unloading Corvane frees of its globals, for tests that load the
// driver's code into their own program: the effector registry, every
// texture record and the lightmap manager.
#pragma once

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

inline void fFreeCorvaneGlobals()
{
    CEffector::mfShutdown();
    for (int i = MAX_TEXTURES - 1; i >= 0; --i)
    {
        fD3DDeleteTexPic(fD3DTex(gTextures[i]));
        gTextures[i] = nullptr;
    }
    gNumTextures = 0;
    delete static_cast<CLightD3D*>(gLight);
    gLight = nullptr;
}
