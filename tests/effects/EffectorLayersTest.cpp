// Layer sections: blend and depth state, colour, alpha and coordinate
// generators, texture-coordinate modifiers, and the textures asked of the
// backend.
#include <cstring>
#include <functional>

#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Compiles short pieces of effector script and checks the layer data, log messages and texture
// requests that come out. mfCompileLayer wraps statements into one Layer section and passes it to
// mfCompileBody, which compiles it into a newly allocated effector named "Test", the name the
// expected messages quote. Many tests are tables whose rows go through the same steps: clear the
// log, compile, compare, remove the effector. The log and the renderer's call list keep growing
// between compiles, so counts are only meaningful from the last time they were cleared.
class CEffectorLayersTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
        // Cleared after mfInit, so that requests and messages from initialisation do not count in
        // the tests.
        mpRenderer->mfClearCalls();
        mfConsole().mfClear();
    }

    SEffector* mfCompileBody(const std::string& Body, int nKind = EFK_WorldSurface)
    {
        SEffector* pEffector = CEffector::mfAlloc(nKind, -1);
        // Has to be set before compiling, because the messages quote the name.
        strcpy(pEffector->mszName, "Test");
        std::vector<char> Text(Body.begin(), Body.end());
        // The compiler takes a writable, zero-terminated buffer. This copy ends with the function,
        // so nothing in the compiled effector may point into it.
        Text.push_back(0);
        return gEfManager.mfCompile(pEffector, Text.data());
    }
    // One Layer section showing "wall" unless the statements name a map.
    SEffector* mfCompileLayer(std::initializer_list<std::string> Statements)
    {
        // The default goes first so that a Map among the statements comes later and replaces it.
        // The texture is requested only once the section is read, so a replaced "wall" is never
        // asked for.
        std::vector<std::string> All = {"Map = wall"};
        All.insert(All.end(), Statements.begin(), Statements.end());
        std::string Body = "Layer\n{\n";
        for (const std::string& Statement : All)
            Body += Statement + "\n";
        return mfCompileBody(Body + "}\n");
    }
    // Texture requests (slot 45) of the layers: those of preparation's
    // default detail texture left out.
    THostVector<const STestCall*> mfLayerLoads()
    {
        // The pointers lead into the renderer's own call list and are good only until it is
        // cleared. The filter goes by name, so a layer that used the default detail texture's name
        // would be left out as well.
        THostVector<const STestCall*> Loads;
        for (const STestCall& Call : mpRenderer->mfCalls())
            if (Call.mnSlot == 45 && Call.mText != r_DetailDefault.mszValue)
                Loads.push_back(&Call);
        return Loads;
    }
    // Flags and format of the last of them.
    THostVector<int> mfLastLoad()
    {
        THostVector<const STestCall*> Loads = mfLayerLoads();
        // With no request at all the result is empty, so comparing it with a pair of values fails
        // instead of reading a call that is not there.
        return Loads.empty() ? THostVector<int>{} : Loads.back()->mArgs;
    }
    // With a message, checks that this text was logged exactly once and does not look at others;
    // with null, checks that mfTexts finds nothing for level 3.
    void mfExpectOnlyMessage(const char* szMessage)
    {
        if (szMessage)
        {
            EXPECT_EQ(mfLogCount(szMessage), 1) << szMessage;
        }
        else
        {
            EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 0u);
        }
    }
};

const SEfLayer& fLayer0(const SEffector* pEffector) { return pEffector->mLayers[0]; }

