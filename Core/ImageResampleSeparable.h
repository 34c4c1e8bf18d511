// The resampler's path for sources too large for 16-bit lanes, one axis
// after the other in single-precision lanes: each output sample the
// weighted sum of the source samples it overlaps (weights in units of
// overlap), floored after division by the source length, rows first, then
// columns over the resampled rows. Every sum is an integer below 2^24, exact
// in a float, and for source lengths up to RESAMPLE_LANE_MAX_SIDE the floor
// of (sum + 0.5) / length equals the integer division, so the bytes are
// those of the integer walk.
#pragma once

#include <cstdint>

constexpr int RESAMPLE_LANE_MAX_SIDE = 4096;

// False (nothing written) when a source side is above RESAMPLE_LANE_MAX_SIDE
// or the working buffers cannot be had.
bool fResampleSeparable(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                        int nSrcHeight);
