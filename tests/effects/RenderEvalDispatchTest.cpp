// The dispatchers call the right slots of gRBFuncs with the layer's, stage's
// and deform's parameters, and fill what they compute themselves.
#include <vector>

#include "host/HostMalloc.h"
#include "tests/effects/RenderBufferTest.h"

namespace
{
// What one recorder saw. Fields that a slot's signature has no value for stay null or zero.
// Pointers are kept as addresses, so tests can check that the dispatcher passed the layer's own
// wave or modifier and not a copy.
struct SSlotCall
{
    int mnSlot;
    const void* mpOut;    // output array
    const void* mpParam;  // wave, modifier or deform
    float mfA, mfB;
    int mnC;
};

// Global because the recorders are plain functions without a context argument. The order of the
// entries is the order of the calls.
THostVector<SSlotCall> gSlotCalls;

// A recorder cannot see through which table entry it was reached, so the slot number is built in
// as N. This and the following templates differ only in the signature they stand in for; none of
// them writes to the output.
template <int N>
void fRecTexGen(SRBTexCoord* p) { gSlotCalls.push_back({N, p, nullptr, 0, 0, 0}); }
template <int N>
void fRecTexWave(SRBTexCoord* p, SWaveForm* w) { gSlotCalls.push_back({N, p, w, 0, 0, 0}); }
template <int N>
void fRecTexPair(SRBTexCoord* p, float a, float b) { gSlotCalls.push_back({N, p, nullptr, a, b, 0}); }
template <int N>
void fRecTexRotate(SRBTexCoord* p, float a) { gSlotCalls.push_back({N, p, nullptr, a, 0, 0}); }
template <int N>
void fRecTexTransform(SRBTexCoord* p, SEfTCMod* m) { gSlotCalls.push_back({N, p, m, 0, 0, 0}); }
template <int N>
void fRecColors(SRBColor* p) { gSlotCalls.push_back({N, p, nullptr, 0, 0, 0}); }
template <int N>
void fRecColorsWave(SRBColor* p, SWaveForm* w) { gSlotCalls.push_back({N, p, w, 0, 0, 0}); }
// The two decay limits go into the float fields shared with the pair recorders, which hold small
// integers exactly. The height stays an integer in mnC.
template <int N>
void fRecColorsDecay(SRBColor* p, int a, int b, int h)
{
    gSlotCalls.push_back({N, p, nullptr, float(a), float(b), h});
}
template <int N>
void fRecFog() { gSlotCalls.push_back({N, nullptr, nullptr, 0, 0, 0}); }
template <int N>
void fRecDeform(SEfDeform* d) { gSlotCalls.push_back({N, nullptr, d, 0, 0, 0}); }

// The table holds one common pointer type. Calling through it is defined only after a cast back to
// the function's real type, so a recorder's signature must match the one the dispatcher uses for
// that slot.
template <class TFunc>
TfRBFunc fAs(TFunc p) { return reinterpret_cast<TfRBFunc>(p); }

// The entry at index i must carry template argument i, because SetUp copies the table index by
// index. A new slot needs its recorder at the same place here.
const TfRBFunc kRecorders[NUM_RB_FUNCS] = {
    fAs(fRecTexGen<0>),        fAs(fRecTexGen<1>),        fAs(fRecTexGen<2>),
    fAs(fRecTexWave<3>),       fAs(fRecTexRotate<4>),     fAs(fRecTexPair<5>),
    fAs(fRecTexPair<6>),       fAs(fRecTexPair<7>),       fAs(fRecTexWave<8>),
    fAs(fRecTexTransform<9>),  fAs(fRecColors<10>),       fAs(fRecColors<11>),
    fAs(fRecColors<12>),       fAs(fRecColors<13>),       fAs(fRecColorsWave<14>),
    fAs(fRecColorsDecay<15>),  fAs(fRecColorsDecay<16>),  fAs(fRecFog<17>),
    fAs(fRecColors<18>),       fAs(fRecColors<19>),       fAs(fRecColors<20>),
    fAs(fRecColors<21>),       fAs(fRecColors<22>),       fAs(fRecColors<23>),
    fAs(fRecColors<24>),       fAs(fRecColors<25>),       fAs(fRecColorsWave<26>),
    fAs(fRecColors<27>),       fAs(fRecDeform<28>),       fAs(fRecDeform<29>),
    fAs(fRecDeform<30>),       fAs(fRecDeform<31>),       fAs(fRecColors<32>),
    fAs(fRecColors<33>),       fAs(fRecColors<34>),
};

// Reduces the record to slot numbers in call order, so one comparison checks which functions ran,
// how often and in what order.
std::vector<int> fSlots()
{
    std::vector<int> Slots;
    for (const SSlotCall& c : gSlotCalls)
        Slots.push_back(c.mnSlot);
    return Slots;
}

// Replaces the whole function table by recorders, then drives the renderer's mfRB_Eval methods. A
// test reads gSlotCalls for the work that was passed on, and the gRB output arrays for the work
// the dispatcher did itself. Since the recorders write nothing, the two cannot be confused.
class RenderEvalDispatch : public CRenderBufferTest
{
protected:
    void SetUp() override
    {
        CRenderBufferTest::SetUp();
        // Comes after the base SetUp, so nothing done there can replace the recorders.
        for (int i = 0; i < NUM_RB_FUNCS; ++i)
            gRBFuncs[i] = kRecorders[i];
        gSlotCalls.clear();
        mfSetPlainVerts(3);
        Layer.mnInUse = 1;
    }
    void TearDown() override
    {
        // Assigning an empty vector gives the storage back, where clear() would keep the capacity.
        // It has to happen before the base TearDown closes down the host side of the test.
        gSlotCalls = THostVector<SSlotCall>();
        CRenderBufferTest::TearDown();
    }

