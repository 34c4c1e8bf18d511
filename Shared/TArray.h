// TArray: a plain growable array of trivially copyable records. All memory
// comes from the host allocator with the tag "TArray"; the array has no
// destructor of its own: its owner releases mpData (Free does that).
#pragma once

#include <cstring>
#include <type_traits>

#include "Core/Fatal.h"

#define TARRAY_MODULE "..\\..\\Shared/TArray"

// Reallocates rpData to nBytes through the host allocator (tag "TArray").
// A null result for a non-zero size leaves rpData untouched and gives false;
// for size 0 whatever the host returns is kept.
bool fContainerRealloc(void*& rpData, int nBytes);
// Releases p through the host allocator (null is ignored).
void fContainerFree(void* p);

template <class T>
class TArray
{
    static_assert(std::is_trivially_copyable<T>::value, "TArray moves its elements as raw bytes");

public:
    T* mpData;
    int mnUse;
    int mnMax;

    TArray() : mpData(nullptr), mnUse(0), mnMax(0) {}
    TArray(int nCount, int nElementSize = sizeof(T)) : mpData(nullptr), mnUse(nCount), mnMax(nCount)
    {
        void* p = nullptr;
        if (!fContainerRealloc(p, nCount * nElementSize))
            mnUse = mnMax = 0;
        mpData = static_cast<T*>(p);
    }

    // Grows the use count by n; past the capacity the capacity becomes
    // n' + n'/4 + 32 (n' the new count). A failed reallocation changes nothing.
    void Grow(int n)
    {
        int nUse = mnUse + n;
        if (nUse > mnMax)
        {
            int nMax = nUse + (nUse >> 2) + 32;
            if (!mfReallocData(nMax))
                return;
            mnMax = nMax;
        }
        mnUse = nUse;
    }

    // Appends a copy of Elem; null when the array could not grow.
    T* AddElem(T Elem)
    {
        int nOld = mnUse;
        Grow(1);
        if (mnUse == nOld)
            return nullptr;
        T* pSlot = mpData + nOld;
        std::memcpy(static_cast<void*>(pSlot), &Elem, sizeof(T));
        return pSlot;
    }

    // Reallocates to mnMax elements (the caller sets mnMax first). When the
    // host gives no memory the old block stays and the capacity falls back to
    // the use count, which that block holds.
    void Realloc()
    {
        if (!mfReallocData(mnMax))
            mnMax = mnUse;
    }

    // Trims the capacity to the use count; an empty array keeps its memory.
    void Shrink()
    {
        if (mnUse <= 0)
            return;
        HOST_ASSERT_AT(mnMax>=mnUse, TARRAY_MODULE, 48);
        if (mnMax != mnUse && mfReallocData(mnUse))
            mnMax = mnUse;
    }

    // Releases the elements; the array is empty afterwards.
    void Free()
    {
        fContainerFree(mpData);
        mpData = nullptr;
        mnUse = mnMax = 0;
    }

private:
    bool mfReallocData(int nCount)
    {
        void* p = mpData;
        if (!fContainerRealloc(p, nCount * static_cast<int>(sizeof(T))))
            return false;
        mpData = static_cast<T*>(p);
        return true;
    }
};
