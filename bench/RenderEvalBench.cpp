// The per-vertex functions over a full batch of 2048 vertices, each against
// a memcpy of exactly the bytes it reads and writes (its records of the
// batch arrays), and the computing ones also against the same math written
// as one straight loop over plain arrays (RenderEvalFloors.cpp).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Eval/RenderEvalFogLanes.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/World/WorldFog.h"
#include "bench/BenchHost.h"
#include "bench/RenderEvalFloors.h"
#include "tests/support/TestRenderer.h"

namespace
{
// The batch fills a 64 by 32 grid exactly. fMemcpyFloorName spells the number 2048 out in its
// text, so a change here must be made there too.
constexpr int kVerts = 2048;
// Targets: look-up work within 3x its memcpy, computing work within 2x its
// straight loop.
constexpr double kLookUpTarget = 3.0;
// Passed on only by fAddLoopFloor, so a computing function registered without a straight loop has
// no target of its own.
constexpr double kComputeTarget = 2.0;

// A batch of vertices on a wavy sheet with unit normals, four lights near
// it, an object and a view origin above it.
class CBatch
{
public:
    // Fills the global batch arrays and points the renderer's globals at members of this object
    // (lights, fog) and at mObject. The object must therefore stay at one address for as long as
    // any benchmark runs. The buffers are allocated before the vertex loop because that loop
    // writes straight into them.
    CBatch()
    {
        mpRenderer = CTestRenderer::mfCreate();
        mpRenderer->mLightScale = 1.0f;
        RB_InitBuffers(kVerts, kVerts);
        gRBNumVerts = kVerts;
        for (int i = 0; i < kVerts; ++i)
        {
            // Column and row of the grid: vertex 130 gives x = 2 and y = 2, so it lies at 16, 16
            // on the sheet.
            const float x = static_cast<float>(i % 64), y = static_cast<float>(i / 64);
            gRBVerts[i].mXYZ[0] = x * 8.0f;
            gRBVerts[i].mXYZ[1] = y * 8.0f;
            gRBVerts[i].mXYZ[2] = 16.0f * std::sin(x * 0.3f) * std::cos(y * 0.2f);
            // The constant z of 2 keeps the length at 2 or more, so the division below can't meet
            // a zero.
            float n[3] = {-std::cos(x * 0.3f), std::sin(y * 0.2f), 2.0f};
            const float fLen = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k)
                gRBNormals[i].mXYZ[k] = n[k] / fLen;
            gRBTexCoords0[i].mfS = x / 64.0f;
            gRBTexCoords0[i].mfT = y / 32.0f;
            // Fog runs from 0 to 0.99 and starts again every 100 vertices, so the fog functions
            // see varied values.
            gRBFog[i] = static_cast<float>(i % 100) / 100.0f;
            // The red byte wraps every 256 vertices while green climbs once over the whole batch:
            // vertex 300 gets red 44 and green 37, and the last vertex, 2047, gets green 255.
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
            // The lights stand at x = 64, 192, 320 and 448. kLightOrigins repeats these places for
            // the straight loop, so the two must change together.
            mLights[l].mObjOrigin[0] = 64.0f + 128.0f * l;
            mLights[l].mObjOrigin[1] = 128.0f;
            mLights[l].mObjOrigin[2] = 40.0f;
            mLights[l].mfRadius = 160000.0f;  // squared distances: the lights reach the batch
            // Stores the address of a member, not a copy of the light.
            gViewLights[l] = &mLights[l];
        }
        gNumViewLights = gNumActiveDLights = 4;
        mObject = new CCObject();
        mObject->mColor[0] = 200;
        mObject->mColor[3] = 100;
        gRBCurObject = mObject;
        mFog = SWorldFog{};
        mFog.mFogColor[0] = 0.5f;
        mFog.mFogColor[1] = 0.6f;
        mFog.mFogColor[2] = 0.7f;
        gRBCurFog = &mFog;
        mWave = SWaveForm{EWF_Sin, 0.5f, 0.5f, 0.1f, 1.0f, 0};
        mDeform = SEfDeform{};
        mDeform.mWave = mWave;
        mDeform.mfSpread = 0.01f;
        mMod = SEfTCMod{};
        // Set ahead of the table build. The dynamic specular floor later reads the same
        // gSpecularTable, so both sides of that ratio use one set of powers.
        r_Shininess.mfValue = 8.0f;
        RB_BuildSpecularTable();
    }
    // The globals let go of the object and the fog before their memory goes, and the buffers are
    // freed while the renderer still exists. The batch made by fBatch is never deleted, so this
    // doesn't run for it.
    ~CBatch()
    {
        gRBCurObject = nullptr;
        gRBCurFog = nullptr;
        gNumViewLights = gNumActiveDLights = 0;
        delete mObject;
        RB_FreeBuffers();
        mpRenderer->mfDestroy(1);
    }

