// The tagged allocation form; its array is released with operator delete[].
#pragma once

#include <cstddef>

void* operator new(size_t nSize, const char* szTag);
