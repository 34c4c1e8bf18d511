// The effector registry: allocation, lookup by name, copies and removal.
#include "RenderDll/Common/Effectors/EffectorManager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorMapInfo.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "platform/crt/Crt.h"

// Keeps the effector records in gEffectors, where a record's id is its index: normal ids come
// first, copies start at FIRST_COPY_EFFECTOR. mfInit has to size the table before mfAlloc hands
// out a record. Requests by name go through mfForName, which returns a matching record, clones one
// made for another lightmap, or compiles a new one from its script or texture. Records leave
// through mfFree, which also clears the table entry, the name index and the manager's own
// pointers. After mfClearAll, mfInit can run again, and normal records that survive are recompiled
// in place when next requested.
CEffector gEfManager;
TArray<SEffector*> gEffectors;
int gNumEffectors;
uint8_t gEfQuiet;
SFlareSet* gCurFlare;

namespace
{
constexpr int LOG_CONTENT = 3;

// Drawing kind of renderer slot 66 for an effector kind.
int fDrawKind(int nKind)
{
    // Read when a record is started, because fStartRecord stores the routine found with it. A
    // later change of the variable does not alter a pointer already stored.
    if (nKind == EFK_MotionSkin)
        return r_MotModelRenderType.mnValue ? 0 : 2;
    if (nKind == EFK_Screen)
        return 4;
    return 0;
}

TfRenderRoutine fRenderRoutine(int nKind)
{
    // Null without a renderer; the record then has no render routine.
    return gRenderer ? gRenderer->mfGetDrawFunc(fDrawKind(nKind)) : nullptr;
}

STexPic* fDefaultLightmap() { return gRenderer ? gRenderer->mpWhiteTexture : nullptr; }

// A lightmap request the backend can answer: a page it holds, -1 or -2.
int fCheckedLightmap(int nLightmap)
{
    // With 10 pages loaded, 9 is kept and 10 becomes ELM_None. mfForName and mfCompileNamed index
    // gLightmapTextures with the result, relying on this bound.
    if (nLightmap == ELM_Default || (nLightmap >= 0 && nLightmap < gNumLightmapTextures))
        return nLightmap;
    return ELM_None;
}

void fCopyName(char* szDest, const char* szName)
{
    // Cuts a long name to fit the array with its terminator, and turns null into an empty name.
    snprintf(szDest, MAX_EFFECTOR_NAME, "%s", szName ? szName : "");
}

// _stricmp(szRecord, szKey) == 0 for a record's name array and a key of
// nKeyLength characters (below MAX_EFFECTOR_NAME): the key's end is tested
// first, so names that share a long folder prefix part after two reads.
bool fRecordNameIs(const char (&szRecord)[MAX_EFFECTOR_NAME], const char* szKey, int nKeyLength)
{
    // For the key "textures/wall2" and the record "textures/wall1", element 14 is the terminator
    // in both, and element 13 already differs, so the shared folder is never compared.
    if (szRecord[nKeyLength] != 0)
        return false;
    if (nKeyLength > 0 && fEfFoldCase(szRecord[nKeyLength - 1]) != fEfFoldCase(szKey[nKeyLength - 1]))
        return false;
    // Also rejects a record shorter than the key that passed the first two tests: its terminator
    // meets a key character that is not 0.
    for (int i = 0; i < nKeyLength; ++i)
        if (fEfFoldCase(szRecord[i]) != fEfFoldCase(szKey[i]))
            return false;
    return true;
}

// Every field of pSource into pDest (stage patterns deep-copied, the client
// effect cloned); pDest keeps its id.
void fCopyInto(SEffector* pDest, const SEffector* pSource)
{
    // The assignment overwrites the id, which must go on matching the record's place in
    // gEffectors.
    int nId = pDest->mnId;
    *pDest = *pSource;
    pDest->mnId = nId;
    // Each record owns its client effect and map info, and mfFree destroys both. Sharing the
    // source's pointers would free them twice.
    if (pSource->mpClientEffect)
        pDest->mpClientEffect = pSource->mpClientEffect->mfCopy();
    if (pSource->mpMapInfo)
        pDest->mpMapInfo = new SEfMapInfo(*pSource->mpMapInfo);
}

bool fIsRegistered(const SEffector* pEffector)
{
    // The id is checked against the table's bounds before it is used as an index, and the entry
    // must be this very record, not another one with the same id.
    return pEffector && pEffector->mnId >= 0 && pEffector->mnId < gEffectors.mnUse &&
           gEffectors.mpData[pEffector->mnId] == pEffector;
}

// Fonts, screen pictures and copies outlive a new start of the registry:
// the host may still hold them (slots 61 and 62).
bool fOutlivesRestart(const SEffector* pEffector)
{
    // Copies are told by their id, because fCopyInto replaces their EFK_Copy kind with the kind of
    // the source.
    return pEffector->mnKind == EFK_Screen || pEffector->mnId >= FIRST_COPY_EFFECTOR;
}

// Normal ids whose record outlived a new start of the registry: compiled
// again in that record from the scripts loaded anew when next asked for.
bool gCompileAgain[MAX_EFFECTORS];

// A record as an allocation gives it: no layer in use, the render routine
// of its kind.
void fStartRecord(SEffector* pEffector, int nId, int nKind)
{
    // Copy ids lie beyond the end of gCompileAgain, hence the test. Clearing the flag here also
    // covers mfRenew, so a record is recompiled once and then returned directly.
    if (nId < MAX_EFFECTORS)
        gCompileAgain[nId] = false;
    pEffector->mnId = nId;
    for (SEfLayer& Layer : pEffector->mLayers)
    {
        Layer.mnInUse = 0;
        Layer.mnState = GS_DEPTHWRITE;
        Layer.mnPortalState = GS_DEPTHWRITE;
    }
    pEffector->mpfRender = fRenderRoutine(nKind);
    pEffector->mnKind = nKind;
}
}  // namespace

