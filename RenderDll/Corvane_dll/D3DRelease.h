// Release calls of the device tear-down: a fault inside one is reported as
// "Exception in '<text>'" through the host's fatal service and the tear-down
// goes on with the next call.
#pragma once

#include "Core/HostTable.h"

template <class TfCall>
void fGuardedRelease(const char* szText, TfCall Call)
{
    try
    {
        Call();
    }
    catch (...)
    {
        gHost.mConsole->mfFatal("Exception in '%s'\n", szText);
    }
}

// Releases a COM object when set and clears the pointer in every case.
template <class TInterface>
void fReleaseObject(TInterface*& pObject, const char* szText)
{
    if (!pObject)
        return;
    TInterface* p = pObject;
    pObject = nullptr;
    fGuardedRelease(szText, [p] { p->Release(); });
}
