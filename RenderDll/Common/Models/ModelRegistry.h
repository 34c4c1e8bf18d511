// The model base class and the registry of every model the host can name.
// The host reads the registry through the addresses of its data pointer and
// count, reads the fields below in place and calls the virtual operations by
// position: field order and slot order are binding. There is no C++ virtual
// destructor (it would take two slots): slot 0 stands for it.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Animation/AnimRecords.h"
#include "Shared/TArray.h"

class CResFile;

// The host keeps an object's model index in one byte: the registry never
// hands out an index at or above this count.
constexpr int MAX_MODELS = 256;
// Size of the name field, terminator included.
constexpr int MAX_MODEL_NAME_FIELD = 256;
// Levels of detail a motion model may have after its own.
constexpr int MAX_MODEL_LODS = 15;

enum EModelType
{
    MODEL_NULL = 0,
    MODEL_MOTION = 4,
    MODEL_WORLD = 5,
    MODEL_BRUSH = 6,
};

class CModel
{
public:
    CModel() = default;
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // Runs the destructor; frees through the host allocator when bit 0 of
    // nFlags is set. Every derived class overrides it with fModelDestroy.
    virtual CModel* mfDestroy(unsigned int nFlags);                                      // 0
    // The class's own loader; reads its entries from gModelPack. A class
    // that overrides it brings the loading entry below back into view with
    // "using CModel::mfLoadModel;".
    virtual void mfLoadModel();                                                          // 1
    virtual void mfOcclude();                                                            // 2
    virtual void mfSlot3(int nArg);                                                      // 3
    // Slots 4 to 13 work on the animation state the host keeps in each object.
    virtual int mfPlayAction(SMAnimState* pState, const char* szAction, int nPlayFlags, int nStartKey,
                             int nEndKey, int nLoopStart, int nLoopEnd, const SMAITableEntry* pAI,
                             TfMAnimEvent pfCallback, float fTime);                      // 4
    virtual int mfUpdateTimeEvents(SMAnimState* pState, void* pContext, float fTime);    // 5
    virtual int mfUpdateTime(SMAnimState* pState, void* pContext, float fTime);          // 6
    virtual int mfStopAction(SMAnimState* pState, int nChannelMask);                     // 7
    virtual int mfSetActionParam(SMAnimState* pState, int nChannelMask, const char* szParam,
                                 UMParamValue Value);                                    // 8
    virtual int mfGetAliasMatrix(SMAnimState* pState, const char* szAlias, float* pFrame12); // 9
    virtual int mfSetAnimState(SMAnimState* pState, int bEvaluate);                      // 10
    virtual int mfSetAnimStateTime(SMAnimState* pState, int bEvaluate, float fTime);     // 11
    virtual int mfGetAnimState(SMAnimState* pState, float fTime);                        // 12
    virtual int mfTraceBones(SMAnimState* pState, STraceResult* pResult, const void* pRequest,
                             CCObject* pObject);                                         // 13
    virtual int mfSlot14(int nArg0, int nArg1, int nArg2, int nArg3);                    // 14
    virtual float mfGetEffectorScale(int nBone);                                         // 15
    virtual int mfAddDamageAll(CCObject* pObject, float fAmount, float fMin, float fMax); // 16
    virtual int mfAddBoneDamage(CCObject* pObject, float fAmount, int nBone, float fMin,
                                float fMax);                                             // 17
    virtual int mfGetBoneEffector(int nBone);                                            // 18
    virtual int mfGetBoneEffectorType(int nBone);                                        // 19
    virtual void mfAttachToAlias(CCObject* pObject, const char* szAlias, float* pOut3);  // 20
    virtual int mfGetNumBones();                                                         // 21
    virtual int mfGetNumEffectors();                                                     // 22
    virtual int mfFindAlias(const char* szAlias);                                        // 23
    virtual void mfGetBonePos(int nBone, float* pMins, float* pMaxs);                    // 24

    // Loads the model once: the model, or null when a motion model's pack
    // cannot be opened or the type has no loader. bRequired makes a missing
    // pack a fatal report.
    CModel* mfLoadModel(int bRequired);

    // The model of that name (case ignored), created unloaded when new; null
    // for an empty or over-long name, a name of no known form, or a full
    // registry.
    static CModel* mfFindName(const char* szName);
    // mfFindName, then mfLoadModel; null when either gives nothing.
    static CModel* mfForName(const char* szName, int bRequired);
    // Deletes every model and empties the registry.
    static void mfClearAll();
    // Before every effector is freed with the models kept: each world that
    // was loaded lets go of all it built and loads again when next asked
    // for; each motion model lets go of its effectors and asks for them
    // again by name when it is next drawn.
    static void mfLetGoOfEffectors();
    // The host's model-index callback: loads the model through renderer
    // slot 20 and gives its position in mModels, 0 when none came back.
    static int mfIndexForName(const char* szName);

    static TArray<CModel*> mModels;

    char mszName[MAX_MODEL_NAME_FIELD] = {};
    int32_t mnIndex = 0;
    int32_t mbLoadPending = 0;
    int32_t mbLoaded = 0;
    int32_t mnType = MODEL_NULL;
    int32_t mnReserved = 0;
    float mMins[3] = {};
    float mMaxs[3] = {};
    float mfRadius = 0.0f;

protected:
    ~CModel() = default;

    template <class TModel>
    friend CModel* fModelDestroy(TModel* pModel, unsigned int nFlags);
};

static_assert(sizeof(CModel) == 4 + 256 + 5 * 4 + 7 * 4, "table pointer, name, header, bounds");

// Body of slot 0 for a model class.
template <class TModel>
CModel* fModelDestroy(TModel* pModel, unsigned int nFlags)
{
    pModel->~TModel();
    if (nFlags & 1)
        ::operator delete(static_cast<void*>(pModel));
    return pModel;
}

// The pack being loaded: set by CModel::mfLoadModel just before it runs a
// model's slot 1, meaningful only during that call.
extern CResFile* gModelPack;
