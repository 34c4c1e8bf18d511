#include "RenderDll/Corvane_dll/D3DFillerRows.h"

#include <emmintrin.h>

#include <cstring>

#include "RenderDll/Corvane_dll/D3DFillers.h"

namespace
{
__m128i fMask(int n) { return _mm_set1_epi32(n); }

// Red and blue of four texels, their top five bits at 3-7 and k + 3 to
// k + 7: one multiply-add of the two 16-bit halves of each texel.
__m128i fRedBlue(__m128i t, int k)
{
    return _mm_madd_epi16(_mm_and_si128(t, fMask(0x00F800F8)), fMask((1 << k) << 16 | 1));
}

// Four 32-bit lanes whose bits 16-31 hold the texel, as 16-bit values
// sign-extended (packing them with signed saturation keeps their bits).
__m128i fHighHalf(__m128i x) { return _mm_srai_epi32(x, 16); }

// Eight texels at a time for each packer (a holds the first four).
struct SPack1555
{
    static uint16_t mfOne(uint32_t t) { return fPack1555(t); }
    static __m128i mfFour(__m128i t)
    {
        const __m128i nRgb = _mm_or_si128(fRedBlue(t, 10), _mm_srli_epi32(_mm_and_si128(t, fMask(0xF800)), 3));
        const __m128i nAlpha =
            _mm_andnot_si128(_mm_cmpeq_epi32(_mm_srli_epi32(t, 24), _mm_setzero_si128()), fMask(INT32_MIN));
        return fHighHalf(_mm_or_si128(_mm_slli_epi32(nRgb, 13), nAlpha));
    }
    static __m128i mfEight(__m128i a, __m128i b) { return _mm_packs_epi32(mfFour(a), mfFour(b)); }
};

struct SPack0555
{
    static uint16_t mfOne(uint32_t t) { return fPack0555(t); }
    static __m128i mfFour(__m128i t)
    {
        return _mm_srli_epi32(_mm_or_si128(fRedBlue(t, 10), _mm_srli_epi32(_mm_and_si128(t, fMask(0xF800)), 3)), 3);
    }
    static __m128i mfEight(__m128i a, __m128i b) { return _mm_packs_epi32(mfFour(a), mfFour(b)); }
};

struct SPack0565
{
    static uint16_t mfOne(uint32_t t) { return fPack0565(t); }
    static __m128i mfFour(__m128i t)
    {
        const __m128i nRgb = _mm_or_si128(fRedBlue(t, 11), _mm_srli_epi32(_mm_and_si128(t, fMask(0xFC00)), 2));
        return fHighHalf(_mm_slli_epi32(nRgb, 13));
    }
    static __m128i mfEight(__m128i a, __m128i b) { return _mm_packs_epi32(mfFour(a), mfFour(b)); }
};

// Each byte's top nibble in its low nibble, then each pair of bytes' nibbles
// in the low byte of their 16-bit half: the texel's two bytes.
struct SPack4444
{
    static uint16_t mfOne(uint32_t t) { return fPack4444(t); }
    static __m128i mfFour(__m128i t)
    {
        const __m128i n = _mm_srli_epi16(_mm_and_si128(t, fMask(static_cast<int>(0xF0F0F0F0))), 4);
        return _mm_and_si128(_mm_or_si128(n, _mm_srli_epi16(n, 4)), _mm_set1_epi16(0xFF));
    }
    static __m128i mfEight(__m128i a, __m128i b) { return _mm_packus_epi16(mfFour(a), mfFour(b)); }
};

template <class TPack>
void fPackRow(const uint8_t* pTexels, uint16_t* pOut, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pTexels + 4 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pTexels + 4 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + i), TPack::mfEight(a, b));
    }
    for (; i < n; ++i)
    {
        uint32_t t;
        std::memcpy(&t, pTexels + 4 * i, 4);
        pOut[i] = TPack::mfOne(t);
    }
}

