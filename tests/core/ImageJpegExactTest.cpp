// The JPEG decoder against the library's own plain decode of the same file,
// row by row: every pixel the same (grey repeated into red, green and blue),
// alpha 255, for sizes that end inside a batch of rows.
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "tests/core/ImageTestFixture.h"
#include "tools/images/JpegWriter.h"

namespace
{
class ImageJpegExactTest : public CImageTest
{
};

// Returns the rows packed without padding and stores the number of components per pixel. The
// standard error handler ends the process on a fatal error, so this is only for files known to be
// valid.
std::vector<uint8_t> fLibraryDecode(const TImageBytes& File, int* pComponents)
{
    jpeg_decompress_struct Info;
    jpeg_error_mgr Error;
    Info.err = jpeg_std_error(&Error);
    jpeg_create_decompress(&Info);
    // The library reads from File's own memory, so File must stay alive and unchanged until the
    // decode is finished.
    jpeg_mem_src(&Info, File.data(), static_cast<unsigned long>(File.size()));
    jpeg_read_header(&Info, TRUE);
    jpeg_start_decompress(&Info);
    *pComponents = Info.output_components;
    const size_t nStride = static_cast<size_t>(Info.output_width) * Info.output_components;
    std::vector<uint8_t> Pixels(nStride * Info.output_height);
    while (Info.output_scanline < Info.output_height)
    {
        // output_scanline moves on with each row read, so the row address is worked out anew every
        // time. Row 2 of a 29-pixel RGB image starts at 2 * 87 = 174.
        JSAMPROW pRow = Pixels.data() + Info.output_scanline * nStride;
        jpeg_read_scanlines(&Info, &pRow, 1);
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return Pixels;
}
}  // namespace

TEST_F(ImageJpegExactTest, PixelsAreTheLibrarysOwnDecode)
{
    for (int nComponents : {1, 3})
        for (int nHeight : {1, 15, 16, 17, 37})
        {
            SCOPED_TRACE(testing::Message() << nComponents << " components, height " << nHeight);
            SJpegWriteSpec Spec;
            Spec.mnWidth = 29;
            Spec.mnHeight = nHeight;
            Spec.mnComponents = nComponents;
            Spec.mnQuality = 70;
            for (int i = 0; i < Spec.mnWidth * nHeight * nComponents; ++i)
                Spec.mSamples.push_back(static_cast<uint8_t>((i * 37) ^ (i >> 3)));
            const TImageBytes File = fWriteJpeg(Spec);
            int nOut = 0;
            const std::vector<uint8_t> Expected = fLibraryDecode(File, &nOut);
            // The comparison below steps through Expected by nComponents, so a different count
            // would pair the wrong samples.
            ASSERT_EQ(nOut, nComponents);

            TImagePtr pImage = fLoadBytes(File);
            ASSERT_NE(pImage, nullptr);
            ASSERT_EQ(pImage->mnWidth, Spec.mnWidth);
            ASSERT_EQ(pImage->mnHeight, nHeight);
            // Mismatches are counted and reported once per image, not once per sample. A grey file
            // has one sample per pixel, which all three colour channels must equal.
            int nWrong = 0;
            for (int i = 0; i < Spec.mnWidth * nHeight; ++i)
            {
                const uint8_t* pPixel = pImage->mpRGBA + 4 * i;
                for (int c = 0; c < 3; ++c)
                    nWrong += pPixel[c] != Expected[i * nComponents + (nComponents == 1 ? 0 : c)];
                nWrong += pPixel[3] != 255;
            }
            EXPECT_EQ(nWrong, 0);
        }
}
