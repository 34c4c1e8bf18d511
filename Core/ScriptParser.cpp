// The statement tokenizer: comments, keywords, names and data blocks.
#include <cstring>

#include "Core/HostTable.h"
#include "Core/ScriptText.h"
#include "platform/crt/Crt.h"

const char* gScriptFileName = nullptr;
bool gScriptReportsMuted = false;

namespace
{
// Log levels of the unknown-token report.
constexpr int LOG_UNKNOWN_TOKEN = 3;
constexpr int LOG_KEYWORD_LIST = 16;
constexpr int LOG_SCRIPT_FILE = 17;
// Characters of the skipped line shown in that report.
constexpr size_t MAX_REPORTED_TOKEN = 67;

// Control characters, bytes 0x80..0xFF and the space; never the NUL.
bool fIsWhite(char c)
{
    return c == ' ' || (c != 0 && static_cast<signed char>(c) < 32);
}

// A byte of an '=' word.
bool fIsWordByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x21 && u <= 0x7F;
}

char* fSkipWhite(char* p)
{
    while (fIsWhite(*p))
        p++;
    return p;
}

char* fLineEnd(char* p)
{
    char* pFeed = strchr(p, '\n');
    return pFeed ? pFeed : p + strlen(p);
}

bool fIsLineComment(const char* p)
{
    return p[0] == ';' || (p[0] == '/' && p[1] == '/');
}

bool fIsBlockComment(const char* p)
{
    return p[0] == '/' && p[1] == '*';
}

// p stands on "/*". A '*' after a '/' opens a level, else a '*' before a '/'
// closes one; returns the position after the close that ends the outer level,
// or the end of the text.
char* fSkipBlockComment(char* p)
{
    int nDepth = 0;
    for (char* pStar = strchr(p, '*'); pStar; pStar = strchr(pStar, '*'))
    {
        if (pStar[-1] == '/')
        {
            nDepth++;
            pStar++;
        }
        else if (pStar[1] == '/')
        {
            nDepth--;
            pStar += 2;
        }
        else
        {
            pStar++;
        }
        if (nDepth == 0)
            return pStar;
    }
    return p + strlen(p);
}

// p stands on the opener; returns the matching closer (overwritten with NUL by
// the caller) or the end of the text.
char* fFindClose(char* p, char cOpen, char cClose)
{
    int nDepth = 0;
    for (; *p; p++)
    {
        if (*p == cOpen)
            nDepth++;
        else if (*p == cClose && --nDepth == 0)
            return p;
    }
    return p;
}

const SScriptToken* fMatchKeyword(const char* p, const SScriptToken* pTable)
{
    for (const SScriptToken* pEntry = pTable; pEntry->mnId != 0; pEntry++)
    {
        if (_strnicmp(pEntry->mszKeyword, p, strlen(pEntry->mszKeyword)) == 0)
            return pEntry;
    }
    return nullptr;
}

void fReportUnknownToken(const char* pLine, size_t nLength, const SScriptToken* pTable)
{
    CHostConsole* pConsole = gHost.mConsole;
    if (!pConsole || gScriptReportsMuted)
        return;
    char szShown[MAX_REPORTED_TOKEN + 1];
    const size_t nShown = nLength < MAX_REPORTED_TOKEN ? nLength : MAX_REPORTED_TOKEN;
    memcpy(szShown, pLine, nShown);
    szShown[nShown] = 0;
    if (gScriptFileName)
        pConsole->mfLog(LOG_SCRIPT_FILE, "%s", gScriptFileName);
    pConsole->mfLog(LOG_UNKNOWN_TOKEN, "Found token '%s' which was not one of the list (Skipping).\n", szShown);
    for (const SScriptToken* pEntry = pTable; pEntry->mnId != 0; pEntry++)
        pConsole->mfLog(LOG_KEYWORD_LIST, "    %s\n", pEntry->mszKeyword);
}

// p stands on the quote; the name ends at the next quote (cut) or the end.
char* fReadName(char* p, char** ppName)
{
    *ppName = p + 1;
    char* pClose = strchr(p + 1, '\'');
    if (!pClose)
        return p + strlen(p);
    *pClose = 0;
    return pClose + 1;
}

// A block between cOpen and its matching cClose (cut), or the rest of the text.
char* fReadBlock(char* p, char cOpen, char cClose, char** ppData)
{
    *ppData = p + 1;
    char* pClose = fFindClose(p, cOpen, cClose);
    if (!*pClose)
        return pClose;
    *pClose = 0;
    return pClose + 1;
}

// p stands on '='; the data is the word after it, cut at the byte ending it.
char* fReadWord(char* p, char** ppData)
{
    p = fSkipWhite(p + 1);
    *ppData = p;
    while (fIsWordByte(*p))
        p++;
    if (!*p)
        return p;
    *p = 0;
    return p + 1;
}

char* fReadData(char* p, char** ppData)
{
    switch (*p)
    {
    case '(':
        return fReadBlock(p, '(', ')', ppData);
    case '{':
        return fReadBlock(p, '{', '}', ppData);
    case '=':
        return fReadWord(p, ppData);
    default:
        *ppData = nullptr;
        return p;
    }
}
}  // namespace

void fScriptSkipComments(char** ppText)
{
    char* p = *ppText;
    for (;;)
    {
        if (fIsLineComment(p))
            p = fLineEnd(p);
        else if (fIsBlockComment(p))
            p = fSkipBlockComment(p);
        else
            break;
        p = fSkipWhite(p);
    }
    *ppText = p;
}

int fScriptGetObject(char** ppText, const SScriptToken* pTable, char** ppName, char** ppData)
{
    char* p = fSkipWhite(*ppText);
    fScriptSkipComments(&p);
    if (!*p)
    {
        *ppText = p;
        return SCRIPT_END_OF_TEXT;
    }

    const SScriptToken* pEntry = fMatchKeyword(p, pTable);
    if (!pEntry)
    {
        char* pEnd = fLineEnd(p);
        fReportUnknownToken(p, static_cast<size_t>(pEnd - p), pTable);
        *ppText = pEnd;
        return SCRIPT_UNKNOWN_TOKEN;
    }

    p = fSkipWhite(p + strlen(pEntry->mszKeyword));
    char* pName = nullptr;
    if (*p == '\'')
        p = fReadName(p, &pName);
    p = fSkipWhite(p);
    char* pData = nullptr;
    p = fReadData(p, &pData);

    *ppName = pName;
    *ppData = pData;
    *ppText = p;
    return pEntry->mnId;
}
