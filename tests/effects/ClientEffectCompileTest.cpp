// The client-effect, flare and sun-flare statements of effector bodies:
// every section compiles into its element or set field by field, and each
// script error is reported with its message.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Compiles effector script bodies and checks the element, the globals and the log messages that
// come out. Each test hands a body to mfCompileBody, which builds a fresh effector, then reads the
// result through mfElement as the effector's mpClientEffect. Sun flares are the exception: they
// land in the global gFlares and gCurFlare and leave no element on the effector. The body's text
// is parsed with the manager state that SetUp prepares, so the Glow corona and the number of
// orients are part of what the tests expect.
class CClientEffectCompileTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the steps below work on the host and the manager.
        CEffectorTest::SetUp();
        // A corona effector with a script of its own, and orients 0 to 2.
        CEffectorScript Script;
        // Flare statements in the tests name this effector as their corona; a name without a
        // script makes the whole flare drop out.
        Script.mfEffector("Glow", "ClientEffect 'PolyBlend' { Scale = 4 }");
        Script.mfEnd();
        mfWriteScript("glow.zes", Script);
        gEfManager.mfInit();
        // Indices 0 to 2 are in range for an Orients statement; BlendedPolygonFields also tries 7,
        // which is past the end.
        gEfManager.mnNumOrients = 3;
        // Drops whatever the set-up logged, so that mfLogged and mfLogCount see only messages of
        // the body under test.
        mfConsole().mfClear();
    }

    // Each call allocates a new effector, so templates do not carry over between bodies, while the
    // sun-flare globals do. The default name matters: the expected messages quote it as 'Test'. A
    // name passed in must fit mszName with its terminator.
    SEffector* mfCompileBody(const std::string& Body, const char* szName = "Test")
    {
        SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
        strcpy(pEffector->mszName, szName);
        // mfCompile gets a writable, null-terminated buffer, so the string is copied and the
        // terminator added by hand. The copy is freed on return.
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        return gEfManager.mfCompile(pEffector, Text.data());
    }
    // Returns null when there is no element, so callers assert on the result before using it.
    // EXPECT is used because the ASSERT macros of gtest need a void function. The cast is
    // unchecked, so T must fit nType; the plain and the animated polygon blend are both read as
    // CREPolyBlend.
    template <class T>
    T* mfElement(SEffector* pEffector, int nType)
    {
        EXPECT_NE(pEffector->mpClientEffect, nullptr);
        if (!pEffector->mpClientEffect)
            return nullptr;
        EXPECT_EQ(pEffector->mpClientEffect->mnType, nType);
        return static_cast<T*>(pEffector->mpClientEffect);
    }
};

// Compares as many consecutive floats as the list holds, and no more: three values against a
// four-component colour leave the fourth unchecked. Some callers pass the address of the first of
// several neighbouring members, so reordering those members in their struct breaks the tests.
void fExpectFloats(const float* pActual, std::initializer_list<float> Expected)
{
    // The comparison steps i before the message is built, which is why the message prints i - 1.
    int i = 0;
    for (float f : Expected)
        EXPECT_FLOAT_EQ(pActual[i++], f) << "component " << i - 1;
}
}  // namespace

