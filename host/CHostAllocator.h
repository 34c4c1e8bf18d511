// The host allocator: tracks every live block with its tag and size.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Core/HostInterfaces.h"
#include "host/HostMalloc.h"

// How a reallocation to size 0 is answered (the driver keeps whatever comes
// back and later reallocates or frees it).
enum EZeroRealloc
{
    eZeroReallocNull,   // the block is freed and null comes back (the default)
    eZeroReallocBlock,  // a live block of no size comes back, tracked like any other
};

class CHostAllocator final : public CHostMemory
{
public:
    CHostAllocator() = default;
    ~CHostAllocator();  // releases whatever is still live
    CHostAllocator(const CHostAllocator&) = delete;
    CHostAllocator& operator=(const CHostAllocator&) = delete;

    // Size 0 gives a live block of no size; realloc to size 0 answers as
    // mfSetZeroRealloc chose; freeing null does nothing. A pointer that is
    // not live is neither freed nor reallocated: it is recorded as an
    // invalid free.
    void* mfAlloc(int nSize, const char* szTag) override;
    void* mfRealloc(void* p, int nSize, const char* szTag) override;
    void mfFree(void* p) override;
    int mfCheckpoint() override;  // counts the call, returns 1

    // Inspection.
    int mfLiveCount() const;
    int mfLiveCount(const char* szTag) const;
    size_t mfLiveBytes() const;
    size_t mfLiveBytes(const char* szTag) const;
    int mfCallCount() const;        // alloc, realloc and free calls so far
    int mfCheckpointCount() const;
    bool mfIsLive(const void* p) const;
    const char* mfTagOf(const void* p) const;  // null when not live
    int mfInvalidFreeCount() const;  // frees and reallocs of pointers not live
    // The largest size asked of mfAlloc or mfRealloc since the last reset,
    // refused requests included; 0 when none was made.
    int mfLargestRequest() const;
    void mfResetLargestRequest();

    // A mark: live blocks allocated and invalid frees made after it are what
    // a scope did wrong. A block keeps the serial of its first allocation
    // through reallocs.
    uint64_t mfMark() const;
    int mfLiveSince(uint64_t nMark) const;
    int mfInvalidFreesSince(uint64_t nMark) const;
    // Leak report: one line per live block allocated after nMark (tag and
    // size), per-tag totals, one line per invalid free made after nMark,
    // then the totals. Returns the findings: live blocks plus invalid frees,
    // so a host that must end clean checks the result against 0.
    int mfReport(FILE* pOut, uint64_t nMark = 0) const;

    // Failure injection: the next n allocations (alloc or realloc to a
    // non-zero size) return null, or throw the given text when szThrow is set.
    void mfFailNext(int nCount, const char* szThrow = nullptr);
    // The nth allocation request from now (1: the next) returns null, once;
    // those before and after it are served (0 cancels). A request is a call
    // that failure injection may refuse: an alloc, or a realloc to a
    // non-zero size, of a size the allocator takes.
    void mfFailRequest(int nRequest);
    int mfRequestCount() const;  // requests so far
    // The answer to a reallocation to size 0, from null or from a live block
    // (which keeps its serial); such a reallocation never fails.
    void mfSetZeroRealloc(EZeroRealloc eMode);
    EZeroRealloc mfZeroRealloc() const;
    // Exhaustion: an allocation or realloc above nBytes returns null (0: no
    // limit, the default).
    void mfSetBlockLimit(size_t nBytes);

private:
    struct STagTotals
    {
        int mnLive = 0;
        size_t mnBytes = 0;
    };
    using TTagMap = THostMap<THostString, STagTotals>;
    struct SBlock
    {
        size_t mnSize;
        TTagMap::iterator mTag;  // tags are kept by the allocator: a driver's
        uint64_t mnSerial;       // texts go away when it is unloaded
    };
    struct SInvalidFree
    {
        const void* mp;
        uint64_t mnSerial;
    };
    void* mfNewBlock(int nSize, const char* szTag);  // tracked, never refused
    // Counts a request and gives true when injection refuses it.
    bool mfInjectFailure();
    bool mfOverLimit(int nSize) const;
    void mfRecordInvalidFree(const void* p);
    TTagMap::iterator mfTag(const char* szTag);
    void mfForget(THostMap<const void*, SBlock>::iterator It);

    THostMap<const void*, SBlock> mBlocks;
    TTagMap mTags;
    THostVector<SInvalidFree> mInvalidFrees;
    uint64_t mnSerial = 0;  // advanced by every allocation and invalid free
    int mnCalls = 0;
    int mnCheckpoints = 0;
    int mnLargestRequest = 0;
    int mnFailCount = 0;
    int mnRequests = 0;
    int mnFailAtRequest = 0;  // 0: none
    size_t mnBlockLimit = 0;
    const char* mszFailThrow = nullptr;
    EZeroRealloc meZeroRealloc = eZeroReallocNull;
};
