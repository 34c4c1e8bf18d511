// Small helpers of the per-vertex functions: truncation with the platform's
// out-of-range rule, the fast inverse square root and 3-vectors.
#pragma once

#include <cstdint>
#include <cstring>

#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

// Truncation toward zero; a value outside the int range (or not a number)
// gives INT32_MIN, as the processor's conversion does, instead of undefined
// behaviour.
inline int32_t fRBTrunc(float f)
{
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

// A wave-table index: the low 10 bits of the truncated value.
inline int fRBWaveIndex(float f) { return fRBTrunc(f) & WAVE_TABLE_MASK; }

// 1/sqrt(x) by the bit trick with one Newton step.
inline float fRBInvSqrt(float x)
{
    uint32_t n;
    std::memcpy(&n, &x, sizeof(n));
    n = 0x5F3759DFu - (n >> 1);
    float y;
    std::memcpy(&y, &n, sizeof(y));
    return y * (1.5f - 0.5f * x * y * y);
}

inline float fRBDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Scales v to unit length; a zero vector (inverse root 0) stays unchanged.
inline void fRBNormalize(float* v)
{
    const float fLen2 = fRBDot(v, v);
    if (fLen2 == 0.0f)
        return;
    const float fInv = fRBInvSqrt(fLen2);
    if (fInv == 0.0f)
        return;
    v[0] *= fInv;
    v[1] *= fInv;
    v[2] *= fInv;
}

// R = 2 (N.L) N - L.
inline void fRBReflect(const float* pNormal, const float* pLight, float* pOut)
{
    const float d = 2.0f * fRBDot(pNormal, pLight);
    for (int i = 0; i < 3; ++i)
        pOut[i] = d * pNormal[i] - pLight[i];
}

inline uint8_t fRBByte(float f) { return static_cast<uint8_t>(fRBTrunc(f)); }

// The name reports give for the current effector.
inline const char* fRBEffectorName()
{
    return gRBCurEffector ? gRBCurEffector->mszName : "";
}
