/*
 * Turns the result of one driver run into PNG pictures, a console text file and a printed summary.
 * The functions only read the result and keep nothing between calls; the two that write files put
 * them in the same folder, named after the driver. A file that fails does not stop the pictures
 * after it, as success is gathered along the way and returned at the end. The summary decides
 * nothing about the run itself: it prints the numbers, then the verdict of fDemoRunPassed.
 */
#include "host/demo/DemoReport.h"

#include <filesystem>

#include "host/demo/DemoClock.h"
#include "host/demo/DemoStats.h"

namespace
{
constexpr int CONTACT_COLUMNS = 4;
constexpr int CONTACT_REDUCE = 4;

// A thread CPU clock coarser than this gives no per-frame figures.
constexpr double DEMO_FINE_CPU_STEP_MS = 1.0;

// The later frame a moving feature's region is compared with.
THostString fDemoMotionText(const SDemoShot& Shot)
{
    // Enough for the 11 characters before the number, an int of up to 11 and the NUL.
    char szText[32];
    std::snprintf(szText, sizeof(szText), "from frame %d", Shot.mnLaterFrame);
    return szText;
}

// What the proof of a named capture compared with.
THostString fDemoProofText(const SDemoShot& Shot)
{
    // snprintf cuts a longer text at 95 characters, so long names lose their end in the report and
    // nothing is overrun.
    char szText[96];
    switch (Shot.meProof)
    {
    case eDemoProofVariable:
        std::snprintf(szText, sizeof(szText), "from %s %s", Shot.mszWhat, Shot.mszValue);
        break;
    case eDemoProofNoObjects:
        std::snprintf(szText, sizeof(szText), "from the view without %s", Shot.mszWhat);
        break;
    case eDemoProofNo2D:
        std::snprintf(szText, sizeof(szText), "from the frame without 2D");
        break;
    // Same wording as the "moving" line of the summary, so both come from one function.
    case eDemoProofMotion:
        return fDemoMotionText(Shot);
    }
    return szText;
}

// The region's difference, "shown" when it proves its feature.
void fPrintProof(FILE* pOut, const SDemoDiff& Proof, const char* szFrom)
{
    // One figure stands for three channels: means of 3, 6 and 9 print as 6.0. mfMuchShare is a
    // fraction, so 0.25 prints as 25.0%. The verdict is padded to six characters, which keeps
    // "shown" and "FAILED" lines in column.
    std::fprintf(pOut, "%-6s region differs by %5.1f (%5.1f%% of its pixels by more than %d) %s\n",
                 fDemoShotProven(Proof) ? "shown" : "FAILED", (Proof.mMean[0] + Proof.mMean[1] + Proof.mMean[2]) / 3.0,
                 Proof.mfMuchShare * 100.0, DEMO_MUCH_DIFFERENT, szFrom);
}

// Both writers build their folder here, so a run's pictures and console stay together. The
// driver's name becomes a path component as it is.
THostString fDriverFolder(const SDemoDriverResult& Result, const char* szOut)
{
    return THostString(szOut) + "/" + Result.mName;
}

// fDemoPercentile sorts its own copy, so the values keep their frame order. With no values both
// figures print as 0.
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
    // Pointers into Result, not copies of the pictures. Images and Labels are parallel: entry n of
    // one belongs to entry n of the other, so each push needs its partner.
    THostVector<const SDemoImage*> Images;
    THostVector<THostString> Labels;
    for (const SDemoShotResult& Shot : Result.mShots)
    {
        // A shot without a picture is left out of the sheet too and does not make the function
        // return false; the summary is what reports it.
        if (!Shot.mbCaptured)
            continue;
        const THostString Name = Shot.mpShot->mszName;
        // The write stands before the && so that it is still tried after an earlier one failed.
        // The other order would skip every picture after the first failure.
        bWritten = fDemoWritePng((Folder + "/" + Name + ".png").c_str(), Shot.mImage) && bWritten;
        Images.push_back(&Shot.mImage);
        // A capture that did not prove its feature is still written and only marked in its label;
        // the file name stays the same.
        Labels.push_back(Shot.mbProven ? Name : Name + " - not shown");
    }
    for (const SDemoCapture& Capture : Result.mCaptures)
    {
        char szName[32];
        // Zero padding keeps the files in frame order when sorted by name: frame 7 becomes
        // frame-007. From 1000 on the number simply grows wider.
        std::snprintf(szName, sizeof(szName), "frame-%03d", Capture.mnFrame);
        bWritten = fDemoWritePng((Folder + "/" + szName + ".png").c_str(), Capture.mImage) && bWritten;
        Images.push_back(&Capture.mImage);
        Labels.push_back(szName);
    }
    // With nothing captured there is no sheet, and the function returns true.
    if (!Images.empty())
        bWritten = fDemoWritePng((Folder + "/contact-sheet.png").c_str(),
                                 fDemoContactSheet(Images, Labels, CONTACT_COLUMNS, CONTACT_REDUCE)) &&
                   bWritten;
    return bWritten;
}

