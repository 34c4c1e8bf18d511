// The water step: each pass computes one grid of the staggered height field
// from the other through the clamp table and writes the output image from
// the slopes of the grid it read.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/ProcTextures/ProcLoops.h"

namespace
{
typedef std::vector<uint8_t> TBytes;

// The water procedures' clamp table: clamp(i / 2 - 256, 0, 255).
TBytes ClampTable()
{
    TBytes Table(1536);
    for (int i = 0; i < 1536; i++)
    {
        const int v = i / 2 - 256;
        Table[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return Table;
}

// A render table that shows its index: RT[512 + k] = 128 + k (mod 256).
TBytes IndexRenderTable()
{
    TBytes Table(1024);
    for (int i = 0; i < 1024; i++)
        Table[i] = static_cast<uint8_t>(i - 512 + 128);
    return Table;
}

// A height field of HV rows of nUSize bytes (grid A, then grid B), and its
// output image, both of their exact sizes.
struct SWater
{
    int mnU, mnV;
    TBytes mField, mOut;

    SWater(int nU, int nV, uint8_t nHeight = 128)
        : mnU(nU), mnV(nV), mField(nU * (nV / 2), nHeight), mOut(nU * nV, 0xEE) {}
    int HU() const { return mnU / 2; }
    int HV() const { return mnV / 2; }
    uint8_t& A(int x, int y) { return mField[y * mnU + x]; }
    uint8_t& B(int x, int y) { return mField[y * mnU + HU() + x]; }
    uint8_t& Out(int c, int r) { return mOut[r * mnU + c]; }
    void Step(const TBytes& RT, const TBytes& CT, int nParity)
    {
        sProcessWater(mOut.data(), mField.data(), RT.data(), CT.data(), mnU, mnV, nParity);
    }
};

int Mod(int v, int n) { return ((v % n) + n) % n; }

// The step straight from its formulas, on copies of the old field.
void ReferenceStep(SWater& W, const TBytes& RT, const TBytes& CT, int nParity)
{
    SWater Old = W;
    const int HU = W.HU(), HV = W.HV();
    const bool bOdd = nParity & 1;
    auto S = [&](int x, int y) -> int {
        return bOdd ? Old.A(Mod(x, HU), Mod(y, HV)) : Old.B(Mod(x, HU), Mod(y, HV));
    };
    for (int y = 0; y < HV; y++)
        for (int x = 0; x < HU; x++)
        {
            if (bOdd)
                W.B(x, y) = CT[512 + S(x, y) + S(x + 1, y) + S(x, y + 1) + S(x + 1, y + 1) - 2 * Old.B(x, y)];
            else
                W.A(x, y) = CT[512 + S(x - 1, y - 1) + S(x, y - 1) + S(x - 1, y) + S(x, y) - 2 * Old.A(x, y)];
        }
    auto s = [&](int i, int x) { return S(x, i) - S(x - 2, i); };
    for (int i = 0; i < HV; i++)
    {
        for (int nHalf = 0; nHalf < 2; nHalf++)
        {
            const int r = 2 * i + nHalf;
            const bool bDirect = bOdd ? nHalf == 1 : nHalf == 0;
            const int iDirect = bOdd ? i + 1 : i;
            auto m = [&](int x) { return bDirect ? s(iDirect, x) : (s(i, x) + s(i + 1, x)) >> 1; };
            for (int j = 0; j < HU; j++)
            {
                if (bOdd)
                {
                    W.Out(2 * j + 1, r) = RT[512 + 2 * m(j + 1)];
                    W.Out(2 * j, r) = RT[512 + m(j) + m(j + 1)];
                }
                else
                {
                    W.Out(2 * j, r) = RT[512 + 2 * m(j)];
                    W.Out(2 * j + 1, r) = RT[512 + m(j) + m(j + 1)];
                }
            }
        }
    }
}

// One raised cell on an 8 x 8 field at rest (grids of 4 x 4), one pass.
struct SRaisedCase
{
    const char* mszName;
    int mnParity;       // 0: grid A from B (the raised cell is in B), 1: B from A
    int mnX, mnY;       // the raised cell of the grid that is read
    uint8_t mnHeight;
    struct { int mnX, mnY; uint8_t mnHeight; } mRaised[4];  // cells of the computed grid
    struct { int mnRow; uint8_t mBytes[8]; } mRows[3];      // every other output byte is 128
};

// Height 149 is 21 above rest: the four neighbours become (533 / 2) - 128 = 138;
// the slopes are +21 at the cell and -21 two cells to the right, halved
// towards minus infinity (10 and -11) between grid rows.
const SRaisedCase kRaisedCases[] = {
    {"OddPassInterior", 1, 1, 2, 149,
     {{1, 2, 138}, {0, 2, 138}, {1, 1, 138}, {0, 1, 138}},
     {{2, {138, 148, 138, 128, 117, 106, 117, 128}},
      {3, {149, 170, 149, 128, 107, 86, 107, 128}},
      {4, {138, 148, 138, 128, 117, 106, 117, 128}}}},
    {"OddPassCornerWraps", 1, 0, 0, 149,
     {{0, 0, 138}, {3, 0, 138}, {0, 3, 138}, {3, 3, 138}},
     {{0, {138, 128, 117, 106, 117, 128, 138, 148}},
      {6, {138, 128, 117, 106, 117, 128, 138, 148}},
      {7, {149, 128, 107, 86, 107, 128, 149, 170}}}},
    {"EvenPassCornerWraps", 0, 0, 0, 149,
     {{0, 0, 138}, {1, 0, 138}, {0, 1, 138}, {1, 1, 138}},
     {{0, {170, 149, 128, 107, 86, 107, 128, 149}},
      {1, {148, 138, 128, 117, 106, 117, 128, 138}},
      {7, {148, 138, 128, 117, 106, 117, 128, 138}}}},
    {"EvenPassLastCellWraps", 0, 3, 3, 149,
     {{3, 3, 138}, {0, 3, 138}, {3, 0, 138}, {0, 0, 138}},
     {{5, {128, 117, 106, 117, 128, 138, 148, 138}},
      {6, {128, 107, 86, 107, 128, 149, 170, 149}},
      {7, {128, 117, 106, 117, 128, 138, 148, 138}}}},
};

class CWaterRaisedCell : public ::testing::TestWithParam<SRaisedCase> {};

TEST_P(CWaterRaisedCell, RaisesItsFourNeighboursAndShowsItsSlope)
{
    const SRaisedCase& C = GetParam();
    const TBytes RT = IndexRenderTable(), CT = ClampTable();
    SWater W(8, 8);
    (C.mnParity ? W.A(C.mnX, C.mnY) : W.B(C.mnX, C.mnY)) = C.mnHeight;
    SWater Expected = W;
    std::fill(Expected.mOut.begin(), Expected.mOut.end(), 128);
    for (const auto& R : C.mRaised)
        (C.mnParity ? Expected.B(R.mnX, R.mnY) : Expected.A(R.mnX, R.mnY)) = R.mnHeight;
    for (const auto& Row : C.mRows)
        for (int c = 0; c < 8; c++)
            Expected.Out(c, Row.mnRow) = Row.mBytes[c];

    W.Step(RT, CT, C.mnParity);
    EXPECT_EQ(W.mField, Expected.mField);
    EXPECT_EQ(W.mOut, Expected.mOut);
}

INSTANTIATE_TEST_SUITE_P(ProcLoops, CWaterRaisedCell, ::testing::ValuesIn(kRaisedCases),
                         [](const auto& Info) { return std::string(Info.param.mszName); });

TEST(ProcLoopsWater, FieldAtRestStaysAtRestAndShowsEntry512)
{
    TBytes RT(1024, 7), CT = ClampTable();
    RT[512] = 99;
    for (int nParity = 0; nParity < 4; nParity++)
    {
        SWater W(16, 8);
        W.Step(RT, CT, nParity);
        EXPECT_EQ(W.mField, TBytes(16 * 4, 128)) << "parity " << nParity;
        EXPECT_EQ(W.mOut, TBytes(16 * 8, 99)) << "parity " << nParity;
    }
}

TEST(ProcLoopsWater, ClampTableBoundsTheHeights)
{
    const TBytes RT = IndexRenderTable(), CT = ClampTable();
    SWater High(8, 8);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            High.B(x, y) = 255, High.A(x, y) = 0;
    SWater Low = High;
    High.Step(RT, CT, 0);  // A: 1020 / 2 - 0 clamps to 255
    Low.Step(RT, CT, 1);   // B: 0 / 2 - 255 clamps to 0
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
        {
            EXPECT_EQ(High.A(x, y), 255);
            EXPECT_EQ(Low.B(x, y), 0);
        }
}

// Random fields of the smallest and of non-square sizes against the formulas,
// a few steps of alternating parity.
TEST(ProcLoopsWater, MatchesTheFormulasOnRandomFields)
{
    const int kSizes[][2] = {{8, 8}, {32, 8}, {8, 64}, {16, 32}};
    std::mt19937 Random(1234);
    TBytes RT(1024), CT = ClampTable();
    for (auto& b : RT)
        b = static_cast<uint8_t>(Random());
    for (const auto& Size : kSizes)
    {
        SWater W(Size[0], Size[1]);
        for (auto& h : W.mField)
            h = static_cast<uint8_t>(Random());
        SWater Ref = W;
        for (int nParity = 1; nParity <= 4; nParity++)
        {
            W.Step(RT, CT, nParity);
            ReferenceStep(Ref, RT, CT, nParity);
            ASSERT_EQ(W.mField, Ref.mField) << Size[0] << "x" << Size[1] << " parity " << nParity;
            ASSERT_EQ(W.mOut, Ref.mOut) << Size[0] << "x" << Size[1] << " parity " << nParity;
        }
    }
}

// Each procedure owns its buffers: switching between them (and their sizes
// or tables) must never run a pass on the buffers of the one before.
TEST(ProcLoopsWater, SwitchingProceduresRebindsBothPasses)
{
    std::mt19937 Random(99);
    const TBytes CT = ClampTable();
    TBytes RT1 = IndexRenderTable(), RT2(1024);
    for (auto& b : RT2)
        b = static_cast<uint8_t>(Random());
    SWater First(8, 8), Second(8, 8);
    for (auto& h : First.mField)
        h = static_cast<uint8_t>(Random() % 64 + 96);
    for (auto& h : Second.mField)
        h = static_cast<uint8_t>(Random());
    SWater FirstRef = First, SecondRef = Second;
    for (int nParity = 0; nParity < 4; nParity++)
    {
        First.Step(RT1, CT, nParity);
        ReferenceStep(FirstRef, RT1, CT, nParity);
        Second.Step(RT2, CT, nParity);
        ReferenceStep(SecondRef, RT2, CT, nParity);
        Second.Step(RT1, CT, nParity);  // same buffers, another table
        ReferenceStep(SecondRef, RT1, CT, nParity);
        ASSERT_EQ(First.mField, FirstRef.mField) << nParity;
        ASSERT_EQ(First.mOut, FirstRef.mOut) << nParity;
        ASSERT_EQ(Second.mField, SecondRef.mField) << nParity;
        ASSERT_EQ(Second.mOut, SecondRef.mOut) << nParity;
    }
}

// A script without USize or VSize gives a grid of 0: the step leaves every
// buffer alone instead of dividing by the grid size or running past it.
TEST(ProcLoopsWater, SizesBelowTwoRunNothing)
{
    const TBytes RT = IndexRenderTable(), CT = ClampTable();
    const int kSizes[][2] = {{0, 8}, {8, 0}, {1, 8}, {8, 1}, {0, 0}, {-8, 8}};
    for (const auto& Size : kSizes)
    {
        TBytes Field(64, 3), Out(64, 5);
        for (int nParity = 0; nParity < 2; nParity++)
            sProcessWater(Out.data(), Field.data(), RT.data(), CT.data(), Size[0], Size[1], nParity);
        EXPECT_EQ(Field, TBytes(64, 3)) << Size[0] << "x" << Size[1];
        EXPECT_EQ(Out, TBytes(64, 5)) << Size[0] << "x" << Size[1];
    }
}
} // namespace
