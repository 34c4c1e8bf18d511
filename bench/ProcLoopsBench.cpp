// The procedure inner loops on a 256 x 256 texture, the largest a procedure
// can upload, against their floors: the same math as one straight loop over
// plain arrays without the wrapping at the edges (the water cell update and
// its output look-ups; the fire's four-cell sum through the fade table),
// and, for information, a memcpy of the texture's bytes.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "RenderDll/Common/ProcTextures/ProcLoops.h"
#include "bench/BenchHost.h"

namespace
{
constexpr int kSize = 256;
constexpr const char* kCopyFloor = "procedure texture copy 256x256 [floor]";
constexpr const char* kWaterFloor = "straight loop water step 256x256 [floor]";
constexpr const char* kFireFloor = "straight loop fire blur 256x256 [floor]";
constexpr double kTarget = 2.0;

void fWaterStep(benchmark::State& State)
{
    std::vector<uint8_t> Field = fBenchPattern(kSize * kSize / 2, 1), Out(kSize * kSize);
    const std::vector<uint8_t> Render = fBenchPattern(1024, 2), Clamp = fBenchPattern(1536, 3);
    int nParity = 0;
    for (auto _ : State)
    {
        sProcessWater(Out.data(), Field.data(), Render.data(), Clamp.data(), kSize, kSize, ++nParity);
        benchmark::DoNotOptimize(Out.data());
    }
}

void fFireBlur(benchmark::State& State, bool bRising)
{
    std::vector<uint8_t> Cells = fBenchPattern(kSize * kSize, 4);
    const std::vector<uint8_t> Fade = fBenchPattern(1024, 5);
    for (auto _ : State)
    {
        gFireParams.mpCells = Cells.data();
        gFireParams.mpFadeTable = Fade.data();
        gFireParams.mnUSize = kSize;
        gFireParams.mnVSize = kSize;
        if (bRising)
            fFireBlurRising();
        else
            fFireBlurFlat();
        benchmark::DoNotOptimize(Cells.data());
    }
}

void fTextureCopy(benchmark::State& State)
{
    const std::vector<uint8_t> Src = fBenchPattern(kSize * kSize, 6);
    std::vector<uint8_t> Dst(Src.size());
    for (auto _ : State)
        fBenchMemcpy(Dst.data(), Src.data(), Src.size());
}

// The water step's math: each cell of one grid from four cells of the other
// minus twice itself through the clamp table, then every output texel a
// render-table look-up of the sum of two slopes.
void fWaterFloor(benchmark::State& State)
{
    constexpr int kHalf = kSize / 2;
    std::vector<uint8_t> GridA = fBenchPattern(kHalf * kHalf, 1), Out(kSize * kSize);
    const std::vector<uint8_t> GridB = fBenchPattern(kHalf * kHalf, 7);
    const std::vector<uint8_t> Render = fBenchPattern(1024, 2), Clamp = fBenchPattern(1536, 3);
    const uint8_t* __restrict pClamp = Clamp.data() + 512;
    const uint8_t* __restrict pRender = Render.data() + 512;
    for (auto _ : State)
    {
        uint8_t* __restrict pA = GridA.data();
        const uint8_t* __restrict pB = GridB.data();
        for (int y = 1; y < kHalf; ++y)
        {
            const uint8_t* p0 = pB + (y - 1) * kHalf;
            const uint8_t* p1 = pB + y * kHalf;
            uint8_t* pDst = pA + y * kHalf;
            for (int x = 1; x < kHalf; ++x)
                pDst[x] = pClamp[p0[x] + p0[x - 1] + p1[x] + p1[x - 1] - 2 * pDst[x]];
        }
        uint8_t* __restrict pOut = Out.data();
        for (int y = 0; y < kSize - 1; ++y)
        {
            const uint8_t* p0 = pB + (y / 2) * kHalf;
            const uint8_t* p1 = pB + ((y + 1) / 2) * kHalf;
            uint8_t* pRow = pOut + y * kSize;
            int m = ((p0[2] - p0[0]) + (p1[2] - p1[0])) >> 1;
            for (int j = 2; j + 1 < kHalf; ++j)
            {
                const int mNext = ((p0[j + 1] - p0[j - 1]) + (p1[j + 1] - p1[j - 1])) >> 1;
                pRow[2 * j] = pRender[2 * m];
                pRow[2 * j + 1] = pRender[m + mNext];
                m = mNext;
            }
        }
        benchmark::DoNotOptimize(Out.data());
        benchmark::DoNotOptimize(GridA.data());
    }
}

// The fire blur's math: every cell the fade-table entry of four cells below.
void fFireFloor(benchmark::State& State)
{
    const std::vector<uint8_t> Cells = fBenchPattern(kSize * (kSize + 2), 4);
    std::vector<uint8_t> Out(kSize * kSize);
    const std::vector<uint8_t> Fade = fBenchPattern(1024, 5);
    const uint8_t* __restrict pFade = Fade.data();
    for (auto _ : State)
    {
        for (int y = 0; y < kSize; ++y)
        {
            const uint8_t* __restrict pBelow1 = Cells.data() + (y + 1) * kSize;
            const uint8_t* __restrict pBelow2 = pBelow1 + kSize;
            uint8_t* __restrict pRow = Out.data() + y * kSize;
            for (int x = 1; x < kSize - 1; ++x)
                pRow[x] = pFade[pBelow1[x - 1] + pBelow1[x] + pBelow1[x + 1] + pBelow2[x]];
        }
        benchmark::DoNotOptimize(Out.data());
    }
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark(kCopyFloor, fTextureCopy);
    benchmark::RegisterBenchmark(kWaterFloor, fWaterFloor);
    benchmark::RegisterBenchmark(kFireFloor, fFireFloor);
    benchmark::RegisterBenchmark("procedure water step", fWaterStep);
    benchmark::RegisterBenchmark("procedure fire blur rising", fFireBlur, true);
    benchmark::RegisterBenchmark("procedure fire blur flat", fFireBlur, false);
    fBenchRatio("procedure water step", kWaterFloor, kTarget);
    fBenchRatio("procedure fire blur rising", kFireFloor, kTarget);
    fBenchRatio("procedure fire blur flat", kFireFloor, kTarget);
    for (const char* szName : {"procedure water step", "procedure fire blur rising", "procedure fire blur flat"})
        fBenchRatio(szName, kCopyFloor);
    return true;
}();
}  // namespace
