// Global allocation operators of the driver: every byte comes from the host
// allocator. Linked into the drivers and the test programs, never the host.
// Size 0 gives null without a host call; the build uses -fcheck-new so a
// new-expression that gets null skips the constructor and yields null.
#include <cstddef>
#include <new>

#include "Core/Guard.h"
#include "Core/HostTable.h"

namespace
{
void* fHostNew(size_t nSize, const char* szTag)
{
    GUARDED_BEGIN
    if (nSize == 0)
        return nullptr;
    return gHost.mMemory->mfAlloc(static_cast<int>(nSize), szTag);
    GUARDED_END("new")
}

// A release cannot pass an exception on (deallocation is noexcept): whatever
// the host throws is traced under "delete" and the release ends there.
void fHostDelete(void* p) noexcept
{
    try
    {
        if (p)
            gHost.mMemory->mfFree(p);
    }
    catch (...)
    {
        fGuardTrace("delete");
    }
}
}  // namespace

void* operator new(size_t nSize) { return fHostNew(nSize, "new"); }
void* operator new[](size_t nSize) { return fHostNew(nSize, "new"); }
void* operator new(size_t nSize, const char* szTag) { return fHostNew(nSize, szTag); }
void operator delete(void* p) noexcept { fHostDelete(p); }
void operator delete[](void* p) noexcept { fHostDelete(p); }
void operator delete(void* p, size_t) noexcept { fHostDelete(p); }
void operator delete[](void* p, size_t) noexcept { fHostDelete(p); }
// The no-throw forms take the same allocator, so that a block they give is
// freed by the plain delete (and the other way round) whatever run-time is
// linked beside the program.
void* operator new(size_t nSize, const std::nothrow_t&) noexcept
{
    try
    {
        return fHostNew(nSize, "new");
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](size_t nSize, const std::nothrow_t& Tag) noexcept { return operator new(nSize, Tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { fHostDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { fHostDelete(p); }
