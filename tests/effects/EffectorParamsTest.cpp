// The body compiler: sections, every Params keyword, wave forms and
// deformations, compiled from small bodies.
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Fixture for the body compiler. Its helpers build a record by hand and pass a short body straight
// to mfCompile, so these tests need no script file and no lookup by name. The results are read
// from the returned effector, from gEfManager for the sky settings, and from the console log.
class CEffectorParamsTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
    }

    // A new effector "Test" of kind 1 compiled from the body.
    SEffector* mfCompileBody(const std::string& Body)
    {
        // Allocated directly, so each call compiles into a fresh record even though the name is
        // the same.
        SEffector* pEffector = CEffector::mfAlloc(1, -1);
        // The messages expected below quote this name, as in "Effector 'Test'".
        strcpy(pEffector->mszName, "Test");
        // mfCompile takes a writable, null-terminated buffer. The iterators copy only the
        // characters of the string, so the terminator is added separately.
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        return gEfManager.mfCompile(pEffector, Text.data());
    }
    // Puts all the statements into one Params section, which matters when one of them affects
    // those after it.
    SEffector* mfCompileParams(std::initializer_list<std::string> Statements)
    {
        return mfCompileBody(fEfSection("Params", Statements));
    }
};

// A check receives the manager as well as the effector because the sky keywords store their values
// in the manager, not in the record.
typedef std::function<void(const SEffector&, const CEffector&)> TfCheck;

// One statement with what it should do. A null mfCheck leaves only the log to be tested, and a
// null mszMessage means that the statement must log nothing at level 3.
struct SParamsCase
{
    const char* mszStatement;
    TfCheck mfCheck;
    const char* mszMessage;  // a level-3 line the statement logs, or null
};

// Compares all six fields, so a row also states which values a wave block leaves at zero when it
// does not mention them.
void fExpectWave(const SWaveForm& Wave, EWF eType, float fLevel, float fAmp, float fPhase,
                 float fFreq, int nClamp)
{
    EXPECT_EQ(Wave.meType, eType);
    EXPECT_FLOAT_EQ(Wave.mfLevel, fLevel);
    EXPECT_FLOAT_EQ(Wave.mfAmp, fAmp);
    EXPECT_FLOAT_EQ(Wave.mfPhase, fPhase);
    EXPECT_FLOAT_EQ(Wave.mfFreq, fFreq);
    EXPECT_EQ(Wave.mnClamp, nClamp);
}

// Compares the whole flag word and not one bit, so a keyword that sets something extra fails too.
TfCheck fFlag(uint32_t nFlag)
{
    return [nFlag](const SEffector& E, const CEffector&) { EXPECT_EQ(E.mnFlags, nFlag); };
}

TfCheck fSort(int nSort)
{
    return [nSort](const SEffector& E, const CEffector&) { EXPECT_EQ(E.meSort, nSort); };
}

// Checks the flags along with the mode because ECULL_Front is also the default: only EF_CULL shows
// that the script asked for it.
TfCheck fCull(int nCull, uint32_t nFlags)
{
    return [nCull, nFlags](const SEffector& E, const CEffector&) {
        EXPECT_EQ(E.mnCull, nCull);
        EXPECT_EQ(E.mnFlags, nFlags);
    };
}

TfCheck fNormal(int nMode)
{
    return [nMode](const SEffector& E, const CEffector&) { EXPECT_EQ(E.mnNormalMode, nMode); };
}

TfCheck fBump(int nEval)
{
    return [nEval](const SEffector& E, const CEffector&) { EXPECT_EQ(E.mnBumpEval, nEval); };
}

TfCheck fSnd(int nEnvironment)
{
    return [nEnvironment](const SEffector& E, const CEffector&) {
        EXPECT_EQ(E.mnSndEnvironment, nEnvironment);
    };
}

// For statements that must leave the record as it was allocated, mostly keywords whose argument is
// missing.
TfCheck fNothing()
{
    return [](const SEffector& E, const CEffector&) {
        EXPECT_EQ(E.mnFlags, 0u);
        EXPECT_EQ(E.meSort, ESORT_None);
        EXPECT_EQ(E.mnNumDeforms, 0);
        EXPECT_EQ(E.mnTessSize, 0);
    };
}

