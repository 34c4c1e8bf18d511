// The effector manager: the one place where effectors are created, found,
// copied and destroyed, the loaded effector scripts, and the world-wide
// settings that sky and system effectors write.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Effectors/EffectorNameIndex.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Effectors/EffectorScriptIndex.h"
#include "Shared/TArray.h"

struct SFlare;
struct SFlareSet;
struct SEfStatement;
struct SParticleInfo;
struct SParticleMove;
struct SParticleParams;

constexpr int MAX_EFFECTORS = 1535;        // normal ids 0 to 1534
static_assert(MAX_EFFECTORS == MAX_INDEXED_EFFECTORS);
constexpr int MAX_COPY_EFFECTORS = 2048;   // registry size; copy ids from 1536
constexpr int FIRST_COPY_EFFECTOR = 1536;
constexpr int MAX_EFFECTOR_FILES = 128;
constexpr int MAX_EFFECTOR_LIST = 128;     // names one listing holds
constexpr int MAX_ORIENTS = 64;
constexpr int MAX_DECLARED_ORIENTS = 16;  // orients one client effect names
constexpr int MAX_SKY_LAYERS = 8;
constexpr int NUM_SKY_SIDES = 6;

#pragma pack(push, 4)

struct SEfLightning
{
    char mszMapName[64];
    SEffector* mpMapEffector;
    float mfDistMin, mfDistMax;
    float mfDelayMin, mfDelayMax;  // seconds
    float mfSoundDelayMin, mfSoundDelayMax;
    float mfSoundVolumeMin, mfSoundVolumeMax;
    float mfTimer;       // written by the backend's sky pass
    float mfNextStrike;  // written by the backend's sky pass
};

struct SEfOrient
{
    float mOrigin[3];
    float mAxisZ[3];  // X x Y
    float mAxisX[3];
    float mAxisY[3];
    int32_t mnFlags;  // 1: the X axis was given as a zero vector
};

#pragma pack(pop)

static_assert(sizeof(SEfLightning) == 108);
static_assert(sizeof(SEfOrient) == 52);

class CEffector
{
public:
    CEffector() = default;
    ~CEffector();
    CEffector(const CEffector&) = delete;
    CEffector& operator=(const CEffector&) = delete;

    // Registry and lifetime (EffectorManager.cpp).
    void mfInit();
    static SEffector* mfAlloc(int nKind, int nIndex);
    SEffector* mfForName(const char* szName, int nLightmap, int nKind, uint32_t nFlags);
    static SEffector* mfCopy(SEffector* pSource);
    static void mfRemove(SEffector* pEffector);
    static void mfClearAll();
    // Frees every effector (fonts, screen pictures and copies too), the
    // registry storage and the script texts: the state of a library just
    // loaded. Runs at unload; tests run it to check for leaks.
    static void mfShutdown();
    // Builds "<default>": one layer showing the default lightmap texture.
    void mfBuildDefaultEffector();

    // Script files (EffectorScripts.cpp).
    void mfLoadAllFiles();
    int mfScanDir(const char* szFolder, int nCount);
    // Cuts the text while it walks it: pass a copy.
    static char* mfFindInScript(const char* szName, char* szText);
    // The body of the named effector as a fresh "malloc" block (free it
    // through the host), or null when no loaded file defines it.
    char* mfFindText(const char* szName);
    SEffector* mfCompileByName(const char* szName, SEffector* pEffector);
    // Cuts the text while it walks it: pass a copy.
    static char** mfListInScript(char* szText);
    char** mfListInFile(const char* szFile);
    void mfFreeFiles();

    // Body compiler (EffectorCompiler*.cpp).
    SEffector* mfCompile(SEffector* pEffector, char* szBody);
    int mfCompileParams(SEffector* pEffector, char* szData);
    static void mfCompileWaveForm(SWaveForm* pWave, char* szData);
    static void mfCompileDeform(SEffector* pEffector, const char* szType, char* szData);

