// The render buffer's storage and tables, batches, the overflow rule and
// custom normals.
#include "RenderDll/Common/Render/RenderBuffer.h"

#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"

SRBVertex* gRBVerts = nullptr;
SRBNormal* gRBNormals = nullptr;
SRBTexCoord* gRBTexCoords0 = nullptr;
SRBTexCoord* gRBTexCoords1 = nullptr;
SRBColor* gRBColors = nullptr;
float* gRBFog = nullptr;
uint16_t* gRBIndices = nullptr;
SRBColor* gRBOutColors = nullptr;
SRBTexCoord* gRBOutTexCoords[RB_NUM_STAGES] = {};

int gRBMaxVerts = 0;
int gRBMaxTris = 0;
int gRBNumVerts = 0;
int gRBNumIndices = 0;

uint16_t* gRBExtIndices = nullptr;
SEffector* gRBCurEffector = nullptr;
SWorldFog* gRBCurFog = nullptr;
int gRBFogNum = 0;
uint32_t gRBLightMask = 0;
SEfLayer* gRBLayerArray = nullptr;
int gRBNumLayers = 0;
int gRBFogModulated = 0;
CCObject* gRBCurObject = nullptr;
CModel* gRBCurModel = nullptr;
float gRBDeformCenter[3] = {};

SWorldFog* gWorldFogs = nullptr;
int gNumWorldFogs = 0;

// Working copy of the current effector's layers, used for fogged batches so that the fog changes
// never reach the effector itself.
SEfLayer gRBLayers[MAX_EF_LAYERS] = {};

float gSinTable[WAVE_TABLE_SIZE];
float gCosTable[WAVE_TABLE_SIZE];
float gSquareTable[WAVE_TABLE_SIZE];
float gTriangleTable[WAVE_TABLE_SIZE];
float gSawToothTable[WAVE_TABLE_SIZE];
float gInverseSawToothTable[WAVE_TABLE_SIZE];
float gHillTable[WAVE_TABLE_SIZE];
float gSpecularTable[SPECULAR_TABLE_SIZE];

TfRBFunc gRBFuncs[NUM_RB_FUNCS] = {};

namespace
{
constexpr double RB_PI = 3.14159265358979323846;
constexpr int RB_ALIGN = 32;
constexpr int RB_MAX_VERTS_LIMIT = 65536;  // 16-bit indices
constexpr int RB_MAX_TRIS_LIMIT = 1 << 22;

// The address as the allocator gave it. The arrays start at the aligned address after it, so this
// one must be kept for freeing.
void* gRBBlock = nullptr;

// Rounds up to a multiple of 32: 33 becomes 64, while 32 and 0 stay as they are. It works because
// RB_ALIGN is a power of two.
int fAligned(int nBytes) { return (nBytes + RB_ALIGN - 1) & ~(RB_ALIGN - 1); }

// Hands out consecutive 32-byte aligned pieces of the block.
class CBlockCarver
{
public:
    explicit CBlockCarver(uint8_t* pStart) : mpNext(pStart) {}
    template <class T>
    T* mfTake(int nCount)
    {
        T* p = reinterpret_cast<T*>(mpNext);
        mpNext += fAligned(nCount * static_cast<int>(sizeof(T)));
        return p;
    }

private:
    uint8_t* mpNext;
};

// Must add up to at least what RB_InitBuffers carves, so a new array has to be entered in both
// places. The third SRBColor share pays for the fog floats, which holds as long as a float is no
// larger than an SRBColor. The final RB_ALIGN covers the bytes lost when the start is rounded up.
int fBlockSize(int nMaxVerts, int nMaxTris)
{
    const int nVerts2 = nMaxVerts + 2;
    return fAligned(nVerts2 * sizeof(SRBVertex)) + fAligned(nVerts2 * sizeof(SRBNormal)) +
           2 * fAligned(nMaxVerts * sizeof(SRBTexCoord)) + 3 * fAligned(nMaxVerts * sizeof(SRBColor)) +
           RB_NUM_STAGES * fAligned(nMaxVerts * sizeof(SRBTexCoord)) +
           fAligned(3 * nMaxTris * sizeof(uint16_t)) + RB_ALIGN;
}

void fClearArrays()
{
    gRBVerts = nullptr;
    gRBNormals = nullptr;
    gRBTexCoords0 = gRBTexCoords1 = nullptr;
    gRBColors = gRBOutColors = nullptr;
    gRBFog = nullptr;
    gRBIndices = nullptr;
    for (SRBTexCoord*& p : gRBOutTexCoords)
        p = nullptr;
    gRBMaxVerts = gRBMaxTris = 0;
    gRBNumVerts = gRBNumIndices = 0;
    gRBExtIndices = nullptr;
}

// Index of the fog volume in the world's array, 0 when it is none of them.
int fFogIndex(const SWorldFog* pFog)
{
    // A result of 0 is also the index of the first volume, so it does not by itself tell that the
    // fog is unknown.
    if (!gWorldFogs || pFog < gWorldFogs || pFog >= gWorldFogs + gNumWorldFogs)
        return 0;
    return static_cast<int>(pFog - gWorldFogs);
}

// Makes layer rLayer a generated fog layer.
void fMakeFogLayer(SEfLayer& rLayer, int nRgbGen, int nAlphaGen, uint32_t nState)
{
    // The caller picks a free slot just behind the effector's own layers. Marking it in use lets
    // the loop in mfRB_BeginEffector, which stops at the first unused layer, reach it.
    rLayer.mnInUse = 1;
    rLayer.mnRgbGen = nRgbGen;
    rLayer.mnAlphaGen = nAlphaGen;
    rLayer.mnState = nState;
    rLayer.mStages[0].mpTexture = gRenderer ? gRenderer->mpWhiteTexture : nullptr;
    rLayer.mStages[0].meTCSource = ETC_None;
    rLayer.mnFogLayer = 1;
}

// A block copy of the effector's layers whose stage patterns stay empty, so
// the working layers never own (or free) the effector's strings.
void fCopyWorkingLayers(const SEffector* pEffector)
{
    std::memcpy(static_cast<void*>(gRBLayers), pEffector->mLayers, sizeof(gRBLayers));
    for (SEfLayer& rLayer : gRBLayers)
        for (SEfTexture& rStage : rLayer.mStages)
            std::memset(static_cast<void*>(&rStage.mPattern), 0, sizeof(rStage.mPattern));
}
}  // namespace

