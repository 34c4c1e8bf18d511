/*
 * Brackets a driver's start-up: the first step saves the host's table and opens the data, the last
 * hands the common code's tables back to the host.
 */
#include "RenderDll/Common/Render/DriverExport.h"

#include "Core/ZipArchive.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Render/RenderDecls.h"

void fExportBegin(const SRenderHostTable* pTable)
{
    fHostTableSave(pTable);
    BuildSqrtTable();  // builds once
    fOpenDataPack("../Data");
}

void fExportFinish(SRenderHostTable* pTable)
{
    gTextures[0] = nullptr;
    gNumTextures = 0;

    SHostTableOutputs Outputs;
    Outputs.mpfModelIndexForName = &CModel::mfIndexForName;
    // The addresses of the array pointer and count are passed, not their present values, so the
    // host keeps seeing the models after the array moves or grows.
    Outputs.mppModels = &CModel::mModels.mpData;
    Outputs.mpnModels = &CModel::mModels.mnUse;
    Outputs.mpTextures = gTextures;
    Outputs.mppEffectors = &gEffectors.mpData;
    Outputs.mpnEffectors = &gEffectors.mnUse;
    fHostTableWriteOutputs(pTable, Outputs);
}
