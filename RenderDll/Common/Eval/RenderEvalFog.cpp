// Per-vertex fog of the current fog volume, the generated fog layers'
// colours and the fog modulation of a layer's colours. The colour functions
// take eight vertices at a time where the processor has the wide lanes
// (RenderEvalFogWide.cpp), then four at a time; the last vertices of a batch
// go through the same four lanes from a padded copy.
#include <emmintrin.h>

#include <cstring>

#include "Core/WideLanes.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalFogLanes.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"

bool gRBWideLanes = fHasWideLanes();

namespace
{
struct SLanes4
{
    using TFloats = __m128;
    using TInts = __m128i;
    static constexpr int WIDTH = 4;
    static constexpr bool PAIRED = true;  // whether fRBFogGroups takes two groups a step

    static TFloats fLoad(const float* p) { return _mm_loadu_ps(p); }
    static TInts fLoadInts(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void fStoreInts(void* p, TInts n) { _mm_storeu_si128(static_cast<__m128i*>(p), n); }
    static TFloats fSplat(float f) { return _mm_set1_ps(f); }
    static TInts fWords(uint32_t n) { return _mm_set1_epi32(static_cast<int32_t>(n)); }
    static TFloats fMul(TFloats a, TFloats b) { return _mm_mul_ps(a, b); }
    static TFloats fSub(TFloats a, TFloats b) { return _mm_sub_ps(a, b); }
    static TFloats fFloats(TInts n) { return _mm_cvtepi32_ps(n); }
    static TInts fTrunc(TFloats f) { return _mm_cvttps_epi32(f); }
    static TInts fBits(TFloats f) { return _mm_castps_si128(f); }
    static TInts fSubInts(TInts a, TInts b) { return _mm_sub_epi32(a, b); }
    // The sign bits of the words, word i's in bit i.
    static int fSignBits(TInts n) { return _mm_movemask_ps(_mm_castsi128_ps(n)); }
    static TInts fAnd(TInts a, TInts b) { return _mm_and_si128(a, b); }
    static TInts fOr(TInts a, TInts b) { return _mm_or_si128(a, b); }
    template <int n>
    static TInts fShiftLeft(TInts a)
    {
        return _mm_slli_epi32(a, n);
    }
    template <int n>
    static TInts fShiftRight(TInts a)
    {
        return _mm_srli_epi32(a, n);
    }
    // The low 16 bits of the products of the 16-bit halves.
    static TInts fMulLowHalves(TInts a, TInts b) { return _mm_mullo_epi16(a, b); }
    // Each 16-bit half of the words shifted on its own.
    template <int n>
    static TInts fShiftHalvesLeft(TInts a)
    {
        return _mm_slli_epi16(a, n);
    }
};

// fGroup over vertices i to the end of the batch: whole groups of four, then
// the last ones from a padded copy.
template <bool bReadsColors, class TfGroup>
void fFogGroupsFrom(int i, SRBColor* pOut, TfGroup fGroup)
{
    const int nVerts = gRBNumVerts;
    const float* pFog = gRBFog;
    i = fRBFogGroups<SLanes4, bReadsColors>(pOut, pFog, i, nVerts, fGroup);
    const int nLeft = nVerts - i;
    if (nLeft <= 0)
        return;
    float Fog[SLanes4::WIDTH] = {};
    SRBColor Colors[SLanes4::WIDTH] = {};
    memcpy(Fog, pFog + i, nLeft * sizeof(float));
    if (bReadsColors)
        memcpy(Colors, pOut + i, nLeft * sizeof(SRBColor));
    fRBFogGroups<SLanes4, bReadsColors>(Colors, Fog, 0, SLanes4::WIDTH, fGroup);
    memcpy(pOut + i, Colors, nLeft * sizeof(SRBColor));
}

// The eight-lane form where there is one, then the four lanes.
template <bool bReadsColors, class TfWide, class TfGroup>
void fFogGroups(SRBColor* pOut, TfWide fWide, TfGroup fGroup)
{
    fFogGroupsFrom<bReadsColors>(gRBWideLanes ? fWide(pOut, gRBFog, gRBNumVerts) : 0, pOut, fGroup);
}

template <int kChannels>
void fModulateByFog(SRBColor* pOut, int (*pfWide)(SRBColor*, const float*, int))
{
    fFogGroups<true>(pOut, pfWide,
                     [](__m128 fFog, __m128i nIn) { return fRBModulateLanes<SLanes4, kChannels>(fFog, nIn); });
}
}  // namespace

void fCalcFog_C()
{
    SWorldFog* pFog = gRBCurFog;
    if (!pFog)
        return;
    if (pFog->mFogWave.meType != EWF_None)
    {
        float w = EvalWaveForm(&pFog->mFogWave);
        if (w < 1.0f)
            w = 1.0f;
        pFog->mfDistScale = pFog->mnFogAxis ? 2.0f / (w * w) : 1.0f / w;
    }
    const float q = pFog->mfDistScale;
    const float* n = pFog->mPlaneNormal;
    const float N[3] = {q * fRBDot(gObjAxes[0], n), q * fRBDot(gObjAxes[1], n),
                        q * fRBDot(gObjAxes[2], n)};
    const float d = q * (pFog->mfPlaneDist - fRBDot(gObjOrigin, n));
    const float e = fRBDot(N, gViewOrigin) - d;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float* v = gRBVerts[i].mXYZ;
        const float fDepth = fRBDot(N, v) - d;
        if (fDepth < 0.0f)
        {
            gRBFog[i] = 0.0f;
            continue;
        }
        const float D[3] = {gViewOrigin[0] - v[0], gViewOrigin[1] - v[1], gViewOrigin[2] - v[2]};
        const float fDist = FastSqrt(fRBDot(D, D));
        float f = e >= 0.0f ? (fDepth + e) * fDist * 0.5f
                            : fDepth * fDepth / (fDepth - e) * fDist * 0.5f;
        gRBFog[i] = f > 1.0f ? 1.0f : f;
    }
}

