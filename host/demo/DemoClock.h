// Clocks of the demo's numbers: the calling thread's CPU time and the wall
// clock, both in milliseconds.
#pragma once

double fDemoThreadCpuMs();
double fDemoWallMs();
// The step in which the thread CPU clock advances (it is coarse under
// some systems), measured by waiting for it to change twice.
double fDemoThreadCpuStepMs();

// Sums the CPU and wall time of the spans between mfStart and mfStop.
class CDemoSpanClock
{
public:
    void mfStart();
    void mfStop();
    double mfCpuMs() const { return mdCpu; }
    double mfWallMs() const { return mdWall; }

private:
    double mdCpuAtStart = 0.0;
    double mdWallAtStart = 0.0;
    double mdCpu = 0.0;
    double mdWall = 0.0;
};
