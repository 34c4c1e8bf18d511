#include "Core/ImageResampleEnlargeColumns.h"

#include "Core/ImageResampleTaps.h"

// With 2^s < m < 2^(s + 1), M = ceil(2^(16 + s) / m) (below 2^16) and
// e = M m - 2^(16 + s) in [0, m), n M / 2^(16 + s) is n / m moved up by
// n e / (m 2^(16 + s)). With n = q m + r, r < m, the floor stays q when
// r + n e / 2^(16 + s) < m, so when n e < 2^(16 + s); for n <= 255 m,
// n e < 255 m^2 < 510 m 2^s, at most 2^(16 + s) for m <= 128.
void fColumnDivisor(int m, int& nMagic, int& nShift)
{
    nShift = 31 - __builtin_clz(static_cast<unsigned>(m));
    nMagic = static_cast<int>(((uint32_t(1) << (16 + nShift)) + uint32_t(m) - 1) / uint32_t(m));
}

CEnlargeColumnBlends::CEnlargeColumnBlends(int nSide, SEnlargeColumnBlend* pBlends) : mnSide(nSide), mpBlends(pBlends)
{
    for (int w = 0; w <= nSide / 2; ++w)
        pBlends[w].mpShare = nullptr;
}

// The cheapest form that serves: a shift, a single share factor, a divisor's
// factor, the share as it is.
void CEnlargeColumnBlends::mfMake(const SEnlargeShare& Share, SEnlargeColumnBlend& Blend)
{
    const int g = fGcd(Share.mnWeight, mnSide), k = Share.mnWeight / g, m = mnSide / g;
    Blend = {COLUMN_SHARE, (m - k) | k << 8, 0, 0, &Share};
    if (m > ENLARGE_COLUMN_PAIR_MAX_SIDE)
        return;
    if ((m & (m - 1)) == 0)
    {
        Blend.mnKind = COLUMN_PAIRS_SHIFT;
        Blend.mnShift = __builtin_ctz(static_cast<unsigned>(m));
        return;
    }
    if (Share.mnKind == SHARE_EXACT)
        return;
    Blend.mnKind = COLUMN_PAIRS_MAGIC;
    fColumnDivisor(m, Blend.mnMagic, Blend.mnShift);
}
