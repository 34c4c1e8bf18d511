/*
 * Checks CImagePng against PNG files built in memory. fPngSpec turns a row of kPngCases into both
 * the samples for fWritePng and the pixels expected back. The rejection tests damage or shorten
 * the small RGB file of fSamplePng. They read the outcome from the global gImageError, so each
 * check must follow its own decode before another one runs.
 */
#include <zlib.h>

#include "tests/core/ImageTestFixture.h"
#include "tools/images/PngWriter.h"

namespace
{
class ImagePngTest : public CImageTest
{
};

struct SPngCase
{
    const char* mszName;
    int mnColorType;
    int mnBitDepth;
    // Set only with PNGW_PALETTE: fPngSpec makes alpha entries for palettes alone, but the
    // decoding test expects 32 bits wherever this is set.
    bool mbPaletteAlpha;
    bool mbInterlaced;
};

const SPngCase kPngCases[] = {
    {"grey 1", PNGW_GREY, 1, false, false},
    {"grey 2", PNGW_GREY, 2, false, false},
    {"grey 4", PNGW_GREY, 4, false, false},
    {"grey 8", PNGW_GREY, 8, false, false},
    {"grey 16", PNGW_GREY, 16, false, false},
    {"grey alpha 8", PNGW_GREY_ALPHA, 8, false, false},
    {"grey alpha 16", PNGW_GREY_ALPHA, 16, false, false},
    {"rgb 8", PNGW_RGB, 8, false, false},
    {"rgb 16", PNGW_RGB, 16, false, false},
    {"rgba 8", PNGW_RGBA, 8, false, false},
    {"rgba 16", PNGW_RGBA, 16, false, false},
    {"rgba 8 interlaced", PNGW_RGBA, 8, false, true},
    {"palette 1", PNGW_PALETTE, 1, false, false},
    {"palette 4", PNGW_PALETTE, 4, false, false},
    {"palette 8", PNGW_PALETTE, 8, false, false},
    {"palette 8 with alpha", PNGW_PALETTE, 8, true, false},
};

int fChannelsOf(int nColorType)
{
    return nColorType == PNGW_RGBA ? 4 : nColorType == PNGW_RGB ? 3 : nColorType == PNGW_GREY_ALPHA ? 2 : 1;
}

// 8-bit value of a sample of nDepth bits, as the decoder's transforms make it.
uint32_t fTo8(uint32_t nSample, int nDepth)
{
    if (nDepth == 16)
        return nSample >> 8;
    // The division is exact, as 1, 3 and 15 all divide 255: sample 2 of 2 bits gives 2 * 255 / 3 =
    // 170.
    return nDepth == 8 ? nSample : nSample * 255 / ((1u << nDepth) - 1);
}

// One case: what to write and the 0xRRGGBBAA pixels it must decode to.
SPngWriteSpec fPngSpec(const SPngCase& Case, std::vector<uint32_t>& Expected)
{
    SPngWriteSpec Spec;
    // 11 pixels do not fill whole bytes at low depths: at 1 bit a row takes 2 bytes, the last 5
    // bits being padding.
    Spec.mnWidth = 11;
    Spec.mnHeight = 7;
    Spec.mnColorType = Case.mnColorType;
    Spec.mnBitDepth = Case.mnBitDepth;
    Spec.mbInterlaced = Case.mbInterlaced;
    const int nChannels = fChannelsOf(Case.mnColorType);
    const uint32_t nLimit = 1u << Case.mnBitDepth;
    if (Case.mnColorType == PNGW_PALETTE)
    {
        Spec.mPalette = fPalettePattern(static_cast<int>(nLimit));
        // Only the first 20 entries get an alpha, 0 to 247 in steps of 13; pixels with a higher
        // index are expected opaque.
        if (Case.mbPaletteAlpha)
            for (int i = 0; i < 20; ++i)
                Spec.mPaletteAlpha.push_back(static_cast<uint8_t>(i * 13));
    }
    for (int y = 0; y < Spec.mnHeight; ++y)
        for (int x = 0; x < Spec.mnWidth; ++x)
        {
            uint32_t nSamples[4];
            for (int c = 0; c < nChannels; ++c)
            {
                // The factor 257 puts the pattern in both bytes of a 16-bit sample and x sets them
                // apart, so taking the wrong byte shows. For x = 1, y = 0, c = 0 the sum is 9510 =
                // 0x2526: 0x25 is expected at 16 bits, and 9510 % 256 = 38 at 8 bits.
                nSamples[c] = ((x * 37 + y * 11 + c * 53) * 257u + x) % nLimit;
                Spec.mSamples.push_back(static_cast<uint16_t>(nSamples[c]));
            }
            const int d = Case.mnBitDepth;
            // Kinds without alpha keep a = 0, so their expected words end in 00, not FF.
            uint32_t r, g, b, a = 0;
            switch (Case.mnColorType)
            {
            case PNGW_PALETTE:
            {
                const uint8_t* pColor = &Spec.mPalette[nSamples[0] * 3];
                r = pColor[0], g = pColor[1], b = pColor[2];
                if (Case.mbPaletteAlpha)
                    a = nSamples[0] < Spec.mPaletteAlpha.size() ? Spec.mPaletteAlpha[nSamples[0]] : 255;
                break;
            }
            case PNGW_GREY:
            case PNGW_GREY_ALPHA:
                r = g = b = fTo8(nSamples[0], d);
                if (Case.mnColorType == PNGW_GREY_ALPHA)
                    a = fTo8(nSamples[1], d);
                break;
            default:
                r = fTo8(nSamples[0], d), g = fTo8(nSamples[1], d), b = fTo8(nSamples[2], d);
                if (Case.mnColorType == PNGW_RGBA)
                    a = fTo8(nSamples[3], d);
                break;
            }
            Expected.push_back(r << 24 | g << 16 | b << 8 | a);
        }
    return Spec;
}

TEST_F(ImagePngTest, EveryKindDecodesToRGBA)
{
    for (const SPngCase& Case : kPngCases)
    {
        std::vector<uint32_t> Expected;
        const TImageBytes Bytes = fWritePng(fPngSpec(Case, Expected));
        ASSERT_FALSE(Bytes.empty()) << Case.mszName;
        TImagePtr pImage = fDecodeAs<CImagePng>(Bytes);
        // Fatal, because the checks below dereference pImage.
        ASSERT_EQ(gImageError, IMGERR_None) << Case.mszName;
        EXPECT_EQ(pImage->mnFormat, IMGFMT_Png) << Case.mszName;
        const bool bAlpha = Case.mnColorType == PNGW_RGBA || Case.mnColorType == PNGW_GREY_ALPHA || Case.mbPaletteAlpha;
        EXPECT_EQ(pImage->mnSrcBitsPerPixel, bAlpha ? 32 : 24) << Case.mszName;
        EXPECT_EQ(fAllRGBA(*pImage), Expected) << Case.mszName;
    }
}

// A valid 11 x 7 RGB image.
TImageBytes fSamplePng()
{
    std::vector<uint32_t> Expected;
    return fWritePng(fPngSpec({"rgb", PNGW_RGB, 8, false, false}, Expected));
}

// Rewrites the IHDR fields and its CRC.
void fSetHeader(TImageBytes& Bytes, uint32_t nWidth, uint32_t nHeight, uint8_t nDepth)
{
    auto fPutBE = [&Bytes](size_t n, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Bytes[n + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    fPutBE(16, nWidth);
    fPutBE(20, nHeight);
    Bytes[24] = nDepth;
    // The CRC covers the chunk's 4 type bytes and 13 data bytes, from offset 12 up to the CRC at
    // 29. Renewing it makes the decoder meet the changed fields rather than a checksum mismatch.
    fPutBE(29, static_cast<uint32_t>(crc32(0, Bytes.data() + 12, 17)));
}

struct SPngDamage
{
    const char* mszName;
    int mnError;
    void (*mpfDamage)(TImageBytes& Bytes);
};

// Damage to the signature gives IMGERR_Format; whatever fails after it gives IMGERR_OutOfMemory,
// even when memory is not the cause. At 4 bytes a pixel, 30000 x 30000 needs 3.6 billion bytes,
// more than a signed 32-bit int holds.
const SPngDamage kPngDamages[] = {
    {"signature", IMGERR_Format, [](TImageBytes& b) { b[1] = 'Q'; }},
    {"shorter than the signature", IMGERR_Format, [](TImageBytes& b) { b.resize(7); }},
    {"header CRC", IMGERR_OutOfMemory, [](TImageBytes& b) { b[29] ^= 0x55; }},
    {"RGB of 4 bits", IMGERR_OutOfMemory, [](TImageBytes& b) { fSetHeader(b, 11, 7, 4); }},
    {"width 0", IMGERR_OutOfMemory, [](TImageBytes& b) { fSetHeader(b, 0, 7, 8); }},
    {"image too large for memory", IMGERR_OutOfMemory, [](TImageBytes& b) { fSetHeader(b, 30000, 30000, 8); }},
    {"image data damaged", IMGERR_OutOfMemory, [](TImageBytes& b) {
         // The header chunk ends at 33 and the next chunk's length and type at 41, so only bytes
         // after those are changed.
         for (size_t i = 41; i < 60 && i < b.size(); ++i)
             b[i] ^= 0xA5;
     }},
};

TEST_F(ImagePngTest, DamagedFilesAreRejected)
{
    for (const SPngDamage& Damage : kPngDamages)
    {
        TImageBytes Bytes = fSamplePng();
        Damage.mpfDamage(Bytes);
        TImagePtr pImage = fDecodeAs<CImagePng>(TImageBytes(Bytes));
        EXPECT_EQ(gImageError, Damage.mnError) << Damage.mszName;
    }
}

TEST_F(ImagePngTest, TruncatedDataEndsTheSearchWithOutOfMemory)
{
    const TImageBytes Bytes = fSamplePng();
    // Starts at 8 to keep the signature whole, since a shorter file gives IMGERR_Format; the
    // longest cut lacks just the last byte and must still fail.
    for (size_t n = 8; n < Bytes.size(); ++n)
    {
        const TImageBytes Cut(Bytes.begin(), Bytes.begin() + n);
        EXPECT_EQ(fLoadBytes(Cut), nullptr) << n;
        // 2 ends the tries: the other decoders would have reset it.
        EXPECT_EQ(gImageError, IMGERR_OutOfMemory) << n;
    }
}
}  // namespace
