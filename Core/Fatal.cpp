/*
 * Both reporters format their text through the console in gHost, so fHostTableSave must have
 * filled gHost before either runs.
 */
#include "Core/Fatal.h"

#include "Core/Guard.h"
#include "Core/HostTable.h"

void fAssertReport(const char* szExpression, const char* szModule, int nLine)
{
    gHost.mConsole->mfFatal("Assert: Zelph fatal error <%s>. Module: <%s>. Line: %d", szExpression,
                            szModule, nLine);
}

void fGuardTrace(const char* szQualifiedName)
{
    gHost.mConsole->mfTrace("%s", szQualifiedName);
}
