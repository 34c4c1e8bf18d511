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
// reduced size; an image of another size is scaled to the cell. Each cell
// carries its label (when there is one for it) in its top left corner.
// Empty list: an empty image.
SDemoImage fDemoContactSheet(const THostVector<const SDemoImage*>& Images, const THostVector<THostString>& Labels,
                             int nColumns, int nReduce);
// Writes a line of text in white 5 x 7 dot letters on a black strip, its
// top left corner at (x, y); what falls outside the image is cut.
void fDemoDrawLabel(SDemoImage& Image, int x, int y, const char* szText);

// A rectangle of pixels, from the top left.
struct SDemoRect
{
    int mnX;
    int mnY;
    int mnWidth;
    int mnHeight;
};

// A pixel differs much when some channel differs by more than this.
constexpr int DEMO_MUCH_DIFFERENT = 32;

struct SDemoDiff
{
    double mMean[3];     // mean absolute difference of red, green, blue
    double mfMuchShare;  // share (0 to 1) of the pixels that differ much
};

// The difference of two images of one size over a region of them (the
// whole image for a null region; a region is cut to the image). False (and
// pDiff untouched) when the sizes differ or no pixel is compared.
bool fDemoDiff(const SDemoImage& A, const SDemoImage& B, const SDemoRect* pRegion, SDemoDiff* pDiff);
// The same over the whole image with each pixel of one image compared with
// the pixel of the other nearest to it in colour (the least sum of absolute
// channel differences) among the other's pixel at the same place and its
// eight neighbours, both ways, the larger figures kept: what differs beyond
// a shift of up to one pixel, as two rasterisers with other pixel-centre
// rules give.
bool fDemoNearDiff(const SDemoImage& A, const SDemoImage& B, SDemoDiff* pDiff);
