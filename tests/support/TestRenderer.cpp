/*
 * Answers the renderer interface without a device: except for mfDestroy, each overridden slot
 * first adds its number, name and integer arguments to mCalls, then returns a fixed answer or one
 * the test has set. Textures are records in the global gTextures table, found or made by name in
 * mfMakeTexture and released by mfFreeTexture. A slot may call another recorded slot, so one call
 * from the common code can leave several entries in mCalls. A test sets the answers and the
 * missing names first, runs the common code, then reads the calls and textures back. The
 * destructor empties the table for the next renderer.
 */
#include "tests/support/TestRenderer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "platform/crt/Crt.h"

// Entries filled here point at the mPic inside an STestTexture. A null entry below gNumTextures is
// a freed place that mfMakeTexture may fill again.
STexPic* gTextures[MAX_TEXTURES];
// One past the highest entry handed out, not the number of live textures: with entries 0 to 2 made
// and 1 freed it is still 3.
int gNumTextures;
STexPic* gLightmapTextures[MAX_LIGHTSURFS];
int gNumLightmapTextures;

// Shared by all instances and not zeroed by the constructor, so a test clears the counters itself
// or compares with earlier values.
int CTestRenderer::gTestRoutineCalls[6];

namespace
{
// The kind is a template argument because the routine's signature has no room for it; each
// instantiation is a distinct function with its own counter.
template <int nKind>
void fTestRoutine(SEfLayer*)
{
    ++CTestRenderer::gTestRoutineCalls[nKind];
}

// mfGetDrawFunc indexes this by kind, so the position of an entry must equal its template
// argument.
constexpr TfRenderRoutine kRoutines[6] = {fTestRoutine<0>, fTestRoutine<1>, fTestRoutine<2>,
                                          fTestRoutine<3>, fTestRoutine<4>, fTestRoutine<5>};

// Valid only for pictures that mfMakeTexture made, where mPic is the first member and both
// addresses are equal. Null stays null, which mfFreeTexture relies on.
STestTexture* fAsRecord(STexPic* pTex) { return reinterpret_cast<STestTexture*>(pTex); }
// Passes null through, so a failed mfMakeTexture reaches the caller as a null picture.
STexPic* fAsPic(STestTexture* pRecord) { return pRecord ? &pRecord->mPic : nullptr; }

// Loader flags of screen pictures (slots 27 and 42).
constexpr int PICTURE_FLAGS = 0x4003;
constexpr int PROCEDURE_FLAG = 0x2000;
}  // namespace

CTestRenderer::CTestRenderer()
{
    // Identity tables: entry 200 holds 200, so applying them changes nothing until a test writes
    // other values.
    for (int i = 0; i < 256; ++i)
        mGammaTable[i] = mIntensityTable[i] = static_cast<unsigned char>(i);
    mfRegisterVariables();
}

CTestRenderer::~CTestRenderer()
{
    mfUnRegisterVariables();
    // Walks the whole table, since mfFreeTexture skips null entries. The table is global, so
    // records made through another instance go as well.
    for (int i = 0; i < MAX_TEXTURES; ++i)
        mfFreeTexture(i);
    gNumTextures = 0;
    // A renderer created later may already be the current one; its pointer must survive this
    // destructor.
    if (gRenderer == this)
        gRenderer = nullptr;
}

CTestRenderer* CTestRenderer::mfCreate(int nRenderType)
{
    // The constructor, and with it the registration of variables, runs while gRenderer still has
    // its former value. A former renderer is not deleted here.
    auto* pRenderer = new CTestRenderer;
    gRenderer = pRenderer;
    gRenderType = nRenderType;
    return pRenderer;
}

int CTestRenderer::mfCallCount(int nSlot) const
{
    int nCount = 0;
    // The comparison adds 0 or 1. Stage binds are counted the same way, with STAGE_BIND_SLOT as
    // the slot.
    for (const STestCall& Call : mCalls)
        nCount += Call.mnSlot == nSlot;
    return nCount;
}

