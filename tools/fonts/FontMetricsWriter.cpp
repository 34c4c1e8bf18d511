/*
 * Serialises glyph rectangles as a count followed by 8-byte records, and lays out grids of equal
 * cells to feed it.
 */
#include "tools/fonts/FontMetricsWriter.h"

TPackBytes fFontMetricsBytes(const std::vector<SFontGlyphRect>& Glyphs)
{
    return fFontMetricsBytes(Glyphs, static_cast<int32_t>(Glyphs.size()));
}

TPackBytes fFontMetricsBytes(const std::vector<SFontGlyphRect>& Glyphs, int32_t nCount)
{
    TPackBytes Bytes;
    // The loop below goes by the vector, not by nCount, so a false count changes only these four
    // bytes.
    fAppend32(Bytes, static_cast<uint32_t>(nCount));
    for (const SFontGlyphRect& Glyph : Glyphs)
    {
        fAppend16(Bytes, static_cast<uint16_t>(Glyph.mnX));
        fAppend16(Bytes, static_cast<uint16_t>(Glyph.mnY));
        fAppend16(Bytes, static_cast<uint16_t>(Glyph.mnWidth));
        fAppend16(Bytes, static_cast<uint16_t>(Glyph.mnHeight));
    }
    return Bytes;
}

std::vector<SFontGlyphRect> fFontGridGlyphs(int nCount, int nWidth, int nHeight,
                                            int nTextureWidth)
{
    std::vector<SFontGlyphRect> Glyphs;
    // 8-texel cells in a 256-texel texture give 32 per row, so index 33 lands in column 1 of row
    // 1. The fallback of 1 keeps the divisor above zero.
    int nPerRow = nWidth > 0 && nTextureWidth >= nWidth ? nTextureWidth / nWidth : 1;
    for (int i = 0; i < nCount; ++i)
        Glyphs.push_back({static_cast<int16_t>(i % nPerRow * nWidth),
                          static_cast<int16_t>(i / nPerRow * nHeight),
                          static_cast<int16_t>(nWidth), static_cast<int16_t>(nHeight)});
    return Glyphs;
}
