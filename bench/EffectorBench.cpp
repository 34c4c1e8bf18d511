// Compiling every effector of one script file, against tokenizing the same
// file: reading it and walking each entry (the floor), at 100 and 400
// effectors. A bump-capable renderer looks each name up as "<name>_bump"
// first, a miss.
#include <string>

#include <benchmark/benchmark.h>

#include "Core/ScriptText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Effectors/EffectorScriptWalk.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "bench/BenchHost.h"
#include "host/CHost.h"
#include "tests/support/TestRenderer.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/packs/PackFolder.h"

namespace
{
std::string fEffectorName(int i) { return "bench/wall" + std::to_string(i); }

// A data folder whose one script defines nCount effectors of two layers.
class CEffectorScene
{
public:
    // Only writes the script; nothing is loaded until mfUse. The first layer's map cycles through
    // seven names, so effector 9 uses wall2 and many effectors share a map.
    explicit CEffectorScene(int nCount) : mnCount(nCount)
    {
        CEffectorScript Script;
        for (int i = 0; i < nCount; ++i)
            Script.mfEffector(fEffectorName(i),
                              fEfSection("Params", {"Sort = Opaque", "Cull = Back"}) +
                                  fEfSection("Layer", {"Map = wall" + std::to_string(i % 7),
                                                       "Blend = Filter", "rgbGen = Identity"}) +
                                  fEfSection("Layer", {"Map = $lightmap", "Blend = Filter",
                                                       "tcMod = Scroll 0.1 0.2"}));
        Script.mfEnd();
        mFolder.mfWrite("effectors/bench.zes", fBytesOf(Script.mfText()));
    }

    // The bump setting goes into the new renderer before the effector manager starts. Each call
    // needs its mfDone before the next, since mpRenderer is overwritten without a check.
    void mfUse(int nBumpmap)
    {
        fBenchHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        mpRenderer = CTestRenderer::mfCreate();
        mpRenderer->mnBumpmap = nBumpmap;
        gEfManager.mfInit();
    }
    // Effectors are shut down while their renderer still exists; the cleared pointer marks the
    // scene as not in use.
    void mfDone()
    {
        CEffector::mfShutdown();
        mpRenderer->mfDestroy(1);
        mpRenderer = nullptr;
    }

    int mnCount;
    CPackFolder mFolder;
    CTestRenderer* mpRenderer = nullptr;
};

// One iteration loads the script files and asks for every effector by name, so reading is part of
// the figure just as it is in fTokenize.
void fCompileAll(benchmark::State& State, int nCount, int nBumpmap)
{
    CEffectorScene Scene(nCount);
    Scene.mfUse(nBumpmap);
    for (auto _ : State)
    {
        gEfManager.mfLoadAllFiles();
        for (int i = 0; i < nCount; ++i)
            benchmark::DoNotOptimize(gEfManager.mfForName(fEffectorName(i).c_str(), -1, 2, 0));
        // Clearing stays outside the timing but has to happen on every pass: effectors left from
        // one pass could be found by name in the next, which would then time lookups instead of
        // compiling. The recorded calls and console text are dropped too, so they don't pile up
        // over the iterations.
        State.PauseTiming();
        CEffector::mfClearAll();
        Scene.mpRenderer->mfClearCalls();
        fBenchHost().mfConsole().mfClear();
        State.ResumeTiming();
    }
    Scene.mfDone();
}

// Reading the files and walking every entry of a cut copy.
void fTokenize(benchmark::State& State, int nCount)
{
    CEffectorScene Scene(nCount);
    Scene.mfUse(0);
    for (auto _ : State)
    {
        gEfManager.mfLoadAllFiles();
        for (int f = 0; f < gEfManager.mnNumFiles; ++f)
        {
            // The walk gets a mutable pointer and cuts the text it passes over, so it works on a
            // copy and leaves the manager's own text whole. The copy's cost is part of the floor.
            std::string Copy = gEfManager.mFileTexts[f];
            char* szText = Copy.data();
            // The walk keeps its place in szText and bStarted between calls, so both begin afresh
            // for each file.
            bool bStarted = false;
            char* szName = nullptr;
            char* szBody = nullptr;
            while (fEfNextScriptEntry(&szText, &bStarted, &szName, &szBody, nullptr) > 0)
                benchmark::DoNotOptimize(szBody);
        }
    }
    Scene.mfDone();
}

// The initialiser runs before main, which is what registers the benchmarks; the value itself
// carries nothing. Each count gives two compile runs and one tokenize run, and both compiles are
// set against the tokenize run of the same count.
const bool gRegistered = [] {
    for (int nCount : {100, 400})
    {
        const std::string Count = std::to_string(nCount);
        const std::string Compile = "effector compile " + Count;
        const std::string Bump = "effector compile " + Count + " bump-capable";
        const std::string Floor = "effector tokenize " + Count + " [floor]";
        benchmark::RegisterBenchmark(Compile.c_str(), fCompileAll, nCount, 0)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Bump.c_str(), fCompileAll, nCount, 1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Floor.c_str(), fTokenize, nCount)->Unit(benchmark::kMillisecond);
        fBenchRatio(Compile.c_str(), Floor.c_str());
        fBenchRatio(Bump.c_str(), Floor.c_str());
    }
    // Four times the effectors: a ratio near 4 means the cost grows in line with the count, and
    // one well above it means lookup or compiling slows as more are defined.
    fBenchRatio("effector compile 400", "effector compile 100");
    return true;
}();
}  // namespace
