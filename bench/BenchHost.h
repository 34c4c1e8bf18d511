// The host of the benchmark program: our host's table in gHost for the whole
// run, and a data folder of generated files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchmark
{
class State;
}

class CHost;

CHost& fBenchHost();

// Bytes of a reproducible pattern (a linear congruential sequence).
std::vector<uint8_t> fBenchPattern(size_t nSize, uint32_t nSeed);

// The floor most benchmarks are measured against: one memcpy of nBytes.
void fBenchMemcpy(void* pDst, const void* pSrc, size_t nBytes);

// Asks the program to print the CPU time of benchmark szName as a ratio to
// that of szFloor once every benchmark has run, with the ratio it should
// stay within (fTarget; 0: none, the figure is for information).
void fBenchRatio(const char* szName, const char* szFloor, double fTarget = 0.0);

// Times a figure and its floor in turns: each iteration of one benchmark runs
// the floor, then the figure, so that a drift in the machine's speed weighs
// on both alike. Both times (thread CPU time) go out as the benchmark's
// counters, and the ratio row registered for the benchmark's name reads
// them in place of the floor benchmark's time.
class CBenchTurns
{
public:
    explicit CBenchTurns(benchmark::State& State);
    ~CBenchTurns();
    CBenchTurns(const CBenchTurns&) = delete;
    CBenchTurns& operator=(const CBenchTurns&) = delete;

    template <class TWork>
    void mfFloor(TWork&& Work)
    {
        mfTimeSpent(mfFloorSeconds, Work);
    }
    template <class TWork>
    void mfFigure(TWork&& Work)
    {
        mfTimeSpent(mfFigureSeconds, Work);
    }

    static const char kFloorCounter[];
    static const char kFigureCounter[];

private:
    static double mfThreadSeconds();
    template <class TWork>
    void mfTimeSpent(double& fSeconds, TWork& Work)
    {
        const double fStart = mfThreadSeconds();
        Work();
        fSeconds += mfThreadSeconds() - fStart;
    }

    benchmark::State& mState;
    double mfFloorSeconds = 0.0;
    double mfFigureSeconds = 0.0;
};
