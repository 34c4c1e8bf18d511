// The resampler's path for enlargements: no output side below its source
// side, so each output sample overlaps at most two source samples per axis
// (see ImageResampleEnlargeWide.h). Rows first, each source row resampled
// once, then each output row a copy of one resampled row or a blend of two;
// the bytes are those of the integer walk.
#pragma once

#include <cstdint>

// False (nothing written) when an output side is below its source side, a
// source side over the gcd of its axis's sides is above ENLARGE_MAX_SIDE,
// some eight adjacent outputs of a row need more than eight adjacent source
// pixels (rows narrower than 8, widths enlarged by less than about 8 / 7),
// where the general lane path is faster (sides over the gcd past 127
// enlarged by less than 1.8, rows whose blends are mostly set right one by
// one), or the working buffers cannot be had.
bool fResampleEnlarge(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                      int nSrcHeight);
