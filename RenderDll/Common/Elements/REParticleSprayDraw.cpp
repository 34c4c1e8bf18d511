// Particle sprays in the frame: cull, draw (through the backend for points
// and lines, as camera-facing quads in the render buffer otherwise) and the
// status page.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// Takes a spray through the frame. mfCull advances the simulation and tests a box around the live
// particles; mfDraw then hands points and lines to the renderer, or appends camera-facing quads to
// the shared render buffer. Trails and beams become a row of quads between the oldest trail entry
// and the drawn position. mfDraw also marks the object finished when a limited spray has run out,
// and both methods feed the counters that the status page prints.
constexpr float BOX_START = 99999.0f;
const uint16_t kQuadIndices[6] = {3, 0, 2, 2, 0, 1};
const float kQuadST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The view's right and up axes (up negated in a mirrored view) in the space
// of the current object.
void fViewAxesInObjectSpace(float* pRight, float* pUp)
{
    // Each component is the dot product of a view axis with one object axis; right is the negated
    // left.
    const float fUpSign = gCurView.mbMirror ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float* pAxis = gObjAxes[i];
        pRight[i] = -(gCurView.mLeft[0] * pAxis[0] + gCurView.mLeft[1] * pAxis[1] +
                      gCurView.mLeft[2] * pAxis[2]);
        pUp[i] = fUpSign * (gCurView.mUp[0] * pAxis[0] + gCurView.mUp[1] * pAxis[1] +
                            gCurView.mUp[2] * pAxis[2]);
    }
}

const float* fTrailEntry(const SParticle* p, int k) { return k == 0 ? p->mBase : p->mTrail[k - 1]; }

void fAddToBox(const float* p, float* pMins, float* pMaxs)
{
    for (int a = 0; a < 3; ++a)
    {
        if (p[a] < pMins[a])
            pMins[a] = p[a];
        if (p[a] > pMaxs[a])
            pMaxs[a] = p[a];
    }
}

// One quad at the centre; 0 when the buffer cannot take it.
int fAppendQuad(const float* pCentre, const float (*pCorners)[3], SRBColor Color)
{
    // Room must be secured before the counts are read, since a flush restarts them and would leave
    // the indices pointing at the wrong vertices.
    if (!gRenderer->mfRB_CheckOverflow(4, 2))
        return 0;
    for (int i = 0; i < 6; ++i)
        gRBIndices[gRBNumIndices + i] = uint16_t(kQuadIndices[i] + gRBNumVerts);
    gRBNumIndices += 6;
    for (int v = 0; v < 4; ++v)
    {
        SRBVertex& Vert = gRBVerts[gRBNumVerts + v];
        for (int a = 0; a < 3; ++a)
            Vert.mXYZ[a] = pCentre[a] + pCorners[v][a];
        gRBTexCoords0[gRBNumVerts + v].mfS = kQuadST[v][0];
        gRBTexCoords0[gRBNumVerts + v].mfT = kQuadST[v][1];
        gRBColors[gRBNumVerts + v] = Color;
    }
    gRBNumVerts += 4;
    return 1;
}
}  // namespace

// Simulates before any early return, so particles keep moving and ageing even while the spray is
// out of view or culling is switched off.
int CREParticleSpray::mfCull(int)
{
    GUARDED_BEGIN
    mfSimulate();
    if (r_NoCull.mnValue)
        return 0;
    ++gParticleStats.mnOccluding;
    // An empty spray is not culled, so that mfDraw can still mark its object finished.
    if (!mInfo.mpActive)
        return 0;
    // Starts inside out, so the first particle sets both ends of every axis.
    float Mins[3] = {BOX_START, BOX_START, BOX_START};
    float Maxs[3] = {-BOX_START, -BOX_START, -BOX_START};
    const int nDrawType = mInfo.mParticle.mnDrawType;
    const bool bTrails = nDrawType == EPDT_Lines || nDrawType == EPDT_PolySegs;
    for (const SParticle* p = mInfo.mpActive; p; p = p->mpNext)
    {
        fAddToBox(p->mBase, Mins, Maxs);
        // The latest earlier position widens the box for the kinds that are drawn as a stretch.
        if (bTrails)
            fAddToBox(p->mTrail[0], Mins, Maxs);
    }
    // Moves the box from object space into the world for the test.
    if ((mnFlags & FRE_OBJECTSPACE) && gRBCurObject)
        for (int a = 0; a < 3; ++a)
        {
            Mins[a] += gRBCurObject->mOrigin[a];
            Maxs[a] += gRBCurObject->mOrigin[a];
        }
    return CullBox(Mins, Maxs);
    GUARDED_END("CREParticleSpray::mfCull")
}

