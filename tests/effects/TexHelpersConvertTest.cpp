// Power-of-two texture sizes, the conversion of decoded images into the
// pixel blocks of custom texture definitions, and of those blocks into texels.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Textures/TexHelpers.h"
#include "tests/effects/TexHelpersTest.h"

namespace
{
// Holds the results of one ImageToMipTex call and owns the pixel block, which goes back to the
// host's memory in the destructor. Copying is deleted because two owners would free the same block
// twice.
struct SBlock
{
    uint8_t* mpData = nullptr;
    int mnSize = -1;
    SMipTex mHeader;
    // The fill pattern, like the size of -1, marks what the conversion did not write: an untouched
    // 32-bit field reads 0xCDCDCDCD.
    SBlock() { memset(&mHeader, 0xCD, sizeof(mHeader)); }
    ~SBlock() { gHost.mMemory->mfFree(mpData); }
    SBlock(const SBlock&) = delete;
    SBlock& operator=(const SBlock&) = delete;
    // Call this once per SBlock: a second call would overwrite mpData and lose the first block.
    void mfConvert(CImageFile* pImage) { mpData = ImageToMipTex(pImage, &mHeader, &mnSize); }
};

class CRoundTextureSizeTest : public CTexHelpersTest {};
class CImageToMipTexTest : public CTexHelpersTest {};

// Zero and negative sizes give 0, and powers of two stay as they are. 65 becomes 128, or 64 when
// the hook asks for rounding down. The largest int gives 2^30 both ways, since 2^31 does not fit
// an int.
TEST_F(CRoundTextureSizeTest, RoundsUpOrDownToAPowerOfTwo)
{
    struct SCase
    {
        int mnSize;
        int mnUp;
        int mnDown;
    };
    const SCase kCases[] = {
        {0, 0, 0},   {-5, 0, 0},    {1, 1, 1},     {2, 2, 2},
        {3, 4, 2},   {64, 64, 64},  {65, 128, 64}, {127, 128, 64},
        {128, 128, 128}, {0x7FFFFFFF, 1 << 30, 1 << 30},
    };
    for (const SCase& Case : kCases)
    {
        fTestBackendHooks().mnRoundDown = 0;
        EXPECT_EQ(RoundTextureSize(Case.mnSize), Case.mnUp) << "size " << Case.mnSize;
        fTestBackendHooks().mnRoundDown = 1;
        EXPECT_EQ(RoundTextureSize(Case.mnSize), Case.mnDown) << "size " << Case.mnSize << " rounded down";
    }
}

// True-colour images give packed pixels, 4 bytes with alpha and 3 without. Indexed ones give the
// palette followed by one index byte per pixel. Only the pixel type and the data offset are
// checked as written here; Width must keep the caller's value.
TEST_F(CImageToMipTexTest, PixelTypeAndBlockFollowTheFormat)
{
    struct SCase
    {
        const char* mszName;
        TImageBytes mBytes;
        int mnType;
    };
    const std::vector<uint32_t> kTgaPixels = {0x10FF0000, 0x8000FF00, 0x000000FF, 0xFF123456};
    const SCase kCases[] = {
        {"32-bit TGA", fTexTga(2, 2, 32, kTgaPixels), MIPTEX_RGBA},
        {"24-bit TGA", fTexTga(2, 2, 24, kTgaPixels), MIPTEX_RGB},
        {"JPEG", fTexJpeg(), MIPTEX_RGB},
        {"PNG with alpha", fTexPng(true), MIPTEX_RGBA},
        {"PNG without alpha", fTexPng(false), MIPTEX_RGB},
        {"PCX", fTexPcx(), MIPTEX_Indexed},
        {"GIF", fTexGif(-1), MIPTEX_Indexed},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        TImagePtr Image = fDecode(Case.mBytes);
        ASSERT_TRUE(Image);
        SBlock Block;
        Block.mfConvert(Image.get());
        ASSERT_NE(Block.mpData, nullptr);
        EXPECT_EQ(Block.mHeader.PixelType, Case.mnType);
        EXPECT_EQ(Block.mHeader.DataOffset, 0);
        EXPECT_EQ(Block.mHeader.Width, int32_t(0xCDCDCDCD)) << "the caller's fields stay";

        const int nPixels = Image->mnWidth * Image->mnHeight;
        std::vector<uint8_t> Expected;
        if (Case.mnType == MIPTEX_Indexed)
        {
            // The global palette is read after the conversion, so it must still hold the colours
            // of this image.
            Expected.assign(&gMipTexPalette[0][0], &gMipTexPalette[0][0] + MIPTEX_PALETTE_SIZE);
            Expected.insert(Expected.end(), Image->mpIndices, Image->mpIndices + nPixels);
        }
        else
        {
            // The decoded image has 4 bytes per pixel whatever the block type, so the source step
            // stays 4 and only the copied length changes: 2 x 2 pixels give 16 bytes as RGBA and
            // 12 as RGB.
            for (int i = 0; i < nPixels; ++i)
                Expected.insert(Expected.end(), Image->mpRGBA + i * 4,
                                Image->mpRGBA + i * 4 + (Case.mnType == MIPTEX_RGBA ? 4 : 3));
        }
        // The size must be right before the next line uses it as the end of the range to read.
        ASSERT_EQ(Block.mnSize, static_cast<int>(Expected.size()));
        EXPECT_EQ(std::vector<uint8_t>(Block.mpData, Block.mpData + Block.mnSize), Expected);
        // The block must come from the host's allocator, because SBlock hands it back there.
        EXPECT_EQ(fTestHost().mfMemory().mfTagOf(Block.mpData), std::string("malloc"));
    }
}

TEST_F(CImageToMipTexTest, AlphaOfA32BitTgaIsKept)
{
    TImagePtr Image = fDecode(fTexTga(2, 1, 32, {0x00FFFFFF, 0x7F000000}));
    ASSERT_TRUE(Image);
    SBlock Block;
    Block.mfConvert(Image.get());
    // Two pixels of 4 bytes; their alphas are bytes 3 and 7, and an alpha of 0 must come through
    // unchanged as well.
    ASSERT_EQ(Block.mnSize, 8);
    EXPECT_EQ(Block.mpData[3], 0x00);
    EXPECT_EQ(Block.mpData[7], 0x7F);
}

// With index 5 transparent, only entry 5 has alpha 0. With -1 no entry matches, so all 256 have
// 255. The image brings 8 colours; entries 8 to 255 must be black and opaque.
TEST_F(CImageToMipTexTest, PaletteGivesAlphaZeroToTheTransparentIndexOnly)
{
    const std::vector<uint8_t> Colors = fTexPalette(8);
    for (int nTransparent : {5, -1})
    {
        SCOPED_TRACE(nTransparent);
        TImagePtr Image = fDecode(fTexGif(nTransparent));
        ASSERT_TRUE(Image);
        SBlock Block;
        Block.mfConvert(Image.get());
        // 1024 palette bytes and 8 index bytes, 1032 in all.
        ASSERT_EQ(Block.mnSize, MIPTEX_PALETTE_SIZE + 8);
        for (int i = 0; i < 256; ++i)
        {
            const uint8_t* pEntry = Block.mpData + i * 4;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(pEntry[c], i < 8 ? Colors[i * 3 + c] : 0) << "entry " << i;
            ASSERT_EQ(pEntry[3], i == nTransparent ? 0 : 255) << "entry " << i;
        }
    }
}

// Each channel is summed and divided with truncation. In the mixed case red is 255 / 4 = 63, green
// (10 + 1) / 4 = 2 and blue 7 / 4 = 1; rounding to nearest would give 64, 3 and 2.
TEST_F(CImageToMipTexTest, AverageColourIsTheIntegerMean)
{
    struct SCase
    {
        const char* mszName;
        std::vector<uint32_t> mPixels;
        int32_t mAverage[3];
    };
    const SCase kCases[] = {
        {"pure red", {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}, {255, 0, 0}},
        {"mixed", {0xFFFF0A00, 0xFF000000, 0xFF000000, 0xFF000107}, {63, 2, 1}},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        TImagePtr Image = fDecode(fTexTga(2, 2, 24, Case.mPixels));
        ASSERT_TRUE(Image);
        SBlock Block;
        Block.mfConvert(Image.get());
        ASSERT_NE(Block.mpData, nullptr);
        EXPECT_EQ(std::vector<int32_t>(Block.mHeader.Average, Block.mHeader.Average + 3),
                  std::vector<int32_t>(Case.mAverage, Case.mAverage + 3));
    }
}

// The mean must be taken over the colours the indices point to, not over the index values.
// Dividing the sum of the 8 palette colours by 8 assumes that each appears equally often among the
// pixels.
TEST_F(CImageToMipTexTest, AverageOfAPaletteImageGoesThroughThePalette)
{
    TImagePtr Image = fDecode(fTexGif(-1));
    ASSERT_TRUE(Image);
    SBlock Block;
    Block.mfConvert(Image.get());
    ASSERT_NE(Block.mpData, nullptr);
    const std::vector<uint8_t> Colors = fTexPalette(8);
    for (int c = 0; c < 3; ++c)
    {
        int nSum = 0;
        for (int i = 0; i < 8; ++i)
            nSum += Colors[i * 3 + c];
        EXPECT_EQ(Block.mHeader.Average[c], nSum / 8) << "channel " << c;
    }
}

TEST_F(CImageToMipTexTest, UnknownFormatGivesNullAtOnce)
{
    TImagePtr Image = fDecode(fTexTga(2, 2, 24, {0, 0, 0, 0}));
    ASSERT_TRUE(Image);
    for (int nFormat : {0, 6})
    {
        // The format is overwritten after a good decode, so the pixels are valid and the format
        // alone causes the refusal.
        Image->mnFormat = nFormat;
        SBlock Block;
        Block.mfConvert(Image.get());
        EXPECT_EQ(Block.mpData, nullptr);
        EXPECT_EQ(Block.mnSize, -1) << "the out size is not touched";
        EXPECT_EQ(Block.mHeader.PixelType, int32_t(0xCDCDCDCD));
    }
    // An unknown format is refused silently, unlike a failed allocation, which writes to the log.
    EXPECT_TRUE(fTestHost().mfConsole().mfEntries().empty());
}

TEST_F(CImageToMipTexTest, FailedAllocationIsLoggedAtLevel7)
{
    TImagePtr Image = fDecode(fTexTga(2, 2, 32, {0, 0, 0, 0}));
    ASSERT_TRUE(Image);
    SBlock Block;
    // The failure is armed only after decoding, so that it strikes the allocation of the block and
    // not one made by the decoder.
    fTestHost().mfMemory().mfFailNext(1);
    Block.mfConvert(Image.get());
    EXPECT_EQ(Block.mpData, nullptr);
    EXPECT_EQ(fTestHost().mfConsole().mfTexts(eConsoleLog, 7),
              THostVector<THostString>{"Can't allocate memory for mip texture"});
}
// Checks the way back: each block type is expanded to two RGBA texels. RGB gets alpha 255, and an
// indexed texel takes the palette's alpha or, on request, one from its colour: 10, 200, 30 gives
// 200, the largest channel. A block one byte short or an unknown type returns false.
TEST(CMipTexTexelsTest, BlocksBecomeRGBATexelsOrAreRefused)
{
    // Indexed: the 1024-byte palette (entry 1 = 10, 200, 30, alpha 40), then
    // the indices 1 and 0.
    std::vector<uint8_t> Indexed(1024 + 2, 0);
    Indexed[4] = 10;
    Indexed[5] = 200;
    Indexed[6] = 30;
    Indexed[7] = 40;
    Indexed[1024] = 1;
    const std::vector<uint8_t> Rgb = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> Rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    struct SCase
    {
        const char* mszName;
        const std::vector<uint8_t>* mpBlock;
        int mnShort;  // bytes of the block left out
        int mnType;
        bool mbAlphaFromColour;
        bool mbDone;
        std::vector<uint8_t> mTexels;
    };
    const SCase kCases[] = {
        {"RGBA", &Rgba, 0, 3, false, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"RGBA short", &Rgba, 1, 3, false, false, {}},
        {"RGB", &Rgb, 0, 2, false, true, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"RGB short", &Rgb, 1, 2, false, false, {}},
        {"indexed", &Indexed, 0, 0, false, true, {10, 200, 30, 40, 0, 0, 0, 0}},
        {"indexed, alpha from colour", &Indexed, 0, 0, true, true, {10, 200, 30, 200, 0, 0, 0, 0}},
        {"indexed short", &Indexed, 1, 0, false, false, {}},
        {"unknown type", &Rgba, 0, 1, false, false, {}},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        // The pattern 0xEE appears in no expected result, so a texel byte left unwritten would
        // show.
        std::vector<uint8_t> Texels(8, 0xEE);
        // Only the size passed is reduced; the data behind the pointer stays complete, so the
        // refusal must come from the size check.
        const int nSize = static_cast<int>(Case.mpBlock->size()) - Case.mnShort;
        ASSERT_EQ(fMipTexTexels(Case.mpBlock->data(), nSize, Case.mnType, 2, Case.mbAlphaFromColour, Texels.data()),
                  Case.mbDone);
        if (Case.mbDone)
        {
            EXPECT_EQ(Texels, Case.mTexels);
        }
    }
}
}  // namespace
