// The procedure list, names and classes, the fixed-rate stepping, the
// palette upload and the shared tables.
#include <string>

#include "RenderDll/Common/ProcTextures/ProcSparks.h"
#include "RenderDll/Common/ProcTextures/ProcWater.h"
#include "host/DriverLoader.h"
#include "tests/effects/ProcTestFixture.h"

namespace
{
// Counts the steps and redraws the stepping asks for.
class CStepProbe : public CTexProcedure
{
public:
    // Each call of mfFrame adds to exactly one counter: a zero bRedraw counts as a step, any other
    // value as a redraw. The counts start at 0 and are never reset by the probe itself.
    int mnSteps = 0;
    int mnRedraws = 0;
    void mfFrame(int bRedraw) override { ++(bRedraw ? mnRedraws : mnSteps); }
    CTexProcedure* mfDestroy(unsigned int nFlags) override { return fProcDestroy(this, nFlags); }
};

class CProcListTest : public CProcTest
{
};

struct SClassCase
{
    const char* mszClass;
    int meType;  // 0: no procedure
};

TEST_F(CProcListTest, ClassNamesGiveTheirTypesWithoutRegardToCase)
{
    // A type of 0 marks a class name that must be refused. "Wat" stands for a mere prefix of
    // "Water", which must not match it.
    const SClassCase Cases[] = {
        {"Water", PROC_Water},   {"WATERPHONG", PROC_WaterPhong}, {"waterbase", PROC_WaterBase},
        {"Sparks", PROC_Sparks}, {"Unknown", PROC_Unknown},       {"Fire", 0},
        {"Wat", 0},
    };
    // Counts successful creations only, so it is also the id and list index the next procedure
    // should get. "Fire" and "Wat" are therefore both tried with the name p5.
    int nIndex = 0;
    for (const SClassCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszClass);
        std::string Name = std::string("p") + std::to_string(nIndex);
        CTexProcedure* pProc = CTexProcedure::mfCreate(Case.mszClass, Name.c_str());
        if (!Case.meType)
        {
            EXPECT_EQ(pProc, nullptr);
            continue;
        }
        ASSERT_NE(pProc, nullptr);
        EXPECT_EQ(pProc->meType, Case.meType);
        EXPECT_EQ(pProc->mnId, nIndex);
        EXPECT_EQ(CTexProcedure::mProcs.mpData[nIndex], pProc);
        char szFull[MAX_PROC_FULL_NAME];
        pProc->mfGetName(szFull);
        // The class part comes from the type, not from the spelling passed in: "WATERPHONG" must
        // be reported with the name fProcClassName gives for PROC_WaterPhong, followed by "::p1".
        EXPECT_EQ(std::string(szFull), std::string(fProcClassName(Case.meType)) + "::" + Name);
        ++nIndex;
    }
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, nIndex);
    EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
}

TEST_F(CProcListTest, ANameFindsItsProcedureWhateverTheType)
{
    CTexProcedure* pLake = CTexProcedure::mfCreate("Water", "lake");
    // The name alone decides, without regard to case. The type asked for is ignored once a
    // procedure of that name exists, so a caller may get another class than it wanted and must
    // check meType before casting.
    EXPECT_EQ(CTexProcedure::mfForName("LAKE", PROC_Sparks), pLake);
    EXPECT_EQ(CTexProcedure::mfCreate("Sparks", "Lake"), pLake);
    EXPECT_EQ(pLake->meType, PROC_Water);
    // Type 0 only finds.
    EXPECT_EQ(CTexProcedure::mfForName("pond", PROC_None), nullptr);
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, 1);
    char szFull[MAX_PROC_FULL_NAME];
    pLake->mfGetName(szFull);
    EXPECT_STREQ(szFull, "Water::lake");
}

TEST_F(CProcListTest, ALongNameIsCutAndFoundAgain)
{
    const std::string Long(70, 'w');
    CTexProcedure* pFirst = CTexProcedure::mfForName(Long.c_str(), PROC_Water);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(std::string(pFirst->mName), Long.substr(0, MAX_PROC_NAME - 1));
    EXPECT_EQ(CTexProcedure::mfForName(Long.c_str(), PROC_Water), pFirst);
    // The name searched for is cut in the same way as the stored one. Two names that agree in
    // their first MAX_PROC_NAME - 1 characters thus mean the same procedure, and the second never
    // gets its own.
    EXPECT_EQ(CTexProcedure::mfForName((Long + "tail").c_str(), PROC_None), pFirst);
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, 1);
}