int CREParticleSpray::mfDraw()
{
    GUARDED_BEGIN
    ++gParticleStats.mnSprays;
    const int nDrawType = mInfo.mParticle.mnDrawType;
    // The draw type of the particles decides for the whole spray, sparks included. This path
    // returns before the lifetime handling below.
    if (nDrawType == EPDT_Points || nDrawType == EPDT_Lines)
        return gRenderer->mfDrawParticles(&mInfo, static_cast<int>(mnFlags));

    // Counted per quad: a flush inside the draw restarts the buffer's counts.
    int nVerts = 0, nIndices = 0, nDrawn = 0;
    if (mInfo.mpActive)
    {
        float R[3], U[3];
        fViewAxesInObjectSpace(R, U);
        // Corner directions in the order that kQuadIndices and kQuadST expect: up right, up left,
        // down left, down right.
        const float Dirs[4][3] = {{R[0] + U[0], R[1] + U[1], R[2] + U[2]},
                                  {-R[0] + U[0], -R[1] + U[1], -R[2] + U[2]},
                                  {-R[0] - U[0], -R[1] - U[1], -R[2] - U[2]},
                                  {R[0] - U[0], R[1] - U[1], R[2] - U[2]}};
        float Corners[4][3] = {};
        float fLastHalf = 0.0f;
        bool bCorners = false;
        for (SParticle* p = mInfo.mpActive; p; p = p->mpNext)
        {
            ++gParticleStats.mnParticles;
            // Counted before the quads are built, so a live particle that yields none still keeps
            // a spray with a negative mfLife from finishing.
            ++nDrawn;
            const SParticleParams& P = p->mbSpark ? mInfo.mSpark : mInfo.mParticle;
            const float h = p->mfSize * 0.5f;
            // The corners are rebuilt only when the size differs from the previous particle's, so
            // runs of equal size share them. A size of 4 puts each corner 2 units along both axes.
            if (!bCorners || h != fLastHalf)
            {
                for (int v = 0; v < 4; ++v)
                    for (int a = 0; a < 3; ++a)
                        Corners[v][a] = Dirs[v][a] * h;
                fLastHalf = h;
                bCorners = true;
            }
            float Centre[3], Step[3] = {};
            memcpy(Centre, p->mPos, sizeof(Centre));
            int nCount = 1;
            if (P.mnDrawType != EPDT_Polygons)
            {
                // The row starts at the oldest trail entry and runs towards the drawn position.
                const float* pStart = fTrailEntry(p, P.mnStackSize);
                float d[3];
                for (int a = 0; a < 3; ++a)
                    d[a] = p->mPos[a] - pStart[a];
                const float fLen = FastSqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // Number of spacings in the stretch: length 10, mfSegmOffs 0.5 and size 4 give 5.
                const float n = fLen / (P.mfSegmOffs * p->mfSize);
                // Without a spacing the segment count has no bound: no quads.
                if (!std::isfinite(n))
                    continue;
                memcpy(Centre, pStart, sizeof(Centre));
                // A stretch of one spacing or less gets a single quad at its start.
                if (fLen != 0.0f && n > 1.0f)
                {
                    for (int a = 0; a < 3; ++a)
                        Step[a] = d[a] / n;
                    // Rounded to the nearest count: 2.6 spacings give 3 quads. The cap cuts quads
                    // from the end at the drawn position, since the row is laid from the start.
                    nCount = int(std::trunc(n + 0.5f));
                    if (nCount > P.mnSegmsMax)
                        nCount = P.mnSegmsMax;
                }
            }
            SRBColor Color;
            for (int c = 0; c < 4; ++c)
                Color.mC[c] = uint8_t(int(p->mColor[c] * 255.0f));
            for (int q = 0; q < nCount; ++q)
            {
                // Without room the rest of this particle's row is dropped; the next particle asks
                // again.
                if (!fAppendQuad(Centre, Corners, Color))
                    break;
                nVerts += 4;
                nIndices += 6;
                for (int a = 0; a < 3; ++a)
                    Centre[a] += Step[a];
            }
        }
    }
    RB_StepSequenceFrames();
    CCObject* pObject = gRBCurObject;
    if (mInfo.mfLife > 0.0f)
    {
        // A timed spray ends by the object's age, whether or not particles are still alive.
        if (pObject && gTime - pObject->mfSpawnTime >= mInfo.mfLife)
            pObject->mnFinished = 1;
        return nIndices;
    }
    if (mInfo.mfLife < 0.0f)
    {
        // The result here is the number of particles, not indices. The object finishes on the
        // first draw that finds none left.
        if (nDrawn)
            return nDrawn;
        if (pObject)
            pObject->mnFinished = 1;
        return 0;
    }
    gParticleStats.mnVerts += nVerts;
    gParticleStats.mnIndices += nIndices;
    return nIndices;
    GUARDED_END("CREParticleSpray::mfDraw")
}

void CREParticleSpray::mfPrintStatus()
{
    // The title stands last because the page is printed from the bottom line up; its 0 only fills
    // the value column.
    const SStatusLine Lines[] = {
        {"Num Indices: %i\n", gParticleStats.mnIndices},
        {"Num Verts: %i\n", gParticleStats.mnVerts},
        {"Num Render Particles: %i\n", gParticleStats.mnParticles},
        {"Num Render Particle Sprays: %i\n", gParticleStats.mnSprays},
        {"Num Occluding Particle Sprays: %i\n", gParticleStats.mnOccluding},
        {"\nParticles status info:\n", 0},
    };
    fPrintStatusLines(Lines, sizeof(Lines) / sizeof(Lines[0]));
}
