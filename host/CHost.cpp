/*
 * Builds the service table the driver calls and keeps the state behind it in one heap record,
 * mpImpl. Most table entries point straight into that record, so a setter here is seen through the
 * table at once, and what the driver writes through it can be read back from the host. The
 * function entries are plain functions without a host argument; they find their host through
 * gpCurrentHost and forward to its methods. Construction fills the table, mfMakeCurrent switches
 * hosts, and mfReset restores values without changing which host is current.
 */
#include "host/CHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/CHostImpl.h"

namespace
{
// Not owned. It is set by the first constructor or mfMakeCurrent and handed back by the
// destructor; while it is null the table functions do nothing or return a fixed value.
CHost* gpCurrentHost = nullptr;

struct SHostVarDefault
{
    const char* mszName;
    const char* mszValue;
};

// Read by both the constructor and mfReset, so a variable added here is defined at the start and
// restored on every reset.
constexpr SHostVarDefault kHostVarDefaults[] = {
    {"vid_fullscreen", "0"}, {"vid_width", "640"},      {"vid_height", "480"},
    {"vid_colordepth", "16"}, {"vid_xpos", "0"},         {"vid_ypos", "0"},
    {"vid_gamma", "1.0"},     {"vid_zdepth", "16"},      {"vid_alphadepth", "0"},
    {"vid_stencildepth", "0"}, {"scr_printrenderstatus", "0"},
};

// The plain functions of the table reach the current host.
SHostMaterial* fTableGetMaterial(const char* szName, int nCreate)
{
    CHost* pHost = CHost::mfCurrent();
    return pHost ? pHost->mfMaterial(szName, nCreate != 0) : nullptr;
}

void fTableSetLightStyle(int nStyle, const char* szValue)
{
    if (CHost* pHost = CHost::mfCurrent())
        pHost->mfSetLightStyle(nStyle, szValue);
}

void fTableBindLightStyle(int nBase, int nStyle)
{
    if (CHost* pHost = CHost::mfCurrent())
        pHost->mfBindLightStyle(nBase, nStyle);
}

// Real handles start at 1, so 0 stands for no current host. The second argument is ignored.
int fTableGetSound(const char* szName, int)
{
    CHost* pHost = CHost::mfCurrent();
    return pHost ? pHost->mfSoundHandle(szName) : 0;
}

void fTableRegisterVar(SConsoleVar* pVar)
{
    if (CHost* pHost = CHost::mfCurrent())
        pHost->mfVars().mfRegister(pVar);
}

void fTableUnregisterVar(SConsoleVar* pVar)
{
    if (CHost* pHost = CHost::mfCurrent())
        pHost->mfVars().mfUnregister(pVar);
}

SConsoleVar* fTableFindVar(const char* szName)
{
    CHost* pHost = CHost::mfCurrent();
    return pHost ? pHost->mfVars().mfFind(szName) : nullptr;
}

void fTableSetVar(const char* szName, const char* szValue)
{
    if (CHost* pHost = CHost::mfCurrent())
        pHost->mfVars().mfSet(szName, szValue);
}

// The first parameter, the caller's result record, is ignored: the answer is the returned pointer,
// which is null without a current host.
STraceResult* fTableTrace(STraceResult*, const float* pStart, const float* pMins,
                          const float* pMaxs, const float* pEnd, CCObject* pSkip, int nMask)
{
    CHost* pHost = CHost::mfCurrent();
    return pHost ? pHost->mfTrace(pStart, pMins, pMaxs, pEnd, pSkip, nMask) : nullptr;
}

STraceResult* fTableTraceBox(STraceResult*, const float* pStart, const float* pEnd,
                             const float* pFirst, const float* pSecond, int nBox, int nMask)
{
    CHost* pHost = CHost::mfCurrent();
    return pHost ? pHost->mfTraceBox(pStart, pEnd, pFirst, pSecond, nBox, nMask) : nullptr;
}

// Without a current host the result is -1.
int fTableBoxHandle(const float* pMins, const float* pMaxs)
{
    CHost* pHost = CHost::mfCurrent();
    return pHost ? pHost->mfBoxHandle(pMins, pMaxs) : -1;
}

// szOut must hold HOST_PATH_SIZE bytes; snprintf cuts a longer path and still ends it with a NUL.
// A separator goes in only when szData is not empty and lacks one: "data" and "data/" both give
// "data/models", and an empty root gives "models".
void fJoinRoot(char* szOut, const char* szData, const char* szName)
{
    size_t nLength = strlen(szData);
    bool bSeparator = nLength && szData[nLength - 1] != '/' && szData[nLength - 1] != '\\';
    snprintf(szOut, HOST_PATH_SIZE, "%s%s%s", szData, bSeparator ? "/" : "", szName);
}
}  // namespace

