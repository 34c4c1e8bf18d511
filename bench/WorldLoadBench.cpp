// Loading the large level through the renderer's model-load slot, against
// its floor: opening the same pack and reading (LZSS-decoding) every entry.
// The two run in turns in one benchmark. The effectors the level names are
// made by the first load and found by the later ones, as when a level is
// loaded again.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Core/ResFile.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "bench/BenchHost.h"
#include "bench/BenchWorld.h"
#include "tests/support/TestRenderer.h"

namespace
{
int fReadEveryEntry(const CBenchWorld& Scene, const std::string& Path)
{
    CResFile Pack(Path.c_str());
    if (!Pack.Open(RES_MODE_READ))
        return -1;
    int nBytes = 0;
    for (const std::string& Name : Scene.mEntryNames)
        nBytes += Pack.mfFileRead(Name.c_str());
    Pack.Close();
    fResCacheEmptyAll();
    return nBytes;
}

bool fLoadTheLevel()
{
    CModel* pWorld = gRenderer->mfLoadModel(kBenchLevel, 1);
    benchmark::DoNotOptimize(pWorld);
    fResCacheEmptyAll();
    return pWorld && pWorld->mbLoaded;
}

// The floor and the load in turns: this machine's speed drifts over seconds,
// which two benchmarks timed one after the other would read as a ratio.
void fWorldLoad(benchmark::State& State)
{
    CBenchWorld Scene;
    const std::string Path = Scene.mfPackPath();
    CBenchTurns Turns(State);
    for (auto _ : State)
    {
        int nBytes = 0;
        bool bLoaded = false;
        Turns.mfFloor([&] { nBytes = fReadEveryEntry(Scene, Path); });
        Turns.mfFigure([&] { bLoaded = fLoadTheLevel(); });
        benchmark::DoNotOptimize(nBytes);
        if (nBytes < 0 || !bLoaded)
        {
            State.SkipWithError(nBytes < 0 ? "the pack did not open" : "the level did not load");
            break;
        }
        CModel::mfClearAll();
    }
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark("world load 8x6 rooms", fWorldLoad)->Unit(benchmark::kMillisecond);
    fBenchRatio("world load 8x6 rooms", "world pack read 8x6 rooms [floor]", 2.0);
    return true;
}();
}  // namespace
