#include "tests/sweep/SweepChildren.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define SWEEP_ASAN 1
#endif

namespace
{
constexpr size_t SWEEP_RECORD_LIMIT = 4096;  // well inside a pipe's buffer: the child never blocks

// A stack of its own for the crash handler, so that a stack overflow is
// reported too.
alignas(16) unsigned char gAltStack[64 * 1024];

void fOnFatalSignal(int nSignal)
{
    if (nSignal == SIGALRM)
        dprintf(STDERR_FILENO, "== hang: still running when the time was up\n");
    else
        dprintf(STDERR_FILENO, "== crash: signal %d (%s)\n", nSignal, strsignal(nSignal));
    fPrintSweepBacktrace();
    signal(nSignal, SIG_DFL);
    raise(nSignal);
}

// The handlers of the child. Under AddressSanitizer its own reports of
// faults stay in place; aborts and the time limit are ours in both builds.
void fInstallChildHandlers()
{
    stack_t Stack = {};
    Stack.ss_sp = gAltStack;
    Stack.ss_size = sizeof(gAltStack);
    sigaltstack(&Stack, nullptr);
    struct sigaction Action = {};
    Action.sa_handler = fOnFatalSignal;
    Action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
#if !defined(SWEEP_ASAN)
    for (int nSignal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(nSignal, &Action, nullptr);
#endif
    sigaction(SIGABRT, &Action, nullptr);
    sigaction(SIGALRM, &Action, nullptr);
    // The unwinder loads on its first use: not inside a handler.
    void* Frames[1];
    backtrace(Frames, 1);
}

[[noreturn]] void fRunChild(int nTask, const std::string& LogPath, int nRecordPipe, unsigned nTimeoutSeconds,
                            const TfSweepChildBody& Body)
{
    const int nLog = open(LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nLog >= 0)
    {
        dup2(nLog, STDOUT_FILENO);
        dup2(nLog, STDERR_FILENO);
        close(nLog);
    }
    fInstallChildHandlers();
    alarm(nTimeoutSeconds);
    const std::string Record = Body(nTask);
    std::fflush(stdout);
    std::fflush(stderr);
    const size_t nBytes = Record.size() < SWEEP_RECORD_LIMIT ? Record.size() : SWEEP_RECORD_LIMIT;
    const bool bSent = write(nRecordPipe, Record.data(), nBytes) == static_cast<ssize_t>(nBytes);
    _exit(bSent ? 0 : 1);
}

std::string fReadAll(int nFile)
{
    std::string Bytes;
    char Buffer[1024];
    for (ssize_t n; (n = read(nFile, Buffer, sizeof(Buffer))) > 0;)
        Bytes.append(Buffer, static_cast<size_t>(n));
    return Bytes;
}

struct SRunning
{
    size_t mnIndex;
    int mnPipe;
};
}  // namespace

std::vector<SSweepChild> fRunSweepChildren(const std::vector<int>& Tasks, int nJobs, const std::string& LogFolder,
                                           unsigned nTimeoutSeconds, const TfSweepChildBody& Body)
{
    std::vector<SSweepChild> Children(Tasks.size());
    std::map<pid_t, SRunning> Running;
    size_t nNext = 0;
    std::fflush(stdout);
    std::fflush(stderr);
    while (nNext < Tasks.size() || !Running.empty())
    {
        while (nNext < Tasks.size() && static_cast<int>(Running.size()) < (nJobs > 0 ? nJobs : 1))
        {
            SSweepChild& Child = Children[nNext];
            Child.mnTask = Tasks[nNext];
            Child.mLogPath = LogFolder + "/" + std::to_string(Child.mnTask) + ".log";
            int Pipe[2];
            if (pipe(Pipe) != 0)
                return Children;
            const pid_t nPid = fork();
            if (nPid == 0)
            {
                close(Pipe[0]);
                fRunChild(Child.mnTask, Child.mLogPath, Pipe[1], nTimeoutSeconds, Body);
            }
            close(Pipe[1]);
            if (nPid < 0)
            {
                close(Pipe[0]);
                return Children;
            }
            Running[nPid] = SRunning{nNext, Pipe[0]};
            ++nNext;
        }
        int nStatus = 0;
        const pid_t nPid = waitpid(-1, &nStatus, 0);
        if (nPid < 0)
            break;
        auto It = Running.find(nPid);
        if (It == Running.end())
            continue;
        SSweepChild& Child = Children[It->second.mnIndex];
        Child.mbExited = WIFEXITED(nStatus);
        Child.mnStatus = Child.mbExited ? WEXITSTATUS(nStatus) : WTERMSIG(nStatus);
        Child.mRecord = fReadAll(It->second.mnPipe);
        close(It->second.mnPipe);
        Running.erase(It);
    }
    return Children;
}

void fPrintSweepBacktrace()
{
#if defined(SWEEP_ASAN)
    __sanitizer_print_stack_trace();
#else
    void* Frames[64];
    const int nFrames = backtrace(Frames, 64);
    for (int i = 1; i < nFrames; ++i)
    {
        // A return address: the call is the byte before it.
        const char* pCall = static_cast<const char*>(Frames[i]) - 1;
        Dl_info Info = {};
        if (dladdr(pCall, &Info) && Info.dli_fname && Info.dli_fbase)
            dprintf(STDERR_FILENO, "    #%d %s+0x%lx\n", i - 1, Info.dli_fname,
                    static_cast<unsigned long>(pCall - static_cast<const char*>(Info.dli_fbase)));
        else
            dprintf(STDERR_FILENO, "    #%d %p\n", i - 1, Frames[i]);
    }
#endif
}

namespace
{
// "function at file:line" of each offset of a module, through addr2line.
std::vector<std::string> fAddressLines(const std::string& Module, const std::vector<std::string>& Offsets)
{
    std::string Command = "addr2line -C -f -p -e '" + Module + "'";
    for (const std::string& Offset : Offsets)
        Command += " " + Offset;
    std::vector<std::string> Lines;
    FILE* pOut = popen(Command.c_str(), "r");
    if (!pOut)
        return Lines;
    char szLine[4096];
    while (std::fgets(szLine, sizeof(szLine), pOut))
    {
        std::string Line = szLine;
        while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r'))
            Line.pop_back();
        const size_t nSource = Line.find(RD_SOURCE_DIR);
        if (nSource != std::string::npos)
            Line.erase(nSource, std::strlen(RD_SOURCE_DIR));
        Lines.push_back(Line);
    }
    pclose(pOut);
    return Lines;
}
}  // namespace

void fSymbolizeSweepLog(const std::string& LogPath)
{
    std::ifstream In(LogPath);
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(Line);
    In.close();
    static const std::regex kFrame(R"(^(\s*#\d+ )(\S+)\+(0x[0-9a-f]+)$)");
    // Per module: the offsets asked and the lines they stand on.
    std::map<std::string, std::vector<std::pair<size_t, std::string>>> Modules;
    for (size_t i = 0; i < Lines.size(); ++i)
    {
        std::smatch Match;
        if (std::regex_match(Lines[i], Match, kFrame))
            Modules[Match[2]].push_back({i, Match[3]});
    }
    if (Modules.empty())
        return;
    for (const auto& Module : Modules)
    {
        std::vector<std::string> Offsets;
        for (const auto& Frame : Module.second)
            Offsets.push_back(Frame.second);
        const std::vector<std::string> Names = fAddressLines(Module.first, Offsets);
        if (Names.size() != Offsets.size())
            continue;
        const std::string Base = Module.first.substr(Module.first.rfind('/') + 1);
        for (size_t k = 0; k < Names.size(); ++k)
        {
            std::string& Line = Lines[Module.second[k].first];
            std::smatch Match;
            const std::string Old = Line;
            std::regex_match(Old, Match, kFrame);
            Line = Match[1].str() + Names[k] + " (" + Base + "+" + Module.second[k].second + ")";
        }
    }
    std::ofstream Out(LogPath, std::ios::trunc);
    for (const std::string& Line : Lines)
        Out << Line << '\n';
}
