// Skinning a motion model of 2,000 vertices, as the part draws do it every
// frame: each of its two mesh bones deformed through its joint links (every
// vertex weighted on both sides), against its floor: the same math written
// as one straight loop over plain arrays (the bone's copy, then per weighted
// vertex the frame transforms of its side of the joint).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Core/ResFile.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Motion/MotionPose.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "bench/BenchHost.h"
#include "host/CHost.h"
#include "tests/support/ElbowArm.h"
#include "tests/support/TestRenderer.h"
#include "tools/motion/MotionModelDesc.h"
#include "tools/packs/PackFolder.h"

namespace
{
constexpr int kBoneVertexes = 1000;

// Two bones of 1000 vertices each, joined at the elbow, every vertex weighted.
SMotionModelDesc fArm()
{
    SMotionModelDesc Arm = fElbowArm();
    SMotionJointDesc& Elbow = Arm.mJoints[0];
    for (int i = 0; i < kBoneVertexes; ++i)
    {
        SMotionVertexDesc V;
        V.mPosition[0] = static_cast<float>(i % 10) - 5.0f;
        V.mPosition[1] = static_cast<float>(i / 10) * 0.4f;
        V.mPosition[2] = static_cast<float>(i % 7);
        Arm.mBones[1].mVertexes.push_back(V);
        Arm.mBones[2].mVertexes.push_back(V);
        const float w = static_cast<float>(i) / kBoneVertexes;
        Elbow.mChildWeights.push_back({i, 1.0f - w});
        Elbow.mParentWeights.push_back({i, w});
    }
    return Arm;
}

class CArmScene
{
public:
    CArmScene()
    {
        fBenchHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        mFolder.mfWrite("models/arm.zmd", fMotionBuildPack(fMotionPackFromModel(fArm())));
        mpRenderer = CTestRenderer::mfCreate();
        gEfManager.mfInit();
        CModel* pModel = gRenderer->mfLoadModel("arm.zmd", 1);
        mpArm = pModel && pModel->mbLoaded ? static_cast<CRModelMotion*>(pModel) : nullptr;
        if (!mpArm)
            return;
        // The pose of a bent elbow, and the part objects the occlusion fills.
        mpArm->mBones.mpData[2]->mAnimAngles[1] = 60.0f;
        float Identity[16];
        fMotIdentity(Identity);
        gMotPose.mbInverse = 1;
        mpArm->mfCalcBoneMatrices(mpArm->mpRoot, Identity);
        for (int b = 0; b < mpArm->mBones.mnUse; ++b)
        {
            SMPartObject& Part = gMotParts[b];
            Part.mnFirstPart = 0;
            Part.mnBone = b;
            fMotFrameOf(mpArm->mBones.mpData[b]->mModelMatrix, Part.mModelFrame);
            fMotFrameOf(mpArm->mBones.mpData[b]->mInvModelMatrix, Part.mInvModelFrame);
        }
    }
    ~CArmScene()
    {
        CModel::mfClearAll();
        CEffector::mfShutdown();
        fResCacheEmptyAll();
        mpRenderer->mfDestroy(1);
    }
    CArmScene(const CArmScene&) = delete;
    CArmScene& operator=(const CArmScene&) = delete;

    CPackFolder mFolder;
    CTestRenderer* mpRenderer = nullptr;
    CRModelMotion* mpArm = nullptr;
};

void fSkinArm(benchmark::State& State)
{
    CArmScene Scene;
    if (!Scene.mpArm)
    {
        State.SkipWithError("the model did not load");
        return;
    }
    for (auto _ : State)
    {
        for (int b = 1; b <= 2; ++b)
        {
            gRBCurObject = &gMotParts[b].mObject;
            benchmark::DoNotOptimize(CRModelMotion::mfDeformBone(Scene.mpArm, Scene.mpArm->mBones.mpData[b]));
        }
    }
    gRBCurObject = nullptr;
    State.SetItemsProcessed(State.iterations() * 2 * kBoneVertexes);
}
BENCHMARK(fSkinArm);

// A point through a frame (origin, then three axes), as the model does it.
inline void fFramePoint(const float* __restrict F, float x, float y, float z, float* pOut)
{
    for (int j = 0; j < 3; ++j)
        pOut[j] = F[j] + x * F[3 + j] + y * F[6 + j] + z * F[9 + j];
}

// Both bones: copied, then the parent side (four frames a vertex: own,
// inverse rest, other, own inverse) and the child side (three frames).
void fSkinArmFloor(benchmark::State& State)
{
    std::vector<float> Source(2 * kBoneVertexes * 3), Weights(kBoneVertexes);
    std::vector<float> Scratch(Source.size());
    for (int i = 0; i < kBoneVertexes; ++i)
    {
        for (int k = 0; k < 6; ++k)
            Source[i * 6 + k] = static_cast<float>((i * 7 + k) % 11) - 5.0f;
        Weights[i] = static_cast<float>(i) / kBoneVertexes;
    }
    float Frames[5][12];
    for (int f = 0; f < 5; ++f)
        for (int k = 0; k < 12; ++k)
            Frames[f][k] = k >= 3 && (k - 3) % 4 == 0 ? 1.0f : 0.01f * static_cast<float>(f + k);
    const float *Own = Frames[0], *InvOwn = Frames[1], *InvRest = Frames[2], *Other = Frames[3],
                *Child = Frames[4];
    for (auto _ : State)
    {
        fBenchMemcpy(Scratch.data(), Source.data(), Source.size() * sizeof(float));
        const float* __restrict pWeights = Weights.data();
        float* __restrict pUpper = Scratch.data();
        for (int i = 0; i < kBoneVertexes; ++i, pUpper += 3)
        {
            float q[3], s[3], t[3], r[3];
            fFramePoint(Own, pUpper[0], pUpper[1], pUpper[2], q);
            fFramePoint(InvRest, q[0], q[1], q[2], s);
            fFramePoint(Other, s[0], s[1], s[2], t);
            for (int j = 0; j < 3; ++j)
                r[j] = (t[j] - q[j]) * pWeights[i] + q[j];
            fFramePoint(InvOwn, r[0], r[1], r[2], pUpper);
        }
        float* __restrict pLower = pUpper;
        for (int i = 0; i < kBoneVertexes; ++i, pLower += 3)
        {
            float q1[3], q2[3], r[3];
            fFramePoint(Child, pLower[0], pLower[1], pLower[2], q1);
            fFramePoint(Own, pLower[0], pLower[1], pLower[2], q2);
            for (int j = 0; j < 3; ++j)
                r[j] = q2[j] - (q2[j] - q1[j]) * pWeights[i];
            fFramePoint(InvOwn, r[0], r[1], r[2], pLower);
        }
        benchmark::DoNotOptimize(Scratch.data());
    }
}
BENCHMARK(fSkinArmFloor);

const bool kRatio = (fBenchRatio("fSkinArm", "fSkinArmFloor", 2.0), true);
}  // namespace
