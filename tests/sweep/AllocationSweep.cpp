/*
 * Refuses one allocation request of a driver per run and sorts out how the driver took it.
 * fPlaySweepRun plays a short demo and returns a flat record; fClassifySweepRun joins that
 * record's bytes with the exit status and the log into an outcome. The counts of a clean run, with
 * nothing refused, come first: fSweepRequests chooses request numbers from them and fSweepStep
 * names the step a number falls in. The remaining functions total the runs and print them. The "==
 * " headings written to stderr are what the log readers search for, so both sides must change
 * together.
 */
#include "tests/sweep/AllocationSweep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Core/HostInterfaces.h"
#include "Core/HostTable.h"
#include "host/demo/DemoDriverRun.h"
#include "tests/support/TestHost.h"
#include "tests/sweep/SweepChildren.h"

namespace
{
// Frames a run draws (the first of the level's camera path); the screen is
// read in the third.
constexpr int SWEEP_FRAMES = 5;
constexpr int SWEEP_CAPTURE_FRAME = 3;
// Runs of a sample over the open, and over the load.
constexpr int SWEEP_SAMPLE = 120;

// The host's memory as the driver sees it in a sweep run: the test host's
// allocator, with the stack of the request it refuses printed to the log.
class CSweepMemory final : public CHostMemory
{
public:
    // mnFirst takes the request count before the refusal is armed, so request 1 is the first one
    // made after this point.
    CSweepMemory(CHostAllocator& Allocator, int nFailAt)
        : mAllocator(Allocator), mnFailAt(nFailAt), mnFirst(Allocator.mfRequestCount())
    {
        Allocator.mfFailRequest(nFailAt);
    }
    // The allocator outlives this object, and a number left armed could refuse a request outside
    // the run.
    ~CSweepMemory() { mAllocator.mfFailRequest(0); }

    void* mfAlloc(int nSize, const char* szTag) override
    {
        // The allocator does not say which request it refused, so mfShowRefusal works it out from
        // the count before and after the call.
        const int nBefore = mAllocator.mfRequestCount();
        void* p = mAllocator.mfAlloc(nSize, szTag);
        mfShowRefusal(nBefore, p, "mfAlloc", nSize, szTag);
        return p;
    }
    void* mfRealloc(void* p, int nSize, const char* szTag) override
    {
        const int nBefore = mAllocator.mfRequestCount();
        void* pNew = mAllocator.mfRealloc(p, nSize, szTag);
        mfShowRefusal(nBefore, pNew, p ? "mfRealloc" : "mfRealloc of null", nSize, szTag);
        return pNew;
    }
    void mfFree(void* p) override { mAllocator.mfFree(p); }
    int mfCheckpoint() override { return mAllocator.mfCheckpoint(); }

private:
    void mfShowRefusal(int nBefore, const void* pResult, const char* szCall, int nSize, const char* szTag) const
    {
        // With mnFirst 100 and mnFailAt 5, the call that moves the count from 104 to 105 matches
        // (4 < 5 and 5 >= 5), and the next one does not (5 < 5 fails). Using >= also covers a call
        // that counts as several requests.
        const bool bThisOne = nBefore - mnFirst < mnFailAt && mAllocator.mfRequestCount() - mnFirst >= mnFailAt;
        // A clean run (0) refuses nothing, and a non-null result was served.
        if (!mnFailAt || pResult || !bThisOne)
            return;
        std::fprintf(stderr, "== refused request %d: %s(%d, \"%s\")\n", mnFailAt, szCall, nSize,
                     szTag ? szTag : "(null)");
        // Must follow the heading directly, since fLogStacks takes the frames after a heading as
        // its stack.
        fPrintSweepBacktrace();
    }

