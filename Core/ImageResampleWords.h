// The resampler's general path, in 16-bit integer lanes: each output sample
// the sum of the source samples it overlaps weighted by the units of
// overlap, floored after division by the source length, rows first, then
// columns over the resampled rows. Each axis is counted in units reduced by
// the gcd of its sides; with a reduced source side of at most
// RESAMPLE_WORD_MAX_SIDE every such sum (at most 255 x side) fits 16 bits,
// past it (up to RESAMPLE_LONG_MAX_SIDE) the axis sums in 32-bit lanes. The
// bytes are those of the integer walk.
#pragma once

#include <cstdint>

constexpr int RESAMPLE_WORD_MAX_SIDE = 257;

// False (nothing written) when a source side over the gcd of its axis's
// sides is above RESAMPLE_LONG_MAX_SIDE or the working buffers cannot be
// had.
bool fResampleWords(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                    int nSrcHeight);
