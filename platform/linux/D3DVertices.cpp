// Vertex formats, strided gathering and matrices.
#include <cstring>

#include "DDrawObjects.h"

namespace
{
// Computes the byte size of vertex formats, packs separate component streams into one interleaved
// vertex array, and supplies 4x4 matrix helpers. Sizing and gathering share the helpers for
// positions and texture coordinates and must account for the same components. If one of them
// gained a component that the other lacks, the gathered offsets would no longer match the stride.
DWORD fPositionSize(DWORD nFVF)
{
    switch (nFVF & D3DFVF_POSITION_MASK)
    {
    case D3DFVF_XYZ:
        return 12;
    case D3DFVF_XYZRHW:
        return 16;
    // Each blend value adds one float to the 12 bytes of XYZ, so XYZB2 takes 12 + 2 * 4 = 20.
    case D3DFVF_XYZB1:
        return 16;
    case D3DFVF_XYZB2:
        return 20;
    case D3DFVF_XYZB3:
        return 24;
    case D3DFVF_XYZB4:
        return 28;
    case D3DFVF_XYZB5:
        return 32;
    default:
        return 0;
    }
}

DWORD fTexCoordSets(DWORD nFVF) { return (nFVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT; }

DWORD fTexCoordSize(DWORD nFVF, DWORD nSet)
{
    // Each texture set has a two-bit size code from bit 16 upwards, and the table is indexed by
    // that code. Code 0 means two floats, so a format that sets no size bits gets 8 bytes per set;
    // code 3 means a single float.
    static const DWORD gFloats[4] = {2, 3, 4, 1};
    return gFloats[(nFVF >> (16 + 2 * nSet)) & 3] * 4;
}

// Scatters one component over the interleaved vertices. The source advances by its own stride, so
// a source stride of 0 repeats the first value for every vertex. A null stream returns false and
// writes nothing.
bool fCopyStream(const D3DDP_PTRSTRIDE& Stream, DWORD nSize, DWORD nVertices, DWORD nOffset, DWORD nStride,
                 BYTE* pOut)
{
    if (!Stream.lpvData)
        return false;
    const BYTE* pIn = static_cast<const BYTE*>(Stream.lpvData);
    for (DWORD i = 0; i < nVertices; ++i)
        std::memcpy(pOut + i * nStride + nOffset, pIn + i * Stream.dwStride, nSize);
    return true;
}
}  // namespace

// For example, XYZ with a normal and one default texture set is 12 + 12 + 8 = 32 bytes.
DWORD fStandinFVFSize(DWORD nFVF)
{
    DWORD nSize = fPositionSize(nFVF);
    if (nFVF & D3DFVF_NORMAL)
        nSize += 12;
    if (nFVF & D3DFVF_RESERVED1)
        nSize += 4;
    if (nFVF & D3DFVF_DIFFUSE)
        nSize += 4;
    if (nFVF & D3DFVF_SPECULAR)
        nSize += 4;
    for (DWORD nSet = 0; nSet < fTexCoordSets(nFVF); ++nSet)
        nSize += fTexCoordSize(nFVF, nSet);
    return nSize;
}

bool fStandinGatherStrided(DWORD nFVF, const D3DDRAWPRIMITIVESTRIDEDDATA& Data, DWORD nVertices,
                           TStandinVector<BYTE>& Out)
{
    DWORD nStride = fStandinFVFSize(nFVF);
    // On failure Out keeps its full size with only some components filled, so the result counts
    // only when true is returned.
    Out.assign(static_cast<size_t>(nStride) * nVertices, 0);
    BYTE* pOut = Out.data();
    DWORD nOffset = fPositionSize(nFVF);
    // Blend values travel in the position stream, so position and weights are copied as one piece.
    // A format without a known position has size 0 and is refused.
    if (!nOffset || !fCopyStream(Data.position, nOffset, nVertices, 0, nStride, pOut))
        return false;
    if (nFVF & D3DFVF_NORMAL)
    {
        if (!fCopyStream(Data.normal, 12, nVertices, nOffset, nStride, pOut))
            return false;
        nOffset += 12;
    }
    // No stream supplies this field; it is skipped and keeps the zeros from the assign above.
    if (nFVF & D3DFVF_RESERVED1)
        nOffset += 4;
    if (nFVF & D3DFVF_DIFFUSE)
    {
        if (!fCopyStream(Data.diffuse, 4, nVertices, nOffset, nStride, pOut))
            return false;
        nOffset += 4;
    }
    if (nFVF & D3DFVF_SPECULAR)
    {
        if (!fCopyStream(Data.specular, 4, nVertices, nOffset, nStride, pOut))
            return false;
        nOffset += 4;
    }
    DWORD nSets = fTexCoordSets(nFVF);
    // The count field of the FVF can hold more sets than the textureCoords array has entries, so
    // it is checked before the array is indexed.
    if (nSets > D3DDP_MAXTEXCOORD_COUNT)
        return false;
    for (DWORD nSet = 0; nSet < nSets; ++nSet)
    {
        DWORD nSize = fTexCoordSize(nFVF, nSet);
        if (!fCopyStream(Data.textureCoords[nSet], nSize, nVertices, nOffset, nStride, pOut))
            return false;
        nOffset += nSize;
    }
    return true;
}

D3DMATRIX fStandinIdentity()
{
    D3DMATRIX Matrix;
    std::memset(&Matrix, 0, sizeof(Matrix));
    Matrix._11 = Matrix._22 = Matrix._33 = Matrix._44 = 1.0f;
    return Matrix;
}

// For row vectors the product applies a first and then b. The result is built in a local, so
// assigning it back to one of the operands is fine.
D3DMATRIX fStandinMultiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX Result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float f = 0.0f;
            for (int k = 0; k < 4; ++k)
                f += a.m[i][k] * b.m[k][j];
            Result.m[i][j] = f;
        }
    return Result;
}
