// The host console: keeps every message in memory (optionally echoed to
// stderr), a fatal service that returns or throws its text, and the trace
// history of guarded calls.
#pragma once

#include "Core/HostInterfaces.h"
#include "host/HostMalloc.h"

enum EConsoleKind
{
    eConsolePrint,
    eConsoleLog,
    eConsoleFatal,
    eConsoleTrace,
};

enum EFatalMode
{
    eFatalReturn,  // the fatal service returns to the driver
    eFatalThrow,   // the fatal service throws its message text (const char*)
};

struct SConsoleEntry
{
    EConsoleKind meKind;
    int mnLevel;  // log level, 0 for the other kinds
    THostString mText;
};

class CHostConsoleLog final : public CHostConsole
{
public:
    CHostConsoleLog() = default;
    ~CHostConsoleLog();
    CHostConsoleLog(const CHostConsoleLog&) = delete;
    CHostConsoleLog& operator=(const CHostConsoleLog&) = delete;

    void mfPrintf(const char* szFormat, ...) override;
    void mfLog(int nLevel, const char* szFormat, ...) override;
    void mfFatal(const char* szFormat, ...) override;
    void mfTrace(const char* szFormat, ...) override;

    void mfSetFatalMode(EFatalMode eMode);
    void mfSetEcho(bool bEcho);  // also write every entry to stderr
    void mfClear();

    const THostVector<SConsoleEntry>& mfEntries() const;
    int mfCount(EConsoleKind eKind) const;
    // Entries of one kind, in order (log entries of any level, or only nLevel).
    THostVector<THostString> mfTexts(EConsoleKind eKind, int nLevel = -1) const;
    // True when an entry of that kind contains szText.
    bool mfContains(EConsoleKind eKind, const char* szText) const;
    // The text of the last fatal report (null when none); the pointer
    // thrown in eFatalThrow mode stays valid until mfClear.
    const char* mfLastFatal() const;

private:
    void mfAdd(EConsoleKind eKind, int nLevel, const char* szText);

    THostVector<SConsoleEntry> mEntries;
    THostVector<char*> mFatalTexts;  // C heap copies: their address never moves
    EFatalMode meFatalMode = eFatalReturn;
    bool mbEcho = false;
};
