// The library's one export: saves the host's table, makes the renderer and
// the lightmap manager, and hands the host the registries and the texture
// table.
#include "Core/HostTable.h"
#include "Core/ZipArchive.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

STexPic* gTextures[MAX_TEXTURES];
int gNumTextures;

namespace
{
bool gbSqrtTableBuilt;

void fDeleteLight()
{
    delete static_cast<CLightOGL*>(gLight);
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

extern "C" RD_DRIVER_EXPORT CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable)
{
    fHostTableSave(pTable);
    if (!gbSqrtTableBuilt)
    {
        BuildSqrtTable();
        gbSqrtTableBuilt = true;
    }
    fOpenDataPack("../Data");

    // Global new: the host allocator's "new" block, not cleared; null skips the constructor.
    gRenderer = new CRender3DOpenGL(a, b);
    gRenderType = 4;

    // A manager of an earlier call is replaced, not left behind.
    fDeleteLight();
    gLight = new CLightOGL;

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

    gSwapRB = 0;
    return gRenderer;
}
