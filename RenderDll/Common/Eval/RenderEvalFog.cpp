// Per-vertex fog of the current fog volume, the generated fog layers'
// colours and the fog modulation of a layer's colours. The colour functions
// take four vertices at a time in float lanes: the same single-precision
// products, truncated by the processor's conversion (a value out of the int
// range gives INT32_MIN, as fRBTrunc does) and cut to the low byte, as
// fRBByte does; the vertices after the last group of four one at a time.
#include <emmintrin.h>
#include <type_traits>

#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Eval/RenderEvalMath.h"

namespace
{
uint8_t fTimesClearness(uint8_t c, float f) { return fRBByte(c * (1.0f - f)); }

// The four channels of each of four colours as float lanes.
struct SColors4
{
    __m128 v[4];
};

inline SColors4 fLoadColors4(const SRBColor* p)
{
    const __m128i nZero = _mm_setzero_si128();
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i nLow = _mm_unpacklo_epi8(n, nZero), nHigh = _mm_unpackhi_epi8(n, nZero);
    return SColors4{{_mm_cvtepi32_ps(_mm_unpacklo_epi16(nLow, nZero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(nLow, nZero)),
                     _mm_cvtepi32_ps(_mm_unpacklo_epi16(nHigh, nZero)),
                     _mm_cvtepi32_ps(_mm_unpackhi_epi16(nHigh, nZero))}};
}

// fRBByte of every lane of four colours, stored.
inline void fStoreBytes4(SRBColor* p, const SColors4& c)
{
    const __m128i nLow = _mm_set1_epi32(255);
    const __m128i n0 = _mm_and_si128(_mm_cvttps_epi32(c.v[0]), nLow), n1 = _mm_and_si128(_mm_cvttps_epi32(c.v[1]), nLow);
    const __m128i n2 = _mm_and_si128(_mm_cvttps_epi32(c.v[2]), nLow), n3 = _mm_and_si128(_mm_cvttps_epi32(c.v[3]), nLow);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi16(_mm_packs_epi32(n0, n1), _mm_packs_epi32(n2, n3)));
}

// Lane k of v in every lane.
template <int k>
inline __m128 fSplat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}

// Each vertex's clearness 1 - f times the channels of its colour that
// kChannels selects (bit c: channel c), the others kept. Four vertices a
// time, one lane each: channel c of four colours is byte c of their words.
template <int kChannels, class TfModulateOne>
void fModulateByFog(SRBColor* pOut, TfModulateOne fOne)
{
    const int nVerts = gRBNumVerts;
    const float* pFog = gRBFog;
    const __m128 fOne4 = _mm_set1_ps(1.0f);
    const __m128i nByte = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
    {
        const __m128 fClear = _mm_sub_ps(fOne4, _mm_loadu_ps(pFog + i));
        const __m128i nIn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pOut + i));
        __m128i nOut = nIn;
        auto fChannel = [&](auto nShift) {
            constexpr int c = decltype(nShift)::value;
            if (!(kChannels & (1 << c)))
                return;
            const __m128i nValue = c == 3 ? _mm_srli_epi32(nIn, 24) : _mm_and_si128(_mm_srli_epi32(nIn, 8 * c), nByte);
            const __m128i nScaled =
                _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(nValue), fClear)), nByte);
            const __m128i nPlace = _mm_set1_epi32(static_cast<int32_t>(255u << (8 * c)));
            nOut = _mm_or_si128(_mm_andnot_si128(nPlace, nOut), _mm_slli_epi32(nScaled, 8 * c));
        };
        fChannel(std::integral_constant<int, 0>());
        fChannel(std::integral_constant<int, 1>());
        fChannel(std::integral_constant<int, 2>());
        fChannel(std::integral_constant<int, 3>());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i), nOut);
    }
    for (; i < nVerts; ++i)
        fOne(pOut[i], pFog[i]);
}

// The byte of channel 3 (alpha) in a colour read as a little-endian word.
constexpr uint32_t COLOR_ALPHA_BYTE = 0xFF000000u;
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
    const int nVerts = gRBNumVerts;
    // The fog colour in the first three lanes; the alpha lane gives 0, then 255.
    const __m128 fColor = _mm_setr_ps(pColor[0], pColor[1], pColor[2], 0.0f);
    const __m128i nLow = _mm_set1_epi32(255);
    const __m128i nAlpha = _mm_set1_epi32(static_cast<int32_t>(COLOR_ALPHA_BYTE));
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
    {
        const __m128 f = _mm_mul_ps(_mm_loadu_ps(gRBFog + i), _mm_set1_ps(255.0f));
        auto fPixel = [&](__m128 fLane) { return _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(fLane, fColor)), nLow); };
        const __m128i n01 = _mm_packs_epi32(fPixel(fSplat<0>(f)), fPixel(fSplat<1>(f)));
        const __m128i n23 = _mm_packs_epi32(fPixel(fSplat<2>(f)), fPixel(fSplat<3>(f)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i), _mm_or_si128(_mm_packus_epi16(n01, n23), nAlpha));
    }
    for (; i < nVerts; ++i)
    {
        const float f = gRBFog[i] * 255.0f;
        pOut[i] = SRBColor{
            {fRBByte(f * pColor[0]), fRBByte(f * pColor[1]), fRBByte(f * pColor[2]), 255}};
    }
}

void fEvalGreyOneMinusFog_C(SRBColor* pOut)
{
    const int nVerts = gRBNumVerts;
    const float* pFog = gRBFog;
    int i = 0;
    for (; i + 4 <= nVerts; i += 4)
    {
        const __m128 fGrey = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_loadu_ps(pFog + i)), _mm_set1_ps(255.0f));
        const __m128i n = _mm_and_si128(_mm_cvttps_epi32(fGrey), _mm_set1_epi32(255));
        const __m128i nColor = _mm_or_si128(_mm_or_si128(n, _mm_slli_epi32(n, 8)),
                                            _mm_or_si128(_mm_slli_epi32(n, 16), _mm_set1_epi32(static_cast<int32_t>(COLOR_ALPHA_BYTE))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i), nColor);
    }
    for (; i < nVerts; ++i)
    {
        const uint8_t nGrey = fRBByte((1.0f - pFog[i]) * 255.0f);
        pOut[i] = SRBColor{{nGrey, nGrey, nGrey, 255}};
    }
}

void fModulateColorsByFog_C(SRBColor* pOut)
{
    fModulateByFog<0x7>(pOut, [](SRBColor& Color, float f) {
        for (int c = 0; c < 3; ++c)
            Color.mC[c] = fTimesClearness(Color.mC[c], f);
    });
}

void fModulateAlphasByFog_C(SRBColor* pOut)
{
    fModulateByFog<0x8>(pOut,
                   [](SRBColor& Color, float f) { Color.mC[3] = fTimesClearness(Color.mC[3], f); });
}

void fModulateRGBAsByFog_C(SRBColor* pOut)
{
    fModulateByFog<0xF>(pOut, [](SRBColor& Color, float f) {
        for (uint8_t& c : Color.mC)
            c = fTimesClearness(c, f);
    });
}
