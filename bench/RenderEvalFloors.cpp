/*
 * Builds a sheet of vertices as separate coordinate arrays and runs texture and lighting maths
 * over them, one plain loop per function. The texture loops overwrite mS and mT, so a repeated
 * call continues from the last result. The lighting loops read normals, and mostly positions too,
 * and write only colour bytes, so repeating them gives the same answer. The constructor sizes
 * every array from the one vertex count that bounds all loops.
 */
#include "bench/RenderEvalFloors.h"

#include <cmath>
#include <cstring>

namespace
{
// Approximates 1 / sqrt(x) by a first guess from the float's bits and one Newton step, good to
// about 0.2 percent. Zero gives a huge but finite number, so a zero vector scaled by it stays
// zero.
float fInvSqrt(float x)
{
    uint32_t n;
    memcpy(&n, &x, 4);
    n = 0x5F3759DFu - (n >> 1);
    float y;
    memcpy(&y, &n, 4);
    return y * (1.5f - 0.5f * x * y * y);
}

// Limits the top only; callers must keep negative values out.
int fMin255(int n) { return n > 255 ? 255 : n; }

// Truncates to an entry and caps at the last one, since rounding can push p past 1. With 256
// entries and a scale of 255, p = 0.5 gives 127. Negative p isn't handled, so callers test for it
// first.
int fTableIndex(float p, float fScale, int nTableSize)
{
    const int n = static_cast<int>(p * fScale);
    return n < nTableSize ? n : nTableSize - 1;
}
}  // namespace

// Uses the same formulas as the sheet in CBatch, so both sides of a ratio see equal input. Colours
// start at zero.
SEvalFloorArrays::SEvalFloorArrays(int nVerts)
    : mnVerts(nVerts), mVX(nVerts), mVY(nVerts), mVZ(nVerts), mNX(nVerts), mNY(nVerts), mNZ(nVerts), mS(nVerts),
      mT(nVerts), mR(nVerts), mG(nVerts), mB(nVerts), mA(nVerts)
{
    for (int i = 0; i < nVerts; ++i)
    {
        const float x = static_cast<float>(i % 64), y = static_cast<float>(i / 64);
        mVX[i] = x * 8.0f;
        mVY[i] = y * 8.0f;
        mVZ[i] = 16.0f * std::sin(x * 0.3f) * std::cos(y * 0.2f);
        const float n[3] = {-std::cos(x * 0.3f), std::sin(y * 0.2f), 2.0f};
        const float fInv = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        mNX[i] = n[0] * fInv;
        mNY[i] = n[1] * fInv;
        mNZ[i] = n[2] * fInv;
        mS[i] = x / 64.0f;
        mT[i] = y / 32.0f;
    }
}

void fFloorRotate(SEvalFloorArrays& A, float fSin, float fCos)
{
    float* S = A.mS.data();
    float* T = A.mT.data();
    for (int i = 0; i < A.mnVerts; ++i)
    {
        // Both old values are taken before either is overwritten. With sine 0.5 and cosine 0.866,
        // the point 1, 0 becomes about 0.317, 1.183.
        const float s0 = S[i] - 0.5f, t0 = T[i] + 0.5f;
        S[i] = t0 * fSin - s0 * fCos + 0.5f;
        T[i] = s0 * fSin + t0 * fCos + 0.5f;
    }
}

void fFloorTransform(SEvalFloorArrays& A, const float* pU, const float* pV, const float* pT)
{
    float* S = A.mS.data();
    float* T = A.mT.data();
    for (int i = 0; i < A.mnVerts; ++i)
    {
        // Copied first because each result needs both. With the benchmark's numbers, 1, 0 becomes
        // 1.15, 0.6.
        const float s = S[i], t = T[i];
        S[i] = s * pU[0] + t * pV[0] + pT[0];
        T[i] = s * pU[1] + t * pV[1] + pT[1];
    }
}

void fFloorTurbulence(SEvalFloorArrays& A, const float* pSin, float fPhase, float fAmp)
{
    float* S = A.mS.data();
    float* T = A.mT.data();
    for (int i = 0; i < A.mnVerts; ++i)
    {
        const float s = S[i], t = T[i];
        // The mask wraps the index, negative ones included, so pSin needs 1024 entries. With t = 1
        // and phase 0.37 the index is 506.
        S[i] = s + pSin[static_cast<int>((t * 0.125f + fPhase) * 1024.0f) & 1023] * fAmp;
        T[i] = t + pSin[static_cast<int>((s * 0.125f + fPhase) * 1024.0f) & 1023] * fAmp;
    }
}

