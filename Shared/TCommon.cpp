/*
 * Untyped storage beneath TUArray: growth, emptying and placement new work on raw bytes from an
 * element size the caller passes, which must stay the same for one array.
 */
#include "Shared/TCommon.h"

#include "Core/Guard.h"

int CBArray::Add(int Count, int ElementSize)
{
    GUARDED_BEGIN
    bool bCountValid = HOST_ASSERT_AT(Count>=0, TCOMMON_MODULE, 621);
    bool bNumValid = HOST_ASSERT_AT(ArrayNum>=0, TCOMMON_MODULE, 622);
    // A count above the capacity is still covered by the growth below.
    HOST_ASSERT_AT(ArrayMax>=ArrayNum, TCOMMON_MODULE, 623);
    if (!bCountValid || !bNumValid)
        return INDEX_NONE;
    int nIndex = ArrayNum;
    int nNum = ArrayNum + Count;
    if (nNum > ArrayMax)
    {
        // Integer division: a new count of 40 gives 40 + 15 + 32 = 87 elements.
        int nMax = nNum + (3 * nNum) / 8 + 32;
        if (!fContainerRealloc(Data, nMax * ElementSize))
            return INDEX_NONE;
        ArrayMax = nMax;
    }
    ArrayNum = nNum;
    return nIndex;
    GUARDED_END("CBArray::Add")
}

void CBArray::Empty(int ElementSize, int Slack)
{
    GUARDED_BEGIN
    ArrayNum = 0;
    if (fContainerRealloc(Data, ElementSize * Slack))
        ArrayMax = Slack;
    GUARDED_END("CBArray::Empty")
}

CBArray::~CBArray()
{
    // A derived TUArray has already destroyed its elements by now, so just the raw block is left.
    fContainerFree(Data);
    Data = nullptr;
    ArrayMax = 0;
    ArrayNum = 0;
}

void* operator new(size_t nSize, CBArray& Array)
{
    GUARDED_BEGIN
    int nElementSize = static_cast<int>(nSize);
    int i = Array.Add(1, nElementSize);
    if (i == INDEX_NONE)
        return nullptr;
    return static_cast<char*>(Array.Data) + i * nElementSize;
    GUARDED_END("TUArray::operator new")
}

void operator delete(void* p, CBArray& Array) noexcept
{
    // Takes back the count alone; the block keeps whatever growth Add made for the slot.
    if (Array.ArrayNum > 0)
        --Array.ArrayNum;
}
