// Registered models across a free of every effector that keeps the models.
#include <cstring>
#include <new>

#include "Core/Guard.h"
#include "RenderDll/Common/Models/ModelBsp.h"

namespace
{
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
        if (pModel && pModel->mnType == MODEL_WORLD && !pModel->mbLoadPending)
            fRenew(*static_cast<CModelBsp*>(pModel));
    }
    GUARDED_END("CModel::mfLetGoOfEffectors")
}
