// Printing at the host's text cursor and the font slots: renderer slots 2
// and 4 to 10.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Common/Fonts/Fonts.h"
#include "RenderDll/Common/Render/Render3D.h"

namespace
{
constexpr int COLOR_ESCAPE_TEXT = 64;  // at most 63 characters are read
constexpr int MEASURE_COPY = 1024;     // at most 1023 characters are measured

// The colour of a print call: set by "\bR/G/B/A|" escapes, each 0..255.
class CPrintColor
{
public:
    // Reads the escape text after "\b" up to its '|' and gives what follows
    // the '|'; without one the rest of the line is passed over.
    const char* mfRead(const char* szText)
    {
        const char* szBar = strchr(szText, '|');
        if (!szBar)
            return szText + strlen(szText);
        char szValues[COLOR_ESCAPE_TEXT];
        // A longer text is cut for parsing only; the return value still lies behind the real '|'.
        size_t nLength = std::min<size_t>(szBar - szText, COLOR_ESCAPE_TEXT - 1);
        memcpy(szValues, szText, nLength);
        szValues[nLength] = 0;
        // Numbers that are not given keep their last value, so "\b0|" changes red alone. %i also
        // takes hexadecimal and octal: 010 is 8.
        sscanf(szValues, "%i/%i/%i/%i", &mnValues[0], &mnValues[1], &mnValues[2], &mnValues[3]);
        for (int& nValue : mnValues)
            nValue = std::clamp(nValue, 0, 255);
        for (int i = 0; i < 4; ++i)
            mColor[i] = mnValues[i] / 255.0f;
        return szBar + 1;
    }

