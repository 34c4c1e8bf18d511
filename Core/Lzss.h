// The LZSS code of packed resource-pack entries: a 4096-byte ring, one flag
// byte per eight items (bit set: a literal; clear: a 12-bit ring position and
// a length of 3 to 18).
#pragma once

#include <cstdint>

constexpr int LZSS_RING_SIZE = 4096;
constexpr int LZSS_RING_START = 4078;
constexpr int LZSS_MIN_MATCH = 3;
constexpr int LZSS_MAX_MATCH = 18;

// Decodes nSrc bytes of code into pDst, at most nDst bytes; returns the bytes
// written. Every decode starts from the same ring.
uint32_t fLzssDecode(const uint8_t* pSrc, uint32_t nSrc, uint8_t* pDst, uint32_t nDst);
