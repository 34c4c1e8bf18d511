// GIF writer: one image with our own LZW encoder, global and local colour
// tables, interlace, a graphic control extension for transparency, and the
// comment, application and plain-text extensions. The LZW codes and their
// packing are open to tests that build streams by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/images/ImageBytes.h"

constexpr size_t GIFW_SCREEN_FLAGS = 10;
constexpr size_t GIFW_ASPECT = 12;

struct SGifCode
{
    int mnCode;
    int mnBits;
};

struct SGifLzwOptions
{
    bool mbLeadingClear = true;  // start the stream with a clear code
    bool mbClearWhenFull = true; // a clear code when the table holds 4096 codes
};

// The codes of the indices (each below 1 << nMinCodeSize), with the bit
// widths a decoder reads them at, ending with the end code.
std::vector<SGifCode> fGifLzwCodes(const uint8_t* pIndices, size_t nCount, int nMinCodeSize,
                                   const SGifLzwOptions& Options = {});
// Packs codes least significant bit first.
TImageBytes fGifPackCodes(const std::vector<SGifCode>& Codes);

struct SGifWriteSpec
{
    int mnWidth = 0;
    int mnHeight = 0;
    int mnColorBits = 8;                // logical screen: 1 << bits colours
    std::vector<uint8_t> mIndices;      // mnWidth * mnHeight, top row first
    std::vector<uint8_t> mGlobalTable;  // RGB triples; empty: no global table
    std::vector<uint8_t> mLocalTable;   // RGB triples; empty: no local table
    int mnLocalBits = 0;                // local table: 1 << bits colours
    bool mbInterlaced = false;
    int mnTransparent = -1;  // >= 0: a graphic control extension with it
    bool mbGif87 = false;
    std::vector<std::string> mComments;  // comment extensions
    bool mbApplicationExtension = false;
    bool mbPlainTextExtension = false;
    int mnAspect = 0;
    int mnMinCodeSize = 0;  // 0: max(2, mnColorBits or mnLocalBits)
    SGifLzwOptions mLzw;
    // When not empty, written as the raster data instead of the encoded indices.
    TImageBytes mRasterOverride;
};

TImageBytes fWriteGif(const SGifWriteSpec& Spec);
