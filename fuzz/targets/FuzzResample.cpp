// The resampler against its arithmetic written out a byte at a time, in both
// lane widths. Input: four 16-bit little-endian sides (source width and
// height, output width and height), a mode byte (bit 0: every source byte
// 255, the largest sums), then source bytes, repeated to fill the image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Core/ImageResample.h"
#include "Core/ImageResampleWordsWide.h"
#include "fuzz/FuzzHost.h"
#include "tests/support/ResampleReference.h"

namespace
{
constexpr size_t HEADER_SIZE = 9;
constexpr int MAX_SIDE = 4200;         // past the longest reduced side the lanes take
constexpr int MAX_PIXELS = 1 << 16;    // a side each of source and output
constexpr size_t GUARD_SIZE = 64;      // bytes past the output that stay as they were
constexpr int64_t MAX_SUMS = 1 << 22;  // the reference's work: outputs times the samples each sums

// The reference sums the source samples an output overlaps per axis, at
// most nSrc / nDst + 2 of them, for each output.
int64_t fReferenceSums(int nSrcW, int nSrcH, int nDstW, int nDstH)
{
    return int64_t(nDstW) * nDstH * (nSrcW / nDstW + 2) * (nSrcH / nDstH + 2);
}

int fSide(const uint8_t* p) { return 1 + (p[0] | p[1] << 8) % MAX_SIDE; }

void fCheck(const std::vector<uint8_t>& Src, int nSrcW, int nSrcH, int nDstW, int nDstH, bool bWide)
{
    gResampleWideLanes = bWide;
    const size_t nDstSize = static_cast<size_t>(nDstW) * nDstH * 4;
    std::vector<uint8_t> Dst(nDstSize + GUARD_SIZE, 0xCD);
    txImgResample(Dst.data(), nDstW, nDstH, Src.data(), nSrcW, nSrcH);
    std::vector<uint8_t> Expected = fReferencePerPixel(Src, nSrcW, nSrcH, nDstW, nDstH);
    Expected.resize(nDstSize + GUARD_SIZE, 0xCD);
    if (Dst != Expected || fFuzzHost().mfConsole().mfLastFatal())
    {
        fprintf(stderr, "resample %dx%d to %dx%d (%s lanes) differs from its sums\n", nSrcW, nSrcH, nDstW, nDstH,
                bWide ? "wide" : "narrow");
        abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool bHasWide = gResampleWideLanes;
    CFuzzScope Scope;
    if (nSize < HEADER_SIZE)
        return 0;
    const int nSrcW = fSide(pData), nSrcH = fSide(pData + 2), nDstW = fSide(pData + 4), nDstH = fSide(pData + 6);
    if (nSrcW * nSrcH > MAX_PIXELS || nDstW * nDstH > MAX_PIXELS ||
        fReferenceSums(nSrcW, nSrcH, nDstW, nDstH) > MAX_SUMS)
        return 0;
    std::vector<uint8_t> Src(static_cast<size_t>(nSrcW) * nSrcH * 4, 255);
    const size_t nBytes = nSize - HEADER_SIZE;
    if (!(pData[8] & 1) && nBytes)
        for (size_t i = 0; i < Src.size(); ++i)
            Src[i] = pData[HEADER_SIZE + i % nBytes];
    fCheck(Src, nSrcW, nSrcH, nDstW, nDstH, false);
    if (bHasWide)
        fCheck(Src, nSrcW, nSrcH, nDstW, nDstH, true);
    gResampleWideLanes = bHasWide;
    return 0;
}
