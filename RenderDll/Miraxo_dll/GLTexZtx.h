// Texture entries of custom texture definition packs (.ztx) as the OpenGL
// loaders read them: the header checked against the entry, and its texels
// in red, green, blue, alpha order.
#pragma once

#include <cstdint>

class CResFile;

enum EGLZtxRead
{
    GLZTX_Missing,   // no entry, or too short for its header
    GLZTX_Unusable,  // pixels (or the palette) not inside the data
    GLZTX_Ok,
};

// The pointers lie in the pack's cache and stay valid while it is open.
struct SGLZtxEntry
{
    int32_t mnWidth;
    int32_t mnHeight;
    int32_t mnPixelType;
    uint32_t mnFlags;
    float mAvgColor[3];
    const uint8_t* mpPixels;   // null for a pixel type other than 0, 2, 3
    const uint8_t* mpPalette;  // indexed: 256 entries red, green, blue, alpha
};

EGLZtxRead GL_ReadZtxEntry(CResFile& Pack, const char* szEntry, SGLZtxEntry& Entry);

// Writes the RGBA texels; indexed texels take alpha = max(red, green, blue)
// when nFlags has 0x4. True when the texels count as having alpha: always
// for RGBA entries, for indexed ones (without 0x4) when a texel's alpha is
// not 255.
bool GL_ZtxTexels(const SGLZtxEntry& Entry, uint32_t nFlags, uint8_t* pTexels);