TEST_F(CClientEffectCompileTest, ParticleSprayFieldsAndDefaults)
{
    // The type name is in lower case here and in mixed case elsewhere: it is matched without
    // regard to case.
    SEffector* pEffector = mfCompileBody(R"(ClientEffect 'particlespray' {
        TotalParticles = 50
        Emits = 7
        VarEmits = 2
        StartPos (1 2 3)
        VarStartPos (0.5 0.25 0)
        Life = -1
        AllowMerge
        Particle {
            Yaw = 10 VarYaw = 5 Pitch = 30 VarPitch = 0
            Speed = 2 VarSpeed = 0.5 Life = 20 VarLife = 4
            Size = 3 VarEndSize = 1 SegmOffs = 0.5 SegmsMax = 6 PolySegs
            StartColor (1 0 0 1) EndColor (0 0 1 0) VarStartColor (0 0 0 0)
            Force (0 0 -0.5)
            StackSize = 12
            Squeeze = 0.25
            Move { Type 'Wave' { WaveForm { Type = Sin Amp = 2 Freq = 3 } } Dir (0 0 1) VarDir (1 1 0) }
            Move { Type 'Whirl' { WaveForm { Type = Triangle Level = 1 } } }
        }
        Collide 'Plane' { PlaneAxis (0 0 1) PlaneOffs (0 0 5) NumSparks = 3 Sparks { Life = 5 Lines } }
    })");
    auto* pSpray = mfElement<CREParticleSpray>(pEffector, ERE_ParticleSpray);
    ASSERT_NE(pSpray, nullptr);
    const SParticleInfo& I = pSpray->mInfo;
    // An empty body leaves this flag set, as the next test shows; the statements of this body
    // clear it.
    EXPECT_EQ(pSpray->mnFlags & FRE_OBJECTSPACE, 0u);
    EXPECT_EQ(I.mnMaxParticles, 50);
    // One spark slot for each particle and each spark of a hit: TotalParticles 50 times NumSparks
    // 3 gives 150. NumSparks comes later in the text, so the product has to use the final values.
    EXPECT_EQ(I.mnMaxSparks, 150);
    EXPECT_EQ(I.mnEmits, 7);
    EXPECT_EQ(I.mnEmitsVar, 2);
    fExpectFloats(I.mStartPos, {1, 2, 3});
    fExpectFloats(I.mStartPosVar, {0.5f, 0.25f, 0});
    EXPECT_FLOAT_EQ(I.mfLife, -1.0f);
    // Compiling emits nothing: the active list stays empty.
    EXPECT_EQ(I.mpActive, nullptr);

    const SParticleParams& P = I.mParticle;
    // Six members in a row: yaw, pitch and speed, each followed by its variation.
    fExpectFloats(&P.mfYaw, {10, 5, 30, 0, 2, 0.5f});
    EXPECT_EQ(P.mnLife, 20);
    EXPECT_EQ(P.mnLifeVar, 4);
    // Start size, its variation, end size, its variation. Size = 3 sets both the start and the
    // end, and VarEndSize then changes the last value alone.
    fExpectFloats(&P.mfStartSize, {3, 0, 3, 1});
    EXPECT_FLOAT_EQ(P.mfSegmOffs, 0.5f);
    EXPECT_EQ(P.mnSegmsMax, 6);
    EXPECT_EQ(P.mnDrawType, EPDT_PolySegs);
    fExpectFloats(P.mStartColor, {1, 0, 0, 1});
    // An explicit zero replaces the default variation; the end colour below, whose variation is
    // not given, keeps its own.
    fExpectFloats(P.mStartColorVar, {0, 0, 0, 0});
    fExpectFloats(P.mEndColor, {0, 0, 1, 0});
    fExpectFloats(P.mEndColorVar, {0.1f, 0.1f, 0.2f, 0.1f});  // default kept
    fExpectFloats(P.mForce, {0, 0, -0.5f});
    EXPECT_EQ(P.mnStackSize, MAX_PARTICLE_TRAIL);  // 12 does not fit the trail
    EXPECT_FLOAT_EQ(P.mfSqueeze, 0.25f);
    ASSERT_EQ(P.mnNumMoves, 2);
    EXPECT_EQ(P.mMoves[0].mnType, EPMT_Wave);
    EXPECT_EQ(P.mMoves[0].mWave.meType, EWF_Sin);
    EXPECT_FLOAT_EQ(P.mMoves[0].mWave.mfAmp, 2.0f);
    EXPECT_FLOAT_EQ(P.mMoves[0].mWave.mfFreq, 3.0f);
    EXPECT_EQ(P.mMoves[1].mnType, EPMT_Whirl);
    EXPECT_EQ(P.mMoves[1].mWave.meType, EWF_Triangle);
    // Direction and its variation are kept once for the particle, not per move. The first Move
    // gives them, and the second, which has no Dir, leaves them as they are.
    fExpectFloats(P.mDir, {0, 0, 1});
    fExpectFloats(P.mDirVar, {1, 1, 0});

    EXPECT_EQ(I.mnCollide, EPCT_Plane);
    fExpectFloats(I.mPlaneAxis, {0, 0, 1});
    fExpectFloats(I.mPlaneOffs, {0, 0, 5});
    EXPECT_EQ(I.mnNumSparksPerHit, 3);
    EXPECT_EQ(I.mSpark.mnLife, 5);
    EXPECT_EQ(I.mSpark.mnDrawType, EPDT_Lines);
    // The text gives no StackSize for the spark, yet the result is 1 and not the zero the block
    // starts with.
    EXPECT_EQ(I.mSpark.mnStackSize, 1);
    EXPECT_FLOAT_EQ(I.mSpark.mfYawVar, 0.0f);  // the spark block starts all zero
}

