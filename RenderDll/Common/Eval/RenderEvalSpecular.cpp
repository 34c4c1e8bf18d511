// Specular alphas of the per-vertex table: the view's specular direction and
// the dynamic lights. Whole groups of four vertices go through the four-lane
// helpers, the rest one at a time; each lane follows the one-vertex steps.
#include <cmath>

#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"
#include "RenderDll/Common/Eval/RenderEvalVec4.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// The specular power of p >= 0: from the table up to 1.0, by pow above.
float fSpecularValue(float p)
{
    if (p <= 1.0f)
        return gSpecularTable[fRBTrunc(p * (SPECULAR_TABLE_SIZE - 1))];
    return static_cast<float>(std::pow(p, r_Shininess.mfValue));
}

uint8_t fSpecularAlpha(float p)
{
    if (p < 0.0f)
        return 0;
    const int n = fRBTrunc(255.0f * fSpecularValue(p));
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

// Alpha n with one light's term of reflection p and attenuation a added.
int fAddTerm(int n, float p, float a)
{
    n += fRBTrunc(fSpecularValue(p) * a * 255.0f);
    return n > 255 ? 255 : n;
}

// Unit vector from vertex i to the eye.
void fToEye(int i, float* pOut)
{
    const float* v = gRBVerts[i].mXYZ;
    for (int k = 0; k < 3; ++k)
        pOut[k] = gViewOrigin[k] - v[k];
    fRBNormalize(pOut);
}

// The specular alpha of vertex i for the view's specular direction, with
// its eye vector E.
uint8_t fStaticSpecular(int i, const float* E)
{
    float R[3];
    fRBReflect(gRBNormals[i].mXYZ, gSpecularLightDir, R);
    return fSpecularAlpha(fRBDot(E, R));
}

// One light's term added to alpha n of vertex i; fRadius > 0. The eye
// vector E is found on first need (*pbHaveE tells whether it is there).
int fAddLightSpecular(int i, float* E, bool* pbHaveE, const float* pOrigin, float fRadius, int n)
{
    const float* v = gRBVerts[i].mXYZ;
    float D[3] = {pOrigin[0] - v[0], pOrigin[1] - v[1], pOrigin[2] - v[2]};
    const float q = fRBDot(D, D);
    if (q > fRadius)
        return n;
    fRBNormalize(D);
    const float a = (fRadius - q) / fRadius;
    float R[3];
    fRBReflect(gRBNormals[i].mXYZ, D, R);
    if (!*pbHaveE)
    {
        fToEye(i, E);
        *pbHaveE = true;
    }
    const float p = fRBDot(E, R);
    if (p < 0.0f)
        return n;
    return fAddTerm(n, p, a);
}

// fSpecularValue of the lanes in bLanes (the others 0), gathered in
// registers; lanes above 1.0 (or not numbers) take the one-lane path.
__m128 fSpecularValue4(__m128 p, __m128 bLanes)
{
    const int nLanes = _mm_movemask_ps(bLanes);
    const __m128i nScaled = _mm_cvttps_epi32(_mm_mul_ps(p, _mm_set1_ps(SPECULAR_TABLE_SIZE - 1)));
    alignas(16) int32_t nIndex[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(nIndex), _mm_and_si128(nScaled, _mm_castps_si128(bLanes)));
    if ((_mm_movemask_ps(_mm_cmple_ps(p, _mm_set1_ps(1.0f))) & nLanes) == nLanes)
    {
        const __m128 fValue = _mm_setr_ps(gSpecularTable[nIndex[0]], gSpecularTable[nIndex[1]],
                                          gSpecularTable[nIndex[2]], gSpecularTable[nIndex[3]]);
        return _mm_and_ps(fValue, bLanes);
    }
    alignas(16) float fp[4];
    _mm_store_ps(fp, p);
    auto fLane = [&](int k) { return nLanes & (1 << k) ? fSpecularValue(fp[k]) : 0.0f; };
    return _mm_setr_ps(fLane(0), fLane(1), fLane(2), fLane(3));
}

// Lanes of n above 255 made 255.
__m128i fClamp255(__m128i n)
{
    const __m128i nMax = _mm_set1_epi32(255);
    const __m128i bOver = _mm_cmpgt_epi32(n, nMax);
    return _mm_or_si128(_mm_and_si128(bOver, nMax), _mm_andnot_si128(bOver, n));
}

// The view's specular alphas of four vertices with normals N and eye
// vectors E.
__m128i fStaticSpecular4(const SRBVec4& N, const SRBVec4& E, const SRBVec4& Light)
{
    const __m128 p = fRBDot4(E, fRBReflect4(N, Light));
    const __m128 bLit = _mm_cmpnlt_ps(p, _mm_setzero_ps());
    const __m128 fValue = fSpecularValue4(p, bLit);
    const __m128i n = _mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(255.0f), fValue));
    return _mm_and_si128(_mm_castps_si128(bLit), fClamp255(n));
}

