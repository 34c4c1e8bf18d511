// Preparation of a filled effector: defaults the script left open, the
// lightmap layer of texture-only effectors, multitexture merges, and the
// classification the backends draw by.
#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// Drawing kinds of renderer slot 66 chosen here.
constexpr int DRAW_KIND_SKY = 3;
constexpr int DRAW_KIND_ANIM_POLYBLEND = 5;

// State bits a lightmap layer's partner keeps: all but the blend pair and
// depth write.
constexpr uint32_t GS_LIGHTMAP_PARTNER_CLEAR = 0x1EC;
constexpr uint32_t GS_MODULATE_DST = GS_SRC_DST_COLOR | GS_DST_ZERO;      // 0x13
constexpr uint32_t GS_MODULATE_SRC = GS_SRC_ZERO | GS_DST_SRC_COLOR;      // 0x31
// 0x1FF covers the blend pair and depth write, so two layers that differ only there can still be
// merged.
constexpr uint32_t GS_MERGE_AGREE = ~0x1FFu;  // bits that must agree to merge

// The default detail texture of world surfaces.
constexpr int TEXTURE_DETAIL_FLAGS = 0;
constexpr int TEXTURE_DETAIL_FORMAT = 0;
constexpr uint32_t TEX_SCREEN_PICTURE = 0x4000;

// Layer combinations.
enum
{
    // Stored in mnLayerCombination. The Stage names mean that both sources sit in layer 0, the
    // Layer names that the second one has a layer of its own.
    ECOMB_BaseThenLightmapStage = 1,
    ECOMB_LightmapThenBaseStage = 2,
    ECOMB_BaseLayerThenLightmapLayer = 3,
    ECOMB_LightmapLayerThenBaseLayer = 4,
    ECOMB_OtherLightmapped = 5,
    ECOMB_OtherUnlit = 6,
    ECOMB_SingleBase = 7,
};

enum : int32_t
{
    EVB_LIGHTMAPPED = 1,
    EVB_DEFORMEDGES = 2,
    EVB_EVALVERTS = 4,
};

bool fBlended(const SEfLayer& Layer) { return (Layer.mnState & GS_BLEND_MASK) != 0; }

// Layers in use counted from layer 0 up to the first one not in use.
int fLeadingLayers(const SEffector* pEf)
{
    // A gap ends the count: with layers 0, 1 and 3 in use the result is 2, and the loops bounded
    // by it do not reach layer 3.
    int n = 0;
    while (n < MAX_EF_LAYERS && pEf->mLayers[n].mnInUse)
        ++n;
    return n;
}

void fClearLayer(SEfLayer* pLayer) { *pLayer = SEfLayer{}; }

// Layers nFrom+nBy .. 7 move down to nFrom ..; the last nBy are cleared.
void fShiftDown(SEffector* pEf, int nFrom, int nBy)
{
    // Rising order matters, as each layer is read before it is overwritten. With nFrom 1 and nBy
    // 2, layer 3 goes to 1 and so on up to 7 to 5, then 6 and 7 are cleared.
    for (int i = nFrom; i + nBy < MAX_EF_LAYERS; ++i)
        pEf->mLayers[i] = pEf->mLayers[i + nBy];
    for (int i = MAX_EF_LAYERS - nBy; i < MAX_EF_LAYERS; ++i)
        fClearLayer(&pEf->mLayers[i]);
}

TfRenderRoutine fRoutine(int nKind) { return gRenderer ? gRenderer->mfGetDrawFunc(nKind) : nullptr; }

bool fAnimatedPolyBlend(const SEffector* pEf)
{
    return pEf->mpClientEffect && pEf->mpClientEffect->mnType == ERE_AnimPolyBlend;
}

// Picks the fog mode that suits a blend pair and ignores the other state bits: 0x165 masks to
// 0x65, source alpha over one minus source alpha, and gives 3. A pair not in the table keeps
// nCurrent.
int fFoggedFogMode(uint32_t nState, int nCurrent)
{
    struct SPair
    {
        uint32_t mnBlend;
        int mnMode;
    };
    static const SPair kPairs[] = {
        {GS_SRC_ONE | GS_DST_ONE, 1},
        {GS_SRC_ONE | GS_DST_ONE_MINUS_SRC_ALPHA, 2},
        {GS_SRC_DST_COLOR | GS_DST_ZERO, 1},
        {GS_SRC_ZERO | GS_DST_SRC_COLOR, 1},
        {GS_SRC_ZERO | GS_DST_ONE_MINUS_SRC_COLOR, 1},
        {GS_SRC_SRC_ALPHA | GS_DST_ONE_MINUS_SRC_ALPHA, 3},
        {GS_SRC_ONE_MINUS_SRC_ALPHA | GS_DST_SRC_ALPHA, 3},
    };
    for (const SPair& Pair : kPairs)
        if ((nState & GS_BLEND_MASK) == Pair.mnBlend)
            return Pair.mnMode;
    return nCurrent;
}