TEST_F(CEffectorLayersTest, StateWordsComeFromBlendDepthAndAlphaStatements)
{
    // A row holds the statements, the two state words expected, the flags of the texture request
    // and the message, null where the log must stay empty.
    struct SCase
    {
        std::initializer_list<std::string> mStatements;
        uint32_t mnState;
        // Blend, DepthMask and NoDepthTest leave this word at 0x100 in these rows, while
        // DepthFunc, AlphaFunc and ClampTexCoords put their bits into both words.
        uint32_t mnPortalState;
        // A Blend that really blends adds 0x40000. ONE ZERO, a malformed pair and NoPortalBlend
        // alone do not.
        int mnTextureFlags;
        const char* mszMessage;
    };
    // A blend is source bits plus destination bits: SRC_ALPHA 0x5 and ONE_MINUS_SRC_ALPHA 0x60
    // give 0x65. Blending drops the 0x100 of a plain layer unless DepthMask asks for it again:
    // DST_COLOR ZERO with DepthMask is 0x3 + 0x10 + 0x100 = 0x113. ONE ZERO counts as no blend and
    // keeps 0x100. An unknown factor is replaced by ONE, but a text that is not two words
    // separated by a space leaves the state at 0. Case does not matter in factor names.
    const SCase kCases[] = {
        {{}, 0x100, 0x100, 0, nullptr},
        {{"Blend (ONE ZERO)"}, 0x100, 0x100, 0, nullptr},
        {{"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)"}, 0x65, 0x100, 0x40000, nullptr},
        {{"Blend (src_alpha_saturate one_minus_dst_alpha)"}, 0x89, 0x100, 0x40000, nullptr},
        {{"Blend (ADD ONE)"}, 0x22, 0x100, 0x40000,
         "unknown SRC BlendMode 'ADD' in Effector 'Test', substituting ONE\n"},
        {{"Blend (DST_COLOR BOGUS)"}, 0x23, 0x100, 0x40000,
         "unknown DST BlendMode 'BOGUS' in Effector 'Test', substituting ONE\n"},
        {{"Blend (ONE_MINUS_SRC_ALPHA_AND_THEN_SOME_MORE_WORDS ONE)"}, 0x22, 0x100, 0x40000,
         "unknown SRC BlendMode 'ONE_MINUS_SRC_ALPHA_AND_THEN_SOME_MORE_WORDS' in Effector "
         "'Test', substituting ONE\n"},
        {{"Blend (ONE)"}, 0, 0x100, 0, "invalid Blend name 'ONE' in Effector 'Test'\n"},
        {{"Blend (ONE\tZERO)"}, 0, 0x100, 0, "invalid Blend name 'ONE\tZERO' in Effector 'Test'\n"},
        {{"Blend"}, 0, 0x100, 0, "invalid Blend name '' in Effector 'Test'\n"},
        {{"Blend (DST_COLOR ZERO)", "DepthMask"}, 0x113, 0x100, 0x40000, nullptr},
        {{"DepthMask (false)"}, 0, 0x100, 0, nullptr},
        {{"DepthMask", "NoDepthTest"}, 0x10000, 0x100, 0, nullptr},
        {{"DepthFunc (Equal)"}, 0x100100, 0x100100, 0, nullptr},
        {{"DepthFunc (Equal)", "DepthFunc (Less)"}, 0x100100, 0x100100, 0,
         "unknown DepthFunc name 'Less' in Effector 'Test'\n"},
        {{"AlphaFunc (GE128)"}, 0x40000100, 0x40000100, 0, nullptr},
        {{"AlphaFunc (lt128)"}, 0x20000100, 0x20000100, 0, nullptr},
        {{"AlphaFunc (GT1)"}, 0x100, 0x100, 0, "invalid AlphaFunc name 'GT1' in Effector 'Test'\n"},
        {{"ClampTexCoords"}, 0x2100, 0x2100, 0, nullptr},
        {{"NoPortalBlend (ONE ONE)"}, 0x100, 0x22, 0, nullptr},
        {{"NoPortalBlend (ONE ZERO)", "Blend (ZERO SRC_COLOR)"}, 0x31, 0x100, 0x40000, nullptr},
        {{"NoMipmaps"}, 0x100, 0x100, 3, nullptr},
        {{"BumpDetect (Red)"}, 0x100, 0x100, 0x20000000, nullptr},
        {{"BumpDetect (Alpha)"}, 0x100, 0x100, 0x8000000, nullptr},
        {{"BumpDetect (Purple)"}, 0x100, 0x100, static_cast<int>(0x80000000),
         "invalid BumpDetect argument 'Purple' in Effector 'Test'\n"},
    };
    for (const SCase& Case : kCases)
    {
        // The first row has no statements, and begin() of an empty list must not be dereferenced.
        SCOPED_TRACE(Case.mStatements.size() ? *Case.mStatements.begin() : "Map only");
        mfConsole().mfClear();
        const SEffector* pEffector = mfCompileLayer(Case.mStatements);
        const SEfLayer& Layer = fLayer0(pEffector);
        EXPECT_EQ(Layer.mnInUse, 1);
        EXPECT_EQ(Layer.mnState, Case.mnState);
        EXPECT_EQ(Layer.mnPortalState, Case.mnPortalState);
        // Base textures are asked for with the state word as format.
        EXPECT_EQ(mfLastLoad(), (THostVector<int>{Case.mnTextureFlags, static_cast<int>(Case.mnState)}));
        EXPECT_EQ(mfTexture(Layer.mStages[0].mpTexture)->mName, "wall");
        mfExpectOnlyMessage(Case.mszMessage);
        // The cast only takes back the const added by the local pointer; the effector from
        // mfCompileLayer is not const.
        CEffector::mfRemove(const_cast<SEffector*>(pEffector));
    }
}

// Every factor name in both places of Blend and NoPortalBlend: the source
// before ONE, the destination after ZERO (ONE ZERO would be no blend).
TEST_F(CEffectorLayersTest, EveryBlendFactorNameGivesItsStateBits)
{
    struct SFactor
    {
        const char* mszName;
        uint32_t mnBits;
    };
    const SFactor kSources[] = {
        {"ZERO", 0x1},      {"ONE", 0x2},       {"DST_COLOR", 0x3},           {"ONE_MINUS_DST_COLOR", 0x4},
        {"SRC_ALPHA", 0x5}, {"ONE_MINUS_SRC_ALPHA", 0x6}, {"DST_ALPHA", 0x7}, {"ONE_MINUS_DST_ALPHA", 0x8},
        {"SRC_ALPHA_SATURATE", 0x9},
    };
    // The two lists differ: the DST_COLOR names and SRC_ALPHA_SATURATE exist only as sources, the
    // SRC_COLOR names only as destinations. A name in both uses the lowest hex digit as source and
    // the next one as destination, as SRC_ALPHA does with 0x5 and 0x50.
    const SFactor kDestinations[] = {
        {"ZERO", 0x10},      {"ONE", 0x20},       {"SRC_COLOR", 0x30}, {"ONE_MINUS_SRC_COLOR", 0x40},
        {"SRC_ALPHA", 0x50}, {"ONE_MINUS_SRC_ALPHA", 0x60}, {"DST_ALPHA", 0x70}, {"ONE_MINUS_DST_ALPHA", 0x80},
    };
    struct SPair
    {
        std::string mWords;
        uint32_t mnBlend;
    };
    std::vector<SPair> Pairs;
    // ONE as destination adds 0x20, so SRC_ALPHA ONE is expected as 0x25.
    for (const SFactor& Source : kSources)
        Pairs.push_back({std::string(Source.mszName) + " ONE", Source.mnBits | 0x20});
    // ZERO as source adds 0x1, so ZERO SRC_COLOR is expected as 0x31.
    for (const SFactor& Destination : kDestinations)
        Pairs.push_back({std::string("ZERO ") + Destination.mszName, 0x1 | Destination.mnBits});
    for (const SPair& Pair : Pairs)
    {
        SCOPED_TRACE(Pair.mWords);
        mfConsole().mfClear();
        const SEffector* pBlend = mfCompileLayer({"Blend (" + Pair.mWords + ")"});
        EXPECT_EQ(fLayer0(pBlend).mnState, Pair.mnBlend);
        // Each statement must change its own word only; the other one keeps the 0x100 of a plain
        // layer.
        EXPECT_EQ(fLayer0(pBlend).mnPortalState, 0x100u);
        CEffector::mfRemove(const_cast<SEffector*>(pBlend));
        const SEffector* pPortal = mfCompileLayer({"NoPortalBlend (" + Pair.mWords + ")"});
        EXPECT_EQ(fLayer0(pPortal).mnState, 0x100u);
        EXPECT_EQ(fLayer0(pPortal).mnPortalState, Pair.mnBlend);
        CEffector::mfRemove(const_cast<SEffector*>(pPortal));
        // The log was cleared once for the pair, so this covers both compiles.
        mfExpectOnlyMessage(nullptr);
    }
}

