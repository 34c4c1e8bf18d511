// The compiled effector and its parts: wave forms, texture-coordinate
// modifiers, deformations, texture stages and layers, with their codes.
// The host reads effectors in place through the registry, so every record
// keeps its 32-bit layout (checked below).
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Render/RenderDecls.h"
#include "Shared/TCommon.h"

class CTexProcedure;
struct SHostMaterial;
struct SEfMapInfo;

constexpr int MAX_EFFECTOR_NAME = 64;  // terminator included
constexpr int MAX_EF_LAYERS = 8;
constexpr int MAX_LAYER_STAGES = 3;
constexpr int MAX_TCMODS = 4;
constexpr int MAX_DEFORMSTAGES = 4;

// Wave form types.
enum EWF : int32_t
{
    EWF_None = 0,
    EWF_Sin = 1,
    EWF_Square = 2,
    EWF_Triangle = 3,
    EWF_SawTooth = 4,
    EWF_InverseSawTooth = 5,
    EWF_Hill = 6,
    EWF_InverseHill = 7,
};

// Texture-coordinate sources of a stage.
enum eEvalTC : int32_t
{
    ETC_None = 0,
    ETC_Lightmap = 1,
    ETC_Texture = 2,
    ETC_Environment = 3,
    ETC_SphereMap = 4,
    ETC_SphereMapEnvironment = 5,
};

// Sort classes; 10, 11, 13 and 14 only come from a Sort number.
enum eSort : int32_t
{
    ESORT_None = 0,
    ESORT_Portal = 1,
    ESORT_Sky = 2,
    ESORT_Opaque = 3,
    ESORT_Decal = 4,
    ESORT_SeeThrough = 5,
    ESORT_Banner = 6,
    ESORT_UnderWater = 7,
    ESORT_Water = 8,
    ESORT_Additive = 9,
    ESORT_FogOnly = 12,
    ESORT_Nearest = 15,
};

enum
{
    ECULL_Front = 0,
    ECULL_Back = 1,
    ECULL_None = 2,
};

// Texture-coordinate modifier types (0 ends a stage's list).
enum
{
    ETCM_None = 0,
    ETCM_Transform = 1,
    ETCM_Turbulence = 2,
    ETCM_Scroll = 3,
    ETCM_ConstScroll = 4,
    ETCM_Scale = 5,
    ETCM_Stretch = 6,
    ETCM_Rotate = 7,
};

enum
{
    EDEF_Wave = 1,
    EDEF_Bulge = 2,
    EDEF_Squeeze = 3,
    EDEF_FromCenter = 4,
};

// Colour operations of a stage (5 is never produced).
enum
{
    ECO_None = 0,
    ECO_Modulate = 1,
    ECO_Modulate2X = 2,
    ECO_Modulate4X = 3,
    ECO_BlendDiffuseAlpha = 4,
    ECO_Add = 6,
    ECO_AddSigned = 7,
    ECO_AddSigned2X = 8,
    ECO_BumpEnvMap = 9,
    ECO_SelectArg1 = 10,
};

enum
{
    ETT_Base = 0,
    ETT_Bump = 1,
    ETT_Env = 2,
};

// rgbGen codes; 7 to 9 belong to the generated fog layers.
enum
{
    ERGB_Identity = 0,
    ERGB_Object = 1,
    ERGB_OneMinusObject = 2,
    ERGB_FromClient = 3,
    ERGB_OneMinusFromClient = 4,
    ERGB_Wave = 5,
    ERGB_LightingDiffuse = 6,
    ERGB_Fixed = 10,
    ERGB_LightingDiffuseSpecular = 11,
    ERGB_DynLightingDiffuse = 12,
};

// alphaGen codes; 8 to 10 belong to the generated fog layers.
enum
{
    EALPHA_Identity = 0,
    EALPHA_Object = 1,
    EALPHA_OneMinusObject = 2,
    EALPHA_FromClient = 3,
    EALPHA_OneMinusFromClient = 4,
    EALPHA_LightingSpecular = 5,
    EALPHA_Wave = 6,
    EALPHA_Portal = 7,
    EALPHA_Fixed = 11,
    EALPHA_DynLightingSpecular = 12,
    EALPHA_VertDecay = 13,
    EALPHA_TimeDecay = 14,
};

