// The render buffer: the vertex, colour, coordinate and index arrays every
// render element appends to while one effector (and one fog volume) is
// current, the batch state, the wave and specular tables and the 35-slot
// table of per-vertex evaluation functions. The backend's mfRB_Init builds
// it through RB_InitBuffers; its mfRB_End (slot 77) evaluates each batch
// through the CRender3D::mfRB_Eval... dispatchers and draws it.
#pragma once

#include <cstdint>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/World/WorldFog.h"

// One vertex: position and edge mark (non-zero: an edge vertex).
struct SRBVertex
{
    float mXYZ[3];
    int32_t mnEdge;
};
static_assert(sizeof(SRBVertex) == 16);

// One normal, with the stride of SRBVertex.
struct SRBNormal
{
    float mXYZ[3];
    float mfPad;
};
static_assert(sizeof(SRBNormal) == 16);

struct SRBTexCoord
{
    float mfS;
    float mfT;
};
static_assert(sizeof(SRBTexCoord) == 8);

// A packed colour: bytes R, G, B, A in memory (B, G, R, A when gSwapRB).
struct SRBColor
{
    uint8_t mC[4];
};
static_assert(sizeof(SRBColor) == 4);

constexpr int RB_NUM_STAGES = MAX_LAYER_STAGES;

// Arrays; the vertex and normal arrays hold gRBMaxVerts + 2 entries, the
// others gRBMaxVerts, the indices 3 * gRBMaxTris.
extern SRBVertex* gRBVerts;
extern SRBNormal* gRBNormals;
extern SRBTexCoord* gRBTexCoords0;  // base texture
extern SRBTexCoord* gRBTexCoords1;  // lightmap
extern SRBColor* gRBColors;         // the elements' colours
extern float* gRBFog;               // 0..1 per vertex
extern uint16_t* gRBIndices;
extern SRBColor* gRBOutColors;
extern SRBTexCoord* gRBOutTexCoords[RB_NUM_STAGES];

extern int gRBMaxVerts;
extern int gRBMaxTris;
extern int gRBNumVerts;
extern int gRBNumIndices;

// Batch state.
extern uint16_t* gRBExtIndices;     // an element's own indices, or null
extern SEffector* gRBCurEffector;
extern SWorldFog* gRBCurFog;        // null without a fog volume
extern int gRBFogNum;               // index of gRBCurFog in the world's fog array
extern uint32_t gRBLightMask;       // dynamic lights touching the batch
extern SEfLayer* gRBLayerArray;     // MAX_EF_LAYERS layers: the effector's or gRBLayers
extern int gRBNumLayers;            // statistics only
extern int gRBFogModulated;         // a layer's colours were modulated by fog
extern CCObject* gRBCurObject;      // null for none
extern CModel* gRBCurModel;
extern float gRBDeformCenter[3];    // centre of the FromCenter deform

// The loaded world's fog array (entry 0 is never a volume), set by the
// world loader; gRBFogNum indexes it.
extern SWorldFog* gWorldFogs;
extern int gNumWorldFogs;

// Working layers of fogged batches. Their stage patterns stay empty: the
// copy never shares the effector's strings.
extern SEfLayer gRBLayers[MAX_EF_LAYERS];

// Wave tables.
constexpr int WAVE_TABLE_SIZE = 1024;
constexpr int WAVE_TABLE_MASK = WAVE_TABLE_SIZE - 1;
extern float gSinTable[WAVE_TABLE_SIZE];
extern float gCosTable[WAVE_TABLE_SIZE];
extern float gSquareTable[WAVE_TABLE_SIZE];
extern float gTriangleTable[WAVE_TABLE_SIZE];
extern float gSawToothTable[WAVE_TABLE_SIZE];
extern float gInverseSawToothTable[WAVE_TABLE_SIZE];
extern float gHillTable[WAVE_TABLE_SIZE];

// Entry i = (i / SPECULAR_TABLE_SIZE) raised to r_Shininess.
constexpr int SPECULAR_TABLE_SIZE = 16384;
extern float gSpecularTable[SPECULAR_TABLE_SIZE];

// View and object-space state the evaluators read. The view set-up,
// RotateForObject and CRender3D::mfLightForPoint fill it per view and per
// object.
constexpr int MAX_VIEW_LIGHTS = 32;
extern SViewDef gViewDef;                        // the current view (flags)
extern SDynLight* gViewLights[MAX_VIEW_LIGHTS];  // the view's light list
extern int gNumViewLights;                       // entries of gViewLights in use
extern int gNumActiveDLights;                    // lights carried into object space