void fFloorLightingDiffuse(SEvalFloorArrays& A, const float* L, const float* pDirected, const float* pAmbient)
{
    for (int i = 0; i < A.mnVerts; ++i)
    {
        const float d = A.mNX[i] * L[0] + A.mNY[i] * L[1] + A.mNZ[i] * L[2];
        // A normal facing away gets ambient light only.
        const float e = d < 0.0f ? 0.0f : d;
        A.mR[i] = static_cast<uint8_t>(fMin255(static_cast<int>(e * pDirected[0] + pAmbient[0])));
        A.mG[i] = static_cast<uint8_t>(fMin255(static_cast<int>(e * pDirected[1] + pAmbient[1])));
        A.mB[i] = static_cast<uint8_t>(fMin255(static_cast<int>(e * pDirected[2] + pAmbient[2])));
        A.mA[i] = 255;
    }
}

void fFloorLightingDiffuseSpecular(SEvalFloorArrays& A, const float* pEye, const float* L)
{
    for (int i = 0; i < A.mnVerts; ++i)
    {
        const float nx = A.mNX[i], ny = A.mNY[i], nz = A.mNZ[i];
        const float d = 2.0f * (nx * L[0] + ny * L[1] + nz * L[2]);
        const float rx = d * nx - L[0], ry = d * ny - L[1], rz = d * nz - L[2];
        float ex = pEye[0] - A.mVX[i], ey = pEye[1] - A.mVY[i], ez = pEye[2] - A.mVZ[i];
        const float fInv = fInvSqrt(ex * ex + ey * ey + ez * ez);
        ex *= fInv, ey *= fInv, ez *= fInv;
        const float p = ex * rx + ey * ry + ez * rz;
        // The fourth power by plain multiplication: p = 0.5 gives 15. Alpha is left untouched.
        const uint8_t n = static_cast<uint8_t>(p >= 0.0f ? static_cast<int>(p * p * p * p * 255.0f) : 0);
        A.mR[i] = A.mG[i] = A.mB[i] = n;
    }
}

void fFloorDynSpecular(SEvalFloorArrays& A, const float* pEye, const float* L, const float (*pOrigins)[3],
                       const float* pRadii, int nLights, const float* pTable, int nTableSize)
{
    const float fScale = static_cast<float>(nTableSize - 1);
    for (int i = 0; i < A.mnVerts; ++i)
    {
        const float vx = A.mVX[i], vy = A.mVY[i], vz = A.mVZ[i];
        const float nx = A.mNX[i], ny = A.mNY[i], nz = A.mNZ[i];
        float ex = pEye[0] - vx, ey = pEye[1] - vy, ez = pEye[2] - vz;
        const float fInvE = fInvSqrt(ex * ex + ey * ey + ez * ez);
        ex *= fInvE, ey *= fInvE, ez *= fInvE;
        const float d = 2.0f * (nx * L[0] + ny * L[1] + nz * L[2]);
        const float p = ex * (d * nx - L[0]) + ey * (d * ny - L[1]) + ez * (d * nz - L[2]);
        int n = p >= 0.0f ? fMin255(static_cast<int>(255.0f * pTable[fTableIndex(p, fScale, nTableSize)])) : 0;
        for (int l = 0; l < nLights; ++l)
        {
            float dx = pOrigins[l][0] - vx, dy = pOrigins[l][1] - vy, dz = pOrigins[l][2] - vz;
            const float q = dx * dx + dy * dy + dz * dz;
            // Skipping here also keeps the fade below from going negative.
            if (q > pRadii[l])
                continue;
            const float fInvD = fInvSqrt(q);
            dx *= fInvD, dy *= fInvD, dz *= fInvD;
            // Fades with squared distance: q = 40000 of 160000 leaves 0.75.
            const float a = (pRadii[l] - q) / pRadii[l];
            const float k = 2.0f * (nx * dx + ny * dy + nz * dz);
            const float pl = ex * (k * nx - dx) + ey * (k * ny - dy) + ez * (k * nz - dz);
            if (pl >= 0.0f)
                n = fMin255(n + static_cast<int>(pTable[fTableIndex(pl, fScale, nTableSize)] * a * 255.0f));
        }
        A.mA[i] = static_cast<uint8_t>(n);
    }
}
