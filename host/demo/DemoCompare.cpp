/*
 * Reads the pictures of paired runs from their folders, matches them by name and writes one table
 * of differences. fReadRun loads a folder, fDemoComparePictures pairs and measures, and
 * fDemoCompareRuns formats the rows and gathers the verdict. A missing or unreadable picture does
 * not stop the work: it becomes a row marked as not compared and turns the final result false.
 */
#include "host/demo/DemoCompare.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "tools/demo/DemoLevel.h"

const SDemoComparePair kDemoComparePairs[2] = {
    {"Corvane.win32", "Miraxel.win32"},
    {"Miraxel.linux32", "Miraxel.win32"},
};

namespace
{
const SDemoImage* fPictureOf(const THostVector<SDemoPicture>& Pictures, const THostString& Name)
{
    // A linear search; the pointer it gives is owned by the run's image list.
    for (const SDemoPicture& Picture : Pictures)
        if (Picture.mName == Name)
            return Picture.mpImage;
    return nullptr;
}

// A run's pictures as read from its folder: the frames in frame order, then
// the level's named captures in the level's order.
struct SRunPictures
{
    THostVector<SDemoImage> mImages;
    THostVector<SDemoPicture> mPictures;
};

SRunPictures fReadRun(const std::string& Folder)
{
    THostVector<THostString> Names;
    THostVector<int> Frames;
    std::error_code Error;
    // With the error code given, a folder that cannot be opened yields no entries instead of an
    // exception, and the run has no frames.
    for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error))
    {
        const std::string Name = Entry.path().filename().string();
        int nFrame = 0;
        char szTail[8] = {};
        // "frame-010.png" gives 10 and ".png". The tail takes at most seven characters plus the
        // terminator, so "frame-010.png.bak" leaves ".png.ba" and is refused.
        if (std::sscanf(Name.c_str(), "frame-%d%7s", &nFrame, szTail) == 2 && std::string(szTail) == ".png")
            Frames.push_back(nFrame);
    }
    // Directory order is unspecified, so the numbers are sorted as ints: 20 comes before 100.
    std::sort(Frames.begin(), Frames.end());
    for (int nFrame : Frames)
    {
        char szName[32];
        // Pads to at least three digits: 10 becomes "frame-010", while 1000 keeps all four.
        std::snprintf(szName, sizeof(szName), "frame-%03d", nFrame);
        Names.push_back(szName);
    }
    for (const SDemoShot& Shot : fDemoLevel().mShots)
        if (std::filesystem::exists(Folder + "/" + Shot.mszName + ".png", Error))
            Names.push_back(Shot.mszName);

    SRunPictures Run;
    // Sized once before any address is taken; growing the list later would leave mpImage pointing
    // at freed images.
    Run.mImages.resize(Names.size());
    // A file that cannot be read gets no entry, so the comparison sees it as missing.
    for (size_t i = 0; i < Names.size(); ++i)
        if (fDemoReadPng((Folder + "/" + Names[i].c_str() + ".png").c_str(), &Run.mImages[i]))
            Run.mPictures.push_back({Names[i], &Run.mImages[i]});
    // Returned by move or in place, which keeps the image buffer and the pointers into it; a copy
    // would point into the source.
    return Run;
}
}  // namespace

THostVector<SDemoPictureDiff> fDemoComparePictures(const THostVector<SDemoPicture>& A,
                                                   const THostVector<SDemoPicture>& B)
{
    THostVector<SDemoPictureDiff> Diffs;
    const auto fAdd = [&](const THostString& Name) {
        // Starts as not compared with zero differences, which stands when a picture is absent.
        SDemoPictureDiff Diff = {Name, false, {{0.0, 0.0, 0.0}, 0.0}, {{0.0, 0.0, 0.0}, 0.0}};
        const SDemoImage* pA = fPictureOf(A, Name);
        const SDemoImage* pB = fPictureOf(B, Name);
        // Stops at the first failure, so neither measure gets a null image, and true means both
        // were computed.
        Diff.mbCompared =
            pA && pB && fDemoDiff(*pA, *pB, nullptr, &Diff.mDiff) && fDemoNearDiff(*pA, *pB, &Diff.mNear);
        Diffs.push_back(Diff);
    };
    for (const SDemoPicture& Picture : A)
        fAdd(Picture.mName);
    // Skips names A already gave a row: A with x, y and B with y, z give x, y, z.
    for (const SDemoPicture& Picture : B)
        if (!fPictureOf(A, Picture.mName))
            fAdd(Picture.mName);
    return Diffs;
}

bool fDemoCompareRuns(const char* szOut, FILE* pOut)
{
    char szHead[320];
    std::snprintf(szHead, sizeof(szHead),
                  "Mean absolute difference per channel (0 to 255) and the share of pixels that differ by more "
                  "than %d in some channel (beyond): pixel by pixel, and against the nearest in colour of the\n"
                  "other picture's pixel and its eight neighbours (within a pixel: what differs beyond a shift "
                  "of up to one pixel)\n",
                  DEMO_MUCH_DIFFERENT);
    std::string Table = szHead;
    bool bComplete = true;
    for (const SDemoComparePair& Pair : kDemoComparePairs)
    {
        const SRunPictures A = fReadRun(std::string(szOut) + "/" + Pair.mszA);
        const SRunPictures B = fReadRun(std::string(szOut) + "/" + Pair.mszB);
        Table += std::string("\n") + Pair.mszA + " against " + Pair.mszB + "\n";
        Table += "  picture          red   green    blue   beyond    within a pixel: red green  blue  beyond\n";
        const THostVector<SDemoPictureDiff> Diffs = fDemoComparePictures(A.mPictures, B.mPictures);
        // Two empty folders would otherwise pass, as no row could fail.
        if (Diffs.empty())
        {
            Table += "  no pictures\n";
            bComplete = false;
        }
        for (const SDemoPictureDiff& Diff : Diffs)
        {
            char szLine[160];
            if (Diff.mbCompared)
                std::snprintf(szLine, sizeof(szLine), "  %-12s %7.2f %7.2f %7.2f  %6.2f%%   %17.2f %5.2f %5.2f  %6.2f%%\n",
                              Diff.mName.c_str(), Diff.mDiff.mMean[0], Diff.mDiff.mMean[1], Diff.mDiff.mMean[2],
                              Diff.mDiff.mfMuchShare * 100.0, Diff.mNear.mMean[0], Diff.mNear.mMean[1],
                              Diff.mNear.mMean[2], Diff.mNear.mfMuchShare * 100.0);
            else
                std::snprintf(szLine, sizeof(szLine), "  %-12s not compared (missing or another size)\n",
                              Diff.mName.c_str());
            Table += szLine;
            // One failed row settles the result, but the remaining rows are still written.
            bComplete = bComplete && Diff.mbCompared;
        }
    }
    // The table is printed before the file is tried, so it shows even when the file cannot be
    // opened.
    std::fputs(Table.c_str(), pOut);
    FILE* pFile = std::fopen((std::string(szOut) + "/compare.txt").c_str(), "w");
    bool bWritten = pFile && std::fputs(Table.c_str(), pFile) >= 0;
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered text may only reach the disk here.
    if (pFile)
        bWritten = std::fclose(pFile) == 0 && bWritten;
    return bComplete && bWritten;
}
