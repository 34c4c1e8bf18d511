// TGA writer: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11)
// images, raw or run-length coded, stored from the bottom or the top, with
// optional row interleave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/images/ImageBytes.h"

constexpr size_t TGAW_HEADER_SIZE = 18;
// Header field offsets, for tests that damage a file.
constexpr size_t TGAW_COLOR_MAP_TYPE = 1;
constexpr size_t TGAW_IMAGE_TYPE = 2;
constexpr size_t TGAW_COLOR_MAP_FIRST = 3;
constexpr size_t TGAW_COLOR_MAP_LENGTH = 5;
constexpr size_t TGAW_COLOR_MAP_BITS = 7;
constexpr size_t TGAW_WIDTH = 12;
constexpr size_t TGAW_HEIGHT = 14;
constexpr size_t TGAW_PIXEL_BITS = 16;

struct STgaWriteSpec
{
    int mnWidth = 0;
    int mnHeight = 0;
    int mnImageType = 2;
    int mnPixelBits = 32;
    bool mbTopFirst = false;
    int mnInterleave = 0;  // descriptor bits 6 and 7: 0 none, 1 two-way, 2 four-way
    // Image order, top row first. True colour and grey: 0xAARRGGBB (grey
    // takes red; 15 and 16 bits take the low five bits of each channel).
    // Colour-mapped: the indices.
    std::vector<uint32_t> mPixels;
    std::vector<uint32_t> mColorMap;  // 0xAARRGGBB entries
    int mnColorMapFirst = 0;
    int mnColorMapBits = 24;
    int mnColorMapType = -1;  // -1: 1 when there is a colour map, else 0
    std::string mId;
};

TImageBytes fWriteTga(const STgaWriteSpec& Spec);
