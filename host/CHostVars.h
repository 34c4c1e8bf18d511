// Console variables: the driver's records it registers and the host's own
// (vid_ and others), matched by name without regard to case.
#pragma once

#include "Core/ConsoleVar.h"
#include "host/HostMalloc.h"

class CHostVars
{
public:
    CHostVars();
    ~CHostVars();

    // A driver record: values are set from its default text.
    void mfRegister(SConsoleVar* pVar);
    void mfUnregister(SConsoleVar* pVar);
    // A host-owned variable (created on first definition, value reset after).
    SConsoleVar* mfDefine(const char* szName, const char* szValue);
    SConsoleVar* mfFind(const char* szName) const;
    // Sets the value text, the float and int values, and flag 0x2; an
    // unknown name defines a host-owned variable.
    void mfSet(const char* szName, const char* szValue);

    // Names in the order of the register and unregister calls.
    const THostVector<THostString>& mfRegisterLog() const;
    const THostVector<THostString>& mfUnregisterLog() const;
    int mfRegisteredCount() const;  // driver records currently registered
    void mfClearLogs();

private:
    struct SVarSlot;
    SVarSlot* mfSlot(const char* szName) const;

    THostVector<SVarSlot*> mSlots;
    THostVector<THostString> mRegisterLog;
    THostVector<THostString> mUnregisterLog;
};
