// Per-vertex fog, the generated fog layers' colours and fog modulation.
#include "tests/effects/RenderBufferTest.h"

namespace
{
// Holds one fog volume that gRBCurFog points to, so a test changes the fog by writing to Fog. With
// a distance scale of 0.001, a vertex 20 above the plane has a depth of 0.02.
class RenderEvalFog : public CRenderBufferTest
{
protected:
    void SetUp() override
    {
        CRenderBufferTest::SetUp();
        Fog.mnBrush = 1;
        Fog.mPlaneNormal[2] = 1.0f;  // visible side: the plane z = 0
        Fog.mfDistScale = 0.001f;
        gRBCurFog = &Fog;
    }

    SWorldFog Fog = {};
    SRBColor mOut[TEST_MAX_VERTS] = {};
};
}  // namespace

TEST_F(RenderEvalFog, DepthAndDistanceFromTheEyeSide)
{
    struct SCase
    {
        float mfEyeZ;
        float mfOrigin[3];
        float mfVertZ;
        float mfFog;
    } const kCases[] = {
        // Eye inside (e >= 0): (depth + e) x dist / 2 = (0.02 + 0.01) x 10 / 2.
        {10.0f, {0, 0, 0}, 20.0f, 0.15f},
        // Eye outside (e < 0): depth^2 / (depth - e) x dist / 2 = 0.0004 / 0.03 x 30 / 2.
        {-10.0f, {0, 0, 0}, 20.0f, 0.2f},
        {10.0f, {0, 0, 0}, -5.0f, 0.0f},       // behind the plane
        {-10.0f, {0, 0, 0}, 1000.0f, 1.0f},    // limited to 1
        // Object at z 5: the plane moves to z -5 in object space; (0.02 + 0.015) x 5 / 2.
        {10.0f, {0, 0, 5}, 15.0f, 0.0875f},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mfEyeZ << " " << c.mfVertZ);
        gViewOrigin[2] = c.mfEyeZ;
        // Only the plane moves with the object; the eye is used as given. For the object at z 5, e
        // is (10 + 5) x 0.001 = 0.015 and the distance is 15 - 10 = 5.
        std::memcpy(gObjOrigin, c.mfOrigin, sizeof(gObjOrigin));
        mfSetVerts({{{0, 0, c.mfVertZ}, {0, 0, 1}, 0}});
        fCalcFog_C();
        EXPECT_NEAR(c.mfFog, gRBFog[0], 1e-4f);
    }
}

// With these axes the world normal (0, 0, 1) becomes object x. The first vertex then has depth
// 0.02 at distance 10, giving 0.15; the second has depth 0 at distance sqrt(10^2 + 20^2) =
// 22.36068.
TEST_F(RenderEvalFog, ObjectAxesCarryThePlane)
{
    const float kAxes[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};  // object x is world z
    std::memcpy(gObjAxes, kAxes, sizeof(kAxes));
    gViewOrigin[0] = 10.0f;
    mfSetVerts({{{20, 0, 0}, {0, 0, 1}, 0}, {{0, 0, 20}, {0, 0, 1}, 0}});
    fCalcFog_C();
    EXPECT_NEAR(0.15f, gRBFog[0], 1e-4f);
    EXPECT_NEAR(0.01f * 22.36068f * 0.5f, gRBFog[1], 1e-4f);  // on the plane: (0 + e) x dist / 2
}

// fCalcFog_C writes the new scale into the volume itself, over the one from SetUp. Level 3 gives
// 1/3 on axis 0 and 2/9 on axis 1; level 0.5 gives 1, not 2, so the scale does not grow past 1
// here.
TEST_F(RenderEvalFog, WaveRewritesTheDistanceScale)
{
    struct SCase
    {
        float mfLevel;
        int mnAxis;
        float mfScale;
    } const kCases[] = {{3.0f, 0, 1.0f / 3.0f}, {3.0f, 1, 2.0f / 9.0f}, {0.5f, 0, 1.0f}};
    mfSetPlainVerts(1);
    for (const SCase& c : kCases)
    {
        Fog.mFogWave = mfWave(EWF_Sin, c.mfLevel, 0.0f, 0.0f, 0.0f);
        Fog.mnFogAxis = c.mnAxis;
        fCalcFog_C();
        EXPECT_NEAR(c.mfScale, Fog.mfDistScale, 1e-6f);
    }
}

TEST_F(RenderEvalFog, FogLayerColours)
{
    const uint8_t kColor[4] = {10, 20, 30, 255};
    std::memcpy(Fog.mColor, kColor, 4);
    Fog.mFogColor[0] = 1.0f;
    Fog.mFogColor[1] = 0.5f;
    mfSetPlainVerts(2);
    // Fog is set by hand, without fCalcFog_C, to show the truncation: 0.5 x 255 = 127.5 gives 127,
    // 0.25 x 255 = 63.75 gives 63, and 0.75 x 255 = 191.25 gives 191.
    gRBFog[0] = 0.5f;
    gRBFog[1] = 0.25f;
    fEvalFogColorAlpha_C(mOut);
    EXPECT_EQ((SRBColor{{10, 20, 30, 127}}), mOut[0]);
    EXPECT_EQ((SRBColor{{10, 20, 30, 63}}), mOut[1]);
    fEvalColorFromFog_C(mOut);
    // Blue is 0 because mFogColor[2] was left at zero.
    EXPECT_EQ((SRBColor{{127, 63, 0, 255}}), mOut[0]);
    fEvalGreyOneMinusFog_C(mOut);
    EXPECT_EQ((SRBColor{{191, 191, 191, 255}}), mOut[1]);

    gRBCurFog = nullptr;  // no volume: the fog colour functions write nothing
    mOut[0] = SRBColor{{1, 2, 3, 4}};
    fEvalFogColorAlpha_C(mOut);
    fEvalColorFromFog_C(mOut);
    fCalcFog_C();
    EXPECT_EQ((SRBColor{{1, 2, 3, 4}}), mOut[0]);
}

// Each channel a function covers is scaled by 1 - fog: at 0.5, 200 becomes 100 and alpha 80
// becomes 40, while at 0 the colour stays whole. The channels it does not cover must keep their
// input.
TEST_F(RenderEvalFog, ModulationKeepsTheClearPart)
{
    struct SCase
    {
        void (*mpfModulate)(SRBColor*);
        SRBColor mExpected;
    } const kCases[] = {{fModulateColorsByFog_C, {{100, 50, 25, 80}}},
                        {fModulateAlphasByFog_C, {{200, 100, 50, 40}}},
                        {fModulateRGBAsByFog_C, {{100, 50, 25, 40}}}};
    mfSetPlainVerts(2);
    gRBFog[0] = 0.5f;
    gRBFog[1] = 0.0f;
    for (const SCase& c : kCases)
    {
        // The functions work in place, so both colours are set again for each case.
        mOut[0] = mOut[1] = SRBColor{{200, 100, 50, 80}};
        c.mpfModulate(mOut);
        EXPECT_EQ(c.mExpected, mOut[0]);
        EXPECT_EQ((SRBColor{{200, 100, 50, 80}}), mOut[1]);
    }
}