CEffector::~CEffector() { mfShutdown(); }

void CEffector::mfInit()
{
    GUARDED_BEGIN
    if (mbInited)
        return;
    // What outlives the new start keeps its record and id.
    int nCount = 0;
    // Does nothing on a first start, when the table has no entries yet.
    for (int i = 0; i < gEffectors.mnUse; ++i)
    {
        SEffector* pEffector = gEffectors.mpData[i];
        if (!pEffector)
            continue;
        if (!fOutlivesRestart(pEffector))
            mfFree(pEffector);
        else if (i < MAX_EFFECTORS)
        {
            // Flagged instead of freed, so that pointers to the record stay good. Surviving copies
            // are not flagged and keep their contents.
            gCompileAgain[i] = true;
            nCount = i + 1;
        }
    }
    // One past the highest surviving id: survivors 3 and 17 give 18. The gaps below it can be
    // filled again by mfForName.
    gNumEffectors = nCount;
    // Skipped on a restart, so the table stays where it is and the survivors keep their entries.
    if (gEffectors.mnUse != MAX_COPY_EFFECTORS)
    {
        gEffectors.mnMax = MAX_COPY_EFFECTORS;
        gEffectors.mnUse = 0;
        gEffectors.Realloc();
        if (gEffectors.mnMax != MAX_COPY_EFFECTORS)
        {
            gHost.mConsole->mfFatal("CEffector::mfInit: Can't allocate the effector registry\n");
            return;
        }
        gEffectors.mnUse = MAX_COPY_EFFECTORS;
        // A null entry is what marks an id as free, so the new storage must be cleared before the
        // first mfAlloc.
        memset(gEffectors.mpData, 0, sizeof(SEffector*) * MAX_COPY_EFFECTORS);
        mNameIndex.mfClear();
    }
    mfLoadAllFiles();
    mfCompileSystemEffectors();
    GUARDED_END("CEffector::mfInit")
}

