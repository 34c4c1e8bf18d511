// CBArray and its typed front TUArray, the string TString and the hash map
// TMap. Elements are relocated as raw bytes; constructors and destructors run
// only where an operation says so. All memory comes from the host allocator
// (tag "TArray"; the hash buckets "HashMapHash").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "Core/HostNew.h"
#include "Shared/TArray.h"

#define TCOMMON_MODULE "..\\..\\Shared/TCommon"

// Index given back by an add that added nothing.
constexpr int INDEX_NONE = -1;

class CBArray
{
public:
    void* Data = nullptr;
    int ArrayNum = 0;
    int ArrayMax = 0;

    CBArray() = default;
    CBArray(const CBArray&) = delete;
    CBArray& operator=(const CBArray&) = delete;
    ~CBArray();

    // Adds Count uninitialised elements and returns the index of the first;
    // past the capacity it becomes n + 3n/8 + 32 (n the new count). Gives
    // INDEX_NONE and changes nothing on a negative count or use count, or
    // when the host gives no memory.
    int Add(int Count, int ElementSize);
    // Drops every element and reallocates to Slack elements.
    void Empty(int ElementSize, int Slack);
};

template <class T>
class TUArray : public CBArray
{
public:
    TUArray() = default;
    ~TUArray()
    {
        bool bNumValid = HOST_ASSERT_AT(ArrayNum>=0, TCOMMON_MODULE, 729);
        bool bMaxValid = HOST_ASSERT_AT(ArrayMax>=ArrayNum, TCOMMON_MODULE, 730);
        // Elements of a broken count are not known to exist: free only.
        if (bNumValid && bMaxValid)
            Remove(0, ArrayNum);
    }

    int Num() const
    {
        GUARDED_BEGIN
        HOST_ASSERT_AT(ArrayNum>=0, TCOMMON_MODULE, 595);
        HOST_ASSERT_AT(ArrayMax>=ArrayNum, TCOMMON_MODULE, 596);
        return ArrayNum;
        GUARDED_END("TUArray::Num")
    }

    // Address of element i; i == Num() gives the end address. An index
    // outside the array is reported and gives a zeroed scratch element, so
    // nothing outside the array is read or written.
    T* operator()(int i)
    {
        GUARDED_BEGIN
        bool bLow = HOST_ASSERT_AT(i>=0, TCOMMON_MODULE, 736);
        bool bHigh = HOST_ASSERT_AT(i<=ArrayNum, TCOMMON_MODULE, 737);
        HOST_ASSERT_AT(ArrayMax>=ArrayNum, TCOMMON_MODULE, 738);
        if (!bLow || !bHigh || i > ArrayMax)
            return mfScratch();
        return mfAt(i);
        GUARDED_END("TUArray::operator()")
    }
    const T* operator()(int i) const
    {
        GUARDED_BEGIN
        bool bLow = HOST_ASSERT_AT(i>=0, TCOMMON_MODULE, 745);
        bool bHigh = HOST_ASSERT_AT(i<=ArrayNum, TCOMMON_MODULE, 746);
        HOST_ASSERT_AT(ArrayMax>=ArrayNum, TCOMMON_MODULE, 747);
        if (!bLow || !bHigh || i > ArrayMax)
            return mfScratch();
        return mfAt(i);
        GUARDED_END("TUArray::operator()")
    }

    int Add(int n)
    {
        GUARDED_BEGIN
        return CBArray::Add(n, sizeof(T));
        GUARDED_END("TUArray::Add")
    }

    // Appends a copy of Item; returns its index, INDEX_NONE when nothing was added.
    int AddItem(T Item)
    {
        GUARDED_BEGIN
        int i = Add(1);
        if (i != INDEX_NONE)
            ::new (static_cast<void*>(mfAt(i))) T(std::move(Item));
        return i;
        GUARDED_END("TUArray::AddItem")
    }

    // Destroys every element, then keeps room for Slack elements.
    void Empty(int Slack = 0)
    {
        GUARDED_BEGIN
        mfDestroy(0, mfLiveCount());
        CBArray::Empty(sizeof(T), Slack);
        GUARDED_END("TUArray::Empty")
    }

