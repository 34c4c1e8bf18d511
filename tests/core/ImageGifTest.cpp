/*
 * Checks CImageGif by writing files from known indices and colour tables, decoding them and
 * comparing size, indices and RGBA with what went in. A SGifWriteSpec is both the input of
 * fWriteGif and the expected result, so tests edit it before writing and compare against it
 * afterwards. Some tests go below the writer by patching bytes at computed offsets or by supplying
 * their own code stream in mRasterOverride. The outcome of a decode is read from the global
 * gImageError before the next decode can replace it.
 */
#include <string>

#include "tests/core/ImageTestFixture.h"
#include "tools/images/GifWriter.h"

namespace
{
class ImageGifTest : public CImageTest
{
};

// nBits sizes indices and table together: 4 bits give 16 colours in 48 bytes. Callers that swap in
// other indices must keep them inside the table they compare against, or fTablePixels reads past
// its end.
SGifWriteSpec fGifSpec(int nWidth, int nHeight, int nBits)
{
    SGifWriteSpec Spec;
    Spec.mnWidth = nWidth;
    Spec.mnHeight = nHeight;
    Spec.mnColorBits = nBits;
    Spec.mIndices = fIndexPattern(nWidth, nHeight, 1 << nBits);
    Spec.mGlobalTable = fPalettePattern(1 << nBits);
    return Spec;
}

// The RGBA pixels of indices through an RGB table: alpha is always 0.
std::vector<uint32_t> fTablePixels(const std::vector<uint8_t>& Indices, const std::vector<uint8_t>& Table)
{
    std::vector<uint32_t> Pixels;
    for (uint8_t n : Indices)
        Pixels.push_back(static_cast<uint32_t>(Table[n * 3]) << 24 | Table[n * 3 + 1] << 16 |
                         Table[n * 3 + 2] << 8);
    return Pixels;
}

// Table is passed apart from Spec because the colours may come from the local table. The ASSERTs
// leave only this helper, so the calling test carries on after a size mismatch.
void fExpectGifPixels(const CImageFile& Image, const SGifWriteSpec& Spec, const std::vector<uint8_t>& Table,
                      const std::string& Case)
{
    ASSERT_EQ(Image.mnWidth, Spec.mnWidth) << Case;
    ASSERT_EQ(Image.mnHeight, Spec.mnHeight) << Case;
    EXPECT_EQ(fAllIndices(Image), Spec.mIndices) << Case;
    EXPECT_EQ(fAllRGBA(Image), fTablePixels(Spec.mIndices, Table)) << Case;
}

struct SGifCase
{
    const char* mszName;
    int mnWidth;
    int mnHeight;
    int mnBits;
    bool mbInterlaced;
    bool mbNoise;  // random indices: the code table fills up
    SGifLzwOptions mLzw;
};

// The interlace passes start at rows 0, 4, 2 and 1, so heights below 5 leave passes empty: 1 row
// uses only the first pass, and 3 rows have nothing for the second.
const SGifCase kGifCases[] = {
    {"two colours", 9, 4, 1, false, false, {}},
    {"sixteen colours", 13, 11, 4, false, false, {}},
    {"256 colours", 40, 30, 8, false, false, {}},
    {"interlaced 8 rows", 5, 8, 8, true, false, {}},
    {"interlaced 19 rows", 7, 19, 4, true, false, {}},
    {"interlaced 1 row", 6, 1, 3, true, false, {}},
    {"interlaced 2 rows", 6, 2, 3, true, false, {}},
    {"interlaced 3 rows", 6, 3, 3, true, false, {}},
    {"interlaced 4 rows", 6, 4, 3, true, false, {}},
    {"full table, cleared", 100, 100, 8, false, true, {true, true}},
    {"full table, no clear: 12-bit codes, nothing added", 100, 100, 8, false, true, {true, false}},
    {"no leading clear code", 20, 10, 4, false, false, {false, true}},
};

TEST_F(ImageGifTest, ImagesDecodeToIndicesAndTableColours)
{
    for (const SGifCase& Case : kGifCases)
    {
        SGifWriteSpec Spec = fGifSpec(Case.mnWidth, Case.mnHeight, Case.mnBits);
        Spec.mbInterlaced = Case.mbInterlaced;
        Spec.mLzw = Case.mLzw;
        // Noise bytes span 0 to 255, so this suits only the 8-bit cases, whose table has 256
        // colours.
        if (Case.mbNoise)
            Spec.mIndices = fNoiseBytes(Spec.mIndices.size(), 7);
        TImagePtr pImage = fDecodeAs<CImageGif>(fWriteGif(Spec));
        ASSERT_EQ(gImageError, IMGERR_None) << Case.mszName;
        EXPECT_EQ(pImage->mnFormat, IMGFMT_Gif) << Case.mszName;
        EXPECT_EQ(pImage->mnTransparentIndex, -1) << Case.mszName;
        fExpectGifPixels(*pImage, Spec, Spec.mGlobalTable, Case.mszName);
    }
}

TEST_F(ImageGifTest, InterlacedRowsLandInPassOrder)
{
    // Eight rows, each of its own index, written in file order 0..7.
    SGifWriteSpec Spec = fGifSpec(2, 8, 3);
    Spec.mIndices.clear();
    for (int nFileRow = 0; nFileRow < 8; ++nFileRow)
        Spec.mIndices.insert(Spec.mIndices.end(), 2, static_cast<uint8_t>(nFileRow));
    TImageBytes Bytes = fWriteGif(Spec);
    // Set the interlace flag without reordering the rows.
    const size_t nDescriptorFlags = 13 + 8 * 3 + 9;
    // The descriptor starts at 13 + 24 = 37 with 0x2C, which puts its flags at 46. A changed
    // layout stops here, before the wrong byte is patched.
    ASSERT_EQ(Bytes[nDescriptorFlags - 9], 0x2C);
    Bytes[nDescriptorFlags] |= 0x40;
    TImagePtr pImage = fDecodeAs<CImageGif>(Bytes);
    ASSERT_EQ(gImageError, IMGERR_None);
    // The passes take row 0, then 4, then 2 and 6, then the odd rows. File row 1 must land in
    // image row 4, whose first pixel is at 4 * 2 = 8.
    const int kImageRowOfFileRow[8] = {0, 4, 2, 6, 1, 3, 5, 7};
    for (int nFileRow = 0; nFileRow < 8; ++nFileRow)
        EXPECT_EQ(pImage->mpIndices[kImageRowOfFileRow[nFileRow] * 2], nFileRow) << nFileRow;
}

TEST_F(ImageGifTest, ExtensionsAreSkippedAndTransparencyTaken)
{
    SGifWriteSpec Spec = fGifSpec(6, 5, 4);
    // A sub-block holds at most 255 bytes, so the 300-byte comment needs two and the decoder has
    // to follow the chain.
    Spec.mComments = {"made by a test", std::string(300, 'x')};
    Spec.mbApplicationExtension = true;
    Spec.mbPlainTextExtension = true;
    Spec.mnTransparent = 3;
    TImagePtr pImage = fDecodeAs<CImageGif>(fWriteGif(Spec));
    ASSERT_EQ(gImageError, IMGERR_None);
    // Transparency is only reported: the pixels of index 3 are still expected in their table
    // colour, with alpha 0.
    EXPECT_EQ(pImage->mnTransparentIndex, 3);
    fExpectGifPixels(*pImage, Spec, Spec.mGlobalTable, "extensions");
    EXPECT_EQ(std::vector<uint8_t>(pImage->mpPalette, pImage->mpPalette + 16 * 3), Spec.mGlobalTable);
}

TEST_F(ImageGifTest, LocalTableReplacesTheGlobalOne)
{
    SGifWriteSpec Spec = fGifSpec(5, 4, 2);
    Spec.mnLocalBits = 3;
    Spec.mLocalTable = fPalettePattern(8);
    for (uint8_t& c : Spec.mLocalTable)
        c = static_cast<uint8_t>(c ^ 0x5A);
    // These indices may reach 7, beyond the four colours of the global table.
    Spec.mIndices = fIndexPattern(5, 4, 8);
    TImagePtr pImage = fDecodeAs<CImageGif>(fWriteGif(Spec));
    ASSERT_EQ(gImageError, IMGERR_None);
    fExpectGifPixels(*pImage, Spec, Spec.mLocalTable, "local table");
}

TEST_F(ImageGifTest, NoColourTableGivesBlackPixelsAndAFullPalette)
{
    SGifWriteSpec Spec = fGifSpec(4, 3, 2);
    Spec.mGlobalTable.clear();
    TImagePtr pImage = fDecodeAs<CImageGif>(fWriteGif(Spec));
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(fAllIndices(*pImage), Spec.mIndices);
    EXPECT_EQ(fAllRGBA(*pImage), std::vector<uint32_t>(12, 0));
    // Readers of the palette may take 256 entries.
    EXPECT_EQ(std::vector<uint8_t>(pImage->mpPalette, pImage->mpPalette + 768), std::vector<uint8_t>(768, 0));
}

// A GIF of the given codes (minimum code size 2, a 2-bit screen).
TImageBytes fGifOfCodes(int nWidth, int nHeight, const std::vector<SGifCode>& Codes, int nScreenBits = 2)
{
    SGifWriteSpec Spec = fGifSpec(nWidth, nHeight, nScreenBits);
    // With minimum code size 2 the roots are 0 to 3, code 4 clears, 5 ends and 6 is the first
    // string made. Codes start 3 bits wide; each SGifCode gives a code and its width.
    Spec.mnMinCodeSize = 2;
    Spec.mRasterOverride = fGifPackCodes(Codes);
    return fWriteGif(Spec);
}

TEST_F(ImageGifTest, EndCodeFirstGivesAnUnfilledImage)
{
    TImagePtr pImage = fDecodeAs<CImageGif>(fGifOfCodes(3, 2, {{5, 3}}));
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(pImage->mnWidth, 3);
    EXPECT_EQ(fAllIndices(*pImage), std::vector<uint8_t>(6, 0));
}

// After the clear, the second 3 makes entry 6 and the 2 makes entry 7. That fills 3 bits, so the
// end code is 4 bits wide. Masked with 1, the roots 3, 3, 2 give 1, 1, 0.
TEST_F(ImageGifTest, RootCodesAboveTheScreenColoursStayRoots)
{
    // A 1-bit screen with minimum code size 2: root code 3 is index 3 & 1.
    TImagePtr pImage = fDecodeAs<CImageGif>(fGifOfCodes(3, 1, {{4, 3}, {3, 3}, {3, 3}, {2, 3}, {5, 4}}, 1));
    ASSERT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(fAllIndices(*pImage), (std::vector<uint8_t>{1, 1, 0}));
}

// A uniform image encodes as strings of 1, 2, 3, ... pixels: 1027 x 513
// pixels end with a string of 1026, 1028 x 514 need one of 1027.
TEST_F(ImageGifTest, CodeStringsUpTo1026PixelsDecode)
{
    struct SLongCase
    {
        int mnWidth;
        int mnHeight;
        int mnError;
    };
    // 1 + 2 + ... + 1026 is 526851, exactly 1027 * 513. The second image has 1541 pixels more,
    // enough to call for the string of 1027.
    for (const SLongCase& Case : {SLongCase{1027, 513, IMGERR_None}, SLongCase{1028, 514, IMGERR_Format}})
    {
        SGifWriteSpec Spec = fGifSpec(Case.mnWidth, Case.mnHeight, 2);
        Spec.mIndices.assign(Spec.mIndices.size(), 2);
        TImagePtr pImage = fDecodeAs<CImageGif>(fWriteGif(Spec));
        EXPECT_EQ(gImageError, Case.mnError) << Case.mnWidth;
        if (gImageError == IMGERR_None)
        {
            EXPECT_EQ(fAllIndices(*pImage), Spec.mIndices);
        }
    }
}

struct SGifDamage
{
    const char* mszName;
    void (*mpfDamage)(TImageBytes& Bytes);
};

// Offsets in the sample below: header 13, global table 16 * 3, a comment
// extension of 5 bytes, the image descriptor of 10, then the minimum code
// size and the raster's one sub-block.
constexpr size_t kSampleBlocks = 13 + 48;
// This is 61 + 15 = 76, and the sub-block length of the raster follows it. The offsets hold only
// while fSampleGif keeps its 4-bit table and one-letter comment.
constexpr size_t kSampleMinCodeSize = kSampleBlocks + 5 + 10;

// The extension's introducer, label and sub-block length lie at kSampleBlocks, + 1 and + 2.
// Cutting to 30 bytes ends inside the table, which covers 13 to 60.
const SGifDamage kGifDamages[] = {
    {"signature GIF88a", [](TImageBytes& b) { b[4] = '8'; }},
    {"non-zero aspect byte", [](TImageBytes& b) { b[GIFW_ASPECT] = 49; }},
    {"block that is no extension", [](TImageBytes& b) { b[kSampleBlocks] = 0x3B; }},
    {"unknown extension label", [](TImageBytes& b) { b[kSampleBlocks + 1] = 0x02; }},
    {"extension label 0", [](TImageBytes& b) { b[kSampleBlocks + 1] = 0x00; }},
    {"sub-block past the end", [](TImageBytes& b) { b[kSampleBlocks + 2] = 200; }},
    {"global table past the end", [](TImageBytes& b) { b.resize(30); }},
    {"shorter than the screen descriptor", [](TImageBytes& b) { b.resize(12); }},
    {"minimum code size 12", [](TImageBytes& b) { b[kSampleMinCodeSize] = 12; }},
    {"raster sub-block past the end", [](TImageBytes& b) { b[kSampleMinCodeSize + 1] = 255; }},
};

TImageBytes fSampleGif()
{
    SGifWriteSpec Spec = fGifSpec(8, 6, 4);
    Spec.mComments = {"c"};
    return fWriteGif(Spec);
}

TEST_F(ImageGifTest, DamagedFilesAreRejected)
{
    for (const SGifDamage& Damage : kGifDamages)
    {
        TImageBytes Bytes = fSampleGif();
        Damage.mpfDamage(Bytes);
        TImagePtr pImage = fDecodeAs<CImageGif>(TImageBytes(Bytes));
        EXPECT_EQ(gImageError, IMGERR_Format) << Damage.mszName;
    }
}

TEST_F(ImageGifTest, EveryTruncationIsRejected)
{
    const TImageBytes Bytes = fSampleGif();
    // The trailer byte is not read.
    for (size_t n = 0; n + 1 < Bytes.size(); ++n)
    {
        TImagePtr pImage = fDecodeAs<CImageGif>(TImageBytes(Bytes.begin(), Bytes.begin() + n));
        EXPECT_EQ(gImageError, IMGERR_Format) << "cut at " << n;
    }
}

// A code stream of random codes that are each in the table when read (or
// the next code to be made), with clear codes now and then, packed as the
// decoder reads them; and the indices it stands for, from a table of whole
// strings: a code's string, the first index of the next string appended.
struct SRandomStream
{
    TImageBytes mRaster;
    std::vector<uint8_t> mIndices;
};

// Plays encoder and decoder at once: draws a code, writes it, works out its string, then grows the
// table as a decoder would. For nMinCodeSize 4, clear is 16, end is 17 and the first made string
// is 18.
SRandomStream fRandomStream(uint32_t nSeed, int nMinCodeSize, int nCodes)
{
    // The low bits of such a generator repeat quickly, so the lowest eight are dropped. The same
    // seed gives the same stream, so a failure can be repeated.
    auto fNext = [&nSeed](uint32_t nRange) {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 8) % nRange;
    };
    const uint32_t nClear = 1u << nMinCodeSize;
    SRandomStream Out;
    std::vector<std::vector<uint8_t>> Table;
    int nCodeSize = 0;
    bool bHaveOld = false;
    std::vector<uint8_t> Old;
    uint64_t nBits = 0;
    int nBitCount = 0;
    // Packs from the low bit up, at the code size in force at the call. At most 7 bits are left
    // over between calls.
    auto fPutCode = [&](uint32_t nCode) {
        nBits |= static_cast<uint64_t>(nCode) << nBitCount;
        nBitCount += nCodeSize;
        for (; nBitCount >= 8; nBitCount -= 8, nBits >>= 8)
            Out.mRaster.push_back(static_cast<uint8_t>(nBits));
    };
    // The two empty slots stand for the clear and end codes, so that a table index equals its
    // code.
    auto fClear = [&] {
        Table.assign(nClear + 2, {});
        for (uint32_t i = 0; i < nClear; ++i)
            Table[i] = {static_cast<uint8_t>(i)};
        nCodeSize = nMinCodeSize + 1;
        bHaveOld = false;
    };
    // The reset comes first here because nCodeSize is 0 until then.
    fClear();
    fPutCode(nClear);
    for (int i = 0; i < nCodes; ++i)
    {
        // About one step in 40 clears, never directly after another clear. The code is written
        // before the reset because it is read at the old width.
        if (bHaveOld && fNext(40) == 0)
        {
            fPutCode(nClear);
            fClear();
            continue;
        }
        // The range goes one past the table, to the entry this step is about to make. After a
        // clear there is no old string to build it from, so only roots are drawn.
        uint32_t nCode = fNext(bHaveOld ? static_cast<uint32_t>(Table.size()) + 1 : nClear);
        // Clear and end codes have no string, so a root replaces them.
        if (nCode == nClear || nCode == nClear + 1)
            nCode = fNext(nClear);
        // With a full table the draw can give 4096, which does not fit 12 bits.
        if (nCode >= 4096)
            nCode = 4095;
        fPutCode(nCode);
        std::vector<uint8_t> String;
        if (!bHaveOld || nCode < Table.size())
            String = Table[nCode];
        else
        {
            // The code being made stands for the old string plus that string's first index: {3, 5}
            // becomes {3, 5, 3}.
            String = Old;
            String.push_back(Old[0]);
        }
        // The first code after a clear adds nothing, and a full table stays unchanged until the
        // next clear.
        if (bHaveOld && Table.size() < 4096)
        {
            std::vector<uint8_t> Entry = Old;
            Entry.push_back(String[0]);
            Table.push_back(Entry);
            // The next code may equal the table size, so the width grows as soon as the table
            // fills it: at 32 entries, 5 bits are too few.
            if (Table.size() == (1u << nCodeSize) && nCodeSize < 12)
                ++nCodeSize;
        }
        Out.mIndices.insert(Out.mIndices.end(), String.begin(), String.end());
        Old = String;
        bHaveOld = true;
    }
    fPutCode(nClear + 1);
    // Writes the last partial byte, without which the top bits of the end code could be lost.
    if (nBitCount > 0)
        Out.mRaster.push_back(static_cast<uint8_t>(nBits));
    return Out;
}

