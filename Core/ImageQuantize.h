// Colour quantiser: a 32-bit image (words 0xAARRGGBB) reduced to at most 256
// colours by variance splitting over a 32 x 32 x 32 colour-cell histogram.
#pragma once

#include <cstdint>

constexpr int MAX_QUANTIZE_COLORS = 256;

// Writes the palette (one word 0xFF000000 | red << 16 | green << 8 | blue per
// entry, up to 1024 bytes) and, unless nPaletteOnly is non-zero, one palette
// index per pixel. Returns the number of palette entries (1 to 256), or 0 when
// the working memory cannot be allocated.
int txQuantizeImage(uint8_t* pIndices, uint8_t* pPalette, const uint8_t* pPixels, int nWidth,
                    int nHeight, int nPaletteOnly);