// The result points into mCalls, so it is good only until the next recorded call, which may move
// the vector, or until mfClearCalls.
const STestCall* CTestRenderer::mfLastCall(int nSlot) const
{
    for (auto it = mCalls.rbegin(); it != mCalls.rend(); ++it)
        if (it->mnSlot == nSlot)
            return &*it;
    return nullptr;
}

void CTestRenderer::mfRecord(int nSlot, const char* szName, const char* szText,
                             std::initializer_list<int> Args)
{
    // Null text is stored as an empty string. The text is copied, but szName is kept as a pointer,
    // so it must be a literal or live as long as the record.
    STestCall Call{nSlot, szName, THostString(szText ? szText : ""), THostVector<int>(Args)};
    mCalls.push_back(std::move(Call));
}

// Only compares addresses and does not read through pTex, so a foreign pointer may be passed and
// gives null.
STestTexture* CTestRenderer::mfTexture(STexPic* pTex) const
{
    if (!pTex)
        return nullptr;
    for (int i = 0; i < gNumTextures; ++i)
        if (gTextures[i] == pTex)
            return fAsRecord(pTex);
    return nullptr;
}

// The name must have the form that reaches mfMakeTexture: without extension for mfUploadTexture,
// exactly as passed for the loader slots.
void CTestRenderer::mfAddMissingTexture(const char* szName) { mMissing.emplace_back(szName); }

STexPic* CTestRenderer::mfUploadTexture(char* szName, int nFlags, int nFormat)
{
    // Cuts at the last dot in the caller's own buffer, which must be writable: "a.b.tga" becomes
    // "a.b".
    if (char* pDot = strrchr(szName, '.'))
        *pDot = 0;
    return fAsPic(mfMakeTexture(szName, nFlags, nFormat));
}

int CTestRenderer::mfBindStage(SEfTexture* pStage, int nFormat, int nUnit)
{
    STestTexture* pRecord = mfTexture(pStage->mpTexture);
    mfRecord(STAGE_BIND_SLOT, "SEfTexture::mfBindTexture",
             pRecord ? pRecord->mName.c_str() : nullptr, {nFormat, nUnit});
    // The answer depends on the stage having a texture pointer, not on the table: a foreign
    // picture is recorded with an empty name and still gives 1.
    return pStage->mpTexture ? 1 : 0;
}

STestTexture* CTestRenderer::mfMakeTexture(const char* szName, int nFlags, int nFormat)
{
    // Checked before the table, so a name declared missing after its texture was made is refused
    // from then on.
    for (const THostString& Missing : mMissing)
        if (!_stricmp(Missing.c_str(), szName))
            return nullptr;
    // The first hole is only remembered, because the name may still stand further on. With entries
    // "a", null, "b", asking for "b" returns entry 2, while asking for "c" fills entry 1.
    int nFree = -1;
    for (int i = 0; i < gNumTextures; ++i)
    {
        if (!gTextures[i])
        {
            if (nFree < 0)
                nFree = i;
        }
        else if (!_stricmp(fAsRecord(gTextures[i])->mName.c_str(), szName))
        {
            // An existing record keeps its first flags, format and size; the arguments of this
            // call are ignored.
            return fAsRecord(gTextures[i]);
        }
    }
    if (nFree < 0)
    {
        // Reached only when there is no hole, so a full table can still take a texture after one
        // is freed.
        if (gNumTextures >= MAX_TEXTURES)
            return nullptr;
        nFree = gNumTextures++;
    }
    // Global new would go through the host's tracked allocator and show up in leak checks and
    // request counts, hence malloc with placement new.
    void* pMemory = std::malloc(sizeof(STestTexture));
    if (!pMemory)
        return nullptr;
    auto* pRecord = new (pMemory) STestTexture;
    pRecord->mName = szName;
    pRecord->mnFlags = nFlags;
    pRecord->mnFormat = nFormat;
    pRecord->mnWidth = mnTextureWidth;
    pRecord->mnHeight = mnTextureHeight;
    pRecord->mnIndex = nFree;
    // Bind ids start at 1, which leaves 0, the starting value of mnBoundTexture, for no texture.
    pRecord->mnBind = nFree + 1;
    STexPic& Pic = pRecord->mPic;
    Pic.mbUsed = 1;
    Pic.mnSlot = nFree;
    // A long name is cut to the size of msName; lookups compare mName, which holds all of it.
    snprintf(Pic.msName, sizeof(Pic.msName), "%s", szName);
    Pic.mnFlags = static_cast<uint32_t>(nFlags);
    gTextures[nFree] = fAsPic(pRecord);
    return pRecord;
}

