/*
 * Keeps the list of models and turns names into loaded models. A request enters through mfForName,
 * which has mfFindName look the name up or create an entry, then runs the entry's load. Before the
 * first entry is created the NULL model takes index 0, so 0 can also be the answer for no model.
 * An entry's index is its place in mModels, and mfClearAll destroys the models before it frees the
 * array that lists them.
 */
#include "RenderDll/Common/Models/ModelRegistry.h"

#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Models/ModelRegistryEffectors.h"
#include "RenderDll/Common/Models/ModelRegistryList.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

TArray<CModel*> CModel::mModels;

namespace
{
// Releases the pointer array and the effector names the models let go of
// when the library unloads; models still registered are not destroyed then.
struct SRegistryRelease
{
    ~SRegistryRelease()
    {
        // gRegistryRelease is defined after mModels in this file, so it is destroyed first and the
        // array still exists here.
        CModel::mModels.Free();
        fForgetLetGoEffectors();
    }
} gRegistryRelease;

bool fNameFits(const char* szName)
{
    // Strictly less, to leave room for the terminator: 255 characters fit, 256 do not. The strcpy
    // in fRegisterModel relies on this test.
    if (std::strlen(szName) < MAX_MODEL_NAME_FIELD)
        return true;
    gHost.mConsole->mfLog(1, "CModel::mfFindName: name longer than %d characters: <%.64s...>\n",
                          MAX_MODEL_NAME_FIELD - 1, szName);
    return false;
}

bool fEnsureNullModel()
{
    if (CModel::mModels.mnUse)
        return true;
    CModel* pNull = new CModel;
    // Registered with no load pending, so mfLoadModel hands it back at once without looking for a
    // pack.
    return pNull && fRegisterModel(pNull, "NULL model", 0);
}
}  // namespace

CModel* fFindRegisteredModel(const char* szName)
{
    for (int i = 0; i < CModel::mModels.mnUse; ++i)
    {
        CModel* pModel = CModel::mModels.mpData[i];
        if (pModel && !_stricmp(pModel->mszName, szName))
            return pModel;
    }
    return nullptr;
}

CModel* fRegisterModel(CModel* pModel, const char* szName, int bLoadPending)
{
    // With 256 entries the last index given is 255, the highest that one byte holds.
    if (CModel::mModels.mnUse >= MAX_MODELS)
    {
        gHost.mConsole->mfLog(1, "CModel::mfFindName: more than %d models, <%s> not registered\n", MAX_MODELS,
                              szName);
        pModel->mfDestroy(1);
        return nullptr;
    }
    // Read before the append, while the count still equals the place the new entry will take.
    int nIndex = CModel::mModels.mnUse;
    if (!CModel::mModels.AddElem(pModel))
    {
        pModel->mfDestroy(1);
        return nullptr;
    }
    std::strcpy(pModel->mszName, szName);
    pModel->mnIndex = nIndex;
    pModel->mbLoadPending = bLoadPending;
    return pModel;
}

CModel* CModel::mfFindName(const char* szName)
{
    GUARDED_BEGIN
    if (!szName || !szName[0])
    {
        gHost.mConsole->mfFatal("CModel::mfFindName: NULL name\n");
        return nullptr;
    }
    if (!fNameFits(szName))
        return nullptr;
    if (CModel* pFound = fFindRegisteredModel(szName))
        return pFound;
    // Must come before the new model is registered, or that model would take index 0.
    if (!fEnsureNullModel())
        return nullptr;
    CModel* pModel = fNewModelForName(szName);
    if (!pModel)
        return nullptr;
    // On failure fRegisterModel has already destroyed the model, so nothing is left to free here.
    return fRegisterModel(pModel, szName, 1);
    GUARDED_END("CModel::mfFindName")
}

CModel* CModel::mfForName(const char* szName, int bRequired)
{
    GUARDED_BEGIN
    CModel* pModel = mfFindName(szName);
    if (!pModel)
        return nullptr;
    return pModel->mfLoadModel(bRequired);
    GUARDED_END("CModel::mfForName")
}

void CModel::mfClearAll()
{
    GUARDED_BEGIN
    if (!mModels.mnUse)
        return;
    for (int i = 0; i < mModels.mnUse; ++i)
        if (CModel* pModel = mModels.mpData[i])
            pModel->mfDestroy(1);
    mModels.Free();
    // The remembered effectors are matched to models by address. If they were kept, a new motion
    // model placed at an old address would take them as its own.
    fForgetLetGoEffectors();
    GUARDED_END("CModel::mfClearAll")
}

int CModel::mfIndexForName(const char* szName)
{
    if (!gRenderer)
        return 0;
    CModel* pModel = gRenderer->mfLoadModel(szName, 1);
    return pModel ? pModel->mnIndex : 0;
}

// Bit 0 of nFlags marks the model as optional: flags 1 give bRequired 0, while flags 0 give 1 and
// make a missing pack fatal.
CModel* CRender3D::mfLoadModel(const char* szName, int nFlags)
{
    GUARDED_BEGIN
    return CModel::mfForName(szName, !(nFlags & 1));
    GUARDED_END("CRender3D::mfLoadModel")
}
