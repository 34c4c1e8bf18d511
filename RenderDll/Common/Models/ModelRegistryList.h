// The registry's list operations shared by lookup and loading.
#pragma once

class CModel;

// The first registered model of that name, case ignored; null when none.
CModel* fFindRegisteredModel(const char* szName);
// Names pModel (szName shorter than the name field), appends it with its
// index and the given load-pending flag. On a full registry (reported) or a
// failed append the model is destroyed and null given.
CModel* fRegisterModel(CModel* pModel, const char* szName, int bLoadPending);
