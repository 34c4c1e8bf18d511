// Vertex deformations of the per-vertex table; they move gRBVerts along the
// normals (or away from the deform centre).
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"
#include "RenderDll/Common/Eval/RenderEvalVec4.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// Whether vertex i stays in place: an edge vertex of an effector with
// NoDeformEdges.
bool fKeepsEdge(int i)
{
    // Without a current effector no vertex is held back, even one marked as an edge.
    return gRBVerts[i].mnEdge && gRBCurEffector && (gRBCurEffector->mnFlags & EF_NODEFORMEDGES);
}

// The normal is used as it is, so its length scales the distance moved.
void fMoveAlongNormal(int i, float fMove)
{
    float* v = gRBVerts[i].mXYZ;
    const float* pN = gRBNormals[i].mXYZ;
    v[0] += pN[0] * fMove;
    v[1] += pN[1] * fMove;
    v[2] += pN[2] * fMove;
}

float fVertexSum(int i)
{
    const float* v = gRBVerts[i].mXYZ;
    return v[0] + v[1] + v[2];
}
}  // namespace

// Moves each vertex along its normal by a table wave. Except for square waves and zero frequency,
// the vertex's x + y + z, scaled by mfSpread, shifts the phase, so the wave travels through the
// surface. Positions are changed in place, so a later deform of the same effector starts from the
// moved ones.
void fWaveDeform_C(SEfDeform* pDeform)
{
    const SWaveForm& w = pDeform->mWave;
    const float* pTable;
    switch (w.meType)
    {
    case EWF_Sin: pTable = gSinTable; break;
    case EWF_Square: pTable = gSquareTable; break;
    case EWF_Triangle: pTable = gTriangleTable; break;
    default:
        // Only sine, square and triangle waves are accepted; for another type the vertices stay
        // untouched.
        gHost.mConsole->mfFatal(
            "ERROR: fWaveDeform_C called with invalid function '%d' in Effector '%s'\n", w.meType,
            fRBEffectorName());
        return;
    }
    const float fScale = w.mfAmp * r_WaveScale.mfValue;
    const float fTimePhase = gTime * w.mfFreq + w.mfPhase;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        if (fKeepsEdge(i))
            continue;
        float fMove;
        // A zero frequency uses the sine table whatever the type, with the level added before
        // scaling. For a table value of 0.5, level 1 and scale 2 that moves by 3, where the other
        // branches give 0.5 * 2 + 1 = 2. A square wave leaves out the position, so all vertices it
        // moves share one distance.
        if (w.mfFreq == 0.0f)
            fMove = (gSinTable[fRBWaveIndex(w.mfPhase * WAVE_TABLE_SIZE)] + w.mfLevel) * fScale;
        else if (w.meType == EWF_Square)
            fMove = pTable[fRBWaveIndex(fTimePhase * WAVE_TABLE_SIZE)] * fScale + w.mfLevel;
        else
            fMove = pTable[fRBWaveIndex((fVertexSum(i) * pDeform->mfSpread + fTimePhase) *
                                        WAVE_TABLE_SIZE)] *
                        fScale +
                    w.mfLevel;
        fMoveAlongNormal(i, fMove);
    }
}

// Reads the sine table whatever meType says. The first texture coordinates join the position in
// the phase, so vertices at one point with different coordinates can move by different amounts.
void fBulgeDeform_C(SEfDeform* pDeform)
{
    const SWaveForm& w = pDeform->mWave;
    const float fScale = w.mfAmp * r_WaveScale.mfValue;
    const float fTimePhase = gTime * w.mfFreq + w.mfPhase;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        if (fKeepsEdge(i))
            continue;
        const float fSum = fVertexSum(i) + gRBTexCoords0[i].mfS + gRBTexCoords0[i].mfT;
        const int k = fRBWaveIndex((fSum * pDeform->mfSpread + fTimePhase) * WAVE_TABLE_SIZE);
        fMoveAlongNormal(i, gSinTable[k] * fScale + w.mfLevel);
    }
}

void fSqueezeDeform_C(SEfDeform* pDeform)
{
    // Evaluated once, so every vertex that moves does so by the same distance.
    const float fMove = EvalWaveForm(&pDeform->mWave);
    for (int i = 0; i < gRBNumVerts; ++i)
        if (!fKeepsEdge(i))
            fMoveAlongNormal(i, fMove);
}