enum
{
    ENORMAL_None = 0,
    ENORMAL_Front = 1,
    ENORMAL_Back = 2,
    ENORMAL_Custom = 3,
    ENORMAL_Wave = 4,
    ENORMAL_Edge = 5,
    ENORMAL_InvEdge = 6,
};

enum
{
    EBUMP_None = 0,
    EBUMP_Zelph = 1,
    EBUMP_Eye = 2,
    EBUMP_Wave = 3,
};

// The layer state word.
enum : uint32_t
{
    GS_SRC_ZERO = 0x1,
    GS_SRC_ONE = 0x2,
    GS_SRC_DST_COLOR = 0x3,
    GS_SRC_ONE_MINUS_DST_COLOR = 0x4,
    GS_SRC_SRC_ALPHA = 0x5,
    GS_SRC_ONE_MINUS_SRC_ALPHA = 0x6,
    GS_SRC_DST_ALPHA = 0x7,
    GS_SRC_ONE_MINUS_DST_ALPHA = 0x8,
    GS_SRC_ALPHA_SATURATE = 0x9,
    GS_SRC_MASK = 0xF,
    GS_DST_ZERO = 0x10,
    GS_DST_ONE = 0x20,
    GS_DST_SRC_COLOR = 0x30,
    GS_DST_ONE_MINUS_SRC_COLOR = 0x40,
    GS_DST_SRC_ALPHA = 0x50,
    GS_DST_ONE_MINUS_SRC_ALPHA = 0x60,
    GS_DST_DST_ALPHA = 0x70,
    GS_DST_ONE_MINUS_DST_ALPHA = 0x80,
    GS_DST_MASK = 0xF0,
    GS_BLEND_MASK = 0xFF,
    GS_DEPTHWRITE = 0x100,
    GS_CLAMP = 0x2000,
    GS_NODEPTHTEST = 0x10000,
    GS_DEPTHFUNC_EQUAL = 0x100000,
    GS_ANIMFRAMES = 0x800000,
    GS_ALPHATEST_GT0 = 0x10000000,
    GS_ALPHATEST_LT128 = 0x20000000,
    GS_ALPHATEST_GE128 = 0x40000000,
    // SRC_ALPHA, ONE_MINUS_SRC_ALPHA, no depth write.
    GS_TRANSLUCENT = 0x65,
};

// The effector flags word.
enum : uint32_t
{
    EF_BUMPLAYERS = 0x1,
    EF_AUTOPROC = 0x2,
    EF_AUTOPIC = 0x4,
    EF_DETAIL = 0x8,
    EF_CULL = 0x10,
    EF_NOBREAKABLE = 0x20,
    EF_ORIENTS = 0x80,
    EF_MATERIALS = 0x100,
    EF_LIGHTMAPCOORDS = 0x200,
    EF_LIGHTMAPSTAGE = 0x400,
    EF_LIGHTSTYLES = 0x800,
    EF_TEXPROCS = 0x1000,
    EF_EVALVERTS = 0x4000,
    EF_NODEFORMEDGES = 0x8000,
    EF_NOSCRIPT = 0x10000,
    EF_SKYBOX = 0x40000,
    EF_NODETAIL = 0x80000,
    EF_LIGHTNING = 0x100000,
    EF_FOGONLY = 0x200000,
    EF_BACKENDMARK = 0x400000,
    EF_POLYGONOFFSET = 0x800000,
    EF_NOMIPMAPS = 0x1000000,
    EF_COMPILED = 0x2000000,
    EF_MERGED = 0x4000000,
    EF_DIFFUSELIT = 0x8000000,
    EF_TEXPROCS2 = 0x20000000,  // always together with EF_TEXPROCS
    EF_DYNLIT = 0x40000000,
    EF_NOSPOTS = 0x80000000,
};

