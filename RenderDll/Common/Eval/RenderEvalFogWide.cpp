// The fog colour functions eight vertices at a time. This file alone is
// built with the wide instruction set (AVX2), and runs only where
// gRBWideLanes holds: it includes nothing but the lane-width-free kernels.
#include <immintrin.h>

#include "RenderDll/Common/Eval/RenderEvalFogLanes.h"

namespace
{
struct SLanes8
{
    using TFloats = __m256;
    using TInts = __m256i;
    static constexpr int WIDTH = 8;
    static constexpr bool PAIRED = false;  // whether fRBFogGroups takes two groups a step

    static TFloats fLoad(const float* p) { return _mm256_loadu_ps(p); }
    static TInts fLoadInts(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void fStoreInts(void* p, TInts n) { _mm256_storeu_si256(static_cast<__m256i*>(p), n); }
    static TFloats fSplat(float f) { return _mm256_set1_ps(f); }
    static TInts fWords(uint32_t n) { return _mm256_set1_epi32(static_cast<int32_t>(n)); }
    static TFloats fMul(TFloats a, TFloats b) { return _mm256_mul_ps(a, b); }
    static TFloats fSub(TFloats a, TFloats b) { return _mm256_sub_ps(a, b); }
    static TFloats fFloats(TInts n) { return _mm256_cvtepi32_ps(n); }
    static TInts fTrunc(TFloats f) { return _mm256_cvttps_epi32(f); }
    static TInts fBits(TFloats f) { return _mm256_castps_si256(f); }
    static TInts fSubInts(TInts a, TInts b) { return _mm256_sub_epi32(a, b); }
    // The sign bits of the words, word i's in bit i.
    static int fSignBits(TInts n) { return _mm256_movemask_ps(_mm256_castsi256_ps(n)); }
    static TInts fAnd(TInts a, TInts b) { return _mm256_and_si256(a, b); }
    static TInts fOr(TInts a, TInts b) { return _mm256_or_si256(a, b); }
    template <int n>
    static TInts fShiftLeft(TInts a)
    {
        return _mm256_slli_epi32(a, n);
    }
    template <int n>
    static TInts fShiftRight(TInts a)
    {
        return _mm256_srli_epi32(a, n);
    }
    // The low 16 bits of the products of the 16-bit halves.
    static TInts fMulLowHalves(TInts a, TInts b) { return _mm256_mullo_epi16(a, b); }
    // Each 16-bit half of the words shifted on its own.
    template <int n>
    static TInts fShiftHalvesLeft(TInts a)
    {
        return _mm256_slli_epi16(a, n);
    }
};

template <int kChannels>
int fModulate8(SRBColor* pOut, const float* pFog, int nVerts)
{
    return fRBFogGroups<SLanes8, true>(pOut, pFog, 0, nVerts, [](__m256 fFog, __m256i nIn) {
        return fRBModulateLanes<SLanes8, kChannels>(fFog, nIn);
    });
}
}  // namespace

int fRBColorFromFog8(SRBColor* pOut, const float* pFog, int nVerts, const float* pFogColor)
{
    const __m256 Color[3] = {_mm256_set1_ps(pFogColor[0]), _mm256_set1_ps(pFogColor[1]),
                             _mm256_set1_ps(pFogColor[2])};
    return fRBFogGroups<SLanes8, false>(pOut, pFog, 0, nVerts, [&Color](__m256 fFog, __m256i) {
        return fRBColorFromFogLanes<SLanes8>(fFog, Color);
    });
}

int fRBGreyOneMinusFog8(SRBColor* pOut, const float* pFog, int nVerts)
{
    return fRBFogGroups<SLanes8, false>(pOut, pFog, 0, nVerts,
                                        [](__m256 fFog, __m256i) { return fRBGreyOneMinusFogLanes<SLanes8>(fFog); });
}

int fRBModulateColorsByFog8(SRBColor* pOut, const float* pFog, int nVerts) { return fModulate8<0x7>(pOut, pFog, nVerts); }

int fRBModulateAlphasByFog8(SRBColor* pOut, const float* pFog, int nVerts) { return fModulate8<0x8>(pOut, pFog, nVerts); }

int fRBModulateRGBAsByFog8(SRBColor* pOut, const float* pFog, int nVerts) { return fModulate8<0xF>(pOut, pFog, nVerts); }
