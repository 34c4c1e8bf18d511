#include "Shared/TArray.h"

#include "Core/HostTable.h"

namespace
{
unsigned gnRefusedGrowths = 0;  // since the library was loaded
}  // namespace

bool fContainerTrim(void*& rpData, int nBytes)
{
    void* p = gHost.mMemory->mfRealloc(rpData, nBytes, "TArray");
    if (!p && nBytes > 0)
        return false;
    rpData = p;
    return true;
}

bool fContainerRealloc(void*& rpData, int nBytes) { return fContainerTrim(rpData, nBytes) || fContainerRefused(); }

bool fContainerRefused()
{
    ++gnRefusedGrowths;
    return false;
}

CGrowthWatch::CGrowthWatch() : mnRefusedAtStart(gnRefusedGrowths) {}

bool CGrowthWatch::mfFailed() const { return gnRefusedGrowths != mnRefusedAtStart; }

void fContainerFree(void* p)
{
    if (p)
        gHost.mMemory->mfFree(p);
}