    // Fills as many colours as there are vertices, so gRBNumVerts must be set first. The pattern
    // in use has four equal bytes, which makes it independent of byte order.
    void mfFillOut(uint32_t nPattern)
    {
        for (int i = 0; i < gRBNumVerts; ++i)
            std::memcpy(&gRBOutColors[i], &nPattern, 4);
    }
    static SRBColor mfOut(int i) { return gRBOutColors[i]; }

    // Zeroed for each test, so a test sets just the fields that matter to it.
    SEfLayer Layer = {};
    STexPic Texture = {};
};

}  // namespace

TEST_F(RenderEvalDispatch, DeformsInOrderWithUnknownTypesReported)
{
    // Index 1 holds an unknown type in the middle of the list, to show that it is reported and
    // passed over. The bulge at index 4 lies beyond the count of 4, so its slot 29 must not turn
    // up.
    const int kTypes[] = {EDEF_Squeeze, 7, EDEF_Wave, EDEF_FromCenter, EDEF_Bulge};
    for (int i = 0; i < MAX_DEFORMSTAGES; ++i)
        mpEffector->mDeforms[i].mnType = kTypes[i];
    mpEffector->mnNumDeforms = 4;
    mpRenderer->mfRB_EvalDeforms();
    EXPECT_EQ((std::vector<int>{30, 28, 31}), fSlots());
    EXPECT_EQ(&mpEffector->mDeforms[0], gSlotCalls[0].mpParam);
    // The third call belongs to the fourth deform: the skipped entry must not shift the parameters
    // of those after it.
    EXPECT_EQ(&mpEffector->mDeforms[3], gSlotCalls[2].mpParam);
    EXPECT_TRUE(mfFatalContains("Unknown deform type 7 in Effector 'test/effector'\n"));
}

TEST_F(RenderEvalDispatch, FogOnlyForTheWorkingLayersAndZeroWithNoFog)
{
    mpRenderer->mfRB_EvalFog();  // the effector's own layers: no fog volume
    EXPECT_TRUE(gSlotCalls.empty());
    // The fog volume is evaluated once the current layers are the working array gRBLayers.
    gRBLayerArray = gRBLayers;
    mpRenderer->mfRB_EvalFog();
    EXPECT_EQ((std::vector<int>{17}), fSlots());
    gSlotCalls.clear();
    // With fog switched off, the dispatcher must clear the fog values itself and call no slot. The
    // 0.5 written below makes sure the zeros are new.
    r_NoFog.mnValue = 1;
    for (int i = 0; i < 3; ++i)
        gRBFog[i] = 0.5f;
    mpRenderer->mfRB_EvalFog();
    EXPECT_TRUE(gSlotCalls.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0.0f, gRBFog[i]);
}

