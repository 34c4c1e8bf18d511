// Order statistics of the demo's per-frame numbers.
#pragma once

#include "host/HostMalloc.h"

// The nearest-rank percentile (0 < fPercent <= 100) of the values; 0 for none.
double fDemoPercentile(THostVector<double> Values, double fPercent);
