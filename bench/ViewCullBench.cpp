// One view's cull and mark over the large level: leaf marks rebuilt from
// the eye's cluster, the tree walked with frustum clipping and four dynamic
// lights split down it, surfaces culled and queued. The floor: queueing the
// same number of render items straight away. The counters give the items
// per frame and the time per submitted surface.
#include <benchmark/benchmark.h>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/RendItems.h"
#include "RenderDll/Common/Render3D.h"
#include "RenderDll/Common/RenderView.h"
#include "bench/BenchHost.h"
#include "bench/BenchWorld.h"
#include "tests/support/TestRenderer.h"

namespace
{
const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const float kZero[3] = {0, 0, 0};

// The host's view from room 0's centre along +x, with lights in the first
// rooms; the leaf marks are rebuilt every frame.
void fSetView(const SLargeLevel& Level, SViewDef& View, SDynLight* pLights, int nLights)
{
    View = SViewDef{};
    View.mnWidth = 640;
    View.mnHeight = 480;
    View.mfFovX = View.mfFovY = 90.0f;
    for (int k = 0; k < 3; ++k)
        View.mOrigin[k] = Level.mRooms[0].mCenter[k];
    View.mnFlags = VDF_FORCELEAFMARKS;
    for (int i = 0; i < nLights; ++i)
    {
        pLights[i] = SDynLight{};
        for (int k = 0; k < 3; ++k)
            pLights[i].mOrigin[k] = Level.mRooms[i % Level.mRooms.size()].mCenter[k];
        pLights[i].mfRadius = 200.0f;
        pLights[i].mColor[0] = 1.0f;
    }
    View.mnNumLights = nLights;
    View.mpLights = pLights;
}

// What a backend's view rendering does up to the sort.
int fCullAndMark(CRender3D* pRenderer, const SViewDef& View)
{
    gViewDef = View;
    pRenderer->mfResetFrameCounters();
    gCurView = SRenderView{};
    float Right[3];
    AnglesToAxes(View.mAngles, gCurView.mForward, Right, gCurView.mUp);
    for (int k = 0; k < 3; ++k)
    {
        gCurView.mOrigin[k] = gCurView.mVisOrigin[k] = View.mOrigin[k];
        gCurView.mLeft[k] = -Right[k];
    }
    ++gSurfVisFrame;
    ++gFrameCounter;
    RotateForObject(kZero, kIdentity);
    pRenderer->mfSetupFrustum();
    pRenderer->mfOccludeScene();
    return gNumRendItems;
}

// The loaded level and the view of both benchmarks.
struct SViewScene
{
    CBenchWorld mWorld;
    SViewDef mView;
    SDynLight mLights[4];

    bool mfLoad(benchmark::State& State)
    {
        if (!gRenderer->mfLoadModel(kBenchLevel, 1) || !gWorldModel)
        {
            State.SkipWithError("the level did not load");
            return false;
        }
        fSetView(mWorld.mLevel, mView, mLights, 4);
        return true;
    }
};

void fViewCull(benchmark::State& State)
{
    SViewScene Scene;
    if (!Scene.mfLoad(State))
        return;
    int nItems = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(nItems = fCullAndMark(gRenderer, Scene.mView));
    State.counters["items"] = nItems;
    State.counters["per surface"] = benchmark::Counter(double(nItems) * double(State.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gNumRendItems = 0;
}

void fQueueItems(benchmark::State& State)
{
    SViewScene Scene;
    if (!Scene.mfLoad(State))
        return;
    const int nItems = fCullAndMark(gRenderer, Scene.mView);
    for (auto _ : State)
    {
        gNumRendItems = 0;
        for (int i = 0; i < nItems; ++i)
            fAppendRendItem(gRendItems[i].mnSortKey, gRendItems[i].mpElement);
        benchmark::DoNotOptimize(gNumRendItems);
    }
    gNumRendItems = 0;
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark("queue a view's items, 8x6 rooms [floor]", fQueueItems);
    benchmark::RegisterBenchmark("view cull and mark, 8x6 rooms", fViewCull);
    fBenchRatio("view cull and mark, 8x6 rooms", "queue a view's items, 8x6 rooms [floor]");
    return true;
}();
}  // namespace
