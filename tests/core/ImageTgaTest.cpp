/*
 * Decodes TGA files built in memory with CImageTga and compares the result with pixels predicted
 * without the decoder. Tables drive the broad tests: one lists valid layouts, the other lists
 * edits that turn a valid file into one that must fail with IMGERR_Format. Small handwritten files
 * pin down row order, packet and channel details. The outcome of a decode is left in the global
 * gImageError, so each test reads it before starting another decode.
 */
#include <string>

#include "tests/core/ImageTestFixture.h"
#include "tools/images/TgaWriter.h"

namespace
{
class ImageTgaTest : public CImageTest
{
};

// Colours with runs along rows (and across row ends) and varied alpha.
uint32_t fTgaColor(int x, int y)
{
    // Halving x gives pairs of equal pixels: row 0 of a 7-pixel image takes entries 0, 0, 1, 1, 2,
    // 2, 3. Adding y shifts the sequence by one on each row, so swapped rows are noticed.
    static const uint32_t kColors[] = {0xFF102030, 0x80C0B0A0, 0x00FFFFFF, 0x40010203, 0xFF00FF00};
    return kColors[(x / 2 + y) % 5];
}

// Turns a 0xAARRGGBB input into the 0xRRGGBBAA word that fRGBAAt reads back. nBits is the size of
// a stored colour, which for mapped images is the map entry and not the index.
uint32_t fDecodedColor(uint32_t nColor, int nBits, bool bFromMap)
{
    const uint32_t r = nColor >> 16 & 255, g = nColor >> 8 & 255, b = nColor & 255;
    // Map colours come out with alpha 0 even when a 32-bit entry stores another value. Direct
    // pixels keep their alpha only at 32 bits and are opaque otherwise.
    const uint32_t a = bFromMap ? 0 : nBits == 32 ? nColor >> 24 : 255;
    switch (nBits)
    {
    case 8:
        // Eight-bit colours are grey, with the red channel standing for all three.
        return r << 24 | r << 16 | r << 8 | a;
    case 15:
    case 16:
        // Five-bit channels stay in 0..31 and are not scaled up. For example 0x80C0B0A0 at 16 bits
        // gives 0x001000FF, since 0xB0 & 31 is 16.
        return (r & 31) << 24 | (g & 31) << 16 | (b & 31) << 8 | a;
    default:
        return r << 24 | g << 16 | b << 8 | a;
    }
}

struct STgaCase
{
    const char* mszName;
    // 1, 2 and 3 are raw mapped, true colour and grey; 9, 10 and 11 are their run-length forms.
    int mnType;
    // For mapped types this is the width of an index, while mnMapBits gives the width of a colour.
    int mnPixelBits;
    bool mbTopFirst;
    // 0 for none, 1 for two-way, 2 for four-way.
    int mnInterleave;
    int mnMapBits;  // colour-mapped types
    int mnWidth;
    int mnHeight;
};

// The interleaved cases have heights that do not divide evenly: 7 rows split two ways into 4 and
// 3, and 9 rows split four ways into 3, 2, 2 and 2.
const STgaCase kTgaCases[] = {
    {"true colour 32 bottom", 2, 32, false, 0, 0, 7, 5},
    {"true colour 32 top", 2, 32, true, 0, 0, 7, 5},
    {"true colour 24", 2, 24, false, 0, 0, 7, 5},
    {"true colour 16", 2, 16, true, 0, 0, 7, 5},
    {"true colour 15", 2, 15, false, 0, 0, 7, 5},
    {"true colour 8", 2, 8, false, 0, 0, 7, 5},
    {"grey 8", 3, 8, true, 0, 0, 7, 5},
    {"two-way interleave", 2, 24, true, 1, 0, 3, 7},
    {"four-way interleave from the bottom", 2, 32, false, 2, 0, 3, 9},
    {"run-length 32", 10, 32, false, 0, 0, 7, 5},
    {"run-length 24 top", 10, 24, true, 0, 0, 7, 5},
    {"run-length 16", 10, 16, false, 0, 0, 7, 5},
    {"run-length 32 wide runs", 10, 32, true, 0, 0, 300, 2},
    {"run-length grey", 11, 8, false, 0, 0, 7, 5},
    {"colour-mapped 8/24", 1, 8, false, 0, 24, 7, 5},
    {"colour-mapped 8/32", 1, 8, true, 0, 32, 7, 5},
    {"colour-mapped 8/16", 1, 8, false, 0, 16, 7, 5},
    {"colour-mapped 8/8", 1, 8, false, 0, 8, 7, 5},
    {"colour-mapped 16-bit indices", 1, 16, true, 0, 24, 7, 5},
    {"run-length colour-mapped", 9, 8, false, 0, 24, 7, 5},
    {"run-length colour-mapped 16-bit indices", 9, 16, true, 0, 32, 300, 2},
};

// One case: what to write and the pixels it must decode to.
STgaWriteSpec fTgaSpec(const STgaCase& Case, std::vector<uint32_t>& Expected)
{
    // Expected is appended to and never cleared, so the caller must pass an empty vector for each
    // case.
    STgaWriteSpec Spec;
    Spec.mnWidth = Case.mnWidth;
    Spec.mnHeight = Case.mnHeight;
    Spec.mnImageType = Case.mnType;
    Spec.mnPixelBits = Case.mnPixelBits;
    Spec.mbTopFirst = Case.mbTopFirst;
    Spec.mnInterleave = Case.mnInterleave;
    Spec.mId = "tga test";
    const bool bMapped = Case.mnMapBits != 0;
    if (bMapped)
    {
        // 16-bit indices address a map above 256 entries, starting past 0.
        const int nEntries = Case.mnPixelBits == 16 ? 300 : 256;
        // Pixels store the map's first index plus the entry, while Spec.mColorMap is addressed
        // from 0. With first 5, the pixel at (6, 4) uses entry 3 + 12 = 15 and is written as 20.
        Spec.mnColorMapFirst = Case.mnPixelBits == 16 ? 5 : 0;
        Spec.mnColorMapBits = Case.mnMapBits;
        for (int i = 0; i < nEntries; ++i)
            Spec.mColorMap.push_back(0xFF000000u | (i * 13 & 255) << 16 | (255 - (i & 255)) << 8 | (i * 7 & 255));
    }
    // Both lists run from the top image row down, whatever the row order in the file, so the same
    // expectation serves top-first and bottom-first cases.
    for (int y = 0; y < Case.mnHeight; ++y)
        for (int x = 0; x < Case.mnWidth; ++x)
        {
            if (bMapped)
            {
                const int nEntry = (x / 2 + y * 3) % static_cast<int>(Spec.mColorMap.size());
                Spec.mPixels.push_back(static_cast<uint32_t>(Spec.mnColorMapFirst + nEntry));
                Expected.push_back(fDecodedColor(Spec.mColorMap[nEntry], Case.mnMapBits, true));
            }
            else
            {
                Spec.mPixels.push_back(fTgaColor(x, y));
                Expected.push_back(fDecodedColor(fTgaColor(x, y), Case.mnPixelBits, false));
            }
        }
    return Spec;
}

TEST_F(ImageTgaTest, EveryKindDecodesToItsPixels)
{
    for (const STgaCase& Case : kTgaCases)
    {
        std::vector<uint32_t> Expected;
        // fTgaSpec fills Expected as a side effect, so this must come before the comparison below.
        const TImageBytes Bytes = fWriteTga(fTgaSpec(Case, Expected));
        TImagePtr pImage = fDecodeAs<CImageTga>(Bytes);
        // Stops the test on failure, because a refused image can have a null mpRGBA, which
        // fAllRGBA would read.
        ASSERT_EQ(gImageError, IMGERR_None) << Case.mszName;
        EXPECT_EQ(pImage->mnFormat, IMGFMT_Tga) << Case.mszName;
        EXPECT_EQ(pImage->mnSrcBitsPerPixel, Case.mnPixelBits) << Case.mszName;
        ASSERT_EQ(pImage->mnWidth, Case.mnWidth) << Case.mszName;
        ASSERT_EQ(pImage->mnHeight, Case.mnHeight) << Case.mszName;
        EXPECT_EQ(fAllRGBA(*pImage), Expected) << Case.mszName;
    }
}

TEST_F(ImageTgaTest, BottomFirstFileRowIsLastImageRow)
{
    // Two rows: file row 0 red, file row 1 blue.
    TImageBytes Bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0, 0, 0, 255, 255, 0, 0};
    // Byte 17 is the descriptor, 0 here for bottom-first. Pixels follow as blue, green, red, so 0,
    // 0, 255 is red.
    TImagePtr pBottom = fDecodeAs<CImageTga>(Bytes);
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(fRGBAAt(*pBottom, 0, 0), 0x0000FFFFu);
    EXPECT_EQ(fRGBAAt(*pBottom, 0, 1), 0xFF0000FFu);
    // Bit 0x20 marks the first file row as the top one, so red moves to row 0 with the pixel data
    // unchanged.
    Bytes[17] = 0x20;
    TImagePtr pTop = fDecodeAs<CImageTga>(Bytes);
    EXPECT_EQ(fRGBAAt(*pTop, 0, 0), 0xFF0000FFu);
}