// Effector kinds (who asked); 6 only asks the allocator for a copy id.
enum
{
    EFK_System = 0,
    EFK_WorldSurface = 1,
    EFK_WorldEffect = 2,
    EFK_Model = 3,
    EFK_MotionSkin = 4,
    EFK_Screen = 5,
    EFK_Copy = 6,
};

// Lightmap indices besides the world's pages.
enum
{
    ELM_None = -1,
    ELM_Default = -2,
    ELM_Unused = -3,
};

// Request flags of CEffector::mfForName.
enum : uint32_t
{
    EFR_TRANSLUCENT = 0x10,
    EFR_CULLBACK = 0x10000,
    EFR_CULLNONE = 0x20000,
};

#pragma pack(push, 4)

struct SWaveForm
{
    EWF meType;
    float mfLevel;
    float mfAmp;
    float mfPhase;  // periods
    float mfFreq;   // periods per second
    int32_t mnClamp;
};

struct SEfTCMod
{
    int32_t mnType;  // ETCM_...
    SWaveForm mWave;
    float mVecU[3];
    float mVecV[3];
    float mScale[2];
    float mScroll[2];
    float mfAngle;  // degrees per second
};

struct SEfDeform
{
    int32_t mnType;  // EDEF_...
    SWaveForm mWave;
    float mfSpread;  // 1 / Div
};

// One texture stage. Owns its pattern string; textures and procedures
// belong to the backend and the procedure list.
struct SEfTexture
{
    STexPic* mpTexture;
    CTexProcedure* mpProcedure;
    STexPic* mpFirstFrame;
    TString mPattern;
    int32_t mnRandom;
    int32_t mnFrameCount;
    int32_t mnLoop;
    float mfFrameTime;
    int32_t mnColorOp;  // ECO_...
    eEvalTC meTCSource;
    SEfTCMod mTCMods[MAX_TCMODS];
    int32_t mnTexKind;      // ETT_...
    int32_t mnLightmapStage;

    // Binds the stage's current texture on a unit (negative: the current
    // one); supplied by each backend.
    int mfBindTexture(int nFormat, int nUnit);
    // Binds the bump stage of pLayer, first giving it the height field of
    // the layer's texture procedure when bFeed is set (Direct3D driver).
    int mfBindProcTexture(SEfLayer* pLayer, int bFeed);

    // Texture sequences (EffectorSequencesRuntime.cpp).
    // True when the stage plays a frame chain: a frame time, a first frame
    // and a frame count above 0.
    bool mfIsAnimated() const;
    // The frame nFrame links after the first, or null when the chain ends
    // first or nFrame is outside 0 .. frame count - 1: the stage's own count
    // bounds every walk, whatever other sequences sharing its textures did
    // to their links.
    STexPic* mfFrameAt(int nFrame) const;
    // Shows the frame due for the object: counted from its spawn time plus
    // nOffset frames; past the end of a sequence that does not loop the
    // object is finished and the stage shows nothing.
    void mfStepFrame(CCObject* pObject, int nOffset);
};

struct SEfLayer
{
    int32_t mnInUse;
    SEfTexture mStages[MAX_LAYER_STAGES];
    SWaveForm mRgbWave;
    int32_t mnRgbGen;  // ERGB_...
    SWaveForm mAlphaWave;
    int32_t mnAlphaGen;  // EALPHA_...
    uint8_t mConstColor[4];
    uint8_t mnDecayStart;
    uint8_t mnDecayEnd;
    int16_t mnDecayHeight;
    uint32_t mnState;        // GS_...
    uint32_t mnPortalState;  // GS_..., for the portal render routine
    // A sky layer with clouds keeps its cloud settings here; every other
    // layer its fog modes and the generated-fog mark.
    union
    {
        float mfCloudsDepth;
        int32_t mnFogMode;
    };
    union
    {
        float mfCloudsSize;
        int32_t mnFoggedFogMode;
    };
    union
    {
        float mfCloudsSpeed;
        int32_t mnFogLayer;
    };
};

