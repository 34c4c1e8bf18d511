// Texture sequences: chains from numbered names and from whole folders, the
// frame due by the host clock (slot 51) and by an object's age, whether an
// effector is alive, and blocks that build nothing or share their textures.
#include <algorithm>
#include <cstring>
#include <set>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "platform/crt/Crt.h"
#include "tests/effects/EffectorTestFixture.h"
#include "tests/support/TestBackendHooks.h"
#include "tools/images/PcxWriter.h"
#include "tools/images/TgaWriter.h"

namespace
{
// Compiles small Layer sections through gEfManager and checks what the first stage then holds: its
// chain of frames, the frame chosen for a moment in time and whether an effector is still alive
// for an object. A test builds its text with mfSequence, compiles it with mfCompileLayer and reads
// the chain back by name. Frame choices take no time argument, so mfLockAt has to run before them.
// The clock and the backend hooks outlive a test, so the fixture puts them back around each one. A
// derived fixture adds image files on disk for chains made from folders.
class CEffectorSequenceTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        fTestBackendHooks().mfReset();
        gEfManager.mfInit();
    }
    void TearDown() override
    {
        // The clock goes back to zero along with gTime, or the last mfLockAt of one test would
        // still be in force in the next. The base class comes last because mfHost is still needed
        // here.
        fTestBackendHooks().mfReset();
        mfHost().mfSetTime(0.0f);
        gTime = 0.0f;
        CEffectorTest::TearDown();
    }

    // An effector of that name and kind compiled from one Layer section.
    SEffector* mfCompileLayer(std::initializer_list<std::string> Statements,
                              const char* szName = "Test")
    {
        // The name has to be set before compiling: messages quote it, and a TexturesPath% pattern
        // takes its folder from it, as "fx/boom" does for textures/fx.
        SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
        strcpy(pEffector->mszName, szName);
        std::string Body = fEfSection("Layer", Statements);
        // mfCompile takes a writable, zero-terminated text, so the body is copied and closed by
        // hand. The copy ends with this call, while the returned effector lives on.
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        return gEfManager.mfCompile(pEffector, Text.data());
    }
    static std::string mfSequence(const std::string& Maps, const std::string& Rest = "")
    {
        // mfSequence("a#1-3", "Time = 0.5 Loop") gives "Sequence { Maps = a#1-3 Time = 0.5 Loop
        // }".
        return "Sequence { Maps = " + Maps + " " + Rest + " }";
    }

    std::vector<std::string> mfChainNames(const SEfTexture& Stage)
    {
        // The walk is bounded by the stage's own frame count and not by the end of the links,
        // since a chain can be closed into a ring or share its records with a longer one. A count
        // of 0 gives an empty list.
        std::vector<std::string> Names;
        for (int i = 0; i < Stage.mnFrameCount; ++i)
            Names.push_back(mfName(Stage.mfFrameAt(i)));
        return Names;
    }
    std::string mfName(STexPic* pTex)
    {
        // A texture without a test record gives an empty name, so a comparison fails with readable
        // text instead of reading through null.
        STestTexture* pRecord = mfTexture(pTex);
        return pRecord ? pRecord->mName.c_str() : "";
    }
    void mfLockAt(float fTime)
    {
        // The time must be set before the lock, so that frames chosen after it are chosen for this
        // time.
        mfHost().mfSetTime(fTime);
        mpRenderer->mfLock(0, 0.0f);
    }

    // Starts zeroed for each test: spawn time 0 and mnFinished 0, so a finished mark can only come
    // from the test itself.
    CCObject mObject = {};
};

const SEfTexture& fStage0(const SEffector* pEffector) { return pEffector->mLayers[0].mStages[0]; }

