// Line breaking of text in a bitmap font: renderer slots 1 and 3.
#include <algorithm>
#include <cstdint>

#include "Core/HostTable.h"
#include "RenderDll/Common/Fonts/Fonts.h"
#include "RenderDll/Common/Render/Render3D.h"

namespace
{
constexpr int TAB_NUMBER_LIMIT = 1 << 20;

// Layout buffers of the two slots; each call overwrites the last result of
// its slot.
constexpr int TEXT_LINES_BUFFER = 4096;
constexpr int EXTENT_BUFFER = 1024;
char* gTextLines[MAX_FONT_LINES + 1];
char gTextLinesBuffer[TEXT_LINES_BUFFER];
char* gExtentLines[MAX_FONT_LINES + 1];
char gExtentBuffer[EXTENT_BUFFER];

// Copies laid-out text into the buffer and cuts it into lines. Every byte
// put leaves room for the terminator of the line it belongs to.
class CLineBuilder
{
public:
    CLineBuilder(char** ppLines, char* pBuffer, int nSize)
        : mppLines(ppLines), mpBuffer(pBuffer), mnSize(nSize)
    {
    }

    bool mfPut(const unsigned char* pFrom, const unsigned char* pTo)
    {
        for (; pFrom < pTo; ++pFrom)
        {
            if (mnUsed >= mnSize - 1)
                return false;
            mpBuffer[mnUsed++] = static_cast<char>(*pFrom);
        }
        return true;
    }

    // Ends the current line at buffer position nEnd (what was put after it
    // is dropped); the next line starts behind its terminator.
    bool mfEndLine(int nEnd)
    {
        if (mnLines >= MAX_FONT_LINES || nEnd >= mnSize)
            return false;
        mpBuffer[nEnd] = 0;
        mppLines[mnLines++] = mpBuffer + mnLineStart;
        mnLineStart = mnUsed = nEnd + 1;
        return true;
    }

    int mfFinish()
    {
        if (mnUsed > mnLineStart)
            mfEndLine(mnUsed);
        mppLines[mnLines] = nullptr;
        return mnLines;
    }

    int mfUsed() const { return mnUsed; }
    bool mfLineEmpty() const { return mnUsed == mnLineStart; }

private:
    char** mppLines;
    char* mpBuffer;
    int mnSize;
    int mnUsed = 0;
    int mnLineStart = 0;
    int mnLines = 0;
};

// A space seen on the current line: where the line may end.
struct SBreakPoint
{
    bool mbSet = false;
    int mnOut = 0;                          // buffer position of the space
    const unsigned char* mpNext = nullptr;  // the text after it
    int mnMaxX = 0;                         // greatest x before it
};

const SFontInfo& fLayoutFont(const CRender3D& Renderer, int nFont)
{
    if (nFont >= 0 && nFont < MAX_FONTS)
        return Renderer.mFonts[nFont];
    int nCurrent = Renderer.mnCurFont;
    return Renderer.mFonts[nCurrent >= 0 && nCurrent < MAX_FONTS ? nCurrent : 0];
}
}  // namespace

int fFontTabNumber(const char* szText, const char** ppEnd)
{
    const char* p = szText;
    bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
    {
        *ppEnd = szText;
        return 0;
    }
    int n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = std::min(n * 10 + (*p - '0'), TAB_NUMBER_LIMIT);
    *ppEnd = p;
    return bNegative ? -n : n;
}

const char* fFontColorEscapeEnd(const char* szText)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
    while (*p > 10 && *p < 0x80)
        if (*p++ == '|')
            break;
    return reinterpret_cast<const char*>(p);
}

int fFontLayout(const SFontInfo& Font, const char* szText, int nStartX, int nWrapWidth,
                char** ppLines, char* pBuffer, int nBufferSize, int* pMaxX)
{
    CLineBuilder Out(ppLines, pBuffer, nBufferSize);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText ? szText : "");
    int x = nStartX;
    int nMaxX = 0;
    SBreakPoint Break;

    while (*p)
    {
        if (*p == '\n')
        {
            if (!Out.mfEndLine(Out.mfUsed()))
                break;
            ++p;
            x = nStartX;
            Break.mbSet = false;
            continue;
        }

        // One item: a character or a whole escape.
        const unsigned char* pEnd = p + 1;
        int nNewX = x;
        int nNewMaxX = nMaxX;
        bool bSpace = false;
        if (p[0] == '\\' && p[1] == 't')
        {
            const char* szEnd;
            int n = fFontTabNumber(reinterpret_cast<const char*>(p + 2), &szEnd);
            pEnd = reinterpret_cast<const unsigned char*>(szEnd);
            if (n >= 1)
            {
                nNewX = n;
                nNewMaxX = std::max(nMaxX, n);
            }
        }
        else if (p[0] == '\\' && p[1] == 'b')
        {
            pEnd = reinterpret_cast<const unsigned char*>(
                fFontColorEscapeEnd(reinterpret_cast<const char*>(p + 2)));
        }
        else if (*p == ' ')
        {
            // Measured as the space and glyph 0 together.
            bSpace = true;
            nNewX = x + FONT_SPACE_WIDTH + Font.mfGlyph(0).mnWidth + Font.mnSpacing;
        }
        else if (*p != '\r')
        {
            int nGlyph = static_cast<uint8_t>(*p - FONT_FIRST_CHAR);
            nNewX = x + Font.mfGlyph(nGlyph).mnWidth + Font.mnSpacing;
            nNewMaxX = std::max(nMaxX, nNewX);
        }

        int nItemOut = Out.mfUsed();
        bool bLineHadText = !Out.mfLineEmpty();
        if (!Out.mfPut(p, pEnd))
            break;
        if (bSpace)
            Break = {true, nItemOut, pEnd, nMaxX};

        if (nNewX > nWrapWidth)
        {
            if (Break.mbSet)
            {
                // The line ends at the space; what followed it starts the next.
                if (!Out.mfEndLine(Break.mnOut))
                    break;
                p = Break.mpNext;
                nMaxX = Break.mnMaxX;
                x = nStartX;
                Break.mbSet = false;
                continue;
            }
            if (bLineHadText)
            {
                // No space to break at: the item starts the next line. Alone
                // on a line it stays there however wide it is.
                if (!Out.mfEndLine(nItemOut))
                    break;
                x = nStartX;
                continue;
            }
        }
        x = nNewX;
        nMaxX = nNewMaxX;
        p = pEnd;
    }

    *pMaxX = nMaxX;
    return Out.mfFinish();
}

char** CRender3D::mfTextToLines(const char* szText, int nFont, int* pMaxX)
{
    int nMaxX = 0;
    int nStartX = gHost.mpTextX ? *gHost.mpTextX : 0;
    fFontLayout(fLayoutFont(*this, nFont), szText, nStartX, mnScreenWidth, gTextLines,
                gTextLinesBuffer, TEXT_LINES_BUFFER, &nMaxX);
    if (pMaxX)
        *pMaxX = nMaxX;
    return gTextLines;
}

char** CRender3D::mfGetTextExtent(const char* szText, int nFont, int* pWidth, int* pHeight)
{
    int nMaxX = 0;
    const SFontInfo& Font = fLayoutFont(*this, nFont);
    int nLines = fFontLayout(Font, szText, 0, mnScreenWidth, gExtentLines, gExtentBuffer,
                             EXTENT_BUFFER, &nMaxX);
    if (pWidth)
        *pWidth = nMaxX;
    if (pHeight)
        *pHeight = Font.mnLineHeight * nLines;
    return gExtentLines;
}