int RB_InitBuffers(int nMaxVerts, int nMaxTris)
{
    GUARDED_BEGIN
    RB_FreeBuffers();
    // At most 65536 vertices keeps the highest index at 65535, the largest a uint16_t holds. The
    // old buffers are already gone here, so a refused capacity leaves none.
    if (nMaxVerts < 1 || nMaxVerts > RB_MAX_VERTS_LIMIT || nMaxTris < 1 ||
        nMaxTris > RB_MAX_TRIS_LIMIT)
    {
        gHost.mConsole->mfFatal("RB_InitBuffers: bad capacity (%d verts, %d tris)\n", nMaxVerts,
                                nMaxTris);
        return 0;
    }
    gRBBlock = gHost.mMemory->mfAlloc(fBlockSize(nMaxVerts, nMaxTris), "malloc");
    if (!gRBBlock)
        return 0;
    // Rounds the start up to 32 bytes: a block at 0x1008 gives arrays from 0x1020.
    const uintptr_t nStart =
        (reinterpret_cast<uintptr_t>(gRBBlock) + RB_ALIGN - 1) & ~uintptr_t(RB_ALIGN - 1);
    CBlockCarver Carver(reinterpret_cast<uint8_t*>(nStart));
    gRBVerts = Carver.mfTake<SRBVertex>(nMaxVerts + 2);
    gRBNormals = Carver.mfTake<SRBNormal>(nMaxVerts + 2);
    gRBTexCoords0 = Carver.mfTake<SRBTexCoord>(nMaxVerts);
    gRBTexCoords1 = Carver.mfTake<SRBTexCoord>(nMaxVerts);
    gRBColors = Carver.mfTake<SRBColor>(nMaxVerts);
    gRBOutColors = Carver.mfTake<SRBColor>(nMaxVerts);
    gRBFog = Carver.mfTake<float>(nMaxVerts);
    for (SRBTexCoord*& p : gRBOutTexCoords)
        p = Carver.mfTake<SRBTexCoord>(nMaxVerts);
    gRBIndices = Carver.mfTake<uint16_t>(3 * nMaxTris);
    // Besides giving the arrays a defined start, this sets the end marks that RB_CheckEndMarks
    // expects to find at zero.
    std::memset(gRBBlock, 0, fBlockSize(nMaxVerts, nMaxTris));
    gRBMaxVerts = nMaxVerts;
    gRBMaxTris = nMaxTris;
    gRBNumVerts = gRBNumIndices = 0;
    std::memcpy(gRBFuncs, gRBFuncTable, sizeof(gRBFuncs));
    RB_BuildWaveTables();
    RB_BuildSpecularTable();
    BuildSqrtTable();
    return 1;
    GUARDED_END("RB_InitBuffers")
}