TEST_F(ImageGifTest, RandomCodeStreamsDecodeToTheirStrings)
{
    for (uint32_t nSeed = 1; nSeed <= 60; ++nSeed)
    {
        const int nBits = nSeed % 2 ? 4 : 8;
        const int nWidth = 16;
        const int nHeight = 12 + static_cast<int>(nSeed % 5) * 8;
        const SRandomStream Stream = fRandomStream(nSeed, nBits, 100 + static_cast<int>(nSeed) * 7);
        SGifWriteSpec Spec = fGifSpec(nWidth, nHeight, nBits);
        Spec.mRasterOverride = Stream.mRaster;
        // Pixels past the stream's end stay 0, indices past the image are dropped.
        Spec.mIndices = Stream.mIndices;
        Spec.mIndices.resize(static_cast<size_t>(nWidth) * nHeight, 0);
        TImagePtr pImage = fDecodeAs<CImageGif>(fWriteGif(Spec));
        ASSERT_EQ(gImageError, IMGERR_None) << "seed " << nSeed;
        ASSERT_EQ(fAllIndices(*pImage), Spec.mIndices) << "seed " << nSeed;
        std::vector<uint32_t> Expected = fTablePixels(Spec.mIndices, Spec.mGlobalTable);
        // Unreached pixels keep RGBA 0 instead of the table's colour 0. For a stream longer than
        // the image this loop does nothing.
        for (size_t i = Stream.mIndices.size(); i < Expected.size(); ++i)
            Expected[i] = 0;
        EXPECT_EQ(fAllRGBA(*pImage), Expected) << "seed " << nSeed;
    }
}

