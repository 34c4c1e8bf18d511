// Frames of the demo as RGB images: made from a driver's screen read,
// written and read as PNG, reduced to contact sheets, counted for distinct
// colours and compared channel by channel.
#pragma once

#include <cstdint>

#include "host/HostMalloc.h"

struct SDemoImage
{
    int mnWidth = 0;
    int mnHeight = 0;
    THostVector<uint8_t> mRgb;  // 3 bytes a pixel, top row first
};

// An image of the screen read's pixels: 4 bytes each (red, green, blue, and
// a fourth byte that is dropped), top row first.
SDemoImage fDemoImageFromScreen(const uint8_t* pPixels, int nWidth, int nHeight);

// False when the file cannot be written (folders are made as needed).
bool fDemoWritePng(const char* szPath, const SDemoImage& Image);
// False when the file is missing or not a PNG; any PNG is read as RGB.
bool fDemoReadPng(const char* szPath, SDemoImage* pImage);

// The number of distinct RGB values, counted up to nStop (then nStop).
int fDemoDistinctColours(const SDemoImage& Image, int nStop);

// The images side by side, nColumns a row, each reduced by nReduce (box
// filter over nReduce x nReduce pixels) into a cell of the first image's
// reduced size; an image of another size is scaled to the cell. Empty list:
// an empty image.
SDemoImage fDemoContactSheet(const THostVector<const SDemoImage*>& Images, int nColumns, int nReduce);

// The mean absolute difference of red, green and blue over all pixels;
// false (and pDiff untouched) when the sizes differ or the images are empty.
bool fDemoMeanAbsDiff(const SDemoImage& A, const SDemoImage& B, double pDiff[3]);
