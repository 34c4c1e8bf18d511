#include <cstdlib>
#include <cstring>

#include "tests/core/ImageTestFixture.h"
#include "tools/images/JpegWriter.h"

namespace
{
class ImageJpegTest : public CImageTest
{
};

constexpr int kJpegTolerance = 12;

// A smooth picture: JPEG keeps it within a small tolerance.
SJpegWriteSpec fJpegSpec(int nComponents)
{
    SJpegWriteSpec Spec;
    Spec.mnWidth = 24;
    Spec.mnHeight = 16;
    Spec.mnComponents = nComponents;
    for (int y = 0; y < Spec.mnHeight; ++y)
        for (int x = 0; x < Spec.mnWidth; ++x)
            for (int c = 0; c < nComponents; ++c)
                Spec.mSamples.push_back(static_cast<uint8_t>(20 + x * 4 + y * 3 + c * 40));
    return Spec;
}

TEST_F(ImageJpegTest, ColourAndGreyImagesDecodeWithinTolerance)
{
    for (int nComponents : {3, 1})
    {
        const SJpegWriteSpec Spec = fJpegSpec(nComponents);
        TImagePtr pImage = fDecodeAs<CImageJpeg>(fWriteJpeg(Spec));
        ASSERT_EQ(gImageError, IMGERR_None) << nComponents;
        EXPECT_EQ(pImage->mnFormat, IMGFMT_Jpeg);
        EXPECT_EQ(pImage->mnSrcBitsPerPixel, 24);
        ASSERT_EQ(pImage->mnWidth, Spec.mnWidth);
        ASSERT_EQ(pImage->mnHeight, Spec.mnHeight);
        int nWorst = 0;
        for (int i = 0; i < Spec.mnWidth * Spec.mnHeight; ++i)
        {
            const uint8_t* pPixel = pImage->mpRGBA + i * 4;
            for (int c = 0; c < 3; ++c)
            {
                const int nWanted = Spec.mSamples[i * nComponents + (nComponents == 1 ? 0 : c)];
                nWorst = std::max(nWorst, std::abs(pPixel[c] - nWanted));
            }
            if (nComponents == 1)
            {
                EXPECT_TRUE(pPixel[0] == pPixel[1] && pPixel[1] == pPixel[2]) << i;
            }
            EXPECT_EQ(pPixel[3], 255) << i;
        }
        EXPECT_LE(nWorst, kJpegTolerance) << nComponents;
    }
}

size_t fFindMarker(const TImageBytes& Bytes, uint8_t nMarker)
{
    for (size_t i = 0; i + 1 < Bytes.size(); ++i)
        if (Bytes[i] == 0xFF && Bytes[i + 1] == nMarker)
            return i;
    return Bytes.size();
}

struct SJpegDamage
{
    const char* mszName;
    void (*mpfDamage)(TImageBytes& Bytes);
};

const SJpegDamage kJpegDamages[] = {
    {"not a JPEG", [](TImageBytes& b) { b.assign({'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}); }},
    {"empty", [](TImageBytes& b) { b.clear(); }},
    {"cut before the frame header", [](TImageBytes& b) { b.resize(fFindMarker(b, 0xC0)); }},
    {"height 0", [](TImageBytes& b) {
         const size_t n = fFindMarker(b, 0xC0);
         b[n + 5] = 0;
         b[n + 6] = 0;
     }},
    {"12-bit samples", [](TImageBytes& b) { b[fFindMarker(b, 0xC0) + 4] = 12; }},
    {"no start of image", [](TImageBytes& b) { b[1] = 0xD9; }},
};

TEST_F(ImageJpegTest, DataTheLibraryRejectsGivesFormatError)
{
    for (const SJpegDamage& Damage : kJpegDamages)
    {
        TImageBytes Bytes = fWriteJpeg(fJpegSpec(3));
        Damage.mpfDamage(Bytes);
        TImagePtr pImage = fDecodeAs<CImageJpeg>(TImageBytes(Bytes));
        EXPECT_EQ(gImageError, IMGERR_Format) << Damage.mszName;
        // Tried as TGA after that, which rejects it too.
        EXPECT_EQ(fLoadBytes(Bytes), nullptr) << Damage.mszName;
    }
}

TEST_F(ImageJpegTest, FourComponentImagesAreRejected)
{
    SJpegWriteSpec Spec = fJpegSpec(4);
    const TImageBytes Bytes = fWriteJpeg(Spec);
    ASSERT_FALSE(Bytes.empty());
    TImagePtr pImage = fDecodeAs<CImageJpeg>(Bytes);
    EXPECT_EQ(gImageError, IMGERR_Format);
}

TEST_F(ImageJpegTest, DataEndingInsideTheScanDecodesWithAnEndMarkerSupplied)
{
    const TImageBytes Bytes = fWriteJpeg(fJpegSpec(3));
    const size_t nScan = fFindMarker(Bytes, 0xDA);
    ASSERT_LT(nScan, Bytes.size());
    for (size_t n = nScan + 20; n < Bytes.size(); n += 7)
    {
        TImagePtr pImage = fDecodeAs<CImageJpeg>(TImageBytes(Bytes.begin(), Bytes.begin() + n));
        EXPECT_EQ(gImageError, IMGERR_None) << "cut at " << n;
    }
}

// Where the entropy-coded data of the first scan starts: marker segments
// walked from the start of image, each 0xFF, its code and a big-endian
// length that counts itself.
size_t fScanDataStart(const TImageBytes& Bytes)
{
    size_t n = 2;
    while (n + 4 <= Bytes.size() && Bytes[n] == 0xFF)
    {
        const size_t nEnd = n + 2 + (Bytes[n + 2] << 8 | Bytes[n + 3]);
        if (Bytes[n + 1] == 0xDA)
            return nEnd;
        n = nEnd;
    }
    return Bytes.size();
}

// Data that ends before the scan has no image; data that ends inside it
// decodes whole with the end of image supplied, and without only its end
// marker gives the very pixels of the whole file. The last three bytes of
// the scan header (spectral selection and approximation) are not needed by
// a sequential decode: the supplied end marker stands in for them.
TEST_F(ImageJpegTest, EveryTruncationDecodesOrIsRejected)
{
    for (int nComponents : {3, 1})
    {
        SCOPED_TRACE(nComponents);
        const SJpegWriteSpec Spec = fJpegSpec(nComponents);
        const TImageBytes Bytes = fWriteJpeg(Spec);
        const size_t nScanData = fScanDataStart(Bytes);
        ASSERT_LT(nScanData, Bytes.size());
        ASSERT_EQ(Bytes[Bytes.size() - 2], 0xFF);
        ASSERT_EQ(Bytes[Bytes.size() - 1], 0xD9);
        TImagePtr pWhole = fDecodeAs<CImageJpeg>(Bytes);
        ASSERT_EQ(gImageError, IMGERR_None);
        const std::vector<uint32_t> Whole = fAllRGBA(*pWhole);
        for (size_t n = 0; n < Bytes.size(); ++n)
        {
            TImagePtr pImage = fDecodeAs<CImageJpeg>(TImageBytes(Bytes.begin(), Bytes.begin() + n));
            if (n < nScanData - 3)
            {
                EXPECT_EQ(gImageError, IMGERR_Format) << "cut at " << n;
                continue;
            }
            ASSERT_EQ(gImageError, IMGERR_None) << "cut at " << n;
            EXPECT_EQ(pImage->mnWidth, Spec.mnWidth) << "cut at " << n;
            EXPECT_EQ(pImage->mnHeight, Spec.mnHeight) << "cut at " << n;
            if (n >= Bytes.size() - 2)
            {
                EXPECT_EQ(fAllRGBA(*pImage), Whole) << "cut at " << n;
            }
        }
    }
}
}  // namespace
