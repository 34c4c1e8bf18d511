/*
 * Routes the containers' reallocations and frees through gHost's memory table, which must be set
 * before either runs.
 */
#include "Shared/TArray.h"

#include "Core/HostTable.h"

bool fContainerRealloc(void*& rpData, int nBytes)
{
    void* p = gHost.mMemory->mfRealloc(rpData, nBytes, "TArray");
    if (!p && nBytes > 0)
        return false;
    rpData = p;
    return true;
}

void fContainerFree(void* p)
{
    if (p)
        gHost.mMemory->mfFree(p);
}
