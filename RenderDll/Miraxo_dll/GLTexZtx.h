// Texture entries of custom texture definition packs (.ztx) as the OpenGL
// loaders read them: an unknown pixel type still makes a texture (without
// an image), and the texels come in red, green, blue, alpha order.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Textures/ZtxEntry.h"

class CResFile;

enum EGLZtxRead
{
    GLZTX_Missing,   // no entry, or too short for its header
    GLZTX_Unusable,  // pixels (or the palette) not inside the data
    GLZTX_Ok,        // also for a pixel type other than 0, 2, 3 (mpPixels null)
};

EGLZtxRead GL_ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry);

// Writes the RGBA texels; indexed texels take alpha = max(red, green, blue)
// when nFlags has 0x4. True when the texels count as having alpha: always
// for RGBA entries, for indexed ones (without 0x4) when a texel's alpha is
// not 255.
bool GL_ZtxTexels(const SZtxEntry& Entry, uint32_t nFlags, uint8_t* pTexels);
