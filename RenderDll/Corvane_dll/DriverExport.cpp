// The library's one export: saves the host's table, makes the renderer and
// the lightmap manager, and hands the host the registries and the texture
// table.
#include <cstring>
#include <new>

#include "Core/ZipArchive.h"
#include "RenderDll/Common/Render/DriverExport.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

STexPic* gTextures[MAX_TEXTURES];
int gNumTextures;

namespace
{
// The host's block for the renderer: the object with room to spare.
constexpr int RENDERER_BLOCK_BYTES = 38640;
static_assert(sizeof(CRender3DD3D) <= RENDERER_BLOCK_BYTES, "the renderer outgrew its block");

void fDeleteLight()
{
    delete static_cast<CLightD3D*>(gLight);
    gLight = nullptr;
}

// The records outlive the renderer (a close keeps TEXF_KEEP textures).
void fDeleteTextureRecords()
{
    for (int i = MAX_TEXTURES - 1; i >= 0; --i)
    {
        fD3DDeleteTexPic(fD3DTex(gTextures[i]));
        gTextures[i] = nullptr;
    }
    gNumTextures = 0;
}

// At unload the library gives back what outlives the renderer.
struct SUnloadRelease
{
    ~SUnloadRelease()
    {
        fDeleteLight();
        fDeleteTextureRecords();
        // A video texture the host never deleted goes with the records.
        fD3DFreeVideoBuffer();
        fCloseDataPack();
    }
} gUnloadRelease;
}  // namespace

extern "C" RD_DRIVER_EXPORT CRender3D* PackageRenderConstructor(int a, int b,
                                                                SRenderHostTable* pTable)
{
    fExportBegin(pTable);

    gRenderer = nullptr;
    void* pMemory = gHost.mMemory->mfAlloc(RENDERER_BLOCK_BYTES, "new CRender3DD3D");
    if (pMemory)
    {
        std::memset(pMemory, 0, RENDERER_BLOCK_BYTES);
        gRenderer = ::new (pMemory) CRender3DD3D(a, b);
    }
    gRenderType = 3;

    // A manager of an earlier call is replaced, not left behind.
    fDeleteLight();
    gLight = new CLightD3D;

    fExportFinish(pTable);

    gSwapRB = 1;
    return gRenderer;
}
