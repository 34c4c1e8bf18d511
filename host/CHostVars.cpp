/*
 * Keeps a slot per name, compared without case, whose current record is either the one inside the
 * slot or one a driver registered. The slot holds the value text and the records point at it, so a
 * value set while a driver record was in place can pass back to the host's record. Value changes
 * go through mfSetValue, which keeps text, float and int in step. Slots are allocated one by one,
 * so their addresses hold while the vector grows.
 */
#include "host/CHostVars.h"

#include <cstdlib>

#include "platform/crt/Crt.h"

namespace
{
// Static storage: a record pointed here stays readable after its slot is freed.
const char gszEmpty[] = "";
}

// A name with its current record: the host's own, or a driver's registered
// record. The value text lives here; the record's text points at it.
struct CHostVars::SVarSlot
{
    explicit SVarSlot(const char* szName) : mName(szName)
    {
        // Points into this slot's own string, so a slot must not be copied or moved.
        mOwn.mszName = mName.c_str();
        mOwn.mszDefault = gszEmpty;
        mOwn.mszValue = gszEmpty;
    }

    bool mfIsHostOwned() const { return mpVar == &mOwn; }

    THostString mName;
    THostString mDefault;
    THostString mValue;
    SConsoleVar mOwn = {};
    SConsoleVar* mpVar = &mOwn;
    bool mbHasOwn = false;  // defined by the host before or while a driver record held it
};

CHostVars::CHostVars() = default;

CHostVars::~CHostVars()
{
    for (SVarSlot* pSlot : mSlots)
    {
        // The record belongs to the driver and must still be in memory here; its text pointer
        // leads into the slot about to be freed.
        if (!pSlot->mfIsHostOwned())
            pSlot->mpVar->mszValue = gszEmpty;
        fHostMallocDelete(pSlot);
    }
}

CHostVars::SVarSlot* CHostVars::mfSlot(const char* szName) const
{
    if (!szName)
        return nullptr;
    for (SVarSlot* pSlot : mSlots)
        if (_stricmp(pSlot->mName.c_str(), szName) == 0)
            return pSlot;
    return nullptr;
}

void CHostVars::mfSetValue(SVarSlot& Slot, const char* szValue)
{
    Slot.mValue = szValue ? szValue : "";
    SConsoleVar& Var = *Slot.mpVar;
    // Fetched again each time, since the assignment may have moved the buffer. The text "12.7"
    // gives 12.7 and 12, and "abc" gives 0 for both.
    Var.mszValue = Slot.mValue.c_str();
    Var.mfValue = static_cast<float>(atof(Var.mszValue));
    Var.mnValue = static_cast<int32_t>(strtol(Var.mszValue, nullptr, 10));
}

void CHostVars::mfRegister(SConsoleVar* pVar)
{
    if (!pVar || !pVar->mszName)
        return;
    mRegisterLog.emplace_back(pVar->mszName);
    SVarSlot* pSlot = mfSlot(pVar->mszName);
    if (!pSlot)
    {
        pSlot = fHostMallocNew<SVarSlot>(pVar->mszName);
        mSlots.push_back(pSlot);
    }
    else if (pSlot->mfIsHostOwned())
    {
        // mfSetValue may move that text, and a caller may still hold the host's record.
        pSlot->mOwn.mszValue = pSlot->mOwn.mszDefault;  // the text below is reused
    }
    else if (pSlot->mpVar != pVar)
    {
        pSlot->mpVar->mszValue = gszEmpty;  // an older record of that name lets go
    }
    pSlot->mpVar = pVar;
    mfSetValue(*pSlot, pVar->mszDefault);
}

void CHostVars::mfUnregister(SConsoleVar* pVar)
{
    if (!pVar)
        return;
    mUnregisterLog.emplace_back(pVar->mszName ? pVar->mszName : "");
    // Matches by address, not name: a record that a newer one displaced is logged but changes
    // nothing.
    for (auto It = mSlots.begin(); It != mSlots.end(); ++It)
    {
        SVarSlot* pSlot = *It;
        if (pSlot->mpVar != pVar)
            continue;
        // The driver's last value carries over: with "800" defined by the host and "1024" set
        // later, the host's record ends with "1024".
        THostString Value = pSlot->mValue;
        pVar->mszValue = gszEmpty;
        if (pSlot->mbHasOwn)
        {
            pSlot->mpVar = &pSlot->mOwn;
            mfSetValue(*pSlot, Value.c_str());
        }
        else
        {
            fHostMallocDelete(pSlot);
            mSlots.erase(It);
        }
        return;
    }
}

SConsoleVar* CHostVars::mfDefine(const char* szName, const char* szValue)
{
    if (!szName)
        return nullptr;
    SVarSlot* pSlot = mfSlot(szName);
    if (!pSlot)
    {
        pSlot = fHostMallocNew<SVarSlot>(szName);
        mSlots.push_back(pSlot);
    }
    // Only the first definition sets the default. Made while a driver record holds the name, it
    // also keeps the slot alive after that record leaves.
    if (!pSlot->mbHasOwn)
    {
        pSlot->mbHasOwn = true;
        pSlot->mDefault = szValue ? szValue : "";
        pSlot->mOwn.mszDefault = pSlot->mDefault.c_str();
    }
    mfSetValue(*pSlot, szValue);
    return pSlot->mpVar;
}

SConsoleVar* CHostVars::mfFind(const char* szName) const
{
    SVarSlot* pSlot = mfSlot(szName);
    return pSlot ? pSlot->mpVar : nullptr;
}

void CHostVars::mfSet(const char* szName, const char* szValue)
{
    if (!szName)
        return;
    if (!szValue)
        szValue = "";
    SVarSlot* pSlot = mfSlot(szName);
    if (!pSlot)
    {
        mfDefine(szName, szValue)->mnFlags |= CVF_MODIFIED;
        return;
    }
    // Compares text, not numbers: "1" to "1.0" is a change and raises the flag.
    if (pSlot->mValue == szValue)
        return;
    mfSetValue(*pSlot, szValue);
    pSlot->mpVar->mnFlags |= CVF_MODIFIED;
}

const THostVector<THostString>& CHostVars::mfRegisterLog() const { return mRegisterLog; }
const THostVector<THostString>& CHostVars::mfUnregisterLog() const { return mUnregisterLog; }

int CHostVars::mfRegisteredCount() const
{
    int nCount = 0;
    for (const SVarSlot* pSlot : mSlots)
        if (!pSlot->mfIsHostOwned())
            ++nCount;
    return nCount;
}

void CHostVars::mfClearLogs()
{
    mRegisterLog.clear();
    mUnregisterLog.clear();
}