TEST_F(CClientEffectCompileTest, ParticleSprayDefaultsWithoutStatements)
{
    SEffector* pEffector = mfCompileBody("ClientEffect 'ParticleSpray' { }");
    auto* pSpray = mfElement<CREParticleSpray>(pEffector, ERE_ParticleSpray);
    ASSERT_NE(pSpray, nullptr);
    const SParticleInfo& I = pSpray->mInfo;
    // Compares the whole flag word, so any further flag set by default fails here.
    EXPECT_EQ(pSpray->mnFlags, FRE_OBJECTSPACE);
    EXPECT_EQ(I.mnMaxParticles, 4096);
    // Without a Collide statement no sparks are counted, and no spark array is allocated.
    EXPECT_EQ(I.mnMaxSparks, 0);
    EXPECT_EQ(pSpray->mpSparks, nullptr);
    EXPECT_EQ(I.mnEmits, 100);
    EXPECT_EQ(I.mnEmitsVar, 15);
    EXPECT_EQ(I.mnCollide, EPCT_None);
    const SParticleParams& P = I.mParticle;
    fExpectFloats(&P.mfYaw, {0, 360, 90, 40, 0.05f, 0.01f});
    EXPECT_EQ(P.mnLife, 60);
    EXPECT_EQ(P.mnLifeVar, 15);
    fExpectFloats(P.mStartColor, {0.6f, 0.6f, 0.8f, 1.0f});
    fExpectFloats(P.mEndColor, {0, 0, 0.8f, 0.1f});
    fExpectFloats(P.mForce, {0, 0, -0.001f});
    EXPECT_EQ(P.mnStackSize, 1);
    // The pool is linked in array order.
    ASSERT_NE(pSpray->mpParticles, nullptr);
    // The free list starts at the first element and ends at the last of the 4096, index 4095,
    // whose link is null.
    EXPECT_EQ(pSpray->mpFreeParticles, &pSpray->mpParticles[0]);
    EXPECT_EQ(pSpray->mpParticles[0].mpNext, &pSpray->mpParticles[1]);
    EXPECT_EQ(pSpray->mpParticles[4095].mpNext, nullptr);
}