// The current object's transform, in object space where not said otherwise.
// A backend saves and restores it whole (the world's is kept in the view).
struct SObjectTransform
{
    float mOrigin[3];         // world space
    float mAxes[3][3];        // rows, world space
    float mViewOrigin[3];     // the eye
    float mLightVector[3];    // specular light direction
    float mDiffuseLightDir[3];
    float mModelView[16];     // view matrix times object matrix
};
extern SObjectTransform gCurTransform;
// Its fields under the names the evaluators use.
extern float (&gObjOrigin)[3];
extern float (&gObjAxes)[3][3];
extern float (&gModelViewMatrix)[16];
extern float (&gViewOrigin)[3];
extern float (&gSpecularLightDir)[3];
extern float (&gDiffuseLightDir)[3];
extern float gAmbientColor[3];                   // 0..255, channel order by gSwapRB
extern float gDirectedColor[3];
extern SRBColor gAmbientPacked;                  // alpha 255

// The per-vertex functions, by slot of gRBFuncTable. Signatures by group:
// coordinates first, then parameters; colours first, then parameters.
typedef void (*TfRBFunc)();
typedef void (*TfRBTexGen)(SRBTexCoord* pOut);
typedef void (*TfRBTexWave)(SRBTexCoord* pOut, SWaveForm* pWave);
typedef void (*TfRBTexPair)(SRBTexCoord* pOut, float fA, float fB);
typedef void (*TfRBTexRotate)(SRBTexCoord* pOut, float fSpeed);
typedef void (*TfRBTexTransform)(SRBTexCoord* pOut, SEfTCMod* pMod);
typedef void (*TfRBColors)(SRBColor* pOut);
typedef void (*TfRBColorsWave)(SRBColor* pOut, SWaveForm* pWave);
typedef void (*TfRBColorsDecay)(SRBColor* pOut, int nStart, int nEnd, int nHeight);
typedef void (*TfRBFog)();
typedef void (*TfRBDeform)(SEfDeform* pDeform);

enum
{
    ERBF_TCGenEnvironment = 0,             // TfRBTexGen
    ERBF_TCGenSphereMap = 1,
    ERBF_TCGenSphereMapEnvironment = 2,
    ERBF_TCModTurbulence = 3,              // TfRBTexWave
    ERBF_TCModRotate = 4,                  // TfRBTexRotate
    ERBF_TCModScale = 5,                   // TfRBTexPair
    ERBF_TCModScroll = 6,
    ERBF_TCModConstScroll = 7,
    ERBF_TCModStretch = 8,                 // TfRBTexWave
    ERBF_TCModTransform = 9,               // TfRBTexTransform
    ERBF_AlphaGenSpecular = 10,            // TfRBColors
    ERBF_AlphaGenDynSpecular = 11,
    ERBF_AlphaGenObject = 12,
    ERBF_AlphaGenOneMinusObject = 13,
    ERBF_AlphaGenWave = 14,                // TfRBColorsWave
    ERBF_AlphaGenVertDecay = 15,           // TfRBColorsDecay
    ERBF_AlphaGenTimeDecay = 16,
    ERBF_CalcFog = 17,                     // TfRBFog
    ERBF_RGBGenLightingDiffuse = 18,       // TfRBColors
    ERBF_RGBGenDynLightingDiffuse = 19,
    ERBF_EvalLightingDiffuseSpecular = 20,
    ERBF_EvalFogColorAlpha = 21,
    ERBF_EvalColorFromFog = 22,
    ERBF_EvalGreyOneMinusFog = 23,
    ERBF_RGBGenObject = 24,
    ERBF_RGBGenOneMinusObject = 25,
    ERBF_RGBGenWave = 26,                  // TfRBColorsWave
    ERBF_Unused27 = 27,
    ERBF_WaveDeform = 28,                  // TfRBDeform
    ERBF_BulgeDeform = 29,
    ERBF_SqueezeDeform = 30,
    ERBF_FromCenterDeform = 31,
    ERBF_ModulateColorsByFog = 32,         // TfRBColors
    ERBF_ModulateAlphasByFog = 33,
    ERBF_ModulateRGBAsByFog = 34,
    NUM_RB_FUNCS = 35,
};

extern const TfRBFunc gRBFuncTable[NUM_RB_FUNCS];
// The working copy the dispatchers call through.
extern TfRBFunc gRBFuncs[NUM_RB_FUNCS];

// The entry of slot n of gRBFuncs as its own type.
template <class TFunc>
inline TFunc RB_Func(int nSlot)
{
    return reinterpret_cast<TFunc>(gRBFuncs[nSlot]);
}

// Set-up for the backends' mfRB_Init and mfClose.
// Allocates the arrays in one host block (tag "malloc", each array on a
// 32-byte boundary) for the capacities, copies gRBFuncTable into gRBFuncs
// and builds the wave and specular tables. Capacities below 1 or above
// 65536 vertices (16-bit indices) are reported through the fatal service
// and nothing is allocated; 0 then, 1 on success. Frees an earlier block.
int RB_InitBuffers(int nMaxVerts, int nMaxTris);
// Frees the block; the arrays become null and the counts 0.
void RB_FreeBuffers();