typedef std::function<void(const SEffector&)> TfCheck;

// The check receives the whole effector and not just the layer, because some generators also set
// flags on the effector.
struct SGeneratorCase
{
    const char* mszStatement;
    TfCheck mfCheck;
    const char* mszMessage;
};

// The flags the compiler set; preparation's per-vertex mark left out.
uint32_t fCompilerFlags(const SEffector& E) { return E.mnFlags & ~EF_EVALVERTS; }

// Builds a check to run later. The lambda captures by value, since the arguments are long gone
// when the table's checks are called. The flags are compared for equality, so a generator that
// sets one more than listed fails too.
TfCheck fRgbGen(int nGen, uint32_t nFlags = 0)
{
    return [=](const SEffector& E) {
        EXPECT_EQ(E.mLayers[0].mnRgbGen, nGen);
        EXPECT_EQ(fCompilerFlags(E), nFlags | EF_COMPILED);
    };
}
TfCheck fAlphaGen(int nGen, uint32_t nFlags = 0)
{
    return [=](const SEffector& E) {
        EXPECT_EQ(E.mLayers[0].mnAlphaGen, nGen);
        EXPECT_EQ(fCompilerFlags(E), nFlags | EF_COMPILED);
    };
}
// Colours are expected as bytes cut off from value * 255: 0.5 gives 127.5 and so 127, while 2.5 is
// held at 255. The generator that a statement does not touch is expected as 0.
TfCheck fConstColor(int nGen, int nAlphaGen, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return [=](const SEffector& E) {
        const SEfLayer& L = E.mLayers[0];
        EXPECT_EQ(L.mnRgbGen, nGen);
        EXPECT_EQ(L.mnAlphaGen, nAlphaGen);
        // The bytes are widened to int so that a mismatch is printed as numbers, not as
        // characters.
        EXPECT_EQ(std::vector<int>(L.mConstColor, L.mConstColor + 4), (std::vector<int>{r, g, b, a}));
    };
}
// Start and end are scaled to bytes while the height is only cut to an integer: (0.5 1 3.7) gives
// 127, 255 and 3, and (0 0.2 -2) gives 0, 51 and -2.
TfCheck fDecay(int nGen, int nStart, int nEnd, int nHeight)
{
    return [=](const SEffector& E) {
        const SEfLayer& L = E.mLayers[0];
        EXPECT_EQ(L.mnAlphaGen, nGen);
        EXPECT_EQ(L.mnDecayStart, nStart);
        EXPECT_EQ(L.mnDecayEnd, nEnd);
        EXPECT_EQ(L.mnDecayHeight, nHeight);
    };
}
TfCheck fTexGen(eEvalTC eSource)
{
    return [=](const SEffector& E) { EXPECT_EQ(E.mLayers[0].mStages[0].meTCSource, eSource); };
}
TfCheck fColorOp(int nOp)
{
    return [=](const SEffector& E) { EXPECT_EQ(E.mLayers[0].mStages[0].mnColorOp, nOp); };
}

