// Runs every benchmark, then prints the ratios the benchmarks asked for
// (fBenchRatio): each figure against a floor measured in the same run.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchHost.h"

namespace
{
std::vector<std::pair<std::string, std::string>>& fRatios()
{
    static std::vector<std::pair<std::string, std::string>> Ratios;
    return Ratios;
}

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Iteration && !R.error_occurred)
                mTimes[R.benchmark_name()] = R.GetAdjustedCPUTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printf("\nRatios (CPU time against the floor):\n");
        for (const auto& [Name, Floor] : fRatios())
        {
            const auto pTime = mTimes.find(Name);
            const auto pFloor = mTimes.find(Floor);
            if (pTime == mTimes.end() || pFloor == mTimes.end() || pFloor->second <= 0)
                continue;
            printf("  %-44s %8.2fx  (floor: %s)\n", Name.c_str(), pTime->second / pFloor->second,
                   Floor.c_str());
        }
        fflush(stdout);
    }

private:
    std::map<std::string, double> mTimes;
};
}  // namespace

void fBenchRatio(const char* szName, const char* szFloor) { fRatios().emplace_back(szName, szFloor); }

int main(int nArgs, char** pszArgs)
{
    benchmark::Initialize(&nArgs, pszArgs);
    CRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