    CHostAllocator& mAllocator;
    int mnFailAt;
    int mnFirst;
};

// Null becomes an empty string and long text is cut to fit, always with its terminator.
void fCopyText(char* szOut, size_t nSize, const char* szText)
{
    std::snprintf(szOut, nSize, "%s", szText ? szText : "");
}

bool fContains(const std::string& Text, const char* szWord) { return Text.find(szWord) != std::string::npos; }

// A line with the first path below the source tree shown from the tree.
std::string fFromSourceTree(std::string Line)
{
    const size_t nSource = Line.find(RD_SOURCE_DIR);
    if (nSource != std::string::npos)
        Line.erase(nSource, std::strlen(RD_SOURCE_DIR));
    return Line;
}

// The first line of a sanitizer's report in a log, or empty.
std::string fSanitizerLine(const std::vector<std::string>& Lines)
{
    // The earliest matching line wins; the outcome and the reason shown both rest on it.
    for (const std::string& Line : Lines)
        if (fContains(Line, "ERROR: AddressSanitizer") || fContains(Line, "ERROR: LeakSanitizer") ||
            fContains(Line, "runtime error:"))
            return Line;
    return std::string();
}

// A report of a signal (a crash the sanitizer caught) rather than of a
// memory fault.
bool fSanitizerSawASignal(const std::string& Line)
{
    // "ERROR: AddressSanitizer: SEGV on unknown address" counts as a signal, "heap-use-after-free"
    // does not. The leading ": " keeps a kind from matching inside other words.
    for (const char* szKind : {": SEGV", ": BUS", ": FPE", ": ILL", ": ABRT", ": stack-overflow", "deadly signal"})
        if (fContains(Line, szKind))
            return true;
    return false;
}

std::vector<std::string> fLogLines(const std::string& Path)
{
    // A log that cannot be opened gives no lines, which reads as a log without a sanitizer report.
    std::vector<std::string> Lines;
    std::ifstream In(Path);
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(Line);
    return Lines;
}

bool fCompleted(const SSweepRecord& R)
{
    // Every count must match what was asked: 11 of 12 models loaded is not completed, even when
    // all frames were drawn.
    return !R.mszError[0] && R.mbOpened && R.mbWorldLoaded && R.mnModelsLoaded == R.mnModelsAsked &&
           R.mnFramesDrawn == R.mnFramesAsked && R.mnFatalReports == 0;
}

// Indexed by meOutcome, so the order must follow the eSweep values.
const char* const kOutcomeNames[] = {"completed", "refused", "fatal report", "crash", "sanitizer report",
                                     "not reached"};

// The frames of a stack worth showing: from the top down to the host's
// call into the driver, without the sweep's, the sanitizer's, the C
// library's and the allocation's own (the operators, the containers).
std::vector<std::string> fShownFrames(const std::vector<std::string>& Lines, size_t nFirst)
{
    // Matched anywhere in the raw line, function name or path, before the source directory is cut
    // off.
    static const char* const kSkipped[] = {"tests/sweep/", "fPrintSweepBacktrace", "fOnFatalSignal",
                                           "CSweepMemory", "CHostAllocator", "__sanitizer", "__asan",
                                           "__ubsan", "libc.so", "linux-gate", "__kernel", "raise", "abort",
                                           "Core/HostNew.cpp", "Shared/TArray.", "Shared/TCommon."};
    std::vector<std::string> Frames;
    for (size_t i = nFirst; i < Lines.size(); ++i)
    {
        std::string Line = Lines[i];
        const size_t nHash = Line.find('#');
        // A frame line has '#' as its first character after any blanks.
        if (nHash == std::string::npos || Line.find_first_not_of(' ') != nHash)
        {
            // Text between the heading and its stack is passed over; once a frame has been kept,
            // the first other line ends the stack.
            if (!Frames.empty())
                break;
            continue;
        }
        bool bSkip = false;
        for (const char* szSkipped : kSkipped)
            bSkip = bSkip || fContains(Line, szSkipped);
        if (bSkip)
            continue;
        Line = fFromSourceTree(Line);
        // "#3 0xf7a1b2c3 in f() file:line" as "#3 f() file:line".
        const size_t nIn = Line.find(" in ");
        // Erases from the blank before the address up to the blank after "in", which stays as the
        // separator. A line whose address does not come before " in " is left alone.
        if (nIn != std::string::npos && Line.find(" 0x") < nIn)
            Line.erase(Line.find(" 0x"), nIn + 3 - Line.find(" 0x"));
        Frames.push_back("      " + Line.substr(nHash));
        // Tested after the frame is added, so the host's calling frame is shown as the last one.
        // Ten frames is the limit when no host frame turns up.
        if (fContains(Line, "host/") || Frames.size() >= 10)
            break;
    }
    return Frames;
}

// The stacks a log shows: each heading (the refused request, a crash, a
// hang, a sanitizer report) with its frames.
std::string fLogStacks(const std::string& Path)
{
    const std::vector<std::string> Lines = fLogLines(Path);
    std::string Text;
    for (size_t i = 0; i < Lines.size(); ++i)
    {
        const std::string& Line = Lines[i];
        // rfind with position 0 tests for a prefix. Sanitizer headings need tests of their own, as
        // they do not start with "== " and a blank.
        const bool bHeading = Line.rfind("== ", 0) == 0 || fContains(Line, "ERROR: AddressSanitizer") ||
                              fContains(Line, "ERROR: LeakSanitizer") || fContains(Line, "runtime error:");
        if (!bHeading)
            continue;
        Text += "    " + fFromSourceTree(Line) + "\n";
        // The outer loop walks over these frame lines again, but they are no headings and add
        // nothing.
        for (const std::string& Frame : fShownFrames(Lines, i + 1))
            Text += Frame + "\n";
    }
    return Text;
}
}  // namespace

