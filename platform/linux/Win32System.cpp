// Keys, version, COM initialisation, time and GUIDs.
#include <time.h>

#include <cstring>

#include "StandinFaults.h"
#include "StandinWin32.h"
#include "Win32Internal.h"

namespace
{
struct SSystemState
{
    bool mbKeys[256] = {};
    // The first field is the structure's own size, so GetVersionExA can copy the whole record out.
    OSVERSIONINFOA mVersion = {sizeof(OSVERSIONINFOA), 4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, {}};
    int mnComInits = 0;
};

SSystemState& fState()
{
    static SSystemState gState;
    return gState;
}

// The monotonic clock does not jump when the wall clock is set, so differences between two
// readings stay meaningful.
ULONGLONG fNanoseconds()
{
    timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<ULONGLONG>(Now.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(Now.tv_nsec);
}

// Must divide 1000000000 evenly, because QueryPerformanceCounter divides by the whole number of
// nanoseconds per tick.
constexpr LONGLONG PERFORMANCE_FREQUENCY = 10000000;  // 100 ns ticks
}  // namespace

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Bytewise comparison works because a GUID's 4 + 2 + 2 + 8 bytes leave no padding.
bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

void fStandinSetKeyDown(int nVirtualKey, bool bDown)
{
    if (nVirtualKey >= 0 && nVirtualKey < 256)
        fState().mbKeys[nVirtualKey] = bDown;
}

SHORT WINAPI GetAsyncKeyState(int nKey)
{
    // Only the high bit is reported, which makes the SHORT negative for a held key. The low bit
    // stays clear.
    return nKey >= 0 && nKey < 256 && fState().mbKeys[nKey] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT WINAPI GetKeyState(int nKey) { return GetAsyncKeyState(nKey); }

void fStandinSetVersion(DWORD nMajor, DWORD nMinor, DWORD nBuild, DWORD nPlatformId)
{
    OSVERSIONINFOA& Version = fState().mVersion;
    Version.dwMajorVersion = nMajor;
    Version.dwMinorVersion = nMinor;
    Version.dwBuildNumber = nBuild;
    Version.dwPlatformId = nPlatformId;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA pInfo)
{
    // The caller must set the size field first. A larger structure is accepted, but only the
    // OSVERSIONINFOA part is written.
    if (!pInfo || pInfo->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA))
        return FALSE;
    *pInfo = fState().mVersion;
    return TRUE;
}

int fStandinComInitCount() { return fState().mnComInits; }

HRESULT WINAPI CoInitialize(LPVOID)
{
    HRESULT nResult = S_OK;
    if (fStandinCallFails("CoInitialize", &nResult))
        return nResult;
    // The first initialisation answers S_OK and nested ones S_FALSE; both count and need a
    // CoUninitialize. An injected failure leaves the count alone.
    return fState().mnComInits++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize()
{
    if (fState().mnComInits > 0)
        --fState().mnComInits;
}

void WINAPI Sleep(DWORD nMilliseconds)
{
    // Split because tv_nsec must stay below one second: 2500 ms becomes 2 s and 500000000 ns.
    timespec Wait{static_cast<time_t>(nMilliseconds / 1000), static_cast<long>(nMilliseconds % 1000) * 1000000L};
    nanosleep(&Wait, nullptr);
}

// The cast wraps to zero after 2^32 ms, about 49.7 days.
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(fNanoseconds() / 1000000ull); }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* pCount)
{
    if (!pCount)
        return FALSE;
    // Divides by 100, so 1234567 ns reads as 12345 ticks.
    pCount->QuadPart = static_cast<LONGLONG>(fNanoseconds() / (1000000000ull / PERFORMANCE_FREQUENCY));
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* pFrequency)
{
    if (!pFrequency)
        return FALSE;
    pFrequency->QuadPart = PERFORMANCE_FREQUENCY;
    return TRUE;
}

void WINAPI OutputDebugStringA(LPCSTR) {}

void fStandinWin32Reset()
{
    // A fresh state releases all keys, restores the default version and zeroes the COM count.
    fState() = SSystemState();
    fStandinResetWindows();
    fStandinResetModules();
}
