// The map-tool settings of an effector, compiled only in editor mode and
// read in place by the host's map tool through the effector.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_MAP_TEXTURE = 64;  // terminator included
constexpr int MAX_SUN_PARMS = 128;   // terminator included

// Flags of the record.
enum : uint32_t
{
    EMAP_NOLIGHTMAP = 0x200000,
    EMAP_TRANSHOLE = 0x800000,
};

enum
{
    ELF_FUNC_Modulate = 1,
};

enum
{
    ELF_TYPE_Color = 1,
    ELF_TYPE_Alpha = 2,
    ELF_TYPE_AlphaColor = 3,
};

#pragma pack(push, 4)

struct SEfMapInfo
{
    int32_t mnLightmapRes;
    uint32_t mnFlags;  // EMAP_...
    char mszMapTexture[MAX_MAP_TEXTURE];
    int32_t mbNoSkyLight;
    float mfSurfLight;
    float mSurfColor[4];
    int32_t mnSurfLightStyle;
    char mszSunParms[MAX_SUN_PARMS];
    int32_t mbLightFilterPerPixel;
    int32_t mbLightFilterNormalizedColor;
    float mfLightFilterScale;
    int32_t mnLightFilterFunc;  // ELF_FUNC_...
    int32_t mnLightFilterType;  // ELF_TYPE_...
};

#pragma pack(pop)

static_assert(offsetof(SEfMapInfo, mszMapTexture) == 8);
static_assert(offsetof(SEfMapInfo, mSurfColor) == 80);
static_assert(offsetof(SEfMapInfo, mszSunParms) == 100);
static_assert(offsetof(SEfMapInfo, mnLightFilterType) == 244);
static_assert(sizeof(SEfMapInfo) == 248);