SSweepRecord fPlaySweepRun(const char* szLibrary, const SDemoLevel& Level, int nFailAt, const char* szDataRoot)
{
    // Comes first, so that settings and state of an earlier run do not change the numbering of the
    // requests.
    fResetTestHost();
    CHost& Host = fTestHost();
    Host.mfSetDataRoot(szDataRoot);
    SRenderHostTable& Table = Host.mfTable();
    CHostMemory* pHostMemory = Table.mMemory;
    // Zero-filled, so the two text fields are valid empty strings when nothing is copied into
    // them.
    SSweepRecord Record = {};
    Record.mnFailAt = nFailAt;
    SDemoDriverResult Result;
    const uint64_t nMark = Host.mfMemory().mfMark();
    {
        // The inner scope ends the refusal before the results are copied and reported below.
        CSweepMemory Memory(Host.mfMemory(), nFailAt);
        // In place before fRunDemoDriver starts, so the driver's requests through the table are
        // seen from the first one.
        Table.mMemory = &Memory;
        SDemoOptions Options;
        Options.mnFrames = SWEEP_FRAMES;
        Options.mnCaptureEvery = SWEEP_CAPTURE_FRAME;
        Result = fRunDemoDriver(Host, szLibrary, Level, Options);
        // Memory is about to be destroyed; the table would otherwise keep a pointer to a dead
        // object.
        Table.mMemory = pHostMemory;
    }
    Record.mnRequestsConstructed = Result.mnRequestsConstructed;
    Record.mnRequestsOpened = Result.mnRequestsOpened;
    Record.mnRequestsLoaded = Result.mnRequestsLoaded;
    Record.mnRequestsPlayed = Result.mnRequestsPlayed;
    Record.mnRequests = Result.mnRequests;
    Record.mbOpened = Result.mbOpened;
    Record.mbWorldLoaded = Result.mbWorldLoaded;
    Record.mnModelsAsked = Result.mnModelsAsked;
    Record.mnModelsLoaded = Result.mnModelsLoaded;
    Record.mnFramesAsked = Result.mnFramesAsked;
    Record.mnFramesDrawn = Result.mnFramesDrawn;
    Record.mnFatalReports = Result.mnFatalReports;
    Record.mnLiveBlocks = Result.mnLiveBlocks;
    Record.mnInvalidFrees = Result.mnInvalidFrees;
    // The strings move into fixed buffers because the record is passed on as raw bytes, and a
    // std::string would not survive that.
    fCopyText(Record.mszError, sizeof(Record.mszError), Result.mError.c_str());
    // Only the first text fits in the record; the log gets all of them, each with its count.
    if (!Result.mFatalTexts.empty())
        fCopyText(Record.mszFatal, sizeof(Record.mszFatal), Result.mFatalTexts.front().first.c_str());
    for (const auto& Fatal : Result.mFatalTexts)
        std::fprintf(stderr, "== fatal report (%d x): %s\n", Fatal.second, Fatal.first.c_str());
    // Uses the mark taken before the driver started, so the report covers this run's blocks only.
    if (Result.mnLiveBlocks || Result.mnInvalidFrees)
    {
        std::fprintf(stderr, "== live after close or invalid frees:\n");
        Host.mfMemory().mfReport(stderr, nMark);
    }
    return Record;
}