TEST_F(CClientEffectCompileTest, BlendedPolygonFields)
{
    struct SCase
    {
        const char* mszBody;
        int mnType;
        uint32_t mnFlags;
        float mfScaleX, mfScaleY;
        int mnOrients;
        int mnRgbStyle, mnAlphaStyle, mnKind;
        float mRgb[3];    // start, end, time
        float mAlpha[3];  // start, end, time
    };
    // In the first row Scale = 2 sets both axes and the later ScalY = 3 changes only the second,
    // giving 2 and 3. In the second, ScalX alone leaves the other axis at 0, and Decay without
    // values falls back to 1, 0, 1. In the third, the unknown AlphaStyle leaves no style and
    // zeros. The index 7 is out of range, yet one orient is counted and FRE_DEFAULTORIENT is set,
    // as it is for the list that names orient 0.
    const SCase kCases[] = {
        {"ClientEffect 'PolyBlend' { Trace Scale = 2 ScalY = 3 Orients (2 1) "
         "RGBStyle 'Decay' (0.5 0.25 4) AlphaStyle 'Decay' (1 0 2) Type 'Beam' }",
         ERE_PolyBlend, FRE_TRACE, 2, 3, 2, EPBS_Decay, EPBS_Decay, EPBK_Beam, {0.5f, 0.25f, 4},
         {1, 0, 2}},
        {"ClientEffect 'PolyBlend' { ScalX = -1 Orients (0 2) RGBStyle 'Decay' AlphaStyle "
         "'Decay' }",
         ERE_PolyBlend, FRE_DEFAULTORIENT, -1, 0, 2, EPBS_Decay, EPBS_Decay, EPBK_Quad, {1, 0, 1},
         {1, 0, 1}},
        {"ClientEffect 'AnimPolyBlend' { Scale = 5 Orients (7) AlphaStyle 'Other' }",
         ERE_AnimPolyBlend, FRE_DEFAULTORIENT, 5, 5, 1, EPBS_None, EPBS_None, EPBK_Quad, {0, 0, 0},
         {0, 0, 0}},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBody);
        SEffector* pEffector = mfCompileBody(Case.mszBody);
        auto* pBlend = mfElement<CREPolyBlend>(pEffector, Case.mnType);
        ASSERT_NE(pBlend, nullptr);
        // An exact comparison: a flag too many fails as well as one missing.
        EXPECT_EQ(pBlend->mnFlags, Case.mnFlags);
        EXPECT_FLOAT_EQ(pBlend->mfScaleX, Case.mfScaleX);
        EXPECT_FLOAT_EQ(pBlend->mfScaleY, Case.mfScaleY);
        EXPECT_EQ(pBlend->mnNumOrients, Case.mnOrients);
        EXPECT_EQ(pBlend->mnRgbStyle, Case.mnRgbStyle);
        EXPECT_EQ(pBlend->mnAlphaStyle, Case.mnAlphaStyle);
        EXPECT_EQ(pBlend->mnKind, Case.mnKind);
        fExpectFloats(&pBlend->mfRgbStart, {Case.mRgb[0], Case.mRgb[1]});
        EXPECT_FLOAT_EQ(pBlend->mfRgbDecayTime, Case.mRgb[2]);
        fExpectFloats(&pBlend->mfAlphaStart, {Case.mAlpha[0], Case.mAlpha[1]});
        EXPECT_FLOAT_EQ(pBlend->mfAlphaDecayTime, Case.mAlpha[2]);
    }
    SEffector* pOrdered = mfCompileBody("ClientEffect 'PolyBlend' { Orients (2 1) }");
    auto* pBlend = static_cast<CREPolyBlend*>(pOrdered->mpClientEffect);
    // The element points into the manager's own array, in the order of the text: index 2 first,
    // then 1.
    EXPECT_EQ(pBlend->mpOrients[0], &gEfManager.mOrients[2]);
    EXPECT_EQ(pBlend->mpOrients[1], &gEfManager.mOrients[1]);
}

