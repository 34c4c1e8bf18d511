#include "Core/ImageResampleEnlargeColumns.h"

// With M = ceil(2^(16 + s) / m) and e = M m - 2^(16 + s) in [0, m),
// n M / 2^(16 + s) is n / m moved up by n e / (m 2^(16 + s)). With
// n = q m + r, r < m, the floor stays q when r + n e / 2^(16 + s) < m, so
// when n e < 2^(16 + s), which holds for every n <= 255 m when
// 255 m e < 2^(16 + s). No shift where that holds (among them the powers of
// two: e = 0); else 2^s < m < 2^(s + 1) keeps M below 2^16, and
// 255 m e < 255 m^2 < 510 m 2^s is at most 2^(16 + s) for m <= 128.
void fColumnDivisor(int m, int& nMagic, int& nShift)
{
    auto fMagic = [m](int s) { return ((uint32_t(1) << (16 + s)) + uint32_t(m) - 1) / uint32_t(m); };
    const uint32_t nError = fMagic(0) * uint32_t(m) - (uint32_t(1) << 16);
    nShift = 255 * uint32_t(m) * nError < (uint32_t(1) << 16) ? 0 : 31 - __builtin_clz(static_cast<unsigned>(m));
    nMagic = static_cast<int>(fMagic(nShift));
}

CEnlargeColumnBlends::CEnlargeColumnBlends(int nSide, const int* pGcds, SEnlargeColumnBlend* pBlends)
    : mnSide(nSide), mpGcds(pGcds), mpBlends(pBlends)
{
    for (int w = 0; w <= nSide / 2; ++w)
        pBlends[w].mpShare = nullptr;
}

// The cheapest form that serves: a shift, a single product, a single share
// factor, a product and a shift, the share as it is.
void CEnlargeColumnBlends::mfMake(const SEnlargeShare& Share, SEnlargeColumnBlend& Blend)
{
    const int g = mpGcds[Share.mnWeight];
    Blend = {COLUMN_SHARE, 0, 0, 0, &Share};
    if (g * ENLARGE_COLUMN_PAIR_MAX_SIDE < mnSide)
        return;
    const int m = mnSide / g, k = Share.mnWeight / g;
    int& nMagic = manMagic[m];
    int& nShift = manShift[m];
    if (!nMagic)
        fColumnDivisor(m, nMagic, nShift);
    if (nShift > 0 && Share.mnKind == SHARE_EXACT)
        return;
    Blend.mnPairs = (m - k) | k << 8;
    Blend.mnKind = nShift > 0 ? COLUMN_PAIRS_MAGIC : COLUMN_PAIRS_PRODUCT;
    Blend.mnMagic = nMagic;
    Blend.mnShift = nShift;
    if ((m & (m - 1)) == 0)
    {
        Blend.mnKind = COLUMN_PAIRS_SHIFT;
        Blend.mnShift = __builtin_ctz(static_cast<unsigned>(m));
    }
}