// Words match in any letter case. A number after Sort counts up from 6: 0 gives 6 and 5 gives 11.
// 9 is the last one accepted and gives ESORT_Nearest, while 10 is out of range and -1 is not taken
// as a number at all; both leave ESORT_None. An unknown Cull word logs but still sets EF_CULL with
// front culling, whereas a missing argument sets no flag.
const SParamsCase kParamsCases[] = {
    {"NoMipmaps", fFlag(EF_NOMIPMAPS), nullptr},
    {"NoSpots", fFlag(EF_NOSPOTS), nullptr},
    {"PolygonOffset", fFlag(EF_POLYGONOFFSET), nullptr},
    {"NoDeformEdges", fFlag(EF_NODEFORMEDGES), nullptr},
    {"FogOnly", fFlag(EF_FOGONLY | EF_COMPILED), nullptr},
    {"NoDetail", fFlag(EF_NODETAIL), nullptr},
    {"Portal", fSort(ESORT_Portal), nullptr},
    {"Sort = Portal", fSort(ESORT_Portal), nullptr},
    {"Sort = sky", fSort(ESORT_Sky), nullptr},
    {"Sort = Opaque", fSort(ESORT_Opaque), nullptr},
    {"Sort = DECAL", fSort(ESORT_Decal), nullptr},
    {"Sort = SeeThrough", fSort(ESORT_SeeThrough), nullptr},
    {"Sort = Banner", fSort(ESORT_Banner), nullptr},
    {"Sort = UnderWater", fSort(ESORT_UnderWater), nullptr},
    {"Sort = Water", fSort(ESORT_Water), nullptr},
    {"Sort = Additive", fSort(ESORT_Additive), nullptr},
    {"Sort = Nearest", fSort(ESORT_Nearest), nullptr},
    {"Sort = FogOnly", fSort(ESORT_FogOnly), nullptr},
    {"Sort = 0", fSort(6), nullptr},
    {"Sort = 5", fSort(11), nullptr},
    {"Sort = 9", fSort(ESORT_Nearest), nullptr},
    {"Sort = 10", fSort(ESORT_None), "Sort value '10' out of range in Effector 'Test'\n"},
    {"Sort = -1", fSort(ESORT_None), "Bad Sort value '-1' in Effector 'Test'\n"},
    {"Sort = Sideways", fSort(ESORT_None), "Bad Sort value 'Sideways' in Effector 'Test'\n"},
    {"Sort", fSort(ESORT_None), "missing Sort argument in Effector 'Test'\n"},
    {"Cull = None", fCull(ECULL_None, EF_CULL), nullptr},
    {"Cull = twosided", fCull(ECULL_None, EF_CULL), nullptr},
    {"Cull = Disable", fCull(ECULL_None, EF_CULL), nullptr},
    {"Cull = BackSided", fCull(ECULL_Back, EF_CULL), nullptr},
    {"Cull = FrontSided", fCull(ECULL_Front, EF_CULL), nullptr},
    {"Cull = Sideways", fCull(ECULL_Front, EF_CULL),
     "invalid Cull parm 'Sideways' in Effector 'Test'\n"},
    {"Cull ()", fCull(ECULL_Front, 0), "missing Cull argument in Effector 'Test'\n"},
    {"TessSize = 64", [](const SEffector& E, const CEffector&) { EXPECT_EQ(E.mnTessSize, 64); },
     nullptr},
    {"TessSize", fNothing(), "missing TessSize argument in Effector 'Test'\n"},
    {"BumpScale (0.5)", [](const SEffector& E, const CEffector&) { EXPECT_FLOAT_EQ(E.mfBumpScale, 0.5f); },
     nullptr},
    {"BumpOffset (0.25)",
     [](const SEffector& E, const CEffector&) { EXPECT_FLOAT_EQ(E.mfBumpOffset, 0.25f); }, nullptr},
    {"BumpScale", fNothing(), "missing BumpScale argument in Effector 'Test'\n"},
    {"BumpEval = Zelph", fBump(EBUMP_Zelph), nullptr},
    {"BumpEval = Eye", fBump(EBUMP_Eye), nullptr},
    {"BumpEval 'Wave' { Type = Hill Amp (2) }",
     [](const SEffector& E, const CEffector&) {
         // The quoted word picks the mode and the block in braces fills the wave. Only the type
         // and Amp are given, so the other fields stay zero.
         EXPECT_EQ(E.mnBumpEval, EBUMP_Wave);
         fExpectWave(E.mBumpWave, EWF_Hill, 0, 2, 0, 0, 0);
     },
     nullptr},
    {"BumpEval = Other", fBump(EBUMP_None), nullptr},
    {"BumpEval", fBump(EBUMP_None), "missing BumpEval argument in Effector 'Test'\n"},
    {"Normal 'Custom' (0 0 1)",
     [](const SEffector& E, const CEffector&) {
         EXPECT_EQ(E.mnNormalMode, ENORMAL_Custom);
         EXPECT_FLOAT_EQ(E.mCustomNormal[2], 1.0f);
         EXPECT_FLOAT_EQ(E.mCustomNormal[0], 0.0f);
     },
     nullptr},
    {"Normal = Custom",
     [](const SEffector& E, const CEffector&) {
         // Without a vector the custom normal still gets a usable value, with 1 in its first
         // component.
         EXPECT_EQ(E.mnNormalMode, ENORMAL_Custom);
         EXPECT_FLOAT_EQ(E.mCustomNormal[0], 1.0f);
     },
     nullptr},
    {"Normal 'Wave' { Type = Sin Level (1) Amp (2) Phase (0.5) Freq (4) Clamp }",
     [](const SEffector& E, const CEffector&) {
         // Clamp is a bare word with no value; its presence alone sets mnClamp to 1.
         EXPECT_EQ(E.mnNormalMode, ENORMAL_Wave);
         fExpectWave(E.mNormalWave, EWF_Sin, 1, 2, 0.5f, 4, 1);
     },
     nullptr},
    {"Normal = FrontSide", fNormal(ENORMAL_Front), nullptr},
    {"Normal = BackSide", fNormal(ENORMAL_Back), nullptr},
    {"Normal = Edge", fNormal(ENORMAL_Edge), nullptr},
    {"Normal = InvEdge", fNormal(ENORMAL_InvEdge), nullptr},
    {"Normal = Sideways", fNormal(ENORMAL_None), nullptr},
    {"Normal", fNormal(ENORMAL_None), nullptr},
    {"SndEnvironment = Cave", fSnd(8), nullptr},
    {"SndEnvironment = generic", fSnd(0), nullptr},
    {"SndEnvironment = Psychotic", fSnd(24), nullptr},
    {"SndEnvironment = Garage", fSnd(0), "Bad SndEnvironment value 'Garage' in Effector 'Test'\n"},
    {"SndEnvironment", fSnd(0), "missing SndEnvironment argument in Effector 'Test'\n"},
    {"FogParms { Color (1 0 0.5) Density (0.25) Axis (2) }",
     [](const SEffector& E, const CEffector&) {
         EXPECT_FLOAT_EQ(E.mFogColor[0], 1.0f);
         EXPECT_FLOAT_EQ(E.mFogColor[1], 0.0f);
         EXPECT_FLOAT_EQ(E.mFogColor[2], 0.5f);
         // The script gives three colour components; the fourth is filled in as 1.
         EXPECT_FLOAT_EQ(E.mFogColor[3], 1.0f);
         EXPECT_FLOAT_EQ(E.mfFogDensity, 0.25f);
         EXPECT_EQ(E.mnFogAxis, 2);
     },
     nullptr},
    {"FogParms { Density Axis }",
     [](const SEffector& E, const CEffector&) {
         // Density and Axis without values count as zero and log nothing, unlike a FogParms with
         // no block at all.
         EXPECT_EQ(E.mfFogDensity, 0.0f);
         EXPECT_EQ(E.mnFogAxis, 0);
     },
     nullptr},
    {"FogParms", fNothing(), "missing FogParms argument in Effector 'Test'\n"},
    {"FogGen { Type = Triangle Level (0.5) Amp (2) Phase (0.25) Freq (3) }",
     [](const SEffector& E, const CEffector&) {
         fExpectWave(E.mFogWave, EWF_Triangle, 0.5f, 2, 0.25f, 3, 0);
     },
     nullptr},
    {"FogGen", fNothing(), "missing FogGen argument in Effector 'Test'\n"},
    {"DeformVertexes 'Wave' { Div (4) DeformGen { Type = Square Amp (3) } }",
     [](const SEffector& E, const CEffector&) {
         // A fatal assertion inside a lambda leaves only the lambda, so mDeforms[0] is not read
         // when nothing was stored, and the table loop carries on with the next row.
         ASSERT_EQ(E.mnNumDeforms, 1);
         EXPECT_EQ(E.mDeforms[0].mnType, EDEF_Wave);
         // The spread is the reciprocal of Div: 1 / 4 = 0.25.
         EXPECT_FLOAT_EQ(E.mDeforms[0].mfSpread, 0.25f);
         fExpectWave(E.mDeforms[0].mWave, EWF_Square, 0, 3, 0, 0, 0);
     },
     nullptr},
    {"DeformVertexes 'bulge' { Div (0) }",
     [](const SEffector& E, const CEffector&) {
         // Div 0 has no reciprocal. The deformation is kept with a spread of 100 and the message
         // is logged, so a bad value does not drop the whole statement.
         ASSERT_EQ(E.mnNumDeforms, 1);
         EXPECT_EQ(E.mDeforms[0].mnType, EDEF_Bulge);
         EXPECT_FLOAT_EQ(E.mDeforms[0].mfSpread, 100.0f);
     },
     "illegal div value of 0 in DeformVertexes command for Effector 'Test'\n"},
    {"DeformVertexes 'Squeeze' { }",
     [](const SEffector& E, const CEffector&) { EXPECT_EQ(E.mDeforms[0].mnType, EDEF_Squeeze); },
     nullptr},
    {"DeformVertexes 'FromCenter' { Div DeformGen }",
     [](const SEffector& E, const CEffector&) {
         EXPECT_EQ(E.mDeforms[0].mnType, EDEF_FromCenter);
         // A Div with no value is different from Div (0): the spread stays 0 and nothing is
         // logged.
         EXPECT_EQ(E.mDeforms[0].mfSpread, 0.0f);
     },
     nullptr},
    {"DeformVertexes 'Twist' { Div (2) }", fNothing(),
     "Unknown deform type Twist in Effector 'Test' (skipping)\n"},
    {"DeformVertexes", fNothing(), "Unknown deform type  in Effector 'Test' (skipping)\n"},
    {"Detail = gfx/detail",
     [](const SEffector& E, const CEffector&) {
         EXPECT_EQ(E.mnFlags, EF_DETAIL);
         // The flag and the texture belong together; another test below covers the case where both
         // are withheld.
         EXPECT_NE(E.mpDetailTexture, nullptr);
     },
     nullptr},
    {"Detail", fNothing(), "missing Detail argument in Effector 'Test'\n"},
    {"Material = Stone", nullptr, nullptr},
    {"Material", fNothing(), "missing Material name in Effector 'Test'\n"},
    {"SkyTessPoint (1 2 3)",
     [](const SEffector&, const CEffector& M) { EXPECT_FLOAT_EQ(M.mSkyTessPoint[2], 3.0f); }, nullptr},
    {"SkySmoothZone0 (100)",
     [](const SEffector&, const CEffector& M) { EXPECT_FLOAT_EQ(M.mfSkySmoothZone0, 100.0f); },
     nullptr},
    {"SkySmoothZone1 (200)",
     [](const SEffector&, const CEffector& M) { EXPECT_FLOAT_EQ(M.mfSkySmoothZone1, 200.0f); },
     nullptr},
    {"SkyBorderColor (0.5 0.25 0)",
     [](const SEffector&, const CEffector& M) {
         // The border colour goes to the manager, so it is shared by all effectors and keeps its
         // value when the next one is compiled.
         EXPECT_FLOAT_EQ(M.mSkyBorderColor[0], 0.5f);
         EXPECT_FLOAT_EQ(M.mSkyBorderColor[1], 0.25f);
         EXPECT_FLOAT_EQ(M.mSkyBorderColor[2], 0.0f);
     },
     nullptr},
    {"SkySmoothLayersMask = 3",
     [](const SEffector&, const CEffector& M) { EXPECT_EQ(M.mnSkySmoothLayersMask, 3); }, nullptr},
    {"SkyTessPoint ()", fNothing(), "missing SkyTessPoint argument in Effector 'Test'\n"},
    {"SkySmoothZone0", fNothing(), "missing SkySmoothZone0 argument in Effector 'Test'\n"},
    {"SkySmoothZone1", fNothing(), "missing SkySmoothZone1 argument in Effector 'Test'\n"},
    {"SkyBorderColor", fNothing(), "missing SkyBorderColor argument in Effector 'Test'\n"},
    {"SkySmoothLayersMask", fNothing(),
     "missing SkySmoothLayersMask argument in Effector 'Test'\n"},
    {"SkyBox", fNothing(), "missing SkyBox argument in Effector 'Test'\n"},
};
}  // namespace

