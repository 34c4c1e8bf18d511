#include "RenderDll/Common/Tess.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/RenderVars.h"

CTess gTess;

namespace
{
constexpr float ERROR_FLAT = 999.0f;
constexpr double FLAT_DEVIATION = 0.1;
constexpr double WRAP_DISTANCE = 1.0;
constexpr float BOUNDS_START = 100000.0f;
constexpr int NUM_FLOATS = sizeof(SPatchControl) / sizeof(float);

struct SVecD
{
    double x, y, z;
};

SVecD fPos(const SPatchControl& v) { return {v.mXYZ[0], v.mXYZ[1], v.mXYZ[2]}; }
SVecD fSub(const SVecD& a, const SVecD& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SVecD fAdd(const SVecD& a, const SVecD& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SVecD fScale(const SVecD& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double fDot(const SVecD& a, const SVecD& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double fLength(const SVecD& a) { return std::sqrt(fDot(a, a)); }
SVecD fCross(const SVecD& a, const SVecD& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// How far the quadratic through A, B, C bulges from the segment A-C.
double fDeviation(const SPatchControl& A, const SPatchControl& B, const SPatchControl& C)
{
    const SVecD a = fPos(A);
    const SVecD Mid = fScale(fAdd(fAdd(a, fScale(fPos(B), 2.0)), fPos(C)), 0.25);
    const SVecD v = fSub(Mid, a);
    SVecD Dir = fSub(fPos(C), a);
    const double fLen = fLength(Dir);
    if (fLen != 0.0)
        Dir = fScale(Dir, 1.0 / fLen);
    return fLength(fSub(v, fScale(Dir, fDot(v, Dir))));
}

// Subdivides the columns of the w x h grid until each bulges by no more
// than r_CurveSubdivisions, filling the column error table.
void fSubdivideColumns(CTess::TGrid& Grid, int& w, int h, float* pErrors)
{
    for (int i = 0; i < MAX_GRID_SIZE; ++i)
        pErrors[i] = 0.0f;
    int j = 2;
    while (j < w)
    {
        double fDev = 0.0;
        for (int r = 0; r < h; ++r)
        {
            const double d = fDeviation(Grid[r][j - 2], Grid[r][j - 1], Grid[r][j]);
            if (d > fDev)
                fDev = d;
        }
        if (fDev < FLAT_DEVIATION)
        {
            pErrors[j - 1] = ERROR_FLAT;
            j += 2;
            continue;
        }
        if (w + 2 > MAX_GRID_SIZE || r_CurveSubdivisions.mfValue >= fDev)
        {
            pErrors[j - 1] = float(1.0 / fDev);
            j += 2;
            continue;
        }
        pErrors[j] = float(1.0 / fDev);
        for (int r = 0; r < h; ++r)
        {
            SPatchControl* pRow = Grid[r];
            SPatchControl Prev, Next, Mid;
            CTess::mfLerpVert(pRow[j - 2], pRow[j - 1], Prev);
            CTess::mfLerpVert(pRow[j - 1], pRow[j], Next);
            CTess::mfLerpVert(Prev, Next, Mid);
            std::memmove(&pRow[j + 2], &pRow[j], (w - j) * sizeof(SPatchControl));
            pRow[j - 1] = Prev;
            pRow[j] = Mid;
            pRow[j + 1] = Next;
        }
        w += 2;
    }
}

// Moves the approximating (odd) rows, then columns, onto the curve.
void fProjectOntoCurve(CTess::TGrid& Grid, int w, int h)
{
    SPatchControl A, B;
    for (int c = 0; c < w; ++c)
        for (int r = 1; r < h; r += 2)
        {
            CTess::mfLerpVert(Grid[r][c], Grid[r + 1][c], A);
            CTess::mfLerpVert(Grid[r][c], Grid[r - 1][c], B);
            CTess::mfLerpVert(A, B, Grid[r][c]);
        }
    for (int r = 0; r < h; ++r)
        for (int c = 1; c < w; c += 2)
        {
            CTess::mfLerpVert(Grid[r][c], Grid[r][c + 1], A);
            CTess::mfLerpVert(Grid[r][c], Grid[r][c - 1], B);
            CTess::mfLerpVert(A, B, Grid[r][c]);
        }
}

// Drops the inner columns, then rows, marked flat.
void fRemoveFlatLines(CTess::TGrid& Grid, int& w, int& h, float* pColErrors, float* pRowErrors)
{
    for (int c = 1; c < w - 1; ++c)
    {
        if (pColErrors[c] != ERROR_FLAT)
            continue;
        for (int r = 0; r < h; ++r)
            std::memmove(&Grid[r][c], &Grid[r][c + 1], (w - 1 - c) * sizeof(SPatchControl));
        std::memmove(&pColErrors[c], &pColErrors[c + 1], (w - 1 - c) * sizeof(float));
        --w;
    }
    for (int r = 1; r < h - 1; ++r)
    {
        if (pRowErrors[r] != ERROR_FLAT)
            continue;
        for (int k = r; k < h - 1; ++k)
            std::memcpy(Grid[k], Grid[k + 1], w * sizeof(SPatchControl));
        std::memmove(&pRowErrors[r], &pRowErrors[r + 1], (h - 1 - r) * sizeof(float));
        --h;
    }
}

// Makes the grid at least as wide as high: transposed, rows reversed.
void fMakeWide(CTess::TGrid& Grid, int& w, int& h, float* pColErrors, float* pRowErrors)
{
    if (h <= w)
        return;
    CTess::mfTranspose(w, h, Grid);
    float OldRows[MAX_GRID_SIZE];
    std::memcpy(OldRows, pRowErrors, sizeof(OldRows));
    std::memcpy(pRowErrors, pColErrors, MAX_GRID_SIZE * sizeof(float));
    for (int k = 0; k < h; ++k)
        pColErrors[k] = OldRows[h - 1 - k];
    const int nOldW = w;
    w = h;
    h = nOldW;
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w / 2; ++i)
        {
            const SPatchControl Tmp = Grid[r][i];
            Grid[r][i] = Grid[r][w - 1 - i];
            Grid[r][w - 1 - i] = Tmp;
        }
}

bool fNear(const SPatchControl& a, const SPatchControl& b)
{
    return fLength(fSub(fPos(a), fPos(b))) <= WRAP_DISTANCE;
}

// Wraps a neighbour's line number around a closed side; the seam line is
// shared, so the step skips it.
int fWrap(int n, int nCount, bool bWrap)
{
    if (!bWrap)
        return n;
    if (n < 0)
        return n + nCount - 1;
    if (n >= nCount)
        return n + 1 - nCount;
    return n;
}

void fComputeNormals(CTess::TGrid& Grid, int w, int h)
{
    static const int kSteps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1},
                                     {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    bool bWrapW = true;
    for (int r = 0; r < h && bWrapW; ++r)
        bWrapW = fNear(Grid[r][0], Grid[r][w - 1]);
    bool bWrapH = true;
    for (int c = 0; c < w && bWrapH; ++c)
        bWrapH = fNear(Grid[0][c], Grid[h - 1][c]);

    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
        {
            const SVecD Here = fPos(Grid[r][c]);
            SVecD Around[8];
            bool Good[8];
            for (int k = 0; k < 8; ++k)
            {
                Good[k] = false;
                for (int nDist = 1; nDist <= 3; ++nDist)
                {
                    const int x = fWrap(c + kSteps[k][0] * nDist, w, bWrapW);
                    const int y = fWrap(r + kSteps[k][1] * nDist, h, bWrapH);
                    if (x < 0 || x >= w || y < 0 || y >= h)
                        break;
                    const SVecD Delta = fSub(fPos(Grid[y][x]), Here);
                    const double fLen = fLength(Delta);
                    if (fLen == 0.0)
                        continue;
                    Around[k] = fScale(Delta, 1.0 / fLen);
                    Good[k] = true;
                    break;
                }
            }
            SVecD Sum = {0.0, 0.0, 0.0};
            for (int k = 0; k < 8; ++k)
            {
                const int k1 = (k + 1) & 7;
                if (!Good[k] || !Good[k1])
                    continue;
                const SVecD n = fCross(Around[k1], Around[k]);
                const double fLen = fLength(n);
                if (fLen != 0.0)
                    Sum = fAdd(Sum, fScale(n, 1.0 / fLen));
            }
            const double fLen = fLength(Sum);
            float* pNormal = Grid[r][c].mNormal;
            for (int a = 0; a < 3; ++a)
                pNormal[a] = 0.0f;
            if (fLen != 0.0)
            {
                pNormal[0] = float(Sum.x / fLen);
                pNormal[1] = float(Sum.y / fLen);
                pNormal[2] = float(Sum.z / fLen);
            }
        }
}

template <class T>
T* fHostArray(int nCount)
{
    if (nCount <= 0)
        return nullptr;
    return static_cast<T*>(gHost.mMemory->mfAlloc(nCount * int(sizeof(T)), "malloc"));
}

CRECurve* fBuildCurve(const CTess::TGrid& Grid, int w, int h, const float* pColErrors,
                      const float* pRowErrors)
{
    CRECurve* pCurve = new CRECurve();
    if (!pCurve)
        return nullptr;
    pCurve->mpGrid = fHostArray<SPatchControl>(w * h);
    pCurve->mpColumnErrors = fHostArray<float>(w);
    pCurve->mpRowErrors = fHostArray<float>(h);
    if ((w * h > 0 && !pCurve->mpGrid) || (w > 0 && !pCurve->mpColumnErrors) ||
        (h > 0 && !pCurve->mpRowErrors))
    {
        pCurve->mfDestroy(1);
        return nullptr;
    }
    pCurve->mnWidth = w;
    pCurve->mnHeight = h;
    for (int r = 0; r < h; ++r)
        std::memcpy(&pCurve->mpGrid[r * w], Grid[r], w * sizeof(SPatchControl));
    std::memcpy(pCurve->mpColumnErrors, pColErrors, w * sizeof(float));
    std::memcpy(pCurve->mpRowErrors, pRowErrors, h * sizeof(float));

    float Mins[3] = {BOUNDS_START, BOUNDS_START, BOUNDS_START};
    float Maxs[3] = {-BOUNDS_START, -BOUNDS_START, -BOUNDS_START};
    for (int i = 0; i < w * h; ++i)
        for (int a = 0; a < 3; ++a)
        {
            const float v = pCurve->mpGrid[i].mXYZ[a];
            if (v < Mins[a])
                Mins[a] = v;
            if (v > Maxs[a])
                Maxs[a] = v;
        }
    double fRadius2 = 0.0;
    for (int a = 0; a < 3; ++a)
    {
        pCurve->mMins[a] = Mins[a];
        pCurve->mMaxs[a] = Maxs[a];
        pCurve->mCenter[a] = (Mins[a] + Maxs[a]) * 0.5f;
        pCurve->mLodCenter[a] = pCurve->mCenter[a];
        const double d = double(Mins[a]) - pCurve->mCenter[a];
        fRadius2 += d * d;
    }
    pCurve->mfRadius = float(std::sqrt(fRadius2));
    pCurve->mfLodRadius = pCurve->mfRadius;
    return pCurve;
}
}  // namespace

void CTess::mfLerpVert(const SPatchControl& a, const SPatchControl& b, SPatchControl& Out)
{
    const float* pA = a.mXYZ;
    const float* pB = b.mXYZ;
    float* pOut = Out.mXYZ;
    for (int i = 0; i < NUM_FLOATS; ++i)
        pOut[i] = (pA[i] + pB[i]) * 0.5f;
}

void CTess::mfTranspose(int w, int h, TGrid& Grid)
{
    const int n = w > h ? w : h;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
        {
            const SPatchControl Tmp = Grid[i][j];
            Grid[i][j] = Grid[j][i];
            Grid[j][i] = Tmp;
        }
}

CRECurve* CTess::mfTessCurve(int w, int h, const SPatchControl* pPoints)
{
    GUARDED_BEGIN
    if (w < 3 || h < 3 || !(w & 1) || !(h & 1) || w > MAX_GRID_SIZE || h > MAX_GRID_SIZE ||
        !pPoints)
    {
        gHost.mConsole->mfLog(3, "Error patch matrix (%d x %d)\n", w, h);
        return nullptr;
    }
    TGrid Grid;
    for (int r = 0; r < h; ++r)
        std::memcpy(Grid[r], &pPoints[r * w], w * sizeof(SPatchControl));

    float Errors[2][MAX_GRID_SIZE];
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        fSubdivideColumns(Grid, w, h, Errors[nPass]);
        mfTranspose(w, h, Grid);
        const int nOldW = w;
        w = h;
        h = nOldW;
    }
    float* pColErrors = Errors[0];
    float* pRowErrors = Errors[1];
    fProjectOntoCurve(Grid, w, h);
    fRemoveFlatLines(Grid, w, h, pColErrors, pRowErrors);
    fMakeWide(Grid, w, h, pColErrors, pRowErrors);
    fComputeNormals(Grid, w, h);
    return fBuildCurve(Grid, w, h, pColErrors, pRowErrors);
    GUARDED_END("CTess::mfTessCurve")
}
