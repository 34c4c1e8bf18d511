// Area-average resampling of 32-bit images (words 0xAARRGGBB, each byte
// channel on its own), with integer arithmetic.
#pragma once

#include <cstdint>

// The largest texture side of the running driver; the resampler's working
// rows are sized by it (and by the destination width when that is larger).
extern int gMaxTextureSize;

void txImgResample(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                   int nSrcHeight);
