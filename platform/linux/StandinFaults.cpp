/*
 * Decides for each named call whether it should fail, and keeps count of the calls.
 * fStandinCallFails does the work at call time: it counts, waits out any stall, then applies the
 * first matching fault that is due, as a result code or an exception. The remaining functions arm,
 * clear or read the same three process-wide lists. Nothing here locks, so calls must not overlap
 * between threads.
 */
#include "StandinFaults.h"

#include "StandinText.h"

#include <x86intrin.h>

namespace
{
struct SFault
{
    CStandinString mCall;
    HRESULT mnResult;
    // Matching calls still to let through; ignored when mbAlways is set.
    int mnSkip;
    bool mbAlways;
    bool mbRaise;
};

struct SCallCount
{
    CStandinString mCall;
    int mnCount;
};

struct SStall
{
    CStandinString mCall;
    unsigned long long mnTicks;
};

// Built on first use, so faults can be armed even during static initialisation elsewhere.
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

TStandinVector<SStall>& fStalls()
{
    static TStandinVector<SStall> gStalls;
    return gStalls;
}

// Spins on the processor's time stamp counter. There is no break after a match, so several stalls
// for one call add up.
void fStallFor(const char* szCall)
{
    for (const SStall& Stall : fStalls())
        if (fStandinSameText(Stall.mCall.c_str(), szCall))
        {
            const unsigned long long nStart = __rdtsc();
            while (__rdtsc() - nStart < Stall.mnTicks)
            {
            }
        }
}
}  // namespace

// A skip of 2 lets two calls pass and fails the third; negative values count as 0.
void fStandinFailOnce(const char* szCall, HRESULT nResult, int nSkip)
{
    fFaults().push_back({szCall, nResult, nSkip < 0 ? 0 : nSkip, false, false});
}

// This entry is never used up, so it hides faults added later for the same call.
void fStandinFailAlways(const char* szCall, HRESULT nResult)
{
    fFaults().push_back({szCall, nResult, 0, true, false});
}

void fStandinRaiseOnce(const char* szCall, int nSkip)
{
    fFaults().push_back({szCall, 0, nSkip < 0 ? 0 : nSkip, false, true});
}

void fStandinRaiseAlways(const char* szCall) { fFaults().push_back({szCall, 0, 0, true, true}); }

void fStandinStallAlways(const char* szCall, unsigned long long nTicks) { fStalls().push_back({szCall, nTicks}); }

// Null clears every fault and stall. Call counts are kept.
void fStandinClearFailures(const char* szCall)
{
    TStandinVector<SFault>& Faults = fFaults();
    // Going backwards means an erase shifts only entries already visited.
    for (size_t i = Faults.size(); i-- > 0;)
        if (!szCall || fStandinSameText(Faults[i].mCall.c_str(), szCall))
            Faults.erase(Faults.begin() + i);
    TStandinVector<SStall>& Stalls = fStalls();
    for (size_t i = Stalls.size(); i-- > 0;)
        if (!szCall || fStandinSameText(Stalls[i].mCall.c_str(), szCall))
            Stalls.erase(Stalls.begin() + i);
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
    fStalls().clear();
    fCounts().clear();
}

// Counting comes first, so failed and raised calls are included in fStandinCallCount.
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
    fStallFor(szCall);

    TStandinVector<SFault>& Faults = fFaults();
    for (size_t i = 0; i < Faults.size(); ++i)
    {
        SFault& Fault = Faults[i];
        if (!fStandinSameText(Fault.mCall.c_str(), szCall))
            continue;
        if (!Fault.mbAlways && Fault.mnSkip > 0)
        {
            // Later entries for this call are still examined, so two faults with a skip of 1 both
            // count down on the first call, then fire on the second and third.
            --Fault.mnSkip;
            continue;
        }
        // Saved first because the erase invalidates Fault. Erasing before the throw keeps a
        // one-time raise from firing again.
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