TEST_F(CEffectorParamsTest, EveryParamsKeywordSetsItsFields)
{
    int nCase = 0;
    for (const SParamsCase& Case : kParamsCases)
    {
        SCOPED_TRACE(Case.mszStatement);
        // Emptied for each row, so the message counts below belong to this statement alone.
        mfConsole().mfClear();
        // The manager outlives the rows. Zeroing both zones here lets the check at the end of the
        // loop see whether this row wrote to the first one.
        gEfManager.mfSkySmoothZone0 = gEfManager.mfSkySmoothZone1 = 0.0f;
        SEffector* pEffector = mfCompileParams({Case.mszStatement});
        if (Case.mfCheck)
            Case.mfCheck(*pEffector, gEfManager);
        if (Case.mszMessage)
            EXPECT_EQ(mfLogCount(Case.mszMessage), 1);
        else
            EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 0u);
        // Only the row that gives SkySmoothZone0 a value may change it. The 16 characters compared
        // include the space and the bracket, so the row with the bare keyword is expected to leave
        // zero, as is SkySmoothZone1.
        EXPECT_EQ(gEfManager.mfSkySmoothZone0 == 0.0f,
                  strncmp(Case.mszStatement, "SkySmoothZone0 (", 16) != 0);
        ++nCase;
    }
    EXPECT_EQ(nCase, static_cast<int>(sizeof(kParamsCases) / sizeof(kParamsCases[0])));
}