TEST_F(CEffectorSequenceTest, NumberedNamesBuildAChainUntilTheFirstMissingFile)
{
    struct SCase
    {
        const char* mszMaps;
        const char* mszMissing;
        std::vector<std::string> mFrames;
    };
    // The number of # signs is the least number of digits: fire## with 1 gives fire01, while b#
    // grows from b9 to b10. The range may be written with - or _. In the smoke case file 4 is
    // missing, so the chain ends at three frames and 5 and 6 are not added. A range of one number
    // still makes a chain, of one frame.
    const SCase kCases[] = {
        {"fire##1-4.tga", nullptr, {"fire01.tga", "fire02.tga", "fire03.tga", "fire04.tga"}},
        {"fx/b#8_11", nullptr, {"fx/b8", "fx/b9", "fx/b10", "fx/b11"}},
        {"smoke###1-6", "smoke004", {"smoke001", "smoke002", "smoke003"}},
        {"spark##3-3", nullptr, {"spark03"}},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszMaps);
        // Textures are asked for while the layer compiles, so the gap has to be in place before
        // that.
        if (Case.mszMissing)
            mpRenderer->mfAddMissingTexture(Case.mszMissing);
        const SEffector* pEffector = mfCompileLayer({mfSequence(Case.mszMaps, "Time = 0.1")});
        const SEfTexture& Stage = fStage0(pEffector);
        EXPECT_EQ(pEffector->mLayers[0].mnInUse, 1);
        EXPECT_EQ(mfChainNames(Stage), Case.mFrames);
        EXPECT_EQ(Stage.mpTexture, Stage.mpFirstFrame);
        EXPECT_STREQ(*Stage.mPattern, Case.mszMaps);
        EXPECT_FLOAT_EQ(Stage.mfFrameTime, 0.1f);
        EXPECT_EQ(Stage.mnLoop, 0);
        // Frames are asked for with the layer's state word as format.
        EXPECT_EQ(mpRenderer->mfLastCall(45)->mArgs, (THostVector<int>{0, 0x100}));
    }
}

TEST_F(CEffectorSequenceTest, OneFileGivesAStageWithoutChainThatNothingSteps)
{
    const SEffector* pEffector = mfCompileLayer({mfSequence("sign.tga", "Time = 0.5 Loop")});
    // A copy, because the effector is const here and mfSetAnimTexture needs a stage it can change.
    SEfTexture Stage = fStage0(pEffector);
    EXPECT_EQ(mfName(Stage.mpTexture), "sign.tga");
    // A name without a number range makes no chain, even with Time and Loop given.
    EXPECT_EQ(Stage.mpFirstFrame, nullptr);
    EXPECT_FALSE(Stage.mfIsAnimated());
    // At half a second per frame, 3.0 would be six steps on; the stage has to keep its one
    // picture. The 5 and 1 passed next must reach the bind call unchanged.
    mfLockAt(3.0f);
    EXPECT_EQ(mpRenderer->mfSetAnimTexture(&Stage, 5, 1), 1);
    EXPECT_EQ(mfName(Stage.mpTexture), "sign.tga");
    const STestCall* pBind = mpRenderer->mfLastCall(CTestRenderer::STAGE_BIND_SLOT);
    ASSERT_NE(pBind, nullptr);
    EXPECT_EQ(pBind->mText, "sign.tga");
    EXPECT_EQ(pBind->mArgs, (THostVector<int>{5, 1}));
}

