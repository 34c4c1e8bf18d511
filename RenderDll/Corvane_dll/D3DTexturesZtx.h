// Entries of custom texture definitions (.ztx packs) as the Direct3D loaders
// take them: only fully usable entries, and their pixels as texels in the
// driver's order.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Textures/ZtxEntry.h"

class CResFile;

// Reads the entry: false unless it is fully usable (ReadZtxEntry gives
// ZTX_Ok), so an unknown pixel type fails as well.
bool D3D_ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry);

// Writes mnWidth x mnHeight texels of 4 bytes blue, green, red, alpha.
// Indexed texels take alpha = max(red, green, blue) when nFlags has 0x4.
// Returns whether the texels count as having alpha: always for RGBA
// entries, for indexed ones (without 0x4) when a texel's alpha is not 255.
bool D3D_ZtxTexels(const SZtxEntry& Entry, uint32_t nFlags, uint8_t* pTexels);