TEST_F(CProcListTest, TheListWarnsPastItsLimitAndStillGrows)
{
    // Fills the list exactly to the limit, which must not warn yet.
    for (int i = 0; i < MAX_PROCEDURES; ++i)
        ASSERT_NE(CTexProcedure::mfAlloc(PROC_Unknown), nullptr);
    EXPECT_FALSE(mfLogged("MAX_PROCEDURES hit\n"));
    // Even a lookup that creates nothing warns once the list is full.
    EXPECT_EQ(CTexProcedure::mfForName("nobody", PROC_None), nullptr);
    EXPECT_TRUE(mfLogged("MAX_PROCEDURES hit\n"));
    CTexProcedure* pLast = CTexProcedure::mfAlloc(PROC_Sparks);
    ASSERT_NE(pLast, nullptr);
    // Ids go on as plain indices past the limit: the entry after MAX_PROCEDURES others gets the id
    // MAX_PROCEDURES.
    EXPECT_EQ(pLast->mnId, MAX_PROCEDURES);
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, MAX_PROCEDURES + 1);
    // One lookup and one allocation were made with the list full, and two log texts are expected
    // in all, so the warning is repeated rather than given once.
    EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 2u);
}

TEST_F(CProcListTest, AFailedAllocationIsReportedAndGivesNoProcedure)
{
    // Makes the next allocation fail, which is the one for the procedure itself.
    mfMemory().mfFailNext(1);
    EXPECT_EQ(CTexProcedure::mfCreate("WaterPhong", "glass"), nullptr);
    // The number in the message is the index the procedure would have had, 0 in an empty list.
    EXPECT_TRUE(mfConsole().mfContains(
        eConsoleFatal, "CTexProcedure::mfAlloc: Can't allocate procedural texture 'WaterPhong' (number 0)\n"));
    // The failure must leave no half-made entry behind: the count stays 0 and the name cannot be
    // found.
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, 0);
    EXPECT_EQ(CTexProcedure::mfForName("glass", PROC_None), nullptr);
}

TEST_F(CProcListTest, SparksReleaseThemselvesAndWaterStays)
{
    CTexProcedure* pWater = CTexProcedure::mfCreate("Water", "lake");
    CTexProcedure* pSparks = CTexProcedure::mfCreate("Sparks", "fire");
    pSparks->mfRelease();
    pWater->mfRelease();
    // A release empties the entry but does not close the gap, so mnUse stays 2 and the ids of the
    // others still match their indices. Code that walks the list has to skip null entries, as the
    // lookup of "fire" below does.
    ASSERT_EQ(CTexProcedure::mProcs.mnUse, 2);
    EXPECT_EQ(CTexProcedure::mProcs.mpData[0], pWater);
    EXPECT_EQ(CTexProcedure::mProcs.mpData[1], nullptr);
    EXPECT_EQ(CTexProcedure::mfForName("fire", PROC_None), nullptr);
    // Clearing also takes the water that outlived its release, and gives up the array itself, not
    // just its contents.
    CTexProcedure::mfClearAll();
    EXPECT_EQ(CTexProcedure::mProcs.mpData, nullptr);
    EXPECT_EQ(CTexProcedure::mProcs.mnUse, 0);
    EXPECT_EQ(CTexProcedure::mProcs.mnMax, 0);
}

TEST_F(CProcListTest, TheHostReachesTheListThroughSlot74)
{
    // The host gets the address of the list object, not a copy, so it sees later additions and
    // releases.
    EXPECT_EQ(mpRenderer->mfGetVarPtr(12), &CTexProcedure::mProcs);
}

