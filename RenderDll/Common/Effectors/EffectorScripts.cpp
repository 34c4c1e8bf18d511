// The effector script files (".zes"): loading every file below the
// effectors root, finding an effector's body by name, listing a file.
// The kept texts are never scanned in place: the tokenizer cuts what it
// reads, so every walk runs on a scratch copy.
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ScriptText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Effectors/EffectorScriptWalk.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "platform/crt/Crt.h"

// The extra slot stays null, so a full list still ends with a null pointer.
char* gEffectorNames[MAX_EFFECTOR_LIST + 1];

namespace
{
constexpr int LOG_CONTENT = 3;
constexpr int LOG_PROGRESS = 4;
constexpr int LOG_MISSING_EFFECTOR = 8;
constexpr int PATH_SIZE = 260;
constexpr float SCRIPT_VERSION = 1.0f;

enum
{
    FILE_StartScript = 1,
    FILE_EndScript = 2,
    FILE_Effector = 3,
    FILE_Version = 4,
};

const SScriptToken kFileTokens[] = {
    {FILE_StartScript, ".StartScript"},
    {FILE_EndScript, ".EndScript"},
    {FILE_Effector, ".Effector"},
    {FILE_Version, "Version"},
    {0, nullptr},
};

void* fAlloc(size_t nSize) { return gHost.mMemory->mfAlloc(static_cast<int>(nSize), "malloc"); }
void fFree(void* p)
{
    if (p)
        gHost.mMemory->mfFree(p);
}

char* fCopyText(const char* szText)
{
    size_t nSize = strlen(szText) + 1;
    char* szCopy = static_cast<char*>(fAlloc(nSize));
    if (szCopy)
        memcpy(szCopy, szText, nSize);
    return szCopy;
}

// szRoot must have room for PATH_SIZE bytes. It starts out empty and its last byte is forced to
// zero, so callers can treat it as a string.
void fEffectorsRoot(char* szRoot)
{
    szRoot[0] = 0;
    gHost.mPaths->mfBuildPath("", gHost.mEffectorsPath, szRoot);
    szRoot[PATH_SIZE - 1] = 0;
}

bool fEndsWithZes(const char* szPath)
{
    size_t n = strlen(szPath);
    // The length test keeps the offset inside the string and turns down a bare ".zes". For "a.zes"
    // the length is 5 and the comparison starts at offset 1.
    return n > 4 && !_stricmp(szPath + n - 4, ".zes");
}

}  // namespace

// The walk's state lives with the caller: *ppText and *pbStarted must be handed back unchanged for
// the next entry. The returned name and body point into the cut text and last only as long as it
// does. Entries lacking either one are passed over.
int fEfNextScriptEntry(char** ppText, bool* pbStarted, char** ppName, char** ppBody, bool* pbReported)
{
    for (;;)
    {
        char* szName = nullptr;
        char* szData = nullptr;
        int nId = fScriptGetObject(ppText, kFileTokens, &szName, &szData);
        if (nId == SCRIPT_END_OF_TEXT)
            return 0;
        // Tested before the start check, so an unknown word ahead of ".StartScript" also marks the
        // walk as reported.
        if (nId == SCRIPT_UNKNOWN_TOKEN && pbReported)
            *pbReported = true;
        // Whatever precedes ".StartScript" is consumed without effect, including effectors and
        // version lines.
        if (!*pbStarted)
        {
            *pbStarted = nId == FILE_StartScript;
            continue;
        }
        if (nId == FILE_EndScript)
            return 0;
        if (nId == FILE_Version)
        {
            float fVersion = fScriptGetFloat(szData);
            if (fVersion != SCRIPT_VERSION)
            {
                // Set even when reports are muted: the index walks muted and still has to learn
                // that this file is unclean.
                if (pbReported)
                    *pbReported = true;
                if (!gScriptReportsMuted)
                    gHost.mConsole->mfLog(LOG_CONTENT, "Effector Script version (%f) must be %f\n",
                                          static_cast<double>(fVersion),
                                          static_cast<double>(SCRIPT_VERSION));
                // Loops that test for > 0 stop here as they do at the end. Entries handed out
                // before the version line have already been used by then; mfListInScript is the
                // caller that tells -1 from 0.
                return -1;
            }
        }
        else if (nId == FILE_Effector && szName && szData)
        {
            *ppName = szName;
            *ppBody = szData;
            return 1;
        }
    }
}