TEST_F(CEffectorSequenceTest, HostClockChoosesTheFrameOfSlot51)
{
    SEffector* pEffector = mfCompileLayer({mfSequence("f#1-4", "Time = 0.25")});
    SEfTexture& Stage = pEffector->mLayers[0].mStages[0];
    struct SCase
    {
        float mfTime;
        const char* mszFrame;
    };
    // The frame index is the time divided by 0.25, cut to a whole number, modulo 4. So 0.3 gives 1
    // and f2, 1.0 gives 4 and wraps to f1, and 2.6 gives 10, which leaves 2 and f3. It wraps
    // although the block has no Loop. A time below zero shows the first frame.
    const SCase kCases[] = {{0.0f, "f1"}, {0.3f, "f2"}, {0.99f, "f4"}, {1.0f, "f1"},
                            {2.6f, "f3"}, {-0.5f, "f1"}};
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mfTime);
        mfLockAt(Case.mfTime);
        EXPECT_EQ(mpRenderer->mfSetAnimTexture(&Stage, 0, -1), 1);
        EXPECT_EQ(mfName(Stage.mpTexture), Case.mszFrame);
        EXPECT_EQ(mpRenderer->mfLastCall(CTestRenderer::STAGE_BIND_SLOT)->mText, Case.mszFrame);
    }
    // A chain whose frame count is 0 is not stepped.
    Stage.mnFrameCount = 0;
    // With four frames 0.3 would choose f2. The last case above left f1, so an unchanged f1 proves
    // that no step was made.
    mfLockAt(0.3f);
    EXPECT_EQ(mpRenderer->mfSetAnimTexture(&Stage, 0, -1), 1);
    EXPECT_EQ(mfName(Stage.mpTexture), "f1");
    mObject.mfSpawnTime = 0.0f;
    // Age 5 is far past any length this sequence had, yet with no frames to count it does not end
    // the effector.
    EXPECT_EQ(pEffector->mfIsAlive(&mObject, 5.0f), 1);
    Stage.mfStepFrame(&mObject, 0);
    EXPECT_EQ(mfName(Stage.mpTexture), "f1");
}

TEST_F(CEffectorSequenceTest, ObjectsPlayASequenceFromTheirSpawnTime)
{
    // Eight frames of 0.125 last exactly one second, so with a spawn time of 10 the play without
    // Loop ends at 11.
    SEffector* pOnce = mfCompileLayer({mfSequence("boom##1-8", "Time = 0.125")}, "Once");
    SEffector* pLoop = mfCompileLayer({mfSequence("boom##1-8", "Time = 0.125 Loop")}, "Loop");
    ASSERT_EQ(fStage0(pOnce).mnFrameCount, 8);
    ASSERT_EQ(fStage0(pLoop).mnFrameCount, 8);
    mObject.mfSpawnTime = 10.0f;

    EXPECT_EQ(pOnce->mfIsAlive(&mObject, 10.99f), 1);
    // The end is exclusive: at age 1.0 the index would be 8, one past the last frame, and the
    // effector is no longer alive.
    EXPECT_EQ(pOnce->mfIsAlive(&mObject, 11.0f), 0);
    EXPECT_EQ(pLoop->mfIsAlive(&mObject, 11.0f), 1);
    EXPECT_EQ(pLoop->mfIsAlive(&mObject, 1000.0f), 1);

    SEfTexture& Loop = pLoop->mLayers[0].mStages[0];
    mfLockAt(11.25f);
    // Age 1.25 is 10 frames, and 10 modulo 8 is 2, so boom03. The second argument is added to the
    // frame before wrapping: 10 + 3 is 13, which leaves 5 and boom06.
    Loop.mfStepFrame(&mObject, 0);
    EXPECT_EQ(mfName(Loop.mpTexture), "boom03");
    Loop.mfStepFrame(&mObject, 3);
    EXPECT_EQ(mfName(Loop.mpTexture), "boom06");
    EXPECT_EQ(mObject.mnFinished, 0);

    SEfTexture& Once = pOnce->mLayers[0].mStages[0];
    // Age 0.9 is 7.2 frames, so the last one, index 7, is still shown.
    mfLockAt(10.9f);
    Once.mfStepFrame(&mObject, 0);
    EXPECT_EQ(mfName(Once.mpTexture), "boom08");
    mfLockAt(11.0f);
    Once.mfStepFrame(&mObject, 0);
    // Stepping past the end of a sequence without Loop clears the stage's texture and marks the
    // object as finished, so whoever draws next must expect null.
    EXPECT_EQ(Once.mpTexture, nullptr);
    EXPECT_EQ(mObject.mnFinished, 1);
}

