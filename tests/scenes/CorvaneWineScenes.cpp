// The scene table drawn by Corvane on Wine's Direct3D 7; pixels read
// through slot 44.
#include <windows.h>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/corvane/CorvaneGlobals.h"
#include "tests/scenes/SceneRunner.h"

namespace
{
// Supplies the scene table with the host settings, point mask and teardown this platform needs;
// the points themselves are read by the base class.
class CCorvaneWineScenes : public CSceneTest
{
protected:
    void mfPrepareHost() override
    {
        mfHost().mfSetInstance(GetModuleHandleA(nullptr));
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfHost().mfSetDriverName("Corvane.primary");
        gLastCloseArg = 0;
    }

    uint32_t mfPlatformBit() override { return SCENE_UNCHECKED_ON_WINE_D3D | SCENE_UNCHECKED_ON_CORVANE; }

    void mfUnload() override
    {
        // These globals outlive a scene, so they are put back for the next one in the same
        // process.
        gRenderer = nullptr;
        fFreeCorvaneGlobals();
        gLastCloseArg = 0;
    }
};

SCENE_TABLE_TESTS(CCorvaneWineScenes);
}  // namespace
