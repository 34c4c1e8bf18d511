// The part of a motion model that its animation reads and writes: the bones
// with their animated values, the skins a script names, the aliases and
// alias groups, and the name and scale. The model loader adds the rest.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Models/AnimAliases.h"
#include "RenderDll/Common/Models/AnimPlayback.h"
#include "RenderDll/Common/Models/MotionFormat.h"
#include "RenderDll/Common/Models/MotionPartTypes.h"
#include "Shared/TArray.h"

struct SEffector;
class CREModelPart;
class CREModelPartDirect;

constexpr int MAX_BONE_NAME = 64;
constexpr int MAX_MODEL_NAME = 256;

// Bone flags.
constexpr uint32_t MBONE_HIDDEN = 0x10;
constexpr uint32_t MBONE_RIGID = 0x20;  // in no joint and no dependency: drawn undeformed

struct SMBone
{
    int32_t mnNumber;
    char mszName[MAX_BONE_NAME];
    float mAnimTrans[3];
    float mAnimAngles[3];  // degrees
    uint32_t mnFlags;      // MBONE_...
    int32_t mnEvalStamp;
    int32_t mnSkinIndex;
    TArray<SEffector*> mSkins;  // the bone's own effectors

    int32_t mnFirstVertex = 0;  // into the model's vertices
    int32_t mnVertexes = 0;
    TArray<SMotionFileFace> mFaces;  // corners on model-wide vertices
    TArray<uint16_t> mRendCmds;      // the file's words, until the parts are built
    int32_t mnCmdIndexes = 0;        // direct parts: corner indices in the command list
    CREModelPartDirect* mpPartDirect = nullptr;
    CREModelPart* mpPart = nullptr;
    TArray<uint16_t> mIndices;  // triangle indices, or a direct part's command list
    TArray<SMCorner> mCorners;
    TArray<SMJointLink> mJointLinks;
    TArray<SMDependLink> mDependLinks;
};

class CRModelMotion
{
public:
    CRModelMotion();
    ~CRModelMotion();
    CRModelMotion(const CRModelMotion&) = delete;
    CRModelMotion& operator=(const CRModelMotion&) = delete;

    // Appends a bone (owned by the model) and returns it.
    SMBone* mfAddBone(const char* szName);
    // The first bone whose name, cut before its first '+' or '-', equals
    // szName (case ignored); -1 when none does.
    int mfFindBone(const char* szName) const;

    // Gives every bone with vertices or effectors its render element, corners
    // and indices (by r_MotModelRenderType) and its joint and dependency
    // links; frees the joints and dependency records afterwards.
    void mfBuildParts();
    // The joint and dependency links of one bone; pMessages: one byte of
    // reported-fault bits per joint.
    void mfCheckJoints(int nBone, SMBone* pBone, uint8_t* pMessages);

    char mszName[MAX_MODEL_NAME] = {};  // the registry name
    TArray<SMBone*> mBones;
    float mfScale = 1.0f;
    CMAnimation mAnim;
    TArray<SMAlias> mAliases;
    TArray<SMAliasGroup*> mAliasGroups;

    // Alive from the file read until the parts are built.
    TArray<SMJoint*> mJoints;
    TArray<SMDepend> mDepends;
    int32_t mbRigidModel = 1;  // neither joints nor dependencies
    int32_t mbNoGeometry = 1;  // no bone has vertices or effectors

private:
    void mfFreeJoints();
    static void mfFreeBoneParts(SMBone* pBone);
};