// The order of the tests decides: sanitizer line, then no usable record, then not reached, then
// fatal report, and only then completed or refused. With nFailAt 500 and 480 requests made,
// nothing was refused, so the run is not reached whatever else it recorded.
SSweepRun fClassifySweepRun(int nFailAt, bool bExited, int nStatus, const std::string& Record,
                            const std::string& LogPath)
{
    SSweepRun Run;
    Run.mnFailAt = nFailAt;
    Run.mLogPath = LogPath;
    const std::vector<std::string> Lines = fLogLines(LogPath);
    const std::string Sanitizer = fSanitizerLine(Lines);
    // The exact size is required, so a record cut short by a dying child is not used.
    const bool bRecord = bExited && nStatus == 0 && Record.size() == sizeof(SSweepRecord);
    if (bRecord)
        std::memcpy(&Run.mRecord, Record.data(), sizeof(SSweepRecord));
    // Outranks even a complete record, because an undefined-behaviour report need not stop the
    // program or change its exit status.
    if (!Sanitizer.empty())
    {
        Run.meOutcome = fSanitizerSawASignal(Sanitizer) ? eSweepCrash : eSweepSanitizer;
        Run.mWhy = fFromSourceTree(Sanitizer);
    }
    else if (!bRecord)
    {
        Run.meOutcome = eSweepCrash;
        // The run's own crash or hang heading explains more than the status, which is used only
        // when there is none.
        for (const std::string& Line : Lines)
            if (Line.rfind("== crash", 0) == 0 || Line.rfind("== hang", 0) == 0)
            {
                Run.mWhy = Line;
                break;
            }
        // nStatus is an exit code or a signal number, depending on bExited.
        if (Run.mWhy.empty())
            Run.mWhy = bExited ? "exit code " + std::to_string(nStatus) : "signal " + std::to_string(nStatus);
    }
    else if (nFailAt && Run.mRecord.mnRequests < nFailAt)
        Run.meOutcome = eSweepNotReached;
    else if (Run.mRecord.mnFatalReports)
        Run.meOutcome = eSweepFatal;
    else
        Run.meOutcome = fCompleted(Run.mRecord) ? eSweepCompleted : eSweepRefused;
    return Run;
}

// A run that completed or was refused is still faulty when it leaves blocks live or frees wrongly.
// A fatal report alone is no fault.
bool fSweepRunFaulty(const SSweepRun& Run)
{
    return Run.meOutcome == eSweepCrash || Run.meOutcome == eSweepSanitizer || Run.mRecord.mnLiveBlocks > 0 ||
           Run.mRecord.mnInvalidFrees > 0;
}

// The counts are running totals and each bound is inclusive: with 10 after construction and 50
// after the open, request 10 is "construct" and 11 is "open". This holds because a run repeats the
// clean run's requests up to the refused one.
const char* fSweepStep(const SSweepRecord& Clean, int nFailAt)
{
    if (nFailAt <= Clean.mnRequestsConstructed)
        return "construct";
    if (nFailAt <= Clean.mnRequestsOpened)
        return "open";
    if (nFailAt <= Clean.mnRequestsLoaded)
        return "load";
    if (nFailAt <= Clean.mnRequestsPlayed)
        return "frames";
    return "close";
}

// Mode is "all", "sample" with an optional number, or a list. "sample" uses 120; in "sample:40"
// the number is read from the eighth character on, and anything below 1 becomes 1.
std::vector<int> fSweepRequests(const SSweepRecord& Clean, const std::string& Mode)
{
    // The set sorts the numbers and drops duplicates: "5,3-6" gives 3, 4, 5, 6.
    std::set<int> Requests;
    const int nTotal = Clean.mnRequests;
    if (Mode == "all")
    {
        for (int n = 1; n <= nTotal; ++n)
            Requests.insert(n);
    }
    else if (Mode.rfind("sample", 0) == 0)
    {
        // k runs over the construction with the open, k over the load, k/4
        // over the frames and k/4 over the close, each spread evenly from
        // the step's first request.
        const int k = Mode.size() > 7 ? std::max(1, std::atoi(Mode.c_str() + 7)) : SWEEP_SAMPLE;
        // For requests 11 to 20 and 4 runs the offsets are 0, 2, 5 and 7, giving 11, 13, 16 and
        // 18. Runs are capped at the span, so no number repeats, and the long long product cannot
        // overflow.
        const auto fSpread = [&Requests](int nFirst, int nLast, int nRuns) {
            const int nSpan = nLast - nFirst + 1;
            // A step that made no requests has its last number below its first.
            if (nSpan <= 0)
                return;
            for (int i = 0; i < std::min(nRuns, nSpan); ++i)
                Requests.insert(nFirst + static_cast<int>(static_cast<long long>(i) * nSpan / std::min(nRuns, nSpan)));
        };
        fSpread(1, Clean.mnRequestsOpened, k);
        fSpread(Clean.mnRequestsOpened + 1, Clean.mnRequestsLoaded, k);
        // A small k still gets one run here: k = 2 would otherwise give 0. The default of 120
        // gives 30.
        fSpread(Clean.mnRequestsLoaded + 1, Clean.mnRequestsPlayed, std::max(1, k / 4));
        fSpread(Clean.mnRequestsPlayed + 1, nTotal, std::max(1, k / 4));
    }
    else
    {
        std::stringstream List(Mode);
        for (std::string Item; std::getline(List, Item, ',');)
        {
            const size_t nDash = Item.find('-');
            const int nFrom = std::atoi(Item.c_str());
            // "7" is the range 7 to 7 and "10-12" gives 10, 11 and 12. Text that is no number
            // reads as 0 and adds nothing, since the loop starts at 1 or above.
            const int nTo = nDash == std::string::npos ? nFrom : std::atoi(Item.c_str() + nDash + 1);
            for (int n = std::max(1, nFrom); n <= nTo; ++n)
                Requests.insert(n);
        }
    }
    return std::vector<int>(Requests.begin(), Requests.end());
}

