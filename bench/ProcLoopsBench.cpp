// The procedure inner loops on a 256 x 256 texture, the largest a procedure
// can upload, against a memcpy of the texture's bytes.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "RenderDll/Common/ProcTextures/ProcLoops.h"
#include "bench/BenchHost.h"

namespace
{
constexpr int kSize = 256;
constexpr const char* kFloor = "procedure texture copy 256x256 [floor]";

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

const bool gRegistered = [] {
    benchmark::RegisterBenchmark(kFloor, fTextureCopy);
    benchmark::RegisterBenchmark("procedure water step", fWaterStep);
    benchmark::RegisterBenchmark("procedure fire blur rising", fFireBlur, true);
    benchmark::RegisterBenchmark("procedure fire blur flat", fFireBlur, false);
    for (const char* szName : {"procedure water step", "procedure fire blur rising", "procedure fire blur flat"})
        fBenchRatio(szName, kFloor);
    return true;
}();
}  // namespace
