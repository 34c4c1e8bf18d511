// The part of a motion model that its animation reads and writes: the bones
// with their animated values, the skins a script names, the aliases and
// alias groups, and the name and scale. The model loader adds the rest.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Models/AnimAliases.h"
#include "RenderDll/Common/Models/AnimPlayback.h"
#include "Shared/TArray.h"

struct SEffector;

constexpr int MAX_BONE_NAME = 64;
constexpr int MAX_MODEL_NAME = 256;

// Bone flags.
constexpr uint32_t MBONE_HIDDEN = 0x10;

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

    char mszName[MAX_MODEL_NAME] = {};  // the registry name
    TArray<SMBone*> mBones;
    float mfScale = 1.0f;
    CMAnimation mAnim;
    TArray<SMAlias> mAliases;
    TArray<SMAliasGroup*> mAliasGroups;
};
