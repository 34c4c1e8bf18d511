// The scene table drawn by Miraxel: over Mesa in the linux32 build, on
// Wine's opengl32 in the win32 build; pixels read through slot 44.
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"
#include "Core/ZipArchive.h"
#include "tests/scenes/SceneRunner.h"
#ifndef _WIN32
#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#endif

namespace
{
class CMiraxelScenes : public CSceneTest
{
protected:
    void mfPrepareHost() override
    {
#ifndef _WIN32
        fStandinWin32Reset();
        fStandinGLReset();
        fStandinFaultsReset();
#endif
        mfHost().mfSetInstance(reinterpret_cast<void*>(GetModuleHandleA(nullptr)));
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfHost().mfSetDriverName("Miraxel");
        mfVars().mfSet("vid_stencildepth", "8");
        gLastCloseArg = 0;
        gSavedNumTextures = 0;
    }

    void mfUnload() override
    {
        CTexProcedure::mfClearAll();
        gRenderer = nullptr;
        delete static_cast<CLightOGL*>(gLight);
        gLight = nullptr;
        CEffector::mfShutdown();
        GL_DeleteTextureRecords();
        gNumLightmapTextures = 0;
        gSavedNumTextures = 0;
        fCloseDataPack();
        gLastCloseArg = 0;
    }

    bool mfWarmsUp() override { return true; }
    uint32_t mfPlatformBit() override { return SCENE_UNCHECKED_ON_MIRAXEL; }
    // Mesa's code generator keeps, per context, what it builds for the
    // feedback drawing of a portal's screen rectangle.
    bool mfKeepsFirstFrameBlocks() override { return true; }
};

SCENE_TABLE_TESTS(CMiraxelScenes);
}  // namespace