TEST_F(RenderEvalDispatch, TexCoordSourcesPerStage)
{
    // The slot is the one expected for the source, or -1 where the dispatcher copies, zeroes or
    // reports by itself. Source 6 is the invalid one.
    struct SCase
    {
        int mnSource;
        int mnSlot;  // -1: filled by the dispatcher
    } const kCases[] = {{ETC_None, -1},        {ETC_Lightmap, -1},  {ETC_Texture, -1},
                        {ETC_Environment, 0},  {ETC_SphereMap, 1},  {ETC_SphereMapEnvironment, 2},
                        {6, -1}};
    for (int i = 0; i < 3; ++i)
    {
        // The two input sets differ in the sign of s and in the range of t, so taking the wrong
        // set shows up at once.
        gRBTexCoords0[i] = SRBTexCoord{float(i), 10.0f + i};
        gRBTexCoords1[i] = SRBTexCoord{-float(i), 20.0f + i};
    }
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.mnSource);
        gSlotCalls.clear();
        // Messages of earlier rounds are dropped, so the error looked for below comes from this
        // round.
        mfConsole().mfClear();
        for (int k = 0; k < RB_NUM_STAGES; ++k)
            for (int i = 0; i < 3; ++i)
                gRBOutTexCoords[k][i] = SRBTexCoord{99.0f, 99.0f};
        // Stage 1 is the one stage with a texture. Stage 0 before it is empty, which shows that an
        // empty stage is skipped and does not end the loop.
        Layer.mStages[1].mpTexture = &Texture;
        Layer.mStages[1].meTCSource = static_cast<eEvalTC>(c.mnSource);
        mpRenderer->mfRB_EvalTexCoords(&Layer);
        // Stages without a texture are skipped.
        EXPECT_EQ(99.0f, gRBOutTexCoords[0][0].mfS);
        EXPECT_EQ(99.0f, gRBOutTexCoords[2][0].mfS);
        const SRBTexCoord* pOut = gRBOutTexCoords[1];
        if (c.mnSlot >= 0)
        {
            ASSERT_EQ((std::vector<int>{c.mnSlot}), fSlots());
            EXPECT_EQ(pOut, gSlotCalls[0].mpOut);
            continue;
        }
        EXPECT_TRUE(gSlotCalls.empty());
        if (c.mnSource == 6)
        {
            EXPECT_TRUE(mfFatalContains("ERROR: invalid eEvalTC '6' specified for Effector\n"));
            continue;
        }
        // The lightmap source reads the second coordinate set, while the plain texture source
        // reads the first. ETC_None expects zeros instead of the 99 filled in above.
        const SRBTexCoord* pIn = c.mnSource == ETC_Lightmap ? gRBTexCoords1 : gRBTexCoords0;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.mnSource == ETC_None ? 0.0f : pIn[i].mfS, pOut[i].mfS);
            EXPECT_EQ(c.mnSource == ETC_None ? 0.0f : pIn[i].mfT, pOut[i].mfT);
        }
    }
}

