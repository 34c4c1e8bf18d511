// What the font loader, the line layout and the printing share: the fixed
// metrics of every font and the scanning of the inline escapes.
#pragma once

#include "RenderDll/Common/Fonts/FontInfo.h"

constexpr int FONT_FIRST_CHAR = 33;  // glyph 0 is '!'
constexpr int FONT_SPACING = 2;      // added after every drawn glyph
constexpr int FONT_SPACE_WIDTH = 4;  // advance of a space
constexpr int FONT_DEFAULT_TEXTURE_SIZE = 256;

// Line lists of the layout: at most MAX_FONT_LINES lines and the null that
// ends the list.
constexpr int MAX_FONT_LINES = 39;

// The number of a tab escape ("\t100"): an optional sign and decimal digits
// right at szText (no leading blanks are skipped, so a line feed is never
// taken in), saturated far above any screen. *ppEnd is set past what was
// read; 0 when there is no number.
int fFontTabNumber(const char* szText, const char** ppEnd);

// The end of a colour escape whose text starts at szText (after "\b"): past
// the next '|', or just before a byte of value 10 or less or of 0x80 or more
// when one comes first.
const char* fFontColorEscapeEnd(const char* szText);

// Splits szText into lines of Font for a wrap width of nWrapWidth, the
// cursor starting at nStartX on every line. The lines are copied into
// pBuffer (nBufferSize bytes, each line with its terminator) and listed in
// ppLines (MAX_FONT_LINES + 1 entries, null after the last); what does not
// fit is not laid out. *pMaxX gets the greatest x reached (from 0); the
// number of lines is returned.
int fFontLayout(const SFontInfo& Font, const char* szText, int nStartX, int nWrapWidth,
                char** ppLines, char* pBuffer, int nBufferSize, int* pMaxX);
