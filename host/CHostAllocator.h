// The host allocator: tracks every live block with its tag and size.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Core/HostInterfaces.h"
#include "host/HostMalloc.h"

class CHostAllocator final : public CHostMemory
{
public:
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

    // A mark: live blocks allocated after it are what a scope leaked.
    uint64_t mfMark() const;
    int mfLiveSince(uint64_t nMark) const;
    // Leak report (one line per live block allocated after nMark, with tag
    // and size, then per-tag totals); returns the number of blocks listed.
    int mfReport(FILE* pOut, uint64_t nMark = 0) const;

    // Failure injection: the next n allocations (alloc or realloc to a
    // non-zero size) return null, or throw the given text when szThrow is set.
    void mfFailNext(int nCount, const char* szThrow = nullptr);

private:
    struct SBlock
    {
        size_t mnSize;
        const char* mszTag;
        uint64_t mnSerial;
    };
    bool mfInjectFailure();

    THostMap<const void*, SBlock> mBlocks;
    uint64_t mnSerial = 0;
    int mnCalls = 0;
    int mnCheckpoints = 0;
    int mnFailCount = 0;
    const char* mszFailThrow = nullptr;
};
