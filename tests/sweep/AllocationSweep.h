// The allocation sweep: a driver library played as a host plays it (load,
// export, open, the world and its models through slot 20, five frames with
// the walker in view and a screen read in the third, close, delete,
// unload), once for each
// N with the host allocator refusing its Nth request. Each run is a child
// process of its own (tests/sweep/SweepChildren.h).
#pragma once

#include <string>
#include <vector>

#include "tools/demo/DemoLevel.h"

// What a run sends back from its child.
struct SSweepRecord
{
    int mnFailAt;  // the request refused (0: none)
    // The run's requests by the end of each step (SDemoDriverResult).
    int mnRequestsConstructed, mnRequestsOpened, mnRequestsLoaded, mnRequestsPlayed, mnRequests;
    int mbOpened, mbWorldLoaded;
    int mnModelsAsked, mnModelsLoaded, mnFramesAsked, mnFramesDrawn;
    int mnFatalReports, mnLiveBlocks, mnInvalidFrees;
    char mszError[96];   // why the run stopped early (SDemoDriverResult::mError)
    char mszFatal[200];  // the first fatal report
};

// Plays the level with the driver in this process, the host allocator
// refusing the run's nFailAt-th request (0: none), with the host's data
// root at DataRoot. Prints to stdout what the log of the run keeps: the
// refused request and the stack that made it, the fatal reports, and the
// allocator's report of what stayed live.
SSweepRecord fPlaySweepRun(const char* szLibrary, const SDemoLevel& Level, int nFailAt, const char* szDataRoot);

enum ESweepOutcome
{
    eSweepCompleted,   // opened, every model loaded, every frame drawn, no fatal report
    eSweepRefused,     // less than that, without a fatal report
    eSweepFatal,       // a fatal report through the host
    eSweepCrash,       // the child died (a signal, a fault the sanitizer caught as one, a hang) or sent nothing
    eSweepSanitizer,   // a sanitizer report of another fault
    eSweepNotReached,  // the run made fewer requests than N
};

// One run's outcome, from its child's end, record and log.
struct SSweepRun
{
    int mnFailAt = 0;
    ESweepOutcome meOutcome = eSweepCrash;
    SSweepRecord mRecord = {};
    std::string mLogPath;
    std::string mWhy;  // of a crash or sanitizer report: its first line in the log
};
SSweepRun fClassifySweepRun(int nFailAt, bool bExited, int nStatus, const std::string& Record,
                            const std::string& LogPath);
// A run the sweep fails: a crash, a sanitizer report, blocks live after
// close, invalid frees.
bool fSweepRunFaulty(const SSweepRun& Run);

// The step of the run where request N falls: "construct", "open", "load",
// "frames" or "close".
const char* fSweepStep(const SSweepRecord& Clean, int nFailAt);

// The requests to refuse, from the clean run's steps. Mode "all": every one.
// "sample:k": k runs spread over the construction with the open, k over
// the load, k/4 over the frames and k/4 over the close (every request of a
// step that makes no more); "sample" alone: k = 120. A list "n,m-o,...":
// those.
std::vector<int> fSweepRequests(const SSweepRecord& Clean, const std::string& Mode);

// A case's totals.
struct SSweepTotals
{
    std::string mName;
    int mnRequests = 0;  // of the clean run
    int mnRuns = 0;
    int mnOutcomes[eSweepNotReached + 1] = {};
    int mnLive = 0;          // runs with blocks live after close
    int mnInvalidFrees = 0;  // runs with invalid frees
};
void fAddSweepRun(SSweepTotals& Totals, const SSweepRun& Run);

// The summary table, one row per case.
std::string fSweepTable(const std::vector<SSweepTotals>& Rows);
// The faulty runs of a case: N, step, outcome, log, and the frames of the
// driver libraries in the log's stacks (the refused request's, the crash's).
std::string fSweepFaults(const SSweepRecord& Clean, const std::vector<SSweepRun>& Runs);
// The distinct first fatal reports of a case's runs, with their counts and
// the first N of each.
std::string fSweepFatalTexts(const std::vector<SSweepRun>& Runs);
