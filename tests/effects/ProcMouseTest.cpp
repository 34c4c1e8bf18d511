// Mouse editing of the water and sparks procedures, as the host drives it:
// settings written into the procedure, then the editing slots with texel
// coordinates and button flags.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "RenderDll/Common/ProcTextures/ProcSparks.h"
#include "RenderDll/Common/ProcTextures/ProcWater.h"
#include "tests/effects/ProcTestFixture.h"

namespace
{
// Checks that mouse presses, drags and releases edit the drop list of a water procedure, and the
// spark list and texels of a sparks procedure. Each fixture loads a 32 x 32 procedure from script
// text and releases the mouse, because the last position and buttons outlive a test. A test then
// writes brush settings into the procedure, calls a mouse method or mfAddSpark, and compares the
// entries that result. In the button flags 1 adds and 2 removes. Removal fills a freed slot with
// the last entry, so list order is part of what is checked.
class CProcWaterMouseTest : public CProcTest
{
protected:
    void SetUp() override
    {
        CProcTest::SetUp();
        mpWater = mfLoad<CWaterProcedure>("Water", "lake", "USize = 32\nVSize = 32");
        mpWater->mfMouseMove(0, -100.0f, -100.0f);  // forget the previous drag
    }
    CWaterProcedure* mpWater = nullptr;
};

struct SAddDropCase
{
    const char* mszCase;
    int meMouseDrop;
    uint8_t mnSpeed, mnPhase, mnSize, mnSizeX, mnSizeY, mnDepth;
    SWaterDrop mExpected;  // at texel (9, 6): cell (4, 3)
};

TEST_F(CProcWaterMouseTest, AddedDropsTakeTheMouseSettings)
{
    // The phase has already advanced by frame times speed: for the phase spot (5 * 2 + 3) * 256 =
    // 3328. For the whirly 65535 / 28 is 2340, so 2 * 256 + 5 * 2340 = 12212; speed 200 turns it
    // into the backward type. The single size 9 fills both sizes of the oscillator and the line,
    // while area and rain take SizeX and SizeY, the area raising a width of 1 to 2.
    const SAddDropCase Cases[] = {
        {"phase spot", WDROP_PhaseSpot, 2, 3, 9, 0, 0, 50, {WDROP_PhaseSpot, 0, 4, 3, (5 * 2 + 3) * 256, 512, 0, 0}},
        {"oscillator", WDROP_VerticalOsc, 1, 0, 9, 0, 0, 50, {WDROP_VerticalOsc, 0, 4, 3, 5 * 256, 256, 9, 9}},
        {"line", WDROP_DiagonalLine2, 1, 0, 9, 0, 0, 50, {WDROP_DiagonalLine2, 50, 4, 3, 0, 0, 9, 9}},
        {"area", WDROP_AreaClamp, 1, 0, 9, 1, 6, 50, {WDROP_AreaClamp, 50, 4, 3, 0, 0, 2, 6}},
        {"rain", WDROP_RainDrops, 1, 0, 9, 1, 6, 50, {WDROP_RainDrops, 50, 4, 3, 0, 0, 1, 6}},
        {"leaky tap", WDROP_LeakyTap, 8, 1, 9, 0, 0, 50, {WDROP_LeakyTap, 50, 4, 3, (5 * 8 + 1) * 256, 2, 0, 0}},
        {"whirly", WDROP_Whirly, 100, 2, 9, 3, 4, 50,
         {WDROP_Whirly, 50, 4, 3, static_cast<uint16_t>(2 * 256 + 5 * (65535 / 28)), 65535 / 28, 3, 4}},
        {"whirly back", WDROP_Whirly, 200, 0, 9, 3, 4, 50,
         {WDROP_WhirlyBack, 50, 4, 3, static_cast<uint16_t>(5 * 897), 897, 3, 4}},
        {"mover", WDROP_RandomMover, 9, 9, 9, 9, 9, 50, {WDROP_RandomMover, 0, 4, 3, 0, 0, 0, 0}},
    };
    for (const SAddDropCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCase);
        mpWater->mfReset(0x1);
        mpWater->mnFrame = 5;
        mpWater->meMouseDrop = Case.meMouseDrop;
        mpWater->mnMouseSpeed = Case.mnSpeed;
        mpWater->mnMousePhase = Case.mnPhase;
        mpWater->mnMouseSize = Case.mnSize;
        mpWater->mnMouseSizeX = Case.mnSizeX;
        mpWater->mnMouseSizeY = Case.mnSizeY;
        mpWater->mnMouseDepth = Case.mnDepth;
        const uint8_t nCount = mpWater->mnPulseOffset;
        // Two texels share a cell, so 9.5 and 6.0 halve to (4, 3) with the fraction dropped.
        mpWater->mfClick(1, 9.5f, 6.0f);
        ASSERT_EQ(mpWater->mnDrops, 1);
        const SWaterDrop& Drop = mpWater->mDrops[0];
        EXPECT_EQ(Drop.meType, Case.mExpected.meType);
        EXPECT_EQ(Drop.mnDepth, Case.mExpected.mnDepth);
        EXPECT_EQ(Drop.mnX, Case.mExpected.mnX);
        EXPECT_EQ(Drop.mnY, Case.mExpected.mnY);
        EXPECT_EQ(Drop.mnPhase, Case.mExpected.mnPhase);
        EXPECT_EQ(Drop.mnSpeed, Case.mExpected.mnSpeed);
        EXPECT_EQ(Drop.mnSizeX, Case.mExpected.mnSizeX);
        EXPECT_EQ(Drop.mnSizeY, Case.mExpected.mnSizeY);
        EXPECT_EQ(mpWater->mnPulseOffset, static_cast<uint8_t>(nCount + 1));
    }
}