// The last index and the x of the last regular vertex serve as end marks. The strict comparisons
// in mfRB_CheckOverflow leave both entries unused, so a value other than zero means an element
// appended more than it had asked for. The buffers must exist when this is called.
void RB_CheckEndMarks(const char* szRenderer)
{
    if (gRBIndices[3 * gRBMaxTris - 1])
        gHost.mConsole->mfFatal("%s::mfRB_End: Effector MAX_RENDTRIS hit\n", szRenderer);
    if (gRBVerts[gRBMaxVerts - 1].mXYZ[0] != 0.0f)
        gHost.mConsole->mfFatal("%s::mRB_End: Effector MAX_RENDVERTS hit\n", szRenderer);
}

void RB_FreeBuffers()
{
    if (gRBBlock)
        gHost.mMemory->mfFree(gRBBlock);
    // Nulled so that a second call, or the one at the head of RB_InitBuffers, frees nothing twice.
    gRBBlock = nullptr;
    fClearArrays();
}

void RB_BuildWaveTables()
{
    const double fTwoPi = 2.0 * RB_PI;
    for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
    {
        // Dividing by 1023 makes entry 1023 close the full turn, so sine is back at zero there;
        // the hill table makes half a turn over the same range. The sawtooth divides by 1024
        // instead, giving 0.5 at entry 512.
        gSinTable[i] = static_cast<float>(std::sin(fTwoPi * i / 1023.0));
        gCosTable[i] = static_cast<float>(std::cos(fTwoPi * i / 1023.0));
        gHillTable[i] = static_cast<float>(std::sin(RB_PI * i / 1023.0));
        gSquareTable[i] = i < WAVE_TABLE_SIZE / 2 ? 1.0f : -1.0f;
        gSawToothTable[i] = i / 1024.0f;
        gInverseSawToothTable[i] = 1.0f - i / 1024.0f;
        // Later entries are made from earlier ones, so the loop has to run upwards. Entry 64 is
        // 0.25, and entry 320 is 1 - 0.25 = 0.75.
        if (i < 256)
            gTriangleTable[i] = i / 256.0f;
        else if (i < 512)
            gTriangleTable[i] = 1.0f - gTriangleTable[i - 256];
        else
            gTriangleTable[i] = 1.0f - gTriangleTable[i - 512];
    }
}

void RB_BuildSpecularTable()
{
    const double fShininess = r_Shininess.mfValue;
    // Each entry is its position in the table, from 0 to just below 1, raised to the shininess.
    // With a shininess of 4 the middle entry is 0.5^4 = 0.0625.
    for (int i = 0; i < SPECULAR_TABLE_SIZE; ++i)
        gSpecularTable[i] =
            static_cast<float>(std::pow(static_cast<double>(i) / SPECULAR_TABLE_SIZE, fShininess));
}

void RB_UpdateSpecularTable()
{
    // The power table is rebuilt only after r_Shininess has changed, so this is cheap to call
    // often.
    if (!(r_Shininess.mnFlags & CVF_MODIFIED))
        return;
    r_Shininess.mnFlags &= ~CVF_MODIFIED;
    RB_BuildSpecularTable();
}