TEST_F(CEffectorSequenceTest, ASpawnTimeAheadRestartsTheSequence)
{
    SEffector* pEffector = mfCompileLayer({mfSequence("boom##1-8", "Time = 0.125")});
    mObject.mfSpawnTime = 50.0f;
    // Asking whether the effector is alive can change the object: a spawn time later than the
    // given time is moved to it, and the age starts again from 0.
    EXPECT_EQ(pEffector->mfIsAlive(&mObject, 20.0f), 1);
    EXPECT_FLOAT_EQ(mObject.mfSpawnTime, 20.0f);

    // Set again because the call above moved it to 20. This time mfStepFrame has to do the same,
    // with the locked time of 30.
    mObject.mfSpawnTime = 50.0f;
    SEfTexture& Stage = pEffector->mLayers[0].mStages[0];
    mfLockAt(30.0f);
    Stage.mfStepFrame(&mObject, 0);
    EXPECT_FLOAT_EQ(mObject.mfSpawnTime, 30.0f);
    EXPECT_EQ(mfName(Stage.mpTexture), "boom01");
    // A negative offset that reaches before the start restarts it too.
    mObject.mfSpawnTime = 29.9f;
    // The age of 0.1 is less than one frame, so the index is 0, and the offset brings it to -2.
    Stage.mfStepFrame(&mObject, -2);
    EXPECT_FLOAT_EQ(mObject.mfSpawnTime, 30.0f);
    EXPECT_EQ(mfName(Stage.mpTexture), "boom01");
}

TEST_F(CEffectorSequenceTest, RandomStartsAtOneOfTheFirstFrames)
{
    std::set<std::string> Starts;
    for (unsigned int nSeed = 1; nSeed <= 40; ++nSeed)
    {
        // The start frame is drawn during compiling, so the seed comes first. Forty seeds are used
        // so that each of the three allowed frames turns up, and a fourth would show as an extra
        // entry in the set.
        fCrtSrand(nSeed);
        const SEffector* pEffector = mfCompileLayer({mfSequence("r#1-8", "Random = -3 Loop")});
        Starts.insert(mfName(fStage0(pEffector).mpTexture));
        EXPECT_EQ(fStage0(pEffector).mnRandom, -3);
        CEffector::mfRemove(const_cast<SEffector*>(pEffector));
    }
    EXPECT_EQ(Starts, (std::set<std::string>{"r1", "r2", "r3"}));

    fCrtSrand(7);
    // Only a negative Random moves the start; with 5 the sequence begins at its first frame.
    const SEffector* pPositive = mfCompileLayer({mfSequence("r#1-8", "Random = 5")});
    EXPECT_EQ(mfName(fStage0(pPositive).mpTexture), "r1");
    // More first frames than the chain holds: any frame of the chain.
    const SEffector* pShort = mfCompileLayer({mfSequence("r#1-2", "Random = -100")});
    EXPECT_TRUE(mfName(fStage0(pShort).mpTexture) == "r1" ||
                mfName(fStage0(pShort).mpTexture) == "r2");
}

