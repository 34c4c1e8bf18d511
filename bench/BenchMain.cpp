// Runs every benchmark, then prints the ratios the benchmarks asked for
// (fBenchRatio): each figure against a floor measured in the same run, with
// its target; with repetitions (--benchmark_repetitions), the least time of
// each. A figure timed in turns with its floor (CBenchTurns) keeps the pair
// of one repetition. With RD_BENCH_RATIOS set, the rows are also appended to
// that file (tab-separated), from which ./run bench prints one table of
// every program's ratios.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchHost.h"

namespace
{
struct SRatio
{
    std::string mName;
    std::string mFloor;
    double mfTarget;
};

std::vector<SRatio>& fRatios()
{
    static std::vector<SRatio> Ratios;
    return Ratios;
}

std::string fTargetText(double fTarget)
{
    if (fTarget <= 0.0)
        return "-";
    char szText[32];
    snprintf(szText, sizeof(szText), "%gx", fTarget);
    return szText;
}

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Iteration && !R.error_occurred)
            {
                const auto pFigure = R.counters.find(CBenchTurns::kFigureCounter);
                const auto pFloor = R.counters.find(CBenchTurns::kFloorCounter);
                if (pFigure != R.counters.end() && pFloor != R.counters.end())
                    mfKeepLeastTurns(R.benchmark_name(), pFigure->second.value, pFloor->second.value);
                else
                    mfKeepLeast(R.benchmark_name(),
                                R.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(R.time_unit));
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const char* szTable = getenv("RD_BENCH_RATIOS");
        FILE* pTable = szTable && *szTable ? fopen(szTable, "a") : nullptr;
        printf("\nRatios (CPU time against the floor):\n");
        printf("  %-46s %9s %7s %5s  %s\n", "what", "ratio", "target", "", "floor");
        for (const SRatio& Ratio : fRatios())
        {
            const double* pTime = fFound(mTimes, Ratio.mName);
            const double* pFloor = fFound(mTurnFloors, Ratio.mName);
            if (!pFloor)
                pFloor = fFound(mTimes, Ratio.mFloor);
            if (!pTime || !pFloor || *pFloor <= 0)
                continue;
            const double fRatio = *pTime / *pFloor;
            const char* szMet = Ratio.mfTarget <= 0.0 ? "" : fRatio <= Ratio.mfTarget ? "ok" : "OVER";
            const std::string Target = fTargetText(Ratio.mfTarget);
            printf("  %-46s %8.2fx %7s %5s  %s\n", Ratio.mName.c_str(), fRatio, Target.c_str(), szMet,
                   Ratio.mFloor.c_str());
            if (pTable)
                fprintf(pTable, "%s\t%.2fx\t%s\t%s\t%s\t%.3g\t%.3g\n", Ratio.mName.c_str(), fRatio, Target.c_str(),
                        szMet, Ratio.mFloor.c_str(), *pTime * 1e6, *pFloor * 1e6);
        }
        if (pTable)
            fclose(pTable);
        fflush(stdout);
    }

private:
    // The least of the repetitions: the run the load of the machine
    // disturbed least.
    void mfKeepLeast(const std::string& Name, double fSeconds)
    {
        const double* pTime = fFound(mTimes, Name);
        if (!pTime || fSeconds < *pTime)
            mTimes[Name] = fSeconds;
    }

    // Of a figure timed in turns with its floor, the repetition whose two
    // times together are least, kept as a pair: both saw the same machine.
    void mfKeepLeastTurns(const std::string& Name, double fFigure, double fFloor)
    {
        const double* pTime = fFound(mTimes, Name);
        if (pTime && *pTime + mTurnFloors[Name] <= fFigure + fFloor)
            return;
        mTimes[Name] = fFigure;
        mTurnFloors[Name] = fFloor;
    }

    static const double* fFound(const std::map<std::string, double>& Times, const std::string& Name)
    {
        const auto p = Times.find(Name);
        return p == Times.end() ? nullptr : &p->second;
    }

    std::map<std::string, double> mTimes;       // seconds
    std::map<std::string, double> mTurnFloors;  // seconds, of floors timed in turns with their figure
};

// The C library's allocator raises its thresholds for mapping and returning
// memory as blocks are freed, so the blocks a benchmark frees would decide
// whether a later one's blocks are fresh pages or reused ones: fixed
// thresholds keep each figure independent of the benchmarks run before it.
void fFixAllocatorThresholds()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
}  // namespace

void fBenchRatio(const char* szName, const char* szFloor, double fTarget)
{
    fRatios().push_back(SRatio{szName, szFloor, fTarget});
}

int main(int nArgs, char** pszArgs)
{
    fFixAllocatorThresholds();
    benchmark::Initialize(&nArgs, pszArgs);
    CRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
