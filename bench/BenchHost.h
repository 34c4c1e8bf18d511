// The host of the benchmark program: our host's table in gHost for the whole
// run, and a data folder of generated files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CHost;

CHost& fBenchHost();

// Bytes of a reproducible pattern (a linear congruential sequence).
std::vector<uint8_t> fBenchPattern(size_t nSize, uint32_t nSeed);

// The floor most benchmarks are measured against: one memcpy of nBytes.
void fBenchMemcpy(void* pDst, const void* pSrc, size_t nBytes);

// Asks the program to print the CPU time of benchmark szName as a ratio to
// that of szFloor once every benchmark has run, with the ratio it should
// stay within (fTarget; 0: none, the figure is for information).
void fBenchRatio(const char* szName, const char* szFloor, double fTarget = 0.0);
