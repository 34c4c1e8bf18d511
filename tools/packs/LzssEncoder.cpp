/*
 * Compresses bytes with LZSS by replaying the decoder's 4096-byte ring and searching it for the
 * longest copy at each step. Groups of up to eight items follow a flag byte, lowest bit first,
 * where a set bit marks a literal and a clear one a two-byte copy. The ring must take in every
 * input byte, copied or literal, or later positions would no longer match the decoder's.
 */
#include "tools/packs/LzssEncoder.h"

namespace
{
constexpr int RING_SIZE = 4096;
constexpr int RING_MASK = RING_SIZE - 1;
constexpr int RING_START = 4078;
constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 18;

struct SRing
{
    uint8_t mBytes[RING_SIZE];
    bool mbKnown[RING_SIZE];
    int mnWrite = RING_START;

    SRing()
    {
        for (int i = 0; i < RING_SIZE; ++i)
        {
            mBytes[i] = ' ';
            // The 18 bytes from RING_START on count as unknown until written, so no copy relies on
            // them.
            mbKnown[i] = i < RING_START;
        }
    }

    void mfPut(uint8_t c)
    {
        mBytes[mnWrite] = c;
        mbKnown[mnWrite] = true;
        mnWrite = (mnWrite + 1) & RING_MASK;
    }

    // Bytes the decoder would copy from nPos that equal the input at pData:
    // a copy that reaches the write position repeats what it just wrote.
    int mfMatchLength(int nPos, const uint8_t* pData, int nLimit) const
    {
        // Steps from the write position forward to nPos. With nPos one behind it this is 4095, so
        // k = 1 already reads pData[0], and a single byte can repeat as a run.
        const int nAhead = (nPos - mnWrite) & RING_MASK;
        int k = 0;
        for (; k < nLimit; ++k)
        {
            uint8_t c;
            if (nAhead + k >= RING_SIZE)
            {
                c = pData[nAhead + k - RING_SIZE];
            }
            else
            {
                int nAt = (nPos + k) & RING_MASK;
                if (!mbKnown[nAt])
                    break;
                c = mBytes[nAt];
            }
            if (c != pData[k])
                break;
        }
        return k;
    }
};
}  // namespace

TPackBytes fLzssEncode(const uint8_t* pData, size_t nSize)
{
    SRing Ring;
    TPackBytes Code;
    size_t i = 0;
    while (i < nSize)
    {
        // Kept as an index, since Code may reallocate while the group grows.
        const size_t nFlagAt = Code.size();
        Code.push_back(0);
        for (int nBit = 0; nBit < 8 && i < nSize; ++nBit)
        {
            const int nLimit = nSize - i < MAX_MATCH ? static_cast<int>(nSize - i) : MAX_MATCH;
            int nBest = 0;
            int nBestPos = 0;
            for (int nPos = 0; nPos < RING_SIZE && nBest < nLimit; ++nPos)
            {
                int n = Ring.mfMatchLength(nPos, pData + i, nLimit);
                if (n > nBest)
                {
                    nBest = n;
                    nBestPos = nPos;
                }
            }
            // A copy costs two bytes, so shorter matches gain nothing.
            if (nBest >= MIN_MATCH)
            {
                Code.push_back(static_cast<uint8_t>(nBestPos));
                // Position 4078 (0xFEE) with length 18 becomes 0xEE, 0xFF.
                Code.push_back(static_cast<uint8_t>(((nBestPos >> 4) & 0xF0) | (nBest - MIN_MATCH)));
                for (int k = 0; k < nBest; ++k)
                    Ring.mfPut(pData[i + k]);
                i += nBest;
            }
            else
            {
                Code[nFlagAt] |= static_cast<uint8_t>(1 << nBit);
                Code.push_back(pData[i]);
                Ring.mfPut(pData[i]);
                ++i;
            }
        }
    }
    return Code;
}