// For EFK_Copy, nIndex is ignored and the lowest free copy id is used. For other kinds, a negative
// nIndex takes the next new id and any other value reuses that freed id. Returns null when the
// range is full or the table is not set up.
SEffector* CEffector::mfAlloc(int nKind, int nIndex)
{
    GUARDED_BEGIN
    if (gEffectors.mnUse != MAX_COPY_EFFECTORS)
        return nullptr;
    int nId;
    if (nKind == EFK_Copy)
    {
        // Copies have ids 1536 to 2047, room for 512. Id 1535 belongs to neither range.
        nId = FIRST_COPY_EFFECTOR;
        while (nId < MAX_COPY_EFFECTORS && gEffectors.mpData[nId])
            ++nId;
        if (nId == MAX_COPY_EFFECTORS)
        {
            gHost.mConsole->mfLog(LOG_CONTENT, "MAX_COPY_EFFECTORS hit\n");
            return nullptr;
        }
    }
    else if (nIndex < 0)
    {
        if (gNumEffectors >= MAX_EFFECTORS)
        {
            gHost.mConsole->mfLog(LOG_CONTENT, "MAX_EFFECTORS hit\n");
            return nullptr;
        }
        nId = gNumEffectors++;
    }
    else
    {
        // A freed id below the normal count: no new id is used up.
        if (!HOST_ASSERT(nIndex < gNumEffectors && !gEffectors.mpData[nIndex]))
            return nullptr;
        nId = nIndex;
    }

    SEffector* pEffector = new SEffector();
    if (!pEffector)
    {
        gEfManager.mNameIndex.mfRemoved(nId);
        gHost.mConsole->mfFatal("CEffector::mfAlloc: Can't allocate effector %d\n", nId);
        return nullptr;
    }
    gEffectors.mpData[nId] = pEffector;
    // The callers write the name after this returns, which is why mfForName syncs the index before
    // it searches.
    gEfManager.mNameIndex.mfAdded(nId);
    fStartRecord(pEffector, nId, nKind);
    return pEffector;
    GUARDED_END("CEffector::mfAlloc")
}

SEffector* CEffector::mfForName(const char* szName, int nLightmap, int nKind, uint32_t nFlags)
{
    GUARDED_BEGIN
    nLightmap = fCheckedLightmap(nLightmap);
    char szKey[MAX_EFFECTOR_NAME];
    // The key is cut the same way as stored names, so a name too long for the array still finds
    // its record.
    fCopyName(szKey, szName);
    const int nKeyLength = static_cast<int>(strlen(szKey));

    // The records of that name in id order, as a walk of the registry meets
    // them.
    mNameIndex.mfSync(gEffectors.mpData);
    SEffector* pCandidate = nullptr;
    for (int i = mNameIndex.mfFirst(szKey); i >= 0 && i < gNumEffectors; i = mNameIndex.mfNext(i))
    {
        SEffector* pEffector = gEffectors.mpData[i];
        // The index just proposes ids; the name is compared with the record itself before the
        // record is used.
        if (!pEffector || !mNameIndex.mfCurrent(i, gEffectors.mpData) ||
            !fRecordNameIs(pEffector->mszName, szKey, nKeyLength))
            continue;
        // In editor mode the first record of that name is taken whatever its kind or lightmap.
        // Otherwise the kind must agree, and the lightmap must be the same unless the record is
        // marked ELM_Unused.
        if (gHost.mEditorMode || (pEffector->mnKind == nKind && (pEffector->mnLightmapIndex == nLightmap ||
                                                                 pEffector->mnLightmapIndex == ELM_Unused)))
        {
            if (!gCompileAgain[i])
                return pEffector;
            // Emptied and compiled at the same address, since the host may still hold a pointer to
            // this record.
            mfRenew(pEffector);
            return mfCompileNamed(pEffector, szName, szKey, nLightmap, nFlags);
        }
        if (pEffector->mnKind != nKind)
            continue;
        // Remembers the first record of the right kind made for another lightmap, except one on
        // page 0. A request for page 5 with records on pages 0 and 3 clones the one on page 3.
        if (!pCandidate && pEffector->mnLightmapIndex != 0)
            pCandidate = pEffector;
    }

    // A new record takes the highest free id below the count.
    const int nFree = pCandidate ? -1 : mNameIndex.mfHighestFree(gNumEffectors, gEffectors.mpData);
    // With a candidate nFree is -1, so the clone takes a new id at the end of the normal range.
    SEffector* pEffector = mfAlloc(nKind, nFree);
    if (!pEffector)
        return mpDefaultEffector;

    if (pCandidate)
    {
        // Cloning spares a second compile of the script; what remains is to point the clone at its
        // own lightmap.
        fCopyInto(pEffector, pCandidate);
        if (pEffector->mpLightmapTexture)
        {
            pEffector->mnLightmapIndex = nLightmap;
            if (nLightmap >= 0)
                pEffector->mpLightmapTexture = gLightmapTextures[nLightmap];
            else
            {
                if (nLightmap == ELM_None && nKind == EFK_WorldSurface)
                    gHost.mConsole->mfLog(LOG_CONTENT,
                                          "$Lightmap specified in '%s', no lightmap found in Level "
                                          "file (probably need to re-BSP)\n",
                                          szKey);
                pEffector->mpLightmapTexture = fDefaultLightmap();
            }
            bool bDone = false;
            // The search stops at the first layer not in use. bDone is needed because the break
            // leaves just the inner loop; one lightmap stage is changed, the first found.
            for (int l = 0; l < MAX_EF_LAYERS && pEffector->mLayers[l].mnInUse && !bDone; ++l)
                for (SEfTexture& Stage : pEffector->mLayers[l].mStages)
                    if (Stage.mnLightmapStage)
                    {
                        Stage.mpTexture = pEffector->mpLightmapTexture;
                        bDone = true;
                        break;
                    }
        }
        return pEffector;
    }
    return mfCompileNamed(pEffector, szName, szKey, nLightmap, nFlags);
    GUARDED_END("CEffector::mfForName")
}

