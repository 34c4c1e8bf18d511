/*
 * Rebuilds a path one component at a time, checking what has been built so far against the disk.
 * fCrtResolvePath appends each name as written and, when lstat finds nothing there, lets
 * fFindNoCase scan the parent folder for a spelling that differs in case. fAppend does the bounds
 * checks and keeps the text terminated. After the first component without a match, the rest is
 * appended without touching the disk.
 */
#ifndef _WIN32
#include "platform/crt/CrtPathResolve.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/crt/Crt.h"

namespace
{
bool fIsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool fAppend(char* szOut, size_t nOutSize, size_t* pnLength, const char* pText, size_t nText)
{
    // The >= keeps one byte for the terminator: with nOutSize 4, three characters fit and a fourth
    // is refused.
    if (*pnLength + nText >= nOutSize)
        return false;
    memcpy(szOut + *pnLength, pText, nText);
    *pnLength += nText;
    szOut[*pnLength] = 0;
    return true;
}

bool fIsDotComponent(const char* pName, size_t nName)
{
    return (nName == 1 && pName[0] == '.') || (nName == 2 && pName[0] == '.' && pName[1] == '.');
}

// Finds in szFolder (or the current folder for "") the entry that equals
// pName[0..nName) without regard to case; the first such name in byte order.
bool fFindNoCase(const char* szFolder, const char* pName, size_t nName, char* szFound, size_t nFoundSize)
{
    DIR* pDir = opendir(*szFolder ? szFolder : ".");
    if (!pDir)
        return false;
    bool bFound = false;
    while (const dirent* pEntry = readdir(pDir))
    {
        const char* szEntry = pEntry->d_name;
        if (strlen(szEntry) != nName || _strnicmp(szEntry, pName, nName) != 0 || nName >= nFoundSize)
            continue;
        // readdir promises no order, so the smallest name is kept: of README and ReadMe, README
        // wins.
        if (!bFound || strcmp(szEntry, szFound) < 0)
            memcpy(szFound, szEntry, nName + 1);
        bFound = true;
    }
    closedir(pDir);
    return bFound;
}
}  // namespace

bool fCrtResolvePath(const char* szPath, char* szOut, size_t nOutSize)
{
    if (nOutSize == 0)
        return false;
    size_t nLength = 0;
    szOut[0] = 0;
    if (fIsSeparator(*szPath) && !fAppend(szOut, nOutSize, &nLength, "/", 1))
        return false;

    bool bMatching = true;
    const char* p = szPath;
    while (*p)
    {
        while (fIsSeparator(*p))
            p++;
        if (!*p)
            break;
        const char* pName = p;
        while (*p && !fIsSeparator(*p))
            p++;
        const size_t nName = static_cast<size_t>(p - pName);
        if (nLength > 0 && szOut[nLength - 1] != '/' && !fAppend(szOut, nOutSize, &nLength, "/", 1))
            return false;

        const size_t nFolderLength = nLength;
        if (!fAppend(szOut, nOutSize, &nLength, pName, nName))
            return false;
        struct stat Info;
        if (!bMatching || fIsDotComponent(pName, nName) || lstat(szOut, &Info) == 0)
            continue;

        // No entry of that exact name: look for one that differs only in case.
        char szFound[256];
        // Cutting the text at the component's start leaves the parent folder in szOut; the found
        // name has the same length, so it can overwrite the original in place.
        szOut[nFolderLength] = 0;
        bMatching = fFindNoCase(szOut, pName, nName, szFound, sizeof(szFound));
        memcpy(szOut + nFolderLength, bMatching ? szFound : pName, nName);
        szOut[nLength] = 0;
    }
    return true;
}
#endif
