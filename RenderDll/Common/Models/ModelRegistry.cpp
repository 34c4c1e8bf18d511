#include "RenderDll/Common/Models/ModelRegistry.h"

#include "RenderDll/Common/Render3D.h"

TArray<CModel*> CModel::mModels;

int CModel::mfIndexForName(const char* szName)
{
    if (!gRenderer)
        return 0;
    CModel* pModel = gRenderer->mfLoadModel(szName, 1);
    if (!pModel)
        return 0;
    for (int i = 0; i < mModels.mnUse; ++i)
        if (mModels.mpData[i] == pModel)
            return i;
    return 0;
}
