/*
 * Stands up the recording renderer with a white texture and filled lightmap globals, and undoes it
 * in reverse order.
 */
#include "fuzz/FuzzRenderer.h"

#include <cstdio>

#include "RenderDll/Common/Effectors/EffectorManager.h"

namespace
{
constexpr int NUM_FUZZ_LIGHTMAPS = 8;
}

CFuzzRenderer::CFuzzRenderer() : mpRenderer(CTestRenderer::mfCreate())
{
    mpRenderer->mpWhiteTexture = mpRenderer->mfLoadTexture("T00/white", 0, 0);
    for (int i = 0; i < NUM_FUZZ_LIGHTMAPS; ++i)
    {
        char szName[32];
        snprintf(szName, sizeof(szName), "$lightmap%d", i);
        gLightmapTextures[i] = mpRenderer->mfLoadTexture(szName, 0x1003, 0);
    }
    gNumLightmapTextures = NUM_FUZZ_LIGHTMAPS;
}

CFuzzRenderer::~CFuzzRenderer()
{
    // Effectors shut down while the renderer still exists; mfDestroy comes last because mpRenderer
    // is gone after it.
    CEffector::mfShutdown();
    gNumLightmapTextures = 0;
    mpRenderer->mfDestroy(1);
}