TEST_F(CClientEffectCompileTest, FlareTemplateFields)
{
    // Set before compiling, because the exchange is already applied in the stored colour: (1, 0.5,
    // 0) becomes (0, 0.5, 1). It stays on for the style cases below, where equal channels hide it.
    gSwapRB = 1;
    SEffector* pEffector = mfCompileBody(
        "Flare { Flare = Glow RgbStyle 'Fixed' (1 0.5 0 1) ColorScale = -2 EmitType = Point "
        "Offset = 1.5 NoBreakable }");
    auto* pProp = mfElement<CREFlareProp>(pEffector, ERE_FlareProp);
    ASSERT_NE(pProp, nullptr);
    ASSERT_NE(pProp->mpCorona, nullptr);
    EXPECT_STREQ(pProp->mpCorona->mszName, "Glow");
    EXPECT_EQ(pProp->mpCorona->mnKind, EFK_WorldEffect);
    EXPECT_EQ(pProp->mnRgbStyle, EFRGB_Fixed);
    fExpectFloats(pProp->mFixedColor, {0, 0.5f, 1, 1});  // red and blue exchanged
    EXPECT_FLOAT_EQ(pProp->mfColorScale, 1.0f);         // 0 or less becomes 1
    EXPECT_EQ(pProp->mnEmitType, EFEMIT_Point);
    EXPECT_FLOAT_EQ(pProp->mfOffset, 1.5f);
    // NoBreakable is written inside the Flare block but ends up on the effector, not on the flare
    // element.
    EXPECT_TRUE(pEffector->mnFlags & EF_NOBREAKABLE);

    struct SStyleCase
    {
        const char* mszStatement;
        int mnStyle;
        int mnLightStyle;
        float mfGrey;
    };
    // A style without its value still takes effect with a default: light style 0, or a grey of
    // 252/255, about 0.988, for Fixed. An unknown style becomes Identity. Both the = form and the
    // quoted form are accepted.
    const SStyleCase kStyles[] = {
        {"RgbStyle = Poly", EFRGB_Poly, 0, 0},
        {"RgbStyle 'LightStyle' (7)", EFRGB_LightStyle, 7, 0},
        {"RgbStyle 'LightStyle'", EFRGB_LightStyle, 0, 0},
        {"RgbStyle 'Fixed'", EFRGB_Fixed, 0, 252.0f / 255.0f},
        {"RgbStyle = Other", EFRGB_Identity, 0, 0},
    };
    for (const SStyleCase& Case : kStyles)
    {
        SCOPED_TRACE(Case.mszStatement);
        SEffector* p = mfCompileBody(std::string("Flare { Flare = Glow ") + Case.mszStatement + " }");
        auto* pStyled = mfElement<CREFlareProp>(p, ERE_FlareProp);
        ASSERT_NE(pStyled, nullptr);
        EXPECT_EQ(pStyled->mnRgbStyle, Case.mnStyle);
        EXPECT_EQ(pStyled->mnLightStyle, Case.mnLightStyle);
        fExpectFloats(pStyled->mFixedColor, {Case.mfGrey, Case.mfGrey, Case.mfGrey});
    }
}

TEST_F(CClientEffectCompileTest, SunFlareSetsAndTheCurrentSet)
{
    // Of the four flares only ring and dot survive: the third has no name and the fourth has a
    // Scale without a value, and each such flare is dropped whole. CurFlare follows the set it
    // names and finds it without regard to case.
    mfCompileBody(R"(
        SunFlares 'Sunset' {
            Flare { Name = flares/ring Location = 0.5 Scale = 2 Color (1 0.5 0.25 1) }
            Flare { Name = flares/dot Location = -1 }
            Flare { Location = 2 }
            Flare { Name = flares/halo Scale }
        }
        SunFlares 'Empty' { }
        CurFlare = sunset
    )");
    ASSERT_EQ(gFlares.mnUse, 2);
    SFlareSet* pSet = gFlares.mpData[0];
    EXPECT_STREQ(pSet->mszName, "Sunset");
    ASSERT_EQ(pSet->mnNumFlares, 2);
    const SFlare& Ring = pSet->mpFlares[0];
    EXPECT_FLOAT_EQ(Ring.mfLocation, 0.5f);
    EXPECT_FLOAT_EQ(Ring.mfScale, 2.0f);
    fExpectFloats(Ring.mColor, {1, 0.5f, 0.25f, 1});
    ASSERT_NE(Ring.mpTexture, nullptr);
    EXPECT_EQ(mfTexture(Ring.mpTexture)->mName, "flares/ring");
    EXPECT_EQ(mfTexture(Ring.mpTexture)->mnFlags, 3);
    EXPECT_EQ(mfTexture(Ring.mpTexture)->mnFormat, 0);
    EXPECT_FLOAT_EQ(pSet->mpFlares[1].mfLocation, -1.0f);
    EXPECT_EQ(mfTexture(pSet->mpFlares[1].mpTexture)->mName, "flares/dot");
    // A set without flares is still registered, with a count of 0 and no array.
    EXPECT_EQ(gFlares.mpData[1]->mnNumFlares, 0);
    EXPECT_EQ(gFlares.mpData[1]->mpFlares, nullptr);
    EXPECT_EQ(gCurFlare, pSet);
    EXPECT_TRUE(mfLogged("Missing flare name in system Effector 'Test'\n"));
    EXPECT_TRUE(mfLogged("Missing Scale arg in system Effector 'Test'\n"));
    // The renderer hands out the address of the global pointer, not of the set, so a caller sees
    // later changes of the current flare.
    EXPECT_EQ(mpRenderer->mfGetCurFlare(), &gCurFlare);

    // Compiling the sets again refills them in place: no second "Sunset".
    mfCompileBody("SunFlares 'SUNSET' { Flare { Name = flares/star } }");
    ASSERT_EQ(gFlares.mnUse, 2);
    // The same set object is kept, so gCurFlare still points at a valid set. Its flares are
    // replaced, not added to: one remains, not three.
    EXPECT_EQ(gFlares.mpData[0], pSet);
    ASSERT_EQ(pSet->mnNumFlares, 1);
    EXPECT_EQ(mfTexture(pSet->mpFlares[0].mpTexture)->mName, "flares/star");
}

