/*
 * Checks txImgResample on tiny images of four-byte pixels, against literal words or results
 * computed again in the test. Channels are mixed independently and alike, so the byte order of a
 * word does not affect the comparisons. The tests with non-empty sizes go through fResample, which
 * derives the source height from the word count.
 */
#include "Core/ImageResample.h"
#include "tests/core/ImageTestFixture.h"

namespace
{
class ImageResampleTest : public CImageTest
{
protected:
    void TearDown() override
    {
        // One test lowers this global limit, so it is put back here for whichever test runs next.
        gMaxTextureSize = 256;
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        CImageTest::TearDown();
    }
};

// Words 0xAARRGGBB.
std::vector<uint32_t> fResample(const std::vector<uint32_t>& Src, int nSrcWidth, int nDstWidth, int nDstHeight)
{
    // The fill pattern makes a destination pixel that was never written show up in the comparison.
    std::vector<uint32_t> Dst(static_cast<size_t>(nDstWidth) * nDstHeight, 0xCDCDCDCD);
    txImgResample(reinterpret_cast<uint8_t*>(Dst.data()), nDstWidth, nDstHeight,
                  reinterpret_cast<const uint8_t*>(Src.data()), nSrcWidth,
                  static_cast<int>(Src.size()) / nSrcWidth);
    return Dst;
}

// Per channel f(a, b, c) of three words.
uint32_t fPerChannel(uint32_t a, uint32_t b, uint32_t c, uint32_t (*pfMix)(uint32_t, uint32_t, uint32_t))
{
    // Results are not masked after pfMix, so it must return at most 255 or it would spill into the
    // next channel.
    uint32_t nOut = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
        nOut |= pfMix(a >> nShift & 255, b >> nShift & 255, c >> nShift & 255) << nShift;
    return nOut;
}

TEST_F(ImageResampleTest, SameSizeCopies)
{
    const std::vector<uint32_t> Src = {0x01020304, 0xFF00FF00, 0x80808080, 0x7F6E5D4C, 0, 0xFFFFFFFF};
    EXPECT_EQ(fResample(Src, 3, 3, 2), Src);
}

TEST_F(ImageResampleTest, DoublingOnePixelGivesFourCopies)
{
    EXPECT_EQ(fResample({0x80C0E0F0}, 1, 2, 2), std::vector<uint32_t>(4, 0x80C0E0F0));
}

TEST_F(ImageResampleTest, HalvingAveragesTheRowAverages)
{
    const std::vector<uint32_t> Src = {0x01FF0A03, 0x02000B04, 0x03FF0C05, 0x04FE0D07};
    // Rows first, each truncated, then the two row values.
    uint32_t nWanted = 0;
    // The order of truncation shows at shift 16: (255 + 0) / 2 = 127 and (255 + 254) / 2 = 254
    // give 190, while 764 / 4 in one step would give 191.
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        const uint32_t nTop = ((Src[0] >> nShift & 255) + (Src[1] >> nShift & 255)) / 2;
        const uint32_t nBottom = ((Src[2] >> nShift & 255) + (Src[3] >> nShift & 255)) / 2;
        nWanted |= (nTop + nBottom) / 2 << nShift;
    }
    EXPECT_EQ(fResample(Src, 2, 1, 1), std::vector<uint32_t>{nWanted});
}

TEST_F(ImageResampleTest, ThreeToTwoWeighsTwoToOne)
{
    const uint32_t p0 = 0xFF102030, p1 = 0x00FF8001, p2 = 0x7F0000FE;
    // Each output pixel spans 1.5 source pixels, one whole and half of the middle one, hence 2:1.
    // In the lowest channel 48, 1, 254 become 97 / 3 = 32 and 509 / 3 = 169.
    const auto fLeft = [](uint32_t a, uint32_t b, uint32_t) { return (2 * a + b) / 3; };
    const auto fRight = [](uint32_t, uint32_t b, uint32_t c) { return (b + 2 * c) / 3; };
    const std::vector<uint32_t> Wanted = {fPerChannel(p0, p1, p2, fLeft), fPerChannel(p0, p1, p2, fRight)};
    EXPECT_EQ(fResample({p0, p1, p2}, 3, 2, 1), Wanted);
    // The same down a column.
    EXPECT_EQ(fResample({p0, p1, p2}, 1, 1, 2), Wanted);
}

TEST_F(ImageResampleTest, DestinationWiderThanTheMaximumTextureSize)
{
    gMaxTextureSize = 4;
    const std::vector<uint32_t> Src = {0x11223344, 0x55667788};
    const std::vector<uint32_t> Dst = fResample(Src, 2, 8, 1);
    EXPECT_EQ(std::vector<uint32_t>(Dst.begin(), Dst.begin() + 4), std::vector<uint32_t>(4, Src[0]));
    EXPECT_EQ(std::vector<uint32_t>(Dst.begin() + 4, Dst.end()), std::vector<uint32_t>(4, Src[1]));
}

TEST_F(ImageResampleTest, EmptySizesWriteNothing)
{
    const std::vector<uint32_t> Src = {0x11223344};
    // Called directly, because fResample would return an empty vector for width 0 and leave no
    // word to check.
    std::vector<uint32_t> Dst(1, 0xCDCDCDCD);
    txImgResample(reinterpret_cast<uint8_t*>(Dst.data()), 0, 1, reinterpret_cast<const uint8_t*>(Src.data()), 1, 1);
    txImgResample(reinterpret_cast<uint8_t*>(Dst.data()), 1, 1, reinterpret_cast<const uint8_t*>(Src.data()), 1, 0);
    EXPECT_EQ(Dst[0], 0xCDCDCDCDu);
}
}  // namespace