TEST_F(CProcWaterMouseTest, AClickWithBothButtonsAddsAndRemovesAtOnce)
{
    // The new drop lies 0 away from the cursor, within reach of the removal. Adding has to come
    // first, or one drop would stay behind.
    mpWater->mfClick(3, 10.0f, 10.0f);
    EXPECT_EQ(mpWater->mnDrops, 0);
    // Outside the texture nothing is added.
    mpWater->mfClick(1, 32.0f, 4.0f);
    mpWater->mfClick(1, 4.0f, -1.0f);
    EXPECT_EQ(mpWater->mnDrops, 0);
}

// A held button adds a drop when position or flags differ from the last call: the repeated (4, 4)
// adds nothing, x = 5 adds the second drop, and flag 4 at an unmoved cursor the third.
TEST_F(CProcWaterMouseTest, DraggingLeavesOneDropPerChange)
{
    mpWater->meMouseDrop = WDROP_FixedDepth;
    mpWater->mfMouseMove(1, 4.0f, 4.0f);
    mpWater->mfMouseMove(1, 4.0f, 4.0f);
    EXPECT_EQ(mpWater->mnDrops, 1);
    mpWater->mfMouseMove(1, 5.0f, 4.0f);
    mpWater->mfMouseMove(1 | 4, 5.0f, 4.0f);
    EXPECT_EQ(mpWater->mnDrops, 3);
    // Lines and areas leave no trail.
    mpWater->meMouseDrop = WDROP_HorizontalLine;
    mpWater->mfMouseMove(1, 20.0f, 20.0f);
    mpWater->mfMouseMove(1, 21.0f, 20.0f);
    EXPECT_EQ(mpWater->mnDrops, 3);
}

// The pass walks the list by index. (10, 10) goes and (4, 10) takes slot 0; (16, 16) goes and (28,
// 28) takes slot 1; then (17, 16) goes. (4, 10) survives although it is near, because its new slot
// was already passed.
TEST_F(CProcWaterMouseTest, TheRemovingButtonTakesTheDropsNearby)
{
    mpWater->meMouseDrop = WDROP_FixedDepth;
    // Drops hold cells, not texels: 16 and 17 both become cell 8, which measures 6 + 6 = 12 from
    // the cursor.
    const std::pair<float, float> Places[] = {{10, 10}, {16, 16}, {17, 16}, {28, 28}, {4, 10}};
    for (const auto& Place : Places)
        mpWater->mfClick(1, Place.first, Place.second);
    ASSERT_EQ(mpWater->mnDrops, 5);
    // (10, 10) is 0 away, (16, 16) and (17, 16) 12, (28, 28) 36 and (4, 10) 6;
    // a drop moved into a freed place is not tested again in the same pass.
    mpWater->mfMouseMove(2, 10.0f, 10.0f);
    ASSERT_EQ(mpWater->mnDrops, 2);
    EXPECT_EQ(mpWater->mDrops[0].mnX, 2);
    EXPECT_EQ(mpWater->mDrops[1].mnX, 14);
}

