// The sparks procedure: its block and spark list, the fade table, emitters
// and particles with the shared random generator, lightning, stars and the
// frame over the texture's own texels.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderDll/Common/ProcTextures/ProcSparks.h"
#include "tests/effects/ProcTestFixture.h"

namespace
{
// Tests the sparks procedure from its script text to the uploaded texels. The fixture loads a
// script and can bind the cells to a zeroed 32 x 32 texture. Tests then call mfSimulate, which
// moves and draws the sparks, or mfFrame, which also blurs the cells. Emitters hold the front of
// one list and their particles take the free slots behind them. Several tests leave out the
// emitters and write a particle straight into slot 0.
class CProcSparksTest : public CProcTest
{
protected:
    // Loading a name again rereads the script into the same procedure, so a pointer from an
    // earlier call shows the new settings.
    CSparksProcedure* mfSparks(const std::string& Text, const char* szName = "fire")
    {
        return mfLoad<CSparksProcedure>("Sparks", szName, "USize = 32\nVSize = 32\n" + Text);
    }
    // A procedure whose cells are a 32 x 32 texture of zeros.
    CSparksProcedure* mfReady(const std::string& Text)
    {
        mpTex = mfProcTexture("fire", 32, 32);
        std::fill(mpTex->mData.begin(), mpTex->mData.end(), 0);
        CSparksProcedure* pSparks = mfSparks(Text);
        pSparks->mSource = &mpTex->mPic;
        // With the argument 1 the frame binds mpCells but runs no step, so mnFrame is still 0 and
        // a pulse starts at its scripted heat.
        pSparks->mfFrame(1);
        EXPECT_EQ(pSparks->mpCells, mpTex->mData.data());
        return pSparks;
    }
    uint8_t mfCell(int nX, int nY) const { return mpTex->mData[nY * 32 + nX]; }
    int mfLit() const
    {
        int n = 0;
        for (uint8_t nCell : mpTex->mData)
            n += nCell != 0;
        return n;
    }
    STestTexture* mpTex = nullptr;
};

struct SLimitCase
{
    const char* mszCase;
    int mnSparks;     // emitters in the script
    const char* mszLimit;  // LimitSparks value, or null
    int mnLimit;
    int mnActive;
};

// Without a limit three emitters get 4 slots and none get 0. A limit of 2 holds for two emitters
// but becomes 4 for three, while a limit of 4 cuts six emitters to the first four. A limit of -5
// gives 4 slots.
TEST_F(CProcSparksTest, TheSparkListIsSizedByItsLimit)
{
    const SLimitCase Cases[] = {
        {"three, no limit", 3, nullptr, 4, 3},
        {"two of two", 2, "2", 2, 2},
        {"three of two", 3, "2", 4, 3},
        {"six of four", 6, "4", 4, 4},
        {"none, no limit", 0, nullptr, 0, 0},
        {"negative", 1, "-5", 4, 1},
        {"too many", 1, "5000", MAX_SPARKS_LIMIT, 1},
    };
    int nCase = 0;
    for (const SLimitCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCase);
        std::string Text;
        for (int i = 0; i < Case.mnSparks; ++i)
            Text += "Spark 'Burn' { X = " + std::to_string(i) + " }\n";
        if (Case.mszLimit)
            Text += std::string("LimitSparks = ") + Case.mszLimit + "\n";
        // A name of its own gives each case a fresh procedure instead of a reread one.
        CSparksProcedure* pSparks = mfSparks(Text, ("f" + std::to_string(nCase++)).c_str());
        EXPECT_EQ(pSparks->mnLimit, Case.mnLimit);
        EXPECT_EQ(pSparks->mSparks.mnUse, Case.mnLimit);
        EXPECT_EQ(pSparks->mnSparks, Case.mnActive);
        for (int i = 0; i < Case.mnActive; ++i)
            EXPECT_EQ(pSparks->mSparks.mpData[i].mnX, i);
    }
}