struct SEffector final
{
    // Whether an object showing the effector still has frames to play.
    virtual int mfIsAlive(CCObject* pObject, float fTime);  // slot 0

    char mszName[MAX_EFFECTOR_NAME];
    int32_t mnId;
    int32_t mnKind;  // EFK_...
    STexPic* mpLightmapTexture;
    int32_t mnLightmapIndex;  // ELM_... or a world lightmap page
    int32_t mnVertexBits;
    int32_t mnLayerCombination;
    uint32_t mnRequestFlags;
    uint32_t mnFlags;  // EF_...
    eSort meSort;
    int32_t mnCull;  // ECULL_...
    TfRenderRoutine mpfRender;
    SEfLayer mLayers[MAX_EF_LAYERS];
    int32_t mnTessSize;
    int32_t mnNumDeforms;
    SEfDeform mDeforms[MAX_DEFORMSTAGES];
    int32_t mnNumLayers;
    STexPic* mpDetailTexture;
    int32_t mnNormalMode;  // ENORMAL_...
    float mCustomNormal[3];
    SWaveForm mNormalWave;
    int32_t mnBumpEval;  // EBUMP_...
    SWaveForm mBumpWave;
    float mfBumpScale;
    float mfBumpOffset;
    // The fog block: copied as one piece into fog volumes.
    float mFogColor[4];
    int32_t mnFogAxis;
    float mfFogDensity;
    SWaveForm mFogWave;
    CRendElement* mpClientEffect;  // owned
    int32_t mnSndEnvironment;
    SHostMaterial* mpMaterial;  // the host's
    SEfMapInfo* mpMapInfo;      // editor mode only
};

#pragma pack(pop)

static_assert(sizeof(TString) == 12, "the pattern string is three words");
static_assert(sizeof(SWaveForm) == 24);
static_assert(sizeof(SEfTCMod) == 72);
static_assert(offsetof(SEfTCMod, mVecU) == 28);
static_assert(offsetof(SEfTCMod, mfAngle) == 68);
static_assert(sizeof(SEfDeform) == 32);
static_assert(sizeof(SEfTexture) == 344);
static_assert(offsetof(SEfTexture, mPattern) == 12);
static_assert(offsetof(SEfTexture, mnColorOp) == 40);
static_assert(offsetof(SEfTexture, mTCMods) == 48);
static_assert(offsetof(SEfTexture, mnLightmapStage) == 340);
static_assert(sizeof(SEfLayer) == 1120);
static_assert(offsetof(SEfLayer, mRgbWave) == 1036);
static_assert(offsetof(SEfLayer, mConstColor) == 1092);
static_assert(offsetof(SEfLayer, mnState) == 1100);
static_assert(offsetof(SEfLayer, mfCloudsDepth) == 1108);
// SEffector has a virtual table: its offsets are those of this compiler
// family's single-inheritance layout (table pointer first).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(SEffector, mszName) == 4);
static_assert(offsetof(SEffector, mnId) == 68);
static_assert(offsetof(SEffector, mnFlags) == 96);
static_assert(offsetof(SEffector, mpfRender) == 108);
static_assert(offsetof(SEffector, mLayers) == 112);
static_assert(offsetof(SEffector, mnTessSize) == 9072);
static_assert(offsetof(SEffector, mDeforms) == 9080);
static_assert(offsetof(SEffector, mpDetailTexture) == 9212);
static_assert(offsetof(SEffector, mFogColor) == 9292);
static_assert(offsetof(SEffector, mnFogAxis) == 9308);
static_assert(offsetof(SEffector, mfFogDensity) == 9312);
static_assert(offsetof(SEffector, mFogWave) == 9316);
static_assert(offsetof(SEffector, mpClientEffect) == 9340);
static_assert(offsetof(SEffector, mpMapInfo) == 9352);
#pragma GCC diagnostic pop
static_assert(sizeof(SEffector) == 9356);