TEST_F(ImageTgaTest, RepeatPacketKeepsAlphaZeroAndWhiteSixteenBitIsFive)
{
    // 32-bit repeat packet of 4 pixels with alpha 0.
    const TImageBytes Run = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 32, 0x28, 0x83, 9, 8, 7, 0};
    // The high bit of 0x83 marks a repeat packet and its low seven bits hold the count less one,
    // so 3 means 4 pixels. The bytes 9, 8, 7, 0 are blue, green, red, alpha.
    TImagePtr pRun = fDecodeAs<CImageTga>(Run);
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(fAllRGBA(*pRun), std::vector<uint32_t>(4, 0x07080900u));
    // A 16-bit pixel 0xFFFF: five-bit channels of 31, alpha 255.
    const TImageBytes White = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0x20, 0xFF, 0xFF};
    TImagePtr pWhite = fDecodeAs<CImageTga>(White);
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(fRGBAAt(*pWhite, 0, 0), 0x1F1F1FFFu);
}

TEST_F(ImageTgaTest, IndicesOutsideTheMapAreBlackEvenAfterAnEarlierMap)
{
    // An earlier image fills entries 0..299 of the shared table.
    STgaWriteSpec Full;
    Full.mnWidth = 1;
    Full.mnHeight = 1;
    Full.mnImageType = 1;
    Full.mnPixelBits = 16;
    Full.mColorMap.assign(300, 0xFFABCDEF);
    Full.mPixels = {299};
    // Proves that entry 299 really was loaded. The image is destroyed at the end of this
    // statement, so anything left over for the next decode lives in the shared table.
    ASSERT_EQ(fRGBAAt(*fDecodeAs<CImageTga>(fWriteTga(Full)), 0, 0), 0xABCDEF00u);

    // This one carries entries 10..11 only, and asks for 0, 11, 299 and 20000.
    STgaWriteSpec Small = Full;
    // The copy keeps the mapped type and 16-bit indices of Full. Index 11 selects the second
    // colour, as 11 - 10 = 1; 0 lies before the map, and 299 would show 0xABCDEF if the old entry
    // survived.
    Small.mnWidth = 4;
    Small.mnColorMapFirst = 10;
    Small.mColorMap = {0xFF112233, 0xFF445566};
    Small.mPixels = {0, 11, 299, 20000};
    TImagePtr pImage = fDecodeAs<CImageTga>(fWriteTga(Small));
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(fAllRGBA(*pImage), (std::vector<uint32_t>{0, 0x44556600u, 0, 0}));
}

