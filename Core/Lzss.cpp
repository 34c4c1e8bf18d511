/*
 * Expands LZSS code in one pass, writing each byte both to the output and to a ring on the stack
 * from which later matches copy. Decoding stops when nDst bytes are written or the code runs out,
 * and a short count is the caller's sign of the latter.
 */
#include "Core/Lzss.h"

#include <cstring>

uint32_t fLzssDecode(const uint8_t* pSrc, uint32_t nSrc, uint8_t* pDst, uint32_t nDst)
{
    uint8_t Ring[LZSS_RING_SIZE];
    // The tail past the start position is cleared too, so that a stream
    // reading it before writing it decodes alike every time.
    std::memset(Ring, ' ', LZSS_RING_START);
    std::memset(Ring + LZSS_RING_START, 0, LZSS_RING_SIZE - LZSS_RING_START);
    uint32_t r = LZSS_RING_START;
    uint32_t nIn = 0;
    uint32_t nOut = 0;
    uint32_t nFlags = 0;
    while (nOut < nDst)
    {
        nFlags >>= 1;
        if (!(nFlags & 0x100))
        {
            if (nIn >= nSrc)
                break;
            // The ones in 0xFF00 count the items: each shift moves one into bit 8 until, after
            // eight items, a zero arrives and the next flag byte is due.
            nFlags = pSrc[nIn++] | 0xFF00;
        }
        if (nFlags & 1)
        {
            if (nIn >= nSrc)
                break;
            uint8_t c = pSrc[nIn++];
            pDst[nOut++] = c;
            Ring[r] = c;
            r = (r + 1) & (LZSS_RING_SIZE - 1);
        }
        else
        {
            if (nIn + 2 > nSrc)
                break;
            uint32_t b0 = pSrc[nIn++];
            uint32_t b1 = pSrc[nIn++];
            uint32_t nPos = b0 | ((b1 & 0xF0) << 4);
            uint32_t nLength = (b1 & 0x0F) + LZSS_MIN_MATCH;
            for (uint32_t k = 0; k < nLength && nOut < nDst; ++k)
            {
                // Copying byte by byte lets a match read what it has just written: a position one
                // behind r repeats the last byte nLength times.
                uint8_t c = Ring[(nPos + k) & (LZSS_RING_SIZE - 1)];
                pDst[nOut++] = c;
                Ring[r] = c;
                r = (r + 1) & (LZSS_RING_SIZE - 1);
            }
        }
    }
    return nOut;
}