bool fDemoWriteConsole(const CHostConsoleLog& Console, size_t nFirst, const SDemoDriverResult& Result,
                       const char* szOut)
{
    const THostString Folder = fDriverFolder(Result, szOut);
    std::error_code Error;
    // Made here so that the console does not depend on a picture having been written first. The
    // error code keeps the call from throwing; a folder that could not be made shows up as the
    // failed fopen below.
    std::filesystem::create_directories(Folder.c_str(), Error);
    const THostString Path = Folder + "/console.txt";
    FILE* pFile = std::fopen(Path.c_str(), "w");
    if (!pFile)
        return false;
    // Indexed by meKind, so the order must follow that enumeration and a new kind needs its name
    // here.
    static const char* const kKinds[] = {"print", "log", "fatal", "trace"};
    const THostVector<SConsoleEntry>& Entries = Console.mfEntries();
    for (size_t i = nFirst; i < Entries.size(); ++i)
    {
        const SConsoleEntry& Entry = Entries[i];
        // Entries may bring their own line end. One is added only where it is missing, so each
        // entry starts on a new line; an empty entry gives a line with its prefix alone.
        const bool bLineEnd = !Entry.mText.empty() && Entry.mText.back() == '\n';
        std::fprintf(pFile, "[%s %d] %s%s", kKinds[Entry.meKind], Entry.mnLevel, Entry.mText.c_str(),
                     bLineEnd ? "" : "\n");
    }
    // Buffered text may reach the disk only now, so a full disk can first show in the result of
    // fclose.
    return std::fclose(pFile) == 0;
}

void fDemoPrintSummary(FILE* pOut, const SDemoDriverResult& Result)
{
    std::fprintf(pOut, "%s (render type %d)\n", Result.mName.c_str(), Result.mnRenderType);
    if (!Result.mError.empty())
        std::fprintf(pOut, "  %s\n", Result.mError.c_str());
    std::fprintf(pOut, "  %-22s %s, %d of %d models\n", "world", Result.mbWorldLoaded ? "loaded" : "not loaded",
                 Result.mnModelsLoaded, Result.mnModelsAsked);
    std::fprintf(pOut, "  %-22s %d of %d\n", "frames drawn", Result.mnFramesDrawn, Result.mnFramesAsked);
    fPrintSpread(pOut, "driver time per frame", Result.mDriverWallMs, 2, " ms");
    std::fprintf(pOut, "  %-22s (wall clock, in the driver's slots)\n", "");
    // Under Wine the thread CPU clock advances in steps of 10 ms or so: its
    // figures would say nothing about a frame of a few milliseconds.
    const double fCpuStep = fDemoThreadCpuStepMs();
    // The step is measured on the running machine. At 10 ms, a frame of 3 ms would read as 0 or
    // 10, so the step is printed in place of the figures.
    if (fCpuStep < DEMO_FINE_CPU_STEP_MS)
        fPrintSpread(pOut, "driver CPU per frame", Result.mDriverCpuMs, 2, " ms");
    else
        std::fprintf(pOut, "  %-22s not measured (the thread CPU clock advances in steps of %.1f ms)\n",
                     "driver CPU per frame", fCpuStep);
    fPrintSpread(pOut, "whole frame", Result.mFrameMs, 2, " ms");
    fPrintSpread(pOut, "allocations per frame", Result.mAllocations, 0, "");
    std::fprintf(pOut, "  %-22s %d", "captures", int(Result.mCaptures.size()));
    int nBlank = 0;
    // The comparison adds 0 or 1, which counts the captures at or below the limit.
    for (const SDemoCapture& Capture : Result.mCaptures)
        nBlank += Capture.mnColours <= DEMO_BLANK_COLOURS;
    std::fprintf(pOut, ", %d blank (%d distinct colours or fewer)", nBlank, DEMO_BLANK_COLOURS);
    // Names the blank captures on the same line as frame:colours; a blank frame 40 with one colour
    // prints as 040:1.
    for (const SDemoCapture& Capture : Result.mCaptures)
        if (Capture.mnColours <= DEMO_BLANK_COLOURS)
            std::fprintf(pOut, " %03d:%d", Capture.mnFrame, Capture.mnColours);
    std::fprintf(pOut, "\n");
    int nProven = 0;
    for (const SDemoShotResult& Shot : Result.mShots)
        nProven += Shot.mbProven;
    std::fprintf(pOut, "  %-22s %d, %d showing their feature\n", "named captures", int(Result.mShots.size()),
                 nProven);
    for (const SDemoShotResult& Shot : Result.mShots)
    {
        const SDemoShot& Wanted = *Shot.mpShot;
        std::fprintf(pOut, "    %-11s frame %3d  ", Wanted.mszName, Wanted.mnFrame);
        // Both flags must hold before mProof is worth printing. A missing capture is named first,
        // since without it there was nothing to compare.
        if (!Shot.mbCaptured || !Shot.mbCompared)
            std::fprintf(pOut, "FAILED: %s\n", Shot.mbCaptured ? "no picture to compare with" : "not captured");
        else
            fPrintProof(pOut, Shot.mProof, fDemoProofText(Wanted).c_str());
        // A moving feature gets a second line, with its own proof against a later frame; the
        // others are done here.
        if (!Wanted.mbMoves)
            continue;
        std::fprintf(pOut, "    %-11s moving     ", "");
        if (!Shot.mbMotionCompared)
            std::fprintf(pOut, "FAILED: no later frame to compare with\n");
        else
            fPrintProof(pOut, Shot.mMotionProof, fDemoMotionText(Wanted).c_str());
    }
    std::fprintf(pOut, "  %-22s %d", "fatal reports", Result.mnFatalReports);
    std::fprintf(pOut, "\n");
    // Each pair holds a message and how often it came, so a repeated report takes one line.
    for (const auto& Text : Result.mFatalTexts)
        std::fprintf(pOut, "    %5d x %s\n", Text.second, Text.first.c_str());
    std::fprintf(pOut, "  %-22s %d live blocks, %d invalid frees\n", "at exit", Result.mnLiveBlocks,
                 Result.mnInvalidFrees);
    std::fprintf(pOut, "  %-22s %s\n", "result", fDemoRunPassed(Result) ? "passed" : "FAILED");
}
