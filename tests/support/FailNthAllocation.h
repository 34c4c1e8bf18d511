// A host allocator put in front of the test host's while it lives: it
// refuses the nth allocation asked of it (reallocations to a non-zero size
// count) and passes everything else on, so that a test can refuse each
// allocation of an operation in turn.
#pragma once

#include "Core/HostTable.h"

class CFailNthAllocation final : public CHostMemory
{
public:
    explicit CFailNthAllocation(int nNth) : mpHost(gHost.mMemory), mnNth(nNth) { gHost.mMemory = this; }
    ~CFailNthAllocation() { gHost.mMemory = mpHost; }
    CFailNthAllocation(const CFailNthAllocation&) = delete;
    CFailNthAllocation& operator=(const CFailNthAllocation&) = delete;

    void* mfAlloc(int nSize, const char* szTag) override
    {
        return mfRefuses() ? nullptr : mpHost->mfAlloc(nSize, szTag);
    }
    void* mfRealloc(void* p, int nSize, const char* szTag) override
    {
        return nSize != 0 && mfRefuses() ? nullptr : mpHost->mfRealloc(p, nSize, szTag);
    }
    void mfFree(void* p) override { mpHost->mfFree(p); }
    int mfCheckpoint() override { return mpHost->mfCheckpoint(); }

    // The nth allocation came and was refused.
    bool mfRefused() const { return mnAsked >= mnNth; }

private:
    bool mfRefuses() { return ++mnAsked == mnNth; }

    CHostMemory* mpHost;
    int mnNth;
    int mnAsked = 0;
};