// A light's origin and radius in every lane.
struct SLight4
{
    SRBVec4 mOrigin;
    __m128 mfRadius;
};

// fAddLightSpecular for four vertices at V with normals N and eye vectors E,
// added to their alphas n (each at most 255).
__m128i fAddLightSpecular4(const SRBVec4& V, const SRBVec4& N, const SRBVec4& E, const SLight4& Light, __m128i n)
{
    SRBVec4 D = fRBSub4(Light.mOrigin, V);
    const __m128 q = fRBDot4(D, D);
    const __m128 r = Light.mfRadius;
    const __m128 bReached = _mm_cmpngt_ps(q, r);
    if (!_mm_movemask_ps(bReached))
        return n;
    fRBNormalize4(&D, q);
    const __m128 a = _mm_div_ps(_mm_sub_ps(r, q), r);
    const __m128 p = fRBDot4(E, fRBReflect4(N, D));
    const __m128 bLit = _mm_and_ps(bReached, _mm_cmpnlt_ps(p, _mm_setzero_ps()));
    if (!_mm_movemask_ps(bLit))
        return n;
    // Unlit lanes add 0: their alphas stay as they are.
    const __m128 fTerm = _mm_mul_ps(_mm_mul_ps(fSpecularValue4(p, bLit), a), _mm_set1_ps(255.0f));
    const __m128i nTerm = _mm_and_si128(_mm_castps_si128(bLit), _mm_cvttps_epi32(fTerm));
    return fClamp255(_mm_add_epi32(n, nTerm));
}

void fStoreAlphas4(SRBColor* pOut, __m128i n)
{
    alignas(16) int32_t nAlpha[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(nAlpha), n);
    for (int k = 0; k < 4; ++k)
        pOut[k].mC[3] = static_cast<uint8_t>(nAlpha[k]);
}
}  // namespace

void fAlphaGenSpecular_C(SRBColor* pOut)
{
    const SRBVec4 Eye = fRBSplat4(gViewOrigin), Light = fRBSplat4(gSpecularLightDir);
    const int nVerts = gRBNumVerts;
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
    {
        fStoreAlphas4(pOut + i, fStaticSpecular4(fRBLoad4(gRBNormals, i), fRBToEye4(i, Eye), Light));
    }
    for (; i < nVerts; ++i)
    {
        float E[3];
        fToEye(i, E);
        pOut[i].mC[3] = fStaticSpecular(i, E);
    }
}

void fAlphaGenDynSpecularLight_C(const float* pOrigin, float fRadius, SRBColor* pOut)
{
    // A light without range reaches nothing (and would divide by zero).
    if (!(fRadius > 0.0f))
        return;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        float E[3];
        bool bHaveE = false;
        pOut[i].mC[3] = static_cast<uint8_t>(fAddLightSpecular(i, E, &bHaveE, pOrigin, fRadius, pOut[i].mC[3]));
    }
}

// The sum fAlphaGenDynSpecularLight_C makes light after light, taken vertex
// after vertex so that each eye vector is found once.
void fAlphaGenDynSpecular_C(SRBColor* pOut)
{
    const SDynLight* pLights[MAX_VIEW_LIGHTS];
    int nLights = 0;
    for (int l = 0; l < gNumActiveDLights && l < MAX_VIEW_LIGHTS; ++l)
        if (gViewLights[l] && gViewLights[l]->mfRadius > 0.0f)
            pLights[nLights++] = gViewLights[l];
    const bool bStatic = !(gViewDef.mnFlags & VDF_NOSPECULARALPHA);
    SLight4 Lights4[MAX_VIEW_LIGHTS];
    for (int l = 0; l < nLights; ++l)
        Lights4[l] = SLight4{fRBSplat4(pLights[l]->mObjOrigin), _mm_set1_ps(pLights[l]->mfRadius)};
    const SRBVec4 Eye = fRBSplat4(gViewOrigin), SpecularDir = fRBSplat4(gSpecularLightDir);
    const int nVerts = gRBNumVerts;
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
    {
        const SRBVec4 V = fRBLoad4(gRBVerts, i), N = fRBLoad4(gRBNormals, i), E = fRBToEye4(i, Eye);
        __m128i n = bStatic ? fStaticSpecular4(N, E, SpecularDir) : _mm_setzero_si128();
        for (int l = 0; l < nLights; ++l)
            n = fAddLightSpecular4(V, N, E, Lights4[l], n);
        fStoreAlphas4(pOut + i, n);
    }
    for (; i < nVerts; ++i)
    {
        float E[3];
        bool bHaveE = bStatic;
        if (bStatic)
            fToEye(i, E);
        int n = bStatic ? fStaticSpecular(i, E) : 0;
        for (int l = 0; l < nLights; ++l)
            n = fAddLightSpecular(i, E, &bHaveE, pLights[l]->mObjOrigin, pLights[l]->mfRadius, n);
        pOut[i].mC[3] = static_cast<uint8_t>(n);
    }
}
