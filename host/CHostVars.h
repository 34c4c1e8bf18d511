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

    CHostVars(const CHostVars&) = delete;
    CHostVars& operator=(const CHostVars&) = delete;

    // A driver record: values are set from its default text; its flags are
    // kept. A host-owned variable of the same name is taken over until the
    // record is unregistered. After unregistering, the record's text is "".
    void mfRegister(SConsoleVar* pVar);
    void mfUnregister(SConsoleVar* pVar);
    // A host-owned variable (created on first definition, value reset after,
    // without flag 0x2). Host-owned records live as long as the host: a
    // driver may keep the pointer mfFind gave it.
    SConsoleVar* mfDefine(const char* szName, const char* szValue);
    SConsoleVar* mfFind(const char* szName) const;
    // Sets the value text, the float and int values, and flag 0x2 when the
    // text changes; an unknown name defines a host-owned variable (flagged).
    void mfSet(const char* szName, const char* szValue);

    // Names in the order of the register and unregister calls.
    const THostVector<THostString>& mfRegisterLog() const;
    const THostVector<THostString>& mfUnregisterLog() const;
    int mfRegisteredCount() const;  // driver records currently registered
    void mfClearLogs();

private:
    struct SVarSlot;
    SVarSlot* mfSlot(const char* szName) const;
    static void mfSetValue(SVarSlot& Slot, const char* szValue);

    THostVector<SVarSlot*> mSlots;
    THostVector<THostString> mRegisterLog;
    THostVector<THostString> mUnregisterLog;
};
