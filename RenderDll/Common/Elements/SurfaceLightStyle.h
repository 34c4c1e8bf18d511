// The light-style record of a world surface, shared by the world, the
// visibility walk and the backends' lightmap managers.
#pragma once

#include <cstdint>

// One light style of a world surface (built by the world loader): the
// style's contribution to a rectangle of the surface's lightmap block, and
// the colour it was last applied with.
struct SSurfaceLightStyle
{
    int32_t mnStyle;
    float mfRed;     // multipliers of the contribution
    float mfGreen;
    float mfBlue;
    int32_t mnX;     // top-left texel inside the block
    int32_t mnY;
    int32_t mnWidth;
    int32_t mnHeight;
    uint8_t* mpData;  // R, G, B per texel, rows of mnWidth texels
    SSurfaceLightStyle* mpNext;  // next record of a pending list
};

static_assert(sizeof(SSurfaceLightStyle) == 40);
