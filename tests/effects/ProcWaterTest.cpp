// The water procedures: parameter blocks and drops, the drop step, the water
// step through the inner loop, displacement and phong shading, and reloads.
#include <algorithm>
#include <string>
#include <vector>

#include "RenderDll/Common/ProcTextures/ProcWater.h"
#include "tests/effects/ProcTestFixture.h"

namespace
{
// Builds water procedures from keyword text, steps them, and checks the stored block values, the
// height field and the texels handed to the test backend. The field is half the texture's size in
// both directions, and a row of it holds grid A in its left half and grid B in its right half.
// Some tests call mfRunDrops or mfFrame directly; others go through mfBind, where the host time
// decides whether a step is due. Loading a name again changes the existing procedure, so a test
// that needs a fresh field uses a new name or deletes the old procedure first.
class CProcWaterTest : public CProcTest
{
protected:
    // Goes through mfCreate, so a second call with the same name reloads the same object and
    // pointers from the first call stay valid. The reload tests depend on that.
    CWaterProcedure* mfWater(const std::string& Text, const char* szName = "lake")
    {
        return mfLoad<CWaterProcedure>("Water", szName, Text);
    }

    // Cells of one grid (0 A, 1 B) that are not at rest.
    static int mfRaised(const CWaterBaseProcedure* pWater, int nGrid)
    {
        // A grid is mnUSize / 2 cells wide but its rows lie mnUSize bytes apart, because both
        // grids share the row. With USize = 32, cell (3, 2) of grid B is at 2 * 32 + 16 + 3 = 83.
        const int nHalfU = pWater->mnUSize / 2;
        int nCount = 0;
        for (int y = 0; y < pWater->mnVSize / 2; ++y)
            for (int x = 0; x < nHalfU; ++x)
                nCount += pWater->mpField[y * pWater->mnUSize + nGrid * nHalfU + x] != WATER_REST;
        return nCount;
    }
    static uint8_t mfCell(const CWaterBaseProcedure* pWater, int nGrid, int nX, int nY)
    {
        return pWater->mpField[nY * pWater->mnUSize + nGrid * (pWater->mnUSize / 2) + nX];
    }
};

TEST_F(CProcWaterTest, TheBlockSetsSizesAmplitudeAndRates)
{
    CWaterProcedure* pWater = mfWater("USize = 32\nVSize = 16\nWaveAmplitude = 300\nFrameRate = 20");
    EXPECT_EQ(pWater->mnUSize, 32);
    EXPECT_EQ(pWater->mnUExtent, 32);
    EXPECT_EQ(pWater->mnVSize, 16);
    EXPECT_EQ(pWater->mnUMask, 31);
    // The amplitude is kept in one byte: 300 becomes 44, and the table check below has to use that
    // 44.
    EXPECT_EQ(pWater->mnWaveAmplitude, 300 & 255);
    EXPECT_EQ(pWater->mfFrameRate, 20.0f);
    EXPECT_EQ(pWater->mfTriggerRate, 20.0f);
    ASSERT_NE(pWater->mpField, nullptr);
    ASSERT_NE(pWater->mpCells, nullptr);
    // 32 x 16 water has two grids of 16 x 8 cells, together 32 * 8 bytes.
    for (int i = 0; i < 32 * 8; ++i)
        ASSERT_EQ(pWater->mpField[i], WATER_REST);
    // Displacement table: entry 512 leaves the texture in place.
    EXPECT_EQ(pWater->mRenderTable[512], 0);
    // The table holds signed displacements in bytes, hence the cast. Here 89 * 44 = 3916, and 3916
    // / 512 gives 7 after integer division.
    EXPECT_EQ(static_cast<int8_t>(pWater->mRenderTable[600]), 89 * 44 / 512);
    // The four entries fit (index - 512) / 2 capped at 255: 513 gives 0, 514 gives 1, 1022 gives
    // 255, and 1535 would give 511 without the cap.
    EXPECT_EQ(pWater->mClampTable[513], 0);
    EXPECT_EQ(pWater->mClampTable[514], 1);
    EXPECT_EQ(pWater->mClampTable[1022], 255);
    EXPECT_EQ(pWater->mClampTable[1535], 255);
}

TEST_F(CProcWaterTest, MissingValuesAreReportedAndSkipped)
{
    // The sizes come first with good values, then one keyword follows with nothing after its
    // equals sign. An empty USize must therefore leave the 16 already read, and an empty Drop must
    // not take up a slot.
    const char* const Keywords[] = {"USize", "VSize", "Drop", "WaveAmplitude", "FrameRate"};
    for (const char* szKeyword : Keywords)
    {
        SCOPED_TRACE(szKeyword);
        // The earlier messages go first, so the one found below belongs to this keyword.
        mfConsole().mfClear();
        CWaterProcedure* pWater = mfWater(std::string("USize = 16\nVSize = 16\n") + szKeyword + " = \n");
        EXPECT_TRUE(mfLogged(("missing " + std::string(szKeyword) +
                              " argument for Procedure 'Water' for Effector 'lake'\n").c_str()));
        EXPECT_EQ(pWater->mnUSize, 16);
        EXPECT_EQ(pWater->mnDrops, 0);
    }
}

// Expected values are in stored units, not in those of the text: positions in grid cells, phase
// and speed in 1/256, depth as a byte.
struct SDropCase
{
    const char* mszDrop;
    int meType;
    int mnX, mnY, mnDepth;
    int mnPhase, mnSpeed, mnSizeX, mnSizeY;
};

TEST_F(CProcWaterTest, DropsReadTheirParameters)
{
    // Positions are halved to cells with the remainder dropped, so Y = 21 gives 10, and X = -3
    // gives -1, stored as the byte 255. Sizes stay as written. Speed -1.5 becomes -1.5 * 256 =
    // -384 and Phase 0.5 becomes 128. The lower case 'leakytap' shows that type names match
    // without regard to case.
    const SDropCase Cases[] = {
        {"Drop 'FixedDepth' { X = 10 Y = 21 Depth = 300 }", WDROP_FixedDepth, 5, 10, 44, 0, 0, 0, 0},
        {"Drop 'leakytap' { Speed = -1.5 Phase = 0.5 }", WDROP_LeakyTap, 0, 0, 0, 128, -384, 0, 0},
        {"Drop 'Whirly' { Size = 8 SizeY = 4 Radius = 3 }", WDROP_Whirly, 0, 0, 0, 0, 0, 8, 4},
        {"Drop 'DrippyTap' { X = -3 SizeX = 6 }", WDROP_DrippyTap, static_cast<uint8_t>(-1), 0, 0, 0, 0, 6, 0},
    };
    for (const SDropCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszDrop);
        CWaterProcedure* pWater = mfWater(std::string("USize = 16\nVSize = 16\n") + Case.mszDrop);
        // The cases share the name lake, so this also shows that a reload replaces the former drop
        // instead of adding to it.
        ASSERT_EQ(pWater->mnDrops, 1);
        const SWaterDrop& Drop = pWater->mDrops[0];
        EXPECT_EQ(Drop.meType, Case.meType);
        EXPECT_EQ(Drop.mnX, Case.mnX);
        EXPECT_EQ(Drop.mnY, Case.mnY);
        EXPECT_EQ(Drop.mnDepth, Case.mnDepth);
        EXPECT_EQ(Drop.mnPhase, Case.mnPhase);
        EXPECT_EQ(Drop.mnSpeed, Case.mnSpeed);
        EXPECT_EQ(Drop.mnSizeX, Case.mnSizeX);
        EXPECT_EQ(Drop.mnSizeY, Case.mnSizeY);
    }
    // The low 16 bits of the speed are compared: 65536 - 384 = 65152 = 0xFE80. The name b keeps
    // this procedure apart from lake.
    EXPECT_EQ(static_cast<uint16_t>(mfWater("Drop 'FixedDepth' { Speed = -1.5 }", "b")->mDrops[0].mnSpeed),
              0xFE80);
}

