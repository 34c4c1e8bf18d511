/*
 * Reads the thread's CPU time and a steady wall clock as milliseconds, and adds up differences of
 * both over start and stop pairs.
 */
#include "host/demo/DemoClock.h"

#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

double fDemoThreadCpuMs()
{
#if defined(_WIN32)
    FILETIME Creation, Exit, Kernel, User;
    if (!GetThreadTimes(GetCurrentThread(), &Creation, &Exit, &Kernel, &User))
        return 0.0;
    const auto fTicks = [](const FILETIME& Time) {
        // Joins the two 32-bit halves before the conversion to double.
        return double((uint64_t(Time.dwHighDateTime) << 32) | Time.dwLowDateTime);
    };
    return (fTicks(Kernel) + fTicks(User)) / 10000.0;  // 100 ns ticks
#else
    timespec Time;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Time);
    return double(Time.tv_sec) * 1000.0 + double(Time.tv_nsec) / 1.0e6;
#endif
}

double fDemoWallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double fDemoThreadCpuStepMs()
{
    double fLast = fDemoThreadCpuMs();
    double fStep = 0.0;
    // The first change only finds the edge of a step; the second measures a whole one. The loop
    // must stay busy, as a sleeping thread uses no CPU time.
    for (int nChanges = 0; nChanges < 2;)
    {
        const double fNow = fDemoThreadCpuMs();
        if (fNow != fLast)
        {
            fStep = fNow - fLast;
            fLast = fNow;
            ++nChanges;
        }
    }
    return fStep;
}

void CDemoSpanClock::mfStart()
{
    mdCpuAtStart = fDemoThreadCpuMs();
    mdWallAtStart = fDemoWallMs();
}

void CDemoSpanClock::mfStop()
{
    // Adds to earlier spans; a second stop without a new start would count the span's beginning
    // twice.
    mdCpu += fDemoThreadCpuMs() - mdCpuAtStart;
    mdWall += fDemoWallMs() - mdWallAtStart;
}