TEST_F(CProcWaterMouseTest, CellsAreSetInEitherGrid)
{
    mpWater->mfSetCell(3, 2, 40.7f);
    // A row is 32 bytes, 16 cells of one grid and then 16 of the other, so x = 19 is cell 3 of the
    // second grid.
    mpWater->mfSetCell(16 + 3, 2, 41.0f);
    mpWater->mfSetCell(32 + 5, 16 + 1, 42.0f);  // masked to the field
    EXPECT_EQ(mpWater->mpField[2 * 32 + 3], 40);
    EXPECT_EQ(mpWater->mpField[2 * 32 + 19], 41);
    EXPECT_EQ(mpWater->mpField[1 * 32 + 5], 42);
}

class CProcSparksMouseTest : public CProcTest
{
protected:
    void SetUp() override
    {
        CProcTest::SetUp();
        mpTex = mfProcTexture("fire", 32, 32);
        std::fill(mpTex->mData.begin(), mpTex->mData.end(), 0);
        mpSparks = mfLoad<CSparksProcedure>("Sparks", "fire", "USize = 32\nVSize = 32\nLimitSparks = 64");
        mpSparks->mfMouseMove(0, 31.0f, 31.0f);  // release whatever the last test held
        // Comes after the release, because letting go of a button can itself leave a spark, as a
        // line lightning does.
        mpSparks->mfReset(0x1);
    }
    std::vector<std::pair<int, int>> mfPlaces() const
    {
        std::vector<std::pair<int, int>> Places;
        for (int i = 0; i < mpSparks->mnSparks; ++i)
            Places.emplace_back(mpSparks->mSparks.mpData[i].mnX, mpSparks->mSparks.mpData[i].mnY);
        return Places;
    }
    STestTexture* mpTex = nullptr;
    CSparksProcedure* mpSparks = nullptr;
};