namespace
{
// FastSqrt per lane.
__m128 fFastSqrt4(__m128 x)
{
    // The exponent is halved in integer form: adding 0xC0800000 subtracts the bits of 1.0, the
    // shift halves the rest, and 1.0 is added back. For 16.0, 0x41800000 becomes 0x02000000, then
    // 0x01000000, then 0x40800000, which is 4.0. The final mask drops the sign and mantissa bits,
    // since the mantissa comes from the table.
    const __m128i nBits = _mm_castps_si128(x);
    const __m128i nExponent = _mm_and_si128(
        _mm_add_epi32(_mm_srli_epi32(_mm_add_epi32(nBits, _mm_set1_epi32(static_cast<int>(0xC0800000u))), 1),
                      _mm_set1_epi32(0x3F800000)),
        _mm_set1_epi32(0x7F800000));
    // The index is bits 8 to 23: the lowest exponent bit and the top 15 mantissa bits. The
    // exponent bit is needed because odd and even exponents have different root mantissas.
    alignas(16) uint32_t nIndex[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(nIndex),
                    _mm_and_si128(_mm_srli_epi32(nBits, 8), _mm_set1_epi32(0xFFFF)));
    const __m128i nMantissa = _mm_setr_epi32(static_cast<int>(gSqrtTable[nIndex[0]]), static_cast<int>(gSqrtTable[nIndex[1]]),
                                             static_cast<int>(gSqrtTable[nIndex[2]]), static_cast<int>(gSqrtTable[nIndex[3]]));
    // A zero input would otherwise leave a nonzero exponent; forcing the result to 0 lets the
    // caller recognise a zero length.
    const __m128i bZero = _mm_cmpeq_epi32(nBits, _mm_setzero_si128());
    return _mm_castsi128_ps(_mm_andnot_si128(bZero, _mm_or_si128(nMantissa, nExponent)));
}
}  // namespace

// Pushes every vertex away from gRBDeformCenter by one distance, timed from the object's spawn, or
// from time 0 without an object. Unlike the other deforms it does not call fKeepsEdge, so edge
// vertices move too.
void fFromCenterDeform_C(SEfDeform* pDeform)
{
    const float fSpawn = gRBCurObject ? gRBCurObject->mfSpawnTime : 0.0f;
    const float fMove = EvalWaveForm2(&pDeform->mWave, gTime - fSpawn);
    const SRBVec4 Center = fRBSplat4(gRBDeformCenter);
    const __m128 fMove4 = _mm_set1_ps(fMove);
    const int nVerts = gRBNumVerts;
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
    {
        // Taken out by the load and handed back unchanged to the store, so that writing four whole
        // vertices keeps what sits beside the positions.
        __m128 nEdges;
        const SRBVec4 V = fRBLoad4(gRBVerts, i, &nEdges);
        SRBVec4 D = fRBSub4(V, Center);
        const __m128 fLen = fFastSqrt4(fRBDot4(D, D));
        // A vertex exactly at the centre has no direction. Its lane keeps the zero difference
        // instead of the 0 / 0 quotient, so it stays in place.
        const __m128 bScale = _mm_cmpneq_ps(fLen, _mm_setzero_ps());
        D.x = fRBSelect4(bScale, _mm_div_ps(D.x, fLen), D.x);
        D.y = fRBSelect4(bScale, _mm_div_ps(D.y, fLen), D.y);
        D.z = fRBSelect4(bScale, _mm_div_ps(D.z, fLen), D.z);
        const SRBVec4 Moved = {_mm_add_ps(V.x, _mm_mul_ps(D.x, fMove4)), _mm_add_ps(V.y, _mm_mul_ps(D.y, fMove4)),
                               _mm_add_ps(V.z, _mm_mul_ps(D.z, fMove4))};
        fRBStore4(gRBVerts, i, Moved, nEdges);
    }
    // The one to three vertices left after the groups of four take the same steps; with 10
    // vertices these are numbers 8 and 9.
    for (; i < nVerts; ++i)
    {
        float* v = gRBVerts[i].mXYZ;
        float D[3] = {v[0] - gRBDeformCenter[0], v[1] - gRBDeformCenter[1],
                      v[2] - gRBDeformCenter[2]};
        const float fLen = FastSqrt(fRBDot(D, D));
        if (fLen != 0.0f)
            for (float& c : D)
                c /= fLen;
        for (int k = 0; k < 3; ++k)
            v[k] += D[k] * fMove;
    }
}
