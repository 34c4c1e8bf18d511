// A motion model described by its bones, meshes, joints and shared vertices,
// from which every entry of a .zmd file is built: vertex, face and command
// ranges, the child and parent lists, the root, bone boxes, effector lists,
// weights and dependency records. Coordinates are in the file's axes, each
// vertex in its bone's frame.
#pragma once

#include <string>
#include <vector>

#include "tools/anims/AnimDesc.h"
#include "tools/motion/MotionPackWriter.h"

struct SMotionVertexDesc
{
    float mPosition[3] = {};
    float mNormal[3] = {0.0f, 0.0f, 1.0f};
    bool mbEdge = false;  // MOTION_VERTEX_EDGE
};

// Corners: vertices of the face's bone (0 = its first), and model-wide
// texture coordinates.
struct SMotionFaceDesc
{
    int mVertexes[3] = {};
    int mTexCoords[3] = {};
};

struct SMotionBoneDesc
{
    std::string mName;
    int mnParent = -1;  // bone index; the first bone without a parent is the root
    float mRestMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t mnMatrixFlags = MOTION_MATRIX_TRANSLATE;
    float mPivot[3] = {};
    uint32_t mnFlags = 0;  // MOTION_BONE_*
    std::vector<SMotionVertexDesc> mVertexes;
    std::vector<SMotionFaceDesc> mFaces;  // also written as one 3-corner strip each
    std::vector<std::string> mSkins;      // the bone's effectors (formats 1 and 2)
};

// A vertex of one side's bone that bends with the other bone.
struct SMotionWeightDesc
{
    int mnVertex = 0;
    float mfWeight = 0.0f;
};

struct SMotionJointDesc
{
    int mnChild = 0;  // bone A, the child side
    int mnParent = 0;  // bone B
    std::vector<SMotionWeightDesc> mChildWeights;
    std::vector<SMotionWeightDesc> mParentWeights;
};

// One vertex welded across up to four bones: (bone, vertex of that bone).
struct SMotionShareDesc
{
    std::vector<std::pair<int, int>> mCorners;
};

struct SMotionModelDesc
{
    int mnFormat = 1;  // 0 writes the 164-byte header
    std::string mEffector;  // default effector, empty for none
    float mfScale = 1.0f;
    std::vector<SMotionFileTexCoord> mTexCoords;  // t as stored (the loader keeps 1 - t)
    std::vector<SMotionBoneDesc> mBones;
    std::vector<SMotionJointDesc> mJoints;
    std::vector<SMotionShareDesc> mShares;
};

// The file records of a model, counts set.
SMotionPackDesc fMotionPackFromModel(const SMotionModelDesc& Model);
bool fMotionWriteModel(const std::string& Path, const SMotionModelDesc& Model, bool bPacked = false);

// The file of level n (1..15) next to a model: "%s_%d.zmd" of the model's
// path without its extension.
std::string fMotionLevelPath(const std::string& ModelPath, int nLevel);
// The model and its levels of detail 1, 2, ... (at most 15) beside it.
bool fMotionWriteModelWithLevels(const std::string& Path, const SMotionModelDesc& Model,
                                 const std::vector<SMotionModelDesc>& Levels, bool bPacked = false);

// A small complete model: a root bone, a spine bone with a box mesh of 8
// vertices and 12 faces drawn with the skin "models/sample/body", and a head
// bone; default effector "models/sample". Spine and head turn in rotation
// order 1, the spine 8 units above the root, the head 24 above the spine
// (file y axis).
SMotionModelDesc fMotionSampleModel();
// The sample with a coarser mesh (a pyramid of 5 vertices and 6 faces) on
// the same three bones: a level of detail.
SMotionModelDesc fMotionSampleLevel();

// The animations of the sample: action "Idle" (FrameTime 0.1, ten keys; the
// spine turns 90 degrees about the file's y axis and back), action "Nod"
// (the head tilts 30 degrees and back), alias "Head" on the head bone and
// the body group "Upper" of spine and head.
SAnimDesc fMotionSampleAnims();
// What the demo loads: at Path (a ".zmd" under the models root) the sample
// model, its two levels of detail "<base>_1.zmd" and "<base>_2.zmd" (the
// pyramid, then the pyramid without its base quad) and the compiled
// animation "<base>.zma" of fMotionSampleAnims. false when a file cannot
// be written.
bool fMotionWriteAnimatedSample(const std::string& Path);