    float* mfColor() { return mColor; }

private:
    // Kept from one escape to the next, since an escape may set only some of the four.
    int mnValues[4] = {255, 255, 255, 255};
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
}  // namespace

int CRender3D::mfPrintText(const char* szText, int nFlags, int bFlush)
{
    // bFlush sets the text between two flushes: what was queued before goes out first, and the
    // second follows the last glyph.
    if (bFlush)
    {
        mfFlushRendItems(0);
        mfClearRendItems();
    }
    int nMaxX = 0;
    // The lines lie in static buffers that the next mfTextToLines call overwrites, so it must not
    // be called again before printing ends. Empty text gives no lines and leaves the cursor alone.
    char** ppLines = mfTextToLines(szText, mnCurFont, &nMaxX);
    if (!ppLines || !ppLines[0])
        return 1;
    int nLines = 0;
    while (ppLines[nLines])
        ++nLines;

    const SFontInfo& Font = *mfGetFontInfo();
    // References into the host: every assignment moves its cursor at once.
    int& nCursorX = *gHost.mpTextX;
    int& nCursorY = *gHost.mpTextY;
    int nTextHeight = Font.mnLineHeight * nLines;
    int y;
    // Flag 0x2 wins over 0x4. With the cursor at 100 and three lines of 16, the text starts at 52
    // and the cursor stays there.
    if (nFlags & 0x2)
    {
        // The text ends where the cursor was.
        nCursorY -= nTextHeight;
        y = nCursorY;
    }
    else if (nFlags & 0x4)
    {
        // Centres the block as a whole: on a height of 480 with the cursor at 0, a text 32 high
        // starts at 240 - 16 = 224. A cursor other than 0 shifts it up or left by half its value.
        y = (mnScreenHeight - nCursorY) / 2 - nTextHeight / 2;
        nCursorX = (mnScreenWidth - nCursorX) / 2 - nMaxX / 2;
    }
    else
    {
        y = nCursorY;
    }

    CPrintColor Color;
    int x = nCursorX;
    for (int nLine = 0; nLine < nLines; ++nLine)
    {
        const char* p = ppLines[nLine];
        // Flag 0x8 centres each line by itself, replacing the x set above. mfGetTextExtent has
        // buffers of its own, so measuring leaves ppLines intact.
        if (nFlags & 0x8)
        {
            char szCopy[MEASURE_COPY];
            snprintf(szCopy, sizeof(szCopy), "%s", p);
            int nWidth = 0;
            int nHeight = 0;
            mfGetTextExtent(szCopy, mnCurFont, &nWidth, &nHeight);
            nCursorX = mnScreenWidth / 2 - nWidth / 2;
        }
        x = nCursorX;
        while (*p)
        {
            // Escapes are tested first; a backslash before another letter is drawn like any
            // character. The colour lives outside the line loop and carries over to later lines.
            if (p[0] == '\\' && p[1] == 'b')
            {
                p = Color.mfRead(p + 2);
            }
            else if (p[0] == '\\' && p[1] == 't')
            {
                // Moves p past the number. A tab is an absolute x; 0, a negative or a missing
                // number leaves x where it is, as in the layout.
                int n = fFontTabNumber(p + 2, &p);
                if (n > 0)
                    x = n;
            }
            else
            {
                // Unsigned, so that bytes from 128 up do not turn into negative glyph numbers.
                unsigned char c = static_cast<unsigned char>(*p++);
                if (c == ' ')
                    x += Font.mnSpaceWidth;
                else if (c != '\r')
                    x += mfDrawChar(c, x, y, Color.mfColor()) + Font.mnSpacing;
            }
        }
        y += Font.mnLineHeight;
    }

    if (bFlush)
        mfFlushRendItems(0);
    // The cursor ends behind the last glyph and below the last line, ready for the next print;
    // with 0x2 it stays at the top of the text.
    nCursorX = x;
    if (!(nFlags & 0x2))
        nCursorY = y;
    return 1;
}

int CRender3D::mfDrawChar(int nChar, int nX, int nY, float* pColor)
{
    SFontInfo& Font = *mfGetFontInfo();
    const SFontGlyph& Glyph = Font.mfGlyph(nChar - FONT_FIRST_CHAR);
    // A font without effector draws nothing but still returns the width, so the text advances the
    // same.
    if (Font.mpEffector)
    {
        int Dest[4] = {nX, nY, Glyph.mnWidth, Glyph.mnHeight};
        int Source[4] = {Glyph.mnX, Glyph.mnY, Glyph.mnWidth, Glyph.mnHeight};
        mfDrawPartialEf(Font.mpEffector, Dest, Source, pColor, Font.mInvWidth, Font.mInvHeight);
    }
    return Glyph.mnWidth;
}

int CRender3D::mfSetFont(int nIndex)
{
    // An index out of range selects font 0, and the caller gets the number really set.
    mnCurFont = nIndex >= 0 && nIndex < MAX_FONTS ? nIndex : 0;
    return mnCurFont;
}

int CRender3D::mfGetFont() { return mnCurFont; }

SFontInfo* CRender3D::mfGetFontInfo()
{
    // The index is checked here again, so the result is never null and stays within mFonts.
    return &mFonts[mnCurFont >= 0 && mnCurFont < MAX_FONTS ? mnCurFont : 0];
}

int CRender3D::mfGetCharSize(int nChar, int* pWidth, int* pHeight)
{
    // Either pointer may be null; the height is returned in any case.
    const SFontGlyph& Glyph = mfGetFontInfo()->mfGlyph(nChar - FONT_FIRST_CHAR);
    if (pWidth)
        *pWidth = Glyph.mnWidth;
    if (pHeight)
        *pHeight = Glyph.mnHeight;
    return Glyph.mnHeight;
}

int CRender3D::mfGetCharWidth(int nChar)
{
    return mfGetFontInfo()->mfGlyph(nChar - FONT_FIRST_CHAR).mnWidth;
}

int CRender3D::mfGetCharHeight(int nChar)
{
    return mfGetFontInfo()->mfGlyph(nChar - FONT_FIRST_CHAR).mnHeight;
}