    CTestRenderer* mpRenderer;
    SDynLight mLights[4];
    CCObject* mObject;
    SWorldFog mFog;
    SWaveForm mWave;
    SEfDeform mDeform;
    SEfTCMod mMod;
};

// Builds the batch at the first call, which comes from inside a running benchmark and not from
// registration. Later calls return the same one, so all benchmarks share its arrays and see what
// earlier ones wrote to them.
CBatch& fBatch()
{
    static CBatch* pBatch = new CBatch();
    return *pBatch;
}

// Fetches the batch before the timed loop, so building it isn't measured. The clobber after each
// call makes the compiler treat the global arrays as read, which keeps their writes from being
// dropped.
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

// Bytes a function touches per vertex: its records of the batch arrays.
constexpr int kVertex = sizeof(SRBVertex), kNormal = sizeof(SRBNormal), kTexCoord = sizeof(SRBTexCoord),
              kColor = sizeof(SRBColor), kFog = sizeof(float);

// The name also serves as the key that ties a function's ratio to its floor: equal byte counts
// give equal names.
std::string fMemcpyFloorName(int nBytesPerVertex)
{
    return "memcpy " + std::to_string(nBytesPerVertex) + " B x 2048 vertices [floor]";
}

void fMemcpyFloor(benchmark::State& State, int nBytesPerVertex)
{
    // Widened before the multiplication, so the product is formed in size_t and not in int.
    const size_t nBytes = static_cast<size_t>(kVerts) * nBytesPerVertex;
    const std::vector<uint8_t> Src = fBenchPattern(nBytes, 5);
    std::vector<uint8_t> Dst(nBytes);
    for (auto _ : State)
        fBenchMemcpy(Dst.data(), Src.data(), nBytes);
}

// A function measured against the memcpy of the bytes it reads and writes;
// bLookUp: it only looks up tables (or copies), so the memcpy is its floor
// and the target holds against it.
template <class TfRun>
void fAdd(const char* szName, int nBytesPerVertex, bool bLookUp, TfRun fCall)
{
    static std::vector<int> Registered;
    const std::string Floor = fMemcpyFloorName(nBytesPerVertex);
    bool bKnown = false;
    for (int n : Registered)
        bKnown |= n == nBytesPerVertex;
    if (!bKnown)
    {
        Registered.push_back(nBytesPerVertex);
        benchmark::RegisterBenchmark(Floor.c_str(), fMemcpyFloor, nBytesPerVertex);
    }
    // The callable is captured by value because the benchmark runs long after fAdd has returned.
    benchmark::RegisterBenchmark(szName, [fCall](benchmark::State& State) { fRun(State, fCall); });
    // A computing function passes 0.0 in place of a target here; its real limit comes from
    // fAddLoopFloor.
    fBenchRatio(szName, Floor.c_str(), bLookUp ? kLookUpTarget : 0.0);
}

// The straight-loop floor of a computing function, and its target.
template <class TfLoop>
void fAddLoopFloor(const char* szName, const char* szFloor, TfLoop fLoop)
{
    // Each run gets fresh arrays, made outside the timed loop. The iterations then work on the
    // same arrays, so loops that change texture coordinates in place go on from their last result.
    benchmark::RegisterBenchmark(szFloor, [fLoop](benchmark::State& State) {
        // Called for its side effects: the batch must exist before a loop reads tables built with
        // it, such as gSpecularTable.
        fBatch();
        SEvalFloorArrays Arrays(kVerts);
        for (auto _ : State)
        {
            fLoop(Arrays);
            benchmark::ClobberMemory();
        }
    });
    fBenchRatio(szName, szFloor, kComputeTarget);
}

// The first set of output texture coordinates, which every tcGen and tcMod benchmark here writes.
SRBTexCoord* fOutTC() { return gRBOutTexCoords[0]; }

