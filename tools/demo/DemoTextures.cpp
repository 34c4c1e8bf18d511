#include "tools/demo/DemoTextures.h"

#include <algorithm>
#include <cmath>

#include "tools/demo/DemoGlyphs.h"
#include "tools/images/TgaWriter.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
// Colours are 0xAARRGGBB.
using TfTexel = uint32_t (*)(int x, int y);

TImageBytes fImage(int nWidth, int nHeight, int nBits, TfTexel pfTexel)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = nWidth;
    Spec.mnHeight = nHeight;
    Spec.mnPixelBits = nBits;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            Spec.mPixels.push_back(pfTexel(x, y));
    return fWriteTga(Spec);
}

uint32_t fRgb(int r, int g, int b)
{
    const auto fByte = [](int n) { return uint32_t(n < 0 ? 0 : n > 255 ? 255 : n); };
    return 0xFF000000u | fByte(r) << 16 | fByte(g) << 8 | fByte(b);
}

// A little fixed noise, so that surfaces are not flat colours.
int fGrain(int x, int y)
{
    uint32_t n = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return int((n >> 24) & 15) - 8;
}

uint32_t fFloor(int x, int y)
{
    const int nShade = ((x / 16 + y / 16) & 1) ? 110 : 84;
    return fRgb(nShade + fGrain(x, y), nShade + 4 + fGrain(x, y), nShade + 20 + fGrain(x, y));
}

uint32_t fCeiling(int x, int y)
{
    const bool bSeam = x % 32 == 0 || y % 32 == 0;
    return bSeam ? fRgb(120, 112, 96) : fRgb(200 + fGrain(x, y), 190 + fGrain(x, y), 160 + fGrain(x, y));
}

// Bricks 16 x 8 texels, every other row shifted by half a brick.
uint32_t fWall(int x, int y)
{
    const int nRow = y / 8;
    const int nX = x + (nRow & 1) * 8;
    const bool bMortar = y % 8 == 0 || nX % 16 == 0;
    if (bMortar)
        return fRgb(150, 146, 140);
    const int nTone = (nX / 16 * 7 + nRow * 3) % 5 * 6;
    return fRgb(150 + nTone + fGrain(x, y), 58 + fGrain(x, y), 42 + fGrain(x, y));
}

// Yellow and black warning stripes.
uint32_t fDoor(int x, int y) { return ((x + y) / 8) & 1 ? fRgb(230, 190, 30) : fRgb(30, 30, 30); }

uint32_t fBump(int x, int y)
{
    const int nRing = int(std::sqrt(double((x - 16) * (x - 16) + (y - 16) * (y - 16)))) / 3;
    return nRing & 1 ? fRgb(60, 150, 70) : fRgb(40, 110, 50);
}

uint32_t fCrate(int x, int y)
{
    const bool bFrame = x < 4 || y < 4 || x >= 60 || y >= 60 || x == y || x == 63 - y;
    return bFrame ? fRgb(120, 80, 40) : fRgb(170 + fGrain(x, y), 120 + fGrain(x, y), 60);
}

// Thin white clouds with alpha, for the sky's moving layer.
uint32_t fClouds(int x, int y)
{
    const double f = std::sin(x * 0.19) * std::cos(y * 0.23) + std::sin((x + y) * 0.11);
    const int nAlpha = f > 0.6 ? int((f - 0.6) * 180.0) : 0;
    return uint32_t(nAlpha > 255 ? 255 : nAlpha) << 24 | 0xFFFFFFu;
}

// Sky box sides: a gradient from the horizon to the zenith; the top is all
// zenith, the bottom a dark ground.
uint32_t fSkySide(int, int y) { return fRgb(70 + y, 110 + y, 220 - y / 4); }
uint32_t fSkyUp(int x, int y) { return fRgb(60 + fGrain(x, y) / 2, 100, 225); }
uint32_t fSkyDown(int x, int y) { return fRgb(50 + fGrain(x, y), 45, 40); }

// Round white glows: a soft spot, a thin ring, a small dot. The fall-off is
// in the colour as well as in alpha (black outside the glow), so that an
// additive blend, which ignores alpha, draws them round.
uint32_t fGlow(double fFade)
{
    const uint32_t n = uint32_t(fFade <= 0.0 ? 0 : fFade >= 1.0 ? 255 : fFade * 255.0);
    return n << 24 | n << 16 | n << 8 | n;
}
double fRadius(int x, int y) { return std::sqrt(double((x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5))) / 32.0; }
uint32_t fHalo(int x, int y) { return fGlow(1.0 - fRadius(x, y)); }
uint32_t fRing(int x, int y) { return fGlow(1.0 - std::fabs(fRadius(x, y) - 0.8) * 8.0); }
uint32_t fFlareDot(int x, int y) { return fGlow((0.5 - fRadius(x, y)) * 4.0); }
uint32_t fSpark(int x, int y)
{
    const double f = 1.0 - fRadius(x * 4, y * 4);
    return fRgb(int(255 * f), int(200 * f), int(80 * f));
}

// The frames of a burst: a hot ring that widens and cools, frame K of 4.
template <int K>
uint32_t fBurst(int x, int y)
{
    const double f = std::max(0.0, 1.0 - std::fabs(fRadius(x * 2, y * 2) - 0.2 * (K + 1)) * 4.0);
    return fRgb(int(255 * f), int((200 - 45 * K) * f), int((120 - 30 * K) * f));
}

