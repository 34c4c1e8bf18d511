// Containers of the linux32 stand-in. The stand-in is the platform, not the
// driver: its own bookkeeping lives on the C heap, out of sight of the host
// allocator's leak checks.
#pragma once

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

template <class T>
struct TStandinAllocator
{
    typedef T value_type;

    TStandinAllocator() = default;
    template <class U>
    TStandinAllocator(const TStandinAllocator<U>&)
    {
    }

    T* allocate(std::size_t n)
    {
        std::size_t nBytes = n * sizeof(T);
        void* p = std::malloc(nBytes ? nBytes : 1);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { std::free(p); }

    template <class U>
    bool operator==(const TStandinAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const TStandinAllocator<U>&) const
    {
        return false;
    }
};

template <class T>
using TStandinVector = std::vector<T, TStandinAllocator<T>>;
using CStandinString = std::basic_string<char, std::char_traits<char>, TStandinAllocator<char>>;
