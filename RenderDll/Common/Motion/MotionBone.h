// The vertices and bones of a motion model in memory. A bone carries its
// rest pose, its animated values, its pose matrices of the current frame,
// its skins and, when it has geometry, its render element with the corner,
// index and deformation lists part building made.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Motion/MotionFormat.h"
#include "RenderDll/Common/Motion/MotionPartTypes.h"
#include "Shared/TArray.h"

struct SEffector;
class CREModelPart;
class CREModelPartDirect;

constexpr int MAX_BONE_NAME = 64;

// Bone flags (the file's bit 0 kept).
constexpr uint32_t MBONE_NO_BOUNDS = 0x1;
constexpr uint32_t MBONE_HIDDEN = 0x10;
constexpr uint32_t MBONE_RIGID = 0x20;  // in no joint and no dependency: drawn undeformed

// Bone alias and group index when the bone has none.
constexpr uint16_t MBONE_NO_INDEX = 0xFFFF;

struct SMVertex
{
    float mPosition[3];
    float mNormal[3];
    int32_t mbEdge;  // 1 for an edge vertex
};

struct SMTexCoord
{
    float mfS;
    float mfT;
};

struct SMBone;

struct SMBoneLink
{
    SMBone* mpBone;
    int32_t mnIndex;  // position in MParents or MChilds until resolved, then -1
};

// Per frame, what mfCullBones found of a bone.
enum
{
    MBONE_NOT_VISIBLE = 0,
    MBONE_GEOMETRY_VISIBLE = 1,
    MBONE_EFFECT_VISIBLE = 2,
};

struct SMBone
{
    int32_t mnNumber;
    char mszName[MAX_BONE_NAME];
    float mMins[3];
    float mMaxs[3];
    float mfRadius;
    float mCenter[3];
    float mModelMatrix[16];
    float mInvModelMatrix[16];
    float mWorldMatrix[16];
    float mAnimTrans[3];
    float mAnimAngles[3];  // degrees
    uint16_t mnAlias;      // MBONE_NO_INDEX when none
    uint16_t mnGroup;
    float mKept[12];       // two vectors and a second box (mins, maxs)
    float mRestMatrix[16];
    float mRestTrans[3];
    float mRestAngles[3];  // degrees
    float mRestFrame[12];  // origin, axis 0, axis 1, axis 2
    uint32_t mnMatrixFlags;  // MOTION_MATRIX_*
    float mfFileValue;
    uint32_t mnFlags;  // MBONE_...
    int32_t mnEvalStamp;
    int32_t mnFirstVertex;  // into the model's vertices
    int32_t mnVertexes;
    TArray<SMotionFileFace> mFaces;  // corners on model-wide vertices
    TArray<SMBoneLink*> mParentLinks;
    TArray<SMBoneLink*> mChildLinks;
    int32_t mnSkinIndex;
    SEffector* mpEffector;  // the effector the bone is drawn with
    TArray<SEffector*> mSkins;  // the bone's own effectors
    TArray<uint16_t> mRendCmds;  // the file's words, until the parts are built
    int32_t mnVisible;           // MBONE_..._VISIBLE, per frame
    int32_t mnCmdIndexes;        // direct parts: corner indices in the command list
    CREModelPartDirect* mpPartDirect;
    CREModelPart* mpPart;
    TArray<uint16_t> mIndices;  // triangle indices, or a direct part's command list
    TArray<SMCorner> mCorners;
    TArray<SMJointLink> mJointLinks;
    TArray<SMDependLink> mDependLinks;
    int32_t mnFog;  // per frame
};
