#include "bench/BenchHost.h"

#include <cstring>
#include <ctime>
#include <new>

#include <benchmark/benchmark.h>

#include "Core/HostTable.h"
#include "host/CHost.h"

namespace
{
// Built in place and never destroyed: it outlives every global destructor
// that frees through gHost.
struct SBenchHostStorage
{
    SBenchHostStorage()
    {
        CHost* pHost = new (mStorage) CHost(".");
        pHost->mfMakeCurrent();
        fHostTableSave(&pHost->mfTable());
    }
    CHost& mfHost() { return *std::launder(reinterpret_cast<CHost*>(mStorage)); }

    alignas(CHost) unsigned char mStorage[sizeof(CHost)];
};

__attribute__((init_priority(101))) SBenchHostStorage gBenchHostStorage;
}  // namespace

CHost& fBenchHost() { return gBenchHostStorage.mfHost(); }

std::vector<uint8_t> fBenchPattern(size_t nSize, uint32_t nSeed)
{
    std::vector<uint8_t> Bytes(nSize);
    for (auto& b : Bytes)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(nSeed >> 16);
    }
    return Bytes;
}

void fBenchMemcpy(void* pDst, const void* pSrc, size_t nBytes)
{
    memcpy(pDst, pSrc, nBytes);
    benchmark::DoNotOptimize(pDst);
    benchmark::ClobberMemory();
}

const char CBenchTurns::kFloorCounter[] = "floor s";
const char CBenchTurns::kFigureCounter[] = "figure s";

CBenchTurns::CBenchTurns(benchmark::State& State) : mState(State) {}

CBenchTurns::~CBenchTurns()
{
    mState.counters[kFloorCounter] = benchmark::Counter(mfFloorSeconds, benchmark::Counter::kAvgIterations);
    mState.counters[kFigureCounter] = benchmark::Counter(mfFigureSeconds, benchmark::Counter::kAvgIterations);
}

double CBenchTurns::mfThreadSeconds()
{
    timespec Now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// The benchmark programs keep the run-time's global allocation (the benchmark
// library allocates before any host exists); the tagged form of the common
// code, released by the plain operator delete, goes to it too.
void* operator new(size_t nSize, const char*) { return ::operator new(nSize); }