TEST_F(CEffectorParamsTest, MaterialComesFromTheHost)
{
    SEffector* pEffector = mfCompileParams({"Material = Stone"});
    ASSERT_NE(pEffector->mpMaterial, nullptr);
    // The effector must hold the very pointer the host returns for this name, not a copy of the
    // material.
    EXPECT_EQ(pEffector->mpMaterial, mfHost().mfMaterial("Stone", false));
}

TEST_F(CEffectorParamsTest, DetailTextureIsAskedOfTheBackend)
{
    SEffector* pEffector = mfCompileParams({"Detail = gfx/detail"});
    // Converts the stored pointer to the test backend's own record, which remembers the name,
    // flags and format of the request.
    STestTexture* pTexture = mfTexture(pEffector->mpDetailTexture);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->mName, "gfx/detail");
    EXPECT_EQ(pTexture->mnFlags, 0x200000);
    EXPECT_EQ(pTexture->mnFormat, 0);
}

TEST_F(CEffectorParamsTest, DetailOfAScreenPictureIsDropped)
{
    // The record the backend gives again keeps the flags of its first load:
    // a screen picture (0x4000) is no detail texture.
    const struct
    {
        // What decides is the bit 0x4000. 0x4003 is 0x4000 + 3 and has it, so the detail is
        // dropped; 0x40003 is 0x40000 + 3 and does not, so it is kept.
        int mnFirstFlags;
        bool mbKept;
    } kCases[] = {{0x4003, false}, {0x4000, false}, {0x40003, true}};
    int nCase = 0;
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mnFirstFlags);
        // A new name for each row, because a name that was already loaded would bring back the
        // flags of an earlier row.
        const std::string Name = "gfx/first" + std::to_string(nCase++);
        // This load has to come before the compile: the Detail request that follows then gets the
        // existing record with these flags, not one with its own.
        ASSERT_NE(mpRenderer->mfLoadTexture(Name.c_str(), Case.mnFirstFlags, 0), nullptr);
        SEffector* pEffector = mfCompileParams({"Detail = " + Name});
        EXPECT_EQ(pEffector->mpDetailTexture != nullptr, Case.mbKept);
        // The flag must follow the texture. EF_DETAIL without a texture would announce a detail
        // pass that has nothing to show.
        EXPECT_EQ((pEffector->mnFlags & EF_DETAIL) != 0, Case.mbKept);
    }
}

