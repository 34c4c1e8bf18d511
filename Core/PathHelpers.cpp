/*
 * Edits NUL-terminated paths in the caller's buffers, without allocating. The copies run from
 * front to back and never write ahead of the character being read, which is what lets source and
 * destination be the same buffer. StripFileExtension only locates the file name and leaves the
 * cutting to StripExtension.
 */
#include "Core/PathHelpers.h"

#include <cstring>

namespace
{
// A '.' that starts an extension: not part of "..", "./" or ".\".
bool fIsExtensionDot(const char* szText)
{
    return szText[0] == '.' && szText[1] != '.' && szText[1] != '/' && szText[1] != '\\';
}
}  // namespace

void ConvertSlashes(char* szDst, const char* szSrc, size_t nDstSize)
{
    if (nDstSize == 0)
        return;
    size_t i = 0;
    for (; szSrc[i] && i + 1 < nDstSize; i++)
        szDst[i] = szSrc[i] == '/' ? '\\' : szSrc[i];
    szDst[i] = 0;
}

void StripExtension(const char* szSrc, char* szDst, size_t nDstSize)
{
    if (nDstSize == 0)
        return;
    size_t i = 0;
    // "../map.ofs" becomes "../map": the two leading dots do not qualify, the third does.
    for (; szSrc[i] && !fIsExtensionDot(szSrc + i) && i + 1 < nDstSize; i++)
        szDst[i] = szSrc[i];
    szDst[i] = 0;
}

void StripFileExtension(const char* szSrc, char* szDst, size_t nDstSize)
{
    if (nDstSize == 0)
        return;
    const char* szFile = szSrc;
    for (const char* p = szSrc; *p; ++p)
        if (*p == '/' || *p == '\\')
            szFile = p + 1;
    size_t nFolder = static_cast<size_t>(szFile - szSrc);
    // Leaves at least one byte, so that StripExtension always has room for the NUL.
    if (nFolder > nDstSize - 1)
        nFolder = nDstSize - 1;
    memmove(szDst, szSrc, nFolder);
    StripExtension(szFile, szDst + nFolder, nDstSize - nFolder);
}

void AddDefaultExtension(char* szPath, const char* szExt, size_t nPathSize)
{
    const char* szLastSlash = strrchr(szPath, '/');
    const char* szComponent = szLastSlash ? szLastSlash + 1 : szPath;
    if (strchr(szComponent, '.'))
        return;
    const size_t nLength = strlen(szPath);
    const size_t nExtLength = strlen(szExt);
    // Equality is refused too, since the NUL needs a byte of its own.
    if (nPathSize != PATH_UNBOUNDED && nLength + nExtLength >= nPathSize)
        return;
    memcpy(szPath + nLength, szExt, nExtLength + 1);
}
