// JPEG writer through libjpeg: grey, RGB or CMYK baseline images.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/images/ImageBytes.h"

struct SJpegWriteSpec
{
    int mnWidth = 0;
    int mnHeight = 0;
    int mnComponents = 3;           // 1 grey, 3 RGB, 4 CMYK
    std::vector<uint8_t> mSamples;  // mnWidth * mnHeight * mnComponents, top row first
    int mnQuality = 95;
};

// Empty when libjpeg refuses the image.
TImageBytes fWriteJpeg(const SJpegWriteSpec& Spec);