    // Destroys elements Index..Index+Count-1 and closes the gap. A span
    // outside the array is reported and removes nothing.
    void Remove(int Index, int Count)
    {
        if constexpr (std::is_trivially_destructible<T>::value)
        {
            mfRemove(Index, Count);
        }
        else
        {
            GUARDED_BEGIN
            mfRemove(Index, Count);
            GUARDED_END("TUArray::Remove")
        }
    }

private:
    T* mfAt(int i) const
    {
        T* pFirst = static_cast<T*>(Data);
        return i == 0 ? pFirst : pFirst + i;
    }

    static T* mfScratch()
    {
        alignas(T) static unsigned char sSlot[sizeof(T)];
        std::memset(sSlot, 0, sizeof(T));
        return reinterpret_cast<T*>(sSlot);
    }

    // Elements that exist inside the allocation.
    int mfLiveCount() const
    {
        int nLive = ArrayNum < ArrayMax ? ArrayNum : ArrayMax;
        return nLive > 0 ? nLive : 0;
    }

    void mfDestroy(int nFirst, int nCount)
    {
        if constexpr (!std::is_trivially_destructible<T>::value)
        {
            for (int i = nFirst; i < nFirst + nCount; ++i)
                mfAt(i)->~T();
        }
    }

    void mfRemove(int Index, int Count)
    {
        if (Count == 0)
            return;
        if (!HOST_ASSERT(Index >= 0 && Count > 0 && Index <= mfLiveCount() - Count))
            return;
        mfDestroy(Index, Count);
        int nTail = ArrayNum - Index - Count;
        if (nTail > 0)
            std::memmove(static_cast<void*>(mfAt(Index)), static_cast<void*>(mfAt(Index + Count)),
                         nTail * sizeof(T));
        ArrayNum -= Count;
    }
};

// Placement form used as "new (Array) T(...)": appends one slot of nSize
// bytes (the element size) to Array and returns its address for the caller's
// constructor; null (the constructor is skipped) when nothing could be added.
void* operator new(size_t nSize, CBArray& Array);
// Runs when that constructor throws: the slot it was given is dropped.
void operator delete(void* p, CBArray& Array) noexcept;

// A string with its terminating NUL; the empty string holds no elements.
class TString : public TUArray<char>
{
public:
    TString() = default;
    TString(const char* s) { mfInit(s); }
    TString(const TString& t) : TUArray<char>() { mfInit(*t); }
    ~TString() { Empty(0); }

    TString& operator=(const char* s)
    {
        char* pOwn = static_cast<char*>(Data);
        if (s == pOwn)
            return *this;
        int n = fCount(s);
        if (mfOwns(s))
        {
            // The text lies inside this buffer: move it to the front before
            // the buffer shrinks to it.
            std::memmove(pOwn, s, n);
            ArrayNum = n;
            if (fContainerRealloc(Data, n))
                ArrayMax = n;
            return *this;
        }
        if (fContainerRealloc(Data, n))
        {
            ArrayNum = ArrayMax = n;
            if (n)
                std::memcpy(Data, s, n);
        }
        return *this;
    }

    TString& operator=(const TString& t)
    {
        if (&t == this)
            return *this;
        int n = t.Num();
        if (fContainerRealloc(Data, n))
        {
            ArrayNum = ArrayMax = n;
            if (n)
                std::memcpy(Data, *t, n);
        }
        return *this;
    }

    // The text: the shared empty text when the string holds no elements.
    const char* operator*() const { return ArrayNum ? static_cast<const char*>(Data) : mszEmpty; }

private:
    static constexpr char mszEmpty[1] = "";

    // Elements of a text: its length plus the NUL, or 0 for an empty text.
    static int fCount(const char* s) { return s && *s ? static_cast<int>(std::strlen(s)) + 1 : 0; }

    void mfInit(const char* s)
    {
        int n = fCount(s);
        if (!fContainerRealloc(Data, n))
            return;
        ArrayNum = ArrayMax = n;
        if (n)
            std::memcpy(Data, s, n);
    }

    bool mfOwns(const char* s) const
    {
        uintptr_t nText = reinterpret_cast<uintptr_t>(s);
        uintptr_t nFirst = reinterpret_cast<uintptr_t>(Data);
        return Data && nText >= nFirst && nText < nFirst + static_cast<uintptr_t>(mfBytes());
    }
    int mfBytes() const { return ArrayMax > 0 ? ArrayMax : 0; }
};

// An open hash map from a 32-bit key to a 32-bit value. The hash of a key is
// the key itself; each bucket chains its pairs from the newest to the oldest.
template <class TK, class TV>
class TMap
{
    static_assert(sizeof(TK) == 4 && sizeof(TV) == 4, "TMap keys and values are 32-bit");

public:
    struct TPair
    {
        int HashNext;
        TK Key;
        TV Value;
        TPair(TK InKey, TV InValue) : HashNext(-1), Key(InKey), Value(InValue) {}
    };