TEST_F(RenderEvalDispatch, TexModsInOrderUntilAnEmptySlot)
{
    // Stage 2 is used so that the output address checked below is not simply the start of the
    // array.
    SEfTexture& rStage = Layer.mStages[2];
    rStage.mpTexture = &Texture;
    rStage.meTCSource = ETC_Texture;
    SEfTCMod* m = rStage.mTCMods;
    m[0].mnType = ETCM_Scroll;
    m[0].mScroll[0] = 0.5f;
    m[0].mScroll[1] = -2.0f;
    m[1].mnType = 12;  // unknown: reported, the list goes on
    m[2].mnType = ETCM_Rotate;
    m[2].mfAngle = 45.0f;
    m[3].mnType = ETCM_Transform;
    mpRenderer->mfRB_EvalTexCoords(&Layer);
    // Scroll, rotate and transform arrive in list order. The unknown entry between them leaves no
    // call and does not stop the list.
    EXPECT_EQ((std::vector<int>{6, 4, 9}), fSlots());
    EXPECT_EQ(0.5f, gSlotCalls[0].mfA);
    EXPECT_EQ(-2.0f, gSlotCalls[0].mfB);
    EXPECT_EQ(45.0f, gSlotCalls[1].mfA);
    // The transform receives the whole modifier, whereas scroll and rotate receive their values
    // unpacked.
    EXPECT_EQ(&m[3], gSlotCalls[2].mpParam);
    EXPECT_EQ(gRBOutTexCoords[2], gSlotCalls[2].mpOut);
    EXPECT_TRUE(mfFatalContains("ERROR: unknown TexMod '12' in Effector 'test/effector'\n"));

    // The other modifiers with their parameters; an empty slot ends the list.
    struct SCase
    {
        int mnType, mnSlot;
    } const kCases[] = {{ETCM_Turbulence, 3}, {ETCM_ConstScroll, 7}, {ETCM_Scale, 5},
                        {ETCM_Stretch, 8}};
    for (const SCase& c : kCases)
    {
        gSlotCalls.clear();
        // Resets the first entry alone. m[2] and m[3] still hold the rotate and transform from
        // above, so the single call expected below also proves that the empty m[1] ends the list.
        m[0] = SEfTCMod{};
        m[0].mnType = c.mnType;
        // Four different values tell scale from scroll and the first component from the second.
        m[0].mScale[0] = 3.0f;
        m[0].mScale[1] = 4.0f;
        m[0].mScroll[0] = 5.0f;
        m[0].mScroll[1] = 6.0f;
        m[1].mnType = ETCM_None;
        mpRenderer->mfRB_EvalTexCoords(&Layer);
        ASSERT_EQ((std::vector<int>{c.mnSlot}), fSlots());
        const SSlotCall& rCall = gSlotCalls[0];
        if (c.mnType == ETCM_Scale)
            EXPECT_EQ(3.0f, rCall.mfA);
        else if (c.mnType == ETCM_ConstScroll)
            EXPECT_EQ(6.0f, rCall.mfB);
        else
            EXPECT_EQ(&m[0].mWave, rCall.mpParam);
    }
}

TEST_F(RenderEvalDispatch, RgbGenCodesReachTheirSlots)
{
    struct SCase
    {
        // Codes 7, 8 and 9 lead to slots 21, 23 and 22, so the slot cannot be worked out from the
        // code by adding an offset.
        int mnRgbGen, mnSlot;
    } const kCases[] = {{ERGB_Object, 24}, {ERGB_OneMinusObject, 25}, {ERGB_Wave, 26},
                        {ERGB_LightingDiffuse, 18}, {7, 21}, {8, 23}, {9, 22},
                        {ERGB_DynLightingDiffuse, 19}};
    Layer.mnAlphaGen = 9;  // a fog layer's code: no alpha work
    for (const SCase& c : kCases)
    {
        gSlotCalls.clear();
        Layer.mnRgbGen = c.mnRgbGen;
        mpRenderer->mfRB_EvalColors(&Layer);
        // Has to be an ASSERT: with no call recorded, the access to gSlotCalls[0] below would be
        // out of bounds.
        ASSERT_EQ((std::vector<int>{c.mnSlot}), fSlots()) << "rgbGen " << c.mnRgbGen;
        EXPECT_EQ(gRBOutColors, gSlotCalls[0].mpOut);
        if (c.mnRgbGen == ERGB_Wave)
        {
            EXPECT_EQ(&Layer.mRgbWave, gSlotCalls[0].mpParam);
        }
    }
}

