#include "Core/ImageResample.h"

#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"

namespace
{
// Channel order of the accumulators and the range reports.
enum
{
    CH_Alpha,
    CH_Red,
    CH_Green,
    CH_Blue,
    CH_Count
};

inline void fSplitChannels(uint32_t nPixel, int* pChannels)
{
    pChannels[CH_Alpha] = static_cast<int>(nPixel >> 24);
    pChannels[CH_Red] = static_cast<int>((nPixel >> 16) & 255);
    pChannels[CH_Green] = static_cast<int>((nPixel >> 8) & 255);
    pChannels[CH_Blue] = static_cast<int>(nPixel & 255);
}

inline bool fInByteRange(const int* pChannels)
{
    for (int c = 0; c < CH_Count; ++c)
        if (pChannels[c] < 0 || pChannels[c] > 255)
            return false;
    return true;
}

inline uint32_t fJoinChannels(const int* pChannels)
{
    return static_cast<uint32_t>(pChannels[CH_Alpha] & 255) << 24 |
           static_cast<uint32_t>(pChannels[CH_Red] & 255) << 16 |
           static_cast<uint32_t>(pChannels[CH_Green] & 255) << 8 | static_cast<uint32_t>(pChannels[CH_Blue] & 255);
}

inline uint32_t fLoadWord(const uint8_t* p)
{
    uint32_t n;
    memcpy(&n, p, 4);
    return n;
}

// One source row to nDstWidth pixels: each source pixel brings nDstWidth
// units, each output pixel takes nSrcWidth.
void fResampleRow(const uint8_t* pSrc, int nSrcWidth, uint32_t* pOut, int nDstWidth)
{
    int nAcc[CH_Count] = {};
    int nAccAmount = 0;
    for (int x = 0; x < nSrcWidth; ++x)
    {
        int nChannels[CH_Count];
        fSplitChannels(fLoadWord(pSrc + x * 4), nChannels);
        int nLeft = nDstWidth;
        while (nAccAmount + nLeft >= nSrcWidth)
        {
            const int nMissing = nSrcWidth - nAccAmount;
            int nOut[CH_Count];
            for (int c = 0; c < CH_Count; ++c)
                nOut[c] = (nAcc[c] + nMissing * nChannels[c]) / nSrcWidth;
            if (!fInByteRange(nOut))
                gHost.mConsole->mfFatal("_txResampleX:  ARGB: out of range (%d %d %d %d)\n", nOut[CH_Alpha],
                                        nOut[CH_Red], nOut[CH_Green], nOut[CH_Blue]);
            *pOut++ = fJoinChannels(nOut);
            nLeft -= nMissing;
            memset(nAcc, 0, sizeof(nAcc));
            nAccAmount = 0;
        }
        for (int c = 0; c < CH_Count; ++c)
            nAcc[c] += nLeft * nChannels[c];
        nAccAmount += nLeft;
    }
    if (nAccAmount != 0)
        gHost.mConsole->mfFatal("_txResampleX:  Row resampling: accf != 0!\n");
}
}  // namespace

void txImgResample(uint8_t* pDst, int nDstWidth, int nDstHeight, const uint8_t* pSrc, int nSrcWidth,
                   int nSrcHeight)
{
    GUARDED_BEGIN
    if (!pDst || !pSrc || nDstWidth <= 0 || nDstHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0)
        return;
    // Four column accumulators and the resampled row.
    const int nRowSize = nDstWidth > gMaxTextureSize ? nDstWidth : gMaxTextureSize;
    int* pColumnAcc[CH_Count] = {};
    uint32_t* pRow = new uint32_t[nRowSize];
    bool bReady = pRow != nullptr;
    for (int c = 0; c < CH_Count; ++c)
    {
        pColumnAcc[c] = new int[nRowSize];
        bReady = bReady && pColumnAcc[c];
        if (pColumnAcc[c])
            memset(pColumnAcc[c], 0, nRowSize * sizeof(int));
    }
    if (bReady)
    {
        int nAccAmount = 0;
        for (int y = 0; y < nSrcHeight; ++y)
        {
            fResampleRow(pSrc + static_cast<size_t>(y) * nSrcWidth * 4, nSrcWidth, pRow, nDstWidth);
            int nLeft = nDstHeight;
            while (nAccAmount + nLeft >= nSrcHeight)
            {
                const int nMissing = nSrcHeight - nAccAmount;
                for (int x = 0; x < nDstWidth; ++x)
                {
                    int nChannels[CH_Count];
                    fSplitChannels(pRow[x], nChannels);
                    int nOut[CH_Count];
                    for (int c = 0; c < CH_Count; ++c)
                    {
                        nOut[c] = (pColumnAcc[c][x] + nMissing * nChannels[c]) / nSrcHeight;
                        pColumnAcc[c][x] = 0;
                    }
                    if (!fInByteRange(nOut))
                        gHost.mConsole->mfFatal("txImgResample:  ARGB out of range (%d %d %d %d)\n",
                                                nOut[CH_Alpha], nOut[CH_Red], nOut[CH_Green], nOut[CH_Blue]);
                    const uint32_t nPixel = fJoinChannels(nOut);
                    memcpy(pDst + x * 4, &nPixel, 4);
                }
                pDst += static_cast<size_t>(nDstWidth) * 4;
                nLeft -= nMissing;
                nAccAmount = 0;
            }
            for (int x = 0; x < nDstWidth; ++x)
            {
                int nChannels[CH_Count];
                fSplitChannels(pRow[x], nChannels);
                for (int c = 0; c < CH_Count; ++c)
                    pColumnAcc[c][x] += nLeft * nChannels[c];
            }
            nAccAmount += nLeft;
        }
        if (nAccAmount != 0)
            gHost.mConsole->mfFatal("txImgResample:  Img resampling: accf != 0!\n");
    }
    delete[] pRow;
    for (int c = 0; c < CH_Count; ++c)
        delete[] pColumnAcc[c];
    GUARDED_END("txImgResample")
}
