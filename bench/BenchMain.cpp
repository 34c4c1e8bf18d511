// Runs every benchmark, then prints the ratios the benchmarks asked for
// (fBenchRatio): each figure against a floor measured in the same run, with
// its target; with repetitions (--benchmark_repetitions), the least time of
// each. With RD_BENCH_RATIOS set, the rows are also appended to that
// file (tab-separated), from which ./run bench prints one table of every
// program's ratios.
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
                // The least of the repetitions: the run the load of the
                // machine disturbed least.
                const double fTime = R.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(R.time_unit);
                const auto p = mTimes.find(R.benchmark_name());
                if (p == mTimes.end() || fTime < p->second)
                    mTimes[R.benchmark_name()] = fTime;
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
            const auto pTime = mTimes.find(Ratio.mName);
            const auto pFloor = mTimes.find(Ratio.mFloor);
            if (pTime == mTimes.end() || pFloor == mTimes.end() || pFloor->second <= 0)
                continue;
            const double fRatio = pTime->second / pFloor->second;
            const char* szMet = Ratio.mfTarget <= 0.0 ? "" : fRatio <= Ratio.mfTarget ? "ok" : "OVER";
            const std::string Target = fTargetText(Ratio.mfTarget);
            printf("  %-46s %8.2fx %7s %5s  %s\n", Ratio.mName.c_str(), fRatio, Target.c_str(), szMet,
                   Ratio.mFloor.c_str());
            if (pTable)
                fprintf(pTable, "%s\t%.2fx\t%s\t%s\t%s\t%.3g\t%.3g\n", Ratio.mName.c_str(), fRatio, Target.c_str(),
                        szMet, Ratio.mFloor.c_str(), pTime->second * 1e6, pFloor->second * 1e6);
        }
        if (pTable)
            fclose(pTable);
        fflush(stdout);
    }

private:
    std::map<std::string, double> mTimes;  // seconds
};
}  // namespace

void fBenchRatio(const char* szName, const char* szFloor, double fTarget)
{
    fRatios().push_back(SRatio{szName, szFloor, fTarget});
}

int main(int nArgs, char** pszArgs)
{
    benchmark::Initialize(&nArgs, pszArgs);
    CRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
