// The OpenGL driver's texture record: the common leading fields, then its
// own, in the order the host reads them through the texture table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Render/RenderDecls.h"

struct STexPicGL : STexPic
{
    uint32_t mnReserved1;
    char msFullName[64];  // the name the texture was asked for: the key of look-ups
    int32_t mnWidth;      // as uploaded
    int32_t mnHeight;
    int32_t mnSrcWidth;   // as stored in its definition or image
    int32_t mnSrcHeight;
    float mAvgColor[3];
    int32_t mnPixelType;
    uint32_t mnBind;      // the GL texture name
    int32_t mnLightmap;
    STexPic* mpNextFrame;
    SAnimQuadChain mAnimChain;  // anim-blend quads of the current batch
    unsigned char* mpPalette;
    unsigned char* mpIndices;
    unsigned char* mpAlphaMap;
};
// A derived record is not standard-layout; g++ places it as a C struct
// that begins with the common fields.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(STexPicGL, msFullName) == 80);
static_assert(offsetof(STexPicGL, mnBind) == 176);
static_assert(offsetof(STexPicGL, mpNextFrame) == 184);
#pragma GCC diagnostic pop
static_assert(sizeof(STexPicGL) == 208);
