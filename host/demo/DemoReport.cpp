#include "host/demo/DemoReport.h"

#include <filesystem>

#include "host/demo/DemoClock.h"
#include "host/demo/DemoStats.h"

namespace
{
constexpr int CONTACT_COLUMNS = 4;
constexpr int CONTACT_REDUCE = 4;

THostString fDriverFolder(const SDemoDriverResult& Result, const char* szOut)
{
    return THostString(szOut) + "/" + Result.mName;
}

void fPrintSpread(FILE* pOut, const char* szWhat, const THostVector<double>& Values, int nDecimals,
                  const char* szUnit)
{
    std::fprintf(pOut, "  %-22s median %.*f%s, 95th percentile %.*f%s\n", szWhat, nDecimals,
                 fDemoPercentile(Values, 50.0), szUnit, nDecimals, fDemoPercentile(Values, 95.0), szUnit);
}
}  // namespace

bool fDemoWritePictures(const SDemoDriverResult& Result, const char* szOut)
{
    const THostString Folder = fDriverFolder(Result, szOut);
    bool bWritten = true;
    THostVector<const SDemoImage*> Images;
    for (const SDemoCapture& Capture : Result.mCaptures)
    {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "/frame-%03d.png", Capture.mnFrame);
        bWritten = fDemoWritePng((Folder + szName).c_str(), Capture.mImage) && bWritten;
        Images.push_back(&Capture.mImage);
    }
    if (!Images.empty())
        bWritten = fDemoWritePng((Folder + "/contact-sheet.png").c_str(),
                                 fDemoContactSheet(Images, CONTACT_COLUMNS, CONTACT_REDUCE)) &&
                   bWritten;
    return bWritten;
}

bool fDemoWriteConsole(const CHostConsoleLog& Console, size_t nFirst, const SDemoDriverResult& Result,
                       const char* szOut)
{
    const THostString Folder = fDriverFolder(Result, szOut);
    std::error_code Error;
    std::filesystem::create_directories(Folder.c_str(), Error);
    const THostString Path = Folder + "/console.txt";
    FILE* pFile = std::fopen(Path.c_str(), "w");
    if (!pFile)
        return false;
    static const char* const kKinds[] = {"print", "log", "fatal", "trace"};
    const THostVector<SConsoleEntry>& Entries = Console.mfEntries();
    for (size_t i = nFirst; i < Entries.size(); ++i)
    {
        const SConsoleEntry& Entry = Entries[i];
        const bool bLineEnd = !Entry.mText.empty() && Entry.mText.back() == '\n';
        std::fprintf(pFile, "[%s %d] %s%s", kKinds[Entry.meKind], Entry.mnLevel, Entry.mText.c_str(),
                     bLineEnd ? "" : "\n");
    }
    return std::fclose(pFile) == 0;
}

void fDemoPrintSummary(FILE* pOut, const SDemoDriverResult& Result, const SDemoOptions& Options)
{
    std::fprintf(pOut, "%s (render type %d)\n", Result.mName.c_str(), Result.mnRenderType);
    if (!Result.mError.empty())
        std::fprintf(pOut, "  %s\n", Result.mError.c_str());
    std::fprintf(pOut, "  %-22s %s, %d of %d models\n", "world", Result.mbWorldLoaded ? "loaded" : "not loaded",
                 Result.mnModelsLoaded, Result.mnModelsAsked);
    std::fprintf(pOut, "  %-22s %d of %d at %dx%d\n", "frames drawn", Result.mnFramesDrawn, Options.mnFrames,
                 Options.mnWidth, Options.mnHeight);
    fPrintSpread(pOut, "driver CPU per frame", Result.mDriverCpuMs, 2, " ms");
    double fCpuSum = 0.0;
    for (double fCpu : Result.mDriverCpuMs)
        fCpuSum += fCpu;
    std::fprintf(pOut, "  %-22s mean %.2f ms (the thread CPU clock advances in steps of %.3f ms)\n", "",
                 Result.mDriverCpuMs.empty() ? 0.0 : fCpuSum / double(Result.mDriverCpuMs.size()),
                 fDemoThreadCpuStepMs());
    fPrintSpread(pOut, "whole frame", Result.mFrameMs, 2, " ms");
    fPrintSpread(pOut, "allocations per frame", Result.mAllocations, 0, "");
    std::fprintf(pOut, "  %-22s %d", "captures", int(Result.mCaptures.size()));
    int nBlank = 0;
    for (const SDemoCapture& Capture : Result.mCaptures)
        nBlank += Capture.mnColours <= DEMO_BLANK_COLOURS;
    std::fprintf(pOut, ", %d blank (%d distinct colours or fewer)", nBlank, DEMO_BLANK_COLOURS);
    for (const SDemoCapture& Capture : Result.mCaptures)
        if (Capture.mnColours <= DEMO_BLANK_COLOURS)
            std::fprintf(pOut, " %03d:%d", Capture.mnFrame, Capture.mnColours);
    std::fprintf(pOut, "\n");
    std::fprintf(pOut, "  %-22s %d", "fatal reports", Result.mnFatalReports);
    std::fprintf(pOut, "\n");
    for (const auto& Text : Result.mFatalTexts)
        std::fprintf(pOut, "    %5d x %s\n", Text.second, Text.first.c_str());
    std::fprintf(pOut, "  %-22s %d live blocks, %d invalid frees\n", "at exit", Result.mnLiveBlocks,
                 Result.mnInvalidFrees);
    std::fprintf(pOut, "  %-22s %s\n", "result", fDemoRunPassed(Result, Options) ? "passed" : "FAILED");
}
