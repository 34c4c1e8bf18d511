/*
 * Creates procedural textures by class and name, keeps them in one list, and steps and uploads
 * them when a stage is bound. mfCreate maps the class to a type, and mfForName returns the listed
 * procedure of that name or has mfAlloc append one. On a bind, mfSetTexture stores the source and
 * calls mfUpdate, which passes the elapsed time to mfAdvance, where mfFrame does the stepping.
 * mfUpload then expands the cells into the shared gProcUploadTexels, but only if mfUpdate left
 * PROCF_UPLOAD set. mfPostLoad has to run after the parameters are read, because it settles the
 * sizes and rates used here.
 */
#include "RenderDll/Common/ProcTextures/TexProcedure.h"

#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/ProcTextures/ProcSparks.h"
#include "RenderDll/Common/ProcTextures/ProcWater.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

// A procedure's mnId is its index here, so mfRelease nulls the entry instead of closing the gap,
// and loops over the list must test for null.
TArray<CTexProcedure*> CTexProcedure::mProcs;
uint32_t gProcUploadTexels[MAX_PROC_TEXELS];

namespace
{
// At unload the list's storage goes back to the host; the procedures are
// the backend's to delete (mfClearAll).
struct SProcListRelease
{
    ~SProcListRelease() { CTexProcedure::mProcs.Free(); }
} gProcListRelease;

struct SProcClass
{
    const char* mszName;
    int meType;
};

// mfCreate matches in this order.
const SProcClass kProcClasses[] = {
    {"Water", PROC_Water},   {"WaterPhong", PROC_WaterPhong}, {"WaterBase", PROC_WaterBase},
    {"Sparks", PROC_Sparks}, {"Unknown", PROC_Unknown},
};

// Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, but 96 & 95 is 64.
bool fIsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// For a power of two this is the logarithm: 256 gives 8. Zero gives 0.
int fLowestBit(int n)
{
    int nBit = 0;
    while (nBit < 31 && !(n & (1 << nBit)))
        ++nBit;
    return n ? nBit : 0;
}

// Keeps the periods that mfAdvance derives between 0.01 and 100 seconds and its divisions away
// from 0.
float fClampRate(float fRate)
{
    if (fRate >= 100.0f)
        return 100.0f;
    if (fRate < 0.01f)
        return 0.01f;
    return fRate;
}
}  // namespace

const char* fProcClassName(int nType)
{
    switch (nType)
    {
    case PROC_WaterBase:
        return "WaterBase";
    case PROC_Water:
        return "Water";
    case PROC_WaterPhong:
        return "WaterPhong";
    case PROC_Sparks:
        return "Sparks";
    default:
        return "Unknown";
    }
}

void CTexProcedure::mfLoad(char*) {}

void CTexProcedure::mfRelease()
{
    // mnId is 0 until mfAlloc sets it, so the entry is compared with this object before it is
    // cleared; otherwise another procedure could lose its place.
    if (mnId >= 0 && mnId < mProcs.mnUse && mProcs.mpData[mnId] == this)
        mProcs.mpData[mnId] = nullptr;
    mfDestroy(1);
}

void CTexProcedure::mfGetName(char* szOut)
{
    // The longest result is "WaterPhong", "::" and 63 name characters: 75 and the terminator,
    // within MAX_PROC_FULL_NAME.
    snprintf(szOut, MAX_PROC_FULL_NAME, "%s::%.*s", fProcClassName(meType), MAX_PROC_NAME - 1,
             mName);
}

CTexProcedure* CTexProcedure::mfDestroy(unsigned int nFlags)
{
    this->~CTexProcedure();
    if (nFlags & 1)
        ::operator delete(static_cast<void*>(this));
    return this;
}

void CTexProcedure::mfReset(int) {}
void CTexProcedure::mfUnused5(int, int) {}
void CTexProcedure::mfFrame(int) {}
void CTexProcedure::mfMouseMove(int, float, float) {}
void CTexProcedure::mfMouseClick(int, float, float) {}

