// PCX writer: version 5, run-length coded, 8 bits per pixel. One plane gives
// an indexed picture with the 256-colour palette after a 0x0C marker at the
// end; three or four planes a true-colour one (each line holds the row's red,
// green, blue and alpha lines in turn) without a palette.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/images/ImageBytes.h"

constexpr size_t PCXW_HEADER_SIZE = 128;
constexpr size_t PCXW_PALETTE_SIZE = 768;
// Header field offsets, for tests that damage a file.
constexpr size_t PCXW_VERSION = 1;
constexpr size_t PCXW_XMIN = 4;
constexpr size_t PCXW_XMAX = 8;
constexpr size_t PCXW_YMAX = 10;
constexpr size_t PCXW_PLANES = 65;
constexpr size_t PCXW_BYTES_PER_LINE = 66;

struct SPcxWriteSpec
{
    int mnWidth = 0;
    int mnHeight = 0;
    int mnXMin = 0;
    int mnYMin = 0;
    int mnBytesPerLine = 0;         // per plane; 0: the width rounded up to even
    int mnPlanes = 1;
    // mnWidth * mnHeight * mnPlanes, top row first: an index per pixel, or
    // with several planes the pixel's bytes in plane order (RGB or RGBA).
    std::vector<uint8_t> mIndices;
    std::vector<uint8_t> mPalette;  // 256 RGB triples; one plane only
};

TImageBytes fWritePcx(const SPcxWriteSpec& Spec);
