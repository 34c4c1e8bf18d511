// A world pack loaded whole, as the host asks for it: renderer slot 20 on
// the recording backend, the effector system up, and a lightmap manager
// that gives each uploaded page a texture; then every model freed.
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/FuzzRenderer.h"
#include "host/DriverLoader.h"

namespace
{
class CFuzzLight final : public CLight
{
public:
    explicit CFuzzLight(CTestRenderer* pRenderer) : mpRenderer(pRenderer) {}

    void mfUploadBlock(unsigned char* pRGBA) override
    {
        fFuzzTouch(pRGBA, 128 * 128 * 4);
        if (gNumLightmapTextures >= MAX_LIGHTSURFS)
            return;
        char szName[32];
        snprintf(szName, sizeof(szName), "$lightmap%d", gNumLightmapTextures);
        gLightmapTextures[gNumLightmapTextures++] = mpRenderer->mfLoadTexture(szName, 0x1003, 0);
    }
    void mfBeginBuild(void*) override { gNumLightmapTextures = 0; }
    void mfEndBuild() override {}
    int mfUpdateBlock(int, int, SSurfaceLightStyle*) override { return 0; }

private:
    CTestRenderer* mpRenderer;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    fFuzzWriteFile("worlds/fuzz.zlv", pData, nSize);
    CFuzzRenderer Renderer;
    CFuzzLight Light(&*Renderer);
    gLight = &Light;
    gEfManager.mfInit();
    fCallSlot<CModel*>(&*Renderer, 20, "fuzz.zlv", 1);
    CModel::mfClearAll();
    gLight = nullptr;
    for (STexPic*& pTex : gLightmapTextures)
        pTex = nullptr;
    return 0;
}
