#include "platform/crt/Crt.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

int fCrtPutEnv(const char* szAssignment)
{
#ifdef _WIN32
    return _putenv(szAssignment);
#else
    // The name is cut out on the stack: a driver allocates nothing through
    // the C++ run-time (its buffers would come from another heap).
    const char* szEquals = std::strchr(szAssignment, '=');
    char szName[256];
    const size_t nName = szEquals ? static_cast<size_t>(szEquals - szAssignment) : 0;
    if (nName == 0 || nName >= sizeof(szName))
        return -1;
    std::memcpy(szName, szAssignment, nName);
    szName[nName] = '\0';
    return setenv(szName, szEquals + 1, 1);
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