namespace
{
void fFreeNames()
{
    for (char*& szName : gEffectorNames)
    {
        delete[] szName;
        szName = nullptr;
    }
}
}  // namespace

void CEffector::mfLoadAllFiles()
{
    GUARDED_BEGIN
    mfFreeFiles();
    char szRoot[PATH_SIZE];
    fEffectorsRoot(szRoot);
    gHost.mConsole->mfLog(LOG_PROGRESS, "  Load all effectors (scanning directory '%s')...\n",
                          szRoot);
    int n = mfScanDir(szRoot, 0);
    // The index gets the same numbers as the slots of mFileTexts, and mfFindText relies on that
    // match when it mixes indexed and walked files.
    for (int i = 0; i < n; ++i)
        mScriptIndex.mfAddFile(i, mFileTexts[i]);
    mScriptIndex.mfFinish();
    if (n == 0)
        gHost.mConsole->mfLog(LOG_PROGRESS, "Effectors couldn't be found (asume defaults)\n\n");
    else if (n == MAX_EFFECTOR_FILES)
        gHost.mConsole->mfLog(LOG_PROGRESS, "MAX_EFFECTOR_FILES were hit (skipping)\n");
    else
        gHost.mConsole->mfLog(LOG_PROGRESS, "  %d Effector files found.\n\n", n);
    mnNumFiles = n;
    GUARDED_END("CEffector::mfLoadAllFiles")
}

// Fills the tables from slot nCount on and returns the next free slot, descending into a subfolder
// as soon as it is met. szFolder must end with a separator because the pattern is appended
// directly. The order of discovery decides which of two equal effector names wins.
int CEffector::mfScanDir(const char* szFolder, int nCount)
{
    GUARDED_BEGIN
    if (nCount >= MAX_EFFECTOR_FILES)
        return MAX_EFFECTOR_FILES;
    char szPattern[PATH_SIZE];
    if (snprintf(szPattern, sizeof(szPattern), "%s*.*", szFolder) >= PATH_SIZE)
        return nCount;
    ConvertSlashes(szPattern, szPattern, sizeof(szPattern));

    _finddata_t Found;
    intptr_t hFind = _findfirst(szPattern, &Found);
    if (hFind == -1)
        return nCount;
    char szRoot[PATH_SIZE];
    // Names are kept relative to the effectors root, not to szFolder, so each level of the
    // recursion needs the root's length.
    fEffectorsRoot(szRoot);
    size_t nRootLength = strlen(szRoot);
    do
    {
        // Skips "." and "..", which would make the recursion endless, along with other names that
        // start with a dot.
        if (Found.name[0] == '.')
            continue;
        char szPath[PATH_SIZE];
        bool bFolder = (Found.attrib & _A_SUBDIR) != 0;
        if (snprintf(szPath, sizeof(szPath), bFolder ? "%s%s/" : "%s%s", szFolder, Found.name) >=
            PATH_SIZE)
        {
            gHost.mConsole->mfLog(LOG_CONTENT, "Effector path too long '%s%s' (skipping)\n",
                                  szFolder, Found.name);
            continue;
        }
        if (bFolder)
        {
            nCount = mfScanDir(szPath, nCount);
            // Leaves the loop instead of returning, so the search handle is still closed.
            if (nCount >= MAX_EFFECTOR_FILES)
                break;
            continue;
        }
        if (!fEndsWithZes(szPath))
            continue;
        FILE* pFile = fCrtOpen(szPath, "rb");
        if (!pFile)
            continue;
        fseek(pFile, 0, SEEK_END);
        long nSize = ftell(pFile);
        fseek(pFile, 0, SEEK_SET);
        // Empty files take no slot. The upper bound keeps nSize + 1 within the int that fAlloc
        // passes on.
        if (nSize <= 0 || nSize >= 0x7FFFFFFF)
        {
            fclose(pFile);
            continue;
        }
        char* szText = static_cast<char*>(fAlloc(static_cast<size_t>(nSize) + 1));
        if (!szText)
        {
            gHost.mConsole->mfFatal("Can't allocate %d bytes for effector file '%s'\n",
                                    static_cast<int>(nSize) + 1, szPath);
            fclose(pFile);
            continue;
        }
        size_t nRead = fread(szText, 1, static_cast<size_t>(nSize), pFile);
        fclose(pFile);
        // Ends the text at the bytes really read, which may be fewer than nSize.
        szText[nRead] = 0;
        // With the root "Data/FX/" (8 characters), "Data/FX/env/a.zes" is stored as "env/a.zes",
        // the form mfListInFile compares with.
        const char* szRelative = strlen(szPath) >= nRootLength ? szPath + nRootLength : szPath;
        char* szName = fCopyText(szRelative);
        if (!szName)
        {
            fFree(szText);
            continue;
        }
        // Text and name enter the same slot together, and the tables own both until mfFreeFiles.
        mFileTexts[nCount] = szText;
        mFileNames[nCount] = szName;
        if (++nCount == MAX_EFFECTOR_FILES)
            break;
    } while (_findnext(hFind, &Found) == 0);
    _findclose(hFind);
    return nCount;
    GUARDED_END("CEffector::mfScanDir")
}

