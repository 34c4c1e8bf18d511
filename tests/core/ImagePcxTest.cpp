/*
 * Checks CImagePcx on 256-colour files built by fWritePcx and on variants of them patched by hand.
 * The SPcxWriteSpec that produces a file also serves as the expected result for fExpectPcxPixels.
 * Hand-coded lines test the run-length rules one at a time, while damaged, shortened and
 * true-colour files must end in a format error. Patches rely on the file layout: a 128-byte
 * header, the coded lines, then a marker byte and 768 palette bytes.
 */
#include "tests/core/ImageTestFixture.h"
#include "tools/images/PcxWriter.h"

namespace
{
class ImagePcxTest : public CImageTest
{
};

SPcxWriteSpec fPcxSpec(int nWidth, int nHeight)
{
    SPcxWriteSpec Spec;
    Spec.mnWidth = nWidth;
    Spec.mnHeight = nHeight;
    Spec.mIndices = fIndexPattern(nWidth, nHeight, 256);
    Spec.mPalette = fPalettePattern(256);
    return Spec;
}

// Sizes are asserted first, which leaves this helper but not the calling test. Pixels are packed
// as red, green, blue and alpha from the top byte down, with alpha expected to be 0. The palette
// is compared whole, so unused colours count too.
void fExpectPcxPixels(const CImageFile& Image, const SPcxWriteSpec& Spec, const char* szCase)
{
    ASSERT_EQ(Image.mnWidth, Spec.mnWidth) << szCase;
    ASSERT_EQ(Image.mnHeight, Spec.mnHeight) << szCase;
    EXPECT_EQ(fAllIndices(Image), Spec.mIndices) << szCase;
    std::vector<uint32_t> Expected;
    for (uint8_t nIndex : Spec.mIndices)
    {
        const uint8_t* pColor = &Spec.mPalette[nIndex * 3];
        Expected.push_back(static_cast<uint32_t>(pColor[0]) << 24 | pColor[1] << 16 | pColor[2] << 8);
    }
    EXPECT_EQ(fAllRGBA(Image), Expected) << szCase;
    EXPECT_EQ(std::vector<uint8_t>(Image.mpPalette, Image.mpPalette + 768), Spec.mPalette) << szCase;
}

struct SPcxCase
{
    const char* mszName;
    int mnWidth;
    int mnHeight;
    int mnXMin;
    int mnBytesPerLine;
    bool mbUniform;  // one index everywhere: runs longer than 63
};

// A width of 3 with 9 bytes per line leaves six padding bytes that must not show up as pixels. The
// window that starts at x 3 must still decode as 6 pixels wide.
const SPcxCase kPcxCases[] = {
    {"odd width with a padding byte", 5, 3, 0, 0, false},
    {"even width", 8, 4, 0, 0, false},
    {"window off the origin", 6, 2, 3, 0, false},
    {"wide padding", 3, 2, 0, 9, false},
    {"runs longer than 63", 150, 2, 0, 0, true},
    {"largest accepted width", 640, 1, 0, 0, false},
};

TEST_F(ImagePcxTest, ImagesDecodeToIndicesAndPaletteColours)
{
    for (const SPcxCase& Case : kPcxCases)
    {
        SPcxWriteSpec Spec = fPcxSpec(Case.mnWidth, Case.mnHeight);
        Spec.mnXMin = Case.mnXMin;
        Spec.mnBytesPerLine = Case.mnBytesPerLine;
        // A run holds at most 63 bytes, so a line of 150 needs at least three. The value 0xC5
        // would itself read as a run count if it were not coded as the value of a run.
        if (Case.mbUniform)
            Spec.mIndices.assign(Spec.mIndices.size(), 0xC5);
        TImagePtr pImage = fDecodeAs<CImagePcx>(fWritePcx(Spec));
        ASSERT_EQ(gImageError, IMGERR_None) << Case.mszName;
        EXPECT_EQ(pImage->mnFormat, IMGFMT_Pcx) << Case.mszName;
        fExpectPcxPixels(*pImage, Spec, Case.mszName);
    }
}

// Coded lines of a 4 x 2 image, byte by byte: a byte of 0xC0 or more is a
// count in its low six bits followed by the value, any other a single value.
struct SPcxCodedCase
{
    const char* mszName;
    std::vector<uint8_t> mCoded;
    std::vector<uint8_t> mIndices;
};

// In the first case 0xFF asks for 63 bytes of 7, but the line takes only 4 and the rest do not
// spill into the second line. In the second, 0xC0 writes nothing yet still uses up the 0x55 after
// it.
const SPcxCodedCase kPcxCodedCases[] = {
    {"a run passing the line end is cut", {0xFF, 7, 0xC4, 9}, {7, 7, 7, 7, 9, 9, 9, 9}},
    {"0xC0 is a run of no bytes", {0xC0, 0x55, 0xC4, 7, 0xC3, 9, 3}, {7, 7, 7, 7, 9, 9, 9, 3}},
    {"0xBF is a single value", {0xBF, 0x3F, 0xC2, 0xC0, 0xC4, 1}, {0xBF, 0x3F, 0xC0, 0xC0, 1, 1, 1, 1}},
    {"a run of one carries a value of 0xC0 or more", {0xC1, 0xC0, 0xC1, 0xFF, 0xC2, 2, 0xC4, 5},
     {0xC0, 0xFF, 2, 2, 5, 5, 5, 5}},
};

TEST_F(ImagePcxTest, CodedBytesOfRunsAndSingleValues)
{
    for (const SPcxCodedCase& Case : kPcxCodedCases)
    {
        SPcxWriteSpec Spec = fPcxSpec(4, 2);
        const TImageBytes Bytes = fWritePcx(Spec);
        // Keeps the header and the last 769 bytes, marker and palette, and puts the hand-written
        // codes between them.
        TImageBytes Patched(Bytes.begin(), Bytes.begin() + 128);
        Patched.insert(Patched.end(), Case.mCoded.begin(), Case.mCoded.end());
        Patched.insert(Patched.end(), Bytes.end() - 1 - 768, Bytes.end());
        // Set after the file is written, so this changes only what is expected.
        Spec.mIndices = Case.mIndices;
        TImagePtr pImage = fDecodeAs<CImagePcx>(Patched);
        ASSERT_EQ(gImageError, IMGERR_None) << Case.mszName;
        fExpectPcxPixels(*pImage, Spec, Case.mszName);
    }
}

// Stores the low byte first. A negative n keeps its two's complement bits: -32768 becomes 0x00,
// 0x80.
void fPut16(TImageBytes& Bytes, size_t nOffset, int n)
{
    Bytes[nOffset] = static_cast<uint8_t>(n);
    Bytes[nOffset + 1] = static_cast<uint8_t>(n >> 8);
}

struct SPcxDamage
{
    const char* mszName;
    void (*mpfDamage)(TImageBytes& Bytes);
};

// Offset 6 holds the top edge of the window; read as signed, -32768 makes the image more than
// 32768 lines tall. The last entry keeps four coded bytes and the whole palette block, so only the
// lines are short.
const SPcxDamage kPcxDamages[] = {
    {"manufacturer", [](TImageBytes& b) { b[0] = 0x0B; }},
    {"version 3", [](TImageBytes& b) { b[PCXW_VERSION] = 3; }},
    {"not run-length coded", [](TImageBytes& b) { b[2] = 0; }},
    {"4 bits per pixel", [](TImageBytes& b) { b[3] = 4; }},
    {"two colour planes", [](TImageBytes& b) { b[65] = 2; }},
    {"xmax 640", [](TImageBytes& b) { fPut16(b, PCXW_XMAX, 640); }},
    {"ymax 480", [](TImageBytes& b) { fPut16(b, PCXW_YMAX, 480); }},
    {"xmin above xmax", [](TImageBytes& b) { fPut16(b, PCXW_XMIN, 300); }},
    {"lines shorter than the width", [](TImageBytes& b) { fPut16(b, PCXW_BYTES_PER_LINE, 2); }},
    {"far more lines than the data", [](TImageBytes& b) { fPut16(b, 6, -32768); }},
    {"header only", [](TImageBytes& b) { b.resize(PCXW_HEADER_SIZE); }},
    {"shorter than the header", [](TImageBytes& b) { b.resize(100); }},
    {"coded lines cut short", [](TImageBytes& b) { b.erase(b.begin() + PCXW_HEADER_SIZE + 4, b.end() - 769); }},
};

TEST_F(ImagePcxTest, DamagedFilesAreRejected)
{
    for (const SPcxDamage& Damage : kPcxDamages)
    {
        TImageBytes Bytes = fWritePcx(fPcxSpec(9, 6));
        Damage.mpfDamage(Bytes);
        TImagePtr pImage = fDecodeAs<CImagePcx>(TImageBytes(Bytes));
        EXPECT_EQ(gImageError, IMGERR_Format) << Damage.mszName;
    }
}

// True-colour files, as image tools write every 24- and 32-bit PCX: each
// line holds a red, a green, a blue (and an alpha) line. Big enough that
// taking each plane line for a row of indices would decode.
TEST_F(ImagePcxTest, TrueColourFilesAreNotThisDecodersAndNoDecoderTakesThem)
{
    for (int nPlanes : {3, 4})
    {
        SCOPED_TRACE(nPlanes);
        SPcxWriteSpec Spec;
        Spec.mnWidth = 64;
        Spec.mnHeight = 32;
        Spec.mnPlanes = nPlanes;
        // Each line of the file holds nPlanes lines of 64 bytes, so the pattern is made that much
        // wider: 192 for three planes.
        Spec.mIndices = fIndexPattern(Spec.mnWidth * nPlanes, Spec.mnHeight, 256);
        const TImageBytes Bytes = fWritePcx(Spec);
        ASSERT_EQ(Bytes[65], nPlanes);
        // Header, palette and 32 lines of 64 indices take 2944 bytes. A larger file cannot be
        // rejected merely for being too short.
        ASSERT_GT(Bytes.size(), 128u + 768u + 32u * 64u);

        TImagePtr pImage = fDecodeAs<CImagePcx>(Bytes);
        EXPECT_EQ(gImageError, IMGERR_Format);
        // A rejected file leaves the format unset.
        EXPECT_EQ(pImage->mnFormat, 0);
        EXPECT_EQ(fLoadBytes(Bytes), nullptr);
    }
}

// Files that leave the plane count 0 are read as one plane.
TEST_F(ImagePcxTest, PlaneCountZeroIsOnePlane)
{
    SPcxWriteSpec Spec = fPcxSpec(5, 3);
    TImageBytes Bytes = fWritePcx(Spec);
    Bytes[65] = 0;
    TImagePtr pImage = fDecodeAs<CImagePcx>(Bytes);
    ASSERT_EQ(gImageError, IMGERR_None);
    fExpectPcxPixels(*pImage, Spec, "plane count 0");
}

TEST_F(ImagePcxTest, EveryTruncationIsRejected)
{
    // The longest piece tried is two bytes short of the file. A cut of one byte is left out
    // because the palette is found from the end and would only shift.
    const TImageBytes Bytes = fWritePcx(fPcxSpec(9, 6));
    // Without the last byte the palette moves and the marker counts as data.
    for (size_t n = 0; n + 1 < Bytes.size(); ++n)
    {
        TImagePtr pImage = fDecodeAs<CImagePcx>(TImageBytes(Bytes.begin(), Bytes.begin() + n));
        EXPECT_EQ(gImageError, IMGERR_Format) << "cut at " << n;
    }
}
}  // namespace
