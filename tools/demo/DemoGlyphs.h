// The shapes of the demo fonts' glyphs: 5 x 7 dot patterns for letters
// (lower case drawn as upper case), digits and a few signs.
#pragma once

#include <cstdint>

constexpr int DEMO_GLYPH_COLUMNS = 5;
constexpr int DEMO_GLYPH_ROWS = 7;

// The rows of a character's pattern, top first, bit 4 the left column;
// null for a character without a shape.
const uint8_t* fDemoGlyphRows(char c);