TEST_F(CEffectorParamsTest, SkyBoxLoadsSixSidesAndResetsTheSky)
{
    // A value other than the default, so that the reset checked further down is visible.
    gEfManager.mSkyTessPoint[0] = 5.0f;
    SEffector* pEffector = mfCompileParams({"SkyBox = env/night"});
    // The order of the suffixes is the order of mSkyTextures: entry 0 is env/night_rt and entry 5
    // is env/night_dn.
    const char* kSides[6] = {"rt", "bk", "lf", "ft", "up", "dn"};
    for (int i = 0; i < 6; ++i)
    {
        STestTexture* pTexture = mfTexture(gEfManager.mSkyTextures[i]);
        ASSERT_NE(pTexture, nullptr) << i;
        EXPECT_EQ(pTexture->mName, (std::string("env/night_") + kSides[i]).c_str());
        EXPECT_EQ(pTexture->mnFlags, 0x8000B);
        EXPECT_EQ(pTexture->mnFormat, 0x65);
    }
    EXPECT_EQ(pEffector->mnFlags, EF_SKYBOX | EF_COMPILED);
    // The manager's marker is back at zero once the compile ends, while the effector keeps
    // EF_SKYBOX as the lasting record.
    EXPECT_EQ(gEfManager.mbSkyBoxDeclared, 0);
    // The sky colours start at 252 of 255, about 0.988, and not at full white.
    const float fGrey = 252.0f / 255.0f;
    // One entry from each of the four colour arrays, and the border colour, stand for the reset of
    // them all.
    for (const float* pColor : {gEfManager.mSkyPointColors[0], gEfManager.mSkyCornerColors[0],
                                gEfManager.mSkySmoothCornerColors0[0],
                                gEfManager.mSkySmoothCornerColors1[0], gEfManager.mSkyBorderColor})
    {
        EXPECT_FLOAT_EQ(pColor[0], fGrey);
        EXPECT_FLOAT_EQ(pColor[2], fGrey);
        EXPECT_FLOAT_EQ(pColor[3], 1.0f);
    }
    // SkyBox restores the other sky settings to their defaults as well. A script that wants its
    // own values must therefore give them after SkyBox, or they are overwritten.
    EXPECT_EQ(gEfManager.mSkyTessPoint[0], 0.0f);
    EXPECT_EQ(gEfManager.mfSkySmoothZone0, 2048.0f);
    EXPECT_EQ(gEfManager.mfSkySmoothZone1, 16384.0f);
    EXPECT_EQ(gEfManager.mnSkySmoothLayersMask, 1);
    // A later effector without SkyBox must not inherit the flag from the one compiled before it.
    EXPECT_EQ(mfCompileParams({"NoSpots"})->mnFlags & EF_SKYBOX, 0u);
}