// A drag fills the texels from the old position up to, but not including, the cursor. From (0, 0)
// to (5, 2) y runs 0, 0.4, 0.8, 1.2, 1.6 and is rounded. The cursor's own texel opens the next
// line, so (5, 2) is not doubled.
TEST_F(CProcSparksMouseTest, DraggingABurnAddsALineBehindTheCursor)
{
    mpSparks->meMouseSpark = SPARK_Burn;
    mpSparks->mfMouseMove(0, 0.0f, 0.0f);
    mpSparks->mfMouseClick(1, 0.0f, 0.0f);
    EXPECT_EQ(mpSparks->mnPressX, 0);
    // Discards whatever the press added, leaving the drag alone to be checked.
    mpSparks->mnSparks = 0;
    mpSparks->mfMouseMove(1, 5.0f, 2.0f);
    EXPECT_EQ(mfPlaces(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    mpSparks->mfMouseMove(1, 5.0f, 5.0f);
    EXPECT_EQ(mpSparks->mnSparks, 8);
    EXPECT_EQ(mfPlaces()[5], std::make_pair(5, 2));
}

// The press fixes the start, the moves shift the far end and the release finishes the bolt, so two
// drags still leave one spark. Its offsets are 30 - 10 = 20 and 16 - 10 = 6.
TEST_F(CProcSparksMouseTest, ALineLightningIsDrawnByPressDragAndRelease)
{
    mpSparks->meMouseSpark = SPARK_LineLightning;
    mpSparks->mnMouseHeat = 200;
    mpSparks->mMouseParams[3] = 9;  // P4
    mpSparks->mfMouseMove(0, 10.0f, 10.0f);
    mpSparks->mfMouseClick(1, 10.0f, 10.0f);
    EXPECT_EQ(mpSparks->mnPressX, 10);
    mpSparks->mfMouseMove(1, 22.0f, 13.0f);
    mpSparks->mfMouseMove(1, 30.0f, 16.0f);
    mpSparks->mfMouseMove(0, 30.0f, 16.0f);
    ASSERT_EQ(mpSparks->mnSparks, 1);
    const SSpark& Bolt = mpSparks->mSparks.mpData[0];
    EXPECT_EQ(Bolt.mnX, 10);
    EXPECT_EQ(Bolt.mnY, 10);
    EXPECT_EQ(Bolt.mnA, 20);
    EXPECT_EQ(Bolt.mnB, 6);
    EXPECT_EQ(Bolt.mnHeat, 200 | 3);
    EXPECT_EQ(Bolt.mnD, 9);
    EXPECT_EQ(mpSparks->mnPressX, 0);

    // A press and release in place leaves a closed bolt of heat 0.
    mpSparks->mMouseParams[3] = 0;
    mpSparks->mfMouseClick(1, 4.0f, 4.0f);
    mpSparks->mfMouseClick(0, 4.0f, 4.0f);
    ASSERT_EQ(mpSparks->mnSparks, 2);
    EXPECT_EQ(mpSparks->mSparks.mpData[1].mnHeat, 0);
    EXPECT_EQ(mpSparks->mSparks.mpData[1].mnD, 1);
}

// In the first pass (10, 22) moves into slot 0 and (4, 4) into slot 1, so both outlast it at a
// distance of 12. (17, 16) is 7 + 6 = 13 away and stays both times, unlike a water drop there,
// since sparks keep full texels.
TEST_F(CProcSparksMouseTest, TheRemovingButtonTakesTheSparksNearby)
{
    mpSparks->meMouseSpark = SPARK_Stars;
    const std::pair<int, int> Places[] = {{10, 10}, {16, 16}, {17, 16}, {4, 4}, {10, 22}};
    for (const auto& Place : Places)
    {
        mpSparks->mfMouseClick(1, Place.first, Place.second);
        mpSparks->mfMouseClick(0, Place.first, Place.second);
    }
    ASSERT_EQ(mpSparks->mnSparks, 5);
    // All but (17, 16) lie within 12; the sparks moved into freed slots wait
    // for the next pass.
    mpSparks->mfMouseClick(2, 10.0f, 10.0f);
    EXPECT_EQ(mfPlaces(), (std::vector<std::pair<int, int>>{{10, 22}, {4, 4}, {17, 16}}));
    mpSparks->mfMouseClick(2, 10.0f, 10.0f);
    EXPECT_EQ(mfPlaces(), (std::vector<std::pair<int, int>>{{17, 16}}));
}

struct SAddSparkCase
{
    const char* mszCase;
    int meMouseSpark;
    uint8_t mnMirror;
    SSpark mExpected;
    int mnCopies;
};

// The types spread P1..P7 over A to D in their own ways. P6 = 60 arrives as 60 + 128 = 188 where
// it is a signed step, so 128 means standing still. Stars carry the heat in A, the lissajous takes
// its heat from P1, and the local cloud differs from the custom one by P3 in C.
TEST_F(CProcSparksMouseTest, AddedSparksTakeTheMouseSettings)
{
    // P1..P7 = 10, 20, 30, 40, 50, 60, 70; heat 100; frame 3.
    const SAddSparkCase Cases[] = {
        {"sparkle", SPARK_Sparkle, 0, {SPARK_Sparkle, 100, 8, 6, 10, 20, 0, 0}, 1},
        {"blaze right", SPARK_BlazeRight, 0, {SPARK_BlazeRight, 100, 8, 6, 0, 0, 10, 0}, 1},
        {"cylinder", SPARK_Cylinder, 0, {SPARK_Cylinder, 100, 8, 6, 170, 10, 0, 188}, 1},
        {"cylinder, 3 mirrored", SPARK_Cylinder3D, 3, {SPARK_Cylinder3D, 100, 8, 6, 170, 10, 0, 188}, 3},
        {"jugglers", SPARK_Jugglers, 0, {SPARK_Jugglers, 100, 8, 6, 170, 10, 0, 188}, 1},
        {"emit", SPARK_Emit, 0, {SPARK_Emit, 100, 8, 6, 188, 57, 0, 23}, 1},
        {"flocks", SPARK_Flocks, 0, {SPARK_Flocks, 100, 8, 6, 128, 10, 128, 225}, 1},
        {"custom cloud", SPARK_CustomCloud, 0, {SPARK_CustomCloud, 100, 8, 6, 188, 128, 0, 245}, 1},
        {"local cloud", SPARK_LocalCloud, 0, {SPARK_LocalCloud, 100, 8, 6, 188, 128, 30, 245}, 1},
        {"stars", SPARK_Stars, 0, {SPARK_Stars, 100, 8, 6, 100, 0, 0, 0}, 1},
        {"sphere", SPARK_SphereLightning, 0, {SPARK_SphereLightning, 100, 8, 6, 0, 0, 10, 96}, 1},
        {"wheel", SPARK_Wheel, 0, {SPARK_Wheel, 100, 8, 6, 50, 10, 40, 225}, 1},
        {"sprinkler", SPARK_Sprinkler, 0, {SPARK_Sprinkler, 100, 8, 6, 50, 128, 128, 40}, 1},
        {"lissajous", SPARK_Lissajous, 0, {SPARK_Lissajous, 10, 8, 6, 50, 40, 188, 138}, 1},
    };
    for (const SAddSparkCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCase);
        mpSparks->mfReset(0x1);
        mpSparks->mnFrame = 3;
        mpSparks->mnMouseHeat = 100;
        for (int i = 0; i < 7; ++i)
            mpSparks->mMouseParams[i] = static_cast<uint8_t>(10 * (i + 1));
        mpSparks->mnMouseMirror = Case.mnMirror;
        mpSparks->mnPressX = 0;
        mpSparks->meMouseSpark = Case.meMouseSpark;
        mpSparks->mfAddSpark(8, 6);
        ASSERT_EQ(mpSparks->mnSparks, Case.mnCopies);
        const SSpark& Spark = mpSparks->mSparks.mpData[0];
        EXPECT_EQ(Spark.meType, Case.mExpected.meType);
        EXPECT_EQ(Spark.mnHeat, Case.mExpected.mnHeat);
        EXPECT_EQ(Spark.mnX, Case.mExpected.mnX);
        EXPECT_EQ(Spark.mnY, Case.mExpected.mnY);
        EXPECT_EQ(Spark.mnA, Case.mExpected.mnA);
        EXPECT_EQ(Spark.mnB, Case.mExpected.mnB);
        EXPECT_EQ(Spark.mnC, Case.mExpected.mnC);
        EXPECT_EQ(Spark.mnD, Case.mExpected.mnD);
        // The copies differ in A by about a third of the byte range: 170, 255, then 340 wrapped to
        // 84.
        for (int k = 1; k < Case.mnCopies; ++k)
            EXPECT_EQ(mpSparks->mSparks.mpData[k].mnA, static_cast<uint8_t>(Spark.mnA + 85 * k));
    }
}

// The reach comes out as 4 + 20 - 40 = -16 and is kept without its sign. The spark shifts left by
// it to x = 4, and the step 2 is reversed to -2, stored as 254.
TEST_F(CProcSparksMouseTest, AMirroredCylinderReachesBackToThePress)
{
    mpSparks->meMouseSpark = SPARK_Cylinder;
    mpSparks->mMouseParams[0] = 4;    // P1
    mpSparks->mMouseParams[5] = 130;  // P6: step 2
    mpSparks->mnMouseMirror = 1;
    mpSparks->mnPressX = 10;
    mpSparks->mfAddSpark(20, 5);
    ASSERT_EQ(mpSparks->mnSparks, 1);
    const SSpark& Spark = mpSparks->mSparks.mpData[0];
    EXPECT_EQ(Spark.mnB, 16);      // |4 + 20 - 40|
    EXPECT_EQ(Spark.mnX, 20 - 16);
    EXPECT_EQ(Spark.mnD, static_cast<uint8_t>(-2));
}

// A coordinate equal to the size is accepted, while 33 and -1 are refused, so one of three calls
// adds a spark. The 100 further calls outnumber the 64 slots, and the surplus adds nothing.
TEST_F(CProcSparksMouseTest, SparksMayStandOnTheFarEdgeAndStopAtTheLimit)
{
    mpSparks->meMouseSpark = SPARK_Burn;
    mpSparks->mfAddSpark(32, 32);
    mpSparks->mfAddSpark(33, 0);
    mpSparks->mfAddSpark(0, -1);
    EXPECT_EQ(mpSparks->mnSparks, 1);
    for (int i = 0; i < 100; ++i)
        mpSparks->mfAddSpark(i % 32, 1);
    EXPECT_EQ(mpSparks->mnSparks, mpSparks->mnLimit);
}

// Painting needs cells, which a frame takes from mSource; until then a click and mfSetCell must
// leave the texels at 0.
TEST_F(CProcSparksMouseTest, PaintingWaitsForAFrame)
{
    mpSparks->meMouseSpark = SPARK_Idle;
    mpSparks->mfMouseClick(0, 5.0f, 5.0f);
    mpSparks->mfSetCell(1, 1, 99.0f);
    for (uint8_t nCell : mpTex->mData)
        ASSERT_EQ(nCell, 0);
    mpSparks->mSource = &mpTex->mPic;
    mpSparks->mfFrame(1);
    mpSparks->mfMouseMove(0, 0.0f, 5.0f);
    mpSparks->mfMouseClick(0, 9.0f, 9.0f);
    mpSparks->mfSetCell(33, 1, 99.0f);
    EXPECT_EQ(mpTex->mData[5 * 32 + 31], 255);  // x - 1 wraps
    EXPECT_EQ(mpTex->mData[5 * 32 + 0], 255);
    EXPECT_EQ(mpTex->mData[5 * 32 + 1], 255);
    EXPECT_EQ(mpTex->mData[9 * 32 + 9], 255);
    EXPECT_EQ(mpTex->mData[1 * 32 + 1], 99);
}
}  // namespace
