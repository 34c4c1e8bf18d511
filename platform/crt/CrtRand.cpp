/*
 * Steps one shared 32-bit seed and returns bits 16 to 30 of it.
 */
#include "platform/crt/Crt.h"

namespace
{
uint32_t gnCrtRandSeed = 1;
}

int fCrtRand()
{
    gnCrtRandSeed = gnCrtRandSeed * 214013u + 2531011u;
    return static_cast<int>((gnCrtRandSeed >> 16) & 0x7FFF);
}

void fCrtSrand(unsigned int nSeed)
{
    gnCrtRandSeed = nSeed;
}
