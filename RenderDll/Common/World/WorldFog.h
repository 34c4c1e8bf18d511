// A fog volume of the loaded world, as the front end and the backends read
// it. Entry 0 of the world's fog array is never a volume.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Effectors/EffectorRecord.h"

#pragma pack(push, 4)

struct SWorldFog
{
    int32_t mnBrush;
    float mMins[3];
    float mMaxs[3];
    uint8_t mColor[4];    // R, G, B, A = 255
    float mfDistScale;    // rewritten by the per-vertex fog while drawing
    // The effector's fog block, copied whole.
    float mFogColor[4];
    int32_t mnFogAxis;
    float mfFogDensity;
    SWaveForm mFogWave;
    // The visible side's plane.
    float mPlaneNormal[3];
    float mfPlaneDist;
};

#pragma pack(pop)

static_assert(offsetof(SWorldFog, mColor) == 28);
static_assert(offsetof(SWorldFog, mfDistScale) == 32);
static_assert(offsetof(SWorldFog, mFogColor) == 36);
static_assert(offsetof(SWorldFog, mFogWave) == 60);
static_assert(offsetof(SWorldFog, mPlaneNormal) == 84);
static_assert(sizeof(SWorldFog) == 100);
