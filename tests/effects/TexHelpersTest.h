// Shared helpers of the texture helper tests: small generated images and a
// fixture that resets the test backend's hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ImageFile.h"
#include "tests/support/TestBackendHooks.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/TestHost.h"
#include "tools/images/GifWriter.h"
#include "tools/images/ImageBytes.h"
#include "tools/images/JpegWriter.h"
#include "tools/images/PcxWriter.h"
#include "tools/images/PngWriter.h"
#include "tools/images/TgaWriter.h"

struct SImageDeleter
{
    void operator()(CImageFile* pImage) const { fDeleteImage(pImage); }
};
using TImagePtr = std::unique_ptr<CImageFile, SImageDeleter>;

inline TImagePtr fDecode(const TImageBytes& Bytes)
{
    return TImagePtr(fLoadImage(Bytes.data(), static_cast<int>(Bytes.size())));
}

// A true-colour TGA of 0xAARRGGBB pixels, top row first.
inline TImageBytes fTexTga(int nWidth, int nHeight, int nBits, const std::vector<uint32_t>& Pixels)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = nWidth;
    Spec.mnHeight = nHeight;
    Spec.mnPixelBits = nBits;
    Spec.mPixels = Pixels;
    return fWriteTga(Spec);
}

// A 4 x 2 RGB JPEG of one flat colour.
inline TImageBytes fTexJpeg()
{
    SJpegWriteSpec Spec;
    Spec.mnWidth = 4;
    Spec.mnHeight = 2;
    for (int i = 0; i < 8; ++i)
        Spec.mSamples.insert(Spec.mSamples.end(), {200, 100, 50});
    return fWriteJpeg(Spec);
}

// A 3 x 2 PNG, RGBA or RGB, with distinct samples.
inline TImageBytes fTexPng(bool bAlpha)
{
    SPngWriteSpec Spec;
    Spec.mnWidth = 3;
    Spec.mnHeight = 2;
    Spec.mnColorType = bAlpha ? PNGW_RGBA : PNGW_RGB;
    for (int i = 0; i < 6; ++i)
    {
        Spec.mSamples.insert(Spec.mSamples.end(), {uint16_t(i * 40), uint16_t(255 - i), uint16_t(i)});
        if (bAlpha)
            Spec.mSamples.push_back(uint16_t(i * 50));
    }
    return fWritePng(Spec);
}

// nEntries RGB triples, distinct and non-zero.
inline std::vector<uint8_t> fTexPalette(int nEntries)
{
    std::vector<uint8_t> Palette;
    for (int i = 0; i < nEntries; ++i)
        Palette.insert(Palette.end(), {uint8_t(i * 3 + 1), uint8_t(250 - i), uint8_t(i * 37 + 11)});
    return Palette;
}

// A 4 x 2 GIF of indices 0..7 over an 8-colour global table.
inline TImageBytes fTexGif(int nTransparent)
{
    SGifWriteSpec Spec;
    Spec.mnWidth = 4;
    Spec.mnHeight = 2;
    Spec.mnColorBits = 3;
    Spec.mIndices = {0, 1, 2, 3, 4, 5, 6, 7};
    Spec.mGlobalTable = fTexPalette(8);
    Spec.mnTransparent = nTransparent;
    return fWriteGif(Spec);
}

// A 4 x 2 PCX of indices 0..7 over a 256-colour palette.
inline TImageBytes fTexPcx()
{
    SPcxWriteSpec Spec;
    Spec.mnWidth = 4;
    Spec.mnHeight = 2;
    Spec.mIndices = {7, 6, 5, 4, 3, 2, 1, 0};
    Spec.mPalette = fTexPalette(256);
    return fWritePcx(Spec);
}

// A 4 x 2 true-colour PCX (three colour planes, no palette), as image tools
// write 24-bit files; 1000 bytes follow, so that the decoder would find data
// enough to take it for an indexed picture.
inline TImageBytes fTexTrueColourPcx()
{
    SPcxWriteSpec Spec;
    Spec.mnWidth = 4;
    Spec.mnHeight = 2;
    Spec.mnPlanes = 3;
    Spec.mIndices.assign(4 * 2 * 3, 0x80);
    TImageBytes Bytes = fWritePcx(Spec);
    Bytes.resize(Bytes.size() + 1000, 0x11);
    return Bytes;
}

class CTexHelpersTest : public CHostTest
{
protected:
    void SetUp() override
    {
        // GoogleTest keeps its trace stack once made: make it before the mark.
        SCOPED_TRACE("");
        fTestBackendHooks().mfReset();
        CHostTest::SetUp();
        mpRenderer = CTestRenderer::mfCreate();
    }
    void TearDown() override
    {
        mpRenderer->mfDestroy(1);
        CHostTest::TearDown();
        fTestBackendHooks().mfReset();
    }

    CTestRenderer* mpRenderer = nullptr;
};
