// The per-vertex functions over a full batch of 2048 vertices, each against
// a memcpy of the arrays a batch carries (positions, normals, one colour or
// coordinate array).
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Render3D.h"
#include "RenderDll/Common/RenderBuffer.h"
#include "RenderDll/Common/RenderVars.h"
#include "bench/BenchHost.h"
#include "tests/support/TestRenderer.h"

namespace
{
constexpr int kVerts = 2048;
constexpr const char* kFloor = "batch arrays copy [floor]";

// A batch of vertices on a wavy sheet with unit normals, four lights near
// it, an object and a view origin above it.
class CBatch
{
public:
    CBatch()
    {
        mpRenderer = CTestRenderer::mfCreate();
        mpRenderer->mLightScale = 1.0f;
        RB_InitBuffers(kVerts, kVerts);
        gRBNumVerts = kVerts;
        for (int i = 0; i < kVerts; ++i)
        {
            const float x = static_cast<float>(i % 64), y = static_cast<float>(i / 64);
            gRBVerts[i].mXYZ[0] = x * 8.0f;
            gRBVerts[i].mXYZ[1] = y * 8.0f;
            gRBVerts[i].mXYZ[2] = 16.0f * std::sin(x * 0.3f) * std::cos(y * 0.2f);
            float n[3] = {-std::cos(x * 0.3f), std::sin(y * 0.2f), 2.0f};
            const float fLen = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k)
                gRBNormals[i].mXYZ[k] = n[k] / fLen;
            gRBTexCoords0[i].mfS = x / 64.0f;
            gRBTexCoords0[i].mfT = y / 32.0f;
            gRBFog[i] = static_cast<float>(i % 100) / 100.0f;
            gRBColors[i] = SRBColor{{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 3), 200, 128}};
        }
        const float kEye[3] = {256.0f, 128.0f, 300.0f};
        const float kSpec[3] = {0.3f, 0.4f, 0.866f};
        memcpy(gViewOrigin, kEye, sizeof(kEye));
        memcpy(gSpecularLightDir, kSpec, sizeof(kSpec));
        memcpy(gDiffuseLightDir, kSpec, sizeof(kSpec));
        for (int c = 0; c < 3; ++c)
        {
            gAmbientColor[c] = 40.0f;
            gDirectedColor[c] = 180.0f;
        }
        for (int l = 0; l < 4; ++l)
        {
            mLights[l] = SDynLight{};
            mLights[l].mObjOrigin[0] = 64.0f + 128.0f * l;
            mLights[l].mObjOrigin[1] = 128.0f;
            mLights[l].mObjOrigin[2] = 40.0f;
            mLights[l].mfRadius = 160000.0f;  // squared distances: the lights reach the batch
            gViewLights[l] = &mLights[l];
        }
        gNumViewLights = gNumActiveDLights = 4;
        mObject = new CCObject();
        mObject->mColor[0] = 200;
        mObject->mColor[3] = 100;
        gRBCurObject = mObject;
        mWave = SWaveForm{EWF_Sin, 0.5f, 0.5f, 0.1f, 1.0f, 0};
        mDeform = SEfDeform{};
        mDeform.mWave = mWave;
        mDeform.mfSpread = 0.01f;
        mMod = SEfTCMod{};
        r_Shininess.mfValue = 8.0f;
        RB_BuildSpecularTable();
    }
    ~CBatch()
    {
        gRBCurObject = nullptr;
        gNumViewLights = gNumActiveDLights = 0;
        delete mObject;
        RB_FreeBuffers();
        mpRenderer->mfDestroy(1);
    }

    CTestRenderer* mpRenderer;
    SDynLight mLights[4];
    CCObject* mObject;
    SWaveForm mWave;
    SEfDeform mDeform;
    SEfTCMod mMod;
};

CBatch& fBatch()
{
    static CBatch* pBatch = new CBatch();
    return *pBatch;
}

template <class TfRun>
void fRun(benchmark::State& State, TfRun fCall)
{
    CBatch& Batch = fBatch();
    for (auto _ : State)
    {
        fCall(Batch);
        benchmark::ClobberMemory();
    }
}

