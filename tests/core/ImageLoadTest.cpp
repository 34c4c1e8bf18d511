/*
 * Checks that the general loader finds the right decoder from the bytes alone, for data in memory
 * and for files on disk. A table pairs each format with a function that writes a small image of
 * it, and the tests run through that table. Other tests cover input that no decoder accepts and
 * decoder objects that cannot be allocated; one of them picks its sample by position, so the order
 * of the table matters.
 */
#include <string>

#include "tests/core/ImageTestFixture.h"
#include "tools/images/GifWriter.h"
#include "tools/images/JpegWriter.h"
#include "tools/images/PcxWriter.h"
#include "tools/images/PngWriter.h"
#include "tools/images/TgaWriter.h"
#include "tools/packs/PackFolder.h"

namespace
{
class ImageLoadTest : public CImageTest
{
};

struct SFormatSample
{
    const char* mszFile;
    int mnFormat;
    TImageBytes (*mpfWrite)();
};

// One 4 x 2 image per format.
const SFormatSample kFormatSamples[] = {
    {"pic.png", IMGFMT_Png,
     [] {
         SPngWriteSpec Spec;
         Spec.mnWidth = 4;
         Spec.mnHeight = 2;
         // Four samples for each of the 8 pixels, 32 bytes in all.
         Spec.mSamples.assign(4 * 2 * 4, 200);
         return fWritePng(Spec);
     }},
    {"pic.gif", IMGFMT_Gif,
     [] {
         SGifWriteSpec Spec;
         Spec.mnWidth = 4;
         Spec.mnHeight = 2;
         Spec.mnColorBits = 2;
         Spec.mIndices = fIndexPattern(4, 2, 4);
         Spec.mGlobalTable = fPalettePattern(4);
         return fWriteGif(Spec);
     }},
    {"pic.pcx", IMGFMT_Pcx,
     [] {
         SPcxWriteSpec Spec;
         Spec.mnWidth = 4;
         Spec.mnHeight = 2;
         Spec.mIndices = fIndexPattern(4, 2, 256);
         Spec.mPalette = fPalettePattern(256);
         return fWritePcx(Spec);
     }},
    {"pic.jpg", IMGFMT_Jpeg,
     [] {
         SJpegWriteSpec Spec;
         Spec.mnWidth = 4;
         Spec.mnHeight = 2;
         Spec.mSamples.assign(4 * 2 * 3, 90);
         return fWriteJpeg(Spec);
     }},
    {"pic.tga", IMGFMT_Tga,
     [] {
         STgaWriteSpec Spec;
         Spec.mnWidth = 4;
         Spec.mnHeight = 2;
         Spec.mPixels.assign(8, 0xFF336699);
         return fWriteTga(Spec);
     }},
};

TEST_F(ImageLoadTest, EachFormatIsFoundByTryingTheDecoders)
{
    for (const SFormatSample& Sample : kFormatSamples)
    {
        TImagePtr pImage = fLoadBytes(Sample.mpfWrite());
        ASSERT_NE(pImage, nullptr) << Sample.mszFile;
        EXPECT_EQ(gImageError, IMGERR_None) << Sample.mszFile;
        EXPECT_EQ(pImage->mnFormat, Sample.mnFormat) << Sample.mszFile;
        EXPECT_EQ(pImage->mnWidth, 4) << Sample.mszFile;
        EXPECT_EQ(pImage->mnHeight, 2) << Sample.mszFile;
    }
}

// Each sample goes through a real file, so reading and decoding are tested together. A missing
// file and an empty one both give null; for the empty one the error is the format error, as for
// unreadable data.
TEST_F(ImageLoadTest, FilesAreReadWhole)
{
    CPackFolder Folder;
    for (const SFormatSample& Sample : kFormatSamples)
    {
        const std::string Path = Folder.mfPath(Sample.mszFile);
        ASSERT_TRUE(fSaveImageBytes(Path, Sample.mpfWrite()));
        TImagePtr pImage(fLoadImageFile(Path.c_str()));
        ASSERT_NE(pImage, nullptr) << Sample.mszFile;
        EXPECT_EQ(pImage->mnFormat, Sample.mnFormat) << Sample.mszFile;
    }
    EXPECT_EQ(fLoadImageFile(Folder.mfPath("missing.tga").c_str()), nullptr);
    ASSERT_TRUE(fSaveImageBytes(Folder.mfPath("empty.tga"), {}));
    EXPECT_EQ(fLoadImageFile(Folder.mfPath("empty.tga").c_str()), nullptr);
    EXPECT_EQ(gImageError, IMGERR_Format);
}

TEST_F(ImageLoadTest, DataNoDecoderTakesGivesNull)
{
    // The sizes include no data at all and both sides of the 18-byte TGA header. The fixed seed
    // keeps the noise the same in each run.
    for (size_t nSize : {0, 1, 17, 18, 500})
    {
        EXPECT_EQ(fLoadBytes(fNoiseBytes(nSize, 3)), nullptr) << nSize;
        EXPECT_EQ(gImageError, IMGERR_Format) << nSize;
    }
}

TEST_F(ImageLoadTest, DecoderObjectsThatCannotBeAllocatedArePassedOver)
{
    // The first four decoder objects fail; the TGA decoder still reads it.
    const TImageBytes Bytes = kFormatSamples[4].mpfWrite();
    // Armed only after the sample is built, so that building it cannot use up any of the failures.
    // Sample 4 must stay the TGA one, since the four decoders tried before it are the ones lost.
    mfMemory().mfFailNext(4);
    TImagePtr pImage = fLoadBytes(Bytes);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->mnFormat, IMGFMT_Tga);
}
}  // namespace
