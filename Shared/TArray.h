// TArray: a plain growable array of trivially copyable records. All memory
// comes from the host allocator with the tag "TArray"; the array has no
// destructor of its own: its owner releases mpData (Free does that).
#pragma once

#include <climits>
#include <cstdint>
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

// The bytes of nCount elements of nElementSize, when that is a size the
// host allocator takes (0 .. INT_MAX); false for a negative count or one
// whose bytes overflow.
inline bool fContainerBytes(int64_t nCount, int nElementSize, int& rnBytes)
{
    const int64_t nBytes = nCount * nElementSize;
    if (nCount < 0 || nElementSize < 0 || nBytes > INT_MAX)
        return false;
    rnBytes = static_cast<int>(nBytes);
    return true;
}

template <class T>
class TArray
{
    static_assert(std::is_trivially_copyable<T>::value, "TArray moves its elements as raw bytes");

public:
    T* mpData;
    int mnUse;
    int mnMax;

    TArray() : mpData(nullptr), mnUse(0), mnMax(0) {}
    // nCount elements; none (null data) when their bytes are no size the
    // host allocator takes or it gives no memory.
    TArray(int nCount, int nElementSize = sizeof(T)) : mpData(nullptr), mnUse(nCount), mnMax(nCount)
    {
        void* p = nullptr;
        int nBytes = 0;
        if (!fContainerBytes(nCount, nElementSize, nBytes) || !fContainerRealloc(p, nBytes))
            mnUse = mnMax = 0;
        mpData = static_cast<T*>(p);
    }

    // Grows the use count by n; past the capacity the capacity becomes
    // n' + n'/4 + 32 (n' the new count). A failed reallocation changes nothing.
    void Grow(int n)
    {
        const int64_t nUse = static_cast<int64_t>(mnUse) + n;
        if (nUse > mnMax)
        {
            const int64_t nMax = nUse + (nUse >> 2) + 32;
            if (nMax > INT_MAX || !mfReallocData(static_cast<int>(nMax)))
                return;
            mnMax = static_cast<int>(nMax);
        }
        mnUse = static_cast<int>(nUse);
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
        int nBytes = 0;
        if (!fContainerBytes(nCount, static_cast<int>(sizeof(T)), nBytes) || !fContainerRealloc(p, nBytes))
            return false;
        mpData = static_cast<T*>(p);
        return true;
    }
};