// For rgbGen and AlphaGen, an unknown or missing word logs a message and leaves Identity. Fixed
// without a value still selects Fixed and uses full intensity, but rgbGen then leaves alpha at 0,
// whereas a given colour sets it to 255. A decay without values falls back to Identity with all
// its numbers at 0. TexGen and tcGen are one statement, and its messages say TexGen either way.
const SGeneratorCase kGeneratorCases[] = {
    {"rgbGen (Identity)", fRgbGen(ERGB_Identity), nullptr},
    {"rgbGen (object)", fRgbGen(ERGB_Object), nullptr},
    {"rgbGen (OneMinusObject)", fRgbGen(ERGB_OneMinusObject), nullptr},
    {"rgbGen (FromClient)", fRgbGen(ERGB_FromClient), nullptr},
    {"rgbGen (OneMinusFromClient)", fRgbGen(ERGB_OneMinusFromClient), nullptr},
    {"rgbGen (LightingDiffuse)", fRgbGen(ERGB_LightingDiffuse, EF_DIFFUSELIT), nullptr},
    {"rgbGen (DynLightingDiffuse)", fRgbGen(ERGB_DynLightingDiffuse, EF_DIFFUSELIT | EF_DYNLIT),
     nullptr},
    {"rgbGen (LightingDiffuseSpecular)", fRgbGen(ERGB_LightingDiffuseSpecular), nullptr},
    {"rgbGen 'Wave' { Type = Triangle Level = 0.25 Amp = 0.5 Phase = 0.1 Freq = 2 }",
     [](const SEffector& E) {
         const SEfLayer& L = E.mLayers[0];
         EXPECT_EQ(L.mnRgbGen, ERGB_Wave);
         // rgbGen fills the colour wave and AlphaGen the alpha wave, so the two Wave rows read
         // different members.
         EXPECT_EQ(L.mRgbWave.meType, EWF_Triangle);
         EXPECT_FLOAT_EQ(L.mRgbWave.mfAmp, 0.5f);
         EXPECT_FLOAT_EQ(L.mRgbWave.mfFreq, 2.0f);
     },
     nullptr},
    {"rgbGen 'Fixed' (1 0.5 0)", fConstColor(ERGB_Fixed, 0, 255, 127, 0, 255), nullptr},
    {"rgbGen (Fixed)", fConstColor(ERGB_Fixed, 0, 255, 255, 255, 0),
     "missing RgbGen Fixed value in Effector 'Test' (use 1.0)\n"},
    {"rgbGen (Glow)", fRgbGen(ERGB_Identity), "unknown rgbGen parameter 'Glow' in Effector 'Test'\n"},
    {"rgbGen", fRgbGen(ERGB_Identity), "missing parameters for rgbGen in Effector 'Test' (Skipping)\n"},
    {"AlphaGen (Portal)", fAlphaGen(EALPHA_Portal), nullptr},
    {"AlphaGen (LightingSpecular)", fAlphaGen(EALPHA_LightingSpecular), nullptr},
    {"AlphaGen (DynLightingSpecular)", fAlphaGen(EALPHA_DynLightingSpecular, EF_DYNLIT), nullptr},
    {"AlphaGen (OneMinusFromClient)", fAlphaGen(EALPHA_OneMinusFromClient), nullptr},
    {"AlphaGen 'Wave' { Type = Sin Clamp }",
     [](const SEffector& E) {
         EXPECT_EQ(E.mLayers[0].mnAlphaGen, EALPHA_Wave);
         EXPECT_EQ(E.mLayers[0].mAlphaWave.meType, EWF_Sin);
         // Clamp stands in the block without a value; its presence alone sets the flag.
         EXPECT_EQ(E.mLayers[0].mAlphaWave.mnClamp, 1);
     },
     nullptr},
    {"AlphaGen 'Fixed' (0.5)", fConstColor(0, EALPHA_Fixed, 0, 0, 0, 127), nullptr},
    {"AlphaGen 'Fixed' (2.5)", fConstColor(0, EALPHA_Fixed, 0, 0, 0, 255), nullptr},
    {"AlphaGen (Fixed)", fConstColor(0, EALPHA_Fixed, 0, 0, 0, 255),
     "missing AlphaGen Fixed value in Effector 'Test' (use 1.0)\n"},
    {"AlphaGen 'VertDecay' (0.5 1 3.7)", fDecay(EALPHA_VertDecay, 127, 255, 3), nullptr},
    {"AlphaGen 'TimeDecay' (0 0.2 -2)", fDecay(EALPHA_TimeDecay, 0, 51, -2), nullptr},
    {"AlphaGen (VertDecay)", fDecay(EALPHA_Identity, 0, 0, 0),
     "missing AlphaGen VertDecay value in Effector 'Test' (use 1.0)\n"},
    {"AlphaGen (TimeDecay)", fDecay(EALPHA_Identity, 0, 0, 0),
     "missing AlphaGen TimeDecay value in Effector 'Test' (use 1.0)\n"},
    {"AlphaGen (Dim)", fAlphaGen(EALPHA_Identity), "unknown AlphaGen parameter 'Dim' in Effector 'Test'\n"},
    {"AlphaGen", fAlphaGen(EALPHA_Identity),
     "missing parameters for AlphaGen in Effector 'Test' (Skipping)\n"},
    {"TexGen (Environment)", fTexGen(ETC_Environment), nullptr},
    {"TexGen (SphereMap)", fTexGen(ETC_SphereMap), nullptr},
    {"tcGen (SphereMapEnvironment)", fTexGen(ETC_SphereMapEnvironment), nullptr},
    {"tcGen (lightmap)", fTexGen(ETC_Lightmap), nullptr},
    {"TexGen (Texture)", fTexGen(ETC_Texture), nullptr},
    {"TexGen (Base)", fTexGen(ETC_Texture), nullptr},
    // Sources and operations left open get preparation's defaults.
    {"TexGen (Cube)", fTexGen(ETC_Texture), "unknown TexGen parameter 'Cube' in Effector 'Test'\n"},
    {"tcGen", fTexGen(ETC_Texture), "missing parameters for TexGen in Effector 'Test' (Skipping)\n"},
    {"TexColorOp (BlendDiffuseAlpha)", fColorOp(ECO_BlendDiffuseAlpha), nullptr},
    {"TexColorOp (Modulate4X)", fColorOp(ECO_Modulate4X), nullptr},
    {"TexColorOp (AddSigned2X)", fColorOp(ECO_AddSigned2X), nullptr},
    {"TexColorOp (SelectArg1)", fColorOp(ECO_SelectArg1), nullptr},
    {"TexColorOp (Subtract)", fColorOp(ECO_Modulate),
     "unknown TexColorOp parameter 'Subtract' for TexColorOp in Effector 'Test' (Skipping)\n"},
    {"TexColorOp", fColorOp(ECO_Modulate),
     "missing parameters for TexColorOp in Effector 'Test' (Skipping)\n"},
};

