/*
 * Builds the small sample model, its coarser level and its animations in code, and writes them as
 * a set of files. Both meshes hang on the skeleton from fSkeleton, so bone numbers and names agree
 * between the levels, and the tracks, alias and group in fMotionSampleAnims refer to those same
 * names. Renaming or reordering a bone therefore means changing the code that uses it as well.
 */
#include <cmath>

#include "tools/motion/MotionModelDesc.h"
#include "tools/anims/ZmaWriter.h"

namespace
{
constexpr char SAMPLE_EFFECTOR[] = "models/sample";
constexpr char SAMPLE_SKIN[] = "models/sample/body";

// The normal points away from (0, fCenterY, 0). Corner (-8, 0, -6) with centre 12 gives d = (-8,
// -12, -6), length about 15.6 and normal about (-0.51, -0.77, -0.38). A vertex on the centre gets
// a zero normal instead of a division by zero.
SMotionVertexDesc fVertex(float x, float y, float z, float fCenterY)
{
    SMotionVertexDesc V;
    V.mPosition[0] = x;
    V.mPosition[1] = y;
    V.mPosition[2] = z;
    const float d[3] = {x, y - fCenterY, z};
    const float fLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k)
        V.mNormal[k] = fLength > 0.0f ? d[k] / fLength : 0.0f;
    return V;
}

// Two faces of a quad a, b, c, d over texture coordinates 0..3.
void fAddQuad(SMotionBoneDesc& rBone, int a, int b, int c, int d)
{
    // Both faces share the diagonal from a to c and run through the corners in the same direction.
    rBone.mFaces.push_back({{a, b, c}, {0, 1, 2}});
    rBone.mFaces.push_back({{a, c, d}, {0, 2, 3}});
}

void fTranslate(SMotionBoneDesc& rBone, float x, float y, float z)
{
    // Elements 12 to 14 hold the translation; the rest stays the identity from SMotionBoneDesc.
    rBone.mRestMatrix[12] = x;
    rBone.mRestMatrix[13] = y;
    rBone.mRestMatrix[14] = z;
}

// Root, spine and head; the file's y axis points up.
SMotionModelDesc fSkeleton()
{
    SMotionModelDesc Model;
    Model.mEffector = SAMPLE_EFFECTOR;
    Model.mTexCoords = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    SMotionBoneDesc Root;
    Root.mName = "Bip01";
    SMotionBoneDesc Spine;
    Spine.mName = "Bip01 Spine";
    Spine.mnParent = 0;
    Spine.mnMatrixFlags = MOTION_MATRIX_TRANSLATE | 1;
    Spine.mSkins = {SAMPLE_SKIN};
    fTranslate(Spine, 0.0f, 8.0f, 0.0f);
    SMotionBoneDesc Head;
    Head.mName = "Bip01 Head";
    Head.mnParent = 1;
    Head.mnMatrixFlags = MOTION_MATRIX_TRANSLATE | 1;
    fTranslate(Head, 0.0f, 24.0f, 0.0f);
    // The parent numbers above are positions in this list, and the mesh code takes the spine as
    // bone 1.
    Model.mBones = {Root, Spine, Head};
    return Model;
}
}  // namespace

SMotionModelDesc fMotionSampleModel()
{
    SMotionModelDesc Model = fSkeleton();
    SMotionBoneDesc& Spine = Model.mBones[1];
    // Corner i: x from bit 0, y from bit 1, z from bit 2.
    for (int i = 0; i < 8; ++i)
        Spine.mVertexes.push_back(fVertex(i & 1 ? 8.0f : -8.0f, i & 2 ? 24.0f : 0.0f, i & 4 ? 6.0f : -6.0f, 12.0f));
    // The quads are the sides x = -8, x = 8, y = 0, y = 24, z = -6 and z = 6. Corners 0, 2, 6 and
    // 4, for example, all have bit 0 clear.
    fAddQuad(Spine, 0, 2, 6, 4);
    fAddQuad(Spine, 1, 5, 7, 3);
    fAddQuad(Spine, 0, 4, 5, 1);
    fAddQuad(Spine, 2, 3, 7, 6);
    fAddQuad(Spine, 0, 1, 3, 2);
    fAddQuad(Spine, 4, 6, 7, 5);
    return Model;
}

SMotionModelDesc fMotionSampleLevel()
{
    SMotionModelDesc Model = fSkeleton();
    SMotionBoneDesc& Spine = Model.mBones[1];
    for (int i = 0; i < 4; ++i)
        Spine.mVertexes.push_back(fVertex(i & 1 ? 8.0f : -8.0f, 0.0f, i & 2 ? 6.0f : -6.0f, 8.0f));
    Spine.mVertexes.push_back(fVertex(0.0f, 24.0f, 0.0f, 8.0f));
    // Base corners in order around the rim, as x comes from bit 0 and z from bit 1. Vertex 4 is
    // the tip.
    const int Sides[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& Side : Sides)
        Spine.mFaces.push_back({{Side[0], 4, Side[1]}, {0, 2, 1}});
    // The base has to come last: fMotionWriteAnimatedSample drops it by keeping the first four
    // faces.
    fAddQuad(Spine, 0, 2, 3, 1);
    return Model;
}

SAnimDesc fMotionSampleAnims()
{
    SAnimDesc Anims;
    SAnimActionDesc Idle;
    Idle.mName = "Idle";
    Idle.mParams = {fAnimFloatParam("FrameTime", 0.1f)};
    // Both tracks span keys 0 to 9 and end in the pose they start with.
    Idle.mTracks = {{"Bip01", {fAnimKey(0, 0, 0, 0), fAnimKey(9, 0, 0, 0)}},
                    {"Bip01 Spine", {fAnimKey(0, 0, 0, 0), fAnimKey(5, 0, 90, 0), fAnimKey(9, 0, 0, 0)}}};
    SAnimActionDesc Nod;
    Nod.mName = "Nod";
    Nod.mParams = {fAnimFloatParam("FrameTime", 0.1f)};
    Nod.mTracks = {{"Bip01", {fAnimKey(0, 0, 0, 0), fAnimKey(4, 0, 0, 0)}},
                   {"Bip01 Head", {fAnimKey(0, 0, 0, 0), fAnimKey(2, 30, 0, 0), fAnimKey(4, 0, 0, 0)}}};
    Anims.mActions = {Idle, Nod};
    Anims.mAliases = {{"Head", "Bip01 Head"}};
    SAnimGroupDesc Upper;
    Upper.mName = "Upper";
    Upper.mBones = {"Bip01 Spine", "Bip01 Head"};
    Upper.mfDamage = 1.0f;
    Upper.mType = "Body";
    Anims.mGroups = {Upper};
    return Anims;
}

bool fMotionWriteAnimatedSample(const std::string& Path)
{
    SMotionModelDesc Far = fMotionSampleLevel();
    Far.mBones[1].mFaces.resize(4);
    if (!fMotionWriteModelWithLevels(Path, fMotionSampleModel(), {fMotionSampleLevel(), Far}))
        return false;
    // Cuts the four characters of ".zmd", so Path has to end in such an extension.
    const std::string Base = Path.substr(0, Path.size() - 4);
    return fWriteFileBytes(Base + ".zma", fZmaPack(fMotionSampleAnims()));
}
