// Little-endian field encoding of the world-pack writer, or the other byte
// order when asked to swap.
#pragma once

#include <cstring>

#include "tools/packs/PackBytes.h"

// Appends fields to a buffer the caller owns and must keep alive. Longs and floats all go through
// mfWord, so the swap for them sits in one place; mfShort does its own. mfBytes never swaps, which
// suits names and colours.
class CWorldBytes
{
public:
    explicit CWorldBytes(TPackBytes& rOut, bool bSwap) : mrOut(rOut), mbSwap(bSwap) {}

    void mfLong(int32_t n) { mfWord(static_cast<uint32_t>(n)); }
    void mfLongs(const int32_t* p, int n)
    {
        for (int i = 0; i < n; ++i)
            mfLong(p[i]);
    }
    void mfFloat(float f)
    {
        // Copies the bits unchanged, so a float is swapped like any other word.
        uint32_t n;
        std::memcpy(&n, &f, sizeof(n));
        mfWord(n);
    }
    void mfFloats(const float* p, int n)
    {
        for (int i = 0; i < n; ++i)
            mfFloat(p[i]);
    }
    void mfShort(int16_t n)
    {
        uint16_t u = static_cast<uint16_t>(n);
        if (mbSwap)
            u = static_cast<uint16_t>((u >> 8) | (u << 8));
        fAppend16(mrOut, u);
    }
    void mfBytes(const void* p, size_t n) { fAppendBytes(mrOut, p, n); }

private:
    void mfWord(uint32_t n)
    {
        // Reverses the four bytes: 0x11223344 becomes 0x44332211.
        if (mbSwap)
            n = (n >> 24) | ((n >> 8) & 0xFF00u) | ((n << 8) & 0xFF0000u) | (n << 24);
        fAppend32(mrOut, n);
    }

    TPackBytes& mrOut;
    bool mbSwap;
};