TEST_F(CProcWaterTest, BadDropsAreReported)
{
    // Three different failures: an unknown type, a parameter with no value on its line, and a drop
    // without a quoted type. The middle one still yields a drop, because only its X is skipped and
    // the Y on the next line is read.
    CWaterProcedure* pWater = mfWater(
        "USize = 16\nVSize = 16\nDrop 'Puddle' { X = 2 }\nDrop 'PhaseSpot' {\nX\nY = 4\n}\nDrop ( X = 1 )");
    EXPECT_TRUE(mfLogged("unknown Drop type (Puddle) in Procedure 'Water' for Effector 'lake'\n"));
    EXPECT_TRUE(mfLogged("missing X Drop argument in Procedure 'Water' for Effector 'lake'\n"));
    EXPECT_TRUE(mfLogged("missing Drop argument for Procedure 'Water' for Effector 'lake'\n"));
    ASSERT_EQ(pWater->mnDrops, 1);
    // Y = 4 is cell 2. Finding it at index 0 shows that the unknown Puddle used no slot.
    EXPECT_EQ(pWater->mDrops[0].mnY, 2);
}

TEST_F(CProcWaterTest, AtMost256DropsAndAReloadReadsThemAgain)
{
    std::string Text = "USize = 16\nVSize = 16\n";
    // One drop more than the array holds; the surplus one must be ignored, not written past the
    // end.
    for (int i = 0; i < MAX_WATER_DROPS + 1; ++i)
        Text += "Drop 'FixedDepth' { X = 2 }\n";
    CWaterProcedure* pWater = mfWater(Text);
    EXPECT_EQ(pWater->mnDrops, MAX_WATER_DROPS);
    mfWater("USize = 16\nVSize = 16\nDrop 'HalfAmpl' { }");
    EXPECT_EQ(pWater->mnDrops, 1);
    EXPECT_EQ(pWater->mDrops[0].meType, WDROP_HalfAmpl);
}