CHost::CHost(const char* szDataRoot) : mpImpl(fHostMallocNew<SImpl>())
{
    SImpl& I = *mpImpl;
    // Kept apart from the current root because mfReset returns to it; a later mfSetDataRoot leaves
    // it unchanged.
    I.mInitialDataRoot = szDataRoot ? szDataRoot : ".";
    mfSetDataRoot(I.mInitialDataRoot.c_str());

    SRenderHostTable& T = I.mTable;
    // The entries hold addresses inside *mpImpl, so the table is valid only as long as this host,
    // and the record must stay where it was allocated.
    T.mMemory = &I.mMemory;
    T.mpTime = &I.mfTime;
    T.mConsole = &I.mConsole;
    T.mPaths = &I.mPaths;
    T.mModelsPath = I.mszModelsPath;
    T.mTexturesPath = I.mszTexturesPath;
    T.mSystemPath = I.mszSystemPath;
    T.mWorldsPath = I.mszWorldsPath;
    T.mEffectorsPath = I.mszEffectorsPath;
    T.mpDriverName = I.mszDriverName;
    T.mpfLEShort = fHostLEShort;
    T.mpfLELong = fHostLELong;
    T.mpfLEFloat = fHostLEFloat;
    T.mpTextX = &I.mnTextX;
    T.mpTextY = &I.mnTextY;
    T.mppHit = &I.mpHit;
    T.mSecondsPerTick = 1.0e-9;
    T.mppDefaultMaterial = &I.mppDefaultMaterial;
    T.mpUseDefaultMaterial = &I.mnUseDefaultMaterial;
    T.mpfGetMaterial = fTableGetMaterial;
    T.mpfSetLightStyle = fTableSetLightStyle;
    T.mpfBindLightStyle = fTableBindLightStyle;
    T.mpfGetSound = fTableGetSound;
    T.mpfRegisterVar = fTableRegisterVar;
    T.mpfUnregisterVar = fTableUnregisterVar;
    T.mpfFindVar = fTableFindVar;
    T.mpfSetVar = fTableSetVar;
    T.mpfTrace = fTableTrace;
    T.mpfTraceBox = fTableTraceBox;
    T.mpfBoxHandle = fTableBoxHandle;
    T.mpLastKey = &I.mnLastKey;
    T.mphWnd = &I.mhWnd;
    T.mphInstance = &I.mhInstance;
    T.mpWndProc = &I.mpWndProc;

    for (const SHostVarDefault& Default : kHostVarDefaults)
        I.mVars.mfDefine(Default.mszName, Default.mszValue);
    // Only a host made while none is current takes over here; later ones need mfMakeCurrent.
    if (!gpCurrentHost)
        gpCurrentHost = this;
}

CHost::~CHost()
{
    // If B was made current over A, destroying B makes A current again, so A must still exist
    // then. A host that isn't current leaves the pointer alone.
    if (gpCurrentHost == this)
        gpCurrentHost = mpImpl->mpPrevious;
    // The list lives in mpImpl, so the materials go first. They are released with std::free and
    // must therefore come from the C heap.
    for (SHostMaterial* pMaterial : mpImpl->mMaterials)
        std::free(pMaterial);
    fHostMallocDelete(mpImpl);
}

CHost* CHost::mfCurrent() { return gpCurrentHost; }

void CHost::mfMakeCurrent()
{
    // Without this return the host would record itself as its predecessor, and its destructor
    // would leave the pointer on a destroyed host.
    if (gpCurrentHost == this)
        return;
    mpImpl->mpPrevious = gpCurrentHost;
    gpCurrentHost = this;
}

SRenderHostTable& CHost::mfTable() { return mpImpl->mTable; }
const char* CHost::mfDataRoot() const { return mpImpl->mszDataRoot; }

