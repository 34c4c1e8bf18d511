#include "tools/demo/DemoModels.h"

#include <cmath>

#include "tools/anims/ZmaWriter.h"
#include "tools/packs/PackBytes.h"

namespace
{
constexpr float DEMO_HEAD_HALF_SIDE = 6.0f;

// Two faces of a quad a, b, c, d over texture coordinates 0..3.
void fAddQuad(SMotionBoneDesc& rBone, int a, int b, int c, int d)
{
    rBone.mFaces.push_back({{a, b, c}, {0, 1, 2}});
    rBone.mFaces.push_back({{a, c, d}, {0, 2, 3}});
}
}  // namespace

SMotionModelDesc fDemoMotionModel()
{
    SMotionModelDesc Model = fMotionSampleModel();
    const SMotionBoneDesc& Spine = Model.mBones[1];
    SMotionBoneDesc& Head = Model.mBones[2];
    Head.mSkins = Spine.mSkins;
    // A cube standing on the head bone's origin (the file's y axis up);
    // corner i: x from bit 0, y from bit 1, z from bit 2.
    const float s = DEMO_HEAD_HALF_SIDE;
    for (int i = 0; i < 8; ++i)
    {
        SMotionVertexDesc V;
        V.mPosition[0] = i & 1 ? s : -s;
        V.mPosition[1] = i & 2 ? 2.0f * s : 0.0f;
        V.mPosition[2] = i & 4 ? s : -s;
        const float fLength = std::sqrt(3.0f) * s;
        V.mNormal[0] = V.mPosition[0] / fLength;
        V.mNormal[1] = (V.mPosition[1] - s) / fLength;
        V.mNormal[2] = V.mPosition[2] / fLength;
        Head.mVertexes.push_back(V);
    }
    fAddQuad(Head, 0, 2, 6, 4);
    fAddQuad(Head, 1, 5, 7, 3);
    fAddQuad(Head, 0, 4, 5, 1);
    fAddQuad(Head, 2, 3, 7, 6);
    fAddQuad(Head, 0, 1, 3, 2);
    fAddQuad(Head, 4, 6, 7, 5);
    return Model;
}

bool fDemoWriteMotionModel(const std::string& Path)
{
    SMotionModelDesc Far = fMotionSampleLevel();
    Far.mBones[1].mFaces.resize(4);
    if (!fMotionWriteModelWithLevels(Path, fDemoMotionModel(), {fMotionSampleLevel(), Far}))
        return false;
    const std::string Base = Path.substr(0, Path.size() - 4);
    return fWriteFileBytes(Base + ".zma", fZmaPack(fMotionSampleAnims()));
}
