// Entries of custom texture definitions (.ztx packs): the header of a
// texture entry checked against the entry's bytes, and its pixels as
// texels in the driver's order.
#pragma once

#include <cstdint>

#include "RenderDll/Common/MipTex.h"

class CResFile;

// A texture entry read from an open pack; the pointers lie in the pack's
// cache and stay valid until the pack is closed.
struct SZtxEntry
{
    int32_t mnWidth;         // through the host's little-endian service
    int32_t mnHeight;
    int32_t mnPixelType;     // EMipTexPixelType
    uint32_t mnFlags;        // MIPTEXF_...
    float mAvgColor[3];      // Average / 255
    const uint8_t* mpPixels;   // texels, or the indices of an indexed texture
    const uint8_t* mpPalette;  // indexed: 256 entries red, green, blue, alpha
};

// Reads the entry: false when the pack has no such entry, when it is too
// short for its header, when the size or pixel type is unusable, or when
// the pixels (and an inline palette) do not lie inside the entry; an
// indexed texture without an inline palette also needs the pack's entry
// "Palette" of at least 1024 bytes.
bool D3D_ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry);

// Writes mnWidth x mnHeight texels of 4 bytes blue, green, red, alpha.
// Indexed texels take alpha = max(red, green, blue) when nFlags has 0x4.
// Returns whether the texels count as having alpha: always for RGBA
// entries, for indexed ones (without 0x4) when a texel's alpha is not 255.
bool D3D_ZtxTexels(const SZtxEntry& Entry, uint32_t nFlags, uint8_t* pTexels);
