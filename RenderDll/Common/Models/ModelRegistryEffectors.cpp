// Registered models across a free of every effector that keeps the models.
#include "RenderDll/Common/Models/ModelRegistryEffectors.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/World/ModelBsp.h"

namespace
{
constexpr int DEFAULT_EFFECTOR = -1;

// One effector a motion model let go of: its default effector, or one of a
// bone's skins (in the order of the bone's list).
struct SLetGoEffector
{
    CRModelMotion* mpModel;
    int32_t mnBone;  // DEFAULT_EFFECTOR or the bone's number
    int32_t mnKind;
    char mszName[MAX_EFFECTOR_NAME];
};

TArray<SLetGoEffector> gLetGoEffectors;

void fRemember(CRModelMotion& Model, int nBone, const SEffector& Effector)
{
    SLetGoEffector Entry = {&Model, nBone, Effector.mnKind, {}};
    std::snprintf(Entry.mszName, sizeof(Entry.mszName), "%s", Effector.mszName);
    gLetGoEffectors.AddElem(Entry);
}

// The default model effector comes back by itself: a model without a
// default effector takes it when it is next drawn.
void fLetGo(CRModelMotion& Model)
{
    if (Model.mpDefaultEffector && Model.mpDefaultEffector != gEfManager.mpDefaultModelEffector)
        fRemember(Model, DEFAULT_EFFECTOR, *Model.mpDefaultEffector);
    Model.mpDefaultEffector = nullptr;
    Model.mpSkinEffector = nullptr;
    for (int b = 0; b < Model.mBones.mnUse; ++b)
    {
        SMBone& Bone = *Model.mBones.mpData[b];
        for (int s = 0; s < Bone.mSkins.mnUse; ++s)
            fRemember(Model, b, *Bone.mSkins.mpData[s]);
        Bone.mSkins.mnUse = 0;
        Bone.mpEffector = nullptr;
    }
}

// The world empty again, in its own registry entry under its own name and
// index, to be loaded when next asked for.
void fRenew(CModelBsp& World)
{
    char szName[MAX_MODEL_NAME_FIELD];
    std::memcpy(szName, World.mszName, sizeof(szName));
    const int32_t nIndex = World.mnIndex;
    const int32_t nReserved = World.mnReserved;
    World.mfDestroy(0);
    CModelBsp* pWorld = ::new (static_cast<void*>(&World)) CModelBsp();
    std::memcpy(pWorld->mszName, szName, sizeof(szName));
    pWorld->mnIndex = nIndex;
    pWorld->mnReserved = nReserved;
    pWorld->mbLoadPending = 1;
}
}  // namespace

void CModel::mfLetGoOfEffectors()
{
    GUARDED_BEGIN
    for (int i = 0; i < mModels.mnUse; ++i)
    {
        CModel* pModel = mModels.mpData[i];
        if (!pModel)
            continue;
        if (pModel->mnType == MODEL_MOTION)
            fLetGo(*static_cast<CRModelMotion*>(pModel));
        else if (pModel->mnType == MODEL_WORLD && !pModel->mbLoadPending)
            fRenew(*static_cast<CModelBsp*>(pModel));
    }
    GUARDED_END("CModel::mfLetGoOfEffectors")
}

void fTakeEffectorsAgain(CRModelMotion& Model)
{
    if (!gLetGoEffectors.mnUse)
        return;
    // Each entry is taken off before its lookup, so that a lookup that
    // throws leaves none to be taken twice.
    for (int i = 0; i < gLetGoEffectors.mnUse; ++i)
    {
        SLetGoEffector& rEntry = gLetGoEffectors.mpData[i];
        if (rEntry.mpModel != &Model)
            continue;
        rEntry.mpModel = nullptr;
        if (rEntry.mnBone == DEFAULT_EFFECTOR)
        {
            Model.mfLoadDefaultEffector(rEntry.mszName);
            continue;
        }
        SMBone* pBone = Model.mfBone(rEntry.mnBone);
        SEffector* pSkin = gRenderer ? gRenderer->mfEffectorForName(rEntry.mszName, -1, rEntry.mnKind, 0) : nullptr;
        if (pBone && pSkin)
            pBone->mSkins.AddElem(pSkin);
    }
    int nKept = 0;
    for (int i = 0; i < gLetGoEffectors.mnUse; ++i)
        if (gLetGoEffectors.mpData[i].mpModel)
            gLetGoEffectors.mpData[nKept++] = gLetGoEffectors.mpData[i];
    gLetGoEffectors.mnUse = nKept;
    if (!nKept)
        gLetGoEffectors.Free();
}

void fForgetLetGoEffectors() { gLetGoEffectors.Free(); }
