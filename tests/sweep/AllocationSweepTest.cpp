// The allocation sweep of both driver libraries on both worlds: for each N
// the host allocator refuses the Nth request of a run, once; no run may
// crash, make a sanitizer report, leave a block live after close or free a
// pointer it was not given. Each run is a child process.
//
// Environment:
//   RD_OOM_SWEEP    which N: "all" (every request of the run), "sample:k"
//                   (k runs over the open, k over the load, k/4 over the
//                   frames and k/4 over the close, every request of a step
//                   that makes no more; the default is "sample", k = 120,
//                   and k = 50 under the sanitizers), or a list "n,m-o"
//   RD_OOM_JOBS     children at a time (default: the processors, at most 6)
//   RD_OOM_LOGS     folder of the logs (default oom-sweep in the working
//                   folder): a faulty run's log is kept as <case>/<N>.log,
//                   every run's with RD_OOM_KEEP_LOGS=1
//   RD_OOM_TIMEOUT  seconds a run may take before it counts as hung (300)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "tests/sweep/AllocationSweep.h"
#include "tests/sweep/SweepChildren.h"
#include "tests/sweep/SweepLevels.h"
#include "tools/packs/PackFolder.h"

namespace
{
#if defined(__SANITIZE_ADDRESS__)
// A run takes about eight times as long under the sanitizers.
constexpr const char* SWEEP_DEFAULT_MODE = "sample:50";
#else
constexpr const char* SWEEP_DEFAULT_MODE = "sample";
#endif

struct SSweepCase
{
    const char* mszName;
    const char* mszFolder;  // of its logs
    const char* mszLibrary;
    const SDemoLevel& (*mpfLevel)();
};

const SSweepCase kSweepCases[] = {
    {"Corvane, room", "corvane-room", RD_CORVANE_LIBRARY, fSweepRoomLevel},
    {"Miraxel, room", "miraxel-room", RD_MIRAXEL_LIBRARY, fSweepRoomLevel},
    {"Corvane, demo level", "corvane-demo", RD_CORVANE_LIBRARY, fDemoLevel},
    {"Miraxel, demo level", "miraxel-demo", RD_MIRAXEL_LIBRARY, fDemoLevel},
};

void PrintTo(const SSweepCase& Case, std::ostream* pOut) { *pOut << Case.mszName; }

std::string fSetting(const char* szName, const char* szDefault)
{
    const char* szValue = std::getenv(szName);
    return szValue && *szValue ? szValue : szDefault;
}

int fJobs()
{
    const std::string Jobs = fSetting("RD_OOM_JOBS", "");
    if (!Jobs.empty())
        return std::max(1, std::atoi(Jobs.c_str()));
    const long nProcessors = sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::min(6L, std::max(1L, nProcessors)));
}

class CAllocationSweepTest : public ::testing::TestWithParam<SSweepCase>
{
protected:
    static void SetUpTestSuite()
    {
        gpData = new CPackFolder;
        gbDataWritten = fWriteSweepData(gpData->mfRoot());
        gLogRoot = std::filesystem::absolute(fSetting("RD_OOM_LOGS", "oom-sweep")).string();
        std::error_code Error;
        std::filesystem::remove_all(gLogRoot, Error);
        gRows.clear();
    }
    static void TearDownTestSuite()
    {
        const std::string Table = fSweepTable(gRows);
        std::printf("\nAllocation sweep (%s):\n%s", fSetting("RD_OOM_SWEEP", SWEEP_DEFAULT_MODE).c_str(),
                    Table.c_str());
        std::ofstream(gLogRoot + "/summary.md", std::ios::app) << Table;
        delete gpData;
        gpData = nullptr;
    }

