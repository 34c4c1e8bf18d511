/*
 * Splits a path by position into drive, folder, name and extension, which joined again give the
 * input unless a part was cut to its size limit; null outputs are skipped.
 */
#ifndef _WIN32
#include "platform/crt/Crt.h"

namespace
{
// Copies pText[0..nText) into szOut (when given), cut to nOutSize - 1 bytes.
void fCopyPart(char* szOut, size_t nOutSize, const char* pText, size_t nText)
{
    if (!szOut)
        return;
    const size_t nCopy = nText < nOutSize ? nText : nOutSize - 1;
    memcpy(szOut, pText, nCopy);
    szOut[nCopy] = 0;
}
}  // namespace

void _splitpath(const char* szPath, char* szDrive, char* szDir, char* szName, char* szExt)
{
    const char* p = szPath;
    const size_t nDrive = (p[0] && p[1] == ':') ? 2 : 0;
    fCopyPart(szDrive, _MAX_DRIVE, p, nDrive);
    p += nDrive;

    const char* pFile = p;
    for (const char* q = p; *q; q++)
    {
        if (*q == '/' || *q == '\\')
            pFile = q + 1;
    }
    fCopyPart(szDir, _MAX_DIR, p, static_cast<size_t>(pFile - p));

    // Searching from pFile keeps dots in folder names out: a.b/c has no extension, and x.tar.gz
    // splits into x.tar and .gz.
    const char* pDot = strrchr(pFile, '.');
    const char* pEnd = pFile + strlen(pFile);
    const char* pExt = pDot ? pDot : pEnd;
    fCopyPart(szName, _MAX_FNAME, pFile, static_cast<size_t>(pExt - pFile));
    fCopyPart(szExt, _MAX_EXT, pExt, static_cast<size_t>(pEnd - pExt));
}
#endif