// nIndex must lie in 0..MAX_TEXTURES-1; callers check it.
void CTestRenderer::mfFreeTexture(int nIndex)
{
    STestTexture* pRecord = fAsRecord(gTextures[nIndex]);
    if (!pRecord)
        return;
    // Undoes the placement new: the destructor releases the name and texel storage, then free
    // takes the block itself.
    pRecord->~STestTexture();
    std::free(pRecord);
    gTextures[nIndex] = nullptr;
}

CRender3D* CTestRenderer::mfDestroy(unsigned int nFlags)
{
    return fRendererDestroy(this, nFlags);
}

void CTestRenderer::mfSetupPortalFrustum(SPortal*) { mfRecord(0, "mfSetupPortalFrustum"); }

int CTestRenderer::mfOpen(const char* szTitle)
{
    mfRecord(12, "mfOpen", szTitle);
    if (mbOpenFails)
    {
        // A failed open therefore leaves slot 12 followed by slot 13 in mCalls, with mbOpened at
        // 0.
        mfClose(0);
        return 0;
    }
    mbOpened = 1;
    return 1;
}

void CTestRenderer::mfClose(int bKeep)
{
    mfRecord(13, "mfClose", nullptr, {bKeep});
    mbOpened = 0;
}

int CTestRenderer::mfLock(int nReserved, float)
{
    mfRecord(15, "mfLock", nullptr, {nReserved});
    // Takes over the host's clock at each lock; without a host time pointer gTime keeps its value.
    if (gHost.mpTime)
        gTime = *gHost.mpTime;
    return 1;
}

void CTestRenderer::mfUnlock() { mfRecord(16, "mfUnlock"); }

void CTestRenderer::mfSetFog(SFogDef*) { mfRecord(17, "mfSetFog"); }

void CTestRenderer::mfRB_Init() { mfRecord(18, "mfRB_Init"); }

void CTestRenderer::mfRenderFrame(SViewDef*) { mfRecord(19, "mfRenderFrame"); }

void CTestRenderer::mfClearScreen(float, float, float, float, int nFlags)
{
    // Recorded arguments are integers only, so the four colour floats are dropped.
    mfRecord(22, "mfClearScreen", nullptr, {nFlags});
}

void CTestRenderer::mfDrawPoints(float*, int nCount, float*, int nFlags)
{
    mfRecord(25, "mfDrawPoints", nullptr, {nCount, nFlags});
}

void CTestRenderer::mfDrawLineStrip(float*, int nCount, float*, int nFlags)
{
    mfRecord(26, "mfDrawLineStrip", nullptr, {nCount, nFlags});
}

int CTestRenderer::mfDrawPicForTexName(const char* szName, int nX, int nY, int nWidth,
                                       int nHeight, int nFlags)
{
    // Recorded before the lookup, so a missing picture still leaves its slot 27 entry, but no slot
    // 29 entry follows.
    mfRecord(27, "mfDrawPicForTexName", szName, {nX, nY, nWidth, nHeight, nFlags});
    STestTexture* pRecord = mfMakeTexture(szName, PICTURE_FLAGS, 0);
    if (!pRecord)
        return 0;
    return mfDrawPicForTex(fAsPic(pRecord), nX, nY, nWidth, nHeight, nFlags);
}

