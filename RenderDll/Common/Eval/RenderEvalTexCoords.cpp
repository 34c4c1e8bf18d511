// Texture-coordinate generators and modifiers of the per-vertex table.
#include <cmath>

#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"
#include "RenderDll/Common/Eval/RenderEvalVec4.h"

// Reflects the direction to the eye about the normal and maps y and z of the result from -1..1 to
// 0..1, z turned round. R = (1, 0, 0) gives (0.5, 0.5), R = (0, 0, 1) gives (0.5, 0).
void fTCGenEnvironment_C(SRBTexCoord* pOut)
{
    const SRBVec4 Eye = fRBSplat4(gViewOrigin);
    const __m128 fOne = _mm_set1_ps(1.0f), fHalf = _mm_set1_ps(0.5f);
    const int nVerts = gRBNumVerts;
    int i = 0;
    // Whole groups of four only. i carries over to the scalar loop below, so of 10 vertices 0 to 7
    // are done here, 8 and 9 there.
    for (; i + 4 <= nVerts; i += 4)
    {
        const SRBVec4 R = fRBReflect4(fRBLoad4(gRBNormals, i), fRBToEye4(i, Eye));
        const __m128 s = _mm_mul_ps(_mm_add_ps(fOne, R.y), fHalf);
        const __m128 t = _mm_mul_ps(_mm_sub_ps(fOne, R.z), fHalf);
        // The two stores write s0 t0 s1 t1 and s2 t2 s3 t3, so SRBTexCoord must stay two adjacent
        // floats, mfS first.
        float* p = &pOut[i].mfS;
        _mm_storeu_ps(p, _mm_unpacklo_ps(s, t));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(s, t));
    }
    for (; i < nVerts; ++i)
    {
        const float* v = gRBVerts[i].mXYZ;
        const float* pN = gRBNormals[i].mXYZ;
        float D[3] = {gViewOrigin[0] - v[0], gViewOrigin[1] - v[1], gViewOrigin[2] - v[2]};
        fRBNormalize(D);
        float R[3];
        fRBReflect(pN, D, R);
        pOut[i].mfS = (1.0f + R[1]) * 0.5f;
        pOut[i].mfT = (1.0f - R[2]) * 0.5f;
    }
}

void fTCGenSphereMap_C(SRBTexCoord* pOut)
{
    const float* m = gModelViewMatrix;
    // A and B skip through the matrix by four, so each dot product yields one component of the
    // normal turned by it. The translation takes no part.
    const float A[3] = {m[0], m[4], m[8]};
    const float B[3] = {m[1], m[5], m[9]};
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float* pN = gRBNormals[i].mXYZ;
        pOut[i].mfS = (1.0f + fRBDot(pN, A)) * 0.5f;
        pOut[i].mfT = (1.0f - fRBDot(pN, B)) * 0.5f;
    }
}

void fTCGenSphereMapEnvironment_C(SRBTexCoord* pOut)
{
    static const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Without a current object the normals are used as they are: s = (1 + N.x) / 2, t = (1 + N.y)
    // / 2.
    const float(*pAxes)[3] = gRBCurObject ? gRBCurObject->mAxes : kIdentity;
    // U and W gather the x and the y components of the three axes, so the dot products turn the
    // normal by those axes.
    const float U[3] = {pAxes[0][0], pAxes[1][0], pAxes[2][0]};
    const float W[3] = {pAxes[0][1], pAxes[1][1], pAxes[2][1]};
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float* pN = gRBNormals[i].mXYZ;
        pOut[i].mfS = (1.0f + fRBDot(pN, U)) * 0.5f;
        pOut[i].mfT = (1.0f + fRBDot(pN, W)) * 0.5f;
    }
}

void fTCModTurbulence_C(SRBTexCoord* pOut, SWaveForm* pWave)
{
    const float p = gTime * pWave->mfFreq + pWave->mfPhase;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        // Both old coordinates are taken before either is written, as each one's offset depends on
        // the other.
        const float s = pOut[i].mfS;
        const float t = pOut[i].mfT;
        // The factor 0.125 spreads one wave over 8 units of the coordinate: t = 2 with p = 0 reads
        // a quarter of the way into the table.
        pOut[i].mfS = s + gSinTable[fRBWaveIndex((t * 0.125f + p) * WAVE_TABLE_SIZE)] * pWave->mfAmp;
        pOut[i].mfT = t + gSinTable[fRBWaveIndex((s * 0.125f + p) * WAVE_TABLE_SIZE)] * pWave->mfAmp;
    }
}

void fTCModScale_C(SRBTexCoord* pOut, float fS, float fT)
{
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        pOut[i].mfS *= fS;
        pOut[i].mfT *= fT;
    }
}

void fTCModScroll_C(SRBTexCoord* pOut, float fS, float fT)
{
    // Leaves an offset above -1 and up to 0: 2.25 becomes -0.75, a whole number 0. On a repeating
    // texture this looks the same, and the coordinates stay small however large gTime grows.
    const float fDS = gTime * fS - std::ceil(gTime * fS);
    const float fDT = gTime * fT - std::ceil(gTime * fT);
    fTCModConstScroll_C(pOut, fDS, fDT);
}

void fTCModConstScroll_C(SRBTexCoord* pOut, float fS, float fT)
{
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        pOut[i].mfS += fS;
        pOut[i].mfT += fT;
    }
}

void fTCModRotate_C(SRBTexCoord* pOut, float fSpeed)
{
    // Degrees to table steps: 1024 / 360.
    const int k = fRBTrunc(gTime * fSpeed * -2.8444f);
    // The mask also wraps negative steps: -1 becomes 1023. The cosine is the sine a quarter turn,
    // 256 of 1024 steps, further on.
    const float fSin = gSinTable[k & WAVE_TABLE_MASK];
    const float fCos = gSinTable[(k + 256) & WAVE_TABLE_MASK];
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float s0 = pOut[i].mfS - 0.5f;
        const float t0 = pOut[i].mfT + 0.5f;
        pOut[i].mfS = t0 * fSin - s0 * fCos + 0.5f;
        pOut[i].mfT = s0 * fSin + t0 * fCos + 0.5f;
    }
}

void fTCModStretch_C(SRBTexCoord* pOut, SWaveForm* pWave)
{
    // The reciprocal makes a larger wave value enlarge the image about its centre: value 2 gives k
    // = 0.5 and moves s = 1 to 0.75. A bad wave type evaluates to 1 and so does not stretch.
    const float k = 1.0f / EvalWaveForm(pWave);
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        pOut[i].mfS = (pOut[i].mfS - 0.5f) * k + 0.5f;
        pOut[i].mfT = (pOut[i].mfT - 0.5f) * k + 0.5f;
    }
}

// The modifier's 3x3 matrix: rows VecsU, VecsV and the two floats after them
// (the translation, zero unless set).
void fTCModTransform_C(SRBTexCoord* pOut, SEfTCMod* pMod)
{
    // (s, t, 1) is multiplied as a row vector, so pU holds what s adds to both results and pV what
    // t adds.
    const float* pU = pMod->mVecU;
    const float* pV = pMod->mVecV;
    const float* pT = pMod->mScale;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float s = pOut[i].mfS;
        const float t = pOut[i].mfT;
        pOut[i].mfS = s * pU[0] + t * pV[0] + pT[0];
        pOut[i].mfT = s * pU[1] + t * pV[1] + pT[1];
    }
}
