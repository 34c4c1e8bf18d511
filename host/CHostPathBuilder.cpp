// The path builder and the byte-order services.
#include <cstdio>
#include <cstring>

#include "host/CHost.h"

// szOut must have room for HOST_PATH_SIZE characters; a longer path is cut and still terminated. A
// null name counts as empty.
void CHostPathBuilder::mfBuildPath(const char* szName, const char* szRoot, char* szOut)
{
    if (!szOut)
        return;
    if (!szName)
        szName = "";
    if (!szRoot || !*szRoot)
        snprintf(szOut, HOST_PATH_SIZE, "%s", szName);
    else
    {
        char cLast = szRoot[strlen(szRoot) - 1];
        // Both "data" and "data/" with the name "a.txt" give "data/a.txt".
        const char* szSeparator = cLast == '/' || cLast == '\\' ? "" : "/";
        snprintf(szOut, HOST_PATH_SIZE, "%s%s%s", szRoot, szSeparator, szName);
    }
}

int16_t fHostLEShort(int16_t nValue) { return nValue; }
int32_t fHostLELong(int32_t nValue) { return nValue; }
float fHostLEFloat(float fValue) { return fValue; }
