// The fire blur of the sparks procedure: every cell becomes the fade table's
// entry for the sum of four cells of the image before the blur, rows and
// columns wrapping, done in place with a copy of the top rows.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/ProcTextures/ProcLoops.h"

namespace
{
typedef std::vector<uint8_t> TBytes;

// The fade table of Heat 239: the plain average of the four cells.
TBytes AverageFadeTable()
{
    TBytes Table(1024);
    for (int i = 0; i < 1024; i++)
        Table[i] = static_cast<uint8_t>(i / 4);
    return Table;
}

void Blur(TBytes& Cells, const TBytes& Fade, int nU, int nV, bool bRising)
{
    gFireParams.mpCells = Cells.data();
    gFireParams.mpFadeTable = Fade.data();
    gFireParams.mnUSize = nU;
    gFireParams.mnVSize = nV;
    if (bRising)
        fFireBlurRising();
    else
        fFireBlurFlat();
}

int Mod(int v, int n) { return ((v % n) + n) % n; }

TBytes ReferenceBlur(const TBytes& Old, const TBytes& Fade, int nU, int nV, bool bRising)
{
    auto C = [&](int x, int y) -> int { return Old[Mod(y, nV) * nU + Mod(x, nU)]; };
    TBytes New(Old.size());
    for (int y = 0; y < nV; y++)
        for (int x = 0; x < nU; x++)
            New[y * nU + x] = bRising
                ? Fade[C(x - 1, y + 1) + C(x, y + 1) + C(x + 1, y + 1) + C(x, y + 2)]
                : Fade[C(x - 1, y) + C(x, y) + C(x + 1, y) + C(x, y + 1)];
    return New;
}

struct SCell { int mnX, mnY; uint8_t mnValue; };

// Hot cells on an 8 x 8 image of zeros, one blur with the average table.
struct SFireCase
{
    const char* mszName;
    bool mbRising;
    SCell mHot[2];
    SCell mExpected[6];  // every other cell ends at 0; value 0 ends the list
};

const SFireCase kFireCases[] = {
    // Row 0 feeds the last row (x-1, x, x+1) and the second-to-last row (x).
    {"RisingRow0WrapsColumns", true, {{0, 0, 100}},
     {{7, 7, 25}, {0, 7, 25}, {1, 7, 25}, {0, 6, 25}}},
    // Row 1 feeds row 0 and, through the second copied row, the last row.
    {"RisingRow1", true, {{7, 1, 100}},
     {{6, 0, 25}, {7, 0, 25}, {0, 0, 25}, {7, 7, 25}}},
    {"FlatLastColumnWraps", false, {{7, 0, 100}},
     {{6, 0, 25}, {7, 0, 25}, {0, 0, 25}, {7, 7, 25}}},
    // Neighbours in one row each read the other's value from before the blur.
    {"FlatNeighboursReadOldValues", false, {{0, 0, 100}, {1, 0, 40}},
     {{7, 0, 25}, {0, 0, 35}, {1, 0, 35}, {2, 0, 10}, {0, 7, 25}, {1, 7, 10}}},
};

class CFireBlurCase : public ::testing::TestWithParam<SFireCase> {};

TEST_P(CFireBlurCase, SpreadsTheHotCells)
{
    const SFireCase& C = GetParam();
    TBytes Cells(64, 0), Expected(64, 0);
    for (const SCell& Hot : C.mHot)
        if (Hot.mnValue)
            Cells[Hot.mnY * 8 + Hot.mnX] = Hot.mnValue;
    for (const SCell& E : C.mExpected)
        if (E.mnValue)
            Expected[E.mnY * 8 + E.mnX] = E.mnValue;
    Blur(Cells, AverageFadeTable(), 8, 8, C.mbRising);
    EXPECT_EQ(Cells, Expected);
}

INSTANTIATE_TEST_SUITE_P(ProcLoops, CFireBlurCase, ::testing::ValuesIn(kFireCases),
                         [](const auto& Info) { return std::string(Info.param.mszName); });

// Random images of non-square and of the smallest sizes against the formulas,
// a random fade table, several blurs in a row.
TEST(ProcLoopsFire, MatchesTheFormulasOnRandomImages)
{
    const int kSizes[][2] = {{8, 8}, {32, 8}, {8, 64}, {1, 1}, {3, 2}, {2, 3}, {5, 1}};
    std::mt19937 Random(77);
    TBytes Fade(1024);
    for (auto& b : Fade)
        b = static_cast<uint8_t>(Random());
    for (const auto& Size : kSizes)
        for (bool bRising : {true, false})
        {
            TBytes Cells(Size[0] * Size[1]);
            for (auto& c : Cells)
                c = static_cast<uint8_t>(Random());
            for (int nRun = 0; nRun < 3; nRun++)
            {
                const TBytes Expected = ReferenceBlur(Cells, Fade, Size[0], Size[1], bRising);
                Blur(Cells, Fade, Size[0], Size[1], bRising);
                ASSERT_EQ(Cells, Expected)
                    << Size[0] << "x" << Size[1] << (bRising ? " rising" : " flat") << " run " << nRun;
            }
        }
}

TEST(ProcLoopsFire, FadeTableOfZerosClearsTheImage)
{
    const TBytes Zero(1024, 0);
    for (bool bRising : {true, false})
    {
        TBytes Cells(16 * 8);
        for (size_t i = 0; i < Cells.size(); i++)
            Cells[i] = static_cast<uint8_t>(i * 37 + 1);
        Blur(Cells, Zero, 16, 8, bRising);
        EXPECT_EQ(Cells, TBytes(16 * 8, 0)) << (bRising ? "rising" : "flat");
    }
}

// The copy of the top rows must fit the 65536-byte scratch area: two rows of
// 32768 texels for the rising blur, one of 65536 for the flat one. Wider
// images, missing buffers and empty sizes are left untouched.
TEST(ProcLoopsFire, RunsOnlyWhenTheTopRowsFitTheScratchArea)
{
    const TBytes Nine(1024, 9);
    struct { bool mbRising; int mnU, mnV; bool mbRuns; } kCases[] = {
        {true, 32768, 2, true},  {true, 32769, 2, false},
        {false, 65536, 1, true}, {false, 65537, 1, false},
        {true, 0, 8, false},     {false, 8, 0, false},
    };
    for (const auto& C : kCases)
    {
        TBytes Cells(C.mnU * C.mnV, 0);
        Blur(Cells, Nine, C.mnU, C.mnV, C.mbRising);
        EXPECT_EQ(Cells, TBytes(Cells.size(), C.mbRuns ? 9 : 0)) << C.mnU << "x" << C.mnV;
    }
    TBytes Cells(64, 1);
    gFireParams = SFireParams{nullptr, Nine.data(), 8, 8, nullptr, nullptr, nullptr};
    fFireBlurRising();
    gFireParams = SFireParams{Cells.data(), nullptr, 8, 8, nullptr, nullptr, nullptr};
    fFireBlurFlat();
    EXPECT_EQ(Cells, TBytes(64, 1));
}
} // namespace