// Number of cells away from rest in each grid after a single drop step.
struct SDropStepCase
{
    const char* mszDrop;
    int mnCellsA;
    int mnCellsB;
};

// One drop step on a 32 x 32 water (grids of 16 x 16 cells).
TEST_F(CProcWaterTest, EachDropTypeWritesItsCells)
{
    // A line covers size / 2 + 1 cells: SizeX = 4 gives 3, SizeY = 6 gives 4, SizeX = 8 gives 5.
    // AreaClamp covers SizeX / 2 by SizeY / 2 without the extra cell, so 6 x 4 gives 3 * 2 = 6,
    // while a SizeY of 1 halves to 0 and writes nothing.
    const SDropStepCase Cases[] = {
        {"Drop 'FixedDepth' { X = 10 Y = 20 Depth = 200 }", 1, 1},
        {"Drop 'RandomMover' { X = 10 Y = 20 Depth = 200 }", 1, 1},
        {"Drop 'PhaseSpot' { Phase = 64 }", 1, 1},
        {"Drop 'HorizontalLine' { X = 30 SizeX = 4 Depth = 200 }", 3, 3},
        {"Drop 'VerticalLine' { SizeY = 6 Depth = 200 }", 4, 4},
        {"Drop 'DiagonalLine1' { SizeX = 8 Depth = 200 }", 5, 5},
        {"Drop 'DiagonalOsc1' { SizeX = 8 Phase = 64 }", 6, 6},
        {"Drop 'DiagonalOsc2' { SizeX = 8 Phase = 64 }", 5, 5},
        {"Drop 'AreaClamp' { SizeX = 6 SizeY = 4 Depth = 200 }", 6, 6},
        {"Drop 'AreaClamp' { SizeX = 8 SizeY = 1 Depth = 200 }", 0, 0},
        {"Drop 'Whirly' { X = 8 Y = 8 SizeX = 6 SizeY = 6 Depth = 200 }", 1, 1},
    };
    int nCase = 0;
    for (const SDropStepCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszDrop);
        // A name of its own gives the case a field at rest; reloading one name at the same size
        // would keep the cells of the case before.
        const std::string Name = "lake" + std::to_string(nCase++);
        CWaterProcedure* pWater =
            mfWater(std::string("USize = 32\nVSize = 32\n") + Case.mszDrop, Name.c_str());
        pWater->mfRunDrops();
        EXPECT_EQ(mfRaised(pWater, 0), Case.mnCellsA);
        EXPECT_EQ(mfRaised(pWater, 1), Case.mnCellsB);
        EXPECT_EQ(pWater->mnFrame, 1);
        // Bit 0x2 puts the field back to rest and bit 0x1 removes the drops. The tap test below
        // passes 0x2 alone to keep its drop running.
        pWater->mfReset(0x2 | 0x1);
        EXPECT_EQ(mfRaised(pWater, 0), 0);
        EXPECT_EQ(pWater->mnDrops, 0);
    }
}

