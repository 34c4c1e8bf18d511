// Tessellated curved patches: drawn in strips of grid rows, with the
// columns and rows chosen by the level of detail.
#include <cmath>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Elements/REWorldAppend.h"
#include "RenderDll/Common/Elements/REWorldLightMarks.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/WorldSurface.h"

namespace
{
// Most vertices and indices one batch takes of a curve; less when the
// render buffer is smaller.
constexpr int CURVE_BATCH_VERTS = 1000;
constexpr int CURVE_BATCH_INDICES = 6000;
// Sizes the line lists in mfDraw, which refuses larger grids.
constexpr int MAX_CURVE_SIDE = 65;

// The drawn lines of one direction: 0, the inner lines whose error is at
// most fLod, the last. Gives their count.
int fPickLines(const float* pErrors, int nLines, float fLod, int* pOut)
{
    int n = 0;
    pOut[n++] = 0;
    for (int i = 1; i < nLines - 1; ++i)
        if (pErrors[i] <= fLod)
            pOut[n++] = i;
    pOut[n++] = nLines - 1;
    return n;
}

// Triangles of a strip of nRows x nCols vertices starting at nBase.
void fAppendStripIndices(int nBase, int nRows, int nCols)
{
    uint16_t* pOut = &gRBIndices[gRBNumIndices];
    for (int r = 0; r < nRows - 1; ++r)
    {
        // Each cell gives two triangles that share a diagonal. With nBase 10 and nCols 3, the
        // first cell is 10, 13, 11 and 11, 13, 14.
        const int nUpper = nBase + r * nCols;
        const int nLower = nUpper + nCols;
        for (int j = 0; j < nCols - 1; ++j)
        {
            *pOut++ = uint16_t(nUpper + j);
            *pOut++ = uint16_t(nLower + j);
            *pOut++ = uint16_t(nUpper + j + 1);
            *pOut++ = uint16_t(nUpper + j + 1);
            *pOut++ = uint16_t(nLower + j);
            *pOut++ = uint16_t(nLower + j + 1);
        }
    }
    gRBNumIndices += 6 * (nRows - 1) * (nCols - 1);
}
}  // namespace

CRECurve::CRECurve()
{
    mnType = ERE_Curve;
    mnFlags = FRE_OBJECTSPACE;
    mbDynLights = 1;
}

CRECurve::CRECurve(const CRECurve& Other) : CRendElement(Other)
{
    for (int i = 0; i < 3; ++i)
    {
        mMins[i] = Other.mMins[i];
        mMaxs[i] = Other.mMaxs[i];
        mCenter[i] = Other.mCenter[i];
        mLodCenter[i] = Other.mLodCenter[i];
    }
    mfRadius = Other.mfRadius;
    mfLodRadius = Other.mfLodRadius;
    mpGrid = Other.mpGrid;
    mnWidth = Other.mnWidth;
    mnHeight = Other.mnHeight;
    mpColumnErrors = Other.mpColumnErrors;
    mpRowErrors = Other.mpRowErrors;
    mLightmap = Other.mLightmap;
    mpLightTexels = Other.mpLightTexels;
    mnDLightMask = Other.mnDLightMask;
    mpCollide = Other.mpCollide;
    // The grid and error arrays stay with the element copied from, so a copy can draw only while
    // those arrays live.
    mbOwnsArrays = 0;
}

CRECurve::~CRECurve()
{
    if (!mbOwnsArrays)
        return;
    // These arrays come from the host's allocator and must go back through it, not through
    // delete[]. mpCollide is left alone because it is not owned.
    if (mpGrid)
        gHost.mMemory->mfFree(mpGrid);
    if (mpColumnErrors)
        gHost.mMemory->mfFree(mpColumnErrors);
    if (mpRowErrors)
        gHost.mMemory->mfFree(mpRowErrors);
}

CRendElement* CRECurve::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

CRendElement* CRECurve::mfCopy() { return new CRECurve(*this); }

void CRECurve::mfMarkLights(SWorldSurface* pSurface, uint32_t nMask)
{
    // Tests the light's bounding cube against the box: a light at x = 100 with radius 30 misses a
    // box ending at x = 60, since 70 > 60. Near a corner a light may be kept although its sphere
    // misses. Bits the surface already records stay in the mask untested.
    mnDLightMask |= fMarkReachingLights(pSurface, nMask, [this](const SDynLight& Light) {
        for (int a = 0; a < 3; ++a)
            if (Light.mOrigin[a] - Light.mfRadius > mMaxs[a] || Light.mOrigin[a] + Light.mfRadius < mMins[a])
                return false;
        return true;
    });
}