// Bad entries are logged and reading goes on: the unknown Bonfire is skipped, the Pulse whose A
// has no value is kept with its D, and the empty last Spark adds nothing, which leaves two. Spark
// names match in lower case too.
TEST_F(CProcSparksTest, TheBlockReadsSparksAndSettings)
{
    CSparksProcedure* pSparks = mfSparks(
        "Heat = 300\nRising\nFrameRate = 30\n"
        "Spark 'lissajous' { X = 3 Y = 4 Heat = 500 A = 1 B = 2 C = 3 D = 4 }\n"
        "Spark 'Bonfire' { X = 1 }\nSpark 'Pulse' {\nA\nD = 16\n}\nSpark = ");
    // The fade heat is held at 255, while a spark's heat below keeps its low byte: 500 & 255 =
    // 244.
    EXPECT_EQ(pSparks->mnFadeHeat, 255);
    EXPECT_EQ(pSparks->mbRising, 1);
    EXPECT_EQ(pSparks->mfFrameRate, 30.0f);
    EXPECT_EQ(pSparks->mfTriggerRate, 30.0f);
    ASSERT_EQ(pSparks->mnSparks, 2);
    const SSpark& Spark = pSparks->mSparks.mpData[0];
    EXPECT_EQ(Spark.meType, SPARK_Lissajous);
    EXPECT_EQ(Spark.mnX, 3);
    EXPECT_EQ(Spark.mnY, 4);
    EXPECT_EQ(Spark.mnHeat, 500 & 255);
    EXPECT_EQ(Spark.mnA, 1);
    EXPECT_EQ(Spark.mnD, 4);
    EXPECT_EQ(pSparks->mSparks.mpData[1].mnD, 16);
    EXPECT_TRUE(mfLogged("Unknown Spark name 'Bonfire' (Ignoring)\n"));
    EXPECT_TRUE(mfLogged("missing HorSpeed Spark argument in Procedure 'Sparks' for Effector 'fire'\n"));
    EXPECT_TRUE(mfLogged("missing Spark argument for Procedure 'Sparks' for Effector 'fire'\n"));
    mfSparks("Heat = -3\nLimitSparks");
    EXPECT_EQ(pSparks->mnFadeHeat, 4);
    EXPECT_TRUE(mfLogged("missing SparksLimit argument for Procedure 'Sparks' for Effector 'fire'\n"));
    EXPECT_EQ(pSparks->mnSparks, 0);
}

struct SFadeCase
{
    int mnHeat;
    int mnIndex;
    int mnEntry;
};

// The index is a sum of four cells. The entries fit a quarter of it, shifted by (heat - 239) / 16
// and held to 0..255: at 400, heat 239 gives 100, 255 gives 101, and 0 takes off nearly 15 to give
// 85.
TEST_F(CProcSparksTest, TheFadeTableAveragesAndFades)
{
    const SFadeCase Cases[] = {
        {239, 400, 100}, {239, 1020, 255}, {255, 400, 101}, {255, 1023, 255},
        {0, 400, 85},    {0, 40, 0},       {239, 2, 0},
    };
    for (const SFadeCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.mnHeat) + " at " + std::to_string(Case.mnIndex));
        CSparksProcedure* pSparks = mfSparks("Heat = " + std::to_string(Case.mnHeat));
        EXPECT_EQ(pSparks->mnBuiltHeat, Case.mnHeat);
        EXPECT_EQ(pSparks->mFadeTable[Case.mnIndex], Case.mnEntry);
    }
}

// A pulse writes its heat and then adds D, wrapping from 240 to 0 on step 17. A signal climbs by D
// as well but writes only above C, so from 190 in steps of 4 it first shows 202, on the fourth
// step.
TEST_F(CProcSparksTest, PulsesAndSignalsWriteTheirHeat)
{
    CSparksProcedure* pSparks =
        mfReady("Spark 'Pulse' { X = 2 Y = 3 Heat = 0 D = 16 }\nSpark 'Signal' { X = 5 Y = 5 Heat = 190 C = 200 D = 4 }");
    std::vector<int> Pulse, Signal;
    for (int i = 0; i < 18; ++i)
    {
        // A dark signal writes nothing, so the cell would otherwise keep an earlier value.
        mpTex->mData[5 * 32 + 5] = 0;
        pSparks->mfSimulate();
        Pulse.push_back(mfCell(2, 3));
        Signal.push_back(mfCell(5, 5));
    }
    EXPECT_EQ(Pulse, (std::vector<int>{0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208,
                                       224, 240, 0, 16}));
    // 190, 194, 198 stay dark; 202 .. 254 show; then it wraps to a random heat.
    EXPECT_EQ(Signal[2], 0);
    EXPECT_EQ(Signal[3], 202);
    EXPECT_EQ(Signal[16], 254);
    EXPECT_EQ(pSparks->mnFrame, 18);
}

