// PNG writer through libpng: grey, grey with alpha, RGB, RGBA and palette
// images at any bit depth the colour type allows, optionally interlaced.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/images/ImageBytes.h"

// PNG colour types.
constexpr int PNGW_GREY = 0;
constexpr int PNGW_RGB = 2;
constexpr int PNGW_PALETTE = 3;
constexpr int PNGW_GREY_ALPHA = 4;
constexpr int PNGW_RGBA = 6;

struct SPngWriteSpec
{
    int mnWidth = 0;
    int mnHeight = 0;
    int mnColorType = PNGW_RGBA;
    int mnBitDepth = 8;
    // Samples in image order, top row first, as many per pixel as the colour
    // type has channels (palette images: the index), each below 1 << depth.
    std::vector<uint16_t> mSamples;
    std::vector<uint8_t> mPalette;       // RGB triples
    std::vector<uint8_t> mPaletteAlpha;  // tRNS: alpha of the first entries
    bool mbInterlaced = false;
};

// Empty when libpng refuses the image.
TImageBytes fWritePng(const SPngWriteSpec& Spec);