float CRECurve::mfLodValue() const
{
    float Center[3];
    for (int a = 0; a < 3; ++a)
        Center[a] = gObjOrigin[a] + mLodCenter[0] * gObjAxes[0][a] +
                    mLodCenter[1] * gObjAxes[1][a] + mLodCenter[2] * gObjAxes[2][a] -
                    gCurView.mOrigin[a];
    const float* Forward = gCurView.mForward;
    const float fAlong = Center[0] * Forward[0] + Center[1] * Forward[1] + Center[2] * Forward[2];
    // The absolute value treats a patch behind the view like one in front. At depth 500 with
    // radius 100 and a bias of 4 the result is 4 / 400 = 0.01; closer patches get a larger value
    // and so keep more lines.
    float fDepth = std::fabs(fAlong) - mfLodRadius;
    if (fDepth < 1.0f)
        fDepth = 1.0f;
    return r_CurveLodBias.mfValue / fDepth;
}

int CRECurve::mfDraw()
{
    GUARDED_BEGIN
    ++gCurveStats.mnRendered;
    gRBLightMask |= mnDLightMask;
    // fPickLines needs two lines each way, and Columns and Rows hold 65 entries at most.
    if (!mpGrid || !mpColumnErrors || !mpRowErrors || mnWidth < 2 || mnHeight < 2 || mnWidth > MAX_CURVE_SIDE ||
        mnHeight > MAX_CURVE_SIDE)
        return 0;

    const float fLod = mfLodValue();
    int Columns[MAX_CURVE_SIDE];
    int Rows[MAX_CURVE_SIDE];
    const int nCols = fPickLines(mpColumnErrors, mnWidth, fLod, Columns);
    const int nRows = fPickLines(mpRowErrors, mnHeight, fLod, Rows);
    const int nVertLimit = gRBMaxVerts < CURVE_BATCH_VERTS ? gRBMaxVerts : CURVE_BATCH_VERTS;
    const int nIndexLimit =
        3 * gRBMaxTris < CURVE_BATCH_INDICES ? 3 * gRBMaxTris : CURVE_BATCH_INDICES;
    const int nFormat = RB_VertexFormat();

    int nVertsAdded = 0;
    int nIndicesAdded = 0;
    int nStart = 0;
    while (nStart < nRows - 1)
    {
        // Goes negative when the batch already holds more than nVertLimit vertices, which leads to
        // the flush below.
        const int nRowsFit = (nVertLimit - gRBNumVerts) / nCols;
        const int nQuadRowsFit = (nIndexLimit - gRBNumIndices) / (6 * nCols);
        // Counts vertex rows from here on, one more than the quad rows drawn. For 9 columns in an
        // empty batch of 1000 vertices and 6000 indices, both fits are 111, the strip is cut to
        // 110 rows, and then to the rows that remain.
        int nStripRows = nQuadRowsFit;
        if (nRowsFit < nStripRows + 1)
            nStripRows = nRowsFit - 1;
        if (nStart + nStripRows > nRows)
            nStripRows = nRows - nStart;
        if (nRowsFit < 2 || nQuadRowsFit < 1 || nStripRows < 2)
        {
            if (gRBNumVerts == 0 && gRBNumIndices == 0)
            {
                // Not even two rows fit an empty batch.
                gHost.mConsole->mfFatal("CRender3D::mfRB_CheckOverflow: verts > MAX (%d > %d)\n",
                                        2 * nCols, nVertLimit);
                // Should mfFatal return, leaving the loop avoids flushing an empty batch forever.
                break;
            }
            // nStart is unchanged, so the same strip is tried again in the new batch. The effector
            // stays the same, which keeps nFormat valid.
            gRenderer->mfRB_End();
            gRenderer->mfRB_BeginEffector(gRBCurEffector, gRBCurFog);
            continue;
        }
        const int nBase = gRBNumVerts;
        for (int r = 0; r < nStripRows; ++r)
            RB_CopyPatchVerts(nFormat, &mpGrid[Rows[nStart + r] * mnWidth], Columns, nCols,
                              nBase + r * nCols);
        RB_StepSequenceFrames();
        fAppendStripIndices(nBase, nStripRows, nCols);
        gRBNumVerts += nStripRows * nCols;
        nVertsAdded += nStripRows * nCols;
        nIndicesAdded += 6 * (nStripRows - 1) * (nCols - 1);
        // The last row of a strip is copied again as the first of the next, so no gap opens
        // between them: 9 rows in strips of 5 are 0..4 and 4..8. The returned vertex count
        // includes such repeats.
        nStart += nStripRows - 1;
    }
    gCurveStats.mnVerts += nVertsAdded;
    gCurveStats.mnIndices += nIndicesAdded;
    return nVertsAdded;
    GUARDED_END("CRECurve::mfDraw")
}
