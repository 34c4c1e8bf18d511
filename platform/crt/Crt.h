// The few Windows C run-time facts the code relies on, in both builds.
#pragma once

#include <cstring>

#ifdef _WIN32
#include <string.h>
#else
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
#endif
