// The base class's answers to the model slots: what the NULL model, the
// world and its submodels give the host.
#include "RenderDll/Common/Models/ModelRegistry.h"

// The template is given the type CModel here, so only the base destructor runs; a derived class
// needs its own override to have its members destroyed.
CModel* CModel::mfDestroy(unsigned int nFlags) { return fModelDestroy(this, nFlags); }

void CModel::mfLoadModel() {}

void CModel::mfOcclude() {}

void CModel::mfSlot3(int) {}

// The animation state is left as it was, and pfCallback is neither called nor kept.
int CModel::mfPlayAction(SMAnimState*, const char*, int, int, int, int, int, const SMAITableEntry*, TfMAnimEvent, float)
{
    return 0;
}

int CModel::mfUpdateTimeEvents(SMAnimState*, void*, float) { return 0; }

int CModel::mfUpdateTime(SMAnimState*, void*, float) { return 0; }

int CModel::mfStopAction(SMAnimState*, int) { return 0; }

int CModel::mfSetActionParam(SMAnimState*, int, const char*, UMParamValue) { return 0; }

int CModel::mfGetAliasMatrix(SMAnimState*, const char*, float*) { return 0; }

int CModel::mfSetAnimState(SMAnimState*, int) { return 0; }

int CModel::mfSetAnimStateTime(SMAnimState*, int, float) { return 0; }

int CModel::mfGetAnimState(SMAnimState*, float) { return 0; }

// Answers 1 without writing to pResult, so the 1 does not mean that there is a result to read.
int CModel::mfTraceBones(SMAnimState*, STraceResult*, const void*, CCObject*) { return 1; }

int CModel::mfSlot14(int, int, int, int) { return 1; }

// Neutral when used as a factor, where 0 would wipe out what it multiplies.
float CModel::mfGetEffectorScale(int) { return 1.0f; }

int CModel::mfAddDamageAll(CCObject*, float, float, float) { return -1; }

int CModel::mfAddBoneDamage(CCObject*, float, int, float, float) { return -1; }

int CModel::mfGetBoneEffector(int) { return 0; }

int CModel::mfGetBoneEffectorType(int) { return 0; }

// pOut3 is not written; the caller keeps whatever it held.
void CModel::mfAttachToAlias(CCObject*, const char*, float*) {}

int CModel::mfGetNumBones() { return 0; }

int CModel::mfGetNumEffectors() { return 0; }

int CModel::mfFindAlias(const char*) { return 0; }

// Neither bound is written, so a caller that reads them must set them first.
void CModel::mfGetBonePos(int, float*, float*) {}