    // Layers (EffectorCompilerLayers.cpp, EffectorCompilerTexMods.cpp).
    void mfCompileBodyLayer(SEffector* pEffector, char* szData, int* pnLayers);
    int mfCompileLayer(SEffector* pEffector, SEfLayer* pLayer, char* szData);
    static void mfCompileBlend(char* szWords, SEffector* pEffector, int* pSource,
                               int* pDestination);
    static void mfCompileTexModulate(SEffector* pEffector, SEfLayer* pLayer, char* szData);
    static int mfCompileTCTurbulence(SEfTCMod* pMod, SEffector* pEffector, char* szData);
    static int mfCompileTCScale(SEfTCMod* pMod, SEffector* pEffector, char* szData);
    static int mfCompileTCScroll(SEfTCMod* pMod, SEffector* pEffector, char* szData, int nType);
    static int mfCompileTCStretch(SEfTCMod* pMod, SEffector* pEffector, char* szData);
    static int mfCompileTCTransform(SEfTCMod* pMod, SEffector* pEffector, char* szData);
    static int mfCompileTCRotate(SEfTCMod* pMod, SEffector* pEffector, char* szData);

    // Texture sequences (EffectorSequences.cpp).
    static int mfCompileSequence(SEffector* pEffector, SEfLayer* pLayer, char* szData);
    static int mfReadTexSequence(SEffector* pEffector, SEfLayer* pLayer, const char* szPattern);
    static int mfReadAllImgFiles(SEffector* pEffector, SEfLayer* pLayer, const char* szPattern);

    // World-wide sections (EffectorCompilerSystem*.cpp).
    int mfCompileLightStyle(SEffector* pEffector, int nStyle, char* szData);
    // 1 when the host material was declared (it has a type), else 0.
    int mfCompileMaterial(SEffector* pEffector, const char* szMaterial, char* szData);
    void mfCompileLightning(SEffector* pEffector, char* szData);
    void mfCompileOrient(SEffector* pEffector, int nOrient, char* szData);
    // Up to MAX_DECLARED_ORIENTS orient numbers from the text into ppList;
    // anything unusable gives the single orient 0.
    void mfDeclareOrients(SEffector* pEffector, int* pnCount, SEfOrient** ppList,
                          const char* szText);
    void mfCompileZelphMap(SEffector* pEffector, char* szData);
    // A world-wide body section (LightStyle, DeclareMaterial, Orient,
    // TexProcedure, ZelphMap) as the body dispatcher read it.
    void mfCompileSystemSection(SEffector* pEffector, const SEfStatement& Statement);
    // szText is "class::name"; szData the procedure's own block or null.
    void mfCompileTexProcedure(SEffector* pEffector, const char* szText, char* szData);

    // Client effects (EffectorCompilerClient.cpp, EffectorCompilerParticles.cpp):
    // each section makes its element the effector's client-effect template.
    int mfClEfCompile(SEffector* pEffector, char* szBlock, const char* szWord);
    int mfClEfCompilePolyBlend(SEffector* pEffector, char* szBlock);
    int mfClEfCompileAnimPolyBlend(SEffector* pEffector, char* szBlock);
    int mfClEfCompileParticleSpray(SEffector* pEffector, char* szBlock);
    int mfClEfCompileParticleInfo(SEffector* pEffector, SParticleParams* pParams, char* szBlock);
    // 1 when the move stage was read whole.
    int mfClEfCompileMoveParticleSpray(SEffector* pEffector, SParticleParams* pParams,
                                       char* szBlock);
    int mfClEfCompileMoveTypeWave(SEffector* pEffector, SParticleMove* pMove, char* szBlock);
    int mfClEfCompileMoveTypeWhirl(SEffector* pEffector, SParticleMove* pMove, char* szBlock);
    int mfClEfCompileMoveTypeSqueeze(SEffector* pEffector, SParticleMove* pMove, char* szBlock);
    int mfClEfCompileCollideParticleSpray(SEffector* pEffector, SParticleInfo* pInfo,
                                          const char* szWord, char* szBlock);