int CTestRenderer::mfDrawPicForTexNum(int n, int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    mfRecord(28, "mfDrawPicForTexNum", nullptr, {n, nX, nY, nWidth, nHeight, nFlags});
    // The shared implementation still does the work; the override only adds the record.
    return CRender3D::mfDrawPicForTexNum(n, nX, nY, nWidth, nHeight, nFlags);
}

int CTestRenderer::mfDrawPicForTex(STexPic* pTex, int nX, int nY, int nWidth, int nHeight,
                                   int nFlags)
{
    STestTexture* pRecord = mfTexture(pTex);
    mfRecord(29, "mfDrawPicForTex", pRecord ? pRecord->mName.c_str() : nullptr,
             {nX, nY, nWidth, nHeight, nFlags});
    return 1;
}

int CTestRenderer::mfDrawPic(int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    mfRecord(30, "mfDrawPic", nullptr, {nX, nY, nWidth, nHeight, nFlags});
    return 1;
}

int CTestRenderer::mfDrawPartialPicForTex(STexPic* pTex, int* pDest, int* pSource, float*,
                                          int nFlags)
{
    STestTexture* pRecord = mfTexture(pTex);
    // Both rectangles are read unchecked and need four integers each. In mArgs the destination is
    // at 0 to 3, the source at 4 to 7 and the flags at 8.
    mfRecord(31, "mfDrawPartialPicForTex", pRecord ? pRecord->mName.c_str() : nullptr,
             {pDest[0], pDest[1], pDest[2], pDest[3], pSource[0], pSource[1], pSource[2],
              pSource[3], nFlags});
    return 1;
}

int CTestRenderer::mfDrawPartialPicForTexNum(int n, int* pDest, int* pSource, float* pColor,
                                             int nFlags)
{
    mfRecord(32, "mfDrawPartialPicForTexNum", nullptr, {n, nFlags});
    return CRender3D::mfDrawPartialPicForTexNum(n, pDest, pSource, pColor, nFlags);
}

int CTestRenderer::mfDrawEf(SEffector*, int nX, int nY, int nWidth, int nHeight, float*)
{
    mfRecord(35, "mfDrawEf", nullptr, {nX, nY, nWidth, nHeight});
    return 1;
}

int CTestRenderer::mfDrawPartialEf(SEffector*, int* pDest, int* pSource, float*, float, float)
{
    mfRecord(38, "mfDrawPartialEf", nullptr,
             {pDest[0], pDest[1], pDest[2], pDest[3], pSource[0], pSource[1], pSource[2],
              pSource[3]});
    return 1;
}

int CTestRenderer::mfFindPic(const char* szName, int nFlags)
{
    mfRecord(42, "mfFindPic", szName, {nFlags});
    STestTexture* pRecord = mfMakeTexture(szName, PICTURE_FLAGS, 0);
    return pRecord ? pRecord->mnIndex : 0;
}

int CTestRenderer::mfGetPicForNum(int n, unsigned char** ppPixels, int* pWidth, int* pHeight,
                                  int* pFormat)
{
    mfRecord(43, "mfGetPicForNum", nullptr, {n});
    // Testing against the table size is enough, because entries that were not handed out are null.
    if (n < 0 || n >= MAX_TEXTURES || !gTextures[n])
        return 0;
    STestTexture* pRecord = fAsRecord(gTextures[n]);
    // The test backend keeps no pixels.
    if (ppPixels)
        *ppPixels = nullptr;
    if (pWidth)
        *pWidth = pRecord->mnWidth;
    if (pHeight)
        *pHeight = pRecord->mnHeight;
    if (pFormat)
        *pFormat = pRecord->mnFormat;
    return 1;
}

void CTestRenderer::mfReadPixels(unsigned char* pDest)
{
    mfRecord(44, "mfReadPixels");
    // pDest must hold four bytes per screen pixel, 1,228,800 for 640 x 480. The cast makes the
    // product a size_t from the first factor on.
    if (pDest)
        memset(pDest, 0, static_cast<size_t>(mnScreenWidth) * mnScreenHeight * 4);
}