// Rewrites the buffers in place, so the root pointers in the table stay valid. A null root becomes
// ".". szDataRoot must not point into mszDataRoot, since snprintf does not allow its source and
// destination to overlap.
void CHost::mfSetDataRoot(const char* szDataRoot)
{
    SImpl& I = *mpImpl;
    snprintf(I.mszDataRoot, HOST_PATH_SIZE, "%s", szDataRoot ? szDataRoot : ".");
    fJoinRoot(I.mszModelsPath, I.mszDataRoot, "models");
    fJoinRoot(I.mszTexturesPath, I.mszDataRoot, "textures");
    fJoinRoot(I.mszSystemPath, I.mszDataRoot, "system");
    fJoinRoot(I.mszWorldsPath, I.mszDataRoot, "worlds");
    fJoinRoot(I.mszEffectorsPath, I.mszDataRoot, "effectors");
}
CHostAllocator& CHost::mfMemory() { return mpImpl->mMemory; }
CHostConsoleLog& CHost::mfConsole() { return mpImpl->mConsole; }
CHostVars& CHost::mfVars() { return mpImpl->mVars; }

void CHost::mfReset()
{
    SImpl& I = *mpImpl;
    mfSetDataRoot(I.mInitialDataRoot.c_str());
    I.mConsole.mfClear();
    I.mConsole.mfSetFatalMode(eFatalReturn);
    I.mConsole.mfSetEcho(false);
    // Redefining a variable restores its default text; the modified flag is then cleared so that
    // the restored value doesn't count as a change.
    for (const SHostVarDefault& Default : kHostVarDefaults)
        I.mVars.mfDefine(Default.mszName, Default.mszValue)->mnFlags &= ~CVF_MODIFIED;
    // Comes after the loop above, so anything logged by the redefinitions is dropped too.
    I.mVars.mfClearLogs();
    I.mMemory.mfFailNext(0);
    I.mMemory.mfFailRequest(0);
    I.mMemory.mfSetZeroRealloc(eZeroReallocNull);
    I.mszDriverName[0] = '\0';
    I.mfTime = 0.0f;
    // This value and mEditorMode are stored in the table itself, not behind a pointer, so they are
    // reset there.
    I.mTable.mSecondsPerTick = 1.0e-9;
    I.mnTextX = I.mnTextY = 0;
    I.mnLastKey = 0;
    I.mTable.mEditorMode = 0;
    I.mhWnd = nullptr;
    I.mhInstance = nullptr;
    I.mpWndProc = nullptr;
    I.mpHit = nullptr;
    I.mpDefaultMaterial = nullptr;
    I.mnUseDefaultMaterial = 0;
    I.mLightStyles.clear();
    I.mLightStyleBindings.clear();
    I.mSolids.clear();
    I.mOpenSpace.mfClear();
    I.mBoxHandles.clear();
    I.mTraceCalls.clear();
}

void CHost::mfSetDriverName(const char* szName)
{
    char* szBuffer = mpImpl->mszDriverName;
    strncpy(szBuffer, szName ? szName : "", HOST_DRIVER_NAME_SIZE - 1);
    // strncpy writes no NUL when the name fills the 63 bytes it may copy, so the last byte is set
    // by hand; a name of 70 characters keeps its first 63.
    szBuffer[HOST_DRIVER_NAME_SIZE - 1] = '\0';
}

const char* CHost::mfDriverName() const { return mpImpl->mszDriverName; }
void CHost::mfSetTime(float fSeconds) { mpImpl->mfTime = fSeconds; }
void CHost::mfSetSecondsPerTick(double fSeconds) { mpImpl->mTable.mSecondsPerTick = fSeconds; }
void CHost::mfSetLastKey(int nKey) { mpImpl->mnLastKey = nKey; }
void CHost::mfSetEditorMode(int nMode) { mpImpl->mTable.mEditorMode = nMode; }

void CHost::mfSetTextCursor(int nX, int nY)
{
    mpImpl->mnTextX = nX;
    mpImpl->mnTextY = nY;
}

int CHost::mfTextX() const { return mpImpl->mnTextX; }
int CHost::mfTextY() const { return mpImpl->mnTextY; }
void* CHost::mfWindow() const { return mpImpl->mhWnd; }
void CHost::mfSetInstance(void* hInstance) { mpImpl->mhInstance = hInstance; }
void CHost::mfSetWndProc(void* pWndProc) { mpImpl->mpWndProc = pWndProc; }
// Returns a reference to the same pointer the table exposes as mppHit, so an assignment on either
// side is seen by the other.
SHostHit*& CHost::mfHitPointer() { return mpImpl->mpHit; }
