// Lightmap texels eight at a time with the wide instruction set (AVX2). The
// kernel's file alone is built for it, and runs only where gWorldWideTexels
// holds.
#pragma once

#include <cstdint>

// The processor runs the eight-texel kernel (set when the library loads).
extern bool gWorldWideTexels;

// The whole groups of eight of nTexels stored RGB texels into RGBA, each
// component shifted left by nLeft (1 to 8) and the colour rescaled by 255
// over its largest when one passes 255, red and blue exchanged for bSwap;
// returns the first texel after them.
int fWorldConvertShifted8(const uint8_t* pIn, uint8_t* pOut, int nTexels, int nLeft, bool bSwap);
