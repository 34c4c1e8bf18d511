/*
 * Indexes effector scripts by walking a private cut copy of each file's text and recording where
 * each name and body stands in it. Files are added first, then the entries are filtered and
 * sorted, and after that names are found by binary search. Entries point into the copies, so the
 * copies must live as long as the entries do.
 */
#include "RenderDll/Common/Effectors/EffectorScriptIndex.h"

#include <cstdlib>
#include <cstring>

#include "Core/HostTable.h"
#include "Core/ScriptText.h"
#include "RenderDll/Common/Effectors/EffectorScriptWalk.h"
#include "platform/crt/Crt.h"

namespace
{
int fCompareEntries(const void* pA, const void* pB)
{
    const SEfScriptEntry* a = static_cast<const SEfScriptEntry*>(pA);
    const SEfScriptEntry* b = static_cast<const SEfScriptEntry*>(pB);
    if (int n = _stricmp(a->mszName, b->mszName))
        return n;
    // qsort is not stable, so equal names need the order number to keep the earliest definition in
    // front.
    return a->mnOrder - b->mnOrder;
}

char* fCopyText(const char* szText)
{
    const size_t nSize = strlen(szText) + 1;
    char* szCopy = static_cast<char*>(gHost.mMemory->mfAlloc(static_cast<int>(nSize), "malloc"));
    if (szCopy)
        memcpy(szCopy, szText, nSize);
    return szCopy;
}
}  // namespace

void CEfScriptIndex::mfAddFile(int nFile, const char* szText)
{
    SFile File = {szText ? fCopyText(szText) : nullptr, nFile, false};
    if (!File.mszCut)
        return;  // not indexed: lookups walk it
    bool bReported = false;
    bool bStarted = false;
    char* szWalk = File.mszCut;
    char* szName = nullptr;
    char* szBody = nullptr;
    const bool bMuted = gScriptReportsMuted;
    gScriptReportsMuted = true;
    while (fEfNextScriptEntry(&szWalk, &bStarted, &szName, &szBody, &bReported) > 0)
    {
        SEfScriptEntry Entry = {szName, szBody, nFile, mEntries.mnUse};
        if (!mEntries.AddElem(Entry))
            bReported = true;  // an incomplete index must not vouch for the file
    }
    // Puts back the caller's setting instead of false, so a mute that was already on stays on.
    gScriptReportsMuted = bMuted;
    File.mbClean = !bReported;
    // Entries already added still point into the freed copy. mfFinish drops them, because
    // mfIsClean finds no record for the file.
    if (!mFiles.AddElem(File))
        gHost.mMemory->mfFree(File.mszCut);
}

void CEfScriptIndex::mfFinish()
{
    // Entries of unclean files are never answered: lookups walk those files.
    int nKept = 0;
    for (int i = 0; i < mEntries.mnUse; ++i)
        if (mfIsClean(mEntries.mpData[i].mnFile))
            mEntries.mpData[nKept++] = mEntries.mpData[i];
    mEntries.mnUse = nKept;
    if (nKept > 1)
        qsort(mEntries.mpData, static_cast<size_t>(nKept), sizeof(SEfScriptEntry), fCompareEntries);
}

const SEfScriptEntry* CEfScriptIndex::mfFind(const char* szName) const
{
    int nLow = 0;
    int nHigh = mEntries.mnUse;
    while (nLow < nHigh)
    {
        // Finds the lowest match: with fire, fire, glow, a search for fire probes 1, then 0, and
        // ends at 0.
        const int nMid = nLow + (nHigh - nLow) / 2;
        if (_stricmp(mEntries.mpData[nMid].mszName, szName) < 0)
            nLow = nMid + 1;
        else
            nHigh = nMid;
    }
    if (nLow < mEntries.mnUse && !_stricmp(mEntries.mpData[nLow].mszName, szName))
        return &mEntries.mpData[nLow];
    return nullptr;
}

bool CEfScriptIndex::mfIsClean(int nFile) const
{
    // Position equals file number until a file is left out; after that the loop below searches by
    // number.
    if (nFile >= 0 && nFile < mFiles.mnUse && mFiles.mpData[nFile].mnFile == nFile)
        return mFiles.mpData[nFile].mbClean;
    for (int i = 0; i < mFiles.mnUse; ++i)
        if (mFiles.mpData[i].mnFile == nFile)
            return mFiles.mpData[i].mbClean;
    return false;
}

void CEfScriptIndex::mfClear()
{
    for (int i = 0; i < mFiles.mnUse; ++i)
        gHost.mMemory->mfFree(mFiles.mpData[i].mszCut);
    mFiles.Free();
    mEntries.Free();
}