// The host calls procedures by position in their virtual table.
TEST_F(CProcListTest, SlotsSitInTheirPlaces)
{
    // The order of creation matters: the water takes index 0 and the sparks index 1, which the
    // checks at the end rely on.
    auto* pWater = static_cast<CWaterProcedure*>(CTexProcedure::mfCreate("Water", "lake"));
    auto* pSparks = static_cast<CSparksProcedure*>(CTexProcedure::mfCreate("Sparks", "fire"));

    char szFull[MAX_PROC_FULL_NAME] = {};
    fCallSlot<void>(pWater, 2, szFull);
    EXPECT_STREQ(szFull, "Water::lake");

    // The script sits in a writable array because the loader takes it as a non-const char pointer.
    char szText[] = "USize = 16\nVSize = 16";
    fCallSlot<void>(pWater, 0, szText);
    EXPECT_EQ(pWater->mnUSize, 16);
    ASSERT_NE(pWater->mpField, nullptr);

    pWater->meMouseDrop = WDROP_FixedDepth;
    fCallSlot<void>(pWater, 15, 1, 6.0f, 4.0f);
    ASSERT_EQ(pWater->mnDrops, 1);
    // The water drop is stored at 3 for a mouse position of 6, whereas the sparks below keep their
    // mouse position of 3 as it is.
    EXPECT_EQ(pWater->mDrops[0].mnX, 3);
    fCallSlot<void>(pWater, 4, 0x1);
    EXPECT_EQ(pWater->mnDrops, 0);
    // Sets one height directly, with x before y. The field is stored row by row, so x 9, y 2 on a
    // grid 16 wide is element 2 * 16 + 9 = 41.
    fCallSlot<void>(pWater, 14, 9, 2, 77.0f);
    EXPECT_EQ(pWater->mpField[2 * 16 + 9], 77);
    fCallSlot<void>(pWater, 11);
    EXPECT_EQ(pWater->mdLastTime, 0.0);
    fCallSlot<void>(pWater, 10, 2.5, 0);
    EXPECT_EQ(pWater->mdLastTime, 2.5);

    char szSparks[] = "USize = 16\nVSize = 16\nLimitSparks = 8";
    fCallSlot<void>(pSparks, 0, szSparks);
    EXPECT_EQ(pSparks->mnLimit, 8);
    pSparks->meMouseSpark = SPARK_Burn;
    fCallSlot<void>(pSparks, 8, 0, 3.0f, 5.0f);
    fCallSlot<void>(pSparks, 9, 1, 3.0f, 5.0f);
    fCallSlot<void>(pSparks, 8, 0, 3.0f, 5.0f);
    // Three mouse calls at the same place, two through slot 8 and one through slot 9 between them,
    // must leave one spark and no more.
    ASSERT_EQ(pSparks->mnSparks, 1);
    EXPECT_EQ(pSparks->mSparks.mpData[0].mnX, 3);
    // Set by hand so that the call of slot 4 has something to switch off besides removing the
    // sparks.
    pSparks->mbStars = 1;
    fCallSlot<void>(pSparks, 4, 0x1);
    EXPECT_EQ(pSparks->mnSparks, 0);
    EXPECT_EQ(pSparks->mbStars, 0);

    // The sparks are gone after this call, so pSparks must not be used again. The water ignores
    // the same call and keeps its entry.
    fCallSlot<void>(pSparks, 1);
    EXPECT_EQ(CTexProcedure::mProcs.mpData[1], nullptr);
    fCallSlot<void>(pWater, 1);
    EXPECT_EQ(CTexProcedure::mProcs.mpData[0], pWater);
}

TEST_F(CProcListTest, TheDestructorSlotRunsTheClassDestructor)
{
    CTexProcedure* pProc = CTexProcedure::mfAlloc(PROC_Water);
    char szText[] = "USize = 32\nVSize = 32";
    pProc->mfLoad(szText);
    // Takes the procedure out of the list before it is destroyed through the slot. Otherwise
    // mfClearAll would find the dead object there and destroy it a second time.
    CTexProcedure::mProcs.mpData[pProc->mnId] = nullptr;
    EXPECT_EQ(fCallSlot<CTexProcedure*>(pProc, 3, 1u), pProc);
    CTexProcedure::mfClearAll();
}

class CProcStepTest : public CProcTest
{
protected:
    void mfRates(float fFrameRate)
    {
        // The rates must be set before mfPostLoad, which limits them and replaces a zero rate by
        // the default.
        mProbe.mfFrameRate = mProbe.mfTriggerRate = fFrameRate;
        mProbe.mfPostLoad();
    }
    // Updates at the host times given, from 0 on in steps of dStep.
    void mfRun(int nUpdates, double dStep)
    {
        // Each time is a product rather than a running sum, so rounding errors do not pile up over
        // many updates.
        for (int i = 1; i <= nUpdates; ++i)
            mProbe.mfUpdate(i * dStep, 0);
    }
    CStepProbe mProbe;
};

