// The four dispatchers of a batch: deforms and fog once, then texture
// coordinates and colours per drawn layer, all through gRBFuncs.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// Writes all four channels, so the alpha is set here as well; fEvalAlphaGen counts on that for
// some modes.
void fFillColors(SRBColor Color)
{
    for (int i = 0; i < gRBNumVerts; ++i)
        gRBOutColors[i] = Color;
}

void fFillAlphas(uint8_t nAlpha)
{
    for (int i = 0; i < gRBNumVerts; ++i)
        gRBOutColors[i].mC[3] = nAlpha;
}

uint8_t fScaled(int c, float fScale) { return fRBByte(c * fScale); }

// rgbGen FromClient (bOneMinus 0) or OneMinusFromClient.
void fColorsFromClient(float fScale, bool bOneMinus)
{
    // Input red goes to channel 0, or to channel 2 when gSwapRB is set; 2 - nRed is then the place
    // for blue. Green stays in channel 1.
    const int nRed = gSwapRB ? 2 : 0;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const SRBColor In = gRBColors[i];
        SRBColor& rOut = gRBOutColors[i];
        // At scale 1 the bytes are copied directly, with no trip through float.
        if (!bOneMinus && fScale == 1.0f)
        {
            rOut.mC[nRed] = In.mC[0];
            rOut.mC[1] = In.mC[1];
            rOut.mC[2 - nRed] = In.mC[2];
        }
        else
        {
            // Base and sign let one formula serve both modes: an input of 55 at scale 0.5 gives
            // (255 - 55) * 0.5 = 100 for the inverted mode and 27.5 before conversion for the
            // plain one.
            const int nBase = bOneMinus ? 255 : 0;
            const int nSign = bOneMinus ? -1 : 1;
            rOut.mC[nRed] = fScaled(nBase + nSign * In.mC[0], fScale);
            rOut.mC[1] = fScaled(nBase + nSign * In.mC[1], fScale);
            rOut.mC[2 - nRed] = fScaled(nBase + nSign * In.mC[2], fScale);
        }
        // The inverted mode leaves alpha unwritten, so it comes from the alpha generator, if that
        // writes one.
        if (!bOneMinus)
            rOut.mC[3] = In.mC[3];
    }
}

// Fills the stage's coordinates for the whole batch before any modifier runs. Lightmap and texture
// sources are plain copies of the second and first input sets, while the environment and sphere
// kinds are computed through the function table.
void fEvalStageSource(int nSource, SRBTexCoord* pOut)
{
    switch (nSource)
    {
    case ETC_None: std::memset(pOut, 0, gRBNumVerts * sizeof(SRBTexCoord)); break;
    case ETC_Lightmap: std::memcpy(pOut, gRBTexCoords1, gRBNumVerts * sizeof(SRBTexCoord)); break;
    case ETC_Texture: std::memcpy(pOut, gRBTexCoords0, gRBNumVerts * sizeof(SRBTexCoord)); break;
    case ETC_Environment: RB_Func<TfRBTexGen>(ERBF_TCGenEnvironment)(pOut); break;
    case ETC_SphereMap: RB_Func<TfRBTexGen>(ERBF_TCGenSphereMap)(pOut); break;
    case ETC_SphereMapEnvironment: RB_Func<TfRBTexGen>(ERBF_TCGenSphereMapEnvironment)(pOut); break;
    default:
        gHost.mConsole->mfFatal("ERROR: invalid eEvalTC '%d' specified for Effector\n", nSource);
        break;
    }
}

// Applies one modifier to pOut in place. Each works on the result of the one before, so their
// order matters: scrolling and then scaling differs from scaling and then scrolling.
void fEvalTexMod(SEfTCMod& rMod, SRBTexCoord* pOut)
{
    switch (rMod.mnType)
    {
    case ETCM_Transform: RB_Func<TfRBTexTransform>(ERBF_TCModTransform)(pOut, &rMod); break;
    case ETCM_Turbulence: RB_Func<TfRBTexWave>(ERBF_TCModTurbulence)(pOut, &rMod.mWave); break;
    case ETCM_Scroll:
        RB_Func<TfRBTexPair>(ERBF_TCModScroll)(pOut, rMod.mScroll[0], rMod.mScroll[1]);
        break;
    case ETCM_ConstScroll:
        RB_Func<TfRBTexPair>(ERBF_TCModConstScroll)(pOut, rMod.mScroll[0], rMod.mScroll[1]);
        break;
    case ETCM_Scale:
        RB_Func<TfRBTexPair>(ERBF_TCModScale)(pOut, rMod.mScale[0], rMod.mScale[1]);
        break;
    case ETCM_Stretch: RB_Func<TfRBTexWave>(ERBF_TCModStretch)(pOut, &rMod.mWave); break;
    case ETCM_Rotate: RB_Func<TfRBTexRotate>(ERBF_TCModRotate)(pOut, rMod.mfAngle); break;
    default:
        gHost.mConsole->mfFatal("ERROR: unknown TexMod '%d' in Effector '%s'\n", rMod.mnType,
                                fRBEffectorName());
        break;
    }
}

