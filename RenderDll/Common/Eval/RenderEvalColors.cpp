// Colour generators of the per-vertex table: lighting, object and wave.
#include <cstring>
#include <emmintrin.h>

#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"
#include "RenderDll/Common/Eval/RenderEvalVec4.h"

namespace
{
// The object's colour in the output channel order.
SRBColor fObjectColor(const CCObject* pObject)
{
    SRBColor Color = {{pObject->mColor[0], pObject->mColor[1], pObject->mColor[2],
                       pObject->mColor[3]}};
    if (gSwapRB)
    {
        Color.mC[0] = pObject->mColor[2];
        Color.mC[2] = pObject->mColor[0];
    }
    return Color;
}

// Every colour of the batch made Color, four at a time.
void fFillColors(SRBColor* pOut, SRBColor Color)
{
    int32_t nWord;
    std::memcpy(&nWord, Color.mC, 4);
    const __m128i nWords = _mm_set1_epi32(nWord);
    const int nVerts = gRBNumVerts;
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i), nWords);
    for (; i < nVerts; ++i)
        pOut[i] = Color;
}

uint8_t fLitChannel(float fDot, int c)
{
    const int n = fRBTrunc(fDot * gDirectedColor[c] + gAmbientColor[c]);
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

// The specular levels of four vertices with normals N and eye vectors E:
// p^4 x 255 truncated where p = E.R >= 0, else 0.
__m128i fSpecularLevel4(const SRBVec4& N, const SRBVec4& E, const SRBVec4& Light)
{
    const __m128 p = fRBDot4(E, fRBReflect4(N, Light));
    const __m128 p4 = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(p, p), p), p);
    const __m128i n = _mm_cvttps_epi32(_mm_mul_ps(p4, _mm_set1_ps(255.0f)));
    return _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(p, _mm_setzero_ps())), n);
}

// Colour channels of four colours made the low bytes of the levels n plus
// the ambient bytes (wrapping as the byte does), their alphas kept.
void fStoreSpecularColors4(SRBColor* pOut, __m128i n, SRBColor Ambient)
{
    int32_t nAmbient;
    std::memcpy(&nAmbient, Ambient.mC, 4);
    __m128i nBytes = _mm_and_si128(n, _mm_set1_epi32(0xFF));
    nBytes = _mm_or_si128(nBytes, _mm_slli_epi32(nBytes, 8));
    nBytes = _mm_or_si128(nBytes, _mm_slli_epi32(nBytes, 16));
    const __m128i nRGB = _mm_and_si128(_mm_add_epi8(nBytes, _mm_set1_epi32(nAmbient)), _mm_set1_epi32(0x00FFFFFF));
    __m128i* pWords = reinterpret_cast<__m128i*>(pOut);
    const __m128i nAlphas = _mm_and_si128(_mm_loadu_si128(pWords), _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)));
    _mm_storeu_si128(pWords, _mm_or_si128(nAlphas, nRGB));
}
}  // namespace

void fRGBGenLightingDiffuse_C(SRBColor* pOut)
{
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float d = fRBDot(gRBNormals[i].mXYZ, gDiffuseLightDir);
        if (d < 0.0f)
        {
            pOut[i] = gAmbientPacked;
            pOut[i].mC[3] = 255;
            continue;
        }
        pOut[i].mC[0] = fLitChannel(d, 0);
        pOut[i].mC[1] = fLitChannel(d, 1);
        pOut[i].mC[2] = fLitChannel(d, 2);
        pOut[i].mC[3] = 255;
    }
}

// Never dispatched; its ambient inputs are not set anywhere and stay zero.
// Whole groups of four vertices go through the four-lane helpers, the rest
// one at a time; each lane follows the one-vertex steps.
void fEvalLightingDiffuseSpecular_C(SRBColor* pOut)
{
    static const float kAmbient[3] = {0.0f, 0.0f, 0.0f};
    SRBColor Ambient = {{0, 0, 0, 0}};
    for (int c = 0; c < 3; ++c)
        Ambient.mC[c] = static_cast<uint8_t>(fRBTrunc(kAmbient[c]) / 4);
    const SRBVec4 Eye = fRBSplat4(gViewOrigin), Light = fRBSplat4(gSpecularLightDir);
    const int nVerts = gRBNumVerts;
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
        fStoreSpecularColors4(pOut + i, fSpecularLevel4(fRBLoad4(gRBNormals, i), fRBToEye4(i, Eye), Light), Ambient);
    for (; i < nVerts; ++i)
    {
        const float* v = gRBVerts[i].mXYZ;
        float R[3];
        fRBReflect(gRBNormals[i].mXYZ, gSpecularLightDir, R);
        float D[3] = {gViewOrigin[0] - v[0], gViewOrigin[1] - v[1], gViewOrigin[2] - v[2]};
        fRBNormalize(D);
        const float p = fRBDot(D, R);
        const int nSpec = p >= 0.0f ? fRBTrunc(p * p * p * p * 255.0f) : 0;
        for (int c = 0; c < 3; ++c)
            pOut[i].mC[c] = static_cast<uint8_t>(nSpec + Ambient.mC[c]);
    }
}

void fRGBGenObject_C(SRBColor* pOut)
{
    if (!gRBCurObject)
        return;
    fFillColors(pOut, fObjectColor(gRBCurObject));
}

void fRGBGenOneMinusObject_C(SRBColor* pOut)
{
    if (!gRBCurObject)
        return;
    SRBColor Color = fObjectColor(gRBCurObject);
    for (uint8_t& c : Color.mC)
        c = static_cast<uint8_t>(255 - c);
    fFillColors(pOut, Color);
}

void fRGBGenWave_C(SRBColor* pOut, SWaveForm* pWave)
{
    float g = EvalWaveForm(pWave) * gRenderer->mLightScale;
    g = g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
    const uint8_t nGrey = fRBByte(g * 255.0f);
    fFillColors(pOut, SRBColor{{nGrey, nGrey, nGrey, 255}});
}
