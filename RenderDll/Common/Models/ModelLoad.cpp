// CModel::mfLoadModel: opens the model's pack under its root, runs the
// class's own loader, and for motion models loads the levels of detail.
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/PathHelpers.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Models/ModelRegistryList.h"
#include "RenderDll/Common/Motion/MotionFormatChecks.h"
#include "RenderDll/Common/Motion/MotionModel.h"

CResFile* gModelPack;

namespace
{
constexpr int MODEL_PATH_SIZE = 1024;

// The pack at szPath opened for reading, or null (nothing left behind);
// then *pszNoMemory, when given, is the tag of the allocation the host
// refused if that was why, else null.
CResFile* fOpenPack(const char* szPath, const char** pszNoMemory = nullptr)
{
    CResFile* pPack = new CResFile(szPath);
    const char* szNoMemory = "new";
    if (pPack)
    {
        if (pPack->Open(RES_MODE_READ))
            return pPack;
        szNoMemory = pPack->mfNoMemory();
        delete pPack;
    }
    if (pszNoMemory)
        *pszNoMemory = szNoMemory;
    return nullptr;
}

void fRunLoader(CModel& Model, CResFile* pPack)
{
    gModelPack = pPack;
    Model.mfLoadModel();
    gModelPack = nullptr;
}

// "<szBase>_<nLevel>.zmd" into szOut; false when it does not fit.
bool fLevelName(char* szOut, int nSize, const char* szBase, int nLevel)
{
    int n = std::snprintf(szOut, nSize, "%s_%d.zmd", szBase, nLevel);
    return n > 0 && n < nSize;
}

// The registered model of the level's name, or a new motion model loaded
// from pPack; null when none could be registered.
CModel* fLevelModel(const char* szName, CResFile* pPack)
{
    if (CModel* pKnown = fFindRegisteredModel(szName))
        return pKnown;
    CModel* pNew = fNewMotionModel();
    if (!pNew || !fRegisterModel(pNew, szName, 0))
        return nullptr;
    fRunLoader(*pNew, pPack);
    return pNew;
}

// Levels 1 to MAX_MODEL_LODS from "<path>_<i>.zmd", each linked behind
// the one before while they load; the first missing file ends the chain.
// A level is drawn with the model's skeleton: one with fewer bones is not
// linked.
void fLoadLevelsOfDetail(CRModelMotion& Model, const char* szPath)
{
    CRModelMotion* pPrevious = &Model;
    char szBasePath[MODEL_PATH_SIZE];
    char szBaseName[MAX_MODEL_NAME_FIELD];
    StripFileExtension(szPath, szBasePath, sizeof(szBasePath));
    StripFileExtension(Model.mszName, szBaseName, sizeof(szBaseName));
    for (int i = 1; i <= MAX_MODEL_LODS; ++i)
    {
        char szLevelPath[MODEL_PATH_SIZE];
        char szLevelName[MAX_MODEL_NAME_FIELD];
        if (!fLevelName(szLevelPath, sizeof(szLevelPath), szBasePath, i) ||
            !fLevelName(szLevelName, sizeof(szLevelName), szBaseName, i))
            return;
        CResFile* pPack = fOpenPack(szLevelPath);
        if (!pPack)
            return;
        CModel* pLevel = fLevelModel(szLevelName, pPack);
        delete pPack;
        if (!pLevel || !pLevel->mbLoaded || pLevel->mnType != MODEL_MOTION ||
            !fMotionCheckLevelBones(Model.mfGetNumBones(), pLevel->mfGetNumBones(), szLevelName))
        {
            gHost.mConsole->mfLog(3, "Can't load LOD level %d for Motion model '%s' (skipping)\n", i,
                                  Model.mszName);
            return;
        }
        pPrevious->mpNextLod = static_cast<CRModelMotion*>(pLevel);
        pPrevious = pPrevious->mpNextLod;
    }
}

// A pack that did not open: missing, or without the memory to open (fatal
// when required, and for a world, whose loader stops on no memory too); the
// level-3 line in both cases.
void fReportMissing(int bRequired, int bWorld, const char* szPath, const char* szNoMemory, const char* szLogFormat)
{
    if (szNoMemory && (bRequired || bWorld))
        gHost.mConsole->mfFatal("CModel::mfLoadModel: no memory for %s in resource <%s>", szNoMemory, szPath);
    else if (bRequired)
        gHost.mConsole->mfFatal("CModel::mfLoadModel: <%s> not found", szPath);
    gHost.mConsole->mfLog(3, szLogFormat, szPath);
}
}  // namespace

CModel* CModel::mfLoadModel(int bRequired)
{
    GUARDED_BEGIN
    if (!mbLoadPending)
        return this;
    mbLoadPending = 0;
    if (mnType == MODEL_BRUSH)
    {
        mbLoaded = 1;
        return this;
    }
    if (mnType != MODEL_WORLD && mnType != MODEL_MOTION)
        return nullptr;

    bool bWorld = mnType == MODEL_WORLD;
    char szPath[MODEL_PATH_SIZE] = {};
    gHost.mPaths->mfBuildPath(mszName, bWorld ? gHost.mWorldsPath : gHost.mModelsPath, szPath);
    szPath[MODEL_PATH_SIZE - 1] = 0;
    const char* szNoMemory = nullptr;
    CResFile* pPack = fOpenPack(szPath, &szNoMemory);
    if (!pPack)
    {
        fReportMissing(bRequired, bWorld, szPath, szNoMemory,
                       bWorld ? "Can't load BSP model '%s'\n" : "Can't load Motion model '%s'\n");
        return bWorld ? this : nullptr;
    }
    fRunLoader(*this, pPack);
    if (bWorld)
    {
        gHost.mMemory->mfCheckpoint();
        pPack->Close();
        delete pPack;
        return this;
    }
    delete pPack;
    fLoadLevelsOfDetail(*static_cast<CRModelMotion*>(this), szPath);
    return this;
    GUARDED_END("CModel::mfLoadModel")
}
