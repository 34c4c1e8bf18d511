// The eight-texel lightmap conversion; built with the wide instruction set.
// A component c of a colour whose largest is m becomes the smaller of
// c << nLeft and c * 255 / m (integer division): the first when m << nLeft
// stays within 255, else the second. The quotient is c times the rounded
// 255 / m plus 1/512, truncated: the product is within 2^-22 of c * 255 / m,
// whose fraction is 0 or at least 1/m, so the sum truncates to the quotient.
#include "RenderDll/Common/World/WorldTexelsWide.h"

#include <immintrin.h>

namespace
{
inline __m256i fComponent(__m256i nComponent, __m256 fShift, __m256 fRatio)
{
    const __m256 c = _mm256_cvtepi32_ps(nComponent);
    const __m256 fQuotient = _mm256_add_ps(_mm256_mul_ps(c, fRatio), _mm256_set1_ps(1.0f / 512.0f));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_mul_ps(c, fShift), fQuotient));
}
}  // namespace

int fWorldConvertShifted8(const uint8_t* pIn, uint8_t* pOut, int nTexels, int nLeft, bool bSwap)
{
    // Texels 0 to 3 from bytes 0 to 11, texels 4 to 7 from bytes 12 to 23
    // (4 to 15 of the second half's load at byte 8), each as R, G, B, 0.
    const __m256i Spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i Byte = _mm256_set1_epi32(0xFF);
    const __m256i One = _mm256_set1_epi32(1);
    const __m256 fShift = _mm256_set1_ps(static_cast<float>(1 << nLeft));
    const __m256 f255 = _mm256_set1_ps(255.0f);
    const int nRed = bSwap ? 16 : 0;
    const int nBlue = bSwap ? 0 : 16;
    int i = 0;
    for (; i + 8 <= nTexels; i += 8, pIn += 24, pOut += 32)
    {
        const __m128i Low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn));
        const __m128i High = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + 8));
        const __m256i Words = _mm256_shuffle_epi8(_mm256_set_m128i(High, Low), Spread);
        const __m256i r = _mm256_and_si256(Words, Byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(Words, 8), Byte);
        const __m256i b = _mm256_srli_epi32(Words, 16);
        const __m256i m = _mm256_max_epi32(_mm256_max_epi32(r, g), _mm256_max_epi32(b, One));
        const __m256 fRatio = _mm256_div_ps(f255, _mm256_cvtepi32_ps(m));
        const __m256i Texel = _mm256_or_si256(
            _mm256_or_si256(_mm256_sll_epi32(fComponent(r, fShift, fRatio), _mm_cvtsi32_si128(nRed)),
                            _mm256_slli_epi32(fComponent(g, fShift, fRatio), 8)),
            _mm256_or_si256(_mm256_sll_epi32(fComponent(b, fShift, fRatio), _mm_cvtsi32_si128(nBlue)),
                            _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pOut), Texel);
    }
    return i;
}
