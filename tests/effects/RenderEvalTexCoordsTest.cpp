// Texture-coordinate generators and modifiers on hand-checked vertices.
#include "tests/effects/RenderBufferTest.h"

namespace
{
struct SCoordCase
{
    SRBTexCoord mIn;
    SRBTexCoord mOut;
};

class RenderEvalTexCoords : public CRenderBufferTest
{
protected:
    // Runs a modifier over the inputs and checks each output.
    template <class TRun>
    void mfCheckMod(std::initializer_list<SCoordCase> Cases, TRun Run, float fTolerance = 1e-5f)
    {
        mfSetPlainVerts(static_cast<int>(Cases.size()));
        int i = 0;
        for (const SCoordCase& c : Cases)
            mOut[i++] = c.mIn;
        Run(mOut);
        i = 0;
        for (const SCoordCase& c : Cases)
        {
            EXPECT_NEAR(c.mOut.mfS, mOut[i].mfS, fTolerance) << "vertex " << i;
            EXPECT_NEAR(c.mOut.mfT, mOut[i].mfT, fTolerance) << "vertex " << i;
            ++i;
        }
    }

    SRBTexCoord mOut[TEST_MAX_VERTS] = {};
};
}  // namespace

TEST_F(RenderEvalTexCoords, EnvironmentReflectsTheEyeDirection)
{
    gViewOrigin[2] = 10.0f;
    mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0},     // eye straight above: R = +z
                {{0, 10, 10}, {0, 0, 1}, 0},   // eye along -y, at right angles: R = +y
                {{0, 0, 0}, {0, 1, 0}, 0}});   // d = 0: R = -D = (0, 0, -1)
    fTCGenEnvironment_C(mOut);
    const SRBTexCoord kExpected[] = {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(kExpected[i].mfS, mOut[i].mfS, 2e-3f) << i;
        EXPECT_NEAR(kExpected[i].mfT, mOut[i].mfT, 2e-3f) << i;
    }
}

TEST_F(RenderEvalTexCoords, SphereMapsFromTheModelViewAndTheObjectAxes)
{
    mfSetVerts({{{0, 0, 0}, {1, 0, 0}, 0}, {{0, 0, 0}, {0, 1, 0}, 0}});
    // Model-view: row-major, column 0 holds the eye x of each axis.
    float kSwap[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(gModelViewMatrix, kSwap, sizeof(kSwap));
    fTCGenSphereMap_C(mOut);
    EXPECT_FLOAT_EQ(0.5f, mOut[0].mfS);  // a = (0, 1, 0), b = (1, 0, 0)
    EXPECT_FLOAT_EQ(0.0f, mOut[0].mfT);
    EXPECT_FLOAT_EQ(1.0f, mOut[1].mfS);
    EXPECT_FLOAT_EQ(0.5f, mOut[1].mfT);

    fTCGenSphereMapEnvironment_C(mOut);  // no object: identity axes
    EXPECT_FLOAT_EQ(1.0f, mOut[0].mfS);
    EXPECT_FLOAT_EQ(0.5f, mOut[0].mfT);
    EXPECT_FLOAT_EQ(0.5f, mOut[1].mfS);
    EXPECT_FLOAT_EQ(1.0f, mOut[1].mfT);

    CCObject Object = {};
    const float kAxes[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    std::memcpy(Object.mAxes, kAxes, sizeof(kAxes));
    gRBCurObject = &Object;  // u = (0, -1, 0), w = (1, 0, 0)
    fTCGenSphereMapEnvironment_C(mOut);
    EXPECT_FLOAT_EQ(0.5f, mOut[0].mfS);
    EXPECT_FLOAT_EQ(1.0f, mOut[0].mfT);
    EXPECT_FLOAT_EQ(0.0f, mOut[1].mfS);
    EXPECT_FLOAT_EQ(0.5f, mOut[1].mfT);
}

TEST_F(RenderEvalTexCoords, TurbulenceUsesTheOldCoordinates)
{
    SWaveForm w = mfWave(EWF_None, 0.0f, 0.1f, 0.25f, 0.0f);
    const float fSin512 = gSinTable[512];  // 2/8 + 0.25 = half a period
    mfCheckMod({{{0, 0}, {0.1f, 0.1f}}, {{2, 0}, {2.1f, fSin512 * 0.1f}}},
               [&](SRBTexCoord* p) { fTCModTurbulence_C(p, &w); });
}

TEST_F(RenderEvalTexCoords, ScaleScrollAndConstScroll)
{
    mfCheckMod({{{1, 2}, {2, 6}}, {{-0.5f, 0}, {-1, 0}}},
               [](SRBTexCoord* p) { fTCModScale_C(p, 2.0f, 3.0f); });
    mfCheckMod({{{1, 2}, {1.5f, 1}}}, [](SRBTexCoord* p) { fTCModConstScroll_C(p, 0.5f, -1.0f); });
    gTime = 3.0f;  // 0.75 - 1 = -0.25; -1.5 - (-1) = -0.5
    mfCheckMod({{{1, 2}, {0.75f, 1.5f}}}, [](SRBTexCoord* p) { fTCModScroll_C(p, 0.25f, -0.5f); });
    gTime = 2.0f;  // whole turns: 0.5 - 1 = -0.5 only on the fractional one
    mfCheckMod({{{0, 0}, {-0.5f, 0}}}, [](SRBTexCoord* p) { fTCModScroll_C(p, 0.25f, 1.0f); });
}

TEST_F(RenderEvalTexCoords, RotateMirrorsAtTimeZeroAndTurnsByTheTable)
{
    // At time 0: (s, t) -> (1 - s, t + 1) with gSinTable[256] = 0.9999988.
    mfCheckMod({{{0.2f, 0.3f}, {0.8f, 1.3f}}, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
               [](SRBTexCoord* p) { fTCModRotate_C(p, 45.0f); }, 2e-6f);
    // k = 256: sin 1, cos ~0 -> s' = t + 1, t' = s.
    gTime = 1.0f;
    mfCheckMod({{{0.2f, 0.3f}, {1.3f, 0.2f}}},
               [](SRBTexCoord* p) { fTCModRotate_C(p, -90.01f); }, 5e-3f);
}

TEST_F(RenderEvalTexCoords, StretchAndTransform)
{
    SWaveForm w = mfWave(EWF_Sin, 2.0f, 0.0f, 0.0f, 0.0f);  // 2: half size about the centre
    mfCheckMod({{{1, 0}, {0.75f, 0.25f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}}},
               [&](SRBTexCoord* p) { fTCModStretch_C(p, &w); });
    SEfTCMod Mod = {};
    Mod.mVecU[1] = 1.0f;  // s' = t + 0.5, t' = s + 0.25
    Mod.mVecV[0] = 1.0f;
    Mod.mScale[0] = 0.5f;
    Mod.mScale[1] = 0.25f;
    mfCheckMod({{{0.2f, 0.3f}, {0.8f, 0.45f}}}, [&](SRBTexCoord* p) { fTCModTransform_C(p, &Mod); });
}