TEST_F(CClientEffectCompileTest, TheSixtyFifthSunFlareIsNotRead)
{
    // Names f0 to f64, one more than a set holds, so the limit message must appear exactly once.
    std::string Body = "SunFlares 'Many' {";
    for (int i = 0; i < 65; ++i)
        Body += " Flare { Name = f" + std::to_string(i) + " }";
    mfCompileBody(Body + " }");
    ASSERT_EQ(gFlares.mnUse, 1);
    EXPECT_EQ(gFlares.mpData[0]->mnNumFlares, MAX_SUN_FLARES);
    EXPECT_EQ(mfLogCount("Too many flares in system Effector 'Test'\n"), 1);
}

TEST_F(CClientEffectCompileTest, ScriptErrorsAreReported)
{
    struct SCase
    {
        const char* mszBody;
        const char* mszMessage;
        bool mbTemplate;  // the effector keeps a client-effect template
    };
    // The last column follows from where the error strikes. A missing or unknown effect type, or a
    // Flare without its corona, leaves no element; an error inside the body of a known one is
    // reported and the element stays. The SunFlares and CurFlare rows are false because those
    // statements fill globals.
    const SCase kCases[] = {
        {"ClientEffect { }", "missing parameter in ClientEffect for Effector 'Test' (skipping)\n",
         false},
        {"ClientEffect 'Smoke' { }", "unknown ClientEffect (Smoke) in Effector 'Test' (skipping)\n",
         false},
        {"ClientEffect 'PolyBlend' { } ClientEffect 'ParticleSpray' { }",
         "ClientEffect already defined in Effector 'Test' (skipping)!\n", true},
        {"ClientEffect 'PolyBlend' { RGBStyle 'Glow' }",
         "unknown RgbStyle parameter 'Glow' in Effector 'Test' (CREPolyBlend)\n", true},
        {"ClientEffect 'PolyBlend' { RGBStyle = Decay }",
         "missing RgbStyle Decay value in Effector 'Test' (skipped) (CREPolyBlend)\n", true},
        {"ClientEffect 'PolyBlend' { Type = Ring }",
         "unknown Type parameter 'Ring' in Effector 'Test' (CREPolyBlend)\n", true},
        {"ClientEffect 'ParticleSpray' { Collide }",
         "Missing Collide arg in Particle Effector 'Test'\n", true},
        {"ClientEffect 'ParticleSpray' { Collide 'Wall' { NumSparks = 2 } }",
         "Can't determine collide type 'Wall' in Effector 'Test' (skipping)\n", true},
        {"ClientEffect 'ParticleSpray' { Collide 'True' { PlaneAxis } }",
         "missing parameters for PlaneAxis in Particle Client Effector 'Test' (Use default)\n",
         true},
        {"ClientEffect 'ParticleSpray' { Collide 'True' { PlaneOffs } }",
         "missing parameters for PlaneOffs in Particle Client Effector 'Test' (Use default)\n",
         true},
        {"ClientEffect 'ParticleSpray' { Particle { Move { Type } } }",
         "missing parameters for Move Type in Particle Client Effector 'Test' (Skipping)\n", true},
        {"ClientEffect 'ParticleSpray' { Particle { Move { Type 'Spin' { } } } }",
         "Unknown move type 'Spin' in Effector 'Test' (skipping)\n", true},
        {"ClientEffect 'ParticleSpray' { Particle { Move { Dir (0 0 1) } Move { Dir (0 0 1) } Move { Dir (0 0 1) } Move { Dir (0 0 1) } Move { Dir (0 0 1) } } }",
         "MAX_PART_MOVE_STAGES hit in Effector 'Test'\n", true},
        {"Flare { Flare }", "missing Flare argument for Flare Stage in Effector 'Test'\n", false},
        {"Flare { Flare = Glow RgbStyle }",
         "missing RgbStyle argument for Light Stage in Effector 'Test'\n", true},
        {"Flare { Flare = Glow RgbStyle 'LightStyle' }",
         "missing RgbStyle LightStyle value in Effector 'Test' (use 0)\n", true},
        {"Flare { Flare = Glow RgbStyle 'Fixed' }",
         "missing RgbStyle Fixed value in Effector 'Test' (use 1.0)\n", true},
        {"Flare { Flare = Glow ColorScale }",
         "missing ColorScale argument for Light Stage in Effector 'Test'\n", true},
        {"Flare { Flare = Glow EmitType }",
         "missing EmitType argument for Light Stage in Effector 'Test'\n", true},
        {"Flare { Flare = Glow Offset }",
         "missing Offset argument for Light Stage in Effector 'Test'\n", true},
        {"SunFlares 'S' { Flare { Name } }", "Missing flare name in system Effector 'Test'\n",
         false},
        {"SunFlares 'S' { Flare { Name = a Location } }",
         "Missing Location arg in system Effector 'Test'\n", false},
        {"SunFlares 'S' { Flare { Name = a Scale } }",
         "Missing Scale arg in system Effector 'Test'\n", false},
        {"SunFlares 'S' { Flare { Name = a Color } }",
         "Missing Color arg in system Effector 'Test'\n", false},
        {"CurFlare { }", "missing CurFlare name in Effector 'Test' (skipping)!\n", false},
        {"CurFlare = Nowhere", "Can't find Global Flare 'Nowhere' in Effector 'Test' (skipping)!\n",
         false},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBody);
        // Cleared for each row, so a message from an earlier body cannot satisfy a later one.
        mfConsole().mfClear();
        SEffector* pEffector = mfCompileBody(Case.mszBody);
        // Only the presence of the message is checked; a body may log others too.
        EXPECT_TRUE(mfLogged(Case.mszMessage));
        EXPECT_EQ(pEffector->mpClientEffect != nullptr, Case.mbTemplate);
    }
    // The first template stays; a failed fifth Move is not counted.
    SEffector* pTwice = mfCompileBody("ClientEffect 'PolyBlend' { } ClientEffect 'ParticleSpray' { }");
    EXPECT_EQ(pTwice->mpClientEffect->mnType, ERE_PolyBlend);
    // The unknown move type 'Spin' takes up no stage, so 'Squeeze' lands in stage 0 and the count
    // is 1.
    SEffector* pMoves = mfCompileBody(
        "ClientEffect 'ParticleSpray' { Particle { Move { Type 'Spin' } Move { Type 'Squeeze' { } } } }");
    auto* pSpray = static_cast<CREParticleSpray*>(pMoves->mpClientEffect);
    ASSERT_EQ(pSpray->mInfo.mParticle.mnNumMoves, 1);
    EXPECT_EQ(pSpray->mInfo.mParticle.mMoves[0].mnType, EPMT_Squeeze);
    // Neither failing CurFlare row may have chosen a current flare.
    EXPECT_EQ(gCurFlare, nullptr);
}

TEST_F(CClientEffectCompileTest, AFlareWithoutAScriptedCoronaIsDropped)
{
    // The effector itself is still returned; only its element is missing.
    SEffector* pEffector = mfCompileBody("Flare { Flare = NoSuchGlow }");
    EXPECT_EQ(pEffector->mpClientEffect, nullptr);
    // A second Flare statement replaces the first template, leaking nothing.
    SEffector* pTwice = mfCompileBody("Flare { Flare = Glow Offset = 1 } Flare { Flare = Glow Offset = 2 }");
    // Unlike a second ClientEffect, which is skipped, the later Flare wins: the offset is 2, not
    // 1.
    auto* pProp = mfElement<CREFlareProp>(pTwice, ERE_FlareProp);
    ASSERT_NE(pProp, nullptr);
    EXPECT_FLOAT_EQ(pProp->mfOffset, 2.0f);
}