struct SRateCase
{
    float mfFrameRate;
    int mnUpdates;
    double mdStep;
    int mnSteps;
};

TEST_F(CProcStepTest, StepsFollowTheFrameRateAtMostOncePerUpdate)
{
    // The last two rows are chosen so that a wrong rate changes the count. Seven updates of 0.007
    // cover 0.049 seconds, four whole periods at 100 per second. Seven of 0.045 cover 0.315
    // seconds, which is 4.7 periods at 15 per second but 5.04 at 16.
    const SRateCase Cases[] = {
        {16.0f, 64, 1.0 / 64, 16},   // four updates per step
        {16.0f, 8, 1.0 / 16, 8},     // one per update
        {16.0f, 4, 1.0 / 4, 4},      // slow updates: one step each, no bursts
        {1000.0f, 7, 0.007, 4},      // 100 per second at most (uncapped: 7)
        {0.0f, 7, 0.045, 4},         // 15 per second by default (16 would give 5)
    };
    for (const SRateCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mfFrameRate);
        // The probe is shared by the cases, so the steps are counted afresh. The redraws are left
        // to run on, since they must stay 0 throughout.
        mProbe.mnSteps = 0;
        mfRates(Case.mfFrameRate);
        mfRun(Case.mnUpdates, Case.mdStep);
        EXPECT_EQ(mProbe.mnSteps, Case.mnSteps);
        EXPECT_EQ(mProbe.mnRedraws, 0);
    }
    // The last case asked for a rate of 0, so both rates now hold the default.
    EXPECT_EQ(mProbe.mfFrameRate, 15.0f);
    EXPECT_EQ(mProbe.mfTriggerRate, 15.0f);
}

TEST_F(CProcStepTest, APauseStepsOnceAndKeepsOnePeriod)
{
    mfRates(16.0f);
    mProbe.mfUpdate(5.0, 0);
    EXPECT_EQ(mProbe.mnSteps, 1);
    // Five seconds would be 80 periods, but one step is made and one period of 0.0625 is kept. The
    // next update adds only 0.001 and still steps, because the kept period is already enough.
    EXPECT_EQ(mProbe.mfTimeAccum, 1.0f / 16);
    mProbe.mfUpdate(5.001, 0);
    EXPECT_EQ(mProbe.mnSteps, 2);
}

TEST_F(CProcStepTest, AnUnchangedTimeNeedsNoUploadAndAForceRedraws)
{
    mfRates(16.0f);
    // The probe loads no script, so the flag is set by hand before the upload flag is looked at.
    mProbe.mFlags = PROCF_CELLS;
    mProbe.mfUpdate(0.0625, 0);
    EXPECT_TRUE(mProbe.mFlags & PROCF_UPLOAD);
    // The same time again must also clear the upload flag left by the update before, or the same
    // cells would be sent twice.
    mProbe.mfUpdate(0.0625, 0);
    EXPECT_FALSE(mProbe.mFlags & PROCF_UPLOAD);
    EXPECT_EQ(mProbe.mnRedraws, 0);
    // A forced update at an unchanged time draws again through mfFrame with a nonzero argument. It
    // does not advance the effect, so the step count stays at 1.
    mProbe.mfUpdate(0.0625, 1);
    EXPECT_TRUE(mProbe.mFlags & PROCF_UPLOAD);
    EXPECT_EQ(mProbe.mnRedraws, 1);
    EXPECT_EQ(mProbe.mnSteps, 1);
}

TEST_F(CProcStepTest, PreFramesRunFirstAndATriggerRateOfZeroStepsEveryUpdate)
{
    mfRates(16.0f);
    mProbe.mnPreFrames = 3;
    // 0.001 seconds is far below the period of 0.0625, so the three steps counted here are the
    // pre-frames alone.
    mProbe.mfUpdate(0.001, 0);
    EXPECT_EQ(mProbe.mnSteps, 3);
    // Written straight to the probe after mfPostLoad, which would not leave a zero frame rate
    // standing. The two updates that follow add one step each, 3 + 2 = 5.
    mProbe.mfTriggerRate = 0.0f;
    mProbe.mfUpdate(0.002, 0);
    mProbe.mfUpdate(0.003, 0);
    EXPECT_EQ(mProbe.mnSteps, 5);
}