uint32_t fSkin(int x, int y)
{
    return (x / 4 + y / 4) & 1 ? fRgb(200, 60, 160) : fRgb(90, 40, 200);
}

// The 2D picture: a framed colour ramp, see-through in its middle.
uint32_t fPicture(int x, int y)
{
    constexpr int WIDTH = 128, HEIGHT = 64, FRAME = 4;
    if (x < FRAME || y < FRAME || x >= WIDTH - FRAME || y >= HEIGHT - FRAME)
        return 0xFFFFFFFFu;
    return 0xC0000000u | uint32_t(x * 255 / (WIDTH - 1)) << 16 | 0x40u << 8 | uint32_t(y * 255 / (HEIGHT - 1));
}
}  // namespace

std::vector<SDemoTexture> fDemoTextures()
{
    std::vector<SDemoTexture> Textures = {
        {"level/floor", fImage(64, 64, 24, fFloor)},
        {"level/ceiling", fImage(64, 64, 24, fCeiling)},
        {"level/wall", fImage(64, 64, 24, fWall)},
        {"level/door", fImage(64, 64, 24, fDoor)},
        {"level/bump", fImage(32, 32, 24, fBump)},
        {"level/crate", fImage(64, 64, 24, fCrate)},
        {"level/clouds", fImage(64, 64, 32, fClouds)},
        {"models/sample/body", fImage(32, 32, 24, fSkin)},
        {"pics/demo", fImage(128, 64, 32, fPicture)},
        {"effects/spark", fImage(16, 16, 24, fSpark)},
        {"effects/burst1", fImage(32, 32, 24, fBurst<0>)},
        {"effects/burst2", fImage(32, 32, 24, fBurst<1>)},
        {"effects/burst3", fImage(32, 32, 24, fBurst<2>)},
        {"effects/burst4", fImage(32, 32, 24, fBurst<3>)},
        {"flares/halo", fImage(64, 64, 32, fHalo)},
        {"flares/ring", fImage(64, 64, 32, fRing)},
        {"flares/dot", fImage(64, 64, 32, fFlareDot)},
    };
    for (const char* szSide : {"rt", "bk", "lf", "ft"})
        Textures.push_back({std::string("sky/demo_") + szSide, fImage(64, 64, 24, fSkySide)});
    Textures.push_back({"sky/demo_up", fImage(64, 64, 24, fSkyUp)});
    Textures.push_back({"sky/demo_dn", fImage(64, 64, 24, fSkyDown)});
    return Textures;
}

TImageBytes fDemoFontTexture(const std::vector<SFontGlyphRect>& Glyphs)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = DEMO_FONT_TEXTURE_SIZE;
    Spec.mnHeight = DEMO_FONT_TEXTURE_SIZE;
    Spec.mPixels.assign(DEMO_FONT_TEXTURE_SIZE * DEMO_FONT_TEXTURE_SIZE, 0x00000000u);
    const auto fSet = [&](int x, int y) { Spec.mPixels[y * DEMO_FONT_TEXTURE_SIZE + x] = 0xFFFFFFFFu; };
    for (size_t i = 0; i < Glyphs.size(); ++i)
    {
        const SFontGlyphRect& Glyph = Glyphs[i];
        const uint8_t* pRows = fDemoGlyphRows(char('!' + i));
        // Each dot of the pattern is a square of texels, the pattern centred in the cell.
        const int nDot = std::max(1, std::min(Glyph.mnWidth / (DEMO_GLYPH_COLUMNS + 1),
                                              Glyph.mnHeight / (DEMO_GLYPH_ROWS + 1)));
        const int nLeft = Glyph.mnX + (Glyph.mnWidth - nDot * DEMO_GLYPH_COLUMNS) / 2;
        const int nTop = Glyph.mnY + (Glyph.mnHeight - nDot * DEMO_GLYPH_ROWS) / 2;
        for (int y = 0; y < DEMO_GLYPH_ROWS * nDot; ++y)
            for (int x = 0; x < DEMO_GLYPH_COLUMNS * nDot; ++x)
            {
                const bool bEdge = x == 0 || y == 0 || x == DEMO_GLYPH_COLUMNS * nDot - 1 ||
                                   y == DEMO_GLYPH_ROWS * nDot - 1;
                if (pRows ? (pRows[y / nDot] >> (DEMO_GLYPH_COLUMNS - 1 - x / nDot)) & 1 : bEdge)
                    fSet(nLeft + x, nTop + y);
            }
    }
    return fWriteTga(Spec);
}

std::vector<uint8_t> fDemoProcedurePack()
{
    constexpr int SIZE = 64;
    TPackBytes Texels;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
        {
            const int nWave = int(24.0 * std::sin(x * 0.3) * std::sin(y * 0.25));
            Texels.insert(Texels.end(), {uint8_t(20 + nWave / 2 + 24), uint8_t(90 + nWave + 24), uint8_t(170 + nWave),
                                         uint8_t(255)});
        }
    CZtxWriter Pack;
    Pack.mfAddRGBA("water", SIZE, SIZE, Texels);
    return Pack.mfBuild();
}