STexPic* CTestRenderer::mfLoadTexture(const char* szName, int nFlags, int nFormat)
{
    mfRecord(45, "mfLoadTexture", szName, {nFlags, nFormat});
    return fAsPic(mfMakeTexture(szName, nFlags, nFormat));
}

STexPic* CTestRenderer::mfLoadProcTexture(const char* szName, int nFlags, int nUnused,
                                          int nFormat)
{
    mfRecord(46, "mfLoadProcTexture", szName, {nFlags, nUnused, nFormat});
    STestTexture* pRecord = mfMakeTexture(szName, nFlags | PROCEDURE_FLAG, nFormat);
    // The texels are sized and zeroed only the first time, 4096 bytes at the default 64 x 64, so
    // loading the name again keeps what a test has written.
    if (pRecord && !pRecord->mbProcedure)
    {
        pRecord->mbProcedure = true;
        pRecord->mData.assign(static_cast<size_t>(pRecord->mnWidth) * pRecord->mnHeight, 0);
    }
    return fAsPic(pRecord);
}

void CTestRenderer::mfUpdateTexture(int nBind, unsigned char*, int nWidth, int nHeight, int nArg,
                                    int nFormat)
{
    mfRecord(47, "mfUpdateTexture", nullptr, {nBind, nWidth, nHeight, nArg, nFormat});
}

void CTestRenderer::mfUpdateTextureData(int nBind, unsigned char* pPixels, int nWidth,
                                        int nHeight, int bProcedure, int nFormat)
{
    mfRecord(48, "mfUpdateTextureData", nullptr, {nBind, nWidth, nHeight, bProcedure, nFormat});
    // Only the flag value 1 captures texels, read as 32-bit values: a 16 x 16 upload stores 256.
    // Other uploads leave the previous capture in place.
    if (bProcedure == 1 && pPixels && nWidth > 0 && nHeight > 0)
    {
        const auto* pTexels = reinterpret_cast<const uint32_t*>(pPixels);
        mLastTexels.assign(pTexels, pTexels + static_cast<size_t>(nWidth) * nHeight);
    }
    // An upload counts as a bind, whereas mfUpdateTexture leaves mnBoundTexture alone.
    mnBoundTexture = nBind;
}

void CTestRenderer::mfSetTexture(int nBind, int nFormat)
{
    mfRecord(49, "mfSetTexture", nullptr, {nBind, nFormat});
    mnBoundTexture = nBind;
}

STexPic* CTestRenderer::mfBuildLightImage(const char* szName, int nWidth, int nHeight,
                                          int nFlags, unsigned char*, int nFormat)
{
    mfRecord(50, "mfBuildLightImage", szName, {nWidth, nHeight, nFlags, nFormat});
    if (!mbLightImages)
        return nullptr;
    STestTexture* pRecord = mfMakeTexture(szName, nFlags, nFormat);
    if (pRecord)
    {
        // Replaces the default size, on a record that already existed too.
        pRecord->mnWidth = nWidth;
        pRecord->mnHeight = nHeight;
    }
    return fAsPic(pRecord);
}

int CTestRenderer::mfCreateVideoSurf(int nWidth, int nHeight, int nType, int* pWidth,
                                     int* pHeight)
{
    mfRecord(52, "mfCreateVideoSurf", nullptr, {nWidth, nHeight, nType});
    if (nType == 8)
        return 0;
    // The name is fixed, so a second surface gets the same record and index, resized, until it is
    // deleted.
    STestTexture* pRecord = mfMakeTexture("$videoSurf", 0, 0);
    if (!pRecord)
        return 0;
    pRecord->mnWidth = nWidth;
    pRecord->mnHeight = nHeight;
    if (pWidth)
        *pWidth = nWidth;
    if (pHeight)
        *pHeight = nHeight;
    return pRecord->mnIndex;
}

