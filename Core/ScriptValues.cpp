// Value parsers for the data blocks of script statements.
#include <cstdio>
#include <cstring>

#include "Core/ScriptText.h"
#include "platform/crt/Crt.h"

// The whole text is compared, so "yes " with a trailing space gives 0, and so does "2".
int fScriptGetBool(const char* szText)
{
    if (!szText)
        return 0;
    const bool bTrue = !_stricmp(szText, "yes") || !_stricmp(szText, "true") || !_stricmp(szText, "on") ||
                       !strcmp(szText, "1");
    return bTrue ? 1 : 0;
}

float fScriptGetFloat(const char* szText)
{
    float fValue = 0;
    if (szText)
        sscanf(szText, "%f", &fValue);
    return fValue;
}

// "0x10" gives 16 and "010" gives 8; text after the number is ignored.
int fScriptGetInt(const char* szText)
{
    int nValue = 0;
    if (szText)
        sscanf(szText, "%i", &nValue);
    return nValue;
}

int fScriptGetVector(const char* szText, float* pOut)
{
    if (!szText)
        return -1;
    // Components that were not read keep the caller's values: "1 2" returns 2 and leaves pOut[2]
    // alone.
    return sscanf(szText, "%f %f %f", &pOut[0], &pOut[1], &pOut[2]);
}