TEST_F(CProcSparksTest, ABurnWritesTheNextRandomByte)
{
    CSparksProcedure* pSparks = mfReady("Spark 'Burn' { X = 7 Y = 9 }");
    for (int i = 0; i < 5; ++i)
    {
        // Looks ahead without using the value up, so it has to come before the step that draws it.
        const uint32_t nNext = mfPeekRandom(1)[0];
        pSparks->mfSimulate();
        ASSERT_EQ(mfCell(7, 9), nNext & 255);
    }
}

struct SLifeCase
{
    const char* mszCase;
    SSpark mSpark;
    int mnSteps;  // the step that kills it
};

// What wears out depends on the type. A blaze loses 5 heat a step, so 255 lasts 51 steps and the
// 52nd kills it. The cone with C = 50 dies on step 50, the eel with C = 3 on step 4.
TEST_F(CProcSparksTest, ParticlesLiveTheirCount)
{
    const SLifeCase Cases[] = {
        {"blaze", {SPARK_BlazeBit, 255, 4, 4, 0, 0, 0, 0}, 52},
        {"cone", {SPARK_Faller, 200, 4, 4, 0, 0, 50, 2}, 50},
        {"organic", {SPARK_OrganicBit, 0, 4, 4, 0, 0, 255, 0}, 22},
        {"cloud", {SPARK_CloudBit, 0, 4, 4, 0, 0, 0, 0}, 63},
        {"eel", {SPARK_Eel, 100, 4, 4, 0, 0, 3, 0}, 4},
        {"drifter", {SPARK_Drifter, 100, 4, 4, 0, 0, 0, 10}, 9},
        {"drop", {SPARK_Drop, 100, 4, 4, 0, 0, 0, 10}, 5},
    };
    for (const SLifeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCase);
        CSparksProcedure* pSparks = mfReady("LimitSparks = 4");
        // No emitter is in the script, so the list is empty once this particle dies.
        pSparks->mSparks.mpData[0] = Case.mSpark;
        pSparks->mnSparks = 1;
        int nStep = 0;
        while (pSparks->mnSparks && nStep < 300)
        {
            ++nStep;
            pSparks->mfSimulate();
        }
        EXPECT_EQ(nStep, Case.mnSteps);
        CTexProcedure::mfClearAll();
    }
}

// A particle that drifts by its own steps first puts its new heat at its
// pixel (steps of 0 keep it there).
TEST_F(CProcSparksTest, DriftingParticlesPutTheirHeatAtTheirPixel)
{
    // Cooling comes before drawing: the blaze shows 255 - 5, the drifter and the drop 100 - D, the
    // cooler 100 - C. The cone and the eel are drawn at unchanged heat.
    const struct
    {
        const char* mszCase;
        SSpark mSpark;
        int mnHeat;
    } Cases[] = {
        {"blaze", {SPARK_BlazeBit, 255, 4, 4, 0, 0, 0, 0}, 250},
        {"drifter", {SPARK_Drifter, 100, 4, 4, 0, 0, 0, 10}, 90},
        {"cooler", {SPARK_Cooler, 100, 4, 4, 0, 0, 7, 10}, 93},
        {"cone", {SPARK_Faller, 200, 4, 4, 0, 0, 50, 2}, 200},
        {"eel", {SPARK_Eel, 100, 4, 4, 0, 0, 3, 0}, 100},
        {"drop", {SPARK_Drop, 100, 4, 4, 0, 0, 0, 10}, 90},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCase);
        CSparksProcedure* pSparks = mfReady("LimitSparks = 4");
        pSparks->mSparks.mpData[0] = Case.mSpark;
        pSparks->mnSparks = 1;
        pSparks->mfSimulate();
        EXPECT_EQ(mfCell(4, 4), Case.mnHeat);
        CTexProcedure::mfClearAll();
    }
}

