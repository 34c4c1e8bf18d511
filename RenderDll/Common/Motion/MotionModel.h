// CRModelMotion: the model class of skinned motion models (.zmd). It holds
// the vertices, bones, animation, skins, aliases and alias groups, and the
// link to its next level of detail; it answers every model slot: loading
// (MotionLoad.cpp), per-frame occlusion and parts (MotionOcclude.cpp) and
// the host's interface (MotionHostSlots.cpp).
#pragma once

#include <cstdint>

#include "RenderDll/Common/Animation/AnimAliases.h"
#include "RenderDll/Common/Animation/AnimPlayback.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Motion/MotionBone.h"
#include "RenderDll/Common/Motion/MotionMemory.h"
#include "Shared/TArray.h"

struct SMotionFileEntries;

constexpr int MAX_MODEL_NAME = MAX_MODEL_NAME_FIELD;
// Bones a model keeps after loading.
constexpr int MAX_MOTION_BONES = 64;
// Effector kinds a motion model asks for: model effectors (bones without
// vertices, numbered skins) and motion-model skins.
constexpr int MOTION_EFFECTOR_MODEL = 3;
constexpr int MOTION_EFFECTOR_SKIN = 4;

class CRModelMotion final : public CModel
{
public:
    using CModel::mfLoadModel;

    // Type 4, pending, not loaded.
    CRModelMotion();
    ~CRModelMotion();

    CModel* mfDestroy(unsigned int nFlags) override;                                     // 0
    void mfLoadModel() override;                                                        // 1
    void mfOcclude() override;                                                          // 2
    void mfSlot3(int nArg) override;                                                    // 3
    int mfPlayAction(SMAnimState* pState, const char* szAction, int nPlayFlags, int nStartKey, int nEndKey,
                     int nLoopStart, int nLoopEnd, const SMAITableEntry* pAI, TfMAnimEvent pfCallback,
                     float fTime) override;                                             // 4
    int mfUpdateTimeEvents(SMAnimState* pState, void* pContext, float fTime) override;  // 5
    int mfUpdateTime(SMAnimState* pState, void* pContext, float fTime) override;        // 6
    int mfStopAction(SMAnimState* pState, int nChannelMask) override;                   // 7
    int mfSetActionParam(SMAnimState* pState, int nChannelMask, const char* szParam,
                         UMParamValue Value) override;                                  // 8
    int mfGetAliasMatrix(SMAnimState* pState, const char* szAlias, float* pFrame12) override;  // 9
    int mfSetAnimState(SMAnimState* pState, int bEvaluate) override;                    // 10
    int mfSetAnimStateTime(SMAnimState* pState, int bEvaluate, float fTime) override;   // 11
    int mfGetAnimState(SMAnimState* pState, float fTime) override;                      // 12
    int mfTraceBones(SMAnimState* pState, STraceResult* pResult, const void* pRequest,
                     CCObject* pObject) override;                                       // 13
    int mfSlot14(int nArg0, int nArg1, int nArg2, int nArg3) override;                  // 14
    float mfGetEffectorScale(int nBone) override;                                       // 15
    int mfAddDamageAll(CCObject* pObject, float fAmount, float fMin, float fMax) override;  // 16
    int mfAddBoneDamage(CCObject* pObject, float fAmount, int nBone, float fMin, float fMax) override;  // 17
    int mfGetBoneEffector(int nBone) override;                                          // 18
    int mfGetBoneEffectorType(int nBone) override;                                      // 19
    void mfAttachToAlias(CCObject* pObject, const char* szAlias, float* pOut3) override;  // 20
    int mfGetNumBones() override;                                                       // 21
    int mfGetNumEffectors() override;                                                   // 22
    int mfFindAlias(const char* szAlias) override;                                      // 23
    void mfGetBonePos(int nBone, float* pMins, float* pMaxs) override;                  // 24

    // Builds the model from the entries of its file (they passed their
    // tests). Out of memory: the no-memory message, the model emptied again
    // and false.
    bool mfPostLoad(const SMotionFileEntries& Entries);
    void mfLoadDefaultEffector(const char* szName);
    // The .zma next to the model, else its .zms; neither: no animations.
    void mfLoadScript();
    // Shrinks the arrays, converts file axes to engine axes, marks aliases and groups.
    void mfOptimize();
    // Chooses the skin effector and each bone's effector and hidden flag
    // from the object's skin bytes.
    void mfSetSkins(const CCObject* pObject, const SMAnimState* pState);

    // Pose evaluation from pLink down, pParent the parent's model matrix;
    // world and inverse matrices by gMotPose's flags.
    void mfCalcBoneMatrices(const SMBoneLink* pLink, const float* pParent);
    // The pose of the current state from the root, with world matrices
    // (about gMotWorldMatrix) or not, without inverse matrices.
    void mfCalcPose(bool bWorld);
    void mfOccludeLod(CRModelMotion* pLevel);
    int mfCullBones();
    void mfAddParts(CRModelMotion* pLevel);
    static void mfPrintStatus();
    // The bone's vertices deformed by its joint and shared-vertex links, in
    // gMotSkinVerts; the current object is the bone's part object.
    static SMVertex* mfDeformBone(CRModelMotion* pModel, SMBone* pBone);

    // Appends a bone (owned by the model) and returns it; null when out of memory.
    SMBone* mfAddBone(CMotionMemory& Memory, const char* szName);
    // The first bone whose name, cut before its first '+' or '-', equals
    // szName (case ignored); -1 when none does.
    int mfFindBone(const char* szName) const;
    // The bone of that number, or null.
    SMBone* mfBone(int nBone) const;
    // The alias of that name (case ignored), or null for an empty or unknown name.
    const SMAlias* mfAlias(const char* szName) const;

    // Gives every bone with vertices or effectors its render element, corners
    // and indices (by r_MotModelRenderType) and its joint and dependency
    // links; frees the joints and dependency records afterwards. false when
    // it ran out of memory (the parts are then incomplete).
    bool mfBuildParts();
    // The joint and dependency links of one bone; pMessages: one byte of
    // reported-fault bits per joint.
    void mfCheckJoints(int nBone, SMBone* pBone, uint8_t* pMessages, CMotionMemory& Memory);

    TArray<SMVertex> mVertices;
    TArray<SMTexCoord> mTexCoords;
    TArray<SMBone*> mBones;
    // Alive from the file read until the parts are built.
    TArray<SMJoint*> mJoints;
    TArray<SMDepend> mDepends;
    SMBoneLink* mpRoot = nullptr;
    float mfScale = 1.0f;
    int32_t mbRigidModel = 1;  // neither joints nor dependencies
    int32_t mbNoGeometry = 1;  // no bone has vertices or effectors
    CMAnimation mAnim;
    SEffector* mpDefaultEffector = nullptr;
    SEffector* mpSkinEffector = nullptr;
    TArray<SMAlias> mAliases;
    TArray<SMAliasGroup*> mAliasGroups;
    CRModelMotion* mpNextLod = nullptr;

private:
    // Frees everything the model owns; its arrays are empty afterwards.
    void mfRelease();
    void mfFreeJoints();
    static void mfFreeBoneParts(SMBone* pBone);
    static void mfFreeBone(SMBone* pBone);
    void mfCutBones(int nKeep);
};