// Noise as the code stream: whatever it decodes to, no access strays
// (ASan), and every pixel reached shows the table colour of its index.
TEST_F(ImageGifTest, RandomCodeStreamsDecodeWithoutStrayAccess)
{
    int nDecoded = 0;
    for (uint32_t nSeed = 1; nSeed <= 200; ++nSeed)
    {
        SGifWriteSpec Spec = fGifSpec(16, 16, 8);
        // Unreached pixels have index 0 and RGBA 0. With colour 0 black, one comparison covers
        // them and the reached ones.
        Spec.mGlobalTable[0] = Spec.mGlobalTable[1] = Spec.mGlobalTable[2] = 0;
        Spec.mRasterOverride = fNoiseBytes(64 + nSeed * 3, nSeed);
        TImagePtr pImage = fDecodeAs<CImageGif>(fWriteGif(Spec));
        if (gImageError != IMGERR_None)
        {
            EXPECT_EQ(gImageError, IMGERR_Format) << "seed " << nSeed;
            continue;
        }
        ++nDecoded;
        EXPECT_EQ(fAllRGBA(*pImage), fTablePixels(fAllIndices(*pImage), Spec.mGlobalTable)) << "seed " << nSeed;
    }
    // Without this the test would pass even if every stream were rejected and no pixel compared.
    EXPECT_GT(nDecoded, 0);
}
}  // namespace