// Its step A drifts it across and B down; a step of 0 never moves it.
TEST_F(CProcSparksTest, ADriftingParticleMovesOnlyAlongItsNonZeroStep)
{
    const struct
    {
        uint8_t mnA, mnB;
        bool mbStaysInX, mbStaysInY;
    } Cases[] = {{127, 0, false, true}, {0, 127, true, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.mnA);
        CSparksProcedure* pSparks = mfReady("LimitSparks = 4");
        // Losing D = 1 a step from heat 200, it outlives the eight steps and still fills slot 0
        // afterwards.
        pSparks->mSparks.mpData[0] = {SPARK_Drifter, 200, 4, 4, Case.mnA, Case.mnB, 0, 1};
        pSparks->mnSparks = 1;
        for (int i = 0; i < 8; ++i)
            pSparks->mfSimulate();
        const SSpark& Spark = pSparks->mSparks.mpData[0];
        EXPECT_EQ(Spark.mnX == 4, Case.mbStaysInX);
        EXPECT_EQ(Spark.mnY == 4, Case.mbStaysInY);
        CTexProcedure::mfClearAll();
    }
}

// B gains 3 a step, 40 * 3 = 120 after the fortieth, and stops at 123. The count C = 60 outlasts
// the 45 steps.
TEST_F(CProcSparksTest, AConeParticleFallsFasterUntil123)
{
    CSparksProcedure* pSparks = mfReady("LimitSparks = 4");
    pSparks->mSparks.mpData[0] = {SPARK_Faller, 200, 4, 4, 0, 0, 60, 0};
    pSparks->mnSparks = 1;
    std::vector<int> Fall;
    for (int i = 0; i < 45; ++i)
    {
        pSparks->mfSimulate();
        Fall.push_back(pSparks->mSparks.mpData[0].mnB);
    }
    EXPECT_EQ(Fall[0], 3);
    EXPECT_EQ(Fall[39], 120);
    EXPECT_EQ(Fall[40], 123);
    EXPECT_EQ(Fall[44], 123);
}

TEST_F(CProcSparksTest, EmittersSpawnOnlyIntoFreeSlots)
{
    // Three emitters and the default limit of 4: one particle at a time.
    CSparksProcedure* pSparks =
        mfReady("Spark 'Blaze' { X = 8 Y = 8 Heat = 255 }\nSpark 'Burn' { }\nSpark 'Burn' { X = 1 }");
    ASSERT_EQ(pSparks->mnLimit, 4);
    int nMost = 0;
    for (int i = 0; i < 200; ++i)
    {
        pSparks->mfSimulate();
        nMost = std::max(nMost, pSparks->mnSparks);
        ASSERT_LE(pSparks->mnSparks, 4);
        // Emitters keep slots 0 to 2, so whatever follows must be a particle of the blaze; the
        // burns spawn none.
        for (int k = 3; k < pSparks->mnSparks; ++k)
            ASSERT_EQ(pSparks->mSparks.mpData[k].meType, SPARK_BlazeBit);
    }
    EXPECT_EQ(nMost, 4);
}

// The low bit of a code is its sign, odd meaning backwards. Encoding overwrites that bit, so 9
// becomes 8 and -6 becomes 7, while decoding keeps the whole code as the size and reads 7 as -7.
TEST_F(CProcSparksTest, LightningOffsetCodes)
{
    EXPECT_EQ(fSparkOffset(7), -7);
    EXPECT_EQ(fSparkOffset(6), 6);
    EXPECT_EQ(fSparkOffsetCode(-6), 7);
    EXPECT_EQ(fSparkOffsetCode(6), 6);
    EXPECT_EQ(fSparkOffsetCode(9), 8);
    EXPECT_EQ(fSparkOffsetCode(-10), 11);
}

struct SBoltCase
{
    uint8_t mnCodeX;
    uint8_t mnCodeY;
    int mnPoints;
    int mnFromX, mnToX;  // columns the points take, the flat way
};

// The longer offset sets the number of points. Codes 20 and 6 from x = 10 fill columns 10 to 29,
// leaving out the end at 30; codes 4 and 14 light 14 points.
TEST_F(CProcSparksTest, ALightningDrawsOnePointPerStepOfItsMajorAxis)
{
    const SBoltCase Cases[] = {
        {20, 6, 20, 10, 29},   // flat, to the right
        {21, 6, 20, 0, 0},     // flat, to the left: drawn back from the far end
        {4, 14, 14, 0, 0},     // steep
    };
    for (const SBoltCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.mnCodeX) + "," + std::to_string(Case.mnCodeY));
        CSparksProcedure* pSparks = mfReady("LimitSparks = 4");
        // Equal heats at both ends rule out a ramp, so a lit texel must hold exactly 200.
        pSparks->mfLightning(10, 10, Case.mnCodeX, Case.mnCodeY, 200, 200);
        EXPECT_EQ(mfLit(), Case.mnPoints);
        for (uint8_t nCell : mpTex->mData)
            ASSERT_TRUE(nCell == 0 || nCell == 200);
        if (Case.mnFromX != Case.mnToX)
            for (int x = Case.mnFromX; x <= Case.mnToX; ++x)
            {
                int nInColumn = 0;
                for (int y = 0; y < 32; ++y)
                    nInColumn += mfCell(x, y) != 0;
                EXPECT_EQ(nInColumn, 1) << x;
            }
        CTexProcedure::mfClearAll();
    }
}