// du and dv of a texel from its height and its neighbours'.
struct SBumpDeltas
{
    int mnDu;
    int mnDv;
};

SBumpDeltas fDeltas(int nHere, int nLeft, int nRight, int nUp, int nDown)
{
    int nDu = nLeft - nRight;
    if (nHere < nLeft && nHere < nRight)
    {
        const int a = nLeft - nHere, b = nHere - nRight;
        nDu = a > b ? a : b;
    }
    return SBumpDeltas{nDu, nUp - nDown};
}

// Sixteen texels at a time in bytes. In a pit (lower than both horizontal
// neighbours) the left difference is positive and the right one negative,
// so the deeper side is always the left one: du is the left height minus
// the right one, or minus the texel's own in a pit.

// All ones in the bytes of no pit: as high as the lower horizontal
// neighbour or higher.
__m128i fNoPit16(__m128i nHere, __m128i nLeft, __m128i nRight)
{
    return _mm_cmpeq_epi8(_mm_subs_epu8(_mm_min_epu8(nLeft, nRight), nHere), _mm_setzero_si128());
}

__m128i fSelect16(__m128i bMask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(bMask, a), _mm_andnot_si128(bMask, b));
}

// a - b of bytes 0-255 held to -128..127.
__m128i fHeldDifference16(__m128i a, __m128i b)
{
    const __m128i nBias = _mm_set1_epi8(static_cast<char>(0x80));
    return _mm_subs_epi8(_mm_xor_si128(a, nBias), _mm_xor_si128(b, nBias));
}

// Sixteen texels into both places.
void fStoreSixteen(__m128i a, __m128i b, uint16_t* pOut, uint16_t* pCopy)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 8), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pCopy), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pCopy + 8), b);
}

struct SBumpU8V8
{
    static uint16_t mfOne(SBumpDeltas d) { return static_cast<uint16_t>((d.mnDu & 0xFF) | ((d.mnDv & 0xFF) << 8)); }
    // du in the low byte, dv in the high byte: the differences modulo 256.
    static void mfSixteen(__m128i h, __m128i l, __m128i r, __m128i u, __m128i d, uint16_t* pOut, uint16_t* pCopy)
    {
        const __m128i nDu = _mm_sub_epi8(l, fSelect16(fNoPit16(h, l, r), r, h));
        const __m128i nDv = _mm_sub_epi8(u, d);
        fStoreSixteen(_mm_unpacklo_epi8(nDu, nDv), _mm_unpackhi_epi8(nDu, nDv), pOut, pCopy);
    }
};

struct SBumpU5V5L6
{
    static int mfFive(int d)
    {
        d = d < -128 ? -128 : d;
        d = d > 127 ? 127 : d;
        return (d >> 3) & 0x1F;
    }
    static uint16_t mfOne(SBumpDeltas d)
    {
        return static_cast<uint16_t>(mfFive(d.mnDu) | (mfFive(d.mnDv) << 5) | (0x3F << 10));
    }
    // From the held differences: bits 3-7 of du, bits 3-5 of dv above them
    // in the low byte; bits 6-7 of dv and the luminance in the high byte.
    static void mfSixteen(__m128i h, __m128i l, __m128i r, __m128i u, __m128i d, uint16_t* pOut, uint16_t* pCopy)
    {
        const __m128i nDu = fHeldDifference16(l, fSelect16(fNoPit16(h, l, r), r, h));
        const __m128i nDv = fHeldDifference16(u, d);
        const __m128i nLow = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(nDu, 3), _mm_set1_epi8(0x1F)),
                                          _mm_and_si128(_mm_slli_epi16(nDv, 2), _mm_set1_epi8(static_cast<char>(0xE0))));
        const __m128i nHigh = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(nDv, 6), _mm_set1_epi8(0x03)),
                                           _mm_set1_epi8(static_cast<char>(0xFC)));
        fStoreSixteen(_mm_unpacklo_epi8(nLow, nHigh), _mm_unpackhi_epi8(nLow, nHigh), pOut, pCopy);
    }
};

