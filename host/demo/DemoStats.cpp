/*
 * Sorts its own copy of the values and picks one by rank, without interpolating.
 */
#include "host/demo/DemoStats.h"

#include <algorithm>
#include <cmath>

double fDemoPercentile(THostVector<double> Values, double fPercent)
{
    if (Values.empty())
        return 0.0;
    std::sort(Values.begin(), Values.end());
    // Median of 5: 2.5 rounds up to rank 3, index 2.
    const double fRank = std::ceil(fPercent / 100.0 * double(Values.size()));
    const size_t nIndex = size_t(std::clamp(fRank, 1.0, double(Values.size()))) - 1;
    return Values[nIndex];
}
