// Colour and alpha generators on hand-checked vertices.
#include "tests/effects/RenderBufferTest.h"

namespace
{
// The generators are called directly on mOut, which starts out as 0xEE in all bytes. A byte that
// still reads 0xEE afterwards was left alone, which is how the tests tell colour writers from
// alpha writers.
class RenderEvalColors : public CRenderBufferTest
{
protected:
    void SetUp() override
    {
        CRenderBufferTest::SetUp();
        mfFill(SRBColor{{0xEE, 0xEE, 0xEE, 0xEE}});
    }
    void mfFill(SRBColor c)
    {
        for (SRBColor& r : mOut)
            r = c;
    }

    SRBColor mOut[TEST_MAX_VERTS] = {};
    CCObject mObject = {};
};

// Must stay equal to the fill in SetUp, since tests compare against it without filling mOut again.
constexpr SRBColor kUntouched = {{0xEE, 0xEE, 0xEE, 0xEE}};
}  // namespace

TEST_F(RenderEvalColors, LightingDiffuseAddsTheDirectedPartOnTheLitSide)
{
    // With the light along +z, the d of a vertex is simply the z of its normal.
    gDiffuseLightDir[2] = 1.0f;
    const float kDirected[3] = {100, 200, 50};
    // The fraction in 10.7 shows where rounding happens: vertex 0 gets 10.7 + 100 = 110.7, stored
    // as 110, and vertex 1 gets 10.7 + 50 = 60.7, stored as 60. The other channels show the limit,
    // as in 250 + 50 = 300, stored as 255.
    const float kAmbient[3] = {10.7f, 100, 250};
    std::memcpy(gDirectedColor, kDirected, sizeof(kDirected));
    std::memcpy(gAmbientColor, kAmbient, sizeof(kAmbient));
    // Differs from gAmbientColor on purpose of the check: an unlit vertex must show 1, 2, 3 and
    // not 10, 100, 250. Its alpha 9 must not come through, as 255 is expected.
    gAmbientPacked = SRBColor{{1, 2, 3, 9}};
    mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0},      // d = 1
                {{0, 0, 0}, {0, 0, 0.5f}, 0},   // d = 0.5
                {{0, 0, 0}, {1, 0, 0}, 0},      // d = 0: ambient only, truncated
                {{0, 0, 0}, {0, 0, -1}, 0}});   // unlit: the packed ambient
    fRGBGenLightingDiffuse_C(mOut);
    EXPECT_EQ((SRBColor{{110, 255, 255, 255}}), mOut[0]);
    EXPECT_EQ((SRBColor{{60, 200, 255, 255}}), mOut[1]);
    EXPECT_EQ((SRBColor{{10, 100, 250, 255}}), mOut[2]);
    EXPECT_EQ((SRBColor{{1, 2, 3, 255}}), mOut[3]);
}

TEST_F(RenderEvalColors, ObjectColoursFollowTheChannelOrder)
{
    mfSetPlainVerts(2);
    fRGBGenObject_C(mOut);  // no object: nothing written
    fRGBGenOneMinusObject_C(mOut);
    fAlphaGenObject_C(mOut);
    fAlphaGenOneMinusObject_C(mOut);
    EXPECT_EQ(kUntouched, mOut[0]);

    const uint8_t kColor[4] = {10, 20, 30, 40};
    std::memcpy(mObject.mColor, kColor, 4);
    gRBCurObject = &mObject;
    // A set gSwapRB exchanges bytes 0 and 2 and leaves alpha in place. The inverse is taken per
    // channel, so 10 gives 255 - 10 = 245, and alpha 40 gives 215.
    struct SCase
    {
        int mnSwap;
        SRBColor mObject, mOneMinus;
    } const kCases[] = {{0, {{10, 20, 30, 40}}, {{245, 235, 225, 215}}},
                        {1, {{30, 20, 10, 40}}, {{225, 235, 245, 215}}}};
    for (const SCase& c : kCases)
    {
        gSwapRB = c.mnSwap;
        fRGBGenObject_C(mOut);
        EXPECT_EQ(c.mObject, mOut[1]);
        fRGBGenOneMinusObject_C(mOut);
        EXPECT_EQ(c.mOneMinus, mOut[1]);
    }
    // The colour generators above have overwritten mOut, so it is filled again to prove that the
    // alpha generators write byte 3 alone.
    mfFill(kUntouched);
    fAlphaGenObject_C(mOut);
    EXPECT_EQ((SRBColor{{0xEE, 0xEE, 0xEE, 40}}), mOut[1]);
    fAlphaGenOneMinusObject_C(mOut);
    EXPECT_EQ((SRBColor{{0xEE, 0xEE, 0xEE, 215}}), mOut[1]);
}

TEST_F(RenderEvalColors, WaveColoursAndAlphasAreLimited)
{
    mfSetPlainVerts(2);
    struct SCase
    {
        float mfLevel, mfScale;
        uint8_t mnGrey, mnAlpha;
    } const kCases[] = {{2.0f, 0.5f, 255, 255},  // 2.0 x 0.5 = 1.0
                        {0.5f, 1.0f, 127, 127},
                        {0.5f, 0.5f, 63, 127},   // the light scale only on colours
                        {-1.0f, 1.0f, 0, 0},
                        {4.0f, 1.0f, 255, 255}};
    for (const SCase& c : kCases)
    {
        // Zero amplitude reduces the wave to its level, which makes the result independent of time
        // and table. Level 0.5 gives 127.5, stored as 127; with light scale 0.5 the grey becomes
        // 63.75, stored as 63, while alpha stays 127.
        SWaveForm w = mfWave(EWF_Sin, c.mfLevel, 0.0f, 0.0f, 0.0f);
        mpRenderer->mLightScale = c.mfScale;
        fRGBGenWave_C(mOut, &w);
        EXPECT_EQ((SRBColor{{c.mnGrey, c.mnGrey, c.mnGrey, 255}}), mOut[1]) << c.mfLevel;
        fAlphaGenWave_C(mOut, &w);
        EXPECT_EQ(c.mnAlpha, mOut[1].mC[3]) << c.mfLevel;
    }
}