TEST_F(ImageTgaTest, UnusedColorMapOfOddEntrySizeIsSkipped)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = 2;
    Spec.mnHeight = 1;
    Spec.mnImageType = 2;
    Spec.mnPixelBits = 24;
    Spec.mbTopFirst = true;
    Spec.mPixels = {0xFF010203, 0xFF040506};
    // The image is true colour, so these entries matter only for their size: the pixels start
    // after them.
    Spec.mColorMap = {0, 0, 0};
    Spec.mnColorMapBits = 24;
    TImageBytes Bytes = fWriteTga(Spec);
    // Three 12-bit entries: two bytes each instead of three.
    Bytes[TGAW_COLOR_MAP_BITS] = 12;
    // Twelve bits round up to two bytes, so three entries take 6 bytes instead of 9. Dropping the
    // last three keeps the file consistent with its patched header; a wrong skip would shift every
    // pixel.
    Bytes.erase(Bytes.begin() + TGAW_HEADER_SIZE + 6, Bytes.begin() + TGAW_HEADER_SIZE + 9);
    ASSERT_EQ(Bytes.size(), TGAW_HEADER_SIZE + 6 + 2 * 3);
    TImagePtr pImage = fDecodeAs<CImageTga>(Bytes);
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(fAllRGBA(*pImage), (std::vector<uint32_t>{0x010203FFu, 0x040506FFu}));
}

// A valid 4 x 3 image of the given type, damaged by a case.
TImageBytes fSampleTga(int nType, int nPixelBits)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = 4;
    Spec.mnHeight = 3;
    Spec.mnImageType = nType;
    Spec.mnPixelBits = nPixelBits;
    // Mapped types get indices 0..3, which match the four map entries below, so the undamaged file
    // is valid.
    for (int i = 0; i < 12; ++i)
        Spec.mPixels.push_back(nType == 1 || nType == 9 ? static_cast<uint32_t>(i % 4) : fTgaColor(i, i / 5));
    if (nType == 1 || nType == 9)
        Spec.mColorMap = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    return fWriteTga(Spec);
}

