// The Layer section of an effector body: one drawing pass with its texture,
// blend, depth and alpha tests, colour and alpha generators and texture
// coordinates. Fills stage 0; preparation merges stages later.
#include <cstdio>
#include <cstring>
#include <utility>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

namespace
{
// Identifies a keyword for the switch in mfStatement. Two pairs share a handler there: TexGen with
// TcGen, and TexCoordMod with TcMod.
enum
{
    LAYER_Map = 1,
    LAYER_Blend = 2,
    LAYER_NoPortalBlend = 3,
    LAYER_AlphaFunc = 4,
    LAYER_DepthFunc = 5,
    LAYER_ClampTexCoords = 6,
    LAYER_RgbGen = 7,
    LAYER_AlphaGen = 8,
    LAYER_TexGen = 9,
    LAYER_TcGen = 10,
    LAYER_TexCoordMod = 11,
    LAYER_TcMod = 12,
    LAYER_DepthMask = 13,
    LAYER_NoDepthTest = 14,
    LAYER_Sequence = 15,
    LAYER_CloudsDepth = 16,
    LAYER_CloudsSize = 17,
    LAYER_CloudsSpeed = 18,
    LAYER_SkyPointColor = 19,
    LAYER_SkyCornerColor = 20,
    LAYER_SkySmoothCornerColor0 = 21,
    LAYER_SkySmoothCornerColor1 = 22,
    LAYER_Procedure = 23,
    LAYER_TexType = 24,
    LAYER_NoMipmaps = 25,
    LAYER_BumpDetect = 26,
    LAYER_TexColorOp = 27,
};

// Table order decides prefix matches.
const SScriptToken kLayerTokens[] = {
    {LAYER_Map, "Map"},
    {LAYER_TexType, "TexType"},
    {LAYER_Blend, "Blend"},
    {LAYER_NoPortalBlend, "NoPortalBlend"},
    {LAYER_DepthFunc, "DepthFunc"},
    {LAYER_AlphaFunc, "AlphaFunc"},
    {LAYER_ClampTexCoords, "ClampTexCoords"},
    {LAYER_RgbGen, "rgbGen"},
    {LAYER_AlphaGen, "AlphaGen"},
    {LAYER_TexGen, "TexGen"},
    {LAYER_TcGen, "tcGen"},
    {LAYER_TexCoordMod, "TexCoordMod"},
    {LAYER_TcMod, "tcMod"},
    {LAYER_DepthMask, "DepthMask"},
    {LAYER_NoDepthTest, "NoDepthTest"},
    {LAYER_Sequence, "Sequence"},
    {LAYER_Procedure, "Procedure"},
    {LAYER_NoMipmaps, "NoMipmaps"},
    {LAYER_BumpDetect, "BumpDetect"},
    {LAYER_TexColorOp, "TexColorOp"},
    {LAYER_CloudsDepth, "CloudsDepth"},
    {LAYER_CloudsSize, "CloudsSize"},
    {LAYER_CloudsSpeed, "CloudsSpeed"},
    {LAYER_SkyPointColor, "SkyPointColor"},
    {LAYER_SkyCornerColor, "SkyCornerColor"},
    {LAYER_SkySmoothCornerColor0, "SkySmoothCornerColor0"},
    {LAYER_SkySmoothCornerColor1, "SkySmoothCornerColor1"},
    {0, nullptr},
};

// One word of a script vocabulary and the code or flag bits it stands for.
struct SNamedCode
{
    const char* mszName;
    uint32_t mnCode;
};

// Searches the table in order for the whole word, without regard to case, so "ONE" does not match
// "ONE_MINUS_DST_COLOR". On a miss *pCode is left alone, which lets callers keep an earlier value.
// szWord must not be null, as _stricmp reads it directly.
template <size_t N>
bool fFindCode(const SNamedCode (&Table)[N], const char* szWord, uint32_t* pCode)
{
    for (const SNamedCode& Entry : Table)
        if (!_stricmp(Entry.mszName, szWord))
        {
            *pCode = Entry.mnCode;
            return true;
        }
    return false;
}

// The factors allowed as the first word of a Blend. DST_COLOR and its inverse stand here and
// SRC_COLOR does not; the destination table has it the other way round. A word from the wrong side
// is therefore reported as unknown and replaced by ONE.
const SNamedCode kSourceFactors[] = {
    {"ZERO", GS_SRC_ZERO},
    {"ONE", GS_SRC_ONE},
    {"DST_COLOR", GS_SRC_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", GS_SRC_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA", GS_SRC_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", GS_SRC_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", GS_SRC_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GS_SRC_ONE_MINUS_DST_ALPHA},
    {"SRC_ALPHA_SATURATE", GS_SRC_ALPHA_SATURATE},
};

const SNamedCode kDestinationFactors[] = {
    {"ZERO", GS_DST_ZERO},
    {"ONE", GS_DST_ONE},
    {"SRC_COLOR", GS_DST_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", GS_DST_ONE_MINUS_SRC_COLOR},
    {"SRC_ALPHA", GS_DST_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", GS_DST_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", GS_DST_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GS_DST_ONE_MINUS_DST_ALPHA},
};

// LEqual adds no bits to the state word, so writing it has the same effect as leaving DepthFunc
// out, except that it undoes an earlier Equal.
const SNamedCode kDepthFuncs[] = {
    {"LEqual", 0},
    {"Equal", GS_DEPTHFUNC_EQUAL},
};

const SNamedCode kAlphaFuncs[] = {
    {"GT0", GS_ALPHATEST_GT0},
    {"LT128", GS_ALPHATEST_LT128},
    {"GE128", GS_ALPHATEST_GE128},
};

// Height channels of a bump texture: bits of the texture flags.
constexpr uint32_t BUMP_INTENSITY = 0x80000000;
const SNamedCode kBumpChannels[] = {
    {"Green", 0x10000000}, {"Red", 0x20000000},         {"Blue", 0x40000000},
    {"Intensity", BUMP_INTENSITY}, {"Alpha", 0x8000000},
};

const SNamedCode kColorOps[] = {
    {"BlendDiffuseAlpha", ECO_BlendDiffuseAlpha},
    {"Modulate", ECO_Modulate},
    {"Modulate4X", ECO_Modulate4X},
    {"Modulate2X", ECO_Modulate2X},
    {"Add", ECO_Add},
    {"AddSigned", ECO_AddSigned},
    {"AddSigned2X", ECO_AddSigned2X},
    {"BumpEnvMap", ECO_BumpEnvMap},
    {"SelectArg1", ECO_SelectArg1},
};

// rgbGen words without data; Wave and Fixed read the data.
const SNamedCode kRgbGens[] = {
    {"Identity", ERGB_Identity},
    {"Object", ERGB_Object},
    {"OneMinusObject", ERGB_OneMinusObject},
    {"FromClient", ERGB_FromClient},
    {"LightingDiffuse", ERGB_LightingDiffuse},
    {"DynLightingDiffuse", ERGB_DynLightingDiffuse},
    {"LightingDiffuseSpecular", ERGB_LightingDiffuseSpecular},
    {"OneMinusFromClient", ERGB_OneMinusFromClient},
};

// AlphaGen words without data; Wave, Fixed, VertDecay and TimeDecay read it.
const SNamedCode kAlphaGens[] = {
    {"Identity", EALPHA_Identity},
    {"Object", EALPHA_Object},
    {"OneMinusObject", EALPHA_OneMinusObject},
    {"FromClient", EALPHA_FromClient},
    {"LightingSpecular", EALPHA_LightingSpecular},
    {"DynLightingSpecular", EALPHA_DynLightingSpecular},
    {"OneMinusFromClient", EALPHA_OneMinusFromClient},
    {"Portal", EALPHA_Portal},
};

const SNamedCode kTexGens[] = {
    {"Environment", ETC_Environment}, {"SphereMap", ETC_SphereMap},
    {"SphereMapEnvironment", ETC_SphereMapEnvironment}, {"Lightmap", ETC_Lightmap},
    {"Texture", ETC_Texture},         {"Base", ETC_Texture},
};

// The longest Map text accepted; mszMap has one byte more for the terminator.
constexpr int MAX_MAP_NAME = 127;
constexpr int MAX_BLEND_WORD = 31;
constexpr uint32_t TEX_NOMIPMAPS = 3;
constexpr uint32_t TEX_BLENDED = 0x40000;
constexpr uint32_t TEX_SCREEN = 0x4000;
constexpr uint32_t TEX_AUTOPROC = 0x10000;
constexpr uint32_t TEX_NOTLOADED = 0x20000;
constexpr int FORMAT_BUMP = 0xA0;
constexpr int FORMAT_ENV = 0xB0;
// Size in bytes of the temporary buffer that mfAutoBump lends to mfBuildLightImage.
constexpr int LIGHT_IMAGE_SCRATCH = 65536;

// What the keywords of one layer collect before the state word is made.
struct SLayerWork
{
    char mszMap[MAX_MAP_NAME + 1] = {};
    // An opaque layer writes depth. Blend clears this base, and DepthMask and NoDepthTest then
    // edit it in script order.
    uint32_t mnStateBase = GS_DEPTHWRITE;
    // Base of the separate portal state. NoPortalBlend clears it; DepthMask and NoDepthTest do not
    // touch it.
    uint32_t mnPortalBase = GS_DEPTHWRITE;
    // Both factors at 0 mean that no blending was asked for.
    int mnSource = 0, mnDestination = 0;
    int mnPortalSource = 0, mnPortalDestination = 0;
    uint32_t mnClamp = 0;
    uint32_t mnDepthFunc = 0;
    uint32_t mnAlphaFunc = 0;
    uint32_t mnBumpChannel = 0;
    bool mbNoMipmaps = false;
    int mnTexKind = ETT_Base;
};

// A byte from a 0..1 value, truncated; out-of-range values saturate.
uint8_t fUnitToByte(float fValue)
{
    float fScaled = fValue * 255.0f;
    if (!(fScaled > 0.0f))
        return 0;
    return fScaled >= 255.0f ? 255 : static_cast<uint8_t>(fScaled);
}

// Truncates towards zero and saturates at the ends of the type: 12.9 gives 12 and 40000 gives
// 32767.
int16_t fToShort(float fValue)
{
    // NaN fails every ordered comparison and so lands here too; the self-comparison tells it apart
    // and turns it into 0, while a real low value becomes -32768.
    if (!(fValue > -32768.0f))
        return fValue != fValue ? 0 : -32768;
    return fValue >= 32767.0f ? 32767 : static_cast<int16_t>(fValue);
}

// Compiles a single layer and is then thrown away. mfCompile feeds each statement to mfStatement,
// which writes some results straight to the layer, stage, effector or manager and gathers the rest
// in mWork; the state words and the texture are made from mWork at the end. It borrows everything
// it points to, so effector and layer must outlive it.
class CLayerCompiler
{
public:
    CLayerCompiler(CEffector& Manager, SEffector* pEffector, SEfLayer* pLayer)
        : mManager(Manager),
          mpEffector(pEffector),
          mpLayer(pLayer),
          mStage(pLayer->mStages[0]),
          mszName(pEffector->mszName),
          mnLayer(static_cast<int>(pLayer - pEffector->mLayers))
    {
    }

    int mfCompile(char* szData);

private:
    void mfStatement(const SEfStatement& Statement);
    void mfTexType(const char* szValue);
    void mfBumpDetect(const char* szValue);
    void mfRgbGen(const SEfStatement& Statement);
    void mfAlphaGen(const SEfStatement& Statement);
    void mfTexGen(const char* szValue);
    void mfSkyColor(const char* szValue, float* pColor, const char* szKeyword);
    void mfCloud(const char* szValue, float* pField, const char* szKeyword);
    uint32_t mfTextureFlags() const;
    STexPic* mfLoadStageTexture(uint32_t nFlags, int nFormat);
    STexPic* mfAutoBump(uint32_t nFlags, int nFormat, bool bProc);

    CEffector& mManager;
    SEffector* mpEffector;
    SEfLayer* mpLayer;
    SEfTexture& mStage;
    const char* mszName;
    int mnLayer;
    SLayerWork mWork;
};

// Compares only the first letters, so "Bumpmap" selects Bump and "Environment" selects Env. An
// unknown word falls back to Base, while a missing one keeps the kind set before.
void CLayerCompiler::mfTexType(const char* szValue)
{
    if (fEfIsEmpty(szValue))
    {
        fEfWarn("missing TexType argument for layer %d in Effector '%s'\n", mnLayer, mszName);
        return;
    }
    if (!_strnicmp(szValue, "Base", 4))
        mWork.mnTexKind = ETT_Base;
    else if (!_strnicmp(szValue, "Bump", 4))
        mWork.mnTexKind = ETT_Bump;
    else if (!_strnicmp(szValue, "Env", 3))
        mWork.mnTexKind = ETT_Env;
    else
    {
        fEfWarn("unknown TexType argument (%s) for layer %d in Effector '%s'\n", szValue,
                mnLayer, mszName);
        mWork.mnTexKind = ETT_Base;
    }
}

void CLayerCompiler::mfBumpDetect(const char* szValue)
{
    if (fEfIsEmpty(szValue))
    {
        fEfWarn("missing BumpDetect argument for layer %d in Effector '%s'\n", mnLayer, mszName);
        return;
    }
    // The lookup writes directly into mWork and only on a match. An unknown channel becomes
    // Intensity, but a missing argument returns above and changes nothing.
    if (!fFindCode(kBumpChannels, szValue, &mWork.mnBumpChannel))
    {
        fEfWarn("invalid BumpDetect argument '%s' in Effector '%s'\n", szValue, mszName);
        mWork.mnBumpChannel = BUMP_INTENSITY;
    }
}

// Sets the colour generator of the layer. Missing or unknown words warn and keep the generator
// already chosen.
void CLayerCompiler::mfRgbGen(const SEfStatement& Statement)
{
    const char* szValue = Statement.mfValue();
    char* szArgument = Statement.mfArgument();
    if (fEfIsEmpty(szValue))
    {
        fEfWarn("missing parameters for rgbGen in Effector '%s' (Skipping)\n", mszName);
        return;
    }
    uint32_t nCode = 0;
    if (!_stricmp(szValue, "Wave"))
    {
        mpLayer->mnRgbGen = ERGB_Wave;
        CEffector::mfCompileWaveForm(&mpLayer->mRgbWave, szArgument);
    }
    else if (!_stricmp(szValue, "Fixed"))
    {
        mpLayer->mnRgbGen = ERGB_Fixed;
        uint8_t* pColor = mpLayer->mConstColor;
        if (fEfIsEmpty(szArgument))
        {
            fEfWarn("missing RgbGen Fixed value in Effector '%s' (use 1.0)\n", mszName);
            // Only the three colour bytes become full; byte 3 is left alone because AlphaGen Fixed
            // stores its value there.
            pColor[0] = pColor[1] = pColor[2] = 255;
            return;
        }
        // Starts from opaque white, so a component that the parser does not write counts as 1.
        SColorRGBA Color = {1.0f, 1.0f, 1.0f, 1.0f};
        fScriptGetColor(szArgument, &Color);
        // Swapped before the bytes are stored, so under gSwapRB byte 0 holds blue and byte 2 holds
        // red.
        if (gSwapRB)
            std::swap(Color.r, Color.b);
        pColor[0] = fUnitToByte(Color.r);
        pColor[1] = fUnitToByte(Color.g);
        pColor[2] = fUnitToByte(Color.b);
        // A Fixed colour with an argument writes alpha as well. It shares this byte with AlphaGen
        // Fixed, so of the two statements the later one decides the value.
        pColor[3] = fUnitToByte(Color.a);
    }
    else if (fFindCode(kRgbGens, szValue, &nCode))
    {
        mpLayer->mnRgbGen = static_cast<int32_t>(nCode);
        // Lit generators also mark the whole effector. The dynamic one sets both flags, because it
        // is diffuse lighting too.
        if (nCode == ERGB_LightingDiffuse)
            mpEffector->mnFlags |= EF_DIFFUSELIT;
        else if (nCode == ERGB_DynLightingDiffuse)
            mpEffector->mnFlags |= EF_DIFFUSELIT | EF_DYNLIT;
    }
    else
        fEfWarn("unknown rgbGen parameter '%s' in Effector '%s'\n", szValue, mszName);
}

// Works like mfRgbGen for the alpha channel, with two decay forms added that share one parser.
// Missing or unknown words keep the earlier generator.
void CLayerCompiler::mfAlphaGen(const SEfStatement& Statement)
{
    const char* szValue = Statement.mfValue();
    char* szArgument = Statement.mfArgument();
    if (fEfIsEmpty(szValue))
    {
        fEfWarn("missing parameters for AlphaGen in Effector '%s' (Skipping)\n", mszName);
        return;
    }
    uint32_t nCode = 0;
    bool bVertDecay = !_stricmp(szValue, "VertDecay");
    if (!_stricmp(szValue, "Wave"))
    {
        mpLayer->mnAlphaGen = EALPHA_Wave;
        CEffector::mfCompileWaveForm(&mpLayer->mAlphaWave, szArgument);
    }
    else if (!_stricmp(szValue, "Fixed"))
    {
        mpLayer->mnAlphaGen = EALPHA_Fixed;
        if (fEfIsEmpty(szArgument))
        {
            fEfWarn("missing AlphaGen Fixed value in Effector '%s' (use 1.0)\n", mszName);
            mpLayer->mConstColor[3] = 255;
            return;
        }
        mpLayer->mConstColor[3] = fUnitToByte(fScriptGetFloat(szArgument));
    }
    else if (bVertDecay || !_stricmp(szValue, "TimeDecay"))
    {
        if (fEfIsEmpty(szArgument))
        {
            fEfWarn(bVertDecay ? "missing AlphaGen VertDecay value in Effector '%s' (use 1.0)\n"
                               : "missing AlphaGen TimeDecay value in Effector '%s' (use 1.0)\n",
                    mszName);
            // A decay without numbers turns into Identity, so the layer never gets a decay
            // generator with unset limits from this path.
            mpLayer->mnAlphaGen = EALPHA_Identity;
            return;
        }
        mpLayer->mnAlphaGen = bVertDecay ? EALPHA_VertDecay : EALPHA_TimeDecay;
        // Numbers missing from the text stay 0. "0.5 1 200" is stored as 127, 255 and 200; "1"
        // alone as 255, 0 and 0. The first two are unit values kept as bytes, the third is a plain
        // number kept as a short.
        float Decay[3] = {0.0f, 0.0f, 0.0f};
        sscanf(szArgument, "%f %f %f", &Decay[0], &Decay[1], &Decay[2]);
        mpLayer->mnDecayStart = fUnitToByte(Decay[0]);
        mpLayer->mnDecayEnd = fUnitToByte(Decay[1]);
        mpLayer->mnDecayHeight = fToShort(Decay[2]);
    }
    else if (fFindCode(kAlphaGens, szValue, &nCode))
    {
        mpLayer->mnAlphaGen = static_cast<int32_t>(nCode);
        // Of the words in the table only this one marks the effector as dynamically lit.
        if (nCode == EALPHA_DynLightingSpecular)
            mpEffector->mnFlags |= EF_DYNLIT;
    }
    else
        fEfWarn("unknown AlphaGen parameter '%s' in Effector '%s'\n", szValue, mszName);
}

void CLayerCompiler::mfTexGen(const char* szValue)
{
    if (fEfIsEmpty(szValue))
    {
        fEfWarn("missing parameters for TexGen in Effector '%s' (Skipping)\n", mszName);
        return;
    }
    // Kept apart from meTCSource so that an unknown word leaves the earlier source in place.
    uint32_t nCode = 0;
    if (fFindCode(kTexGens, szValue, &nCode))
        mStage.meTCSource = static_cast<eEvalTC>(nCode);
    else
        fEfWarn("unknown TexGen parameter '%s' in Effector '%s'\n", szValue, mszName);
}

// Parses into a colour array owned by the manager. With an empty value the stored colour is left
// as it is.
void CLayerCompiler::mfSkyColor(const char* szValue, float* pColor, const char* szKeyword)
{
    if (fEfIsEmpty(szValue))
    {
        fEfWarn("missing %s argument in Effector '%s'\n", szKeyword, mszName);
        return;
    }
    SColorRGBA Color = {pColor[0], pColor[1], pColor[2], pColor[3]};
    // The stored colour is already in swapped order under gSwapRB, so it is put back into script
    // order before parsing. A stored 0.2, 0.5, 0.8 starts as red 0.8 and blue 0.2; if the parser
    // leaves these alone, the writes below return 0.2 and 0.8 to their old places.
    if (gSwapRB)
        std::swap(Color.r, Color.b);
    fScriptGetColor(szValue, &Color);
    pColor[0] = gSwapRB ? Color.b : Color.r;
    pColor[1] = Color.g;
    pColor[2] = gSwapRB ? Color.r : Color.b;
    pColor[3] = Color.a;
}

void CLayerCompiler::mfCloud(const char* szValue, float* pField, const char* szKeyword)
{
    if (fEfIsEmpty(szValue))
        fEfWarn("missing %s argument for layer %d in Effector '%s'\n", szKeyword, mnLayer,
                mszName);
    else
        *pField = fScriptGetFloat(szValue);
}

// Handles one keyword. When one is repeated, the later statement usually replaces the earlier one,
// but Blend, DepthMask and NoDepthTest all edit mnStateBase, so their order in the script changes
// the result.
void CLayerCompiler::mfStatement(const SEfStatement& Statement)
{
    char* szValue = Statement.mfValue();
    bool bEmpty = fEfIsEmpty(szValue);
    uint32_t nCode = 0;
    switch (Statement.mnId)
    {
    case LAYER_Map:
        if (bEmpty)
            fEfWarn("missing Map argument for layer %d in Effector '%s'\n", mnLayer, mszName);
        else if (strlen(szValue) > MAX_MAP_NAME)
            fEfWarn("Map name too long for layer %d in Effector '%s'\n", mnLayer, mszName);
        else
            strcpy(mWork.mszMap, szValue);
        break;
    case LAYER_TexType:
        mfTexType(szValue);
        break;
    case LAYER_Blend:
        CEffector::mfCompileBlend(szValue, mpEffector, &mWork.mnSource, &mWork.mnDestination);
        // A blended layer stops writing depth by default. A DepthMask after Blend turns it on
        // again; a DepthMask or NoDepthTest before Blend is lost here.
        mWork.mnStateBase = 0;
        break;
    case LAYER_NoPortalBlend:
        CEffector::mfCompileBlend(szValue, mpEffector, &mWork.mnPortalSource,
                                  &mWork.mnPortalDestination);
        mWork.mnPortalBase = 0;
        break;
    case LAYER_DepthFunc:
        if (!bEmpty && fFindCode(kDepthFuncs, szValue, &nCode))
            mWork.mnDepthFunc = nCode;
        else
            fEfWarn("unknown DepthFunc name '%s' in Effector '%s'\n", bEmpty ? "" : szValue,
                    mszName);
        break;
    case LAYER_AlphaFunc:
        if (!bEmpty && fFindCode(kAlphaFuncs, szValue, &nCode))
            mWork.mnAlphaFunc = nCode;
        else
            fEfWarn("invalid AlphaFunc name '%s' in Effector '%s'\n", bEmpty ? "" : szValue,
                    mszName);
        break;
    case LAYER_ClampTexCoords:
        // Clamp, depth function and alpha function are kept out of the base, so neither Blend nor
        // the ONE ZERO reset in mfCompile can wipe them.
        mWork.mnClamp = GS_CLAMP;
        break;
    case LAYER_RgbGen:
        mfRgbGen(Statement);
        break;
    case LAYER_AlphaGen:
        mfAlphaGen(Statement);
        break;
    case LAYER_TexGen:
    case LAYER_TcGen:
        mfTexGen(szValue);
        break;
    case LAYER_TexCoordMod:
    case LAYER_TcMod:
        if (Statement.mszData)
            CEffector::mfCompileTexModulate(mpEffector, mpLayer, Statement.mszData);
        else
            fEfWarn("missing tcMod block for layer %d in Effector '%s'\n", mnLayer, mszName);
        break;
    case LAYER_DepthMask:
        // A bare DepthMask without a value counts as on.
        if (bEmpty || fScriptGetBool(szValue))
            mWork.mnStateBase |= GS_DEPTHWRITE;
        else
            mWork.mnStateBase &= ~GS_DEPTHWRITE;
        break;
    case LAYER_NoDepthTest:
        // Turning the depth test off also turns depth writing off; a later DepthMask can bring the
        // writing back.
        mWork.mnStateBase = (mWork.mnStateBase & ~GS_DEPTHWRITE) | GS_NODEPTHTEST;
        break;
    case LAYER_Sequence:
        if (Statement.mszData)
            CEffector::mfCompileSequence(mpEffector, mpLayer, Statement.mszData);
        else
            fEfWarn("missing Sequence block for layer %d in Effector '%s'\n", mnLayer, mszName);
        break;
    case LAYER_Procedure:
        if (bEmpty)
            fEfWarn("missing Procedure argument for layer %d in Effector '%s'\n", mnLayer, mszName);
        else
            mStage.mpProcedure = CTexProcedure::mfForName(szValue, PROC_None);
        break;
    case LAYER_NoMipmaps:
        mWork.mbNoMipmaps = true;
        break;
    case LAYER_BumpDetect:
        mfBumpDetect(szValue);
        break;
    case LAYER_TexColorOp:
        if (bEmpty)
            fEfWarn("missing parameters for TexColorOp in Effector '%s' (Skipping)\n", mszName);
        else if (fFindCode(kColorOps, szValue, &nCode))
            mStage.mnColorOp = static_cast<int32_t>(nCode);
        else
            fEfWarn("unknown TexColorOp parameter '%s' for TexColorOp in Effector '%s' "
                    "(Skipping)\n",
                    szValue, mszName);
        break;
    case LAYER_CloudsDepth:
        mfCloud(szValue, &mpLayer->mfCloudsDepth, "CloudsDepth");
        break;
    case LAYER_CloudsSize:
        mfCloud(szValue, &mpLayer->mfCloudsSize, "CloudsSize");
        break;
    case LAYER_CloudsSpeed:
        mfCloud(szValue, &mpLayer->mfCloudsSpeed, "CloudsSpeed");
        break;
    case LAYER_SkyPointColor:
        // The sky colours live in the manager by layer number and not in the effector, so
        // effectors that set the same layer share them and the last one compiled wins.
        mfSkyColor(szValue, mManager.mSkyPointColors[mnLayer], "SkyPointColor");
        break;
    case LAYER_SkyCornerColor:
        mfSkyColor(szValue, mManager.mSkyCornerColors[mnLayer], "SkyCornerColor");
        break;
    case LAYER_SkySmoothCornerColor0:
        mfSkyColor(szValue, mManager.mSkySmoothCornerColors0[mnLayer], "SkySmoothCornerColor0");
        break;
    case LAYER_SkySmoothCornerColor1:
        mfSkyColor(szValue, mManager.mSkySmoothCornerColors1[mnLayer], "SkySmoothCornerColor1");
        break;
    }
}

// Has to run after mfCompile has reduced ONE ZERO to no blending, or such an opaque layer would
// ask for a blended texture.
uint32_t CLayerCompiler::mfTextureFlags() const
{
    // The conditional covers the whole "or": mipmaps are dropped if either the effector or this
    // layer asks for it.
    uint32_t nFlags = (mpEffector->mnFlags & EF_NOMIPMAPS) || mWork.mbNoMipmaps ? TEX_NOMIPMAPS : 0;
    // The channel constants are texture flag bits already, so no shift is needed; 0 means that no
    // channel was chosen.
    nFlags |= mWork.mnBumpChannel;
    if (mWork.mnSource || mWork.mnDestination)
        nFlags |= TEX_BLENDED;
    if (mpEffector->mnKind == EFK_Screen)
        nFlags |= TEX_SCREEN;
    return nFlags;
}

// "$AutoProc": a bump image built from the previous layer's texture;
// "$AutoPic": that texture loaded again as a bump texture.
STexPic* CLayerCompiler::mfAutoBump(uint32_t nFlags, int nFormat, bool bProc)
{
    // The first layer has no predecessor, and the index below would be -1.
    if (mnLayer == 0)
    {
        gHost.mConsole->mfLog(5, bProc ? "$AutoProc map name specified for Layer 0 in Effector '%s'\n"
                                       : "$AutoPic map name specified for Layer 0 in Effector '%s'\n",
                              mszName);
        return nullptr;
    }
    // Relies on the layers being compiled in ascending order, so that the previous one already has
    // its stage 0 texture. If it has none, the result is null and this layer fails in mfCompile.
    STexPic* pPrevious = mpEffector->mLayers[mnLayer - 1].mStages[0].mpTexture;
    if (!pPrevious)
    {
        gHost.mConsole->mfLog(5, bProc ? "Missing Layer %d in Effector '%s'\n"
                                       : "Missing Layer texture %d in Effector '%s'\n",
                              mnLayer - 1, mszName);
        return nullptr;
    }
    if (!bProc)
    {
        mpEffector->mnFlags |= EF_AUTOPIC;
        // One byte longer than the name field and zero-filled, so the copy is terminated even if
        // the name fills the field completely.
        char szPrevious[sizeof(pPrevious->msName) + 1] = {};
        memcpy(szPrevious, pPrevious->msName, sizeof(pPrevious->msName));
        return gRenderer->mfLoadTexture(szPrevious, static_cast<int>(nFlags), nFormat);
    }
    mpEffector->mnFlags |= EF_AUTOPROC;
    // Room for both names, the underscore and the terminator. Effector "wall" with "$AutoProc"
    // gives "wall_$AutoProc", so the image is named after the effector and not after the source
    // texture.
    char szImage[MAX_EFFECTOR_NAME + MAX_MAP_NAME + 2];
    snprintf(szImage, sizeof(szImage), "%s_%s", mszName, mWork.mszMap);
    int nWidth = 0, nHeight = 0;
    fBackendSourceSize(pPrevious, &nWidth, &nHeight);
    auto* pScratch =
        static_cast<unsigned char*>(gHost.mMemory->mfAlloc(LIGHT_IMAGE_SCRATCH, "malloc"));
    // Null here is reported by mfCompile as a texture that could not be loaded.
    if (!pScratch)
        return nullptr;
    STexPic* pTexture = gRenderer->mfBuildLightImage(
        szImage, nWidth, nHeight, static_cast<int>(nFlags | TEX_AUTOPROC), pScratch, nFormat);
    // The buffer is needed only during the build and goes back to the same allocator whether or
    // not a texture came out.
    gHost.mMemory->mfFree(pScratch);
    return pTexture;
}

// Chooses the source of the texture, with the first match winning: a procedure, the built-in "$"
// names, a named file, then whatever the stage already holds. It uses gRenderer unchecked, so
// mfCompile tests it first.
STexPic* CLayerCompiler::mfLoadStageTexture(uint32_t nFlags, int nFormat)
{
    const char* szMap = mWork.mszMap;
    // Tested ahead of the names, so with a procedure "$Whiteimage" is given as the texture name
    // "T00/white" and not as the shared white texture.
    if (mStage.mpProcedure)
        return gRenderer->mfLoadProcTexture(_stricmp(szMap, "$Whiteimage") ? szMap : "T00/white", 0,
                                            0, nFormat);
    if (!_stricmp(szMap, "$Whiteimage"))
        return gRenderer->mpWhiteTexture;
    if (!_stricmp(szMap, "$Lightmap"))
    {
        // Without a lightmap the layer gets plain white and still compiles; only world surfaces
        // warn about it.
        if (mpEffector->mpLightmapTexture)
            return mpEffector->mpLightmapTexture;
        if (mpEffector->mnKind == EFK_WorldSurface)
            fEfWarn("$Lightmap specified in '%s', no lightmap found in Level file (probably need "
                    "to re-BSP)\n",
                    mszName);
        return gRenderer->mpWhiteTexture;
    }
    // The two automatic names have their meaning only under TexType Bump. In a layer of another
    // kind they go to mfLoadTexture like an ordinary name.
    if (mWork.mnTexKind == ETT_Bump && !_stricmp(szMap, "$AutoProc"))
        return mfAutoBump(nFlags, nFormat, true);
    if (mWork.mnTexKind == ETT_Bump && !_stricmp(szMap, "$AutoPic"))
        return mfAutoBump(nFlags, nFormat, false);
    if (szMap[0])
        return gRenderer->mfLoadTexture(szMap, static_cast<int>(nFlags), nFormat);
    // A layer without Map keeps the texture its stage already has; if that is null, mfCompile
    // reports the failure.
    return mStage.mpTexture;
}

// Reads all keywords, then builds the two state words, then loads the texture. It returns 0 if the
// layer can't be drawn, but the states and whatever the statements wrote directly remain in place
// then.
int CLayerCompiler::mfCompile(char* szData)
{
    SEfStatement Statement;
    while (Statement.mfRead(&szData, kLayerTokens))
        mfStatement(Statement);

    // Source times one plus destination times zero is just the source, so this pair is treated as
    // no blending. The base is replaced as a whole, so the layer writes depth again and an earlier
    // DepthMask or NoDepthTest no longer counts.
    if (mWork.mnSource == GS_SRC_ONE && mWork.mnDestination == GS_DST_ZERO)
    {
        mWork.mnSource = mWork.mnDestination = 0;
        mWork.mnStateBase = GS_DEPTHWRITE;
    }
    if (mWork.mnPortalSource == GS_SRC_ONE && mWork.mnPortalDestination == GS_DST_ZERO)
    {
        mWork.mnPortalSource = mWork.mnPortalDestination = 0;
        mWork.mnPortalBase = GS_DEPTHWRITE;
    }
    // These tests go into both state words. Blending and the depth write bit are separate for
    // each, so without NoPortalBlend the portal state is opaque and writes depth, even if the
    // layer itself blends.
    uint32_t nTests = mWork.mnClamp | mWork.mnDepthFunc | mWork.mnAlphaFunc;
    mpLayer->mnState = mWork.mnStateBase | static_cast<uint32_t>(mWork.mnDestination) |
                       static_cast<uint32_t>(mWork.mnSource) | nTests;
    mpLayer->mnPortalState = mWork.mnPortalBase |
                             static_cast<uint32_t>(mWork.mnPortalDestination) |
                             static_cast<uint32_t>(mWork.mnPortalSource) | nTests;

    uint32_t nFlags = mfTextureFlags();
    // A base texture receives the finished state word as its format; bump and environment textures
    // replace it with a fixed code below.
    int nFormat = static_cast<int>(mpLayer->mnState);
    if (mWork.mnTexKind != ETT_Base)
    {
        // Bump and environment layers are refused without a warning where the renderer has no bump
        // mapping. This comes before EF_BUMPLAYERS is set, so a refused layer does not mark the
        // effector.
        if (!gRenderer || !gRenderer->mfIsBumpmap())
            return 0;
        nFormat = mWork.mnTexKind == ETT_Bump ? FORMAT_BUMP : FORMAT_ENV;
        mpEffector->mnFlags |= EF_BUMPLAYERS;
    }
    if (!gRenderer)
        return 0;
    mStage.mpTexture = mfLoadStageTexture(nFlags, nFormat);
    // A texture object can exist and still be flagged as not loaded, so a non-null pointer alone
    // is not enough.
    if (!mStage.mpTexture || (mStage.mpTexture->mnFlags & TEX_NOTLOADED))
    {
        fEfWarn("LoadTexture couldn't load Texture '%s' in Effector '%s'\n", mWork.mszMap,
                mszName);
        return 0;
    }
    // Stored only on success; a failed layer keeps the kind its stage had.
    mStage.mnTexKind = mWork.mnTexKind;
    return 1;
}
}  // namespace

int CEffector::mfCompileLayer(SEffector* pEffector, SEfLayer* pLayer, char* szData)
{
    GUARDED_BEGIN
    CLayerCompiler Compiler(*this, pEffector, pLayer);
    return Compiler.mfCompile(szData);
    GUARDED_END("CEffector::mfCompileLayer")
}

// Splits the text at spaces into a source and a destination factor and looks each up in its own
// table. Fewer than two words warn and leave both outputs unchanged; words after the second are
// ignored. A single unknown word becomes ONE without affecting the other: "ONE FOO" gives ONE and
// ONE.
void CEffector::mfCompileBlend(char* szWords, SEffector* pEffector, int* pSource,
                               int* pDestination)
{
    GUARDED_BEGIN
    const char* szName = pEffector->mszName;
    const char* pWords[2] = {};
    size_t nLengths[2] = {};
    int nWords = 0;
    // The words are only marked by pointer and length, and the script text is not changed.
    // "SRC_ALPHA  ONE" gives lengths 9 and 3, as repeated spaces are skipped. Only the space
    // separates; a tab would become part of a word.
    for (const char* p = szWords ? szWords : ""; *p && nWords < 2;)
    {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        pWords[nWords] = p;
        while (*p && *p != ' ')
            ++p;
        nLengths[nWords] = static_cast<size_t>(p - pWords[nWords]);
        ++nWords;
    }
    if (nWords < 2)
    {
        fEfWarn("invalid Blend name '%s' in Effector '%s'\n", szWords ? szWords : "", szName);
        return;
    }
    // A word longer than any factor name is no factor name.
    char szSource[MAX_BLEND_WORD + 2] = {}, szDestination[MAX_BLEND_WORD + 2] = {};
    // Copies at most 32 bytes into 33 zeroed ones, so the terminator is always there. The length
    // tests below refuse a word of more than 31 characters before its shortened copy is looked up.
    memcpy(szSource, pWords[0], nLengths[0] < MAX_BLEND_WORD + 1 ? nLengths[0] : MAX_BLEND_WORD + 1);
    memcpy(szDestination, pWords[1],
           nLengths[1] < MAX_BLEND_WORD + 1 ? nLengths[1] : MAX_BLEND_WORD + 1);
    uint32_t nCode = 0;
    if (nLengths[0] <= MAX_BLEND_WORD && fFindCode(kSourceFactors, szSource, &nCode))
        *pSource = static_cast<int>(nCode);
    else
    {
        // The word is printed by its length because pWords points into the full text, where no
        // terminator follows the first word.
        fEfWarn("unknown SRC BlendMode '%.*s' in Effector '%s', substituting ONE\n",
                static_cast<int>(nLengths[0]), pWords[0], szName);
        *pSource = GS_SRC_ONE;
    }
    if (nLengths[1] <= MAX_BLEND_WORD && fFindCode(kDestinationFactors, szDestination, &nCode))
        *pDestination = static_cast<int>(nCode);
    else
    {
        fEfWarn("unknown DST BlendMode '%.*s' in Effector '%s', substituting ONE\n",
                static_cast<int>(nLengths[1]), pWords[1], szName);
        *pDestination = GS_DST_ONE;
    }
    GUARDED_END("CEffector::mfCompileBlend")
}