TEST_F(CProcWaterTest, DropsWriteTheirValuesWhereTheySit)
{
    // The three drops sit at cells (5, 10), (1, 1) and (15, 3), far enough apart not to overwrite
    // one another.
    CWaterProcedure* pWater = mfWater(
        "USize = 32\nVSize = 32\nDrop 'FixedDepth' { X = 10 Y = 20 Depth = 200 }\n"
        "Drop 'RandomMover' { X = 2 Y = 2 Depth = 200 Speed = 1 }\n"
        "Drop 'HorizontalLine' { X = 30 Y = 6 SizeX = 4 Depth = 90 }");
    pWater->mfRunDrops();
    EXPECT_EQ(mfCell(pWater, 0, 5, 10), 200);
    EXPECT_EQ(mfCell(pWater, 1, 5, 10), 200);
    // The mover writes at its old cell and moves afterwards, so the height is still found at (1,
    // 1) although mnX and mnY may have changed.
    EXPECT_EQ(mfCell(pWater, 0, 1, 1), 200);
    EXPECT_EQ(mfCell(pWater, 1, 1, 1), 56);  // 256 - depth in grid B
    // The line wraps around the right edge.
    EXPECT_EQ(mfCell(pWater, 0, 15, 3), 90);
    EXPECT_EQ(mfCell(pWater, 0, 0, 3), 90);
    EXPECT_EQ(mfCell(pWater, 0, 1, 3), 90);
    // The mover moved at most 3 cells each way, around the edges.
    const SWaterDrop& Mover = pWater->mDrops[1];
    // Shortest way around a ring of 16 cells, since the mover may cross an edge. From 1 to 15 the
    // two ways are 14 and 2, so the distance is 2.
    auto fDistance = [](int nFrom, int nTo) { return std::min((nTo - nFrom) & 15, (nFrom - nTo) & 15); };
    EXPECT_LE(fDistance(1, Mover.mnX), 3);
    EXPECT_LE(fDistance(1, Mover.mnY), 3);
    EXPECT_LT(Mover.mnX, 16);
    EXPECT_LT(Mover.mnY, 16);
}

// The Phase text of a tap and the step numbers, counted from 1, on which it must drip.
struct STapCase
{
    const char* mszPhase;
    std::vector<int> mDrips;
};

TEST_F(CProcWaterTest, LeakyTapsDripOncePerTurnOfTheirPhase)
{
    // Speed = 1 is stored as 256, so a turn of 65536 takes 256 steps. From 0.5, stored as 128, the
    // phase passes the turn during steps 256 and 512. From 0 it drips both on the step that
    // arrives at zero and on the one that leaves it, which gives the pairs 256, 257 and 512, 513
    // and the single drip at step 1.
    const STapCase Cases[] = {
        {"0.5", {256, 512}},
        {"0", {1, 256, 257, 512, 513}},
    };
    for (const STapCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszPhase);
        CWaterProcedure* pWater = mfWater(std::string("USize = 16\nVSize = 16\nDrop 'LeakyTap' { X = 4 Y = 4 "
                                                      "Depth = 200 Speed = 1 Phase = ") +
                                          Case.mszPhase + " }");
        std::vector<int> Drips;
        // Two turns of 256 steps and one more, so that the second drip of the last pair is seen.
        for (int nStep = 1; nStep <= 513; ++nStep)
        {
            pWater->mfRunDrops();
            if (mfCell(pWater, 0, 2, 2) == 200)
                Drips.push_back(nStep);
            // Clears the field but keeps the drop and its phase. Without this the 200 of one drip
            // would still be there on later steps and be counted again.
            pWater->mfReset(0x2);
        }
        EXPECT_EQ(Drips, Case.mDrips);
    }
}

