// Texture entries of custom texture definition packs (.ztx): the header of
// an entry read and every count, size and offset checked against the
// entry's bytes (and the pack's shared "Palette" entry).
#pragma once

#include <cstdint>

#include "RenderDll/Common/Textures/MipTex.h"

class CResFile;

enum EZtxRead
{
    ZTX_Missing,      // no entry, or too short for its header
    ZTX_UnknownType,  // header read, but a pixel type other than 0, 2, 3
    ZTX_Unusable,     // size unusable, or pixels (or the palette) not inside the data
    ZTX_Ok,
};

// A texture entry read from an open pack; the pointers lie in the pack's
// cache and stay valid until the pack is closed.
struct SZtxEntry
{
    int32_t mnWidth;         // through the host's little-endian service
    int32_t mnHeight;
    int32_t mnPixelType;     // EMipTexPixelType
    uint32_t mnFlags;        // MIPTEXF_...
    float mAvgColor[3];      // Average / 255
    const uint8_t* mpPixels;   // texels, or the indices of an indexed texture; null unless ZTX_Ok
    const uint8_t* mpPalette;  // indexed: 256 entries red, green, blue, alpha
};

// Reads the entry's header into Entry (whenever the result is not
// ZTX_Missing) and, for a known pixel type, checks that the sides are
// usable and the pixels (after an inline palette) lie inside the entry; an
// indexed texture without an inline palette takes the first 1024 bytes of
// the pack's entry "Palette", which must have at least that many.
EZtxRead ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry);
