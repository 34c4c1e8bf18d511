// The comparison of two runs' pictures: for each captured frame the mean
// absolute difference per channel (0 to 255) between the two images.
#pragma once

#include <cstdio>

#include "host/demo/DemoImage.h"

struct SDemoFrameDiff
{
    int mnFrame;
    bool mbCompared;  // false: a picture is missing or the sizes differ
    double mDiff[3];  // red, green, blue
};

// The frames of two runs' captures, matched by frame number: A's frames in
// order, then those only B has.
struct SDemoFramePicture
{
    int mnFrame;
    const SDemoImage* mpImage;
};
THostVector<SDemoFrameDiff> fDemoCompareFrames(const THostVector<SDemoFramePicture>& A,
                                               const THostVector<SDemoFramePicture>& B);

// The pairs of runs that `./run demo` compares, by driver folder name.
struct SDemoComparePair
{
    const char* mszA;
    const char* mszB;
};
extern const SDemoComparePair kDemoComparePairs[2];

// Reads the pictures of every pair below szOut, prints the table to pOut and
// writes it into szOut/compare.txt. False when a picture is missing, a size
// differs or the file cannot be written.
bool fDemoCompareRuns(const char* szOut, FILE* pOut);
