// What the world's loaders share: zero-filled record arrays and blocks, and
// the light shift of stored colours.
#pragma once

#include <cstring>

#include "Core/HostTable.h"
#include "Shared/TArray.h"

// Reports that a block of the world could not be allocated; gives false.
bool fWorldNoMemory(const char* szWhat, const char* szModel);

// rArray becomes nCount zero-filled records (none for a count of 0); false
// after a failed allocation (reported).
template <class T>
bool fWorldAllocArray(TArray<T>& rArray, int nCount, const char* szModel)
{
    rArray.Free();
    rArray = TArray<T>();
    if (nCount <= 0)
        return true;
    TArray<T> New(nCount);
    if (!New.mpData)
        return fWorldNoMemory("TArray", szModel);
    std::memset(static_cast<void*>(New.mpData), 0, static_cast<size_t>(nCount) * sizeof(T));
    rArray = New;
    return true;
}

// A "malloc" block of nBytes, zero-filled unless the caller writes all of
// it; null after a failed allocation (reported).
uint8_t* fWorldAllocBlock(int nBytes, const char* szModel, bool bZeroFill = true);

// The left shift of stored light colours: r_MapOverbrightBits minus the
// overbright bits the renderer uses.
int fWorldLightShift();
