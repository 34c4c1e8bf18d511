// One frame of the large level through Corvane on the stand-in device: all
// of slot 19 against the front end's part of it (frame reset,
// frustum, occlusion filling the render items) for the same view; the
// ratio's excess over 1 is the backend's share (draw-all, flushes, render
// routines, view state).
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include <StandinDDraw.h>

#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "bench/BenchHost.h"
#include "host/CHost.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/LargeLevelWorld.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

namespace
{
// The 8 x 6 room level loaded into an opened driver, and a view from the
// middle of a room looking along +x through its door.
class CFrameScene
{
public:
    CFrameScene()
    {
        SLargeLevelDesc Desc;
        Desc.mnRoomsX = 8;
        Desc.mnRoomsY = 6;
        const SLargeLevel Level = fWorldLargeLevel(Desc);
        fWorldWritePack(mFolder.mfPath("worlds/bench.zlv"), Level.mPack);
        CEffectorScript Script;
        for (const char* szName : {"Font_medium", "Font_large", "Font_Menu"})
        {
            Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
            mFolder.mfWrite(std::string("system/") + szName + ".ofs",
                            fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
        }
        mFolder.mfWrite("effectors/bench.zes", fBytesOf(Script.mfEnd().mfText()));

        CHost& Host = fBenchHost();
        Host.mfSetDataRoot(mFolder.mfRoot().c_str());
        static int gInstance;
        Host.mfSetInstance(&gInstance);
        Host.mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        Host.mfSetDriverName("Corvane");
        for (const auto& [szName, szValue] :
             {std::pair{"vid_fullscreen", "0"}, {"vid_width", "640"}, {"vid_height", "480"}, {"vid_colordepth", "16"}})
            Host.mfVars().mfSet(szName, szValue);
        fStandinReset();
        mpRenderer = PackageRenderConstructor(0, 0, &Host.mfTable());
        mbReady = mpRenderer && mpRenderer->mfOpen("bench") && mpRenderer->mfLoadModel("bench.zlv", 1);

        std::memset(&mView, 0, sizeof mView);
        mView.mnWidth = 640;
        mView.mnHeight = 480;
        mView.mfFovX = 90.0f;
        mView.mfFovY = 73.74f;
        std::memcpy(mView.mOrigin, Level.mRooms[Desc.mnRoomsX + 1].mCenter, sizeof mView.mOrigin);
    }

    ~CFrameScene()
    {
        if (mpRenderer)
        {
            mpRenderer->mfClose(0);
            mpRenderer->mfDestroy(1);
        }
    }

    CPackFolder mFolder;
    CRender3D* mpRenderer = nullptr;
    bool mbReady = false;
    SViewDef mView;
};

CFrameScene& fScene()
{
    static CFrameScene Scene;
    return Scene;
}

void fWholeFrame(benchmark::State& State)
{
    CFrameScene& Scene = fScene();
    if (!Scene.mbReady)
    {
        State.SkipWithError("the driver did not open or load the level");
        return;
    }
    int nBatches = 0;
    // The lock and the presentation (the stand-in's copy of the frame) stay
    // outside the figure: slot 19 alone.
    Scene.mpRenderer->mfLock(0, 0.0f);
    for (auto _ : State)
    {
        Scene.mpRenderer->mfRenderFrame(&Scene.mView);
        nBatches = Scene.mpRenderer->mnRendEffectors;
        State.PauseTiming();
        fStandinClearLog();
        State.ResumeTiming();
    }
    Scene.mpRenderer->mfUnlock();
    State.counters["batches"] = nBatches;
}

void fFrontEnd(benchmark::State& State)
{
    CFrameScene& Scene = fScene();
    if (!Scene.mbReady)
    {
        State.SkipWithError("the driver did not open or load the level");
        return;
    }
    // A frame first leaves the view current; then only the front end's part.
    Scene.mpRenderer->mfLock(0, 0.0f);
    Scene.mpRenderer->mfRenderFrame(&Scene.mView);
    int nItems = 0;
    for (auto _ : State)
    {
        Scene.mpRenderer->mfResetFrameCounters();
        ++gSurfVisFrame;
        gCurTransform = gCurView.mTransform;
        Scene.mpRenderer->mfSetupFrustum();
        Scene.mpRenderer->mfOccludeScene();
        nItems = gNumRendItems;
        Scene.mpRenderer->mfClearRendItems();
    }
    Scene.mpRenderer->mfUnlock();
    fStandinClearLog();
    State.counters["items"] = nItems;
}

const int gRegistered = [] {
    benchmark::RegisterBenchmark("corvane frame of the large level", fWholeFrame);
    benchmark::RegisterBenchmark("corvane front end of the frame", fFrontEnd);
    fBenchRatio("corvane frame of the large level", "corvane front end of the frame");
    return 0;
}();
}  // namespace
