#include <cstring>
#include <set>

#include "Core/ImageQuantize.h"
#include "tests/core/ImageTestFixture.h"

namespace
{
class ImageQuantizeTest : public CImageTest
{
};

struct SQuantized
{
    int mnColors;
    std::vector<uint32_t> mPalette;
    std::vector<uint8_t> mIndices;
};

// Pixels as words 0xAARRGGBB.
SQuantized fQuantize(const std::vector<uint32_t>& Pixels, int nWidth, int nPaletteOnly = 0)
{
    SQuantized Out;
    Out.mPalette.assign(MAX_QUANTIZE_COLORS, 0xDEADBEEF);
    Out.mIndices.assign(Pixels.size(), 0xEE);
    Out.mnColors = txQuantizeImage(Out.mIndices.data(), reinterpret_cast<uint8_t*>(Out.mPalette.data()),
                                   reinterpret_cast<const uint8_t*>(Pixels.data()), nWidth,
                                   static_cast<int>(Pixels.size()) / nWidth, nPaletteOnly);
    return Out;
}

TEST_F(ImageQuantizeTest, OneColourGivesOneEntry)
{
    const SQuantized Out = fQuantize(std::vector<uint32_t>(12, 0x80FF8000), 4);
    ASSERT_EQ(Out.mnColors, 1);
    // Cells of 5 bits scaled by 255 / 31: 31 -> 255, 16 -> 132, 0 -> 0; alpha 255.
    EXPECT_EQ(Out.mPalette[0], 0xFFFF8400u);
    EXPECT_EQ(Out.mIndices, std::vector<uint8_t>(12, 0));
    EXPECT_EQ(Out.mPalette[1], 0xDEADBEEFu);
}

TEST_F(ImageQuantizeTest, TwoColoursInTwoCells)
{
    const std::vector<uint32_t> Pixels = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000};
    const SQuantized Out = fQuantize(Pixels, 3);
    ASSERT_EQ(Out.mnColors, 2);
    EXPECT_EQ(std::set<uint32_t>(Out.mPalette.begin(), Out.mPalette.begin() + 2),
              (std::set<uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
    for (size_t i = 0; i < Pixels.size(); ++i)
        EXPECT_EQ(Out.mPalette[Out.mIndices[i]], Pixels[i]) << i;

    const SQuantized PaletteOnly = fQuantize(Pixels, 3, 1);
    EXPECT_EQ(PaletteOnly.mnColors, 2);
    EXPECT_EQ(PaletteOnly.mIndices, std::vector<uint8_t>(Pixels.size(), 0xEE));
}

// Where the boxes are split, worked by hand. A box is split at the point of
// the largest key between the halfway points of its range below and above
// the mean, along the component whose halves have the least error; the lower
// half keeps the box's place and the upper half is the next entry.
struct SSplitCase
{
    const char* mszName;
    std::vector<uint32_t> mPixels;
    std::vector<uint32_t> mPalette;
    std::vector<uint8_t> mIndices;
};

const SSplitCase kSplitCases[] = {
    // Red cells 0, 2, 3, 31 (mean 9): split at 4 ({0, 2, 3} | {31}), then
    // {0, 2, 3} at 0, then {2, 3} at 2 (the key at 1 is smaller).
    {"red cells 0, 2, 3, 31",
     {0xFF000000, 0xFF100000, 0xFF180000, 0xFFF80000},
     {0xFF000000, 0xFFFF0000, 0xFF100000, 0xFF190000},
     {0, 2, 3, 1}},
    // Red cells 6, 31, 2, 6, 8 (mean 10): split at 8, the first of the
    // largest keys from 5 to 21; then {2, 6, 6, 8} (mean 5, keys from 2)
    // at 2, not at 6 where the key only equals it; then {6, 6, 8} at 6.
    {"red cells 2, 6, 6, 8, 31",
     {0xFF300000, 0xFFF80000, 0xFF100000, 0xFF300000, 0xFF400000},
     {0xFF100000, 0xFFFF0000, 0xFF310000, 0xFF420000},
     {2, 1, 0, 2, 3}},
    // Green cells 0 and 31 are parted first (error 0.5 against 255.5 for
    // red), then red cells 0 and 1 in each half.
    {"green before red",
     {0xFF000000, 0xFF00F800, 0xFF080000, 0xFF08F800},
     {0xFF000000, 0xFF00FF00, 0xFF080000, 0xFF08FF00},
     {0, 1, 2, 3}},
    // Blue cells 31, 0, 30, 1: parted at 7; the truncated means (0 and 30)
    // give {30, 31} the larger error (15.25 against 0.25), so it is split
    // next, at 30 (the key at 19 is 0).
    {"blue cells 0, 1 and 30, 31",
     {0xFF0000F8, 0xFF000000, 0xFF0000F0, 0xFF000008},
     {0xFF000000, 0xFF0000F7, 0xFF0000FF, 0xFF000008},
     {2, 0, 1, 3}},
};

TEST_F(ImageQuantizeTest, BoxesSplitWhereTheKeyIsLargest)
{
    for (const SSplitCase& Case : kSplitCases)
    {
        const SQuantized Out = fQuantize(Case.mPixels, static_cast<int>(Case.mPixels.size()));
        ASSERT_EQ(Out.mnColors, static_cast<int>(Case.mPalette.size())) << Case.mszName;
        EXPECT_EQ(std::vector<uint32_t>(Out.mPalette.begin(), Out.mPalette.begin() + Out.mnColors), Case.mPalette)
            << Case.mszName;
        EXPECT_EQ(Out.mIndices, Case.mIndices) << Case.mszName;
    }
}

TEST_F(ImageQuantizeTest, MoreCellsThanEntriesGive256NearColours)
{
    // 32 x 32 pixels, each in its own cell, spread over red and green.
    std::vector<uint32_t> Pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            Pixels.push_back(0xFF000000u | (x * 8) << 16 | (y * 8) << 8 | ((x + y) * 4));
    const SQuantized Out = fQuantize(Pixels, 32);
    ASSERT_EQ(Out.mnColors, MAX_QUANTIZE_COLORS);
    // Each pixel maps to an entry of its box: close in every component.
    for (size_t i = 0; i < Pixels.size(); ++i)
    {
        const uint32_t nEntry = Out.mPalette[Out.mIndices[i]];
        for (int nShift : {16, 8, 0})
        {
            const int nDelta = static_cast<int>(nEntry >> nShift & 255) - static_cast<int>(Pixels[i] >> nShift & 255);
            EXPECT_LE(std::abs(nDelta), 40) << i << " shift " << nShift;
        }
    }
    // Working memory is returned (the fixture checks); the tags are the host's.
    EXPECT_EQ(mfMemory().mfLiveCount("malloc"), 0);
}

TEST_F(ImageQuantizeTest, FourColoursSplitIntoFourEntries)
{
    const std::vector<uint32_t> Pixels = {0xFFF80000, 0xFF00F800, 0xFF0000F8, 0xFF808080,
                                          0xFFF80000, 0xFF00F800, 0xFF0000F8, 0xFF808080};
    const SQuantized Out = fQuantize(Pixels, 4);
    ASSERT_EQ(Out.mnColors, 4);
    for (size_t i = 0; i < Pixels.size(); ++i)
    {
        const uint32_t nEntry = Out.mPalette[Out.mIndices[i]];
        EXPECT_EQ(nEntry & 0xFFF8F8F8u, Pixels[i] & 0xFFF8F8F8u) << i;
    }
}
}  // namespace
