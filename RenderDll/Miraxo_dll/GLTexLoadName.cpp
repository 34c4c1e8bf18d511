/*
 * Turns a texture name into the pack file to open and the entry to look up in it. One splitter
 * cuts the name first and builds the full path from the pack name; the other builds the full path
 * first and cuts that. Both work in local buffers of fixed size and give up when a name or path
 * would not fit, in which case the caller's SGLLoadName may be partly filled and must not be used.
 */
#include "RenderDll/Miraxo_dll/GLTexLoadName.h"

#include <cstring>

#include "Core/HostTable.h"
#include "Core/PathHelpers.h"

namespace
{
constexpr char PACK_EXTENSION[] = ".ztx";

bool fIsSeparator(char c) { return c == '/' || c == '\\'; }

const char* fLastSeparator(const char* sz)
{
    const char* pLast = nullptr;
    for (const char* p = sz; *p; ++p)
        if (fIsSeparator(*p))
            pLast = p;
    return pLast;
}

// Copies the first n characters of szSrc and the pack extension; false when it would not fit.
bool fPackName(char* szDst, const char* szSrc, size_t n)
{
    // sizeof counts the terminator, so ".ztx" takes 5 bytes and n may be at most 251 in a buffer
    // of 256.
    if (n + sizeof(PACK_EXTENSION) > GL_PACK_PATH_SIZE)
        return false;
    std::memcpy(szDst, szSrc, n);
    std::memcpy(szDst + n, PACK_EXTENSION, sizeof(PACK_EXTENSION));
    return true;
}
}  // namespace

bool fGLSplitLoadName(const char* szName, SGLLoadName& Name)
{
    if (std::strlen(szName) >= GL_PACK_PATH_SIZE)
        return false;
    char szBase[GL_PACK_PATH_SIZE];
    StripExtension(szName, szBase, sizeof(szBase));
    const char* pLast = fLastSeparator(szBase);
    std::strcpy(Name.mszEntry, pLast ? pLast + 1 : szBase);
    // The pack fields are left alone here, so the caller must pass a fresh SGLLoadName: its empty
    // mszPackFile is what tells GL_LoadTexture there is no pack.
    if (!pLast)
        return true;
    char szJoined[GL_PACK_PATH_SIZE];
    size_t n = 0;
    // Separators are dropped, not replaced: "maps/T00/notex" gives the pack file "mapsT00.ztx" and
    // the entry "notex".
    for (const char* p = szBase; p < pLast; ++p)
        if (!fIsSeparator(*p))
            szJoined[n++] = *p;
    if (!fPackName(Name.mszPackFile, szJoined, n))
        return false;
    char szSlashes[GL_PACK_PATH_SIZE];
    ConvertSlashes(szSlashes, Name.mszPackFile, sizeof(szSlashes));
    char szPath[GL_PACK_PATH_SIZE * 4] = {};
    gHost.mPaths->mfBuildPath(szSlashes, gHost.mTexturesPath, szPath);
    if (std::strlen(szPath) >= GL_PACK_PATH_SIZE)
        return false;
    std::strcpy(Name.mszPackPath, szPath);
    return true;
}

bool fGLSplitProcName(const char* szName, SGLLoadName& Name)
{
    if (std::strlen(szName) >= GL_PACK_PATH_SIZE)
        return false;
    char szPath[GL_PACK_PATH_SIZE * 4] = {};
    gHost.mPaths->mfBuildPath(szName, gHost.mTexturesPath, szPath);
    if (std::strlen(szPath) >= GL_PACK_PATH_SIZE)
        return false;
    StripFileExtension(szPath, szPath);
    const char* pLast = fLastSeparator(szPath);
    if (!pLast)
        return false;
    ConvertSlashes(Name.mszEntry, pLast + 1, sizeof(Name.mszEntry));
    char szPack[GL_PACK_PATH_SIZE];
    if (!fPackName(szPack, szPath, static_cast<size_t>(pLast - szPath)))
        return false;
    ConvertSlashes(Name.mszPackPath, szPack, sizeof(Name.mszPackPath));
    // ConvertSlashes has run on the path by now, so only a backslash is searched for.
    const char* pFile = std::strrchr(Name.mszPackPath, '\\');
    if (!pFile)
        return false;
    std::strcpy(Name.mszPackFile, pFile + 1);
    return true;
}