// Cuts szText and returns a pointer into it, so the caller must copy the body before freeing the
// text.
char* CEffector::mfFindInScript(const char* szName, char* szText)
{
    GUARDED_BEGIN
    bool bStarted = false;
    char* szFound = nullptr;
    char* szBody = nullptr;
    while (fEfNextScriptEntry(&szText, &bStarted, &szFound, &szBody, nullptr) > 0)
        if (!_stricmp(szFound, szName))
            return szBody;
    return nullptr;
    GUARDED_END("CEffector::mfFindInScript")
}

// Returns a new copy that the caller frees, or null. If the index places the name in file 5 and
// only file 2 before it is unclean, just file 2 is walked, and a definition there wins. Without an
// indexed match, each unclean file is walked.
char* CEffector::mfFindText(const char* szName)
{
    GUARDED_BEGIN
    if (mnNumFiles == 0)
    {
        gHost.mConsole->mfLog(LOG_CONTENT, "No Effectors text loaded!\n");
        return nullptr;
    }
    // Files before the indexed definition that the index could not vouch
    // for are walked, in table order, as a lookup always walks them.
    const SEfScriptEntry* pIndexed = mScriptIndex.mfFind(szName);
    const int nBefore = pIndexed ? pIndexed->mnFile : mnNumFiles;
    for (int i = 0; i < nBefore; ++i)
    {
        // A clean file in this range cannot hold the name, or the index would have answered with
        // that lower file.
        if (mScriptIndex.mfIsClean(i))
            continue;
        char* szScratch = fCopyText(mFileTexts[i]);
        if (!szScratch)
            continue;
        char* szBody = mfFindInScript(szName, szScratch);
        char* szCopy = szBody ? fCopyText(szBody) : nullptr;
        fFree(szScratch);
        // A match ends the search even if copying it failed, so a later definition does not take
        // its place.
        if (szBody)
            return szCopy;
    }
    return pIndexed ? fCopyText(pIndexed->mszBody) : nullptr;
    GUARDED_END("CEffector::mfFindText")
}

