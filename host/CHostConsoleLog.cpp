/*
 * Turns each console message into text and keeps it in mEntries, in order of arrival. The four
 * variadic services format through fFormat and store through mfAdd, which also echoes to stderr
 * when asked; the queries then scan the entries by kind. Fatal texts are copied a second time into
 * mFatalTexts, because the pointer that is thrown or returned by mfLastFatal must outlive the
 * call. mfClear releases both lists.
 */
#include "host/CHostConsoleLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Formats in two passes: the first measures, the second writes. The caller keeps the va_start and
// va_end pair. If measuring fails, the raw format string is returned.
THostString fFormat(const char* szFormat, va_list Args)
{
    // A va_list is used up by vsnprintf, so the measuring pass works on a copy and Args is left
    // for the second.
    va_list Copy;
    va_copy(Copy, Args);
    int nLength = vsnprintf(nullptr, 0, szFormat, Copy);
    va_end(Copy);
    if (nLength < 0)
        return THostString(szFormat);
    THostString Text(static_cast<size_t>(nLength), '\0');
    // The extra one covers the terminator, which lands on the string's own closing null.
    vsnprintf(&Text[0], Text.size() + 1, szFormat, Args);
    return Text;
}

const char* fKindName(EConsoleKind eKind)
{
    switch (eKind)
    {
    case eConsolePrint: return "print";
    case eConsoleLog: return "log";
    case eConsoleFatal: return "fatal";
    case eConsoleTrace: return "trace";
    }
    return "?";
}
}  // namespace

CHostConsoleLog::~CHostConsoleLog() { mfClear(); }

void CHostConsoleLog::mfAdd(EConsoleKind eKind, int nLevel, const char* szText)
{
    mEntries.push_back(SConsoleEntry{eKind, nLevel, THostString(szText)});
    if (mbEcho)
    {
        size_t nLength = strlen(szText);
        // Adds a line end only where the text lacks one: "abc" and an empty text get it, "abc\n"
        // does not.
        const char* szEnd = nLength && szText[nLength - 1] == '\n' ? "" : "\n";
        if (eKind == eConsoleLog)
            fprintf(stderr, "[log %d] %s%s", nLevel, szText, szEnd);
        else
            fprintf(stderr, "[%s] %s%s", fKindName(eKind), szText, szEnd);
    }
}

void CHostConsoleLog::mfPrintf(const char* szFormat, ...)
{
    va_list Args;
    va_start(Args, szFormat);
    THostString Text = fFormat(szFormat, Args);
    va_end(Args);
    mfAdd(eConsolePrint, 0, Text.c_str());
}

void CHostConsoleLog::mfLog(int nLevel, const char* szFormat, ...)
{
    va_list Args;
    va_start(Args, szFormat);
    THostString Text = fFormat(szFormat, Args);
    va_end(Args);
    mfAdd(eConsoleLog, nLevel, Text.c_str());
}

// The entry is stored before anything can throw, so the report is on record in either mode.
void CHostConsoleLog::mfFatal(const char* szFormat, ...)
{
    va_list Args;
    va_start(Args, szFormat);
    THostString Text = fFormat(szFormat, Args);
    va_end(Args);
    mfAdd(eConsoleFatal, 0, Text.c_str());

    // Text is destroyed when the throw unwinds this call, so the handler needs a copy that stays.
    char* szKept = static_cast<char*>(std::malloc(Text.size() + 1));
    // Thrown in eFatalReturn mode as well, and the literal needs no heap.
    if (!szKept)
        throw "CHostConsoleLog::mfFatal: out of memory";
    memcpy(szKept, Text.c_str(), Text.size() + 1);
    mFatalTexts.push_back(szKept);
    if (meFatalMode == eFatalThrow)
        throw static_cast<const char*>(szKept);
}

void CHostConsoleLog::mfTrace(const char* szFormat, ...)
{
    va_list Args;
    va_start(Args, szFormat);
    THostString Text = fFormat(szFormat, Args);
    va_end(Args);
    mfAdd(eConsoleTrace, 0, Text.c_str());
}

void CHostConsoleLog::mfSetFatalMode(EFatalMode eMode) { meFatalMode = eMode; }
void CHostConsoleLog::mfSetEcho(bool bEcho) { mbEcho = bEcho; }

// Ends the life of every pointer thrown by mfFatal or returned by mfLastFatal. The fatal mode and
// the echo setting stay as they are.
void CHostConsoleLog::mfClear()
{
    mEntries.clear();
    for (char* szText : mFatalTexts)
        std::free(szText);
    mFatalTexts.clear();
}

const THostVector<SConsoleEntry>& CHostConsoleLog::mfEntries() const { return mEntries; }

int CHostConsoleLog::mfCount(EConsoleKind eKind) const
{
    int nCount = 0;
    for (const SConsoleEntry& Entry : mEntries)
        if (Entry.meKind == eKind)
            ++nCount;
    return nCount;
}

THostVector<THostString> CHostConsoleLog::mfTexts(EConsoleKind eKind, int nLevel) const
{
    THostVector<THostString> Texts;
    // A negative nLevel accepts every level. Entries of kinds other than log carry level 0, so a
    // positive nLevel finds none of them.
    for (const SConsoleEntry& Entry : mEntries)
        if (Entry.meKind == eKind && (nLevel < 0 || Entry.mnLevel == nLevel))
            Texts.push_back(Entry.mText);
    return Texts;
}

bool CHostConsoleLog::mfContains(EConsoleKind eKind, const char* szText) const
{
    for (const SConsoleEntry& Entry : mEntries)
        if (Entry.meKind == eKind && Entry.mText.find(szText) != THostString::npos)
            return true;
    return false;
}

const char* CHostConsoleLog::mfLastFatal() const
{
    return mFatalTexts.empty() ? nullptr : mFatalTexts.back();
}
