// The library's one export: saves the host's table, makes the renderer and
// the lightmap manager, and hands the host the registries and the texture
// table.
#include <new>

#include "Core/ZipArchive.h"
#include "RenderDll/Common/Render/DriverExport.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

STexPic* gTextures[MAX_TEXTURES];
int gNumTextures;

namespace
{
// The renderer's block from global new: the object with room to spare.
constexpr size_t RENDERER_BLOCK_BYTES = 19728;
static_assert(sizeof(CRender3DOpenGL) <= RENDERER_BLOCK_BYTES, "the renderer outgrew its block");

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
        // The records outlive the renderer: a close keeps some textures.
        GL_DeleteTextureRecords();
        // A video texture the host never deleted goes with the records.
        fGLFreeVideoBuffer();
        fCloseDataPack();
    }
} gUnloadRelease;
}  // namespace

extern "C" RD_DRIVER_EXPORT CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable)
{
    fExportBegin(pTable);

    // Global new: the host allocator's "new" block, not cleared; null skips the constructor.
    void* pMemory = ::operator new(RENDERER_BLOCK_BYTES);
    gRenderer = pMemory ? ::new (pMemory) CRender3DOpenGL(a, b) : nullptr;
    gRenderType = 4;

    // A manager of an earlier call is replaced, not left behind.
    fDeleteLight();
    gLight = new CLightOGL;

    fExportFinish(pTable);

    gSwapRB = 0;
    return gRenderer;
}
