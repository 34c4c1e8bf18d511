// Small image files whose headers declare far more pixels than their data
// can hold, written byte by byte from the formats' layouts: the tests and
// fuzz seeds of the decoders' size bounds.
#pragma once

#include "tools/images/ImageBytes.h"

// TGA type 1 (raw, colour-mapped) with a 256-entry 8-bit colour map, the
// given pixel size (0, 4 and 12 are sizes the decoder skips) and 8 bytes
// of pixel data: 282 bytes.
TImageBytes fOversizedTga(int nWidth, int nHeight, int nPixelBits);
// GIF89a with a 2-colour global table and a 2-byte raster: 35 bytes.
TImageBytes fOversizedGif(int nWidth, int nHeight);
// PNG of the given colour type and bit depth whose IDAT is an empty zlib
// stream: 65 bytes.
TImageBytes fOversizedPng(int nWidth, int nHeight, int nColorType, int nBitDepth);
// One-component JPEG, baseline or progressive, with one byte of coded data
// after its scan header: 141 bytes.
TImageBytes fOversizedJpeg(int nWidth, int nHeight, bool bProgressive);
// One-component arithmetic-coded JPEG, sequential or progressive, with 16
// zero bytes of coded data after its scan header (the coder's default
// conditioning, no table segment): 112 bytes.
TImageBytes fArithmeticJpeg(int nWidth, int nHeight, bool bProgressive);
