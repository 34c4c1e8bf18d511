// The host of every fuzz target: one CHost, made before the first input and
// never destroyed, saved into gHost, so that the common code's allocations go
// through its tracked allocator as in a driver. Its data root is a scratch
// folder of this process, removed at exit.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
//   {
//       CFuzzScope Scope;  // first: checked last
//       ... load the input as the drivers do ...
//       return 0;
//   }
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/CHost.h"
#include "host/HostMalloc.h"

CHost& fFuzzHost();

// Writes the bytes to szName below the data root (folders are made) and
// returns the file's full path.
THostString fFuzzWriteFile(const char* szName, const uint8_t* pData, size_t nSize);

// Aborts unless [p, p + nSize) is one addressable block (or nSize is 0): a
// loader's result shorter than the size it announces is a finding.
void fFuzzTouch(const void* p, size_t nSize);

// One input: the host reset before it (console cleared, fatal reports
// return, variables at their defaults) and its allocator marked; while it
// runs, the allocator refuses blocks above 16 MB, as at exhaustion (more
// than any texture or model needs; fuzzed headers often ask for more). At the end
// the resource-pack cache is emptied; then a block allocated since the mark
// and still live, or an invalid free made since, prints the allocator's
// report and aborts: libFuzzer keeps the input as a finding.
class CFuzzScope
{
public:
    CFuzzScope();
    ~CFuzzScope();
    CFuzzScope(const CFuzzScope&) = delete;
    CFuzzScope& operator=(const CFuzzScope&) = delete;

private:
    uint64_t mnMark;
};