TEST_F(RenderEvalDispatch, RgbGenColoursTheDispatcherFills)
{
    const SRBColor kClient[3] = {{{10, 20, 30, 40}}, {{255, 0, 128, 7}}, {{1, 2, 3, 4}}};
    for (int i = 0; i < 3; ++i)
        gRBColors[i] = kClient[i];
    // Unlike the client colours, these four values are the same for all vertices, so ERGB_Fixed
    // expects equal results for both.
    Layer.mConstColor[0] = 9;
    Layer.mConstColor[1] = 8;
    Layer.mConstColor[2] = 7;
    Layer.mConstColor[3] = 6;
    // The swap exchanges bytes 0 and 2, and the light scale applies to the colours but not to
    // alpha. For OneMinusFromClient with both, red takes the client's 30: (255 - 30) x 0.5 =
    // 112.5, stored as 112. That generator leaves alpha at the 0xEE fill, while FromClient copies
    // it.
    struct SCase
    {
        int mnRgbGen, mnSwap;
        float mfScale;
        SRBColor mFirst, mSecond;  // vertices 0 and 1; pre-fill 0xEEEEEEEE
    } const kCases[] = {
        {ERGB_Identity, 0, 1.0f, {{255, 255, 255, 255}}, {{255, 255, 255, 255}}},
        {ERGB_FromClient, 0, 1.0f, {{10, 20, 30, 40}}, {{255, 0, 128, 7}}},
        {ERGB_FromClient, 1, 1.0f, {{30, 20, 10, 40}}, {{128, 0, 255, 7}}},
        {ERGB_FromClient, 0, 0.5f, {{5, 10, 15, 40}}, {{127, 0, 64, 7}}},
        {ERGB_OneMinusFromClient, 0, 1.0f, {{245, 235, 225, 0xEE}}, {{0, 255, 127, 0xEE}}},
        {ERGB_OneMinusFromClient, 1, 0.5f, {{112, 117, 122, 0xEE}}, {{63, 127, 0, 0xEE}}},
        {ERGB_Fixed, 0, 1.0f, {{9, 8, 7, 6}}, {{9, 8, 7, 6}}},
        {ERGB_LightingDiffuseSpecular, 0, 1.0f, {{0xEE, 0xEE, 0xEE, 0xEE}},
         {{0xEE, 0xEE, 0xEE, 0xEE}}},
    };
    Layer.mnAlphaGen = 9;
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "rgbGen " << c.mnRgbGen << " swap " << c.mnSwap
                                        << " scale " << c.mfScale);
        gSwapRB = c.mnSwap;
        mpRenderer->mLightScale = c.mfScale;
        // Needed in each round, because the rows that expect 0xEE would otherwise see the colours
        // of the row before.
        mfFillOut(0xEEEEEEEEu);
        Layer.mnRgbGen = c.mnRgbGen;
        mpRenderer->mfRB_EvalColors(&Layer);
        EXPECT_TRUE(gSlotCalls.empty());
        EXPECT_EQ(c.mFirst, mfOut(0));
        EXPECT_EQ(c.mSecond, mfOut(1));
    }
}

