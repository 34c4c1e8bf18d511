// Curved-patch tessellation: grids of quadratic Bezier control points (odd
// width and height, neighbouring 3 x 3 blocks sharing their borders) become
// curve elements with level-of-detail error tables, normals and bounds.
#pragma once

#include "RenderDll/Common/Elements/REWorld.h"

constexpr int MAX_GRID_SIZE = 65;

class CTess
{
public:
    // The curve element of the w x h control points (row by row), or null
    // after logging "Error patch matrix (%d x %d)\n" for sizes below 3,
    // even or above MAX_GRID_SIZE.
    CRECurve* mfTessCurve(int w, int h, const SPatchControl* pPoints);

    // Out = (a + b) / 2, every component.
    static void mfLerpVert(const SPatchControl& a, const SPatchControl& b, SPatchControl& Out);

    // The working grid: MAX_GRID_SIZE x MAX_GRID_SIZE vertices, row stride
    // MAX_GRID_SIZE.
    typedef SPatchControl TGrid[MAX_GRID_SIZE][MAX_GRID_SIZE];

    // Transposes the w wide, h high part of the grid in place: afterwards
    // it is h wide and w high.
    static void mfTranspose(int w, int h, TGrid& Grid);
};

extern CTess gTess;