class CProcUploadTest : public CProcTest
{
};

TEST_F(CProcUploadTest, WaterAtRestUploadsTheSourceThroughItsPalette)
{
    STestTexture* pTex = mfProcTexture("lake", 16, 16);
    auto* pWater = mfLoad<CWaterProcedure>("Water", "lake", "USize = 16\nVSize = 16\nFrameRate = 16");
    mfBind(pWater, pTex, 1.0);
    const STestCall* pCall = mpRenderer->mfLastCall(48);
    ASSERT_NE(pCall, nullptr);
    EXPECT_EQ(pCall->mArgs, (THostVector<int>{pTex->mnBind, 16, 16, 1, TEST_FORMAT}));
    ASSERT_EQ(mpRenderer->mLastTexels.size(), 256u);
    // Undisturbed water shifts nothing, so every texel must be the palette colour of the source
    // index at the same place.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(mpRenderer->mLastTexels[i], pTex->mPalette[pTex->mData[i]]) << i;

    // The same time again: no step, no upload.
    mfBind(pWater, pTex, 1.0);
    EXPECT_EQ(mpRenderer->mfCallCount(48), 1);
}

TEST_F(CProcUploadTest, BumpOnlyBindsTheSourceUnchanged)
{
    STestTexture* pTex = mfProcTexture("fire", 16, 16);
    auto* pSparks = mfLoad<CSparksProcedure>("Sparks", "fire", "USize = 16\nVSize = 16\nBumpOnly");
    EXPECT_EQ(pSparks->mbBumpOnly, 1);
    mfBind(pSparks, pTex, 1.0);
    // Call 48 carries the uploaded texels and call 49 only binds a texture. With BumpOnly the
    // source is bound as it is, and nothing is uploaded.
    EXPECT_EQ(mpRenderer->mfCallCount(48), 0);
    const STestCall* pCall = mpRenderer->mfLastCall(49);
    ASSERT_NE(pCall, nullptr);
    EXPECT_EQ(pCall->mArgs, (THostVector<int>{pTex->mnBind, TEST_FORMAT}));
}

struct SFitCase
{
    const char* mszCase;
    int mnTexWidth;
    int mnTexHeight;
    bool mbProcTexture;
};

// The cells are uploaded and drawn against the source texture: one of
// another size, or without texels, is left alone.
TEST_F(CProcUploadTest, ASourceThatDoesNotFitTheGridIsNotUploaded)
{
    const SFitCase Cases[] = {
        {"larger", 32, 32, true},
        {"smaller", 8, 16, true},
        {"no texels", 16, 16, false},
    };
    for (const SFitCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszCase);
        // Calls and log texts are counted per case, so those of the case before are dropped first.
        mpRenderer->mfClearCalls();
        mfConsole().mfClear();
        STestTexture* pTex;
        if (Case.mbProcTexture)
        {
            pTex = mfProcTexture(Case.mszCase, Case.mnTexWidth, Case.mnTexHeight, 3);
        }
        else
        {
            // This size does fit the 16 x 16 grid, which leaves the lack of texels as the only
            // reason to refuse the texture.
            mpRenderer->mnTextureWidth = Case.mnTexWidth;
            mpRenderer->mnTextureHeight = Case.mnTexHeight;
            pTex = mpRenderer->mfTexture(mpRenderer->mfLoadTexture(Case.mszCase, 0, 0));
        }
        // A copy of the texels, to show that the source was not drawn into either.
        const std::vector<uint8_t> Before(pTex->mData.begin(), pTex->mData.end());
        auto* pSparks = mfLoad<CSparksProcedure>(
            "Sparks", Case.mszCase, "USize = 16\nVSize = 16\nSpark 'Burn' { X = 1 Y = 1 }");
        // The added "w" keeps the names apart. With the same name the list would return the sparks
        // procedure, and the cast to water would be wrong.
        auto* pWater = mfLoad<CWaterProcedure>("Water", (std::string(Case.mszCase) + "w").c_str(),
                                               "USize = 16\nVSize = 16");
        mfBind(pSparks, pTex, 1.0);
        mfBind(pWater, pTex, 1.0);
        EXPECT_EQ(mpRenderer->mfCallCount(48), 0);
        EXPECT_EQ(std::vector<uint8_t>(pTex->mData.begin(), pTex->mData.end()), Before);
        EXPECT_EQ(pSparks->mpCells, nullptr);
        EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
    }
}