// A fog colour function as the processor runs it, and again in the four
// lanes that a processor without the wide ones runs ("[four lanes]").
void fAddFog(const char* szName, int nBytesPerVertex, int nSlot)
{
    fAdd(szName, nBytesPerVertex, true, [nSlot](CBatch&) { RB_Func<TfRBColors>(nSlot)(gRBOutColors); });
    const std::string FourLanes = std::string(szName) + " [four lanes]";
    fAdd(FourLanes.c_str(), nBytesPerVertex, true, [nSlot](CBatch&) {
        // The flag is saved and put back within each call, so the benchmarks that follow still run
        // with the processor's own setting. These few assignments are part of the measured time.
        const bool bWide = gRBWideLanes;
        gRBWideLanes = false;
        RB_Func<TfRBColors>(nSlot)(gRBOutColors);
        gRBWideLanes = bWide;
    });
}

// The same four places that the CBatch constructor gives its lights.
const float kLightOrigins[4][3] = {{64, 128, 40}, {192, 128, 40}, {320, 128, 40}, {448, 128, 40}};
// Squared, so each light reaches 400 units. The first light, at x = 64, misses a vertex at x =
// 504: the distance along x alone is 440, and 440 squared is 193600. The loop thus takes both its
// skipping and its computing path.
const float kLightRadii[4] = {160000.0f, 160000.0f, 160000.0f, 160000.0f};