TEST_F(CEffectorSequenceTest, KeywordsWithoutValueFailTheSequence)
{
    struct SCase
    {
        const char* mszBlock;
        const char* mszMessage;  // null: fails without a message
    };
    const SCase kCases[] = {
        {"Sequence { Maps }", "missing Maps Sequence argument for layer 0 in Effector 'Test'\n"},
        {"Sequence { Maps = f#1-2 Time }",
         "missing Time Sequence argument for layer 0 in Effector 'Test'\n"},
        {"Sequence { Maps = f#1-2 Random }",
         "missing Random Sequence argument for layer 0 in Effector 'Test'\n"},
        {"Sequence { Time = 1 }", nullptr},
        {"Sequence", "missing Sequence block for layer 0 in Effector 'Test'\n"},
        {"Sequence { Maps = gone#1-3 }", nullptr},
    };
    // With its first file missing, gone#1-3 ends before it has one frame, which counts as a failed
    // block.
    mpRenderer->mfAddMissingTexture("gone1");
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBlock);
        mfConsole().mfClear();
        const SEffector* pEffector = mfCompileLayer({Case.mszBlock});
        // A failed block leaves no trace in the stage: the layer is not in use, and there is
        // neither a chain nor a pattern.
        EXPECT_EQ(pEffector->mLayers[0].mnInUse, 0);
        EXPECT_EQ(fStage0(pEffector).mpFirstFrame, nullptr);
        EXPECT_EQ(fStage0(pEffector).mPattern.Num(), 0);
        if (Case.mszMessage)
        {
            EXPECT_EQ(mfLogCount(Case.mszMessage), 1);
        }
        // In each case the layer's ordinary texture load then fails too and logs once, so a test
        // that counts messages has to allow for this extra one.
        EXPECT_EQ(mfLogCount("LoadTexture couldn't load Texture '' in Effector 'Test'\n"), 1);
    }
}

// A second block that builds no chain keeps the first one with its own
// frame count: a count of 0 would reach every frame choice's modulo.
TEST_F(CEffectorSequenceTest, ASecondBlockThatBuildsNothingKeepsTheFirstChain)
{
    mpRenderer->mfAddMissingTexture("none1");
    // Both blocks stand in one Layer section. The second one's Time = 9 and its pattern must be
    // dropped together with its chain, or the first chain would play at the wrong speed.
    SEffector* pEffector = mfCompileLayer(
        {mfSequence("a#1-3", "Time = 0.5 Loop"), mfSequence("none#1-5", "Time = 9")});
    SEfTexture& Stage = pEffector->mLayers[0].mStages[0];
    EXPECT_EQ(pEffector->mLayers[0].mnInUse, 1);
    EXPECT_EQ(mfChainNames(Stage), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_FLOAT_EQ(Stage.mfFrameTime, 0.5f);
    EXPECT_STREQ(*Stage.mPattern, "a#1-3");
    // 1.2 divided by 0.5 is index 2, so a3. With a frame time of 9 it would be index 0 and a1.
    mfLockAt(1.2f);
    mpRenderer->mfSetAnimTexture(&Stage, 0, -1);
    EXPECT_EQ(mfName(Stage.mpTexture), "a3");
    mObject.mfSpawnTime = 0.0f;
    EXPECT_EQ(pEffector->mfIsAlive(&mObject, 100.0f), 1);
}

TEST_F(CEffectorSequenceTest, ASecondBlockWithOneFileReplacesTheChain)
{
    SEffector* pEffector =
        mfCompileLayer({mfSequence("a#1-3", "Time = 0.5 Loop"), mfSequence("still")});
    SEfTexture& Stage = pEffector->mLayers[0].mStages[0];
    // The old chain and its count have to go. Otherwise the step at 1.2 below would put a3 over
    // the single picture.
    EXPECT_EQ(Stage.mpFirstFrame, nullptr);
    EXPECT_EQ(Stage.mnFrameCount, 0);
    mfLockAt(1.2f);
    mpRenderer->mfSetAnimTexture(&Stage, 0, -1);
    EXPECT_EQ(mfName(Stage.mpTexture), "still");
}

// Sequences over the same textures share the records' next-frame links; each
// still plays by its own frame count and loop setting.
TEST_F(CEffectorSequenceTest, SequencesSharingTexturesKeepTheirOwnLength)
{
    struct SCase
    {
        const char* mszFirst;
        const char* mszSecond;
    };
    const SCase kCases[] = {
        {"Time = 1 Loop", "Time = 1"},
        {"Time = 1", "Time = 1 Loop"},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszFirst);
        // Both chains begin with the records s1 to s4, and the short one is built second, over
        // links the long one has already set.
        SEffector* pLong = mfCompileLayer({mfSequence("s#1-8", Case.mszFirst)}, "Long");
        SEffector* pShort = mfCompileLayer({mfSequence("s#1-4", Case.mszSecond)}, "Short");
        SEfTexture& Long = pLong->mLayers[0].mStages[0];
        SEfTexture& Short = pShort->mLayers[0].mStages[0];
        EXPECT_EQ(mfChainNames(Long).back(), "s8");
        EXPECT_EQ(mfChainNames(Short).back(), "s4");
        mObject.mfSpawnTime = 0.0f;
        // At one second per frame the long chain lasts 8 and the short one 4. At 6.5 the long one
        // is alive either way and the short one only if it loops; at 9 the long one also needs its
        // loop. Comparing with mnLoop covers both rows of the table.
        EXPECT_EQ(pLong->mfIsAlive(&mObject, 6.5f), 1);
        EXPECT_EQ(pShort->mfIsAlive(&mObject, 6.5f), Short.mnLoop);
        EXPECT_EQ(pLong->mfIsAlive(&mObject, 9.0f), Long.mnLoop);
        // Index 6 is s7 in the long chain; modulo 4 it leaves 2, which is s3 in the short one.
        mfLockAt(6.5f);
        mpRenderer->mfSetAnimTexture(&Long, 0, -1);
        EXPECT_EQ(mfName(Long.mpTexture), "s7");
        mpRenderer->mfSetAnimTexture(&Short, 0, -1);
        EXPECT_EQ(mfName(Short.mpTexture), "s3");
        // Both are removed so that the next row compiles its own pair with the loop settings
        // swapped.
        CEffector::mfRemove(pLong);
        CEffector::mfRemove(pShort);
    }
}

