// Builds font metric files (".ofs") for fixtures: an int32 glyph count, then
// one {int16 x, y, w, h} record per glyph, the first for '!', little-endian.
//
//   auto Glyphs = fFontGridGlyphs(94, 8, 12, 256);
//   Folder.mfWrite("system/Font_medium.ofs", fFontMetricsBytes(Glyphs));
#pragma once

#include <cstdint>
#include <vector>

#include "tools/packs/PackBytes.h"

struct SFontGlyphRect
{
    int16_t mnX;
    int16_t mnY;
    int16_t mnWidth;
    int16_t mnHeight;
};

// The file of the glyphs, its count their number.
TPackBytes fFontMetricsBytes(const std::vector<SFontGlyphRect>& Glyphs);
// The same records under any count (malformed files: counts that do not
// match the records, negative or too large).
TPackBytes fFontMetricsBytes(const std::vector<SFontGlyphRect>& Glyphs, int32_t nCount);

// nCount glyphs of nWidth x nHeight texels laid out row by row across a
// texture nTextureWidth texels wide.
std::vector<SFontGlyphRect> fFontGridGlyphs(int nCount, int nWidth, int nHeight,
                                            int nTextureWidth);