// Registers everything during static initialisation, before main. The lambdas only hold calls for
// later, so no renderer or batch is needed at this point.
const bool gRegistered = [] {
    // Doubled because these functions both read and write the record; those that only write it
    // count it once.
    const int kTexRW = 2 * kTexCoord, kColorRW = 2 * kColor;
    fAdd("eval tcGen environment", kVertex + kNormal + kTexCoord, false,
         [](CBatch&) { RB_Func<TfRBTexGen>(ERBF_TCGenEnvironment)(fOutTC()); });
    fAdd("eval tcGen sphere map", kNormal + kTexCoord, false,
         [](CBatch&) { RB_Func<TfRBTexGen>(ERBF_TCGenSphereMap)(fOutTC()); });
    fAdd("eval tcMod turbulence", kTexRW, false,
         [](CBatch& B) { RB_Func<TfRBTexWave>(ERBF_TCModTurbulence)(fOutTC(), &B.mWave); });
    fAddLoopFloor("eval tcMod turbulence", "straight loop tcMod turbulence [floor]",
                  [](SEvalFloorArrays& A) { fFloorTurbulence(A, gSinTable, 0.37f, 0.5f); });
    fAdd("eval tcMod rotate", kTexRW, false,
         [](CBatch&) { RB_Func<TfRBTexRotate>(ERBF_TCModRotate)(fOutTC(), 30.0f); });
    // 0.5 and 0.866 are the sine and cosine of 30 degrees, the angle given to the measured
    // function above.
    fAddLoopFloor("eval tcMod rotate", "straight loop tcMod rotate [floor]",
                  [](SEvalFloorArrays& A) { fFloorRotate(A, 0.5f, 0.866f); });
    fAdd("eval tcMod scale", kTexRW, true,
         [](CBatch&) { RB_Func<TfRBTexPair>(ERBF_TCModScale)(fOutTC(), 2.0f, 0.5f); });
    fAdd("eval tcMod scroll", kTexRW, true,
         [](CBatch&) { RB_Func<TfRBTexPair>(ERBF_TCModScroll)(fOutTC(), 0.1f, 0.2f); });
    fAdd("eval tcMod stretch", kTexRW, true,
         [](CBatch& B) { RB_Func<TfRBTexWave>(ERBF_TCModStretch)(fOutTC(), &B.mWave); });
    fAdd("eval tcMod transform", kTexRW, false,
         [](CBatch& B) { RB_Func<TfRBTexTransform>(ERBF_TCModTransform)(fOutTC(), &B.mMod); });
    // U, V and T are fixed numbers that don't come from mMod, so the two sides do the same kind of
    // work on different values.
    fAddLoopFloor("eval tcMod transform", "straight loop tcMod transform [floor]", [](SEvalFloorArrays& A) {
        const float U[2] = {0.9f, 0.1f}, V[2] = {-0.1f, 0.9f}, T[2] = {0.25f, 0.5f};
        fFloorTransform(A, U, V, T);
    });
    fAdd("eval alphaGen specular", kVertex + kNormal + kColorRW, false,
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_AlphaGenSpecular)(gRBOutColors); });
    fAdd("eval alphaGen dynamic specular", kVertex + kNormal + kColorRW, false,
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_AlphaGenDynSpecular)(gRBOutColors); });
    fAddLoopFloor("eval alphaGen dynamic specular", "straight loop dynamic specular, 4 lights [floor]",
                  [](SEvalFloorArrays& A) {
                      // Eye and light direction repeat those of the CBatch constructor; keep them
                      // equal, or the two sides light the sheet differently.
                      const float kEye[3] = {256.0f, 128.0f, 300.0f}, kSpec[3] = {0.3f, 0.4f, 0.866f};
                      fFloorDynSpecular(A, kEye, kSpec, kLightOrigins, kLightRadii, 4, gSpecularTable,
                                        SPECULAR_TABLE_SIZE);
                  });
    fAdd("eval alphaGen object", kColorRW, true,
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_AlphaGenObject)(gRBOutColors); });
    fAdd("eval alphaGen wave", kColorRW, true,
         [](CBatch& B) { RB_Func<TfRBColorsWave>(ERBF_AlphaGenWave)(gRBOutColors, &B.mWave); });
    fAdd("eval alphaGen vertex decay", kVertex + kColorRW, false,
         [](CBatch&) { RB_Func<TfRBColorsDecay>(ERBF_AlphaGenVertDecay)(gRBOutColors, 255, 0, 64); });
    fAdd("eval rgbGen lighting diffuse", kNormal + kColor, false,
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_RGBGenLightingDiffuse)(gRBOutColors); });
    fAddLoopFloor("eval rgbGen lighting diffuse", "straight loop lighting diffuse [floor]",
                  [](SEvalFloorArrays& A) {
                      // Direction, directed 180 and ambient 40 match the globals set by the CBatch
                      // constructor.
                      const float kDir[3] = {0.3f, 0.4f, 0.866f}, kDirected[3] = {180, 180, 180},
                                  kAmbient[3] = {40, 40, 40};
                      fFloorLightingDiffuse(A, kDir, kDirected, kAmbient);
                  });
    fAdd("eval lighting diffuse specular", kVertex + kNormal + kColorRW, false,
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_EvalLightingDiffuseSpecular)(gRBOutColors); });
    // Its byte count has room for colours read and written, yet the floor loop writes only red,
    // green and blue.
    fAddLoopFloor("eval lighting diffuse specular", "straight loop lighting diffuse specular [floor]",
                  [](SEvalFloorArrays& A) {
                      const float kEye[3] = {256.0f, 128.0f, 300.0f}, kSpec[3] = {0.3f, 0.4f, 0.866f};
                      fFloorLightingDiffuseSpecular(A, kEye, kSpec);
                  });
    // Counts the colour once, as written only: the value comes from the object and not from each
    // vertex.
    fAdd("eval rgbGen object", kColor, true,
         [](CBatch&) { RB_Func<TfRBColors>(ERBF_RGBGenObject)(gRBOutColors); });
    fAdd("eval rgbGen wave", kColor, true,
         [](CBatch& B) { RB_Func<TfRBColorsWave>(ERBF_RGBGenWave)(gRBOutColors, &B.mWave); });
    // Each of these five calls registers two benchmarks, the normal one and its four-lane twin,
    // both held to the look-up target.
    fAddFog("eval grey one minus fog", kFog + kColor, ERBF_EvalGreyOneMinusFog);
    fAddFog("eval colour from fog", kFog + kColor, ERBF_EvalColorFromFog);
    fAddFog("eval modulate colours by fog", kFog + kColorRW, ERBF_ModulateColorsByFog);
    fAddFog("eval modulate alphas by fog", kFog + kColorRW, ERBF_ModulateAlphasByFog);
    fAddFog("eval modulate RGBAs by fog", kFog + kColorRW, ERBF_ModulateRGBAsByFog);
    // A deform moves positions in place along the normals, so the vertex record counts twice and
    // the normal once. The moved positions stay in the shared batch for whatever runs next.
    const int kDeformRW = 2 * kVertex + kNormal;
    fAdd("eval deform wave", kDeformRW, false,
         [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_WaveDeform)(&B.mDeform); });
    fAdd("eval deform bulge", kDeformRW, false,
         [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_BulgeDeform)(&B.mDeform); });
    fAdd("eval deform squeeze", kDeformRW, false,
         [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_SqueezeDeform)(&B.mDeform); });
    fAdd("eval deform from centre", kDeformRW, false,
         [](CBatch& B) { RB_Func<TfRBDeform>(ERBF_FromCenterDeform)(&B.mDeform); });
    return true;
}();
}  // namespace