void fAddSweepRun(SSweepTotals& Totals, const SSweepRun& Run)
{
    ++Totals.mnRuns;
    // A run has exactly one outcome, while the live and invalid-free totals below overlap with the
    // outcomes.
    ++Totals.mnOutcomes[Run.meOutcome];
    // Counts runs, not blocks: a run with seven live blocks adds 1.
    Totals.mnLive += Run.mRecord.mnLiveBlocks > 0;
    Totals.mnInvalidFrees += Run.mRecord.mnInvalidFrees > 0;
}

std::string fSweepTable(const std::vector<SSweepTotals>& Rows)
{
    std::string Text =
        "| run | requests | runs | completed | refused | fatal report | crash | sanitizer report | live after close | "
        "invalid frees | not reached |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
    char szRow[512];
    for (const SSweepTotals& Row : Rows)
    {
        // The values must stay in the order of the heading's columns, which is not the order of
        // kOutcomeNames.
        std::snprintf(szRow, sizeof(szRow), "| %s | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d |\n",
                      Row.mName.c_str(), Row.mnRequests, Row.mnRuns, Row.mnOutcomes[eSweepCompleted],
                      Row.mnOutcomes[eSweepRefused], Row.mnOutcomes[eSweepFatal], Row.mnOutcomes[eSweepCrash],
                      Row.mnOutcomes[eSweepSanitizer], Row.mnLive, Row.mnInvalidFrees,
                      Row.mnOutcomes[eSweepNotReached]);
        Text += szRow;
    }
    return Text;
}

std::string fSweepFaults(const SSweepRecord& Clean, const std::vector<SSweepRun>& Runs)
{
    std::string Text;
    for (const SSweepRun& Run : Runs)
    {
        if (!fSweepRunFaulty(Run))
            continue;
        std::string What = kOutcomeNames[Run.meOutcome];
        if (Run.mRecord.mnLiveBlocks)
            What += ", " + std::to_string(Run.mRecord.mnLiveBlocks) + " live after close";
        if (Run.mRecord.mnInvalidFrees)
            What += ", " + std::to_string(Run.mRecord.mnInvalidFrees) + " invalid frees";
        Text += "  N=" + std::to_string(Run.mnFailAt) + " (" + fSweepStep(Clean, Run.mnFailAt) + "): " + What +
                (Run.mWhy.empty() ? "" : " - " + Run.mWhy) + "\n    log: " + Run.mLogPath + "\n";
        // Reads the log again, so the file must still exist when the faults are printed.
        Text += fLogStacks(Run.mLogPath);
    }
    return Text;
}

std::string fSweepFatalTexts(const std::vector<SSweepRun>& Runs)
{
    constexpr size_t SHOWN_REQUESTS = 6;
    // Grouped by the record's one text, so a run with several different fatal reports appears only
    // under its first.
    std::map<std::string, std::vector<int>> Requests;  // of each text
    for (const SSweepRun& Run : Runs)
        if (Run.mRecord.mnFatalReports)
            Requests[Run.mRecord.mszFatal].push_back(Run.mnFailAt);
    std::vector<std::pair<size_t, std::string>> Sorted;
    for (const auto& Text : Requests)
        Sorted.push_back({Text.second.size(), Text.first});
    // Most frequent first; stable, so equal counts stay in the map's alphabetical order and the
    // output is repeatable.
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
    std::string Text;
    for (const auto& Entry : Sorted)
    {
        // A copy is trimmed for display, because the untrimmed text is still the key for the
        // lookup below.
        std::string Line = Entry.second;
        while (!Line.empty() && Line.back() == '\n')
            Line.pop_back();
        const std::vector<int>& Ns = Requests[Entry.second];
        std::string Shown;
        // Lists at most six requests; a seventh shows only as ",...", while the count in front
        // covers them all.
        for (size_t i = 0; i < Ns.size() && i < SHOWN_REQUESTS; ++i)
            Shown += (i ? "," : "") + std::to_string(Ns[i]);
        Text += "  " + std::to_string(Entry.first) + " x " + fFromSourceTree(Line) + " (N=" + Shown +
                (Ns.size() > SHOWN_REQUESTS ? ",..." : "") + ")\n";
    }
    return Text;
}