TEST_F(CEffectorLayersTest, GeneratorsAndColourOperations)
{
    for (const SGeneratorCase& Case : kGeneratorCases)
    {
        SCOPED_TRACE(Case.mszStatement);
        mfConsole().mfClear();
        SEffector* pEffector = mfCompileLayer({Case.mszStatement});
        // Holds for the failing rows too: a bad generator statement costs the layer its generator,
        // not its place.
        EXPECT_EQ(fLayer0(pEffector).mnInUse, 1);
        Case.mfCheck(*pEffector);
        mfExpectOnlyMessage(Case.mszMessage);
        CEffector::mfRemove(pEffector);
    }
}

TEST_F(CEffectorLayersTest, ColoursExchangeRedAndBlueUnderTheDirect3DDriver)
{
    // Must be set before compiling, since the exchange is made when the colours are stored: (1 0.5
    // 0) becomes the bytes 0, 127, 255.
    gSwapRB = 1;
    const SEffector* pEffector =
        mfCompileBody("Layer { Map = a }\nLayer { Map = b Blend (ONE ONE) rgbGen 'Fixed' (1 0.5 0) "
                      "SkyPointColor (1 0 0.25) CloudsDepth (3.5) CloudsSpeed }");
    const SEfLayer& Layer = pEffector->mLayers[1];
    EXPECT_EQ(std::vector<int>(Layer.mConstColor, Layer.mConstColor + 4),
              (std::vector<int>{0, 127, 255, 255}));
    // The sky colour is kept in the manager under the layer's index, here 1, and as floats. Three
    // values were given, and the fourth is filled with 1.
    const float* pSky = gEfManager.mSkyPointColors[1];
    EXPECT_EQ(std::vector<float>(pSky, pSky + 4), (std::vector<float>{0.25f, 0.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(Layer.mfCloudsDepth, 3.5f);
    EXPECT_EQ(mfLogCount("missing CloudsSpeed argument for layer 1 in Effector 'Test'\n"), 1);
}

TEST_F(CEffectorLayersTest, SpecialMapNames)
{
    mpRenderer->mfAddMissingTexture("gone");
    SEffector* pEffector = mfCompileLayer({"Map = $WhiteImage"});
    EXPECT_EQ(fLayer0(pEffector).mStages[0].mpTexture, mpRenderer->mpWhiteTexture);
    EXPECT_EQ(mfLayerLoads().size(), 0u);

    // Built by hand because the lightmap must be on the effector before its layer is compiled, and
    // mfCompileBody allocates the effector itself.
    SEffector* pLit = CEffector::mfAlloc(EFK_WorldSurface, -1);
    strcpy(pLit->mszName, "Lit");
    pLit->mpLightmapTexture = gLightmapTextures[3];
    // mfCompileLayer takes the inside of a section, without the Layer word and braces, in a buffer
    // it may write to.
    char szBody[] = "Map = $lightmap";
    ASSERT_EQ(gEfManager.mfCompileLayer(pLit, &pLit->mLayers[0], szBody), 1);
    EXPECT_EQ(pLit->mLayers[0].mStages[0].mpTexture, gLightmapTextures[3]);

    // Without a lightmap the default lightmap texture, reported for world surfaces.
    struct SCase
    {
        int mnKind;
        int mnMessages;
    };
    // Both kinds end up with the same texture, the renderer's white one; only the message depends
    // on the kind.
    for (const SCase& Case : {SCase{EFK_WorldSurface, 1}, SCase{EFK_Model, 0}})
    {
        mfConsole().mfClear();
        SEffector* pUnlit = mfCompileBody("Layer { Map = $Lightmap }", Case.mnKind);
        EXPECT_EQ(pUnlit->mLayers[0].mStages[0].mpTexture, mpRenderer->mpWhiteTexture);
        EXPECT_EQ(mfLogCount("$Lightmap specified in 'Test', no lightmap found in Level file "
                             "(probably need to re-BSP)\n"),
                  Case.mnMessages);
        CEffector::mfRemove(pUnlit);
    }
}

TEST_F(CEffectorLayersTest, ALayerWithoutTextureLeavesItsIndexToTheNextSection)
{
    mpRenderer->mfAddMissingTexture("gone");
    STexPic* pHollow = mpRenderer->mfLoadTexture("hollow", 0, 0);
    // A texture that loads but carries this flag is treated like one that could not be loaded.
    pHollow->mnFlags |= 0x20000;
    // The first three sections yield no texture, so the fourth and fifth become layers 0 and 1.
    SEffector* pEffector = mfCompileBody(
        "Layer { Map = gone Blend (ONE ONE) }\nLayer { Map = hollow }\nLayer { Blend (ONE ONE) }\n"
        "Layer { Map = base }\nLayer { Map = glow Blend (ONE ONE) }");
    EXPECT_EQ(mfLogCount("LoadTexture couldn't load Texture 'gone' in Effector 'Test'\n"), 1);
    EXPECT_EQ(mfLogCount("LoadTexture couldn't load Texture 'hollow' in Effector 'Test'\n"), 1);
    // The third section names no map, so the message quotes an empty name.
    EXPECT_EQ(mfLogCount("LoadTexture couldn't load Texture '' in Effector 'Test'\n"), 1);
    EXPECT_EQ(mfTexture(pEffector->mLayers[0].mStages[0].mpTexture)->mName, "base");
    EXPECT_EQ(mfTexture(pEffector->mLayers[1].mStages[0].mpTexture)->mName, "glow");
    // The failed first section had already read Blend (ONE ONE). Its 0x22 must not stay behind in
    // the entry that the fourth section takes over.
    EXPECT_EQ(pEffector->mLayers[0].mnState, 0x100u);
    EXPECT_EQ(pEffector->mLayers[1].mnInUse, 1);
    EXPECT_EQ(pEffector->mLayers[2].mnInUse, 0);
    EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 3u);
}

TEST_F(CEffectorLayersTest, LaterLayersThatAreOpaqueOrWriteDepthAreReported)
{
    mfCompileBody("Layer { Map = a }\nLayer { Map = b }\nLayer { Map = c Blend (ONE ONE) DepthMask }");
    // Layer 0 is exempt. Layer 1 is opaque and writes depth, so it counts in both messages; layer
    // 2 blends but asks for DepthMask, so it counts only in the second.
    EXPECT_EQ(mfLogCount("Effector 'Test' has opaque maps defined after layer 0!!!\n"), 1);
    EXPECT_EQ(mfLogCount("Effector 'Test' has depthmask enabled after layer 0!!!\n"), 2);
}

TEST_F(CEffectorLayersTest, ANinthLayerIsSkipped)
{
    std::string Body;
    for (int i = 0; i < 9; ++i)
        Body += "Layer { Map = m" + std::to_string(i) + " Blend (ONE ONE) }\n";
    SEffector* pEffector = mfCompileBody(Body);
    // Walks the effector's whole layer array, so it also shows that eight sections fill it
    // completely.
    for (const SEfLayer& Layer : pEffector->mLayers)
        EXPECT_EQ(Layer.mnInUse, 1);
    EXPECT_EQ(mfTexture(pEffector->mLayers[7].mStages[0].mpTexture)->mName, "m7");
    EXPECT_EQ(mfLogCount("more than 8 layers in Effector 'Test' (skipping)\n"), 1);
    // The ninth section is refused before its map is requested, so "m8" never reaches the backend.
    EXPECT_EQ(mfLayerLoads().size(), 8u);
}

TEST_F(CEffectorLayersTest, TextureFlagsOfTheEffector)
{
    SEffector* pScreen = mfCompileBody("Layer { Map = pic Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA) }",
                                       EFK_Screen);
    EXPECT_EQ(mfTexture(pScreen->mLayers[0].mStages[0].mpTexture)->mName, "pic");
    // The blend accounts for 0x40000, as in the state table; the remaining 0x4000 comes with the
    // screen kind.
    EXPECT_EQ(mfLastLoad(), (THostVector<int>{0x44000, 0x65}));
    mfCompileBody("Params { NoMipmaps }\nLayer { Map = w BumpDetect (Blue) }");
    // NoMipmaps in Params reaches the layer's request with the same value 3 that the layer
    // statement gives; BumpDetect adds the high bit.
    EXPECT_EQ(mfLastLoad(), (THostVector<int>{0x40000003, 0x100}));
}

TEST_F(CEffectorLayersTest, BumpLayersNeedABackendWithBumpMapping)
{
    SEffector* pNoBump = mfCompileBody("Layer { Map = w }\nLayer { Map = $AutoProc TexType (Bump) }\n"
                                       "Layer { Map = e TexType (Env) }");
    // Without bump mapping the layer is dropped silently: no image is built and nothing is logged,
    // so the same script can serve both kinds of backend.
    EXPECT_EQ(pNoBump->mLayers[1].mnInUse, 0);
    EXPECT_EQ(pNoBump->mnFlags & EF_BUMPLAYERS, 0u);
    EXPECT_EQ(mpRenderer->mfCallCount(50), 0);
    EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 0u);

    mpRenderer->mnBumpmap = 1;
    // The size the backend will report for a texture. It comes back in the image request below,
    // which shows that the bump image takes its size from there.
    mpRenderer->mnTextureWidth = 96;
    mpRenderer->mnTextureHeight = 32;
    SEffector* pBump = mfCompileBody(
        "Layer { Map = rock }\nLayer { Map = $AutoProc TexType (Bump) BumpDetect (Green) }\n"
        "Layer { Map = $AutoPic TexType (bumpy) }\nLayer { Map = sky TexType (Environment) }");
    const STestCall* pBuild = mpRenderer->mfLastCall(50);
    ASSERT_NE(pBuild, nullptr);
    // The built image is named after the effector and the map name as written, which lets a later
    // layer ask for it by name.
    EXPECT_EQ(pBuild->mText, "Test_$AutoProc");
    EXPECT_EQ(pBuild->mArgs, (THostVector<int>{96, 32, 0x10010000, 0xA0}));
    EXPECT_EQ(pBump->mLayers[1].mStages[0].mnTexKind, ETT_Bump);
    // The third section builds nothing of its own but ends up with the very texture of the second.
    EXPECT_EQ(pBump->mLayers[2].mStages[0].mpTexture, pBump->mLayers[1].mStages[0].mpTexture);
    EXPECT_EQ(pBump->mLayers[3].mStages[0].mnTexKind, ETT_Env);
    // An environment texture is not requested with its state word as format; 0xB0 takes that
    // place, as 0xA0 does for bump textures.
    EXPECT_EQ(mfLastLoad(), (THostVector<int>{0, 0xB0}));
    EXPECT_EQ(pBump->mnFlags & (EF_BUMPLAYERS | EF_AUTOPROC | EF_AUTOPIC),
              EF_BUMPLAYERS | EF_AUTOPROC | EF_AUTOPIC);
    // Bump layers are not reported as opaque or depth-writing.
    EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 0u);
    // The second of them loaded the first layer's texture again by name.
    const STestCall* pAutoPic = nullptr;
    // The slot is tested first, because only for slot 45 is the second argument known to be the
    // format.
    for (const STestCall& Call : mpRenderer->mfCalls())
        if (Call.mnSlot == 45 && Call.mArgs[1] == 0xA0)
            pAutoPic = &Call;
    ASSERT_NE(pAutoPic, nullptr);
    EXPECT_EQ(pAutoPic->mText, "Test_$AutoProc");
}