TEST_F(CEffectorParamsTest, DirectDrawColoursExchangeRedAndBlue)
{
    // Set before compiling because the exchange happens as the colour is read. (1 0 0) is stored
    // as (0 0 1), and (0 0.5 1) as (1 0.5 0), for both the effector's fog and the manager's sky.
    gSwapRB = 1;
    SEffector* pEffector = mfCompileParams({"FogParms { Color (1 0 0) }", "SkyBorderColor (0 0.5 1)"});
    EXPECT_FLOAT_EQ(pEffector->mFogColor[0], 0.0f);
    EXPECT_FLOAT_EQ(pEffector->mFogColor[2], 1.0f);
    EXPECT_FLOAT_EQ(gEfManager.mSkyBorderColor[0], 1.0f);
    EXPECT_FLOAT_EQ(gEfManager.mSkyBorderColor[2], 0.0f);
}

TEST_F(CEffectorParamsTest, WaveTypeWords)
{
    struct SWaveCase
    {
        const char* mszWord;
        EWF meType;
    };
    // The two inverse types each have a short and a long spelling. Noise stands for an unknown
    // word, which gives EWF_None rather than keeping the type already there.
    const SWaveCase kCases[] = {
        {"Sin", EWF_Sin},         {"square", EWF_Square},
        {"Triangle", EWF_Triangle}, {"SawTooth", EWF_SawTooth},
        {"InverseSawTooth", EWF_InverseSawTooth}, {"InvSawTooth", EWF_InverseSawTooth},
        {"Hill", EWF_Hill},       {"InverseHill", EWF_InverseHill},
        {"invhill", EWF_InverseHill}, {"Noise", EWF_None},
    };
    for (const SWaveCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszWord);
        // Filled in beforehand to show what the compiler touches: the level of 7 must survive
        // because the text does not mention it, while the clamp of 1 must be cleared because the
        // word Clamp is absent.
        SWaveForm Wave = {EWF_Sin, 7.0f, 0, 0, 0, 1};
        std::string Text = std::string("Type = ") + Case.mszWord;
        std::vector<char> Data(Text.begin(), Text.end());
        Data.push_back(0);
        CEffector::mfCompileWaveForm(&Wave, Data.data());
        EXPECT_EQ(Wave.meType, Case.meType);
        EXPECT_EQ(Wave.mfLevel, 7.0f);  // not mentioned: kept
        EXPECT_EQ(Wave.mnClamp, 0);
    }
}

