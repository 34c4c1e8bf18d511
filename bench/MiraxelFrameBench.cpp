// One frame of the large level through Miraxel over Mesa at 640 x 480: lock,
// the 3D view from the first room, unlock. The figure is the same frame with
// gl_Primitives 5, where the driver does all its own work (visibility,
// batches, evaluation, state) but hands Mesa no triangles, against the whole
// frame as its floor: the ratio is the driver's share of the frame time, the
// rest being Mesa's rasteriser.
#include <cstring>
#include <string>

#include <windows.h>

#include <benchmark/benchmark.h>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"
#include "bench/BenchHost.h"
#include "host/CHost.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/LargeLevelWorld.h"

// Declared by hand with C linkage, so the linker matches the name alone; the parameters here have
// to agree with the definition.
extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

namespace
{
const char kLevel[] = "bench.zlv";

// Owns the data folder and an opened driver with the level loaded. Its destructor also clears
// driver globals, so only one scene should exist at a time, and copying is barred.
class CMiraxelScene
{
public:
    CMiraxelScene()
    {
        SLargeLevelDesc Desc;
        Desc.mnRoomsX = 8;
        Desc.mnRoomsY = 6;
        const SLargeLevel Level = fWorldLargeLevel(Desc);
        fWorldWritePack(mFolder.mfPath(std::string("worlds/") + kLevel), Level.mPack, true);
        // The level description is local to the constructor, so the eye position is copied out for
        // the later frames.
        std::memcpy(mEye, Level.mRooms[0].mCenter, sizeof(mEye));
        CEffectorScript Script;
        for (const char* szName : {"Font_medium", "Font_large", "Font_Menu"})
        {
            Script.mfEffector(szName, fEfSection("Layer", {"Map = white"}));
            mFolder.mfWrite(std::string("system/") + szName + ".ofs", fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
        }
        mFolder.mfWrite("effectors/bench.zes", fBytesOf(Script.mfEnd().mfText()));
        CHost& Host = fBenchHost();
        Host.mfSetDataRoot(mFolder.mfRoot().c_str());
        Host.mfSetInstance(reinterpret_cast<void*>(GetModuleHandleA(nullptr)));
        Host.mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        Host.mfSetDriverName("Miraxel");
        // The host variables are set before mfOpen, so that the driver finds the window size and
        // depths in place when it opens.
        for (const auto& [szName, szValue] : {std::pair{"vid_fullscreen", "0"}, {"vid_width", "640"},
                                             {"vid_height", "480"}, {"vid_colordepth", "32"}, {"vid_zdepth", "24"}})
            Host.mfVars().mfSet(szName, szValue);
        // The cast is unchecked: it holds only while the linked constructor returns the OpenGL
        // renderer.
        mpRenderer = static_cast<CRender3DOpenGL*>(PackageRenderConstructor(0, 0, &Host.mfTable()));
        // Stops at the first failure, so a null renderer is never opened and a level is never
        // loaded into a closed driver. The scene can still be destroyed when this is false.
        mbReady = mpRenderer && mpRenderer->mfOpen("Bench") && mpRenderer->mfLoadModel(kLevel, 1);
    }
    ~CMiraxelScene()
    {
        if (!mpRenderer)
            return;
        mpRenderer->mfClose(0);
        mpRenderer->mfDestroy(1);
        // Both globals are nulled so that the scene of the next benchmark run doesn't meet
        // pointers to freed objects. The light is deleted through its concrete type.
        gRenderer = nullptr;
        delete static_cast<CLightOGL*>(gLight);
        gLight = nullptr;
        CEffector::mfShutdown();
    }
    CMiraxelScene(const CMiraxelScene&) = delete;
    CMiraxelScene& operator=(const CMiraxelScene&) = delete;

    void mfFrame()
    {
        SViewDef View;
        std::memset(&View, 0, sizeof(View));
        View.mnWidth = 640;
        View.mnHeight = 480;
        View.mfFovX = 90.0f;
        // The vertical angle matching 90 degrees across at 640 x 480: twice the arctangent of 480
        // / 640 is about 73.74.
        View.mfFovY = 73.74f;
        std::memcpy(View.mOrigin, mEye, sizeof(mEye));
        View.mAngles[1] = 30.0f;
        mpRenderer->mfLock(0, 0.0f);
        mpRenderer->mfRenderFrame(&View);
        mpRenderer->mfUnlock();
    }

    CPackFolder mFolder;
    CRender3DOpenGL* mpRenderer = nullptr;
    float mEye[3] = {};
    bool mbReady = false;
};

// The scene is built anew on each call, outside the timed loop. The library may call this several
// times while it settles on an iteration count.
void fFrame(benchmark::State& State, int nPrimitives)
{
    CMiraxelScene Scene;
    if (!Scene.mbReady)
    {
        State.SkipWithError("the driver or the level did not open");
        return;
    }
    // Set only after the scene has opened and put back to 0 after the loop, so the setting doesn't
    // carry over into the next run. The early return above leaves it untouched.
    gl_Primitives.mnValue = nPrimitives;
    for (auto _ : State)
        Scene.mfFrame();
    // Read once after the loop, so it is the count left by the last frame.
    State.counters["batches"] = Scene.mpRenderer->mnRendEffectors;
    gl_Primitives.mnValue = 0;
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark("miraxel frame 640x480 [floor]", fFrame, 0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("miraxel frame 640x480, driver's part", fFrame, 5)->Unit(benchmark::kMillisecond);
    // If the whole frame took 10 ms and the one without triangles 4 ms, the ratio would be 0.4.
    // Unlike the usual floor, this one is expected to be the slower of the two.
    fBenchRatio("miraxel frame 640x480, driver's part", "miraxel frame 640x480 [floor]");
    return true;
}();
}  // namespace
