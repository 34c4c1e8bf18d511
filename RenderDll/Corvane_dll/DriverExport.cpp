// The library's one export: saves the host's table, makes the renderer and
// the lightmap manager, and hands the host the registries and the texture
// table.
#include <cstring>
#include <new>

#include "Core/HostTable.h"
#include "Core/ZipArchive.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

STexPic* gTextures[MAX_TEXTURES];
int gNumTextures;

namespace
{
bool gbSqrtTableBuilt;

void fDeleteLight()
{
    delete static_cast<CLightD3D*>(gLight);
    gLight = nullptr;
}

// At unload the library gives back what outlives the renderer.
struct SUnloadRelease
{
    ~SUnloadRelease()
    {
        fDeleteLight();
        fCloseDataPack();
    }
} gUnloadRelease;
}  // namespace

extern "C" RD_DRIVER_EXPORT CRender3D* PackageRenderConstructor(int a, int b,
                                                                SRenderHostTable* pTable)
{
    fHostTableSave(pTable);
    if (!gbSqrtTableBuilt)
    {
        BuildSqrtTable();
        gbSqrtTableBuilt = true;
    }
    fOpenDataPack("../Data");

    gRenderer = nullptr;
    void* pMemory = gHost.mMemory->mfAlloc(sizeof(CRender3DD3D), "new CRender3DD3D");
    if (pMemory)
    {
        std::memset(pMemory, 0, sizeof(CRender3DD3D));
        gRenderer = ::new (pMemory) CRender3DD3D(a, b);
    }
    gRenderType = 3;

    // A manager of an earlier call is replaced, not left behind.
    fDeleteLight();
    gLight = new CLightD3D;

    gTextures[0] = nullptr;
    gNumTextures = 0;

    SHostTableOutputs Outputs;
    Outputs.mpfModelIndexForName = &CModel::mfIndexForName;
    Outputs.mppModels = &CModel::mModels.mpData;
    Outputs.mpnModels = &CModel::mModels.mnUse;
    Outputs.mpTextures = gTextures;
    Outputs.mppEffectors = &gEffectors.mpData;
    Outputs.mpnEffectors = &gEffectors.mnUse;
    fHostTableWriteOutputs(pTable, Outputs);

    gSwapRB = 1;
    return gRenderer;
}