class CEffectorFolderSequenceTest : public CEffectorSequenceTest
{
protected:
    void mfWriteTga(const std::string& Name, uint32_t nPixel)
    {
        STgaWriteSpec Spec;
        // A 2 by 2 picture in one colour; the four pixels must match width times height.
        Spec.mnWidth = Spec.mnHeight = 2;
        Spec.mPixels.assign(4, nPixel);
        mFolder.mfWrite(Name, fWriteTga(Spec));
    }
    std::multiset<std::string> mfUploadedNames()
    {
        // A multiset keeps repeats, so a file uploaded twice shows up. Group, flags and bind are
        // checked here for each upload, which makes this more than a getter.
        std::multiset<std::string> Names;
        for (const STestUpload& Upload : fTestBackendHooks().mUploads)
        {
            EXPECT_EQ(Upload.mGroup, "AllImages");
            EXPECT_EQ(Upload.mnFlags, 3u);
            EXPECT_EQ(Upload.mnBind, 0);
            Names.insert(Upload.mName.c_str());
        }
        return Names;
    }
    std::multiset<std::string> mfFrameSet(const SEfTexture& Stage)
    {
        std::vector<std::string> Names = mfChainNames(Stage);
        return std::multiset<std::string>(Names.begin(), Names.end());
    }
};

