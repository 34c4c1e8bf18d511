// A bounds-checked little-endian reader over a block of image data. Reads
// past the end give 0 and clear mbOk, so a decoder checks once per step.
#pragma once

#include <cstdint>
#include <cstring>

struct SImageReader
{
    const uint8_t* mpData;
    int mnSize;
    int mnPos = 0;
    bool mbOk = true;

    SImageReader(const uint8_t* pData, int nSize) : mpData(pData), mnSize(pData && nSize > 0 ? nSize : 0) {}

    int mfLeft() const { return mnSize - mnPos; }
    bool mfHas(int64_t nBytes) const { return nBytes >= 0 && nBytes <= mfLeft(); }

    uint8_t mfByte()
    {
        if (mnPos >= mnSize)
        {
            mbOk = false;
            return 0;
        }
        return mpData[mnPos++];
    }
    uint16_t mfWord()
    {
        const uint8_t nLow = mfByte();
        return static_cast<uint16_t>(nLow | (mfByte() << 8));
    }
    bool mfSkip(int64_t nBytes)
    {
        if (!mfHas(nBytes))
        {
            mnPos = mnSize;
            mbOk = false;
            return false;
        }
        mnPos += static_cast<int>(nBytes);
        return true;
    }
    bool mfRead(void* pOut, int nBytes)
    {
        if (!mfHas(nBytes))
        {
            mnPos = mnSize;
            mbOk = false;
            return false;
        }
        memcpy(pOut, mpData + mnPos, nBytes);
        mnPos += nBytes;
        return true;
    }
};