    // Flares and sun flares (EffectorCompilerFlares.cpp).
    int mfClEfCompileFlareProp(SEffector* pEffector, char* szBlock);
    // 1 when the set got a flare.
    int mfCompileSunFlares(SEffector* pEffector, const char* szName, char* szBlock);
    // 1 when the flare is complete.
    int mfCompileFlare(SEffector* pEffector, SFlare* pFlare, char* szBlock);
    // Makes the named sun-flare set current.
    void mfCompileCurFlare(SEffector* pEffector, const char* szName);

    // System effectors (EffectorSystem.cpp) and preparation (EffectorPrepare.cpp).
    void mfCompileSystemEffectors();
    void mfPrepare(SEffector* pEffector);

    int mbInited = 0;
    char* mFileNames[MAX_EFFECTOR_FILES] = {};  // relative to the effectors root
    char* mFileTexts[MAX_EFFECTOR_FILES] = {};
    int mnNumFiles = 0;
    CEfScriptIndex mScriptIndex;
    CEfNameIndex mNameIndex;  // the registry's normal ids by name
    SEffector* mpDefaultEffector = nullptr;
    SEffector* mpSkyEffector = nullptr;
    SEffector* mpDefaultModelEffector = nullptr;
    SEfLightning mLightning = {};
    STexPic* mSkyTextures[NUM_SKY_SIDES] = {};  // rt, bk, lf, ft, up, dn
    float mSkyTessPoint[3] = {};
    float mSkyPointColors[MAX_SKY_LAYERS][4] = {};
    float mSkyCornerColors[MAX_SKY_LAYERS][4] = {};
    float mSkySmoothCornerColors0[MAX_SKY_LAYERS][4] = {};
    float mSkySmoothCornerColors1[MAX_SKY_LAYERS][4] = {};
    float mSkyBorderColor[4] = {};
    float mfSkySmoothZone0 = 0.0f;
    float mfSkySmoothZone1 = 0.0f;
    int mnSkySmoothLayersMask = 0;
    int mbSkyBoxDeclared = 0;
    int mnNumOrients = 0;
    SEfOrient mOrients[MAX_ORIENTS] = {};

private:
    // Clears the manager's pointers to an effector that is being freed.
    void mfForget(const SEffector* pEffector);
    static void mfFree(SEffector* pEffector);
    // Empties a record that outlived a new start of the registry, keeping
    // its id and kind, for a compile from the scripts loaded anew.
    void mfRenew(SEffector* pEffector);
    // Steps of a lookup that compile the named record: its script, else the
    // texture of that name.
    SEffector* mfCompileNamed(SEffector* pEffector, const char* szName, const char (&szKey)[MAX_EFFECTOR_NAME],
                              int nLightmap, uint32_t nFlags);
};

extern CEffector gEfManager;

// Entry i is the effector with id i, or null. Its use count is the number
// of entries (MAX_COPY_EFFECTORS once initialised): the host is given the
// addresses of mpData and mnUse.
extern TArray<SEffector*> gEffectors;
// Next new normal id.
extern int gNumEffectors;
// Set after the first build of the system effectors: its progress lines
// are written only while this is clear.
extern uint8_t gEfQuiet;
// The sun-flare set chosen by CurFlare.
extern SFlareSet* gCurFlare;
// The list of the last listing (mfListInScript): names, then a null.
extern char* gEffectorNames[MAX_EFFECTOR_LIST + 1];

// The backend's lightmap pages of the loaded world.
constexpr int MAX_LIGHTSURFS = 512;
extern STexPic* gLightmapTextures[MAX_LIGHTSURFS];
extern int gNumLightmapTextures;