// With bump mapping on, "water" is looked up as "water_bump" first and as "water" if that gives
// nothing. A name already ending in "_bump" is not extended again.
SEffector* CEffector::mfCompileByName(const char* szName, SEffector* pEffector)
{
    GUARDED_BEGIN
    const char* szPrevious = gScriptFileName;
    gScriptFileName = nullptr;
    char* szBody = nullptr;
    size_t nLength = strlen(szName);
    bool bBump = nLength >= 5 && !_stricmp(szName + nLength - 5, "_bump");
    if (gRenderer && gRenderer->mfIsBumpmap() && !bBump)
    {
        char szBumpName[MAX_EFFECTOR_NAME + 8];
        // A name too long for the buffer skips the bump lookup instead of searching for a
        // truncated one.
        if (snprintf(szBumpName, sizeof(szBumpName), "%s_bump", szName) <
            static_cast<int>(sizeof(szBumpName)))
            szBody = mfFindText(szBumpName);
    }
    if (!szBody)
        szBody = mfFindText(szName);
    if (!szBody)
    {
        gScriptFileName = szPrevious;
        gHost.mConsole->mfLog(LOG_MISSING_EFFECTOR, "WARNING: Effector couldn't be found!\n");
        return nullptr;
    }
    char szHeading[MAX_EFFECTOR_NAME + 32];
    snprintf(szHeading, sizeof(szHeading), "Effector '%s' script error!\n", szName);
    // Points at a local buffer, so each way out below, the exception included, must restore the
    // previous value before this function ends.
    gScriptFileName = szHeading;
    try
    {
        mfCompile(pEffector, szBody);
    }
    catch (...)
    {
        gScriptFileName = szPrevious;
        fFree(szBody);
        throw;
    }
    gScriptFileName = szPrevious;
    // Nothing compiled may keep pointing into the body after this.
    fFree(szBody);
    return pEffector;
    GUARDED_END("CEffector::mfCompileByName")
}

// The result is the shared gEffectorNames table, valid until the next listing or mfFreeFiles.
// Clearing every slot first is what leaves a null after the last name.
char** CEffector::mfListInScript(char* szText)
{
    GUARDED_BEGIN
    fFreeNames();
    bool bStarted = false;
    char* szName = nullptr;
    char* szBody = nullptr;
    int nNames = 0;
    int nResult;
    while ((nResult = fEfNextScriptEntry(&szText, &bStarted, &szName, &szBody, nullptr)) > 0)
    {
        // A full table does not stop the walk: a wrong version further on must still turn the
        // result into null.
        if (nNames == MAX_EFFECTOR_LIST)
            continue;
        size_t nSize = strlen(szName) + 1;
        char* szCopy = new char[nSize];
        if (!szCopy)
            break;
        memcpy(szCopy, szName, nSize);
        gEffectorNames[nNames++] = szCopy;
    }
    if (nResult < 0)
    {
        fFreeNames();
        return nullptr;
    }
    return gEffectorNames;
    GUARDED_END("CEffector::mfListInScript")
}

char** CEffector::mfListInFile(const char* szFile)
{
    GUARDED_BEGIN
    if (!szFile)
        return nullptr;
    for (int i = 0; i < mnNumFiles; ++i)
    {
        if (!mFileNames[i] || _stricmp(mFileNames[i], szFile))
            continue;
        char* szScratch = fCopyText(mFileTexts[i]);
        if (!szScratch)
            return nullptr;
        char** ppList = mfListInScript(szScratch);
        // The listed names are separate copies, so the scratch text can go.
        fFree(szScratch);
        return ppList;
    }
    return nullptr;
    GUARDED_END("CEffector::mfListInFile")
}

void CEffector::mfFreeFiles()
{
    // Goes over all slots, not just mnNumFiles, because that count is set only at the end of a
    // load and a load cut short leaves filled slots beyond it.
    for (int i = 0; i < MAX_EFFECTOR_FILES; ++i)
    {
        fFree(mFileNames[i]);
        fFree(mFileTexts[i]);
        mFileNames[i] = mFileTexts[i] = nullptr;
    }
    mnNumFiles = 0;
    mScriptIndex.mfClear();
    fFreeNames();
}
