// Text helpers of the linux32 stand-in.
#pragma once

#include <strings.h>

#include "StandinAlloc.h"

inline bool fStandinSameText(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A Windows library name as the stand-in compares it: no folder, lower case,
// no ".dll".
CStandinString fStandinModuleKey(const char* szName);
