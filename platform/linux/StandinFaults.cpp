#include "StandinFaults.h"

#include "StandinText.h"

namespace
{
struct SFault
{
    CStandinString mCall;
    HRESULT mnResult;
    int mnSkip;
    bool mbAlways;
    bool mbRaise;
};

struct SCallCount
{
    CStandinString mCall;
    int mnCount;
};

TStandinVector<SFault>& fFaults()
{
    static TStandinVector<SFault> gFaults;
    return gFaults;
}

TStandinVector<SCallCount>& fCounts()
{
    static TStandinVector<SCallCount> gCounts;
    return gCounts;
}
}  // namespace

void fStandinFailOnce(const char* szCall, HRESULT nResult, int nSkip)
{
    fFaults().push_back({szCall, nResult, nSkip < 0 ? 0 : nSkip, false, false});
}

void fStandinFailAlways(const char* szCall, HRESULT nResult)
{
    fFaults().push_back({szCall, nResult, 0, true, false});
}

void fStandinRaiseOnce(const char* szCall, int nSkip)
{
    fFaults().push_back({szCall, 0, nSkip < 0 ? 0 : nSkip, false, true});
}

void fStandinRaiseAlways(const char* szCall) { fFaults().push_back({szCall, 0, 0, true, true}); }

void fStandinClearFailures(const char* szCall)
{
    TStandinVector<SFault>& Faults = fFaults();
    for (size_t i = Faults.size(); i-- > 0;)
        if (!szCall || fStandinSameText(Faults[i].mCall.c_str(), szCall))
            Faults.erase(Faults.begin() + i);
}

int fStandinCallCount(const char* szCall)
{
    for (const SCallCount& Count : fCounts())
        if (fStandinSameText(Count.mCall.c_str(), szCall))
            return Count.mnCount;
    return 0;
}

void fStandinFaultsReset()
{
    fFaults().clear();
    fCounts().clear();
}

bool fStandinCallFails(const char* szCall, HRESULT* pnResult)
{
    bool bCounted = false;
    for (SCallCount& Count : fCounts())
        if (fStandinSameText(Count.mCall.c_str(), szCall))
        {
            ++Count.mnCount;
            bCounted = true;
            break;
        }
    if (!bCounted)
        fCounts().push_back({szCall, 1});

    TStandinVector<SFault>& Faults = fFaults();
    for (size_t i = 0; i < Faults.size(); ++i)
    {
        SFault& Fault = Faults[i];
        if (!fStandinSameText(Fault.mCall.c_str(), szCall))
            continue;
        if (!Fault.mbAlways && Fault.mnSkip > 0)
        {
            --Fault.mnSkip;
            continue;
        }
        const bool bRaise = Fault.mbRaise;
        *pnResult = Fault.mnResult;
        if (!Fault.mbAlways)
            Faults.erase(Faults.begin() + i);
        if (bRaise)
            throw SStandinFault();
        return true;
    }
    return false;
}
