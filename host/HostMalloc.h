// Containers for the host's own bookkeeping. They allocate from the C heap
// directly, so that nothing the host keeps shows in its tracked allocator
// (test programs route global new through that allocator).
#pragma once

#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

template <class T>
struct THostMalloc
{
    using value_type = T;
    THostMalloc() = default;
    template <class U>
    THostMalloc(const THostMalloc<U>&) noexcept {}
    T* allocate(size_t n)
    {
        void* p = std::malloc(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U>
    bool operator==(const THostMalloc<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const THostMalloc<U>&) const noexcept { return false; }
};

template <class T>
using THostVector = std::vector<T, THostMalloc<T>>;
using THostString = std::basic_string<char, std::char_traits<char>, THostMalloc<char>>;
template <class K, class V, class Less = std::less<K>>
using THostMap = std::map<K, V, Less, THostMalloc<std::pair<const K, V>>>;

// One object on the C heap, for the same reason.
template <class T, class... TArgs>
T* fHostMallocNew(TArgs&&... Args)
{
    void* p = std::malloc(sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return new (p) T(std::forward<TArgs>(Args)...);
}

template <class T>
void fHostMallocDelete(T* p)
{
    if (!p)
        return;
    p->~T();
    std::free(p);
}
