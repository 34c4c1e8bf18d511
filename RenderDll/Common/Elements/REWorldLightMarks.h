// The light-mark walk the world-surface elements share: each view light whose
// bit is asked for, that the surface has not recorded yet, is kept only if the
// element's own reach test passes.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/World/WorldSurface.h"

template <class FReaches>
uint32_t fMarkReachingLights(const SWorldSurface* pSurface, uint32_t nMask, FReaches fReaches)
{
    if (gNumViewLights <= 0)
        return nMask;
    const uint32_t nKnown = pSurface ? pSurface->mnDLightBits : 0;
    const int nLights = gNumViewLights < MAX_VIEW_LIGHTS ? gNumViewLights : MAX_VIEW_LIGHTS;
    for (int i = 0; i < nLights; ++i)
    {
        const uint32_t nBit = 1u << i;
        if (!(nMask & nBit) || (nKnown & nBit) || !gViewLights[i])
            continue;
        if (!fReaches(*gViewLights[i]))
            nMask &= ~nBit;
    }
    return nMask;
}