    // Runs the case's level once per request of Requests (0: none) in
    // children; the runs in that order.
    std::vector<SSweepRun> mfRuns(const std::vector<int>& Requests, int nJobs)
    {
        const SSweepCase& Case = GetParam();
        const std::string Folder = gLogRoot + "/" + Case.mszFolder;
        std::filesystem::create_directories(Folder);
        const SDemoLevel& Level = Case.mpfLevel();
        const std::string Root = gpData->mfRoot();
        const unsigned nTimeout = static_cast<unsigned>(std::atoi(fSetting("RD_OOM_TIMEOUT", "300").c_str()));
        const bool bKeepLogs = fSetting("RD_OOM_KEEP_LOGS", "0") != "0";
        const std::vector<SSweepChild> Children =
            fRunSweepChildren(Requests, nJobs, Folder, nTimeout, [&](int nFailAt) {
                const SSweepRecord Record = fPlaySweepRun(Case.mszLibrary, Level, nFailAt, Root.c_str());
                return std::string(reinterpret_cast<const char*>(&Record), sizeof(Record));
            });
        std::vector<SSweepRun> Runs;
        for (const SSweepChild& Child : Children)
        {
            SSweepRun Run = fClassifySweepRun(Child.mnTask, Child.mbExited, Child.mnStatus, Child.mRecord,
                                              Child.mLogPath);
            if (fSweepRunFaulty(Run) || bKeepLogs)
                fSymbolizeSweepLog(Run.mLogPath);
            else
                std::filesystem::remove(Run.mLogPath);
            Runs.push_back(Run);
        }
        return Runs;
    }

    static CPackFolder* gpData;
    static bool gbDataWritten;
    static std::string gLogRoot;
    static std::vector<SSweepTotals> gRows;
};

CPackFolder* CAllocationSweepTest::gpData = nullptr;
bool CAllocationSweepTest::gbDataWritten = false;
std::string CAllocationSweepTest::gLogRoot;
std::vector<SSweepTotals> CAllocationSweepTest::gRows;
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Undefined behaviour is reported with the stack that made it.
extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif

TEST_P(CAllocationSweepTest, NoRefusedRequestCrashesReportsToASanitizerOrLeavesABlock)
{
    ASSERT_TRUE(gbDataWritten);
    const SSweepCase& Case = GetParam();
    const SSweepRun Clean = mfRuns({0}, 1).front();
    ASSERT_EQ(Clean.meOutcome, eSweepCompleted)
        << "the run without a refusal: " << Clean.mWhy << Clean.mRecord.mszError << Clean.mRecord.mszFatal
        << " (log " << Clean.mLogPath << ")";
    ASSERT_EQ(Clean.mRecord.mnLiveBlocks, 0);
    ASSERT_EQ(Clean.mRecord.mnInvalidFrees, 0);

    const std::string Mode = fSetting("RD_OOM_SWEEP", SWEEP_DEFAULT_MODE);
    const std::vector<SSweepRun> Runs = mfRuns(fSweepRequests(Clean.mRecord, Mode), fJobs());
    SSweepTotals Totals;
    Totals.mName = Case.mszName;
    Totals.mnRequests = Clean.mRecord.mnRequests;
    for (const SSweepRun& Run : Runs)
        fAddSweepRun(Totals, Run);
    gRows.push_back(Totals);

    const SSweepRecord& R = Clean.mRecord;
    std::printf("%s: %d requests (construct %d, open to %d, load to %d, frames to %d); %d runs\n", Case.mszName,
                R.mnRequests, R.mnRequestsConstructed, R.mnRequestsOpened, R.mnRequestsLoaded, R.mnRequestsPlayed,
                Totals.mnRuns);
    const std::string Faults = fSweepFaults(R, Runs);
    std::printf("%s", fSweepTable({Totals}).c_str());
    std::printf("fatal reports:\n%s", fSweepFatalTexts(Runs).c_str());
    if (!Faults.empty())
        std::printf("faulty runs:\n%s", Faults.c_str());
    std::ofstream(gLogRoot + "/summary.md", std::ios::app)
        << "## " << Case.mszName << "\n" << fSweepFatalTexts(Runs) << Faults;

    EXPECT_EQ(Totals.mnOutcomes[eSweepCrash], 0);
    EXPECT_EQ(Totals.mnOutcomes[eSweepSanitizer], 0);
    EXPECT_EQ(Totals.mnLive, 0);
    EXPECT_EQ(Totals.mnInvalidFrees, 0);
    EXPECT_EQ(Totals.mnOutcomes[eSweepNotReached], 0) << "the runs make other requests than the clean run";
}

INSTANTIATE_TEST_SUITE_P(Drivers, CAllocationSweepTest, ::testing::ValuesIn(kSweepCases),
                         [](const ::testing::TestParamInfo<SSweepCase>& Info) {
                             std::string Name;
                             for (const char* p = Info.param.mszFolder; *p; ++p)
                                 if (*p != '-')
                                     Name += *p;
                             return Name;
                         });
