/*
 * Asks the processor at run time whether it supports AVX2.
 */
#include "Core/WideLanes.h"

bool fHasWideLanes()
{
    // Fills in the feature data that the query below reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