// Takes at most one timed step per call, however much time has passed, after running any
// pre-frames still owed. With both rates at 15 the period is 0.067 s: a first call of 0.05 s only
// accumulates, and a second reaches 0.1, steps and carries 0.033 over.
void CTexProcedure::mfAdvance(float fSeconds)
{
    // Zero seconds arise when mfUpdate is forced at an unchanged time. The redraw does not end the
    // call: pre-frames and the accumulator are still handled.
    if (fSeconds == 0.0f)
        mfFrame(1);
    while (mnPreFramesDone < mnPreFrames)
    {
        ++mnPreFramesDone;
        mfFrame(0);
    }
    if (mfTriggerRate == 0.0f)
    {
        mfFrame(0);
        return;
    }
    float fTrigger = 1.0f / fClampRate(mfTriggerRate);
    float fPeriod = 1.0f / fClampRate(mfFrameRate);
    mfTimeAccum += fSeconds;
    if (mfTimeAccum < fTrigger)
        return;
    mfFrame(0);
    // Happens when the trigger rate is above the frame rate: at 30 and 15, 0.04 s passes the
    // trigger of 0.033 but not the period of 0.067, so the step uses up all the time.
    if (mfTimeAccum < fPeriod)
    {
        mfTimeAccum = 0.0f;
        return;
    }
    mfTimeAccum -= fPeriod;
    // After a stall of 1 s at rate 15 the remaining 0.93 s is cut to 0.067, so the backlog is
    // dropped, not replayed.
    if (mfTimeAccum > fPeriod)
        mfTimeAccum = fPeriod;
}

void CTexProcedure::mfUpdate(double dTime, int bForce)
{
    GUARDED_BEGIN
    if (dTime == mdLastTime && !bForce)
    {
        // Another bind at the same time finds the bit clear in mfUpload, so the image is not sent
        // twice.
        mFlags &= ~PROCF_UPLOAD;
        return;
    }
    if (mFlags & PROCF_CELLS)
        mFlags |= PROCF_UPLOAD;
    // The difference is taken in double and only then narrowed, which keeps short intervals exact
    // when the host time is large.
    mfAdvance(static_cast<float>(dTime - mdLastTime));
    mdLastTime = dTime;
    GUARDED_END("CTexProcedure::mfUpdate")
}

void CTexProcedure::mfPostLoad()
{
    // The grid is masked with size - 1, its logarithm taken from the lowest
    // bit and its image uploaded through a buffer of MAX_PROC_TEXELS: any
    // other size becomes 0, and a grid of size 0 never steps.
    if (!fIsPowerOfTwo(mnUSize) || !fIsPowerOfTwo(mnVSize) ||
        static_cast<int64_t>(mnUSize) * mnVSize > MAX_PROC_TEXELS)
        mnUSize = mnVSize = 0;
    if (mnUExtent < 0)
        mnUExtent = 0;
    if (mnUExtent > mnUSize)
        mnUExtent = mnUSize;
    if (mnVExtent < 0)
        mnVExtent = 0;
    if (mnVExtent > mnVSize)
        mnVExtent = mnVSize;
    mnULog = static_cast<uint8_t>(fLowestBit(mnUSize));
    mnVLog = static_cast<uint8_t>(fLowestBit(mnVSize));
    mfTimeAccum = 0.0f;
    mnPreFrames = 0;
    mnPreFramesDone = 0;
    // The frame rate is settled first because a trigger rate of 0 copies it.
    if (mfFrameRate == 0.0f)
        mfFrameRate = 15.0f;
    if (mfTriggerRate == 0.0f)
        mfTriggerRate = mfFrameRate;
    // The first update afterwards sees the whole host time as elapsed; mfAdvance cuts the excess
    // to one period.
    mdLastTime = 0.0;
}

bool CTexProcedure::mfSourceFits() const
{
    if (!mSource || mnUSize <= 0 || mnVSize <= 0 ||
        static_cast<int64_t>(mnUSize) * mnVSize > MAX_PROC_TEXELS)
        return false;
    SProcTexFields Fields = fBackendProcTexFields(mSource);
    return Fields.mpPalette && Fields.mpData && Fields.mnWidth == mnUSize &&
           Fields.mnHeight == mnVSize;
}

void CTexProcedure::mfUpload(int nFormat)
{
    if (!(mFlags & PROCF_UPLOAD) || !mpCells || !mfSourceFits())
        return;
    SProcTexFields Fields = fBackendProcTexFields(mSource);
    const int nTexels = mnUSize * mnVSize;
    const uint32_t* pPalette = Fields.mpPalette;
    // Each cell is a byte used as an index, so the palette must hold an entry for every value that
    // the cells contain.
    for (int i = 0; i < nTexels; ++i)
        gProcUploadTexels[i] = pPalette[mpCells[i]];
    gRenderer->mfUpdateTextureData(Fields.mnBind, reinterpret_cast<unsigned char*>(gProcUploadTexels),
                                   mnUSize, mnVSize, 1, nFormat);
}

