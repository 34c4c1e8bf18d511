// Resolution of Windows-style paths on a case-sensitive file system.
#pragma once

#include <cstddef>

// Writes szPath with '/' for every backslash and each component replaced by
// the existing entry that matches it without regard to case (an exact match
// first, else the first such name in byte order). Components from the first
// one without any match on are kept as written. False when szOut is too small.
bool fCrtResolvePath(const char* szPath, char* szOut, size_t nOutSize);