// For the backends' slot 77: a batch that wrote its last index or its last
// vertex's x is reported through the fatal service as
// "<szRenderer>::mfRB_End: Effector MAX_RENDTRIS hit" and
// "<szRenderer>::mRB_End: Effector MAX_RENDVERTS hit".
void RB_CheckEndMarks(const char* szRenderer);
// Slot 77's passes: the batch's working layers in order (those in use from
// the first of gRBLayerArray), each with its coordinates and colours
// evaluated, drawn by the effector's render routine; none without a layer
// array or a routine. bGoOn, asked after each pass, ends the passes with
// false when it answers false; else true.
template <class TRenderer, class TGoOn>
bool RB_DrawLayers(TRenderer& Renderer, SEffector* pEffector, TGoOn bGoOn)
{
    gRBFogModulated = 0;
    if (!gRBLayerArray || !pEffector->mpfRender)
        return true;
    for (int n = 0; n < MAX_EF_LAYERS && gRBLayerArray[n].mnInUse; ++n)
    {
        SEfLayer* pLayer = &gRBLayerArray[n];
        Renderer.mfRB_EvalTexCoords(pLayer);
        Renderer.mfRB_EvalColors(pLayer);
        pEffector->mpfRender(pLayer);
        if (!bGoOn())
            return false;
    }
    return true;
}
void RB_BuildWaveTables();
// gSpecularTable for the current r_Shininess.
void RB_BuildSpecularTable();
// For the backends' mfLock: rebuilds gSpecularTable when r_Shininess carries
// the modified flag, and clears the flag.
void RB_UpdateSpecularTable();

// Called by an element right after writing n vertices at gRBNumVerts and
// before advancing gRBNumVerts: with the effector's Custom normal mode the
// n normals become the effector's custom normal.
void RB_SetCustomNormals(int n);

// Wave value at gTime, or at fTime (EvalWaveForm2, which limits the index to
// the table when the wave's clamp flag is set). 1.0 after a reported bad type.
float EvalWaveForm(SWaveForm* pWave);
float EvalWaveForm2(SWaveForm* pWave, float fTime);

// The 33 distinct per-vertex functions.
void fTCGenEnvironment_C(SRBTexCoord* pOut);
void fTCGenSphereMap_C(SRBTexCoord* pOut);
void fTCGenSphereMapEnvironment_C(SRBTexCoord* pOut);
void fTCModTurbulence_C(SRBTexCoord* pOut, SWaveForm* pWave);
void fTCModRotate_C(SRBTexCoord* pOut, float fSpeed);
void fTCModScale_C(SRBTexCoord* pOut, float fS, float fT);
void fTCModScroll_C(SRBTexCoord* pOut, float fS, float fT);
void fTCModConstScroll_C(SRBTexCoord* pOut, float fS, float fT);
void fTCModStretch_C(SRBTexCoord* pOut, SWaveForm* pWave);
void fTCModTransform_C(SRBTexCoord* pOut, SEfTCMod* pMod);
void fAlphaGenSpecular_C(SRBColor* pOut);
void fAlphaGenDynSpecular_C(SRBColor* pOut);
// Adds the specular term of one light at pOrigin (object space) of radius
// fRadius to the alphas.
void fAlphaGenDynSpecularLight_C(const float* pOrigin, float fRadius, SRBColor* pOut);
void fAlphaGenObject_C(SRBColor* pOut);
void fAlphaGenOneMinusObject_C(SRBColor* pOut);
void fAlphaGenWave_C(SRBColor* pOut, SWaveForm* pWave);
void fAlphaGenVertDecay_C(SRBColor* pOut, int nStart, int nEnd, int nHeight);
void EmptyFunc(SRBColor* pOut, int nStart, int nEnd, int nHeight);
void fCalcFog_C();
void fRGBGenLightingDiffuse_C(SRBColor* pOut);
void fEvalLightingDiffuseSpecular_C(SRBColor* pOut);
void fEvalFogColorAlpha_C(SRBColor* pOut);
void fEvalColorFromFog_C(SRBColor* pOut);
void fEvalGreyOneMinusFog_C(SRBColor* pOut);
void fRGBGenObject_C(SRBColor* pOut);
void fRGBGenOneMinusObject_C(SRBColor* pOut);
void fRGBGenWave_C(SRBColor* pOut, SWaveForm* pWave);
void fWaveDeform_C(SEfDeform* pDeform);
void fBulgeDeform_C(SEfDeform* pDeform);
void fSqueezeDeform_C(SEfDeform* pDeform);
void fFromCenterDeform_C(SEfDeform* pDeform);
void fModulateColorsByFog_C(SRBColor* pOut);
void fModulateAlphasByFog_C(SRBColor* pOut);
void fModulateRGBAsByFog_C(SRBColor* pOut);
