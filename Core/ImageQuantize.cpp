/*
 * Reduces a 32-bit image to a palette of at most MAX_QUANTIZE_COLORS entries by cutting the colour
 * cube into boxes. txQuantizeImage counts the pixels in 32 x 32 x 32 cells, then keeps splitting
 * the box with the greatest error until the palette is full or that box cannot be split. The mean
 * of each box becomes a palette entry, and a table from cell to box turns pixels into indices. The
 * boxes must divide the cube without gap or overlap, and each histogram must match its box's
 * cells, since splits subtract from it.
 */
#include "Core/ImageQuantize.h"

#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"

namespace
{
constexpr int QUANT_LEVELS = 32;
constexpr int QUANT_CELLS = QUANT_LEVELS * QUANT_LEVELS * QUANT_LEVELS;
constexpr float QUANT_SCALE = 8.225806f;  // 255 / 31
constexpr float QUANT_NO_SPLIT = 1e38f;

// A box of colour cells: per component (red, green, blue) its cell range
// [mnLow, mnHigh), histogram and mean, in 5-bit units.
struct SColorBox
{
    // Squared error over the three components, divided by the pixel count of the whole image, so
    // that large and small boxes compare directly.
    float mfError;
    int mnMean[3];
    int mnCount;
    int mHist[3][QUANT_LEVELS];
    int mnLow[3];
    int mnHigh[3];
};

inline uint32_t fLoadWord(const uint8_t* p)
{
    uint32_t n;
    memcpy(&n, p, 4);
    return n;
}

// Takes the top five bits of each colour byte and ignores the highest byte. 0x00FF8040 gives 31,
// 16 and 8, thus cell 31 * 1024 + 16 * 32 + 8 = 32264.
inline int fCellOf(uint32_t nPixel, int* pComponents)
{
    pComponents[0] = (nPixel >> 19) & 31;
    pComponents[1] = (nPixel >> 11) & 31;
    pComponents[2] = (nPixel >> 3) & 31;
    return pComponents[0] * QUANT_LEVELS * QUANT_LEVELS + pComponents[1] * QUANT_LEVELS + pComponents[2];
}

void fBoxStatistics(SColorBox& Box, int nTotalPixels)
{
    if (Box.mnCount == 0)
    {
        Box.mfError = 0.0f;
        return;
    }
    float fError = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        int64_t nSum = 0;
        int64_t nSumSquares = 0;
        for (int v = Box.mnLow[k]; v < Box.mnHigh[k]; ++v)
        {
            nSum += static_cast<int64_t>(Box.mHist[k][v]) * v;
            nSumSquares += static_cast<int64_t>(Box.mHist[k][v]) * v * v;
        }
        // The mean is cut to a whole level and the error is taken against that. Two pixels at
        // levels 3 and 6 give mean 4 and add 45 - 32 = 13 to fError.
        const int nMean = static_cast<int>(nSum / Box.mnCount);
        Box.mnMean[k] = nMean;
        fError += static_cast<float>(nSumSquares) -
                  static_cast<float>(static_cast<int64_t>(nMean) * nMean * Box.mnCount);
    }
    Box.mfError = fError / static_cast<float>(nTotalPixels);
}

// The split point of component k and the pixel count below it.
void fFindSplit(const SColorBox& Box, int k, int& nSplit, int& nLowerCount)
{
    const int nCount = Box.mnCount;
    const int nMean = Box.mnMean[k];
    // Only levels from halfway between low end and mean to halfway between mean and high end are
    // tried. Range [0, 32) with mean 10 gives 5 to 21.
    const int nStart = static_cast<int>((nMean + Box.mnLow[k]) * 0.5);
    const int nEnd = static_cast<int>((nMean + Box.mnHigh[k]) * 0.5);
    int c = 0;
    for (int v = Box.mnLow[k]; v < nStart; ++v)
        c += Box.mHist[k][v];
    float fBestKey = -1.0f;
    float fZ = 0.0f;
    nSplit = nStart;
    nLowerCount = nCount;
    for (int p = nStart; p <= nEnd; ++p)
    {
        c += Box.mHist[k][p];
        // With every pixel at or below p the upper half would be empty and the key would divide by
        // zero. If this happens at the first p, the initial nSplit and nLowerCount stand and the
        // lower half gets everything.
        if (c >= nCount)
            break;
        fZ += static_cast<float>(Box.mHist[k][p]) * p / nCount;
        const float fDelta = nMean - fZ;
        const float fKey = fDelta * fDelta * c / (nCount - c);
        if (fKey > fBestKey)
        {
            fBestKey = fKey;
            nSplit = p;
            nLowerCount = c;
        }
    }
}

// Splits component k of Box into Lower and Upper; returns their summed error.
float fTrySplit(const int* pCells, const SColorBox& Box, int k, int nTotalPixels, SColorBox& Lower,
                SColorBox& Upper)
{
    int nSplit = 0;
    int nLowerCount = 0;
    fFindSplit(Box, k, nSplit, nLowerCount);
    Lower = Box;
    Lower.mnCount = nLowerCount;
    Lower.mnHigh[k] = nSplit + 1;
    Upper = Box;
    Upper.mnCount = Box.mnCount - nLowerCount;
    Upper.mnLow[k] = nSplit + 1;

    memset(Lower.mHist, 0, sizeof(Lower.mHist));
    for (int r = Lower.mnLow[0]; r < Lower.mnHigh[0]; ++r)
        for (int g = Lower.mnLow[1]; g < Lower.mnHigh[1]; ++g)
            for (int b = Lower.mnLow[2]; b < Lower.mnHigh[2]; ++b)
            {
                const int n = pCells[r * QUANT_LEVELS * QUANT_LEVELS + g * QUANT_LEVELS + b];
                Lower.mHist[0][r] += n;
                Lower.mHist[1][g] += n;
                Lower.mHist[2][b] += n;
            }
    // Each pixel of Box lies in exactly one half, so subtraction gives the upper histogram without
    // a second walk over the cells.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < QUANT_LEVELS; ++v)
            Upper.mHist[c][v] = Box.mHist[c][v] - Lower.mHist[c][v];
    fBoxStatistics(Lower, nTotalPixels);
    fBoxStatistics(Upper, nTotalPixels);
    return Lower.mfError + Upper.mfError;
}