struct STgaDamage
{
    const char* mszName;
    int mnType;
    int mnPixelBits;
    // Edits the file in place and may shorten it. A plain function pointer is enough because the
    // lambdas in the table capture nothing.
    void (*mpfDamage)(TImageBytes& Bytes);
};

// Stores n low byte first, as TGA headers do: 16379 becomes 0xFB, 0x3F. Both bytes must already
// exist, since the vector is not grown.
void fPut16(TImageBytes& Bytes, size_t nOffset, int n)
{
    Bytes[nOffset] = static_cast<uint8_t>(n);
    Bytes[nOffset + 1] = static_cast<uint8_t>(n >> 8);
}

// Each entry must start from a type and pixel size that decode when intact. In the case named for
// entry 16383, the sample's four colours occupy 16379..16382, so first plus length is 16383.
const STgaDamage kTgaDamages[] = {
    {"image type 4", 2, 24, [](TImageBytes& b) { b[TGAW_IMAGE_TYPE] = 4; }},
    {"image type 0", 2, 24, [](TImageBytes& b) { b[TGAW_IMAGE_TYPE] = 0; }},
    {"pixel size 12", 2, 24, [](TImageBytes& b) { b[TGAW_PIXEL_BITS] = 12; }},
    {"mapped without map type", 1, 8, [](TImageBytes& b) { b[TGAW_COLOR_MAP_TYPE] = 0; }},
    {"mapped with entry size 12", 1, 8, [](TImageBytes& b) { b[TGAW_COLOR_MAP_BITS] = 12; }},
    {"map reaching entry 16383", 1, 8, [](TImageBytes& b) { fPut16(b, TGAW_COLOR_MAP_FIRST, 16379); }},
    {"map longer than the data", 1, 8, [](TImageBytes& b) { fPut16(b, TGAW_COLOR_MAP_LENGTH, 9000); }},
    {"header cut short", 2, 24, [](TImageBytes& b) { b.resize(17); }},
    {"id field past the end", 2, 24, [](TImageBytes& b) { b[0] = 255; }},
    {"raw pixels cut short", 2, 24, [](TImageBytes& b) { b.pop_back(); }},
    {"run-length pixels cut short", 10, 32, [](TImageBytes& b) { b.pop_back(); }},
    {"run-length mapped cut short", 9, 8, [](TImageBytes& b) { b.resize(b.size() - 2); }},
    {"raw image far larger than the data", 2, 32,
     [](TImageBytes& b) {
         // 65535 x 65535 is 4,294,836,225 pixels, more than a signed 32-bit int holds, so this
         // covers oversized products as well as missing data.
         fPut16(b, TGAW_WIDTH, 65535);
         fPut16(b, TGAW_HEIGHT, 65535);
     }},
    {"run-length image far larger than the data", 10, 32,
     [](TImageBytes& b) {
         fPut16(b, TGAW_WIDTH, 65535);
         fPut16(b, TGAW_HEIGHT, 65535);
     }},
};

TEST_F(ImageTgaTest, DamagedFilesAreRejected)
{
    for (const STgaDamage& Damage : kTgaDamages)
    {
        TImageBytes Bytes = fSampleTga(Damage.mnType, Damage.mnPixelBits);
        {
            // Shows that the file decodes before the edit, so a later error comes from the damage
            // alone. The scope frees this image first.
            TImagePtr pIntact = fDecodeAs<CImageTga>(Bytes);
            ASSERT_EQ(gImageError, IMGERR_None) << Damage.mszName;
        }
        Damage.mpfDamage(Bytes);
        // A copy of exactly the damaged size, so reads past it are caught.
        TImagePtr pImage = fDecodeAs<CImageTga>(TImageBytes(Bytes));
        // The error is checked before fLoadBytes decodes the same bytes again through the general
        // loader, which reports refusal by returning null.
        EXPECT_EQ(gImageError, IMGERR_Format) << Damage.mszName;
        EXPECT_EQ(fLoadBytes(Bytes), nullptr) << Damage.mszName;
    }
}

TEST_F(ImageTgaTest, EveryTruncationIsRejected)
{
    for (int nType : {2, 10, 9})
    {
        const TImageBytes Bytes = fSampleTga(nType, nType == 9 ? 8 : 32);
        // Lengths run from 0, an empty file, to one byte short of the whole. The samples must
        // therefore end with pixel data, because a cut in optional trailing bytes could still
        // decode.
        for (size_t n = 0; n < Bytes.size(); ++n)
        {
            const TImageBytes Cut(Bytes.begin(), Bytes.begin() + n);
            TImagePtr pImage = fDecodeAs<CImageTga>(Cut);
            EXPECT_EQ(gImageError, IMGERR_Format) << "type " << nType << " cut at " << n;
        }
    }
}
}  // namespace