// Writes the layer's base colours and must run before fEvalAlphaGen, because several modes write
// alpha too. fScale reaches only the two client modes; the other generators are called without it.
void fEvalRgbGen(SEfLayer* pLayer, float fScale)
{
    switch (pLayer->mnRgbGen)
    {
    case ERGB_Identity: fFillColors(SRBColor{{255, 255, 255, 255}}); break;
    case ERGB_Object: RB_Func<TfRBColors>(ERBF_RGBGenObject)(gRBOutColors); break;
    case ERGB_OneMinusObject: RB_Func<TfRBColors>(ERBF_RGBGenOneMinusObject)(gRBOutColors); break;
    case ERGB_FromClient: fColorsFromClient(fScale, false); break;
    case ERGB_OneMinusFromClient: fColorsFromClient(fScale, true); break;
    case ERGB_Wave:
        RB_Func<TfRBColorsWave>(ERBF_RGBGenWave)(gRBOutColors, &pLayer->mRgbWave);
        break;
    case ERGB_LightingDiffuse:
        RB_Func<TfRBColors>(ERBF_RGBGenLightingDiffuse)(gRBOutColors);
        break;
    case 7: RB_Func<TfRBColors>(ERBF_EvalFogColorAlpha)(gRBOutColors); break;
    case 8: RB_Func<TfRBColors>(ERBF_EvalGreyOneMinusFog)(gRBOutColors); break;
    case 9: RB_Func<TfRBColors>(ERBF_EvalColorFromFog)(gRBOutColors); break;
    case ERGB_Fixed:
    {
        // The four bytes go out in stored order, with no red and blue exchange at this point.
        const uint8_t* c = pLayer->mConstColor;
        fFillColors(SRBColor{{c[0], c[1], c[2], c[3]}});
        break;
    }
    case ERGB_DynLightingDiffuse:
        RB_Func<TfRBColors>(ERBF_RGBGenDynLightingDiffuse)(gRBOutColors);
        break;
    // The output colours keep whatever the buffer held before this layer.
    default:  // LightingDiffuseSpecular and unknown codes: nothing written
        break;
    }
}

// Sets alpha after the colours, and skips the write where fEvalRgbGen has already stored the
// wanted value. Changing which channels a colour mode writes therefore means checking the
// conditions here.
void fEvalAlphaGen(SEfLayer* pLayer)
{
    const int nRgbGen = pLayer->mnRgbGen;
    switch (pLayer->mnAlphaGen)
    {
    case EALPHA_Identity:
        // Identity colours already carry 255. Fixed colours keep their own constant alpha, so a
        // fixed colour with alpha 128 stays at 128 under this mode.
        if (nRgbGen != ERGB_Identity && nRgbGen != ERGB_Fixed)
            fFillAlphas(255);
        break;
    case EALPHA_Object: RB_Func<TfRBColors>(ERBF_AlphaGenObject)(gRBOutColors); break;
    case EALPHA_OneMinusObject:
        RB_Func<TfRBColors>(ERBF_AlphaGenOneMinusObject)(gRBOutColors);
        break;
    case EALPHA_LightingSpecular:
        RB_Func<TfRBColors>(ERBF_AlphaGenSpecular)(gRBOutColors);
        break;
    case EALPHA_DynLightingSpecular:
        RB_Func<TfRBColors>(ERBF_AlphaGenDynSpecular)(gRBOutColors);
        break;
    case EALPHA_FromClient:
        // The plain client mode has copied these alphas along with the colours; all other colour
        // modes, the inverted one included, need the copy here.
        if (nRgbGen != ERGB_FromClient)
            for (int i = 0; i < gRBNumVerts; ++i)
                gRBOutColors[i].mC[3] = gRBColors[i].mC[3];
        break;
    case EALPHA_Wave:
        RB_Func<TfRBColorsWave>(ERBF_AlphaGenWave)(gRBOutColors, &pLayer->mAlphaWave);
        break;
    case EALPHA_Fixed:
        // A fixed colour has already stored this same constant alpha.
        if (nRgbGen != ERGB_Fixed)
            fFillAlphas(pLayer->mConstColor[3]);
        break;
    case EALPHA_VertDecay:
        RB_Func<TfRBColorsDecay>(ERBF_AlphaGenVertDecay)(gRBOutColors, pLayer->mnDecayStart,
                                                          pLayer->mnDecayEnd,
                                                          pLayer->mnDecayHeight);
        break;
    case EALPHA_TimeDecay:
        RB_Func<TfRBColorsDecay>(ERBF_AlphaGenTimeDecay)(gRBOutColors, pLayer->mnDecayStart,
                                                          pLayer->mnDecayEnd,
                                                          pLayer->mnDecayHeight);
        break;
    // Alpha stays as the colour generator left it.
    default:  // OneMinusFromClient, Portal, the fog layers' codes
        break;
    }
}
}  // namespace