void fFloor(benchmark::State& State)
{
    fBatch();
    const size_t nBytes = kVerts * (sizeof(SRBVertex) + sizeof(SRBNormal) + sizeof(SRBColor));
    const std::vector<uint8_t> Src = fBenchPattern(nBytes, 5);
    std::vector<uint8_t> Dst(nBytes);
    for (auto _ : State)
        fBenchMemcpy(Dst.data(), Src.data(), nBytes);
}

SRBTexCoord* fOutTC() { return gRBOutTexCoords[0]; }

template <class TfRun>
void fAdd(const char* szName, TfRun fCall)
{
    benchmark::RegisterBenchmark(szName, [fCall](benchmark::State& State) { fRun(State, fCall); });
    fBenchRatio(szName, kFloor);
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark(kFloor, fFloor);
    fAdd("eval tcGen environment", [](CBatch&) { RB_Func<TfRBTexGen>(ERBF_TCGenEnvironment)(fOutTC()); });
    fAdd("eval tcGen sphere map", [](CBatch&) { RB_Func<TfRBTexGen>(ERBF_TCGenSphereMap)(fOutTC()); });
    fAdd("eval tcMod turbulence",
         [](CBatch& B) { RB_Func<TfRBTexWave>(ERBF_TCModTurbulence)(fOutTC(), &B.mWave); });
    fAdd("eval tcMod rotate", [](CBatch&) { RB_Func<TfRBTexRotate>(ERBF_TCModRotate)(fOutTC(), 30.0f); });
    fAdd("eval tcMod scale", [](CBatch&) { RB_Func<TfRBTexPair>(ERBF_TCModScale)(fOutTC(), 2.0f, 0.5f); });
    fAdd("eval tcMod scroll", [](CBatch&) { RB_Func<TfRBTexPair>(ERBF_TCModScroll)(fOutTC(), 0.1f, 0.2f); });
    fAdd("eval tcMod stretch", [](CBatch& B) { RB_Func<TfRBTexWave>(ERBF_TCModStretch)(fOutTC(), &B.mWave); });
    fAdd("eval tcMod transform",
         [](CBatch& B) { RB_Func<TfRBTexTransform>(ERBF_TCModTransform)(fOutTC(), &B.mMod); });
    fAdd("eval alphaGen specular", [](CBatch&) { RB_Func<TfRBColors>(ERBF_AlphaGenSpecular)(gRBOutColors); });
    fAdd("eval alphaGen dynamic specular",
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_AlphaGenDynSpecular)(gRBOutColors); });
    fAdd("eval alphaGen object", [](CBatch&) { RB_Func<TfRBColors>(ERBF_AlphaGenObject)(gRBOutColors); });
    fAdd("eval alphaGen wave",
         [](CBatch& B) { RB_Func<TfRBColorsWave>(ERBF_AlphaGenWave)(gRBOutColors, &B.mWave); });
    fAdd("eval alphaGen vertex decay",
         [](CBatch&) { RB_Func<TfRBColorsDecay>(ERBF_AlphaGenVertDecay)(gRBOutColors, 255, 0, 64); });
    fAdd("eval rgbGen lighting diffuse",
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_RGBGenLightingDiffuse)(gRBOutColors); });
    fAdd("eval rgbGen object", [](CBatch&) { RB_Func<TfRBColors>(ERBF_RGBGenObject)(gRBOutColors); });
    fAdd("eval rgbGen wave", [](CBatch& B) { RB_Func<TfRBColorsWave>(ERBF_RGBGenWave)(gRBOutColors, &B.mWave); });
    fAdd("eval grey one minus fog", [](CBatch&) { RB_Func<TfRBColors>(ERBF_EvalGreyOneMinusFog)(gRBOutColors); });
    fAdd("eval modulate colours by fog",
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_ModulateColorsByFog)(gRBOutColors); });
    fAdd("eval modulate alphas by fog",
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_ModulateAlphasByFog)(gRBOutColors); });
    fAdd("eval modulate RGBAs by fog", [](CBatch&) { RB_Func<TfRBColors>(ERBF_ModulateRGBAsByFog)(gRBOutColors); });
    fAdd("eval deform wave", [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_WaveDeform)(&B.mDeform); });
    fAdd("eval deform bulge", [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_BulgeDeform)(&B.mDeform); });
    fAdd("eval deform squeeze", [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_SqueezeDeform)(&B.mDeform); });
    fAdd("eval deform from centre", [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_FromCenterDeform)(&B.mDeform); });
    return true;
}();
}  // namespace