TEST_F(RenderEvalDispatch, AlphaGenCodes)
{
    gRBColors[0] = SRBColor{{1, 2, 3, 77}};
    Layer.mConstColor[3] = 66;
    Layer.mnDecayStart = 200;
    Layer.mnDecayEnd = 10;
    Layer.mnDecayHeight = -64;
    // The rows pair an alpha code with a colour code because the two interact. After ERGB_Fixed
    // has written alpha 6, EALPHA_Identity leaves it there; after code 9, which writes nothing, it
    // stores 255. OneMinusFromClient and Portal neither call a slot nor touch alpha.
    struct SCase
    {
        int mnAlphaGen, mnRgbGen;
        int mnSlot;    // -1 none
        int mnAlpha;   // vertex 0's alpha; pre-fill 0xEE, rgbGen fog code 9 writes nothing
    } const kCases[] = {
        {EALPHA_Identity, 9, -1, 255},
        {EALPHA_Identity, ERGB_Identity, -1, 255},
        {EALPHA_Identity, ERGB_Fixed, -1, 6},
        {EALPHA_FromClient, 9, -1, 77},
        {EALPHA_FromClient, ERGB_FromClient, -1, 77},
        {EALPHA_Fixed, 9, -1, 66},
        {EALPHA_Fixed, ERGB_Fixed, -1, 6},
        {EALPHA_Object, 9, 12, 0xEE},
        {EALPHA_OneMinusObject, 9, 13, 0xEE},
        {EALPHA_LightingSpecular, 9, 10, 0xEE},
        {EALPHA_DynLightingSpecular, 9, 11, 0xEE},
        {EALPHA_Wave, 9, 14, 0xEE},
        {EALPHA_VertDecay, 9, 15, 0xEE},
        {EALPHA_TimeDecay, 9, 16, 0xEE},
        {EALPHA_OneMinusFromClient, 9, -1, 0xEE},
        {EALPHA_Portal, 9, -1, 0xEE},
    };
    Layer.mConstColor[0] = Layer.mConstColor[1] = Layer.mConstColor[2] = 1;
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "alphaGen " << c.mnAlphaGen << " rgbGen " << c.mnRgbGen);
        gSlotCalls.clear();
        mfFillOut(0xEEEEEEEEu);
        Layer.mnRgbGen = c.mnRgbGen;
        Layer.mnAlphaGen = c.mnAlphaGen;
        // Different constant alphas show which row a value belongs to: 66 is written by
        // EALPHA_Fixed itself, 6 goes with the fixed colour.
        if (c.mnRgbGen == ERGB_Fixed)
            Layer.mConstColor[3] = 6;
        else
            Layer.mConstColor[3] = 66;
        mpRenderer->mfRB_EvalColors(&Layer);
        // Colour code 9 makes a call of its own through slot 22. It is taken out here, so that
        // what remains is the alpha part.
        THostVector<SSlotCall> Alpha;
        for (const SSlotCall& rCall : gSlotCalls)
            if (rCall.mnSlot != 22)  // rgbGen 9's slot
                Alpha.push_back(rCall);
        if (c.mnSlot < 0)
            EXPECT_TRUE(Alpha.empty());
        else
        {
            ASSERT_EQ(1u, Alpha.size());
            EXPECT_EQ(c.mnSlot, Alpha[0].mnSlot);
            EXPECT_EQ(gRBOutColors, Alpha[0].mpOut);
            if (c.mnAlphaGen == EALPHA_Wave)
            {
                EXPECT_EQ(&Layer.mAlphaWave, Alpha[0].mpParam);
            }
            if (c.mnAlphaGen == EALPHA_VertDecay || c.mnAlphaGen == EALPHA_TimeDecay)
            {
                EXPECT_EQ(200.0f, Alpha[0].mfA);
                EXPECT_EQ(10.0f, Alpha[0].mfB);
                // The negative height must arrive with its sign; making sense of it is left to the
                // called function.
                EXPECT_EQ(-64, Alpha[0].mnC);
            }
        }
        // For the rows with a slot the fill value 0xEE is expected, as the recorder writes nothing
        // and the dispatcher must not write alpha in its place.
        EXPECT_EQ(c.mnAlpha, mfOut(0).mC[3]);
    }
}

TEST_F(RenderEvalDispatch, FogModesModulateTheLayersColours)
{
    struct SCase
    {
        // Modes 2 and 3 lead to slots 34 and 33, in the reverse of their numeric order.
        int mnMode, mnSlot;
    } const kCases[] = {{0, -1}, {1, 32}, {2, 34}, {3, 33}};
    Layer.mnAlphaGen = 9;
    Layer.mnRgbGen = ERGB_LightingDiffuseSpecular;  // writes nothing, calls nothing
    for (const SCase& c : kCases)
    {
        gSlotCalls.clear();
        // Cleared in each round, so a nonzero flag afterwards was set by this call. Mode 0 must
        // leave it at zero.
        gRBFogModulated = 0;
        Layer.mnFogMode = c.mnMode;
        mpRenderer->mfRB_EvalColors(&Layer);
        EXPECT_EQ(c.mnMode != 0, gRBFogModulated != 0);
        if (c.mnSlot < 0)
            EXPECT_TRUE(gSlotCalls.empty());
        else
            EXPECT_EQ((std::vector<int>{c.mnSlot}), fSlots());
    }
}