TEST_F(CProcWaterTest, StillWaterStaysStillAndDropsMakeWaves)
{
    STestTexture* pTex = mfProcTexture("lake", 32, 32);
    CWaterProcedure* pWater = mfWater("USize = 32\nVSize = 32\nWaveAmplitude = 255\nFrameRate = 16");
    // At FrameRate = 16 these times are exactly one frame apart, so one bind makes one step.
    // Sixteenths are exact in binary and no rounding can lose a step.
    for (int i = 1; i <= 20; ++i)
        mfBind(pWater, pTex, i / 16.0);
    EXPECT_EQ(mfRaised(pWater, 0) + mfRaised(pWater, 1), 0);
    EXPECT_EQ(pWater->mnFrame, 20);
    // Slot 48 receives the new texels, once per step here.
    EXPECT_EQ(mpRenderer->mfCallCount(48), 20);
    // Without waves there is no displacement, so texel i is the source's own texel i looked up in
    // the palette.
    for (int i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(mpRenderer->mLastTexels[i], pTex->mPalette[pTex->mData[i]]);

    // Same name and size, so the field is kept and the drop now disturbs still water. The bind
    // times below go on from 21, as a new step needs a later time.
    mfWater("USize = 32\nVSize = 32\nWaveAmplitude = 255\nFrameRate = 16\n"
            "Drop 'FixedDepth' { X = 16 Y = 16 Depth = 255 }");
    for (int i = 21; i <= 30; ++i)
        mfBind(pWater, pTex, i / 16.0);
    // More than 9 cells means that the wave has spread beyond the 3 x 3 block around the drop.
    EXPECT_GT(mfRaised(pWater, 0), 9);
    EXPECT_GT(mfRaised(pWater, 1), 9);
    int nMoved = 0;
    for (int i = 0; i < 32 * 32; ++i)
        nMoved += mpRenderer->mLastTexels[i] != pTex->mPalette[pTex->mData[i]];
    EXPECT_GT(nMoved, 0);
    // Every uploaded texel is a texel of the same row of the source.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // The low byte of a palette entry is its index, and the source holds k mod 256 at
            // texel k. A row of 32 therefore has indices from one group of 32: row 9 starts at 288
            // mod 256 = 32, and 32 / 32 = 1 = 9 % 8. Displacement may move along the row, wrapping
            // at its ends, but not to a row with another group.
            const uint8_t nIndex = static_cast<uint8_t>(mpRenderer->mLastTexels[y * 32 + x]);
            ASSERT_EQ(nIndex / 32, y % 8) << x << "," << y;
        }
}

// The step of a level field: each cell of the computed grid becomes twice
// the other grid's height less its own, saturating at 0 and 255, never
// wrapping.
TEST_F(CProcWaterTest, StepHeightsSaturateInsteadOfWrapping)
{
    struct SHeightCase
    {
        uint8_t mnRead;     // grid A, read by the first step
        uint8_t mnOld;      // grid B, computed by it
        uint8_t mnExpected;
    };
    // 2 * 150 - 100 = 200 fits. 2 * 192 - 128 = 256 is the first value too large and would wrap to
    // 0; 2 * 0 - 200 = -200 would wrap to 56.
    const SHeightCase kCases[] = {
        {150, 100, 200}, {192, 128, 255}, {200, 0, 255}, {255, 0, 255}, {255, 255, 255}, {0, 200, 0},
    };
    int nCase = 0;
    for (const SHeightCase& Case : kCases)
    {
        SCOPED_TRACE(nCase);
        // The grids change roles from step to step, so the case needs a procedure whose next step
        // is its first, the one that reads A and computes B.
        const std::string Name = "pond" + std::to_string(nCase++);
        CWaterProcedure* pWater = mfWater("USize = 8\nVSize = 8", Name.c_str());
        // Fills both 4 x 4 grids evenly. With equal neighbours everywhere, edges included, the
        // result depends on the two heights alone.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                pWater->mpField[y * 8 + x] = Case.mnRead;
                pWater->mpField[y * 8 + 4 + x] = Case.mnOld;
            }
        pWater->mfFrame(0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                ASSERT_EQ(mfCell(pWater, 1, x, y), Case.mnExpected) << x << "," << y;
                ASSERT_EQ(mfCell(pWater, 0, x, y), Case.mnRead) << x << "," << y;
            }
    }
}

