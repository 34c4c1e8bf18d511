// Slot 82, the bump environment set-up of this driver alone, reached by its
// position in the renderer's table as the common code's callers reach it.
#include <gtest/gtest.h>

#include <cstring>

#include "host/DriverLoader.h"
#include "tests/corvane/D3DRenderFuncsTestFixture.h"

namespace
{
using D3DBumpSlotTest = CD3DRenderFuncsTest;
constexpr int SLOT_SETUP_BUMP_ENV = 82;
}  // namespace

TEST_F(D3DBumpSlotTest, SlotEightyTwoSetsUpAndRestoresTheBumpEnvironment)
{
    mpRenderer->mbBumpEnv = 1;
    r_UseBumpmap.mnValue = 1;
    SEfLayer& Layer = mfUseKind(0);
    mpEffector->mnBumpEval = 0;
    mpEffector->mfBumpScale = 0.5f;
    fStandinLog().mnStageStates[1][D3DTSS_BUMPENVLSCALE] = 0;

    EXPECT_EQ(fCallSlot<int>(mpRenderer, SLOT_SETUP_BUMP_ENV, 1, &Layer, mpEffector), 1);
    float fScale;
    std::memcpy(&fScale, &fStandinLog().mnStageStates[1][D3DTSS_BUMPENVLSCALE], sizeof fScale);
    EXPECT_EQ(fScale, 0.5f);
    EXPECT_EQ(fStandinLog().mnStageStates[2][D3DTSS_TEXCOORDINDEX], 1u);

    EXPECT_EQ(fCallSlot<int>(mpRenderer, SLOT_SETUP_BUMP_ENV, 0, &Layer, mpEffector), 1);
    EXPECT_EQ(fStandinLog().mnStageStates[1][D3DTSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(mpRenderer->mnCurStage, 0);
    r_UseBumpmap.mnValue = 0;
}
