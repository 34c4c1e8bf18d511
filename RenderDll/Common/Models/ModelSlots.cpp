// The base class's answers to the model slots: what the NULL model, the
// world and its submodels give the host.
#include "RenderDll/Common/Models/ModelRegistry.h"

CModel* CModel::mfDestroy(unsigned int nFlags) { return fModelDestroy(this, nFlags); }

void CModel::mfLoadModel() {}

void CModel::mfOcclude() {}

void CModel::mfSlot3(int) {}

int CModel::mfPlayAction(void*, const char*, int, float, float, float, int, int, int, int) { return 0; }

int CModel::mfUpdateTimeEvents(void*, float, int) { return 0; }

int CModel::mfUpdateTime(void*, float, int) { return 0; }

int CModel::mfStopAction(void*, int) { return 0; }

int CModel::mfSetActionParam(void*, int, int, float) { return 0; }

int CModel::mfGetAliasMatrix(void*, const char*, float*) { return 0; }

int CModel::mfSetAnimState(void*, void*) { return 0; }

int CModel::mfSetAnimStateTime(void*, void*, float) { return 0; }

int CModel::mfGetAnimState(void*, void*) { return 0; }

int CModel::mfTraceBones(void*, float*, float*, void*) { return 1; }

int CModel::mfSlot14(void*, float*, float*, void*) { return 1; }

float CModel::mfGetEffectorScale(void*) { return 1.0f; }

int CModel::mfAddDamageAll(void*, float*, float, int) { return -1; }

int CModel::mfAddBoneDamage(void*, int, float*, float, int) { return -1; }

void* CModel::mfGetBoneEffector(int) { return nullptr; }

int CModel::mfGetBoneEffectorType(int) { return 0; }

void CModel::mfAttachToAlias(void*, const char*, int) {}

int CModel::mfGetNumBones() { return 0; }

int CModel::mfGetNumEffectors() { return 0; }

void* CModel::mfFindAlias(const char*) { return nullptr; }

void CModel::mfGetBonePos(void*, int, float*) {}
