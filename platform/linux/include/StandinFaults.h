// Failure injection and call counts of the linux32 stand-in (tests only).
//
// Every stand-in call counts itself under its name and asks here whether it
// must fail. Names are "Interface::Method" for COM methods
// ("IDirectDraw7::SetCooperativeLevel", "IDirect3DDevice7::SetViewport") and
// the function name for exports and Win32 calls ("DirectDrawCreateEx",
// "CoInitialize", "CreateWindowExA"). Calls taking a library or entry-point
// name also answer to "LoadLibraryA:<name>" and "GetProcAddress:<name>"
// (library names as given, compared ignoring case).
//
// A failing COM call returns the chosen HRESULT and writes no output; a
// failing Win32 call returns its failure value (NULL, FALSE, 0) and sets the
// chosen code as the last error.
//
// A raising call throws SStandinFault, as a driver that faults inside the
// call would: before doing anything, except Release ("IDirectDrawSurface7::
// Release", "IDirect3DDevice7::Release", ...), which drops its reference
// first. Release can only raise, never fail.
#pragma once

#include <windows.h>

// The call fails once: after nSkip further calls of that name have passed.
void fStandinFailOnce(const char* szCall, HRESULT nResult, int nSkip = 0);
// The call fails every time from now on.
void fStandinFailAlways(const char* szCall, HRESULT nResult);
// What a raising call throws: no message text, so a guard traces it.
struct SStandinFault
{
};

// The call raises once: after nSkip further calls of that name have passed.
void fStandinRaiseOnce(const char* szCall, int nSkip = 0);
// The call raises every time from now on.
void fStandinRaiseAlways(const char* szCall);
// The call spins until the time-stamp counter has advanced nTicks before
// it acts, every time from now on.
void fStandinStallAlways(const char* szCall, unsigned long long nTicks);
// Removes the failures and stalls set for the call (all calls when null).
void fStandinClearFailures(const char* szCall = nullptr);
// How often the call was made since the last reset.
int fStandinCallCount(const char* szCall);
// Clears failures, stalls and counts.
void fStandinFaultsReset();

// Used by the stand-in itself: counts the call and answers whether it must
// fail, with the result to return; throws SStandinFault when it must raise.
bool fStandinCallFails(const char* szCall, HRESULT* pnResult);