TEST_F(CEffectorParamsTest, FiveDeformationsKeepFour)
{
    std::string Deform = "DeformVertexes 'Wave' { Div (2) }";
    SEffector* pEffector = mfCompileParams({Deform, Deform, Deform, Deform, Deform});
    // The first four are stored and the fifth is skipped with one message, so the count never
    // passes the end of mDeforms.
    EXPECT_EQ(pEffector->mnNumDeforms, MAX_DEFORMSTAGES);
    EXPECT_EQ(mfLogCount("MAX_DEFORMSTAGES hit (4) in Effector 'Test' (skipping)\n"), 1);
}

TEST_F(CEffectorParamsTest, UnknownWordsEndTheirSection)
{
    // A misspelt keyword drops the rest of Params; the next section compiles.
    SEffector* pEffector =
        mfCompileBody(fEfSection("Params", {"NoSpots", "Srot = Water", "NoMipmaps"}) +
                      fEfSection("Params", {"PolygonOffset"}));
    // NoSpots came before the misspelt Srot and holds; NoMipmaps came after it and is lost.
    // PolygonOffset stands in the second section and still applies.
    EXPECT_EQ(pEffector->mnFlags, EF_NOSPOTS | EF_POLYGONOFFSET);

    // A section word the compiler does not know ends the body.
    pEffector = mfCompileBody(fEfSection("Params", {"NoSpots"}) + fEfSection("Bogus", {}) +
                              fEfSection("Params", {"NoMipmaps"}));
    // Here the unknown word is a section name, so the Params section after it is not reached and
    // its NoMipmaps has no effect.
    EXPECT_EQ(pEffector->mnFlags, EF_NOSPOTS);

    // Params only: compiled but not marked as compiled from layers.
    EXPECT_EQ(pEffector->meSort, ESORT_None);
    EXPECT_EQ(pEffector->mnNumLayers, 0);
    // A section word with no block behind it is reported and sets nothing.
    EXPECT_EQ(mfCompileBody("Params")->mnFlags, 0u);
    EXPECT_TRUE(mfLogged("missing Params block in Effector 'Test'\n"));
}
