// A bitmap font as the renderer keeps it: its effector (whose texture holds
// the glyphs) and the glyph rectangles of its metrics file. The host reads
// the current record in place (renderer slot 7).
#pragma once

#include <cstddef>
#include <cstdint>

struct SEffector;

constexpr int MAX_FONTS = 3;
constexpr int MAX_FONT_GLYPHS = 255;

// Rectangle of one glyph in texels of the font texture.
struct SFontGlyph
{
    int16_t mnX;
    int16_t mnY;
    int16_t mnWidth;
    int16_t mnHeight;
};

struct SFontInfo
{
    int32_t mnIndex;
    char msName[64];
    SEffector* mpEffector;
    float mInvWidth;   // 1 / texture width
    float mInvHeight;  // 1 / texture height
    int32_t mnLineHeight;
    int32_t mnSpacing;
    int32_t mnGlyphs;
    int32_t mnSpaceWidth;
    SFontGlyph mGlyphs[MAX_FONT_GLYPHS];  // glyph i is character 33 + i

    // Glyph n, or glyph 0 when the font has no glyph n.
    const SFontGlyph& mfGlyph(int n) const
    {
        return n >= 0 && n < mnGlyphs && n < MAX_FONT_GLYPHS ? mGlyphs[n] : mGlyphs[0];
    }
};

static_assert(sizeof(SFontGlyph) == 8);
static_assert(offsetof(SFontInfo, mpEffector) == 0x44);
static_assert(offsetof(SFontInfo, mnGlyphs) == 0x58);
static_assert(offsetof(SFontInfo, mGlyphs) == 0x60);
static_assert(sizeof(SFontInfo) == 0x60 + 8 * MAX_FONT_GLYPHS);
