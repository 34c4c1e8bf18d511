// Speed of the procedure inner loops on a 256 x 256 texture, the largest a
// procedure can upload.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "RenderDll/Common/ProcTextures/ProcLoops.h"

namespace
{
constexpr int kSize = 256;

std::vector<uint8_t> Pattern(size_t nSize, uint32_t nSeed)
{
    std::vector<uint8_t> Bytes(nSize);
    for (auto& b : Bytes)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(nSeed >> 16);
    }
    return Bytes;
}

void BM_WaterStep(benchmark::State& State)
{
    std::vector<uint8_t> Field = Pattern(kSize * kSize / 2, 1), Out(kSize * kSize);
    const std::vector<uint8_t> Render = Pattern(1024, 2), Clamp = Pattern(1536, 3);
    int nParity = 0;
    for (auto _ : State)
    {
        sProcessWater(Out.data(), Field.data(), Render.data(), Clamp.data(), kSize, kSize, ++nParity);
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * kSize * kSize);
}
BENCHMARK(BM_WaterStep);

void BM_FireBlur(benchmark::State& State)
{
    std::vector<uint8_t> Cells = Pattern(kSize * kSize, 4);
    const std::vector<uint8_t> Fade = Pattern(1024, 5);
    for (auto _ : State)
    {
        gFireParams.mpCells = Cells.data();
        gFireParams.mpFadeTable = Fade.data();
        gFireParams.mnUSize = kSize;
        gFireParams.mnVSize = kSize;
        if (State.range(0))
            fFireBlurRising();
        else
            fFireBlurFlat();
        benchmark::DoNotOptimize(Cells.data());
    }
    State.SetItemsProcessed(State.iterations() * kSize * kSize);
}
BENCHMARK(BM_FireBlur)->ArgName("rising")->Arg(1)->Arg(0);
} // namespace