TEST_F(CEffectorLayersTest, AutomaticBumpMapsNeedATexturedLayerBefore)
{
    mpRenderer->mnBumpmap = 1;
    struct SCase
    {
        const char* mszBody;
        int mnLevel;
        const char* mszMessage;
    };
    const SCase kCases[] = {
        {"Layer { Map = $AutoProc TexType (Bump) }", 5,
         "$AutoProc map name specified for Layer 0 in Effector 'Test'\n"},
        {"Layer { Map = $AutoPic TexType (Bump) }", 5,
         "$AutoPic map name specified for Layer 0 in Effector 'Test'\n"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBody);
        mfConsole().mfClear();
        SEffector* pEffector = mfCompileBody(Case.mszBody);
        EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, Case.mszMessage));
        EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, Case.mnLevel).size(), 1u);
        CEffector::mfRemove(pEffector);
    }

    // A layer whose previous one has no texture: filled in by hand, as when a
    // failed layer's index is taken by the next section.
    SEffector* pEffector = CEffector::mfAlloc(EFK_WorldSurface, -1);
    strcpy(pEffector->mszName, "Test");
    char szProc[] = "Map = $AutoProc TexType (Bump)";
    char szPic[] = "Map = $AutoPic TexType (Bump)";
    mfConsole().mfClear();
    // Layer 0 of this effector was never compiled, so layer 1 has nothing to derive a bump map
    // from. Both calls answer 0, and the two messages are each logged once.
    EXPECT_EQ(gEfManager.mfCompileLayer(pEffector, &pEffector->mLayers[1], szProc), 0);
    EXPECT_EQ(gEfManager.mfCompileLayer(pEffector, &pEffector->mLayers[1], szPic), 0);
    EXPECT_EQ(mfLogCount("Missing Layer 0 in Effector 'Test'\n"), 1);
    EXPECT_EQ(mfLogCount("Missing Layer texture 0 in Effector 'Test'\n"), 1);

    // An image builder that answers nothing (the OpenGL backend).
    mpRenderer->mbLightImages = 0;
    mfConsole().mfClear();
    SEffector* pNoImage = mfCompileBody("Layer { Map = w }\nLayer { Map = $AutoProc TexType (Bump) }");
    EXPECT_EQ(pNoImage->mLayers[1].mnInUse, 0);
    // The message quotes the map name from the script, not the name under which the image would
    // have been built.
    EXPECT_EQ(mfLogCount("LoadTexture couldn't load Texture '$AutoProc' in Effector 'Test'\n"), 1);
}