template <class TPack>
void fBumpRow(const uint8_t* pHere, const uint8_t* pUp, const uint8_t* pDown, int w, uint16_t* pOut, uint16_t* pCopy)
{
    auto fOne = [&](int x, int nLeft, int nRight) {
        pOut[x] = pCopy[x] = TPack::mfOne(fDeltas(pHere[x], nLeft, nRight, pUp[x], pDown[x]));
    };
    fOne(0, pHere[w - 1], pHere[w > 1 ? 1 : 0]);
    // Sixteen texels whose both neighbours lie in the row; the last sixteen
    // of those end at w - 2, overlapping texels already written (with the
    // same values).
    auto fLoad = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto fSixteen = [&](int x) {
        TPack::mfSixteen(fLoad(pHere + x), fLoad(pHere + x - 1), fLoad(pHere + x + 1), fLoad(pUp + x),
                         fLoad(pDown + x), pOut + x, pCopy + x);
    };
    if (w >= 18)
        for (int x = 1; x < w - 1; x += 16)
            fSixteen(x + 16 < w ? x : w - 17);
    else
        for (int x = 1; x < w - 1; ++x)
            fOne(x, pHere[x - 1], pHere[x + 1]);
    if (w > 1)
        fOne(w - 1, pHere[w - 2], pHere[0]);
}
}  // namespace

namespace
{
// The bump texel at (x, y) of a height level: the columns wrap, the rows
// wrap too unless bClampRows (then the edge rows stand for their own
// neighbours).
template <class TPack>
uint16_t fBumpTexel(const uint8_t* p, int w, int h, int x, int y, bool bClampRows)
{
    const int xl = x > 0 ? x - 1 : w - 1, xr = x < w - 1 ? x + 1 : 0;
    const int yu = y > 0 ? y - 1 : (bClampRows ? y : h - 1);
    const int yd = y < h - 1 ? y + 1 : (bClampRows ? y : 0);
    const uint8_t* pRow = p + y * w;
    return TPack::mfOne(fDeltas(pRow[x], pRow[xl], pRow[xr], p[yu * w + x], p[yd * w + x]));
}
}  // namespace

uint16_t fBumpU8V8(const uint8_t* pHeights, int nWidth, int nHeight, int x, int y)
{
    return fBumpTexel<SBumpU8V8>(pHeights, nWidth, nHeight, x, y, false);
}

uint16_t fBumpU5V5L6(const uint8_t* pHeights, int nWidth, int nHeight, int x, int y)
{
    return fBumpTexel<SBumpU5V5L6>(pHeights, nWidth, nHeight, x, y, true);
}

void fPackRow1555(const uint8_t* pTexels, uint16_t* pOut, int n) { fPackRow<SPack1555>(pTexels, pOut, n); }
void fPackRow4444(const uint8_t* pTexels, uint16_t* pOut, int n) { fPackRow<SPack4444>(pTexels, pOut, n); }
void fPackRow0555(const uint8_t* pTexels, uint16_t* pOut, int n) { fPackRow<SPack0555>(pTexels, pOut, n); }
void fPackRow0565(const uint8_t* pTexels, uint16_t* pOut, int n) { fPackRow<SPack0565>(pTexels, pOut, n); }

void fBumpRowU8V8(const uint8_t* pHere, const uint8_t* pUp, const uint8_t* pDown, int w, uint16_t* pOut,
                  uint16_t* pCopy)
{
    fBumpRow<SBumpU8V8>(pHere, pUp, pDown, w, pOut, pCopy);
}

void fBumpRowU5V5L6(const uint8_t* pHere, const uint8_t* pUp, const uint8_t* pDown, int w, uint16_t* pOut,
                    uint16_t* pCopy)
{
    fBumpRow<SBumpU5V5L6>(pHere, pUp, pDown, w, pOut, pCopy);
}