struct SSizeCase
{
    int mnUSize;
    int mnVSize;
    bool mbValid;
};

TEST_F(CProcUploadTest, GridsArePowersOfTwoWithinTheUploadBuffer)
{
    // 24 is not a power of two; 512 is one but exceeds the upload buffer. Width and height need
    // not be equal, as 8 x 64 shows.
    const SSizeCase Cases[] = {
        {16, 16, true}, {256, 256, true}, {8, 64, true}, {0, 16, false},
        {24, 16, false}, {512, 256, false}, {-16, 16, false},
    };
    for (const SSizeCase& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.mnUSize) + "x" + std::to_string(Case.mnVSize));
        mfConsole().mfClear();
        // The size is part of the name, so each case creates a new procedure instead of finding an
        // earlier one.
        std::string Name = "w" + std::to_string(Case.mnUSize) + "x" + std::to_string(Case.mnVSize);
        auto* pWater = mfLoad<CWaterProcedure>(
            "Water", Name.c_str(),
            "USize = " + std::to_string(Case.mnUSize) + "\nVSize = " + std::to_string(Case.mnVSize));
        if (Case.mbValid)
        {
            EXPECT_EQ(pWater->mnUSize, Case.mnUSize);
            // The logs are the shifts that give the sizes: 8 x 64 needs 3 and 6.
            EXPECT_EQ(1 << pWater->mnULog, Case.mnUSize);
            EXPECT_EQ(1 << pWater->mnVLog, Case.mnVSize);
            EXPECT_NE(pWater->mpField, nullptr);
            EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
            continue;
        }
        // One bad side voids both: 24 x 16 ends as 0 x 0 with no buffers and no log text.
        EXPECT_EQ(pWater->mnUSize, 0);
        EXPECT_EQ(pWater->mnVSize, 0);
        EXPECT_EQ(pWater->mpField, nullptr);
        EXPECT_EQ(pWater->mpCells, nullptr);
        EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
        // A refused grid leaves a procedure that can still be called, so stepping and uploading
        // must cope with null buffers. Getting through both calls is the check.
        pWater->mfFrame(0);
        pWater->mfUpload(0);
    }
}

TEST(CProcTables, SineCosineAndRandomTables)
{
    fInitProcTables();
    // The circle has 256 entries, so 64 is a quarter turn. The values swing by 127 around 127,
    // from 0 to 254, and the cosine runs a quarter turn ahead. The second sine table runs from 32
    // to 255 instead.
    EXPECT_EQ(gProcSinTab[0], 127);
    EXPECT_EQ(gProcSinTab[64], 254);
    EXPECT_EQ(gProcSinTab[128], 127);
    EXPECT_EQ(gProcSinTab[192], 0);
    EXPECT_EQ(gProcCosTab[0], 254);
    EXPECT_EQ(gProcCosTab[128], 0);
    EXPECT_EQ(gProcSinTab32[64], 255);
    EXPECT_EQ(gProcSinTab32[192], 32);

    // The same seed is set twice, so the expected bytes come from the same random sequence that
    // filled the table, one call per byte.
    fCrtSrand(1);
    fProcSeedRandom();
    fCrtSrand(1);
    uint8_t Expected[512];
    for (uint8_t& nByte : Expected)
        nByte = static_cast<uint8_t>(fCrtRand());
    ASSERT_EQ(std::memcmp(gProcRandTab, Expected, sizeof(Expected)), 0);
    // The word 33 places behind the new cursor, folded into the word there.
    uint32_t nWord32, nWord1;
    // Offset 128 is word 32 and offset 4 is word 1, where the cursor stands after the first call.
    // Both are taken from the untouched copy, since the call changes the table.
    std::memcpy(&nWord32, Expected + 128, 4);
    std::memcpy(&nWord1, Expected + 4, 4);
    // The word that was read is returned, not the combined one. The exclusive or goes back into
    // the table at the cursor, so later calls that read this place get the changed word.
    EXPECT_EQ(fProcRandom(), nWord32);
    EXPECT_EQ(gProcRandPos, 4);
    uint32_t nNow;
    std::memcpy(&nNow, gProcRandTab + 4, 4);
    EXPECT_EQ(nNow, nWord1 ^ nWord32);
}
}  // namespace