// Runs the effector's deforms in order, each on the positions left by the one before. Without an
// effector the vertices are not touched.
void CRender3D::mfRB_EvalDeforms()
{
    GUARDED_BEGIN
    SEffector* pEffector = gRBCurEffector;
    if (!pEffector)
        return;
    const int nDeforms = pEffector->mnNumDeforms;
    // Bounded by the array size as well as the stored count, so a larger count cannot read past
    // mDeforms.
    for (int i = 0; i < nDeforms && i < MAX_DEFORMSTAGES; ++i)
    {
        SEfDeform& rDeform = pEffector->mDeforms[i];
        // The table slot is computed from the type, so the deform entries from ERBF_WaveDeform on
        // must follow the order of the EDEF values from EDEF_Wave to EDEF_FromCenter without gaps.
        if (rDeform.mnType >= EDEF_Wave && rDeform.mnType <= EDEF_FromCenter)
            RB_Func<TfRBDeform>(ERBF_WaveDeform + rDeform.mnType - EDEF_Wave)(&rDeform);
        else
            gHost.mConsole->mfFatal("Unknown deform type %d in Effector '%s'\n", rDeform.mnType,
                                    pEffector->mszName);
    }
    GUARDED_END("CRender3D::mfRB_EvalDeforms")
}

// Fills gRBFog only while the batch draws from gRBLayers; with another layer array the old values
// stay.
void CRender3D::mfRB_EvalFog()
{
    GUARDED_BEGIN
    if (gRBLayerArray != gRBLayers)
        return;
    // With fog switched off the values are zeroed rather than left alone, so later readers do not
    // see those of an earlier batch.
    if (r_NoFog.mnValue)
        std::memset(gRBFog, 0, gRBNumVerts * sizeof(float));
    else
        RB_Func<TfRBFog>(ERBF_CalcFog)();
    GUARDED_END("CRender3D::mfRB_EvalFog")
}

void CRender3D::mfRB_EvalTexCoords(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    for (int k = 0; k < RB_NUM_STAGES; ++k)
    {
        SEfTexture& rStage = pLayer->mStages[k];
        // A stage without a texture is passed over, not taken as the end, so later stages still
        // get their coordinates.
        if (!rStage.mpTexture)
            continue;
        SRBTexCoord* pOut = gRBOutTexCoords[k];
        fEvalStageSource(rStage.meTCSource, pOut);
        for (SEfTCMod& rMod : rStage.mTCMods)
        {
            // The first empty entry ends the list; modifiers after it are not applied.
            if (rMod.mnType == ETCM_None)
                break;
            fEvalTexMod(rMod, pOut);
        }
    }
    GUARDED_END("CRender3D::mfRB_EvalTexCoords")
}

// The order is colours, alphas, then fog, since the fog step modulates the finished output
// colours.
void CRender3D::mfRB_EvalColors(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    fEvalRgbGen(pLayer, mLightScale);
    fEvalAlphaGen(pLayer);
    if (!pLayer->mnFogMode)
        return;
    // Set for every nonzero fog mode, even one the switch below ignores, and not cleared in this
    // method.
    gRBFogModulated = 1;
    switch (pLayer->mnFogMode)
    {
    // Mode 1 modulates the colours, mode 2 colours and alpha, mode 3 alpha alone, going by the
    // table entries they select.
    case 1: RB_Func<TfRBColors>(ERBF_ModulateColorsByFog)(gRBOutColors); break;
    case 2: RB_Func<TfRBColors>(ERBF_ModulateRGBAsByFog)(gRBOutColors); break;
    case 3: RB_Func<TfRBColors>(ERBF_ModulateAlphasByFog)(gRBOutColors); break;
    default: break;
    }
    GUARDED_END("CRender3D::mfRB_EvalColors")
}
