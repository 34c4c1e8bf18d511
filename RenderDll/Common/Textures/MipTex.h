// The header of a custom texture definition: stored before the pixel data of
// every entry of a .ztx pack, and built in memory from decoded images.
#pragma once

#include <cstddef>
#include <cstdint>

// SMipTex::PixelType
enum EMipTexPixelType
{
    MIPTEX_Indexed = 0,  // 8-bit indices (after a 1024-byte RGBA palette when it is inline)
    MIPTEX_RGB = 2,      // 3 bytes a texel: red, green, blue
    MIPTEX_RGBA = 3,     // 4 bytes a texel: red, green, blue, alpha
};

// SMipTex::Flags
enum
{
    MIPTEXF_InlinePalette = 0x1,  // a 1024-byte palette precedes the indices
};

constexpr int MIPTEX_PALETTE_SIZE = 256 * 4;

// All values little-endian.
struct SMipTex
{
    char Name[32];          // NUL-terminated, at most 31 characters
    int32_t Width;
    int32_t Height;
    int32_t DataOffset;     // from the start of the entry; 0 when the data lies apart
    uint32_t mReserved44[8];
    int32_t PixelType;      // EMipTexPixelType
    uint32_t mReserved80;
    uint32_t Flags;
    uint32_t mReserved88[2];
    int32_t Average[3];     // red, green, blue, each 0..255
};

static_assert(sizeof(SMipTex) == 108);
static_assert(offsetof(SMipTex, Width) == 32);
static_assert(offsetof(SMipTex, Height) == 36);
static_assert(offsetof(SMipTex, DataOffset) == 40);
static_assert(offsetof(SMipTex, PixelType) == 76);
static_assert(offsetof(SMipTex, Flags) == 84);
static_assert(offsetof(SMipTex, Average) == 96);
