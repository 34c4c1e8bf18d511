/*
 * Maps the Windows case-insensitive comparisons onto their POSIX counterparts, strcasecmp and
 * strncasecmp.
 */
#include "platform/crt/Crt.h"

#ifndef _WIN32
#include <strings.h>

int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
int _strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
#endif
