/*
 * Keeps a driver's log file in step with its console variable. A change of the variable opens or
 * closes the file, and a separate close serves shutdown; both work on the caller's file pointer,
 * where null means no open log. Each opening and closing is marked by a dated banner.
 */
#include "RenderDll/Common/Render/DriverLog.h"

#include "Core/HostTable.h"
#include "platform/crt/Crt.h"

namespace
{
const long LOG_SIZE_LIMIT = 65536;
const char* const LOG_RULE = "==========================================\n";

void fWriteBanner(FILE* pFile, const char* szLead, const char* szApi, const char* szWhat)
{
    char szDate[16];
    char szTime[16];
    _strdate(szDate);
    _strtime(szTime);
    fputs(szLead, pFile);
    fputs(LOG_RULE, pFile);
    fprintf(pFile, "%s Log file %s: %s (%s)\n", szApi, szWhat, szDate, szTime);
    fputs(LOG_RULE, pFile);
}

FILE* fOpenLog(const char* szFileName)
{
    // Append mode creates a missing file and puts each write at the end, whatever the seeks below
    // do.
    FILE* pFile = fopen(szFileName, "a+");
    if (!pFile)
        return nullptr;
    fseek(pFile, 0, SEEK_END);
    long nSize = ftell(pFile);
    fseek(pFile, 0, SEEK_SET);
    // A file of exactly 65536 bytes is kept; one byte more and it is reopened empty.
    if (nSize > LOG_SIZE_LIMIT)
    {
        fclose(pFile);
        pFile = fopen(szFileName, "w");
    }
    return pFile;
}
}  // namespace

void fDriverLogUpdate(FILE*& pLogFile, SConsoleVar& LogVar, const char* szApi)
{
    if (!(LogVar.mnFlags & CVF_MODIFIED))
        return;
    // Cleared before the file is tried, so a failed open is not repeated until the variable
    // changes again.
    LogVar.mnFlags &= ~CVF_MODIFIED;
    if (!LogVar.mnValue && pLogFile)
    {
        fWriteBanner(pLogFile, "\n", szApi, "close");
        fclose(pLogFile);
        pLogFile = nullptr;
    }
    else if (LogVar.mnValue && !pLogFile)
    {
        char szFileName[64];
        snprintf(szFileName, sizeof(szFileName), "%s.log", szApi);
        gHost.mConsole->mfLog(5, "%s log file '%s'\n", szApi, szFileName);
        pLogFile = fOpenLog(szFileName);
        if (pLogFile)
            fWriteBanner(pLogFile, "\n", szApi, "open");
    }
}

void fDriverLogClose(FILE*& pLogFile, const char* szApi)
{
    if (!pLogFile)
        return;
    fWriteBanner(pLogFile, "\n\n", szApi, "close");
    fclose(pLogFile);
    pLogFile = nullptr;
}
