// Runs of a test in child processes: each forked from the test program,
// its output kept in a log file of its own, its result (a plain record)
// sent back through a pipe. A child that crashes, hangs or stops on a
// sanitizer report takes only itself down; its log keeps what it printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One child: what it was asked to do, how it ended, what it sent back.
struct SSweepChild
{
    int mnTask = 0;           // the caller's number for the run
    std::string mLogPath;
    bool mbExited = false;    // exited (rather than killed by a signal)
    int mnStatus = 0;         // its exit code, or the signal that killed it
    std::string mRecord;      // the bytes the child sent (empty when it sent none)
};

// The child's side of a run, given its task: returns the record's bytes
// (at most 4096). The child then ends with _exit, so no destructor or exit
// handler of the test program runs in it.
using TfSweepChildBody = std::function<std::string(int nTask)>;

// Runs Body in one child per task, at most nJobs at a time, each child's
// stdout and stderr written to LogFolder/<task>.log; a child still running
// after nTimeoutSeconds is stopped by SIGALRM. The results come back in the
// order of Tasks.
std::vector<SSweepChild> fRunSweepChildren(const std::vector<int>& Tasks, int nJobs, const std::string& LogFolder,
                                           unsigned nTimeoutSeconds, const TfSweepChildBody& Body);

// In a child: prints the calling stack to stderr, one frame a line as
// "    #<i> <module>+0x<offset>" (fSymbolizeSweepLog names the functions)
// or, under AddressSanitizer, as its own symbolised trace.
void fPrintSweepBacktrace();

// Rewrites the "module+0xoffset" frames of a log as "function at
// file:line (module+0xoffset)" through addr2line; paths below the source
// tree are shown from it.
void fSymbolizeSweepLog(const std::string& LogPath);
