/*
 * Opens a file through fopen; outside Windows the path first goes through fCrtResolvePath, and a
 * failed resolution yields null.
 */
#include "platform/crt/Crt.h"

#ifdef _WIN32
FILE* fCrtOpen(const char* szPath, const char* szMode)
{
    return fopen(szPath, szMode);
}
#else
#include <climits>

#include "platform/crt/CrtPathResolve.h"

FILE* fCrtOpen(const char* szPath, const char* szMode)
{
    char szResolved[PATH_MAX];
    if (!fCrtResolvePath(szPath, szResolved, sizeof(szResolved)))
        return nullptr;
    return fopen(szResolved, szMode);
}
#endif
