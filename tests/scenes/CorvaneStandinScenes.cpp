// The scene table drawn by Corvane on the linux32 stand-in, which does not
// rasterise: each point's colour is what the calls the device recorded in
// the frame give there (StandinPointEval.h). A replayed call the replay does
// not model fails the point.
#include <StandinDDraw.h>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/corvane/CorvaneGlobals.h"
#include "tests/scenes/SceneRunner.h"
#include "tests/scenes/StandinPointEval.h"

namespace
{
class CCorvaneStandinScenes : public CSceneTest
{
protected:
    void mfPrepareHost() override
    {
        fStandinReset();
        static int gInstance;
        mfHost().mfSetInstance(&gInstance);
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfHost().mfSetDriverName("Corvane");
        gLastCloseArg = 0;
    }

    void mfUnload() override
    {
        gRenderer = nullptr;
        fFreeCorvaneGlobals();
        gLastCloseArg = 0;
        EXPECT_EQ(fStandinLiveObjects(), 0);
        EXPECT_EQ(fStandinComInitCount(), 0);
        EXPECT_EQ(fStandinModuleRefs("ddraw"), 0);
    }

    void mfFrameLocked() override
    {
        mStart = fStandinStateNow();
        fStandinClearLog();
    }

    // The whole frame's calls, the 2D flushed by the unlock among them.
    bool mfReadsAfterUnlock(bool) override { return true; }
    uint32_t mfPlatformBit() override { return SCENE_UNCHECKED_ON_CORVANE; }

    std::vector<uint32_t> mfReadPoints(const SSceneShot& Shot, std::vector<std::string>* pNotes) override
    {
        std::vector<uint32_t> Colors;
        for (const SScenePoint& Point : Shot.mPoints)
        {
            const SStandinPixel Pixel = fStandinPixel(mStart, fStandinLog(), Point.x, Point.y);
            EXPECT_EQ(Pixel.mError, "") << Point.mszWhat;
            Colors.push_back(Pixel.mnColor);
            pNotes->push_back(": draws" + Pixel.mTrace);
        }
        return Colors;
    }

    SStandinState mStart;
};

SCENE_TABLE_TESTS(CCorvaneStandinScenes);
}  // namespace
