// _findfirst/_findnext over POSIX directories, with the Windows matching rules.
#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/crt/Crt.h"
#include "platform/crt/CrtPathResolve.h"

namespace
{
// What a search handle points to: a sorted snapshot of the matching names, taken when the search
// starts. It owns mpEntries, of which mnCount are filled, and mnNext is the next one to hand out.
// Files made or deleted later do not change a running search.
struct SFindState
{
    _finddata_t* mpEntries;
    int mnCount;
    int mnCapacity;
    int mnNext;
};

// Folds A to Z only, whatever the locale; other bytes, such as those of UTF-8 names, must match
// exactly.
char fLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' matches any run of bytes, '?' any one byte, the rest without regard to case.
bool fWildcardMatch(const char* szPattern, const char* szName)
{
    // Where to resume after a mismatch: the pattern just behind the last '*' and the name position
    // that '*' has reached. Only the last '*' needs remembering, because an earlier one can stay
    // at its shortest match.
    const char* pStarPattern = nullptr;
    const char* pStarName = nullptr;
    while (*szName)
    {
        if (*szPattern == '*')
        {
            pStarPattern = ++szPattern;
            pStarName = szName;
        }
        else if (*szPattern == '?' || (*szPattern && fLowerAscii(*szPattern) == fLowerAscii(*szName)))
        {
            szPattern++;
            szName++;
        }
        else if (pStarPattern)
        {
            // The '*' takes one more byte and the rest is tried again. With "*.txt" on "a.b.txt"
            // the first dot matches, 't' fails against 'b', and later retries reach the second dot
            // and succeed.
            szPattern = pStarPattern;
            szName = ++pStarName;
        }
        else
        {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing.
    while (*szPattern == '*')
        szPattern++;
    return !*szPattern;
}

// As Windows: a pattern ending in ".*" also matches a name without a dot, so
// "*.*" matches every name.
bool fFindMatch(const char* szPattern, const char* szName)
{
    if (fWildcardMatch(szPattern, szName))
        return true;
    const size_t nPattern = strlen(szPattern);
    // Only a name without a dot gets the second try, with ".*" cut off: "read*.*" then finds
    // "readme" through "read*".
    if (nPattern < 2 || strcmp(szPattern + nPattern - 2, ".*") != 0 || strchr(szName, '.'))
        return false;
    char szStem[_MAX_PATH];
    if (nPattern - 2 >= sizeof(szStem))
        return false;
    memcpy(szStem, szPattern, nPattern - 2);
    szStem[nPattern - 2] = 0;
    return fWildcardMatch(szStem, szName);
}

bool fNameBefore(const _finddata_t& A, const _finddata_t& B)
{
    // Names that differ only in case tie in _stricmp; strcmp then puts README before Readme, so
    // the order does not depend on the folder's.
    const int nOrder = _stricmp(A.name, B.name);
    return nOrder != 0 ? nOrder < 0 : strcmp(A.name, B.name) < 0;
}

bool fGrow(SFindState* pState)
{
    // Capacity goes 16, 32, 64 and so on. On the first call there is no old array and the copy
    // below moves nothing.
    const int nCapacity = pState->mnCapacity ? pState->mnCapacity * 2 : 16;
    _finddata_t* pEntries = new _finddata_t[nCapacity];
    if (!pEntries)
        return false;
    std::copy(pState->mpEntries, pState->mpEntries + pState->mnCount, pEntries);
    delete[] pState->mpEntries;
    pState->mpEntries = pEntries;
    pState->mnCapacity = nCapacity;
    return true;
}

void fFreeState(SFindState* pState)
{
    delete[] pState->mpEntries;
    delete pState;
}

// False means only that memory ran out, which ends the search. A name that is passed over returns
// true, so the search goes on.
bool fAddEntry(SFindState* pState, const char* szFolder, const char* szName)
{
    const size_t nName = strlen(szName);
    char szFull[PATH_MAX];
    struct stat Info;
    // The name must fit Entry.name with its NUL, so 259 bytes is the longest. stat follows links:
    // a link to a folder counts as a folder, and one with no target is passed over.
    if (nName >= _MAX_PATH || snprintf(szFull, sizeof(szFull), "%s/%s", szFolder, szName) >= static_cast<int>(sizeof(szFull)) ||
        stat(szFull, &Info) != 0)
        return true;  // not a name a Windows search could report
    if (pState->mnCount == pState->mnCapacity && !fGrow(pState))
        return false;
    _finddata_t& Entry = pState->mpEntries[pState->mnCount++];
    Entry.attrib = S_ISDIR(Info.st_mode) ? _A_SUBDIR : _A_NORMAL;
    Entry.time_create = Info.st_ctime;
    Entry.time_access = Info.st_atime;
    Entry.time_write = Info.st_mtime;
    Entry.size = S_ISDIR(Info.st_mode) ? 0 : static_cast<unsigned long>(Info.st_size);
    memcpy(Entry.name, szName, nName + 1);
    return true;
}

// Splits "folder\pattern" into the resolved folder ("." for none) and the
// name pattern.
bool fSplitPattern(const char* szPattern, char* szFolder, size_t nFolderSize, const char** pszName)
{
    // Ends up behind the last separator of either kind: "Data\*.tga" splits into "Data\" and
    // "*.tga".
    const char* pName = szPattern;
    for (const char* p = szPattern; *p; p++)
    {
        if (*p == '/' || *p == '\\')
            pName = p + 1;
    }
    *pszName = pName;
    if (pName == szPattern)
    {
        snprintf(szFolder, nFolderSize, ".");
        return true;
    }
    char szWritten[PATH_MAX];
    const size_t nFolder = static_cast<size_t>(pName - szPattern);
    if (nFolder >= sizeof(szWritten))
        return false;
    memcpy(szWritten, szPattern, nFolder);
    szWritten[nFolder] = 0;
    if (!fCrtResolvePath(szWritten, szFolder, nFolderSize))
        return false;
    // An empty resolved folder is taken as the root; left empty, opendir would fail on it.
    if (!*szFolder)
        snprintf(szFolder, nFolderSize, "/");
    return true;
}

// Collects the matching names of the folder, sorted; null with errno
// ENOENT when none matches, ENOMEM when the host gives no memory for them.
SFindState* fCollect(const char* szFolder, const char* szNamePattern)
{
    errno = ENOENT;
    DIR* pDir = opendir(szFolder);
    if (!pDir)
        return nullptr;
    SFindState* pState = new SFindState{nullptr, 0, 0, 0};
    bool bOk = pState != nullptr;
    while (bOk)
    {
        const dirent* pEntry = readdir(pDir);
        if (!pEntry)
            break;
        if (fFindMatch(szNamePattern, pEntry->d_name))
            bOk = fAddEntry(pState, szFolder, pEntry->d_name);
    }
    closedir(pDir);
    if (!bOk || pState->mnCount == 0)
    {
        if (pState)
            fFreeState(pState);
        // Set after closedir and the frees, since those calls may change errno.
        errno = bOk ? ENOENT : ENOMEM;
        return nullptr;
    }
    std::sort(pState->mpEntries, pState->mpEntries + pState->mnCount, fNameBefore);
    return pState;
}

SFindState* fStateOf(intptr_t hFind)
{
    // The handle is the state's address. 0 and -1 are refused, so the result of a failed
    // _findfirst can be passed on and gives EINVAL. Any other value must come from _findfirst and
    // not have been closed yet.
    return (hFind == 0 || hFind == -1) ? nullptr : reinterpret_cast<SFindState*>(hFind);
}
}  // namespace

intptr_t _findfirst(const char* szPattern, _finddata_t* pData)
{
    char szFolder[PATH_MAX];
    const char* szNamePattern;
    SFindState* pState = nullptr;
    errno = ENOENT;
    if (fSplitPattern(szPattern, szFolder, sizeof(szFolder), &szNamePattern))
        pState = fCollect(szFolder, szNamePattern);
    // fCollect returns null rather than an empty state, so a first entry exists below.
    if (!pState)
        return -1;
    *pData = pState->mpEntries[pState->mnNext++];
    // The caller now holds the state and must give it back through _findclose, even after the last
    // name.
    return reinterpret_cast<intptr_t>(pState);
}

int _findnext(intptr_t hFind, _finddata_t* pData)
{
    SFindState* pState = fStateOf(hFind);
    if (!pState)
    {
        errno = EINVAL;
        return -1;
    }
    // The end leaves the state alive: further calls keep returning -1 until it is closed.
    if (pState->mnNext >= pState->mnCount)
    {
        errno = ENOENT;
        return -1;
    }
    *pData = pState->mpEntries[pState->mnNext++];
    return 0;
}

int _findclose(intptr_t hFind)
{
    SFindState* pState = fStateOf(hFind);
    if (!pState)
    {
        errno = EINVAL;
        return -1;
    }
    fFreeState(pState);
    return 0;
}
#endif
