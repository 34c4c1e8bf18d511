// The 16-bit fillers over levels wide enough for their whole-row paths
// (sixteen and eight texels at a time) and the texels after them, against
// a transcription of their one-texel arithmetic: every colour packer, both
// bump formats with their row rules (wrapping, or held at the edges), on
// random texels and on heights chosen for pits, flats and the extremes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "tests/support/TestHost.h"

namespace
{
// Packs one 32-bit texel, alpha in the top byte and then red, green and blue, by dropping each
// channel's low bits without rounding. In 1555 an alpha of 1 already sets the top bit: 0x01FF8040
// gives 0x8000 + 0x7C00 + 0x0200 + 0x08 = 0xFE08.
uint16_t fRefColour(int nFormat, uint32_t t)
{
    const uint32_t r = (t >> 16) & 0xFF, g = (t >> 8) & 0xFF, b = t & 0xFF, a = t >> 24;
    switch (nFormat)
    {
    case PF_1555: return static_cast<uint16_t>((a ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    case PF_4444: return static_cast<uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
    case PF_0555: return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    default: return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    }
}

// Turns a height difference into five two's complement bits: 255 is held to 127 and gives 15,
// while -255 is held to -128 and gives 0x10, which is -16.
int fRefFive(int d)
{
    d = d < -128 ? -128 : (d > 127 ? 127 : d);
    return (d >> 3) & 0x1F;
}

// Expected bump texel from the heights around (x, y), stored one byte each, row by row. U sits in
// the low bits, V above it.
uint16_t fRefBump(int nFormat, const std::vector<uint8_t>& H, int w, int h, int x, int y)
{
    const bool bHeld = nFormat == PF_BumpU5V5L6;
    auto fAt = [&](int xx, int yy) { return static_cast<int>(H[yy * w + xx]); };
    // Columns wrap in both formats; only the rows differ. Held rows use the texel itself beyond
    // the edge, so a level one row high gives a V of 0.
    const int xl = x > 0 ? x - 1 : w - 1, xr = x < w - 1 ? x + 1 : 0;
    const int yu = y > 0 ? y - 1 : (bHeld ? y : h - 1), yd = y < h - 1 ? y + 1 : (bHeld ? y : 0);
    const int nHere = fAt(x, y), nLeft = fAt(xl, y), nRight = fAt(xr, y);
    int nDu = nLeft - nRight;
    // A pit, strictly lower than both neighbours, takes its rise to the left instead of the slope
    // across it: left 40, here 0, right 80 gives 40, not -40. Equal heights don't count as a pit.
    if (nHere < nLeft && nHere < nRight)
        nDu = nLeft - nHere > nHere - nRight ? nLeft - nHere : nHere - nRight;
    const int nDv = fAt(x, yu) - fAt(x, yd);
    // The 5-5-6 form limits its differences and sets the six top bits; the 8-8 form keeps only the
    // low byte, so a difference of 255 is stored as 0xFF.
    if (bHeld)
        return static_cast<uint16_t>(fRefFive(nDu) | fRefFive(nDv) << 5 | 0xFC00);
    return static_cast<uint16_t>((nDu & 0xFF) | (nDv & 0xFF) << 8);
}

class D3DFillerRows : public CHostTest
{
protected:
    uint32_t mfRandom()
    {
        mnSeed = mnSeed * 1664525u + 1013904223u;
        return mnSeed;
    }
    // A fixed start makes the bytes the same on each run, so a failing texel can be reproduced.
    uint32_t mnSeed = 77;
};
}  // namespace

TEST_F(D3DFillerRows, EveryFormatGivesItsOneTexelBitsOnWideLevels)
{
    const int kFormats[] = {PF_1555, PF_4444, PF_0555, PF_0565, PF_BumpU8V8, PF_BumpU5V5L6};
    const struct
    {
        // Widths 17 and 33 leave one texel after blocks of sixteen, 40 leaves eight, and 1, 2 and
        // 7 never fill a block of eight.
        int mnWidth, mnHeight;
    } kSizes[] = {{1, 1}, {2, 3}, {7, 2}, {17, 3}, {18, 2}, {19, 4}, {33, 1}, {40, 5}, {64, 3}};
    for (int nFormat : kFormats)
        for (const auto& Size : kSizes)
            for (int nFill = 0; nFill < 3; ++nFill)
            {
                const int w = Size.mnWidth, h = Size.mnHeight;
                SCOPED_TRACE(testing::Message() << "format " << nFormat << ", " << w << "x" << h << ", fill " << nFill);
                // Relies on both bump formats being numbered from PF_BumpU8V8 up and the colour
                // formats below it.
                const bool bBump = nFormat >= PF_BumpU8V8;
                SPixelFormat Format = {};
                std::unique_ptr<STexFiller> pFiller(fD3DNewFiller(nFormat, &Format));
                STexPicD3D* pTex = new STexPicD3D();
                SMipmap* pLevel = fD3DAppendLevel(bBump ? pTex->mMips8 : pTex->mMips, w, h, bBump ? 1 : 4);
                ASSERT_NE(pLevel, nullptr);
                std::vector<uint8_t> Bytes(pLevel->mData.mnUse);
                for (size_t i = 0; i < Bytes.size(); ++i)
                {
                    // Random bytes; then only 0 and 255 (the extremes, flats
                    // and sharpest pits); then few heights (many pits).
                    const uint32_t n = mfRandom() >> 13;
                    Bytes[i] = static_cast<uint8_t>(nFill == 0 ? n : (nFill == 1 ? (n & 1) * 255 : (n % 3) * 40));
                    // Byte 3 of a texel is its alpha, so texels 0, 3, 6 and so on get none.
                    if (!bBump && i % 4 == 3 && i % 12 == 3)
                        Bytes[i] = 0;  // some texels without alpha
                }
                std::memcpy(pLevel->mData.mpData, Bytes.data(), Bytes.size());

                // Six spare bytes follow each row, the last included; their 0xEE shows whether a
                // block store ran past the row's end.
                const int nPitch = w * 2 + 6;
                std::vector<uint8_t> Surface(static_cast<size_t>(nPitch) * h, 0xEE);
                pFiller->UploadMipmap(nullptr, nullptr, SLockedMip{Surface.data(), nPitch, pTex, 0, 0, 1, w, h});
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        uint16_t nGot;
                        std::memcpy(&nGot, &Surface[static_cast<size_t>(y) * nPitch + 2 * x], 2);
                        uint32_t t = 0;
                        if (!bBump)
                            std::memcpy(&t, &Bytes[(static_cast<size_t>(y) * w + x) * 4], 4);
                        const uint16_t nWant = bBump ? fRefBump(nFormat, Bytes, w, h, x, y) : fRefColour(nFormat, t);
                        ASSERT_EQ(nGot, nWant) << "texel " << x << "," << y;
                    }
                for (int y = 0; y < h; ++y)
                    for (int k = w * 2; k < nPitch; ++k)
                        ASSERT_EQ(Surface[static_cast<size_t>(y) * nPitch + k], 0xEE) << "past the row end";
                // The levels are freed through the picture, so they must go before it.
                fD3DFreeAllLevels(pTex);
                delete pTex;
            }
}