// Splits Box along the component whose halves have the least error; false
// when the box cannot be split.
bool fSplitBox(const int* pCells, SColorBox& Box, SColorBox& NewBox, int nTotalPixels)
{
    if (Box.mfError == 0.0f || Box.mnCount == 0)
        return false;
    SColorBox Lower[3];
    SColorBox Upper[3];
    float fBestScore = QUANT_NO_SPLIT;
    int nBest = -1;
    for (int k = 0; k < 3; ++k)
    {
        if (Box.mnHigh[k] - Box.mnLow[k] <= 1)
            continue;
        const float fScore = fTrySplit(pCells, Box, k, nTotalPixels, Lower[k], Upper[k]);
        if (nBest < 0 || fScore < fBestScore)
        {
            fBestScore = fScore;
            nBest = k;
        }
    }
    if (nBest < 0)
        return false;
    // Box is overwritten only now, because every trial reads it.
    Box = Lower[nBest];
    NewBox = Upper[nBest];
    return true;
}

void fFreeWork(void* p)
{
    if (p)
        gHost.mMemory->mfFree(p);
}

int fPaletteComponent(int nMean)
{
    // Level 16 becomes 132 and level 31 becomes 255.
    const int n = static_cast<int>(nMean * QUANT_SCALE + 0.5f);
    return n > 255 ? 255 : n;
}
}  // namespace

int txQuantizeImage(uint8_t* pIndices, uint8_t* pPalette, const uint8_t* pPixels, int nWidth,
                    int nHeight, int nPaletteOnly)
{
    GUARDED_BEGIN
    const int nTotalPixels = nWidth > 0 && nHeight > 0 ? nWidth * nHeight : 0;
    int* pCells = static_cast<int*>(gHost.mMemory->mfAlloc(QUANT_CELLS * sizeof(int), "malloc"));
    // One byte per cell holds a box number, so MAX_QUANTIZE_COLORS must not exceed 256.
    uint8_t* pCellBox = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(QUANT_CELLS, "malloc"));
    SColorBox* pBoxes = new SColorBox[MAX_QUANTIZE_COLORS];
    if (!pCells || !pCellBox || !pBoxes)
    {
        fFreeWork(pCells);
        fFreeWork(pCellBox);
        delete[] pBoxes;
        return 0;
    }
    memset(pCells, 0, QUANT_CELLS * sizeof(int));
    SColorBox& First = pBoxes[0];
    memset(&First, 0, sizeof(First));
    for (int k = 0; k < 3; ++k)
        First.mnHigh[k] = QUANT_LEVELS;
    First.mnCount = nTotalPixels;
    for (int i = 0; i < nTotalPixels; ++i)
    {
        int nComponents[3];
        ++pCells[fCellOf(fLoadWord(pPixels + i * 4), nComponents)];
        for (int k = 0; k < 3; ++k)
            ++First.mHist[k][nComponents[k]];
    }
    fBoxStatistics(First, nTotalPixels);

    int nBoxes = 1;
    while (nBoxes < MAX_QUANTIZE_COLORS)
    {
        int nWorst = 0;
        float fWorst = -1.0f;
        for (int i = 0; i < nBoxes; ++i)
            if (pBoxes[i].mfError > fWorst)
            {
                fWorst = pBoxes[i].mfError;
                nWorst = i;
            }
        // No other box has a greater error than this one, so when it cannot be split the palette
        // ends with fewer colours.
        if (!fSplitBox(pCells, pBoxes[nWorst], pBoxes[nBoxes], nTotalPixels))
            break;
        ++nBoxes;
    }

    for (int i = 0; i < nBoxes; ++i)
    {
        const SColorBox& Box = pBoxes[i];
        // The word has the layout that fCellOf reads from pixels, with alpha 255. A box left empty
        // by a split still has the mean copied from its parent.
        const uint32_t nEntry = 0xFF000000u | fPaletteComponent(Box.mnMean[0]) << 16 |
                                fPaletteComponent(Box.mnMean[1]) << 8 | fPaletteComponent(Box.mnMean[2]);
        memcpy(pPalette + i * 4, &nEntry, 4);
        // The boxes cover the whole cube, so this loop sets every cell, with or without pixels,
        // and the table needs no clearing beforehand.
        for (int r = Box.mnLow[0]; r < Box.mnHigh[0]; ++r)
            for (int g = Box.mnLow[1]; g < Box.mnHigh[1]; ++g)
                for (int b = Box.mnLow[2]; b < Box.mnHigh[2]; ++b)
                    pCellBox[r * QUANT_LEVELS * QUANT_LEVELS + g * QUANT_LEVELS + b] = static_cast<uint8_t>(i);
    }
    if (!nPaletteOnly)
    {
        for (int i = 0; i < nTotalPixels; ++i)
        {
            int nComponents[3];
            pIndices[i] = pCellBox[fCellOf(fLoadWord(pPixels + i * 4), nComponents)];
        }
    }
    fFreeWork(pCells);
    fFreeWork(pCellBox);
    delete[] pBoxes;
    // An image without pixels still gives one entry, black, because the first box is never split.
    return nBoxes;
    GUARDED_END("txQuantizeImage")
}
