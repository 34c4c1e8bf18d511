// "OpenGL.log": opened and closed by gl_Log, appended to, emptied when it
// has grown above its size limit.
#include <cstdio>

#include "Core/HostTable.h"
#include "platform/crt/Crt.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
const char* const LOG_FILE_NAME = "OpenGL.log";
const long LOG_SIZE_LIMIT = 65536;
const char* const LOG_RULE = "==========================================\n";

void fWriteBanner(FILE* pFile, const char* szLead, const char* szWhat)
{
    char szDate[16];
    char szTime[16];
    _strdate(szDate);
    _strtime(szTime);
    fputs(szLead, pFile);
    fputs(LOG_RULE, pFile);
    fprintf(pFile, "OpenGL Log file %s: %s (%s)\n", szWhat, szDate, szTime);
    fputs(LOG_RULE, pFile);
}

FILE* fOpenLog()
{
    FILE* pFile = fopen(LOG_FILE_NAME, "a+");
    if (!pFile)
        return nullptr;
    fseek(pFile, 0, SEEK_END);
    long nSize = ftell(pFile);
    fseek(pFile, 0, SEEK_SET);
    if (nSize > LOG_SIZE_LIMIT)
    {
        fclose(pFile);
        pFile = fopen(LOG_FILE_NAME, "w");
    }
    return pFile;
}
}  // namespace

void CRender3DOpenGL::mfUpdateLog()
{
    if (!(gl_Log.mnFlags & CVF_MODIFIED))
        return;
    gl_Log.mnFlags &= ~CVF_MODIFIED;
    if (!gl_Log.mnValue && mpLogFile)
    {
        fWriteBanner(mpLogFile, "\n", "close");
        fclose(mpLogFile);
        mpLogFile = nullptr;
    }
    else if (gl_Log.mnValue && !mpLogFile)
    {
        gHost.mConsole->mfLog(5, "OpenGL log file '%s'\n", LOG_FILE_NAME);
        mpLogFile = fOpenLog();
        if (mpLogFile)
            fWriteBanner(mpLogFile, "\n", "open");
    }
}

void CRender3DOpenGL::mfCloseLog()
{
    if (!mpLogFile)
        return;
    fWriteBanner(mpLogFile, "\n\n", "close");
    fclose(mpLogFile);
    mpLogFile = nullptr;
}
