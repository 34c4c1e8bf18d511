// floor(n / d) of 16-bit lanes (SSE2) for a divisor d fixed per image.
#pragma once

#include <cstdint>
#include <emmintrin.h>

// The smallest l with 2^l >= n.
inline int fCeilLog2(int n)
{
    int nLog = 0;
    while ((1 << nLog) < n)
        ++nLog;
    return nLog;
}

// The rounding-up reciprocal of Granlund and Montgomery for 16-bit
// dividends: floor(n / d) = (t + ((n - t) >> 1)) >> (l - 1) with
// t = n * magic >> 16, l the smallest with 2^l >= d.
inline int fMagic(int nLog, int nDivisor)
{
    return static_cast<int>((uint32_t(1) << 16) * ((1u << nLog) - nDivisor) / nDivisor + 1);
}

// floor(n / d) in every lane for a power of two d.
class CShiftDivider
{
public:
    explicit CShiftDivider(int nLog) : mnShift(_mm_cvtsi32_si128(nLog)) {}
    __m128i operator()(__m128i n) const { return _mm_srl_epi16(n, mnShift); }

private:
    __m128i mnShift;
};

// floor(n / d) in every lane, exact for every 16-bit n, by fMagic.
class CMagicDivider
{
public:
    explicit CMagicDivider(int nLog, int nDivisor)
        : mnMagic(_mm_set1_epi16(static_cast<short>(fMagic(nLog, nDivisor)))),
          mnShift1(_mm_cvtsi32_si128(nLog < 1 ? nLog : 1)), mnShift2(_mm_cvtsi32_si128(nLog > 1 ? nLog - 1 : 0))
    {
    }
    __m128i operator()(__m128i n) const
    {
        const __m128i t = _mm_mulhi_epu16(n, mnMagic);
        return _mm_srl_epi16(_mm_add_epi16(t, _mm_srl_epi16(_mm_sub_epi16(n, t), mnShift1)), mnShift2);
    }

private:
    __m128i mnMagic, mnShift1, mnShift2;
};
