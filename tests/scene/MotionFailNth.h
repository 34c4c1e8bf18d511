// The host's allocator with its Nth request (counted from 1: an
// allocation, or a reallocation to a non-zero size) answered with null.
// While the object lives it stands in gHost.mMemory; every other call goes
// to the allocator it replaced.
#pragma once

#include "Core/HostTable.h"

class CFailNth final : public CHostMemory
{
public:
    explicit CFailNth(int nFailAt) : mpLive(gHost.mMemory), mnFailAt(nFailAt) { gHost.mMemory = this; }
    ~CFailNth() { gHost.mMemory = mpLive; }
    CFailNth(const CFailNth&) = delete;
    CFailNth& operator=(const CFailNth&) = delete;

    void* mfAlloc(int nSize, const char* szTag) override
    {
        return mfRefuse() ? nullptr : mpLive->mfAlloc(nSize, szTag);
    }
    void* mfRealloc(void* p, int nSize, const char* szTag) override
    {
        return nSize > 0 && mfRefuse() ? nullptr : mpLive->mfRealloc(p, nSize, szTag);
    }
    void mfFree(void* p) override { mpLive->mfFree(p); }
    int mfCheckpoint() override { return mpLive->mfCheckpoint(); }

    // Whether the Nth request came.
    bool mfRefused() const { return mnRequests >= mnFailAt; }

private:
    bool mfRefuse() { return ++mnRequests == mnFailAt; }

    CHostMemory* mpLive;
    int mnFailAt;
    int mnRequests = 0;
};