// Only images of the folder become frames, in the order of the directory
// search (which differs between file systems: compared as sets).
TEST_F(CEffectorFolderSequenceTest, EveryImageOfTheEffectorsFolderBecomesAFrame)
{
    // Three images that count, followed by three files that must not: a text file, a name starting
    // with a dot and an image one folder further down.
    mfWriteTga("textures/fx/one.tga", 0xFF0000FF);
    mfWriteTga("textures/fx/two.tga", 0xFF00FF00);
    mfWriteTga("textures/fx/three.tga", 0xFFFF0000);
    mFolder.mfWrite("textures/fx/notes.txt", fBytesOf("not an image"));
    mfWriteTga("textures/fx/.hidden.tga", 0xFFFFFFFF);
    mfWriteTga("textures/fx/sub/deeper.tga", 0xFFFFFFFF);
    // A reference to the live list, so it shows the uploads made by the compile below.
    const THostVector<STestUpload>& Uploads = fTestBackendHooks().mUploads;

    const SEffector* pEffector =
        mfCompileLayer({mfSequence("TexturesPath%*.*", "Time = 0.1 Loop")}, "fx/boom");
    const SEfTexture& Stage = fStage0(pEffector);
    EXPECT_EQ(pEffector->mLayers[0].mnInUse, 1);
    EXPECT_EQ(mfFrameSet(Stage), (std::multiset<std::string>{"one", "two", "three"}));
    EXPECT_EQ(mfUploadedNames(), (std::multiset<std::string>{"one.tga", "two.tga", "three.tga"}));
    EXPECT_EQ(Uploads.size(), 3u);
    EXPECT_EQ(Stage.mnLoop, 1);
    // Index 2 is the last of the three frames; its link back to the first closes the ring.
    EXPECT_EQ(*fBackendNextFrame(Stage.mfFrameAt(2)), Stage.mpFirstFrame);

    // A plain folder path: the folder part of the pattern.
    fTestBackendHooks().mUploads.clear();
    // This effector's name has no folder in it, so deeper.tga can only be found through the path
    // in the pattern.
    std::string Pattern = mFolder.mfPath("textures/fx/sub/*.*");
    const SEffector* pPlain = mfCompileLayer({"Sequence { Maps (" + Pattern + ") }"}, "Plain");
    EXPECT_EQ(mfFrameSet(fStage0(pPlain)), (std::multiset<std::string>{"deeper"}));
}

// Two files whose names differ only in the extension upload into one texture
// record: it stands in the chain once, or the chain would loop on it.
TEST_F(CEffectorFolderSequenceTest, ARecordUploadedTwiceStandsInTheChainOnce)
{
    mfWriteTga("textures/fx/a.tga", 0xFF0000FF);
    SPcxWriteSpec Pcx;
    Pcx.mnWidth = Pcx.mnHeight = 2;
    // Four indices for 2 by 2 pixels, and 768 palette bytes for 256 colours of three bytes each.
    Pcx.mIndices.assign(4, 1);
    Pcx.mPalette.assign(768, 0x80);
    mFolder.mfWrite("textures/fx/a.pcx", fWritePcx(Pcx));
    mfWriteTga("textures/fx/b.tga", 0xFF00FF00);

    const SEffector* pEffector =
        mfCompileLayer({mfSequence("TexturesPath%*.*", "Time = 1 Loop")}, "fx/dup");
    const SEfTexture& Stage = fStage0(pEffector);
    // All three files are uploaded, but a.tga and a.pcx share the record "a", so only two frames
    // remain.
    EXPECT_EQ(fTestBackendHooks().mUploads.size(), 3u);
    EXPECT_EQ(mfFrameSet(Stage), (std::multiset<std::string>{"a", "b"}));
    // If "a" were appended right after itself, its next link would point to itself and "b" would
    // never be reached.
    EXPECT_NE(*fBackendNextFrame(Stage.mpFirstFrame), Stage.mpFirstFrame);
}

TEST_F(CEffectorFolderSequenceTest, AFolderWithoutUsableImagesFailsTheSequence)
{
    mfWriteTga("textures/fx/one.tga", 0xFF0000FF);
    // The image is found, but its upload gives no texture, so the chain stays empty. The second
    // effector below fails for another reason: its folder was never written.
    fTestBackendHooks().mbUploadFails = true;
    const SEffector* pFailed =
        mfCompileLayer({mfSequence("TexturesPath%*.*", "Time = 1")}, "fx/failed");
    EXPECT_EQ(pFailed->mLayers[0].mnInUse, 0);
    EXPECT_EQ(fStage0(pFailed).mpFirstFrame, nullptr);
    const SEffector* pEmpty =
        mfCompileLayer({mfSequence("TexturesPath%*.*", "Time = 1")}, "nowhere/none");
    EXPECT_EQ(pEmpty->mLayers[0].mnInUse, 0);
}
}  // namespace