TEST_F(RenderEvalColors, SpecularAlphaFromTheTableAndAbove)
{
    gSpecularLightDir[2] = 1.0f;
    gViewOrigin[0] = 1.7320508f;  // eye 60 degrees off the reflection: p = 0.5
    // The eye vector (1.732, 0, 1) has length 2, so its z is 0.5 after normalising. The reflection
    // is 2(N.L)N - L: normal (0, 0, 2) gives 2 x 2 x 2 - 1 = 7 along z, hence p = 7 x 0.5 = 3.5.
    gViewOrigin[2] = 1.0f;
    mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0},
                {{0, 0, 0}, {1, 0, 0}, 0},     // R = -z: p < 0
                {{0, 0, 0}, {0, 0, 2}, 0}});   // R = 7z: p = 3.5 > 1, pow
    fAlphaGenSpecular_C(mOut);
    EXPECT_EQ(63, mOut[0].mC[3]);  // 255 x 0.25 (r_Shininess 2)
    EXPECT_EQ(0, mOut[1].mC[3]);
    EXPECT_EQ(255, mOut[2].mC[3]);
    EXPECT_EQ(0xEE, mOut[0].mC[0]);  // colours untouched
}

TEST_F(RenderEvalColors, DynamicSpecularAddsEachLightInRange)
{
    gViewOrigin[2] = 10.0f;
    gSpecularLightDir[2] = 1.0f;
    // Vertex 1 lies 54 below the first two lights, so its q of 2916 is far beyond 100.
    mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0}, {{0, 0, -50}, {0, 0, 1}, 0}});
    SDynLight Lights[3] = {};
    Lights[0].mObjOrigin[2] = 4.0f;  // q = 16 <= 100: a = 0.84
    // The radius is compared with the squared distance as it stands, without being squared: 1 - 16
    // / 100 = 0.84. That is also why Lights[2], only 50 away, is out of range.
    Lights[0].mfRadius = 100.0f;
    Lights[1].mObjOrigin[2] = 4.0f;  // no range: nothing
    Lights[2].mObjOrigin[0] = 50.0f;  // q = 2500 > 100 for vertex 0
    Lights[2].mfRadius = 100.0f;
    for (int i = 0; i < 3; ++i)
        gViewLights[i] = &Lights[i];
    gNumActiveDLights = 3;

    gViewDef.mnFlags = VDF_NOSPECULARALPHA;  // the base specular term is off
    fAlphaGenDynSpecular_C(mOut);
    // 1.0 x 0.84 x 255 = 214, less the fast inverse root's error.
    EXPECT_NEAR(214, mOut[0].mC[3], 3);
    EXPECT_EQ(0, mOut[1].mC[3]);  // out of every light's range

    gViewDef.mnFlags = 0;
    fAlphaGenDynSpecular_C(mOut);
    EXPECT_EQ(255, mOut[0].mC[3]);  // 254 + 214, limited
    // No light reaches this vertex, so what is left is the base specular term with the eye
    // straight above.
    EXPECT_NEAR(254, mOut[1].mC[3], 3);
}

TEST_F(RenderEvalColors, VertDecayFadesBelowTheHighestVertex)
{
    mfSetVerts({{{0, 0, 100}, {0, 0, 1}, 0},
                {{0, 0, 68}, {0, 0, 1}, 0},
                {{0, 0, 36}, {0, 0, 1}, 0},
                {{0, 0, -300}, {0, 0, 1}, 0}});
    // The fade runs from 255 to 0 over 64 units below the top. At 68 the drop is 32, half the
    // height, so 127.5 is stored as 127; from a drop of 64 on, the end value holds.
    fAlphaGenVertDecay_C(mOut, 255, 0, 64);
    const uint8_t kExpected[] = {255, 127, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kExpected[i], mOut[i].mC[3]) << i;
    fAlphaGenVertDecay_C(mOut, 200, 50, 0);  // no height: full at the top only
    const uint8_t kSharp[] = {200, 50, 50, 50};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kSharp[i], mOut[i].mC[3]) << i;
    mfFill(kUntouched);
    // Takes the same arguments as the decay generator but must leave the output as it was.
    EmptyFunc(mOut, 255, 0, 64);
    EXPECT_EQ(kUntouched, mOut[0]);
}

TEST_F(RenderEvalColors, DiffuseSpecularWritesOnlyTheColours)
{
    gViewOrigin[2] = 10.0f;
    gSpecularLightDir[2] = 1.0f;
    mfSetVerts({{{0, 0, 0}, {0, 0, 1}, 0}, {{0, 0, 0}, {1, 0, 0}, 0}});
    // gDiffuseLightDir is still zero here, so the brightness expected of vertex 0 comes from the
    // specular direction.
    fEvalLightingDiffuseSpecular_C(mOut);
    // p = 1 less the fast inverse root's error: p^4 x 255 close to 255.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(255, mOut[0].mC[c], 3);
    EXPECT_EQ(mOut[0].mC[0], mOut[0].mC[2]);
    EXPECT_EQ(0xEE, mOut[0].mC[3]);
    EXPECT_EQ((SRBColor{{0, 0, 0, 0xEE}}), mOut[1]);  // p < 0
}
