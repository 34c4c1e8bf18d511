// Files whose headers declare more pixels than their data can hold are
// refused before the image is allocated; files that can hold their size
// still decode.
#include <functional>
#include <string>

#include "tests/core/ImageTestFixture.h"
#include "tools/images/OversizedImages.h"
#include "tools/images/PngWriter.h"

namespace
{
class ImageSizeBoundTest : public CImageTest
{
};

// No decode of a small file may ask the allocator for this much.
constexpr int kSmallRequest = 1 << 20;

struct SOversizedCase
{
    std::string mName;
    TImageBytes mBytes;
    std::function<TImagePtr(const TImageBytes&)> mfDecode;
    int mnError;
};

std::vector<SOversizedCase> fOversizedCases()
{
    std::vector<SOversizedCase> Cases;
    for (int nSide : {8192, 20000})
    {
        const std::string Side = " " + std::to_string(nSide);
        for (int nBits : {0, 4, 12})
            Cases.push_back({"tga pixel size " + std::to_string(nBits) + Side, fOversizedTga(nSide, nSide, nBits),
                             fDecodeAs<CImageTga>, IMGERR_Format});
        Cases.push_back({"gif" + Side, fOversizedGif(nSide, nSide), fDecodeAs<CImageGif>, IMGERR_Format});
        Cases.push_back({"png rgba" + Side, fOversizedPng(nSide, nSide, PNGW_RGBA, 8), fDecodeAs<CImagePng>,
                         IMGERR_OutOfMemory});
        Cases.push_back({"png 1-bit grey" + Side, fOversizedPng(nSide, nSide, PNGW_GREY, 1), fDecodeAs<CImagePng>,
                         IMGERR_OutOfMemory});
        Cases.push_back({"jpeg baseline" + Side, fOversizedJpeg(nSide, nSide, false), fDecodeAs<CImageJpeg>,
                         IMGERR_Format});
        Cases.push_back({"jpeg progressive" + Side, fOversizedJpeg(nSide, nSide, true), fDecodeAs<CImageJpeg>,
                         IMGERR_Format});
    }
    return Cases;
}
}  // namespace

TEST_F(ImageSizeBoundTest, SmallFilesDeclaringHugeImagesAreRefusedBeforeAllocating)
{
    for (const SOversizedCase& Case : fOversizedCases())
    {
        SCOPED_TRACE(Case.mName + " (" + std::to_string(Case.mBytes.size()) + " bytes)");
        ASSERT_LT(Case.mBytes.size(), 300u);
        mfMemory().mfResetLargestRequest();
        TImagePtr pImage = Case.mfDecode(Case.mBytes);
        EXPECT_EQ(gImageError, Case.mnError);
        EXPECT_EQ(pImage->mpRGBA, nullptr);
        EXPECT_LT(mfMemory().mfLargestRequest(), kSmallRequest);
        pImage.reset();
        mfMemory().mfResetLargestRequest();
        EXPECT_EQ(fLoadBytes(Case.mBytes), nullptr);
        EXPECT_LT(mfMemory().mfLargestRequest(), kSmallRequest);
    }
}

// The same headers with a size their data can fill decode.
TEST_F(ImageSizeBoundTest, TheSameFilesAtASizeTheirDataCanHoldDecode)
{
    struct SCase
    {
        const char* mszName;
        TImageBytes mBytes;
        std::function<TImagePtr(const TImageBytes&)> mfDecode;
    };
    const SCase kCases[] = {
        // 8 one-byte pixels; 2 codes of 3 bits, each up to 4096 pixels; 4 blocks
        // of 2 bits in the coded byte, 8 of 1 bit progressive.
        {"tga 8-bit pixels", fOversizedTga(4, 2, 8), fDecodeAs<CImageTga>},
        {"gif", fOversizedGif(90, 91), fDecodeAs<CImageGif>},
        {"jpeg baseline", fOversizedJpeg(32, 8, false), fDecodeAs<CImageJpeg>},
        {"jpeg progressive", fOversizedJpeg(32, 16, true), fDecodeAs<CImageJpeg>},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        TImagePtr pImage = Case.mfDecode(Case.mBytes);
        EXPECT_EQ(gImageError, IMGERR_None);
        EXPECT_NE(pImage->mpRGBA, nullptr);
    }
    // 1024 x 1024 RGBA zeros deflate to about a thousandth of their size.
    SPngWriteSpec Spec;
    Spec.mnWidth = Spec.mnHeight = 1024;
    Spec.mSamples.assign(1024 * 1024 * 4, 0);
    const TImageBytes Png = fWritePng(Spec);
    ASSERT_LT(Png.size(), 1024u * 1024 * 4 / 500);
    TImagePtr pImage = fDecodeAs<CImagePng>(Png);
    EXPECT_EQ(gImageError, IMGERR_None);
    EXPECT_EQ(pImage->mnWidth, 1024);
}

// Arithmetic coding spends a fraction of a bit on a block of an even image,
// so small files hold large images. They decode while the RGBA image and,
// for a progressive one, its coefficients (two bytes a pixel here) fit the
// decoder's budget, and are refused before the library allocates otherwise.
TEST_F(ImageSizeBoundTest, ArithmeticCodedImagesDecodeWithinTheMemoryBudget)
{
    struct SCase
    {
        const char* mszName;
        int mnWidth, mnHeight;
        bool mbProgressive;
        bool mbDecodes;
    };
    const SCase kCases[] = {
        {"sequential 2048", 2048, 2048, false, true},
        {"progressive 2048", 2048, 2048, true, true},
        {"progressive 10000, over with its coefficients", 10000, 10000, true, false},
        {"sequential 12000, over with its pixels", 12000, 12000, false, false},
        // 4.5 GB of coefficients: 245 MB once wrapped to 32 bits.
        {"progressive 60000 x 37936", 60000, 37936, true, false},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        const TImageBytes Bytes = fArithmeticJpeg(Case.mnWidth, Case.mnHeight, Case.mbProgressive);
        ASSERT_EQ(Bytes.size(), 112u);
        mfMemory().mfResetLargestRequest();
        TImagePtr pImage = fDecodeAs<CImageJpeg>(Bytes);
        if (Case.mbDecodes)
        {
            EXPECT_EQ(gImageError, IMGERR_None);
            EXPECT_NE(pImage->mpRGBA, nullptr);
            EXPECT_EQ(pImage->mnHeight, Case.mnHeight);
        }
        else
        {
            EXPECT_EQ(gImageError, IMGERR_Format);
            EXPECT_EQ(pImage->mpRGBA, nullptr);
            EXPECT_LT(mfMemory().mfLargestRequest(), kSmallRequest);
        }
    }
}