void CTestRenderer::mfDeleteVideoSurf(int n)
{
    mfRecord(53, "mfDeleteVideoSurf", nullptr, {n});
    if (n >= 0 && n < MAX_TEXTURES)
        mfFreeTexture(n);
}

void CTestRenderer::mfUpdateVideoSurf(int n, int nBits, unsigned char*)
{
    mfRecord(54, "mfUpdateVideoSurf", nullptr, {n, nBits});
}

int CTestRenderer::mfIsMultitexture()
{
    mfRecord(55, "mfIsMultitexture");
    return mnMultitexture;
}

int CTestRenderer::mfIsBumpmap()
{
    mfRecord(56, "mfIsBumpmap");
    return mnBumpmap;
}

int CTestRenderer::mfIsHWGamma()
{
    mfRecord(57, "mfIsHWGamma");
    return mnHWGamma;
}

unsigned char* CTestRenderer::mfGetGammaTable()
{
    mfRecord(58, "mfGetGammaTable");
    // Hands out the array itself, not a copy, so what a caller writes is seen by later readers.
    return mGammaTable;
}

unsigned char* CTestRenderer::mfGetIntensityTable()
{
    mfRecord(59, "mfGetIntensityTable");
    return mIntensityTable;
}

void CTestRenderer::mfPrecacheTextures() { mfRecord(60, "mfPrecacheTextures"); }

TfRenderRoutine CTestRenderer::mfGetDrawFunc(int nKind)
{
    mfRecord(66, "mfGetDrawFunc", nullptr, {nKind});
    if (nKind < 0 || nKind > 5)
        return nullptr;
    return kRoutines[nKind];
}

int CTestRenderer::mfBuildDefault()
{
    mfRecord(67, "mfBuildDefault");
    return 1;
}

int CTestRenderer::mfFreeResources(int nFlags)
{
    mfRecord(68, "mfFreeResources", nullptr, {nFlags});
    // Bit 2 asks for a rebuild: flags 2 or 3 leave a slot 67 entry after this one, flag 1 does
    // not. The texture table is not touched.
    if (nFlags & 2)
        mfBuildDefault();
    if (gHost.mppHit)
        *gHost.mppHit = nullptr;
    return 1;
}

void CTestRenderer::mfUpdateCoronas(float* pColor, CCObject*)
{
    mfRecord(69, "mfUpdateCoronas");
    // pColor needs room for four floats.
    memcpy(pColor, mCoronaColor, sizeof(mCoronaColor));
}

char* CTestRenderer::mfGetDriverName()
{
    mfRecord(70, "mfGetDriverName");
    return CRender3D::mfGetDriverName();
}

int CTestRenderer::mfSetDriverName(const char* szName)
{
    mfRecord(71, "mfSetDriverName", szName);
    return CRender3D::mfSetDriverName(szName);
}

void CTestRenderer::mfRB_End() { mfRecord(77, "mfRB_End"); }

void CTestRenderer::mfSetupView(int bFirst)
{
    mfRecord(78, "mfSetupView", nullptr, {bFirst});
    // Stays set: a later call with 0 does not clear it.
    if (bFirst)
        mbFirstViewDone = 1;
}

int CTestRenderer::mfGetScreenRect(SPortal*, int* pX, int* pY, int* pWidth, int* pHeight,
                                   float*)
{
    // The four outputs are written unchecked, so none may be null. The rectangle is empty whatever
    // mnScreenRectResult says.
    mfRecord(79, "mfGetScreenRect");
    *pX = *pY = *pWidth = *pHeight = 0;
    return mnScreenRectResult;
}

int CTestRenderer::mfRenderWarpZone(SPortal*, SRenderView*)
{
    mfRecord(80, "mfRenderWarpZone");
    return mnWarpZoneResult;
}

int CTestRenderer::mfDrawParticles(SParticleInfo*, int nFlags)
{
    mfRecord(81, "mfDrawParticles", nullptr, {nFlags});
    return 1;
}
