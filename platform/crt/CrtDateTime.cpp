/*
 * Formats the current local time for builds outside Windows.
 */
#ifndef _WIN32
#include "platform/crt/Crt.h"

namespace
{
char* fFormatNow(char* szOut, const char* szFormat)
{
    const time_t nNow = time(nullptr);
    tm Local;
    localtime_r(&nNow, &Local);
    // Nine bytes: eight characters, as in 12/31/99, and the NUL.
    strftime(szOut, 9, szFormat, &Local);
    return szOut;
}
}  // namespace

char* _strdate(char* szDate)
{
    return fFormatNow(szDate, "%m/%d/%y");
}

char* _strtime(char* szTime)
{
    return fFormatNow(szTime, "%H:%M:%S");
}
#endif
