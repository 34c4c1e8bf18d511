// Loading the large level through the renderer's model-load slot, against
// its floor: opening the same pack and reading (LZSS-decoding) every entry.
// The effectors the level names are made by the first load and found by
// the later ones, as when a level is loaded again.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Core/ResFile.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "bench/BenchHost.h"
#include "bench/BenchWorld.h"
#include "tests/support/TestRenderer.h"

namespace
{
void fWorldLoad(benchmark::State& State)
{
    CBenchWorld Scene;
    for (auto _ : State)
    {
        CModel* pWorld = gRenderer->mfLoadModel(kBenchLevel, 1);
        if (!pWorld || !pWorld->mbLoaded)
        {
            State.SkipWithError("the level did not load");
            break;
        }
        benchmark::DoNotOptimize(pWorld);
        fResCacheEmptyAll();
        State.PauseTiming();
        CModel::mfClearAll();
        State.ResumeTiming();
    }
}

void fWorldPackRead(benchmark::State& State)
{
    CBenchWorld Scene;
    const std::string Path = Scene.mfPackPath();
    for (auto _ : State)
    {
        CResFile Pack(Path.c_str());
        if (!Pack.Open(RES_MODE_READ))
        {
            State.SkipWithError("the pack did not open");
            break;
        }
        int nBytes = 0;
        for (const std::string& Name : Scene.mEntryNames)
            nBytes += Pack.mfFileRead(Name.c_str());
        benchmark::DoNotOptimize(nBytes);
        Pack.Close();
        fResCacheEmptyAll();
    }
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark("world pack read 8x6 rooms [floor]", fWorldPackRead)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("world load 8x6 rooms", fWorldLoad)->Unit(benchmark::kMillisecond);
    fBenchRatio("world load 8x6 rooms", "world pack read 8x6 rooms [floor]", 2.0);
    return true;
}();
}  // namespace