void fEvalFogColorAlpha_C(SRBColor* pOut)
{
    if (!gRBCurFog)
        return;
    const uint8_t* pColor = gRBCurFog->mColor;
    for (int i = 0; i < gRBNumVerts; ++i)
        pOut[i] = SRBColor{{pColor[0], pColor[1], pColor[2], fRBByte(gRBFog[i] * 255.0f)}};
}

void fEvalColorFromFog_C(SRBColor* pOut)
{
    if (!gRBCurFog)
        return;
    const float* pColor = gRBCurFog->mFogColor;
    const __m128 Color[3] = {_mm_set1_ps(pColor[0]), _mm_set1_ps(pColor[1]), _mm_set1_ps(pColor[2])};
    fFogGroups<false>(
        pOut, [pColor](SRBColor* p, const float* pFog, int n) { return fRBColorFromFog8(p, pFog, n, pColor); },
        [&Color](__m128 fFog, __m128i) { return fRBColorFromFogLanes<SLanes4>(fFog, Color); });
}

void fEvalGreyOneMinusFog_C(SRBColor* pOut)
{
    fFogGroups<false>(pOut, fRBGreyOneMinusFog8,
                      [](__m128 fFog, __m128i) { return fRBGreyOneMinusFogLanes<SLanes4>(fFog); });
}

void fModulateColorsByFog_C(SRBColor* pOut) { fModulateByFog<0x7>(pOut, fRBModulateColorsByFog8); }

void fModulateAlphasByFog_C(SRBColor* pOut) { fModulateByFog<0x8>(pOut, fRBModulateAlphasByFog8); }

void fModulateRGBAsByFog_C(SRBColor* pOut) { fModulateByFog<0xF>(pOut, fRBModulateRGBAsByFog8); }