void fDefaultMaterial(SEffector* pEf)
{
    // A material already set wins, and system effectors go without one. The host's switch and both
    // levels of its material pointer may be null, which leaves the material null.
    if (pEf->mpMaterial || pEf->mnKind == EFK_System)
        return;
    if (!gHost.mpUseDefaultMaterial || !*gHost.mpUseDefaultMaterial)
        return;
    if (gHost.mppDefaultMaterial && *gHost.mppDefaultMaterial)
        pEf->mpMaterial = **gHost.mppDefaultMaterial;
}

void fParamDefaults(SEffector* pEf)
{
    fDefaultMaterial(pEf);
    if (pEf->mnFlags & EF_SKYBOX)
    {
        // The sky sort is set before the decal rule below, which replaces only ESORT_None, so a
        // skybox with polygon offset stays in the sky class. Without a renderer the routine is
        // null.
        pEf->mpfRender = fRoutine(DRAW_KIND_SKY);
        pEf->meSort = ESORT_Sky;
    }
    // Polygon offset and the decal sort imply each other, but a sort chosen earlier is not
    // replaced by the flag.
    if ((pEf->mnFlags & EF_POLYGONOFFSET) && pEf->meSort == ESORT_None)
        pEf->meSort = ESORT_Decal;
    else if (pEf->meSort == ESORT_Decal)
        pEf->mnFlags |= EF_POLYGONOFFSET;
    // The request's culling counts only when EF_CULL is not set; if both request flags are
    // present, EFR_CULLBACK wins.
    if (!(pEf->mnFlags & EF_CULL))
    {
        if (pEf->mnRequestFlags & EFR_CULLBACK)
            pEf->mnCull = ECULL_Back;
        else if (pEf->mnRequestFlags & EFR_CULLNONE)
            pEf->mnCull = ECULL_None;
    }
    // Comes after the other sort rules because it overrides whatever they chose.
    if (pEf->mnFlags & EF_FOGONLY)
        pEf->meSort = ESORT_FogOnly;
    if (fAnimatedPolyBlend(pEf))
        pEf->mpfRender = fRoutine(DRAW_KIND_ANIM_POLYBLEND);
}

void fLayerDefaults(SEffector* pEf)
{
    if (!pEf->mLayers[0].mStages[0].mpTexture)
        return;
    // Lighting codes are replaced here, before fVertexEval looks at them, so that with
    // r_NoLightCalc on they no longer ask for per-vertex evaluation.
    bool bNoLight = r_NoLightCalc.mnValue != 0;
    bool bAnimated = fAnimatedPolyBlend(pEf);
    for (int l = 0, n = fLeadingLayers(pEf); l < n; ++l)
    {
        SEfLayer& Layer = pEf->mLayers[l];
        if (Layer.mStages[0].mnColorOp == ECO_None)
            Layer.mStages[0].mnColorOp = ECO_Modulate;
        if (bNoLight)
        {
            if (Layer.mnRgbGen == ERGB_LightingDiffuse || Layer.mnRgbGen == ERGB_DynLightingDiffuse)
                Layer.mnRgbGen = ERGB_Identity;
            if (Layer.mnAlphaGen == EALPHA_LightingSpecular ||
                Layer.mnAlphaGen == EALPHA_DynLightingSpecular)
                Layer.mnAlphaGen = EALPHA_Identity;
        }
        if (bAnimated && Layer.mStages[0].mfIsAnimated())
            Layer.mnState |= GS_ANIMFRAMES;
    }
}

// True when stage 0 needs values worked out per vertex: a lighting generator, an environment or
// sphere-map source (codes above ETC_Texture), or a coordinate modifier. The first modifier is
// enough to test, because type 0 ends the list.
bool fNeedsVertexEval(const SEfLayer& Layer)
{
    int nRgb = Layer.mnRgbGen;
    int nAlpha = Layer.mnAlphaGen;
    const SEfTexture& Stage = Layer.mStages[0];
    return nRgb == ERGB_LightingDiffuse || nRgb == ERGB_DynLightingDiffuse ||
           nRgb == ERGB_LightingDiffuseSpecular || nAlpha == EALPHA_LightingSpecular ||
           nAlpha == EALPHA_DynLightingSpecular || Stage.meTCSource > ETC_Texture ||
           Stage.mTCMods[0].mnType != ETCM_None;
}

