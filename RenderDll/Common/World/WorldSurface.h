// One surface of the loaded world: what the visibility walk marks, the
// effector and render element it draws with, and its light bookkeeping.
// The host reads these records in place.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Elements/SurfaceLightStyle.h"

struct SPlane;
struct SEffector;
class CCObject;
struct SWorldTexInfo;
class CRendElement;

enum : int32_t
{
    WSF_KEEPTEXCOORDS = 0x1,  // texture coordinates stay as stored
};

// A surface's light styles are the lightmap managers' records.
using SWorldLightStyle = SSurfaceLightStyle;

struct SWorldSurface
{
    int32_t mnVisFrame;               // visibility counter when last queued
    int32_t mnFlags;                  // WSF_...
    SWorldTexInfo* mpTexInfo;
    int32_t mnFogNum;                 // 0 none, else a fog volume index
    int32_t mnDLightFrame;            // frame of mnDLightBits
    uint32_t mnDLightBits;            // view lights touching the surface
    int32_t mnLightmap;               // -2 none
    int32_t mnNumLightStyles;
    SWorldLightStyle* mpLightStyles;  // first of them
    SPlane* mpPlane;
    SEffector* mpEffector;
    CRendElement* mpElement;          // null for none
    CCObject* mpObject;               // made by a world effect's spawner
    int32_t mnUnused;
};

static_assert(sizeof(SWorldSurface) == 56);
