// The Direct3D driver's texture record: the common leading fields, then the
// driver's own, in this order. The mip arrays that close the record come
// with the mip-chain builders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/RenderDecls.h"

struct STexPicD3D : STexPic
{
    char msFullName[64];     // the name asked for: the key of every look-up
    int32_t mnWidth;         // level 0 after rounding and resampling
    int32_t mnHeight;
    int32_t mnSrcWidth;      // as stored or decoded
    int32_t mnSrcHeight;
    float mAvgColor[3];      // 0..1
    int32_t mnPixelType;     // 0 indexed, 2 RGB, 3 RGBA
    int32_t mnBind;
    int32_t mnLightmap;
    STexPic* mpNextFrame;    // next frame of a texture sequence
    uint8_t* mpPalette;      // 256 entries of 4 bytes (procedural textures)
    uint8_t* mpIndices;      // width x height (procedural textures)
    uint8_t* mpAlphaMap;     // width x height at the stored size
    int32_t mnResidentId[4];
    uint32_t mnDirty;        // one bit per filler class
    int32_t mnFormat;
};
static_assert(offsetof(STexPicD3D, msFullName) == 76);
static_assert(offsetof(STexPicD3D, mnSrcWidth) == 148);
static_assert(offsetof(STexPicD3D, mpNextFrame) == 180);
static_assert(offsetof(STexPicD3D, mnFormat) == 216);

inline STexPicD3D* fD3DTex(STexPic* pTex) { return static_cast<STexPicD3D*>(pTex); }
inline const STexPicD3D* fD3DTex(const STexPic* pTex) { return static_cast<const STexPicD3D*>(pTex); }
