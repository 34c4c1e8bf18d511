// The records part building works on and leaves behind: the corners of a
// drawable bone, its joint and shared-vertex links, and the joints and
// dependency records a motion model holds while it is built.
#pragma once

#include <cstdint>

#include "Shared/TArray.h"

// One render-buffer vertex of a part: a bone vertex with a texture coordinate.
struct SMCorner
{
    uint16_t mnVertex;    // within the bone's vertices
    uint16_t mnTexCoord;  // model-wide
};

struct SMJointWeight
{
    float mfWeight;
    int32_t mnVertex;  // within the side's bone
};

// A bone's side of a joint: the other bone bends its weighted vertices.
struct SMJointLink
{
    int32_t mbChild;  // 1: this bone is the child side
    int32_t mnOther;  // bone number
    int32_t mnWeights;
    SMJointWeight* mpWeights;  // host block of mnWeights, owned by the link
};

// A vertex of this bone welded to vertices of up to three other bones.
struct SMDependLink
{
    int32_t mnOthers;  // 0..3
    int32_t mnVertex;  // this bone's vertex
    int32_t mOthers[3];
    int32_t mOtherVertexes[3];  // vertex i belongs to bone mOthers[i]
};

// A joint of the file, alive while the parts are built.
struct SMJoint
{
    uint32_t mValues[3];
    int32_t mnBoneA;
    int32_t mnBoneB;
    TArray<SMJointWeight> mWeightsA;
    TArray<SMJointWeight> mWeightsB;
    uint32_t mnFlagsA;  // MOTION_JOINT_CHILD: side A is the child
    uint32_t mnFlagsB;
};

constexpr int MAX_DEPEND_BONES = 4;

// A vertex shared by mnBones bones (slot i: bone mBones[i], its vertex
// mVertexes[i]), alive while the parts are built.
struct SMDepend
{
    uint16_t mVertexes[MAX_DEPEND_BONES];
    uint8_t mBones[MAX_DEPEND_BONES];
    uint16_t mnBones;
};
