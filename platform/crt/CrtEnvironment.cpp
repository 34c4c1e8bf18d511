#include "platform/crt/Crt.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

int fCrtPutEnv(const char* szAssignment)
{
#ifdef _WIN32
    return _putenv(szAssignment);
#else
    const char* szEquals = std::strchr(szAssignment, '=');
    if (!szEquals || szEquals == szAssignment)
        return -1;
    const std::string Name(szAssignment, szEquals - szAssignment);
    return setenv(Name.c_str(), szEquals + 1, 1);
#endif
}

long long fCrtFileTime(FILE* pFile)
{
#ifdef _WIN32
    struct _stat Status;
    if (_fstat(_fileno(pFile), &Status) != 0)
        return -1;
#else
    struct stat Status;
    if (fstat(fileno(pFile), &Status) != 0)
        return -1;
#endif
    return static_cast<long long>(Status.st_mtime);
}
