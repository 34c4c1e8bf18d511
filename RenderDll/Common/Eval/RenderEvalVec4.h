// Four vertices at a time for the per-vertex functions: the same single-
// precision operations in the same order as the helpers of RenderEvalMath.h,
// one vertex per lane, so every lane gives the bits the scalar helpers give.
#pragma once

#include <emmintrin.h>

#include "RenderDll/Common/Render/RenderBuffer.h"

struct SRBVec4
{
    __m128 x, y, z;
};

// Lanes of four 16-byte records holding three floats first (vertices,
// normals), from record i on; their fourth fields (edge marks, pads) in W.
template <class TRecord>
inline SRBVec4 fRBLoad4(const TRecord* pRecords, int i, __m128* pW)
{
    static_assert(sizeof(TRecord) == 16);
    const float* p = reinterpret_cast<const float*>(pRecords + i);
    __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8), d = _mm_loadu_ps(p + 12);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    *pW = d;
    return SRBVec4{a, b, c};
}

template <class TRecord>
inline SRBVec4 fRBLoad4(const TRecord* pRecords, int i)
{
    __m128 w;
    return fRBLoad4(pRecords, i, &w);
}

// Writes the lanes back into records i to i + 3, their fourth fields W.
template <class TRecord>
inline void fRBStore4(TRecord* pRecords, int i, const SRBVec4& v, __m128 w)
{
    static_assert(sizeof(TRecord) == 16);
    float* p = reinterpret_cast<float*>(pRecords + i);
    __m128 a = v.x, b = v.y, c = v.z, d = w;
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(p, a);
    _mm_storeu_ps(p + 4, b);
    _mm_storeu_ps(p + 8, c);
    _mm_storeu_ps(p + 12, d);
}

inline SRBVec4 fRBSplat4(const float* v) { return SRBVec4{_mm_set1_ps(v[0]), _mm_set1_ps(v[1]), _mm_set1_ps(v[2])}; }

inline SRBVec4 fRBSub4(const SRBVec4& a, const SRBVec4& b)
{
    return SRBVec4{_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}

inline __m128 fRBDot4(const SRBVec4& a, const SRBVec4& b)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

// fRBInvSqrt per lane.
inline __m128 fRBInvSqrt4(__m128 x)
{
    const __m128i n = _mm_sub_epi32(_mm_set1_epi32(0x5F3759DF), _mm_srli_epi32(_mm_castps_si128(x), 1));
    const __m128 y = _mm_castsi128_ps(n);
    const __m128 t = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), x), y), y);
    return _mm_mul_ps(y, _mm_sub_ps(_mm_set1_ps(1.5f), t));
}

inline __m128 fRBSelect4(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// fRBNormalize per lane, of vectors whose squared lengths are fLen2: lanes
// of length 0 (or inverse root 0) unchanged, scaled by 1.0 (exact for the
// finite values such lanes hold).
inline void fRBNormalize4(SRBVec4* v, __m128 fLen2)
{
    const __m128 fInv = fRBInvSqrt4(fLen2);
    const __m128 zero = _mm_setzero_ps();
    const __m128 bScale = _mm_and_ps(_mm_cmpneq_ps(fLen2, zero), _mm_cmpneq_ps(fInv, zero));
    const __m128 fScale = _mm_movemask_ps(bScale) == 15 ? fInv : fRBSelect4(bScale, fInv, _mm_set1_ps(1.0f));
    v->x = _mm_mul_ps(v->x, fScale);
    v->y = _mm_mul_ps(v->y, fScale);
    v->z = _mm_mul_ps(v->z, fScale);
}

inline void fRBNormalize4(SRBVec4* v) { fRBNormalize4(v, fRBDot4(*v, *v)); }

// fRBReflect per lane: 2 (N.L) N - L.
inline SRBVec4 fRBReflect4(const SRBVec4& N, const SRBVec4& L)
{
    const __m128 d = _mm_mul_ps(_mm_set1_ps(2.0f), fRBDot4(N, L));
    return SRBVec4{_mm_sub_ps(_mm_mul_ps(d, N.x), L.x), _mm_sub_ps(_mm_mul_ps(d, N.y), L.y),
                   _mm_sub_ps(_mm_mul_ps(d, N.z), L.z)};
}

// Unit vectors from vertices i to i + 3 to the eye.
inline SRBVec4 fRBToEye4(int i, const SRBVec4& Eye)
{
    SRBVec4 E = fRBSub4(Eye, fRBLoad4(gRBVerts, i));
    fRBNormalize4(&E);
    return E;
}
