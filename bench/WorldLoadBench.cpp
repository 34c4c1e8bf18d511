// Loading the large level through the renderer's model-load slot, against
// its floor: opening the same pack and reading (LZSS-decoding) every entry.
// The effectors the level names are made by the first load and found by
// the later ones, as when a level is loaded again.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Core/ResFile.h"
#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/Render3D.h"
#include "bench/BenchHost.h"
#include "host/CHost.h"
#include "tests/support/TestRenderer.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
const char kLevel[] = "bench.zlv";

// A data folder with the level (8 x 6 rooms, entries LZSS-packed), a test
// renderer and the effector system.
class CWorldScene
{
public:
    CWorldScene()
    {
        SLargeLevelDesc Desc;
        Desc.mnRoomsX = 8;
        Desc.mnRoomsY = 6;
        Desc.mPatchRooms.clear();
        for (int k = 0; k < Desc.mnRoomsX * Desc.mnRoomsY; k += 2)
            Desc.mPatchRooms.push_back(k);
        Desc.mFogEffector = "bench/fog";
        Desc.mnSubmodels = 8;
        const SLargeLevel Level = fWorldLargeLevel(Desc);
        fWorldWritePack(mFolder.mfPath(std::string("worlds/") + kLevel), Level.mPack, true);
        for (const SWorldPackEntry& Entry : fWorldPackEntries(Level.mPack))
            mEntryNames.push_back(Entry.mName);
        CEffectorScript Script;
        Script.mfEffector("bench/fog", fEfSection("Params", {"FogParms { Color (0.5 0.5 0.6) Density (2) Axis (1) }"}));
        mFolder.mfWrite("effectors/bench.zes", fBytesOf(Script.mfEnd().mfText()));
        fBenchHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        mpRenderer = CTestRenderer::mfCreate();
        mpRenderer->mpWhiteTexture = mpRenderer->mfLoadTexture("T00/white", 0, 0);
        gEfManager.mfInit();
    }
    ~CWorldScene()
    {
        CModel::mfClearAll();
        CEffector::mfShutdown();
        fResCacheEmptyAll();
        mpRenderer->mfDestroy(1);
    }
    CWorldScene(const CWorldScene&) = delete;
    CWorldScene& operator=(const CWorldScene&) = delete;

    std::string mfPackPath() const { return mFolder.mfPath(std::string("worlds/") + kLevel); }

    CPackFolder mFolder;
    std::vector<std::string> mEntryNames;
    CTestRenderer* mpRenderer = nullptr;
};

void fWorldLoad(benchmark::State& State)
{
    CWorldScene Scene;
    for (auto _ : State)
    {
        CModel* pWorld = gRenderer->mfLoadModel(kLevel, 1);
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
    CWorldScene Scene;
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
    fBenchRatio("world load 8x6 rooms", "world pack read 8x6 rooms [floor]");
    return true;
}();
}  // namespace