// Runs before the merges, which move a later layer's stage 0 into stage 1 or 2 of an earlier
// layer, where fNeedsVertexEval would not see it.
void fVertexEval(SEffector* pEf)
{
    bool bEval = pEf->mnNumDeforms != 0;
    for (int l = 0, n = fLeadingLayers(pEf); l < n && !bEval; ++l)
        bEval = fNeedsVertexEval(pEf->mLayers[l]);
    if (bEval)
        pEf->mnFlags |= EF_EVALVERTS;
}

// Compares texture pointers, so the caller must rule out a null lightmap first; otherwise a layer
// without a texture would match.
bool fHasLightmapLayer(const SEffector* pEf)
{
    for (int l = 0, n = fLeadingLayers(pEf); l < n; ++l)
        if (pEf->mLayers[l].mStages[0].mpTexture == pEf->mpLightmapTexture)
            return true;
    return false;
}

// Texture-only effectors are drawn over their lightmap: a lightmap layer
// goes in front and the texture modulates it.
void fAddLightmapLayer(SEffector* pEf)
{
    if ((pEf->mnFlags & EF_COMPILED) || !pEf->mpLightmapTexture)
        return;
    int nFree = fLeadingLayers(pEf);
    // No room: a layer would be lost. A layer that shows the lightmap
    // already means the effector was prepared before.
    if (nFree == MAX_EF_LAYERS || fHasLightmapLayer(pEf))
        return;
    // The first layer not in use is examined as well: a lightmap mark or a from-client colour left
    // in it keeps the effector as it is.
    const SEfLayer& Free = pEf->mLayers[nFree];
    if (Free.mStages[0].mnLightmapStage || Free.mnRgbGen == ERGB_FromClient)
        return;
    // Any bit shared with 0x13 stops the insertion, not just that exact pair: 0x65 shares 0x01.
    if (pEf->mLayers[0].mnState & GS_MODULATE_DST)
        return;
    // From the top down, so that each layer is moved before its place is overwritten.
    for (int l = MAX_EF_LAYERS - 1; l > 0; --l)
        pEf->mLayers[l] = pEf->mLayers[l - 1];
    SEfLayer& Lightmap = pEf->mLayers[0];
    fClearLayer(&Lightmap);
    Lightmap.mnInUse = 1;
    Lightmap.mStages[0].mpTexture = pEf->mpLightmapTexture;
    Lightmap.mStages[0].mnColorOp = ECO_Modulate;
    // The lightmap is drawn opaque and writes depth, so the texture layer over it need not write
    // depth again.
    Lightmap.mnState = GS_DEPTHWRITE;
    SEfLayer& Texture = pEf->mLayers[1];
    // The cleared bits 0x1EC and the set bits 0x13 together fill 0x1FF, so blend and depth write
    // end as 0x13 whatever they were, while higher bits stay. 0x2100 becomes 0x2013.
    Texture.mnState = (Texture.mnState & ~GS_LIGHTMAP_PARTNER_CLEAR) | GS_MODULATE_DST;
}

void fDetailDefault(SEffector* pEf)
{
    // fLayerSources may call this for several layers of one effector; once a detail texture is
    // set, later calls return here.
    if (pEf->mnKind != EFK_WorldSurface || (pEf->mnFlags & (EF_NODETAIL | EF_DETAIL)) ||
        pEf->mpDetailTexture || !gRenderer)
        return;
    const char* szName = r_DetailDefault.mszValue ? r_DetailDefault.mszValue
                                                  : r_DetailDefault.mszDefault;
    STexPic* pDetail = gRenderer->mfLoadTexture(szName, TEXTURE_DETAIL_FLAGS, TEXTURE_DETAIL_FORMAT);
    if (pDetail && (pDetail->mnFlags & TEX_SCREEN_PICTURE))
        pDetail = nullptr;
    pEf->mpDetailTexture = pDetail;
}