TEST_F(CProcWaterTest, ARedrawShowsTheLastStepOnANewSource)
{
    STestTexture* pFirst = mfProcTexture("first", 16, 16, 0);
    // The second source is the first with 1 added to each texel, so an equal displacement must
    // give cells that are exactly 1 higher.
    STestTexture* pSecond = mfProcTexture("second", 16, 16, 1);
    CWaterProcedure* pWater = mfWater("USize = 16\nVSize = 16\nWaveAmplitude = 255\nFrameRate = 16\n"
                                      "Drop 'PhaseSpot' { X = 8 Y = 8 Speed = 20 }");
    for (int i = 1; i <= 6; ++i)
        mfBind(pWater, pFirst, i / 16.0);
    // A copy, because the redraw writes into mpCells again.
    const std::vector<uint8_t> Shown(pWater->mpCells, pWater->mpCells + 256);
    const int nFrame = pWater->mnFrame;
    // The time of the last step with another texture: the cells are drawn anew from the existing
    // heights, without a step.
    mfBind(pWater, pSecond, 6 / 16.0);
    EXPECT_EQ(pWater->mnFrame, nFrame);  // no step
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(pWater->mpCells[i], static_cast<uint8_t>(Shown[i] + 1)) << i;
    // Six steps and the one redraw.
    EXPECT_EQ(mpRenderer->mfCallCount(48), 7);
}

TEST_F(CProcWaterTest, AReloadKeepsTheWavesUnlessTheSizeChanges)
{
    // Without X and Y the drop sits at cell (0, 0).
    CWaterProcedure* pWater = mfWater("USize = 16\nVSize = 16\nDrop 'FixedDepth' { Depth = 9 }");
    pWater->mfRunDrops();
    mfWater("USize = 16\nVSize = 16");
    EXPECT_EQ(mfCell(pWater, 0, 0, 0), 9);
    // A new size needs a new field, which has to start at rest.
    mfWater("USize = 64\nVSize = 32");
    ASSERT_NE(pWater->mpField, nullptr);
    EXPECT_EQ(mfRaised(pWater, 0) + mfRaised(pWater, 1), 0);
    pWater->meMouseDrop = WDROP_FixedDepth;
    pWater->mnMouseDepth = 7;
    // Texel (63, 31) is cell (31, 15), the last one of the 32 x 16 grids. Finding the depth there
    // in both shows that row length and grid offset follow the new size.
    pWater->mfClick(1, 63.0f, 31.0f);
    pWater->mfRunDrops();
    EXPECT_EQ(mfCell(pWater, 0, 31, 15), 7);
    EXPECT_EQ(mfCell(pWater, 1, 31, 15), 7);
}

// 4 x 8 gives grids of 2 x 4 cells, too small to step. The bind must then leave both the drop and
// the frame counter alone, while the 8 x 8 water above does step.
TEST_F(CProcWaterTest, SmallGridsDoNotStep)
{
    STestTexture* pTex = mfProcTexture("tiny", 4, 8);
    CWaterProcedure* pWater = mfWater("USize = 4\nVSize = 8\nDrop 'FixedDepth' { Depth = 9 }");
    mfBind(pWater, pTex, 1.0);
    EXPECT_EQ(pWater->mnFrame, 0);
    EXPECT_EQ(mfRaised(pWater, 0), 0);
}

// Phong water reuses the cell helpers. Its tests share the one name glass, so a second mfPhong
// call in a test is a reload.
class CProcPhongTest : public CProcWaterTest
{
protected:
    CWaterPhongProcedure* mfPhong(const std::string& Text)
    {
        return mfLoad<CWaterPhongProcedure>("WaterPhong", "glass", "USize = 16\nVSize = 16\n" + Text);
    }
};

