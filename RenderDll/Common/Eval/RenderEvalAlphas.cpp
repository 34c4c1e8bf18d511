// Alpha generators of the per-vertex table: object, wave, decay.
#include <emmintrin.h>

#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"
#include "RenderDll/Common/Render/RenderVars.h"

namespace
{
// Channel 3 of every colour made nAlpha, four colours at a time.
void fSetAlphas(SRBColor* pOut, uint8_t nAlpha)
{
    // Channel 3 is the top byte of the little-endian word, so the mask clears it and keeps the
    // other three channels; an alpha of 128 is ORed in as 0x80000000.
    const __m128i nColors = _mm_set1_epi32(0x00FFFFFF);
    const __m128i nAlphas = _mm_set1_epi32(static_cast<int32_t>(uint32_t(nAlpha) << 24));
    const int nVerts = gRBNumVerts;
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
    {
        __m128i* p = reinterpret_cast<__m128i*>(pOut + i);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), nColors), nAlphas));
    }
    for (; i < nVerts; ++i)
        pOut[i].mC[3] = nAlpha;
}
}  // namespace

void fAlphaGenObject_C(SRBColor* pOut)
{
    // Without a current object the alphas keep their earlier values.
    if (gRBCurObject)
        fSetAlphas(pOut, gRBCurObject->mColor[3]);
}

void fAlphaGenOneMinusObject_C(SRBColor* pOut)
{
    if (gRBCurObject)
        fSetAlphas(pOut, static_cast<uint8_t>(255 - gRBCurObject->mColor[3]));
}

void fAlphaGenWave_C(SRBColor* pOut, SWaveForm* pWave)
{
    int n = fRBTrunc(EvalWaveForm(pWave) * 255.0f);
    // Clamped before the narrowing cast, which would otherwise wrap: a wave value of 1.2 gives 306
    // and becomes 255.
    n = n < 0 ? 0 : (n > 255 ? 255 : n);
    fSetAlphas(pOut, static_cast<uint8_t>(n));
}

void fAlphaGenVertDecay_C(SRBColor* pOut, int nStart, int nEnd, int nHeight)
{
    // The search for the highest vertex starts from vertex 0, so an empty batch must leave first.
    if (gRBNumVerts <= 0)
        return;
    float fTop = gRBVerts[0].mXYZ[2];
    for (int i = 1; i < gRBNumVerts; ++i)
        if (gRBVerts[i].mXYZ[2] > fTop)
            fTop = gRBVerts[i].mXYZ[2];
    // Only the low 16 bits of nHeight count, read as signed.
    const float fHeight = static_cast<int16_t>(nHeight);
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float fBelow = fTop - gRBVerts[i].mXYZ[2];
        // A height of 0 is the limit of a sharp edge: full at the top only.
        float g = fHeight != 0.0f ? 1.0f - fBelow / fHeight : (fBelow > 0.0f ? 0.0f : 1.0f);
        if (g < 0.0f)
            g = 0.0f;
        // With start 255, end 0 and height 64, a vertex 16 below the top has g = 0.75 and a value
        // of 191.25 before conversion. Vertices a full height or more below get nEnd.
        pOut[i].mC[3] = fRBByte((nStart - nEnd) * g + nEnd);
    }
}

void EmptyFunc(SRBColor*, int, int, int) {}