void CTexProcedure::mfSetTexture(double dTime, SEfTexture* pStage, int nFormat)
{
    GUARDED_BEGIN
    STexPic* pOld = mSource;
    mSource = pStage->mpTexture;
    // A new source does not hold this procedure's image yet, so the update is forced even if the
    // time is unchanged.
    const int bChanged = mSource != pOld;
    mfUpdate(dTime, bChanged);
    if (mbBumpOnly)
    {
        if (mSource)
            gRenderer->mfSetTexture(fBackendProcTexFields(mSource).mnBind, nFormat);
    }
    else
    {
        mfUpload(nFormat);
    }
    GUARDED_END("CTexProcedure::mfSetTexture")
}

// Destroys the objects directly, since mfRelease would write to mProcs during the walk. Pointers
// to these procedures kept elsewhere are dangling afterwards.
void CTexProcedure::mfClearProcs(TArray<CTexProcedure*>& List)
{
    GUARDED_BEGIN
    for (int i = 0; i < List.mnUse; ++i)
        if (List.mpData[i])
            List.mpData[i]->mfDestroy(1);
    if (List.mpData)
        List.Free();
    GUARDED_END("CTexProcedure::mfClearProcs")
}

void CTexProcedure::mfClearAll()
{
    GUARDED_BEGIN
    mfClearProcs(mProcs);
    GUARDED_END("CTexProcedure::mfClearAll")
}

CTexProcedure* CTexProcedure::mfAlloc(int nType)
{
    GUARDED_BEGIN
    if (mProcs.mnUse >= MAX_PROCEDURES)
        gHost.mConsole->mfLog(3, "MAX_PROCEDURES hit\n");
    CTexProcedure* pProc;
    switch (nType)
    {
    case PROC_Unknown:
        pProc = new CTexProcedure;
        break;
    case PROC_WaterBase:
        pProc = new CWaterBaseProcedure;
        break;
    case PROC_Water:
        pProc = new CWaterProcedure;
        break;
    case PROC_WaterPhong:
        pProc = new CWaterPhongProcedure;
        break;
    case PROC_Sparks:
        pProc = new CSparksProcedure;
        break;
    default:
        return nullptr;
    }
    // Read before AddElem raises the count, so it is the index that the new entry gets.
    const int nIndex = mProcs.mnUse;
    if (!pProc || !mProcs.AddElem(pProc))
    {
        if (pProc)
            pProc->mfDestroy(1);
        gHost.mConsole->mfFatal("CTexProcedure::mfAlloc: Can't allocate procedural texture '%s' (number %d)\n",
                                fProcClassName(nType), nIndex);
        return nullptr;
    }
    pProc->mnId = nIndex;
    pProc->meType = nType;
    return pProc;
    GUARDED_END("CTexProcedure::mfAlloc")
}

// Two names that share their first 63 characters find the same procedure, and a null name counts
// as an empty one. PROC_None makes this a pure search, because mfAlloc returns null for it.
CTexProcedure* CTexProcedure::mfForName(const char* szName, int nType)
{
    GUARDED_BEGIN
    // Names are kept cut to MAX_PROC_NAME - 1 characters and looked up so.
    char szKey[MAX_PROC_NAME];
    snprintf(szKey, sizeof(szKey), "%s", szName ? szName : "");
    for (int i = 0; i < mProcs.mnUse; ++i)
    {
        CTexProcedure* pProc = mProcs.mpData[i];
        if (pProc && !_stricmp(pProc->mName, szKey))
            return pProc;
    }
    CTexProcedure* pProc = mfAlloc(nType);
    if (pProc)
        std::memcpy(pProc->mName, szKey, sizeof(szKey));
    return pProc;
    GUARDED_END("CTexProcedure::mfForName")
}

// A class missing from the table gives null; only the literal name "Unknown" creates the base
// class.
CTexProcedure* CTexProcedure::mfCreate(const char* szClass, const char* szName)
{
    GUARDED_BEGIN
    if (!szClass)
        return nullptr;
    for (const SProcClass& Class : kProcClasses)
        if (!_stricmp(szClass, Class.mszName))
            return mfForName(szName, Class.meType);
    return nullptr;
    GUARDED_END("CTexProcedure::mfCreate")
}