// Marks lightmap stages, fills in missing coordinate sources and derives the sort class. It must
// follow fAddLightmapLayer, whose new layer gets its mark and source here, and precede the merges
// and fClassify, which read them.
void fLayerSources(SEffector* pEf)
{
    const SEfLayer& First = pEf->mLayers[0];
    for (int l = 0, n = fLeadingLayers(pEf); l < n; ++l)
    {
        SEfLayer& Layer = pEf->mLayers[l];
        SEfTexture& Stage = Layer.mStages[0];
        if (pEf->mpLightmapTexture && Stage.mpTexture == pEf->mpLightmapTexture)
        {
            Stage.mnLightmapStage = 1;
            if (Stage.meTCSource == ETC_None)
                Stage.meTCSource = ETC_Lightmap;
            // mfPrepare keeps the effector's lightmap only if this flag is set.
            pEf->mnFlags |= EF_LIGHTMAPSTAGE;
        }
        else if (Stage.meTCSource == ETC_None)
        {
            Stage.meTCSource = ETC_Texture;
        }

        // Blending counts only if layer 0 blends too; over an opaque first layer the whole
        // effector sorts as opaque.
        if (fBlended(Layer) && fBlended(First))
        {
            // The fogged fog mode shares its storage with the cloud size, so writing it on a sky
            // layer with clouds would destroy that setting.
            if (Layer.mfCloudsDepth == 0.0f && !(pEf->mnFlags & EF_FOGONLY))
                Layer.mnFoggedFogMode = fFoggedFogMode(Layer.mnState, Layer.mnFoggedFogMode);
            // The first layer to settle the sort wins. A blended layer 0 with state 0x165 gives
            // ESORT_SeeThrough, with 0x65 ESORT_Banner.
            if (pEf->meSort == ESORT_None)
                pEf->meSort = (Layer.mnState & GS_DEPTHWRITE) ? ESORT_SeeThrough : ESORT_Banner;
        }
        else
        {
            if (pEf->meSort == ESORT_None && !(Layer.mnState & GS_NODEPTHTEST))
                pEf->meSort = ESORT_Opaque;
            fDetailDefault(pEf);
        }
    }
}

bool fMultitexture() { return gRenderer && gRenderer->mfIsMultitexture(); }

// A lightmap and a texture modulating it, drawn in one pass.
void fMergeModulatePair(SEffector* pEf)
{
    SEfLayer& First = pEf->mLayers[0];
    SEfLayer& Second = pEf->mLayers[1];
    // Effectors with bump layers are left to fMergeBumpLayers, so at most one of the two merges
    // acts on an effector.
    if (!fMultitexture() || pEf->meSort == ESORT_Portal || !First.mnInUse || !Second.mnInUse ||
        gHost.mEditorMode || (pEf->mnFlags & EF_BUMPLAYERS) || fBlended(First))
        return;
    if ((First.mnState & GS_MERGE_AGREE) != (Second.mnState & GS_MERGE_AGREE))
        return;
    // Both pairs give the same product of source and destination colour, which a second stage can
    // compute within one pass.
    uint32_t nLow = Second.mnState & GS_BLEND_MASK;
    if (nLow != GS_MODULATE_SRC && nLow != GS_MODULATE_DST)
        return;
    // Copied before the shift overwrites layer 1. Only the second layer's stage 0 survives; the
    // merged layer keeps the first one's state, so 0x100 and 0x13 become one layer with 0x100.
    First.mStages[1] = Second.mStages[0];
    fShiftDown(pEf, 1, 1);
    pEf->mnFlags |= EF_MERGED;
}

// Base, bump and environment layers become the three stages of one layer.
void fMergeBumpLayers(SEffector* pEf)
{
    if (!fMultitexture() || !(pEf->mnFlags & EF_BUMPLAYERS))
        return;
    // A leading lightmap layer, as marked by fLayerSources, stays on its own and the three layers
    // are looked for behind it.
    int i = pEf->mLayers[0].mStages[0].mnLightmapStage ? 1 : 0;
    SEfLayer* pLayers = pEf->mLayers;
    if (pLayers[i].mStages[0].mnTexKind != ETT_Base ||
        pLayers[i + 1].mStages[0].mnTexKind != ETT_Bump ||
        pLayers[i + 2].mStages[0].mnTexKind != ETT_Env)
        return;
    // Both stages are taken before the shift removes their layers.
    pLayers[i].mStages[1] = pLayers[i + 1].mStages[0];
    pLayers[i].mStages[2] = pLayers[i + 2].mStages[0];
    fShiftDown(pEf, i + 1, 2);
    pEf->mnFlags |= EF_MERGED;
}