TEST_F(CEffectorLayersTest, TexCoordModifiersFillTheFourSlotsInOrder)
{
    // The slots fill across blocks: Turbulence and Scale take 0 and 1, Stretch and Transform take
    // 2 and 3. Rotate is the fifth and ends its block, so Scroll after it is not reported;
    // ConstScroll in the third block is. That makes two messages for three modifiers without a
    // slot.
    SEffector* pEffector = mfCompileLayer(
        {"tcMod { Turbulence { Const = 0.1 Scale = 0.2 Start = 0.3 Freq = 0.4 } "
         "Scale { UScale = 2 VScale = 3 } }",
         "TexCoordMod { Stretch { Form = 3 Const = 1 Scale = 0.5 Start = 0.25 Freq = 4 } "
         "Transform { VecsU (1 2 3) VecsV (4 5 6) } Rotate { Angle = 90 Time = 8 } "
         "Scroll { UScroll = 1 VScroll = 2 } }",
         "tcMod { ConstScroll { UScroll = 1 VScroll = 1 } }"});
    const SEfTCMod* pMods = fLayer0(pEffector).mStages[0].mTCMods;
    EXPECT_EQ(pMods[0].mnType, ETCM_Turbulence);
    EXPECT_EQ(pMods[0].mWave.meType, EWF_None);
    // Const, Scale, Start and Freq become the wave's level, amplitude, phase and frequency.
    // Turbulence names no form, so the wave type stays None.
    EXPECT_FLOAT_EQ(pMods[0].mWave.mfLevel, 0.1f);
    EXPECT_FLOAT_EQ(pMods[0].mWave.mfAmp, 0.2f);
    EXPECT_FLOAT_EQ(pMods[0].mWave.mfPhase, 0.3f);
    EXPECT_FLOAT_EQ(pMods[0].mWave.mfFreq, 0.4f);
    EXPECT_EQ(pMods[1].mnType, ETCM_Scale);
    EXPECT_FLOAT_EQ(pMods[1].mScale[0], 2.0f);
    EXPECT_FLOAT_EQ(pMods[1].mScale[1], 3.0f);
    EXPECT_EQ(pMods[2].mnType, ETCM_Stretch);
    // Form is a number that selects the wave type, here 3 for a triangle.
    EXPECT_EQ(pMods[2].mWave.meType, EWF_Triangle);
    EXPECT_FLOAT_EQ(pMods[2].mWave.mfAmp, 0.5f);
    EXPECT_FLOAT_EQ(pMods[2].mWave.mfFreq, 4.0f);
    EXPECT_EQ(pMods[3].mnType, ETCM_Transform);
    EXPECT_EQ(std::vector<float>(pMods[3].mVecU, pMods[3].mVecU + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(pMods[3].mVecV, pMods[3].mVecV + 3), (std::vector<float>{4, 5, 6}));
    // The fifth stops its block; the next block finds no free slot.
    EXPECT_EQ(mfLogCount("too many TexMod stages in Effector 'Test'\n"), 2);
    // The refused Rotate had an angle of 90, and it must not end up in the last slot.
    EXPECT_EQ(pMods[3].mfAngle, 0.0f);
}

TEST_F(CEffectorLayersTest, EachModifierKindAndItsMissingParameters)
{
    struct SCase
    {
        const char* mszBlock;
        int mnType;
        const char* mszMessage;
    };
    // A modifier that lacks a value or its block is dropped as a whole, even when another value
    // was given, as with UScroll = 1. The wording tells the cases apart: "parm" for a value
    // missing inside the block, "parms" for a missing block, also when only a quoted name follows.
    // ConstScroll shares Scroll's message.
    const SCase kCases[] = {
        {"Rotate { Angle = 45 Time = 2 }", ETCM_Rotate, nullptr},
        {"ConstScroll { UScroll = 0.5 }", ETCM_ConstScroll, nullptr},
        {"Scroll { UScroll = 1 VScroll }", ETCM_None, "missing TexMod Scroll parm in Effector 'Test'\n"},
        {"ConstScroll { VScroll }", ETCM_None, "missing TexMod Scroll parm in Effector 'Test'\n"},
        {"Turbulence { Freq }", ETCM_None, "missing TexMod Turbulence parm in Effector 'Test'\n"},
        {"Scale { UScale }", ETCM_None, "missing TexMod Scale parm in Effector 'Test'\n"},
        {"Stretch { Form }", ETCM_None, "missing TexMod Stretch parm in Effector 'Test'\n"},
        {"Stretch { Form = 99 }", ETCM_Stretch, nullptr},
        {"Transform { VecsU }", ETCM_None, "missing TexMod Transform parm in Effector 'Test'\n"},
        {"Rotate { Angle }", ETCM_None, "missing TexMod Rotate parm in Effector 'Test'\n"},
        {"Rotate", ETCM_None, "missing TexMod Rotate parms in Effector 'Test'\n"},
        {"Scale 'x'", ETCM_None, "missing TexMod Scale parms in Effector 'Test'\n"},
        {"Transform", ETCM_None, "missing TexMod Transform parms in Effector 'Test'\n"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBlock);
        mfConsole().mfClear();
        SEffector* pEffector = mfCompileLayer({std::string("tcMod { ") + Case.mszBlock + " }"});
        const SEfTCMod& Mod = fLayer0(pEffector).mStages[0].mTCMods[0];
        EXPECT_EQ(Mod.mnType, Case.mnType);
        mfExpectOnlyMessage(Case.mszMessage);
        if (Case.mnType == ETCM_Rotate)
        {
            EXPECT_FLOAT_EQ(Mod.mfAngle, 45.0f);
            // Time is stored as the wave's frequency; Rotate has no member of its own for it.
            EXPECT_FLOAT_EQ(Mod.mWave.mfFreq, 2.0f);
        }
        if (Case.mnType == ETCM_Stretch)
        {
            // 99 matches no wave form. It is accepted without a message, and the modifier stays
            // but its wave has no type.
            EXPECT_EQ(Mod.mWave.meType, EWF_None);
        }
        CEffector::mfRemove(pEffector);
    }
    // The last row left its message in the log.
    mfConsole().mfClear();
    mfCompileLayer({"tcMod"});
    EXPECT_EQ(mfLogCount("missing tcMod block for layer 0 in Effector 'Test'\n"), 1);
}

TEST_F(CEffectorLayersTest, MapNamesAndTexTypeValues)
{
    struct SCase
    {
        const char* mszStatements;
        const char* mszTexture;  // null: the layer fails
        const char* mszMessage;
    };
    const std::string Long(128, 'x');
    // Needs a name of its own: the table keeps only a pointer into this string, which must live
    // until the loop is done. A name of 128 characters is refused, and the Map after it still
    // counts.
    const std::string LongMap = "Map = " + Long + " Map = short";
    // A quoted name wins over a parenthesised one in the same statement. A wrong or missing
    // TexType or BumpDetect argument is logged but does not cost the layer its texture, while a
    // Map without a name does.
    const SCase kCases[] = {
        {"Map 'quoted' (ignored)", "quoted", nullptr},
        {"Map", nullptr, "missing Map argument for layer 0 in Effector 'Test'\n"},
        {LongMap.c_str(), "short", "Map name too long for layer 0 in Effector 'Test'\n"},
        {"Map = w TexType (base)", "w", nullptr},
        {"Map = w TexType (Shiny)", "w", "unknown TexType argument (Shiny) for layer 0 in Effector 'Test'\n"},
        {"Map = w TexType", "w", "missing TexType argument for layer 0 in Effector 'Test'\n"},
        {"Map = w BumpDetect", "w", "missing BumpDetect argument for layer 0 in Effector 'Test'\n"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszStatements);
        mfConsole().mfClear();
        SEffector* pEffector = mfCompileBody(std::string("Layer { ") + Case.mszStatements + " }");
        const SEfTexture& Stage = fLayer0(pEffector).mStages[0];
        if (Case.mszTexture)
        {
            EXPECT_EQ(mfTexture(Stage.mpTexture)->mName, Case.mszTexture);
            // Also holds for the unknown and the missing TexType, which leave the kind at Base.
            EXPECT_EQ(Stage.mnTexKind, ETT_Base);
            mfExpectOnlyMessage(Case.mszMessage);
        }
        else
        {
            EXPECT_EQ(fLayer0(pEffector).mnInUse, 0);
            EXPECT_EQ(mfLogCount(Case.mszMessage), 1);
        }
        CEffector::mfRemove(pEffector);
    }
}
}  // namespace
