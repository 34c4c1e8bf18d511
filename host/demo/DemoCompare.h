// The comparison of two runs' pictures: for each picture both runs wrote
// (the numbered frames, then the named captures), the mean absolute
// difference per channel (0 to 255) and the share of pixels that differ
// much (DEMO_MUCH_DIFFERENT), pixel by pixel and beyond a shift of up to
// one pixel.
#pragma once

#include <cstdio>

#include "host/demo/DemoImage.h"

// A picture of a run: "frame-010", or a named capture's name.
struct SDemoPicture
{
    THostString mName;
    const SDemoImage* mpImage;
};

struct SDemoPictureDiff
{
    THostString mName;
    bool mbCompared;  // false: a picture is missing or the sizes differ
    SDemoDiff mDiff;
    SDemoDiff mNear;  // beyond a shift of up to one pixel (fDemoNearDiff)
};

// The pictures of two runs matched by name: A's in order, then those only B has.
THostVector<SDemoPictureDiff> fDemoComparePictures(const THostVector<SDemoPicture>& A,
                                                   const THostVector<SDemoPicture>& B);

// The pairs of runs that `./run demo` compares, by driver folder name.
struct SDemoComparePair
{
    const char* mszA;
    const char* mszB;
};
extern const SDemoComparePair kDemoComparePairs[2];

// Reads the pictures of every pair below szOut (the frame-NNN.png files and
// the named captures of the demo level), prints the table to pOut and
// writes it into szOut/compare.txt. False when a picture is missing, a size
// differs or the file cannot be written.
bool fDemoCompareRuns(const char* szOut, FILE* pOut);
