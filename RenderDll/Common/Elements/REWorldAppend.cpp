/*
 * Appends surface vertices and indices at the end of the shared render buffer. RB_VertexFormat
 * reduces the effector's bits to 0..7, and that number picks a copy loop compiled for exactly
 * those components. The copy calls write where they are told and leave gRBNumVerts alone;
 * RB_AppendWorldSurface advances it last. Room is not checked here, so callers must secure it
 * first.
 */
#include "RenderDll/Common/Elements/REWorldAppend.h"

#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
inline int fEdgeOf(const SWorldVertex& Vert) { return Vert.mnEdge; }
inline int fEdgeOf(const SPatchControl&) { return 0; }

template <int FORMAT, class TVertex>
inline void fPut(const TVertex& Vert, int k)
{
    SRBVertex& Out = gRBVerts[k];
    Out.mXYZ[0] = Vert.mXYZ[0];
    Out.mXYZ[1] = Vert.mXYZ[1];
    Out.mXYZ[2] = Vert.mXYZ[2];
    gRBTexCoords0[k].mfS = Vert.mST[0];
    gRBTexCoords0[k].mfT = Vert.mST[1];
    if (FORMAT & EVB_LIGHTMAP)
    {
        gRBTexCoords1[k].mfS = Vert.mLightST[0];
        gRBTexCoords1[k].mfT = Vert.mLightST[1];
    }
    if (FORMAT & EVB_EDGE)
        Out.mnEdge = fEdgeOf(Vert);
    // Without its bit a component is not written, so the slot keeps what an earlier surface left
    // there.
    if (FORMAT & EVB_NORMALS)
    {
        SRBNormal& Normal = gRBNormals[k];
        Normal.mXYZ[0] = Vert.mNormal[0];
        Normal.mXYZ[1] = Vert.mNormal[1];
        Normal.mXYZ[2] = Vert.mNormal[2];
    }
}

template <int FORMAT>
void fCopyWorld(const SWorldVertex* pVerts, int n, int nAt)
{
    for (int i = 0; i < n; ++i)
        fPut<FORMAT>(pVerts[i], nAt + i);
}

template <int FORMAT>
void fCopyPatch(const SPatchControl* pRow, const int* pColumns, int n, int nAt)
{
    for (int i = 0; i < n; ++i)
        fPut<FORMAT>(pRow[pColumns[i]], nAt + i);
}

typedef void (*TfCopyWorld)(const SWorldVertex*, int, int);
typedef void (*TfCopyPatch)(const SPatchControl*, const int*, int, int);

// The position in the table is the format itself: entry 5 copies lightmap coordinates (1) and
// normals (4).
const TfCopyWorld kCopyWorld[8] = {fCopyWorld<0>, fCopyWorld<1>, fCopyWorld<2>, fCopyWorld<3>,
                                   fCopyWorld<4>, fCopyWorld<5>, fCopyWorld<6>, fCopyWorld<7>};
const TfCopyPatch kCopyPatch[8] = {fCopyPatch<0>, fCopyPatch<1>, fCopyPatch<2>, fCopyPatch<3>,
                                   fCopyPatch<4>, fCopyPatch<5>, fCopyPatch<6>, fCopyPatch<7>};
}  // namespace

int RB_VertexFormat()
{
    int nFormat = gRBCurEffector ? gRBCurEffector->mnVertexBits : 0;
    // Below 4 the normals bit is clear, so adding it cannot carry: 3 becomes 7.
    if (nFormat < EVB_NORMALS && r_ShowNormals.mnValue)
        nFormat += EVB_NORMALS;
    return nFormat & 7;
}

void RB_CopyWorldVerts(int nFormat, const SWorldVertex* pVerts, int n, int nAt)
{
    kCopyWorld[nFormat & 7](pVerts, n, nAt);
}

void RB_CopyPatchVerts(int nFormat, const SPatchControl* pRow, const int* pColumns, int n, int nAt)
{
    kCopyPatch[nFormat & 7](pRow, pColumns, n, nAt);
}

void RB_AppendOffsetIndices(const int32_t* pIndices, int nIndices)
{
    uint16_t* pOut = &gRBIndices[gRBNumIndices];
    // With 100 vertices already in the buffer, a stored index 2 becomes 102.
    const int nBase = gRBNumVerts;
    for (int i = 0; i < nIndices; ++i)
        pOut[i] = uint16_t(nBase + (pIndices[i] & 0xFFFF));
    gRBNumIndices += nIndices;
}

void RB_AppendWorldSurface(const SWorldVertex* pVerts, int n, const int32_t* pIndices, int nIndices)
{
    // Indices and vertices both start from the old gRBNumVerts, so it may only advance after both
    // are written.
    RB_AppendOffsetIndices(pIndices, nIndices);
    RB_CopyWorldVerts(RB_VertexFormat(), pVerts, n, gRBNumVerts);
    RB_SetCustomNormals(n);
    RB_StepSequenceFrames();
    gRBNumVerts += n;
}
