// The resampler's arithmetic written out one output byte at a time, for
// tests and the fuzz target to compare it with.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The units that source sample x (nDst units wide) and output o (nSrc units
// wide) share on one axis.
inline int64_t fOverlap(int x, int o, int nSrc, int nDst)
{
    const int64_t nLow = std::max<int64_t>(int64_t(x) * nDst, int64_t(o) * nSrc);
    const int64_t nHigh = std::min<int64_t>(int64_t(x + 1) * nDst, int64_t(o + 1) * nSrc);
    return nHigh > nLow ? nHigh - nLow : 0;
}

// The source samples that output o overlaps: [first, last].
inline int fFirstOverlapped(int o, int nSrc, int nDst) { return static_cast<int>(int64_t(o) * nSrc / nDst); }
inline int fLastOverlapped(int o, int nSrc, int nDst) { return static_cast<int>((int64_t(o + 1) * nSrc - 1) / nDst); }

// One output byte at a time: each row value it needs is the floored
// overlap-weighted sum of its source row, the output the floored
// overlap-weighted sum of those row values.
inline std::vector<uint8_t> fReferencePerPixel(const std::vector<uint8_t>& Src, int nSrcW, int nSrcH, int nDstW, int nDstH)
{
    std::vector<uint8_t> Out(static_cast<size_t>(nDstW) * nDstH * 4);
    for (int Y = 0; Y < nDstH; ++Y)
        for (int X = 0; X < nDstW; ++X)
            for (int c = 0; c < 4; ++c)
            {
                int64_t nColumnSum = 0;
                for (int y = fFirstOverlapped(Y, nSrcH, nDstH); y <= fLastOverlapped(Y, nSrcH, nDstH); ++y)
                {
                    const int64_t nRowWeight = fOverlap(y, Y, nSrcH, nDstH);
                    int64_t nRowSum = 0;
                    for (int x = fFirstOverlapped(X, nSrcW, nDstW); x <= fLastOverlapped(X, nSrcW, nDstW); ++x)
                        nRowSum += fOverlap(x, X, nSrcW, nDstW) * Src[(static_cast<size_t>(y) * nSrcW + x) * 4 + c];
                    nColumnSum += nRowWeight * (nRowSum / nSrcW);
                }
                Out[(static_cast<size_t>(Y) * nDstW + X) * 4 + c] = static_cast<uint8_t>(nColumnSum / nSrcH);
            }
    return Out;
}