// One point per column means that a scan by column reads the heats along the bolt. The drop of 224
// over 16 points is 14 each, so the last point may stop a step short of 31, within the allowed 16.
TEST_F(CProcSparksTest, ALightningRampsItsHeat)
{
    CSparksProcedure* pSparks = mfReady("LimitSparks = 4");
    pSparks->mfLightning(0, 16, 16, 0, 255, 31);
    std::vector<int> Heats;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 32; ++y)
            if (mfCell(x, y))
                Heats.push_back(mfCell(x, y));
    ASSERT_EQ(Heats.size(), 16u);
    for (size_t i = 1; i < Heats.size(); ++i)
        EXPECT_LT(Heats[i], Heats[i - 1]);
    EXPECT_LE(std::abs(Heats.back() - 31), 16);
}

// The star must be drawn after the blur: averaged with dark neighbours and faded at Heat 0, its
// 200 would not survive.
TEST_F(CProcSparksTest, StarsStayAlightAfterTheBlur)
{
    CSparksProcedure* pSparks = mfReady("Spark 'Stars' { X = 4 Y = 4 A = 200 }\nHeat = 0");
    pSparks->mSource = &mpTex->mPic;
    pSparks->mfFrame(0);
    EXPECT_EQ(mfCell(4, 4), 200);
    EXPECT_EQ(pSparks->mbStars, 1);
    pSparks->mfReset(0x1);
    EXPECT_EQ(pSparks->mnSparks, 0);
    EXPECT_EQ(pSparks->mbStars, 0);
}

// A rising cell averages three cells of the row below and one two rows below. Heat 239 takes
// nothing off, so a single 200 leaves 200 / 4 = 50. The pulse's own cell reads dark cells and
// becomes 0.
TEST_F(CProcSparksTest, AFrameBlursTheTexelsAndTheUploadShowsThem)
{
    STestTexture* pTex = mfProcTexture("fire", 32, 32);
    std::fill(pTex->mData.begin(), pTex->mData.end(), 0);
    CSparksProcedure* pSparks = mfSparks("Heat = 239\nRising\nFrameRate = 16\nSpark 'Pulse' { X = 8 Y = 8 Heat = 200 }");
    mfBind(pSparks, pTex, 1.0);
    // The pulse's cell feeds the rising blur above it: row 7 from (x-1..x+1, 8), row 6 from (x, 8).
    EXPECT_EQ(pTex->mData[7 * 32 + 7], 50);
    EXPECT_EQ(pTex->mData[7 * 32 + 8], 50);
    EXPECT_EQ(pTex->mData[7 * 32 + 9], 50);
    EXPECT_EQ(pTex->mData[6 * 32 + 8], 50);
    EXPECT_EQ(pTex->mData[8 * 32 + 8], 0);
    ASSERT_EQ(mpRenderer->mLastTexels.size(), 1024u);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(mpRenderer->mLastTexels[i], pTex->mPalette[pTex->mData[i]]);
}

// A frame that cannot get its cells must stop before the step, which the frame count of 0 shows.
TEST_F(CProcSparksTest, AFrameWithoutASourceIsAFatalAssertion)
{
    CSparksProcedure* pSparks = mfSparks("Spark 'Burn' { }");
    pSparks->mfFrame(0);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    EXPECT_EQ(pSparks->mnFrame, 0);
    mpRenderer->mnTextureWidth = mpRenderer->mnTextureHeight = 32;
    // A source is present now, with the renderer's texture size set to 32 x 32, but it was not
    // made by mfProcTexture and is refused too.
    pSparks->mSource = mpRenderer->mfLoadTexture("plain", 0, 0);
    pSparks->mfFrame(0);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2);
    EXPECT_EQ(pSparks->mnFrame, 0);
}
}  // namespace