TEST_F(CProcPhongTest, ThePhongKeywordsLoad)
{
    // BumpOnly takes effect only while the renderer has bump mapping on: with 0 here the keyword
    // leaves mbBumpOnly at 0, and the reload with 1 below sets it.
    mpRenderer->mnBumpmap = 0;
    CWaterPhongProcedure* pPhong =
        mfPhong("BumpMapLight = 10\nBumpMapAngle = 20\nPhongRange = 30\nPhongSize = 300\nRefraction\nBumpOnly");
    EXPECT_EQ(pPhong->mnBumpMapLight, 10);
    EXPECT_EQ(pPhong->mnBumpMapAngle, 20);
    EXPECT_EQ(pPhong->mnPhongRange, 30);
    EXPECT_EQ(pPhong->mnPhongSize, 300 & 255);
    EXPECT_EQ(pPhong->mbRefraction, 1);
    EXPECT_EQ(pPhong->mbBumpOnly, 0);
    mfPhong("Refraction = 0");
    EXPECT_EQ(pPhong->mbRefraction, 0);
    mpRenderer->mnBumpmap = 1;
    // Refraction is a switch: no value means 1, 0 turns it off and 2 is stored as 1. PhongSize has
    // no such default, so leaving its value out is reported.
    mfPhong("Refraction = 2\nBumpOnly\nPhongSize");
    EXPECT_EQ(pPhong->mbRefraction, 1);
    EXPECT_EQ(pPhong->mbBumpOnly, 1);
    EXPECT_TRUE(mfLogged("missing PhongSize argument for Procedure 'WaterPhong' for Effector 'glass'\n"));
}

struct SShadeCase
{
    int mnLight;
    uint32_t mnTexel1;  // texel of palette entry 1
};

// At rest every shade is entry 512 of the phong table: 0 with the light
// straight above the level (cos 90 degrees), 255 with it at 128 (about 90
// degrees over), which saturates every colour byte.
TEST_F(CProcPhongTest, ShadesBrightenThePaletteColours)
{
    // Palette entry 1 is 0x80010101. Shade 0 leaves it unchanged; shade 255 takes each colour byte
    // from 0x01 to the limit 0xFF, and the top byte stays 0x80.
    const SShadeCase Cases[] = {{0, 0x80010101u}, {128, 0x80FFFFFFu}};
    for (const SShadeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnLight);
        STestTexture* pTex = mfProcTexture("glass", 16, 16, 1);
        // With one index throughout, displacement cannot matter and the texels show the shading
        // alone.
        std::fill(pTex->mData.begin(), pTex->mData.end(), 1);
        CWaterPhongProcedure* pPhong =
            mfPhong("FrameRate = 16\nBumpMapLight = " + std::to_string(Case.mnLight));
        mfBind(pPhong, pTex, 1.0);
        ASSERT_EQ(mpRenderer->mLastTexels.size(), 256u);
        EXPECT_EQ(mpRenderer->mLastTexels[0], Case.mnTexel1);
        EXPECT_EQ(mpRenderer->mLastTexels[255], Case.mnTexel1);
        // The same time again binds the texture as it is.
        mpRenderer->mfClearCalls();
        mfBind(pPhong, pTex, 1.0);
        EXPECT_EQ(mpRenderer->mfCallCount(48), 0);
        ASSERT_EQ(mpRenderer->mfCallCount(49), 1);
        EXPECT_EQ(mpRenderer->mfLastCall(49)->mArgs, (THostVector<int>{pTex->mnBind, TEST_FORMAT}));
        // Deletes glass, so that the next case, which binds at time 1.0 as well, gets a procedure
        // not yet drawn at that time.
        CTexProcedure::mfClearAll();
    }
}

TEST_F(CProcPhongTest, RefractionDisplacesTheSourceByTheShade)
{
    STestTexture* pTex = mfProcTexture("glass", 16, 16);
    CWaterPhongProcedure* pPhong = mfPhong("FrameRate = 16\nRefraction\nBumpMapLight = 0\nPhongRange = 0");
    // At rest, with no light angle and no range, the shade is 0 and so is its displacement; the
    // loop below therefore expects the source in place.
    EXPECT_EQ(pPhong->mRenderTable[512], 0);
    mfBind(pPhong, pTex, 1.0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(mpRenderer->mLastTexels[i], pTex->mPalette[pTex->mData[i]]);
}
}  // namespace
