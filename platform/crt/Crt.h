// The few Windows C run-time facts the code relies on, in both builds. The
// win32 build uses the real functions where they exist; elsewhere they are
// ours, with the Windows behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#else
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);

// Buffer sizes of _splitpath's parts, including the NUL.
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

#define _A_NORMAL 0x00
#define _A_SUBDIR 0x10

struct _finddata_t
{
    unsigned attrib;
    time_t time_create;
    time_t time_access;
    time_t time_write;
    unsigned long size;
    char name[_MAX_PATH];
};

// Directory search by pattern: "dir\*" or "dir/*.ext" ('*' and '?' match
// without regard to case, as do the folder names; "*.*" matches every name).
// Names come in case-insensitive order. _findfirst returns a handle, or -1
// when nothing matches (errno ENOENT) or the host gives no memory for the
// names (ENOMEM); _findnext returns 0, or -1 after the last name.
intptr_t _findfirst(const char* szPattern, _finddata_t* pData);
int _findnext(intptr_t hFind, _finddata_t* pData);
int _findclose(intptr_t hFind);

// Splits a path into drive ("C:"), folder (with its last separator), file name
// and extension (from the last '.'); each out buffer may be null and holds at
// most its _MAX_ size.
void _splitpath(const char* szPath, char* szDrive, char* szDir, char* szName, char* szExt);

// The local date as "MM/DD/YY" and time as "HH:MM:SS" into a buffer of 9 bytes.
char* _strdate(char* szDate);
char* _strtime(char* szTime);
#endif

// The Windows C run-time's rand, in both builds so that sequences match:
// seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF. Seed 1 at start.
constexpr int CRT_RAND_MAX = 32767;
int fCrtRand();
void fCrtSrand(unsigned int nSeed);

// fopen of a Windows-style path: backslashes separate, and each component
// matches without regard to case when the file system cares. Plain fopen on
// win32.
FILE* fCrtOpen(const char* szPath, const char* szMode);

// Sets "NAME=value" in the environment; the environment keeps its own copy
// (as Windows' _putenv does), so the text need not outlive the caller.
int fCrtPutEnv(const char* szAssignment);

// Modification time of an open file (seconds since 1970), or -1.
long long fCrtFileTime(FILE* pFile);
