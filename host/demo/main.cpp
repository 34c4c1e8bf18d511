// The demo host: writes the demo level's Data tree, then plays the level
// with every render driver named on the command line, one after the other,
// each with a host of its own; writes the captured frames as PNG, prints the
// numbers of each run and fails unless every run passed.
//
//   rd_demo [--data folder] [--out folder] [--frames n] [--capture-every n] [--set name=value]...
//           driver-library...        (--set: a console variable set before each driver opens, after its export ran)
//   rd_demo --compare folder     the comparison table of the runs below folder
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/CHost.h"
#include "host/demo/DemoCompare.h"
#include "host/demo/DemoDriverRun.h"
#include "host/demo/DemoReport.h"
#include "tools/demo/DemoData.h"

namespace
{
struct SDemoCommand
{
    const char* mszData = "demo-data";
    const char* mszOut = "demo";
    const char* mszCompare = nullptr;
    SDemoOptions mOptions;
    THostVector<const char*> mDrivers;
};

bool fParsePositive(const char* szText, int* pValue)
{
    char* szEnd = nullptr;
    const long nValue = std::strtol(szText, &szEnd, 10);
    if (!*szText || *szEnd || nValue < 1 || nValue > 100000)
        return false;
    *pValue = int(nValue);
    return true;
}

bool fParse(int nArgs, char** pszArgs, SDemoCommand* pCommand)
{
    for (int i = 1; i < nArgs; ++i)
    {
        const char* szArg = pszArgs[i];
        const bool bHasValue = i + 1 < nArgs;
        if (std::strcmp(szArg, "--data") == 0 && bHasValue)
            pCommand->mszData = pszArgs[++i];
        else if (std::strcmp(szArg, "--out") == 0 && bHasValue)
            pCommand->mszOut = pszArgs[++i];
        else if (std::strcmp(szArg, "--set") == 0 && bHasValue && std::strchr(pszArgs[i + 1], '=') &&
                 pszArgs[i + 1][0] != '=')
            pCommand->mOptions.mSettings.push_back(pszArgs[++i]);
        else if (std::strcmp(szArg, "--compare") == 0 && bHasValue)
            pCommand->mszCompare = pszArgs[++i];
        else if (std::strcmp(szArg, "--frames") == 0 && bHasValue)
        {
            if (!fParsePositive(pszArgs[++i], &pCommand->mOptions.mnFrames))
                return false;
        }
        else if (std::strcmp(szArg, "--capture-every") == 0 && bHasValue)
        {
            if (!fParsePositive(pszArgs[++i], &pCommand->mOptions.mnCaptureEvery))
                return false;
        }
        else if (szArg[0] == '-')
            return false;
        else
            pCommand->mDrivers.push_back(szArg);
    }
    return pCommand->mszCompare || !pCommand->mDrivers.empty();
}

bool fPlayDriver(const SDemoCommand& Command, const char* szLibrary)
{
    CHost Host(Command.mszData);
    Host.mfMakeCurrent();

    const SDemoDriverResult Result = fRunDemoDriver(Host, szLibrary, fDemoLevel(), Command.mOptions);
    bool bWritten = fDemoWritePictures(Result, Command.mszOut);
    bWritten = fDemoWriteConsole(Host.mfConsole(), 0, Result, Command.mszOut) && bWritten;
    fDemoPrintSummary(stdout, Result);
    if (!bWritten)
        std::printf("  cannot write the pictures or the console below %s\n", Command.mszOut);
    std::fflush(stdout);
    return bWritten && fDemoRunPassed(Result);
}
}  // namespace

int main(int nArgs, char** pszArgs)
{
    SDemoCommand Command;
    if (!fParse(nArgs, pszArgs, &Command))
    {
        std::fprintf(stderr,
                     "usage: rd_demo [--data folder] [--out folder] [--frames n] [--capture-every n] "
                     "[--set name=value]... driver-library...\n"
                     "       rd_demo --compare folder\n");
        return 2;
    }
    if (Command.mszCompare)
        return fDemoCompareRuns(Command.mszCompare, stdout) ? 0 : 1;

    if (!fWriteDemoData(Command.mszData))
    {
        std::fprintf(stderr, "cannot write the demo data below %s\n", Command.mszData);
        return 1;
    }
    bool bAllPassed = true;
    for (const char* szLibrary : Command.mDrivers)
        bAllPassed = fPlayDriver(Command, szLibrary) && bAllPassed;
    return bAllPassed ? 0 : 1;
}