void fPortalStates(SEffector* pEf)
{
    if (pEf->meSort != ESORT_Portal)
        return;
    for (int l = 0, n = fLeadingLayers(pEf); l < n; ++l)
    {
        SEfLayer& Layer = pEf->mLayers[l];
        // Swaps the two state words, so a second call would swap them back. With state 0x13 and
        // portal state 0x100, a layer without a lightmap ends with state 0x100 and portal state
        // 0x113.
        uint32_t nState = Layer.mnState;
        Layer.mnState = Layer.mnPortalState;
        Layer.mnPortalState = nState;
        if (!Layer.mStages[0].mnLightmapStage)
            Layer.mnPortalState |= GS_DEPTHWRITE;
    }
}

void fClassify(SEffector* pEf)
{
    int n = fLeadingLayers(pEf);
    // Looks through all stages, since a merge may have moved the lightmap out of stage 0.
    for (int l = 0; l < n; ++l)
        for (const SEfTexture& Stage : pEf->mLayers[l].mStages)
            if (Stage.mnLightmapStage)
                pEf->mnFlags |= EF_LIGHTMAPCOORDS;
    // A layer past the leading ones reads as 0, the same as a stage with no source, so the tests
    // below need no layer count.
    auto fSource = [&](int nLayer, int nStage) {
        return nLayer < n ? static_cast<int>(pEf->mLayers[nLayer].mStages[nStage].meTCSource) : 0;
    };
    int a = fSource(0, 0), b = fSource(0, 1), c = fSource(1, 0), d = fSource(2, 0);
    int nLit = 1;
    int nCombination;
    // The exact shapes are tried before the general ones. A lightmap merged with its texture reads
    // 1, 2, 0 and gives 2; the same pair unmerged reads 1, 0, 2, 0 and gives 4.
    if (a == ETC_Lightmap && b == ETC_Texture && c == 0)
        nCombination = ECOMB_LightmapThenBaseStage;
    else if (a == ETC_Texture && b == ETC_Lightmap && c == 0)
        nCombination = ECOMB_BaseThenLightmapStage;
    else if (a == ETC_Lightmap && b == 0 && c == ETC_Texture && d == 0)
        nCombination = ECOMB_LightmapLayerThenBaseLayer;
    else if (a == ETC_Texture && b == 0 && c == ETC_Lightmap && d == 0)
        nCombination = ECOMB_BaseLayerThenLightmapLayer;
    else if (a == ETC_Texture && b == 0 && c == 0)
        nLit = 0, nCombination = ECOMB_SingleBase;
    else if (pEf->mnFlags & EF_LIGHTMAPCOORDS)
        nCombination = ECOMB_OtherLightmapped;
    else
        nLit = 0, nCombination = ECOMB_OtherUnlit;
    pEf->mnLayerCombination = nCombination;
    // Each bit is added at most once, so the sums act as a bitwise or: a lit effector with
    // evaluated vertices and no deformations gets 1 + 4 = 5.
    int nBits = nLit ? EVB_LIGHTMAPPED : 0;
    if (pEf->mnNumDeforms && (pEf->mnFlags & EF_NODEFORMEDGES))
        nBits += EVB_DEFORMEDGES;
    if (pEf->mnFlags & EF_EVALVERTS)
        nBits += EVB_EVALVERTS;
    pEf->mnVertexBits = nBits;
}
}  // namespace

// Turns a filled record into the form the backends draw. The order of the steps is fixed, as each
// relies on flags, sources or layers settled by the ones before it; a null effector is ignored.
void CEffector::mfPrepare(SEffector* pEf)
{
    GUARDED_BEGIN
    if (!pEf)
        return;
    fParamDefaults(pEf);
    fLayerDefaults(pEf);
    fVertexEval(pEf);
    fAddLightmapLayer(pEf);
    fLayerSources(pEf);
    fMergeModulatePair(pEf);
    fMergeBumpLayers(pEf);
    // No layer shows the lightmap, so the reference is dropped and the index says that none is
    // used. This can be known only after fLayerSources.
    if (pEf->mpLightmapTexture && !(pEf->mnFlags & EF_LIGHTMAPSTAGE))
    {
        pEf->mpLightmapTexture = nullptr;
        pEf->mnLightmapIndex = ELM_Unused;
    }
    // Counted after the merges, which remove layers. Unlike fLeadingLayers, this includes layers
    // in use behind a gap.
    int nLayers = 0;
    for (const SEfLayer& Layer : pEf->mLayers)
        nLayers += Layer.mnInUse ? 1 : 0;
    pEf->mnNumLayers = nLayers;
    fPortalStates(pEf);
    fClassify(pEf);
    GUARDED_END("CEffector::mfPrepare")
}

void CRender3D::mfPrepareEffector(SEffector* pEffector) { gEfManager.mfPrepare(pEffector); }
