// File access shared by the resource packs and the ZIP data pack.
#pragma once

#include <cstdio>

#include "platform/crt/Crt.h"

// Longest path, with its NUL, that the pack readers build.
constexpr int PACK_PATH_SIZE = 1024;

// Opens a pack file by a Windows-style path.
inline FILE* fPackOpen(const char* szPath, const char* szMode) { return fCrtOpen(szPath, szMode); }

// Size of an open file in bytes (the position is left at its end), or 0.
inline long fPackFileSize(FILE* pFile)
{
    if (std::fseek(pFile, 0, SEEK_END) != 0)
        return 0;
    long nSize = std::ftell(pFile);
    return nSize > 0 ? nSize : 0;
}