// Starts an empty batch and picks its layers. Without fog the effector's own array is used
// directly; with fog the layers are copied and one or two fog layers are added behind them. A null
// effector leaves a batch with no layers.
void CRender3D::mfRB_BeginEffector(SEffector* pEffector, SWorldFog* pFog)
{
    GUARDED_BEGIN
    gRBNumIndices = gRBNumVerts = 0;
    RB_ClearAnimBatches();
    gRBCurEffector = pEffector;
    gRBCurFog = pFog;
    gRBLightMask = 0;
    gRBExtIndices = nullptr;
    if (!pEffector)
    {
        gRBLayerArray = nullptr;
        gRBNumLayers = 0;
        gRBFogNum = 0;
        return;
    }
    int n = pEffector->mnNumLayers;
    // Keeps the count within the fixed layer array: a negative number becomes 0, one too large
    // becomes MAX_EF_LAYERS.
    n = n < 0 ? 0 : (n > MAX_EF_LAYERS ? MAX_EF_LAYERS : n);
    // A fog volume with brush 0 counts as no fog.
    if (!pFog || pFog->mnBrush == 0)
    {
        gRBLayerArray = pEffector->mLayers;
        gRBNumLayers = n;
        gRBFogNum = 0;
        return;
    }
    // The copy must come before the changes below, which write fog layers and fog modes into
    // gRBLayers.
    fCopyWorkingLayers(pEffector);
    gRBLayerArray = gRBLayers;
    // r_TwoPartFog chooses between one added layer and two. A slot already marked as a fog layer
    // keeps its own settings.
    if (!r_TwoPartFog.mnValue && n < MAX_EF_LAYERS)
    {
        if (!gRBLayers[n].mnFogLayer)
            fMakeFogLayer(gRBLayers[n], 7, 8, 0x65);
    }
    else if (r_TwoPartFog.mnValue && n < MAX_EF_LAYERS - 2)
    {
        if (!gRBLayers[n].mnFogLayer)
            fMakeFogLayer(gRBLayers[n], 8, 9, 0x13);
        if (!gRBLayers[n + 1].mnFogLayer)
            fMakeFogLayer(gRBLayers[n + 1], 9, 10, 0x22);
        ++n;
    }
    else
    {
        gHost.mConsole->mfLog(3, "overflowed Effector layer in Effector '%s'\n",
                              pEffector->mszName);
    }
    // An effector of 2 layers gets 3 with single fog, in slot 2, or 4 with two-part fog, in slots
    // 2 and 3, where n was raised to 3 above.
    gRBNumLayers = n + 1;
    // A first layer with a state and a fogged fog mode takes the last layer off the count again,
    // so with single fog the 2 layers stay 2.
    if (!(pEffector->mnFlags & EF_FOGONLY) && gRBLayers[0].mnState &&
        gRBLayers[0].mnFoggedFogMode)
        --gRBNumLayers;
    for (SEfLayer& rLayer : gRBLayers)
    {
        if (!rLayer.mnInUse)
            break;
        rLayer.mnFogMode = rLayer.mnFoggedFogMode;
    }
    gRBFogNum = fFogIndex(pFog);
    GUARDED_END("CRender3D::mfRB_BeginEffector")
}

// The comparisons are strict: with room for 1000 vertices and 990 in use, 9 more are accepted,
// while 10 more first draw the batch. Nothing is reserved, so the caller raises the counts itself
// after appending.
int CRender3D::mfRB_CheckOverflow(int nVerts, int nTris)
{
    GUARDED_BEGIN
    if (gRBNumVerts + nVerts < gRBMaxVerts && gRBNumIndices + 3 * nTris < 3 * gRBMaxTris)
        return 1;
    // Draws what has been gathered through the backend's slot 77, which needs the counts and the
    // effector still in place; the restart below then clears the counts.
    mfRB_End();
    int bFits = 1;
    // Tests the element alone against the whole buffer, since drawing the batch cannot help one
    // that is too big when empty.
    if (nVerts >= gRBMaxVerts)
    {
        gHost.mConsole->mfFatal("CRender3D::mfRB_CheckOverflow: verts > MAX (%d > %d)\n", nVerts,
                                gRBMaxVerts);
        bFits = 0;
    }
    if (3 * nTris >= 3 * gRBMaxTris)
    {
        gHost.mConsole->mfFatal("CRender3D::mfRB_CheckOverflow: indices > MAX (%d > %d)\n",
                                3 * nTris, 3 * gRBMaxTris);
        bFits = 0;
    }
    // Goes on with the same effector and fog. The restart also clears gRBLightMask and
    // gRBExtIndices, so a caller that needs them must set them after this check. It runs even when
    // the element does not fit, leaving a valid empty batch.
    mfRB_BeginEffector(gRBCurEffector, gRBCurFog);
    return bFits;
    GUARDED_END("CRender3D::mfRB_CheckOverflow")
}

// Gives the next n vertices the effector's one fixed normal. It writes from gRBNumVerts on, so it
// has to be called before the count is raised for those vertices.
void RB_SetCustomNormals(int n)
{
    if (!gRBCurEffector || gRBCurEffector->mnNormalMode != ENORMAL_Custom || !gRBNormals)
        return;
    // The normal array has two entries more than the vertex capacity: with a capacity of 1000 and
    // 990 in use, 12 normals still fit. A larger n is cut to that.
    const int nRoom = gRBMaxVerts + 2 - gRBNumVerts;
    if (n > nRoom)
        n = nRoom;
    const float* pNormal = gRBCurEffector->mCustomNormal;
    for (int i = 0; i < n; ++i)
    {
        SRBNormal& rOut = gRBNormals[gRBNumVerts + i];
        rOut.mXYZ[0] = pNormal[0];
        rOut.mXYZ[1] = pNormal[1];
        rOut.mXYZ[2] = pNormal[2];
    }
}