// Expects a record fresh from mfAlloc or mfRenew: for ELM_None it sets no lightmap texture and
// relies on the field being empty.
SEffector* CEffector::mfCompileNamed(SEffector* pEffector, const char* szName,
                                     const char (&szKey)[MAX_EFFECTOR_NAME], int nLightmap, uint32_t nFlags)
{
    const int nKind = pEffector->mnKind;
    memcpy(pEffector->mszName, szKey, sizeof(szKey));
    pEffector->mnLightmapIndex = nLightmap;
    if (nLightmap == ELM_Default)
        pEffector->mpLightmapTexture = fDefaultLightmap();
    else if (nLightmap >= 0)
        pEffector->mpLightmapTexture = gLightmapTextures[nLightmap];
    pEffector->mnRequestFlags = nFlags;
    if (mfCompileByName(szKey, pEffector))
        return pEffector;

    // No script: the texture of that name.
    pEffector->mnFlags |= EF_NOSCRIPT;
    // Builds a single layer by hand in place of a compiled script.
    SEfLayer& Layer = pEffector->mLayers[0];
    Layer.mnInUse = 1;
    if (nKind == EFK_Model && nLightmap == ELM_None)
    {
        Layer.mnRgbGen = ERGB_LightingDiffuse;
        pEffector->mnFlags |= EF_DIFFUSELIT;
    }
    // Runs after the model case, so ERGB_Fixed replaces the lighting chosen there. The colour is
    // white with alpha 127 of 255, about half opaque.
    if (nFlags & EFR_TRANSLUCENT)
    {
        Layer.mnState = GS_TRANSLUCENT;
        Layer.mnRgbGen = ERGB_Fixed;
        Layer.mConstColor[0] = Layer.mConstColor[1] = Layer.mConstColor[2] = 255;
        Layer.mConstColor[3] = 127;
    }
    // The loader is passed the layer's state, so this has to follow the translucent case. It gets
    // the full szName, not the cut key.
    if (gRenderer)
        Layer.mStages[0].mpTexture =
            gRenderer->mfLoadTexture(szName, nKind == EFK_WorldSurface ? 0 : 3,
                                     static_cast<int>(Layer.mnState));
    mfPrepare(pEffector);
    return pEffector;
}

void CEffector::mfRenew(SEffector* pEffector)
{
    // Saved first, because the destructor below ends the record that holds them.
    const int nId = pEffector->mnId, nKind = pEffector->mnKind;
    mfForget(pEffector);
    if (pEffector->mpClientEffect)
        pEffector->mpClientEffect->mfDestroy(1);
    delete pEffector->mpMapInfo;
    // Destroyed and built again in the same memory, which keeps the entry in gEffectors valid
    // without any change to the table.
    pEffector->~SEffector();
    ::new (static_cast<void*>(pEffector)) SEffector();
    fStartRecord(pEffector, nId, nKind);
}

