// Shared helpers of the image tests: owning pointers to decoded images,
// pixel access and small generated pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ImageDecoders.h"
#include "Core/ImageFile.h"
#include "tests/support/TestHost.h"
#include "tools/images/ImageBytes.h"

struct SImageDeleter
{
    void operator()(CImageFile* pImage) const { fDeleteImage(pImage); }
};
using TImagePtr = std::unique_ptr<CImageFile, SImageDeleter>;

template <class TDecoder>
TImagePtr fDecodeAs(const TImageBytes& Bytes)
{
    return TImagePtr(new TDecoder(Bytes.data(), static_cast<int>(Bytes.size())));
}

inline TImagePtr fLoadBytes(const TImageBytes& Bytes)
{
    return TImagePtr(fLoadImage(Bytes.data(), static_cast<int>(Bytes.size())));
}

// 0xRRGGBBAA of the RGBA pixel at (x, y).
inline uint32_t fRGBAAt(const CImageFile& Image, int x, int y)
{
    const uint8_t* p = Image.mpRGBA + (static_cast<size_t>(y) * Image.mnWidth + x) * 4;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

inline std::vector<uint32_t> fAllRGBA(const CImageFile& Image)
{
    std::vector<uint32_t> Pixels;
    for (int y = 0; y < Image.mnHeight; ++y)
        for (int x = 0; x < Image.mnWidth; ++x)
            Pixels.push_back(fRGBAAt(Image, x, y));
    return Pixels;
}

inline std::vector<uint8_t> fAllIndices(const CImageFile& Image)
{
    return std::vector<uint8_t>(Image.mpIndices,
                                Image.mpIndices + static_cast<size_t>(Image.mnWidth) * Image.mnHeight);
}

// Indices below nColors, different along rows and columns.
inline std::vector<uint8_t> fIndexPattern(int nWidth, int nHeight, int nColors)
{
    std::vector<uint8_t> Indices;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            Indices.push_back(static_cast<uint8_t>((x * 3 + y * 7 + (x * y) / 2) % nColors));
    return Indices;
}

// nEntries RGB triples, distinct and away from grey.
inline std::vector<uint8_t> fPalettePattern(int nEntries)
{
    std::vector<uint8_t> Palette;
    for (int i = 0; i < nEntries; ++i)
    {
        Palette.push_back(static_cast<uint8_t>(i));
        Palette.push_back(static_cast<uint8_t>(255 - i));
        Palette.push_back(static_cast<uint8_t>(i * 37 + 11));
    }
    return Palette;
}

// Pseudo-random bytes, the same for the same seed.
inline std::vector<uint8_t> fNoiseBytes(size_t nSize, uint32_t nSeed)
{
    std::vector<uint8_t> Bytes;
    Bytes.reserve(nSize);
    for (size_t i = 0; i < nSize; ++i)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        Bytes.push_back(static_cast<uint8_t>(nSeed >> 16));
    }
    return Bytes;
}

// Every decode test checks that the images it destroyed left nothing live.
class CImageTest : public CHostTest
{
protected:
    void SetUp() override
    {
        // GoogleTest keeps its trace stack once made: make it before the mark.
        SCOPED_TRACE("");
        CHostTest::SetUp();
    }
};