    TUArray<TPair> Pairs;
    int* Hash = nullptr;
    int HashCount = 8;

    TMap()
    {
        GUARDED_BEGIN
        Rehash();
        GUARDED_END("TMap::TMap")
    }
    TMap(const TMap&) = delete;
    TMap& operator=(const TMap&) = delete;
    ~TMap() noexcept(false)
    {
        GUARDED_BEGIN
        delete[] Hash;
        Hash = nullptr;
        HashCount = 0;
        GUARDED_END("TMap::~TMap")
    }

    // Appends a pair without looking for the key; returns the stored value
    // (null when the pair array could not grow).
    TV* Add(TK Key, TV Value)
    {
        GUARDED_BEGIN
        TPair* pPair = new (Pairs) TPair(Key, Value);
        if (!pPair)
            return nullptr;
        if (Hash)
        {
            int& rHead = Hash[mfBucket(Key, HashCount)];
            pPair->HashNext = rHead;
            rHead = Pairs.Num() - 1;
        }
        if (!Hash)
            mfRebuild(HashCount);
        else if (Pairs.Num() > 2 * HashCount + 8)
            mfRebuild(2 * HashCount);
        return &pPair->Value;
        GUARDED_END("TMap::Add")
    }

    // Gives the first pair of the key the new value, or adds one.
    TV* Set(TK Key, TV Value)
    {
        GUARDED_BEGIN
        int i = mfFind(Key);
        if (i == -1)
            return Add(Key, Value);
        TPair* pPair = Pairs(i);
        pPair->Value = Value;
        return &pPair->Value;
        GUARDED_END("TMap::Set")
    }

    // The value of the first pair of the key; 0 when there is none.
    TV FindRef(TK Key) const
    {
        GUARDED_BEGIN
        int i = mfFind(Key);
        return i == -1 ? TV() : Pairs(i)->Value;
        GUARDED_END("TMap::FindRef")
    }

    void Empty()
    {
        GUARDED_BEGIN
        HOST_ASSERT_AT(!(HashCount&(HashCount-1)), TCOMMON_MODULE, 1232);
        Pairs.Empty(0);
        mfRebuild(8);
        GUARDED_END("TMap::Empty")
    }

    void Rehash()
    {
        GUARDED_BEGIN
        HOST_ASSERT_AT(!(HashCount&(HashCount-1)), TCOMMON_MODULE, 1163);
        HOST_ASSERT_AT(HashCount>=8, TCOMMON_MODULE, 1164);
        // Any count of at least one keeps every bucket index inside the array.
        if (HashCount >= 1)
            mfRebuild(HashCount);
        GUARDED_END("TMap::Rehash")
    }

private:
    static int mfBucket(TK Key, int nCount)
    {
        uint32_t nBits;
        std::memcpy(&nBits, &Key, sizeof(nBits));
        return static_cast<int>(nBits & static_cast<uint32_t>(nCount - 1));
    }

    // Index of the first pair of the key in its chain, or -1.
    int mfFind(TK Key) const
    {
        if (!Hash)
            return -1;
        int i = Hash[mfBucket(Key, HashCount)];
        while (i != -1)
        {
            const TPair* pPair = Pairs(i);
            if (pPair->Key == Key)
                break;
            i = pPair->HashNext;
        }
        return i;
    }

    // Links every pair into nCount fresh buckets, lowest index first. When the
    // host gives no bucket array the pairs are linked again into the old one.
    void mfRebuild(int nCount)
    {
        int* pHeads = static_cast<int*>(operator new(sizeof(int) * nCount, "HashMapHash"));
        if (!pHeads)
        {
            if (!Hash)
                return;
            pHeads = Hash;
            nCount = HashCount;
        }
        for (int b = 0; b < nCount; ++b)
            pHeads[b] = -1;
        int nPairs = Pairs.Num();
        for (int i = 0; i < nPairs; ++i)
        {
            TPair* pPair = Pairs(i);
            int& rHead = pHeads[mfBucket(pPair->Key, nCount)];
            pPair->HashNext = rHead;
            rHead = i;
        }
        if (pHeads != Hash)
            delete[] Hash;
        Hash = pHeads;
        HashCount = nCount;
    }
};