SEffector* CEffector::mfCopy(SEffector* pSource)
{
    GUARDED_BEGIN
    if (!pSource)
        return nullptr;
    // The kind EFK_Copy serves to choose the id range; fCopyInto then overwrites it.
    SEffector* pCopy = mfAlloc(EFK_Copy, -1);
    if (!pCopy)
        return nullptr;
    fCopyInto(pCopy, pSource);
    return pCopy;
    GUARDED_END("CEffector::mfCopy")
}

void CEffector::mfRemove(SEffector* pEffector)
{
    GUARDED_BEGIN
    if (!pEffector)
        return;
    // A pointer that is not the table's entry for its id is refused, because mfFree would clear
    // another record's entry.
    if (!HOST_ASSERT(fIsRegistered(pEffector)))
        return;
    mfFree(pEffector);
    GUARDED_END("CEffector::mfRemove")
}

void CEffector::mfClearAll()
{
    GUARDED_BEGIN
    if (gEfManager.mbInited)
    {
        // Covers normal ids alone, so copies survive, as do screen pictures.
        for (int i = 0; i < gNumEffectors; ++i)
        {
            SEffector* pEffector = gEffectors.mpData[i];
            if (pEffector && pEffector->mnKind != EFK_Screen)
                mfFree(pEffector);
        }
    }
    int nCount = 0;
    for (int i = 0; i < gNumEffectors; ++i)
        if (gEffectors.mpData[i])
            nCount = i + 1;
    gNumEffectors = nCount;
    gCurFlare = nullptr;
    // Lets the next mfInit do its work instead of returning at once.
    gEfManager.mbInited = 0;
    GUARDED_END("CEffector::mfClearAll")
}

void CEffector::mfShutdown()
{
    for (int i = 0; i < gEffectors.mnUse; ++i)
        if (gEffectors.mpData[i])
            mfFree(gEffectors.mpData[i]);
    // Must follow the loop, since mfFree writes to the table for each record it frees.
    gEffectors.Free();
    gEfManager.mNameIndex.mfClear();
    gNumEffectors = 0;
    gCurFlare = nullptr;
    fFreeFlareSets();
    gEfQuiet = 0;
    gEfManager.mbInited = 0;
    gEfManager.mfFreeFiles();
}

void CEffector::mfBuildDefaultEffector()
{
    GUARDED_BEGIN
    SEffector* pEffector = mfAlloc(EFK_System, -1);
    if (!pEffector)
        return;
    // From here on mfForName can return this record when it gets no new one from mfAlloc.
    mpDefaultEffector = pEffector;
    fCopyName(pEffector->mszName, "<default>");
    SEfLayer& Layer = pEffector->mLayers[0];
    Layer.mnInUse = 1;
    Layer.mStages[0].mpTexture = fDefaultLightmap();
    Layer.mnState = GS_DEPTHWRITE;
    mfPrepare(pEffector);
    GUARDED_END("CEffector::mfBuildDefaultEffector")
}

// Run before a record is freed or emptied, so that none of these pointers is left on a dead record
// or on one with new contents.
void CEffector::mfForget(const SEffector* pEffector)
{
    if (mpDefaultEffector == pEffector)
        mpDefaultEffector = nullptr;
    if (mpSkyEffector == pEffector)
        mpSkyEffector = nullptr;
    if (mpDefaultModelEffector == pEffector)
        mpDefaultModelEffector = nullptr;
    if (mLightning.mpMapEffector == pEffector)
        mLightning.mpMapEffector = nullptr;
}

void CEffector::mfFree(SEffector* pEffector)
{
    if (pEffector->mnId < MAX_EFFECTORS)
        gCompileAgain[pEffector->mnId] = false;
    gEfManager.mfForget(pEffector);
    if (pEffector->mpClientEffect)
        pEffector->mpClientEffect->mfDestroy(1);
    delete pEffector->mpMapInfo;
    // The entry and the name index are updated while the record still exists, because its id is
    // read from it.
    gEffectors.mpData[pEffector->mnId] = nullptr;
    gEfManager.mNameIndex.mfRemoved(pEffector->mnId);
    delete pEffector;
}
