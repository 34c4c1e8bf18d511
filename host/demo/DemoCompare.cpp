#include "host/demo/DemoCompare.h"

#include <algorithm>
#include <filesystem>
#include <string>

const SDemoComparePair kDemoComparePairs[2] = {
    {"Corvane.win32", "Miraxel.win32"},
    {"Miraxel.linux32", "Miraxel.win32"},
};

namespace
{
const SDemoImage* fPictureOf(const THostVector<SDemoFramePicture>& Pictures, int nFrame)
{
    for (const SDemoFramePicture& Picture : Pictures)
        if (Picture.mnFrame == nFrame)
            return Picture.mpImage;
    return nullptr;
}

// The frame numbers of the frame-NNN.png files of a folder, and their images.
struct SRunPictures
{
    THostVector<SDemoImage> mImages;
    THostVector<SDemoFramePicture> mPictures;
};

SRunPictures fReadRun(const std::string& Folder)
{
    SRunPictures Run;
    THostVector<int> Frames;
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error))
    {
        const std::string Name = Entry.path().filename().string();
        int nFrame = 0;
        char szTail[8] = {};
        if (std::sscanf(Name.c_str(), "frame-%d%7s", &nFrame, szTail) == 2 && std::string(szTail) == ".png")
            Frames.push_back(nFrame);
    }
    std::sort(Frames.begin(), Frames.end());
    Run.mImages.resize(Frames.size());
    for (size_t i = 0; i < Frames.size(); ++i)
    {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "/frame-%03d.png", Frames[i]);
        if (fDemoReadPng((Folder + szName).c_str(), &Run.mImages[i]))
            Run.mPictures.push_back({Frames[i], &Run.mImages[i]});
    }
    return Run;
}
}  // namespace

THostVector<SDemoFrameDiff> fDemoCompareFrames(const THostVector<SDemoFramePicture>& A,
                                               const THostVector<SDemoFramePicture>& B)
{
    THostVector<SDemoFrameDiff> Diffs;
    const auto fAdd = [&](int nFrame) {
        SDemoFrameDiff Diff = {nFrame, false, {0.0, 0.0, 0.0}};
        const SDemoImage* pA = fPictureOf(A, nFrame);
        const SDemoImage* pB = fPictureOf(B, nFrame);
        Diff.mbCompared = pA && pB && fDemoMeanAbsDiff(*pA, *pB, Diff.mDiff);
        Diffs.push_back(Diff);
    };
    for (const SDemoFramePicture& Picture : A)
        fAdd(Picture.mnFrame);
    for (const SDemoFramePicture& Picture : B)
        if (!fPictureOf(A, Picture.mnFrame))
            fAdd(Picture.mnFrame);
    return Diffs;
}

bool fDemoCompareRuns(const char* szOut, FILE* pOut)
{
    std::string Table = "Mean absolute difference per channel (red green blue, 0 to 255)\n";
    bool bComplete = true;
    for (const SDemoComparePair& Pair : kDemoComparePairs)
    {
        const SRunPictures A = fReadRun(std::string(szOut) + "/" + Pair.mszA);
        const SRunPictures B = fReadRun(std::string(szOut) + "/" + Pair.mszB);
        Table += std::string("\n") + Pair.mszA + " against " + Pair.mszB + "\n";
        const THostVector<SDemoFrameDiff> Diffs = fDemoCompareFrames(A.mPictures, B.mPictures);
        if (Diffs.empty())
        {
            Table += "  no pictures\n";
            bComplete = false;
        }
        for (const SDemoFrameDiff& Diff : Diffs)
        {
            char szLine[96];
            if (Diff.mbCompared)
                std::snprintf(szLine, sizeof(szLine), "  frame %03d  %7.2f %7.2f %7.2f\n", Diff.mnFrame,
                              Diff.mDiff[0], Diff.mDiff[1], Diff.mDiff[2]);
            else
                std::snprintf(szLine, sizeof(szLine), "  frame %03d  not compared (missing or another size)\n",
                              Diff.mnFrame);
            Table += szLine;
            bComplete = bComplete && Diff.mbCompared;
        }
    }
    std::fputs(Table.c_str(), pOut);
    FILE* pFile = std::fopen((std::string(szOut) + "/compare.txt").c_str(), "w");
    bool bWritten = pFile && std::fputs(Table.c_str(), pFile) >= 0;
    if (pFile)
        bWritten = std::fclose(pFile) == 0 && bWritten;
    return bComplete && bWritten;
}
