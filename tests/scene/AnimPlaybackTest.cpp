// Playback: channels stepping keys with the clock, events and callbacks,
// blend modes, evaluation into the bones.
#include <cmath>
#include <cstring>

#include "tests/scene/AnimTestFixture.h"

namespace
{
// The callbacks' context: the host's object record first (the action time
// lands at byte 236 of it), then what the test records.
struct SRecorder
{
    // Must stay the first member. The record itself is passed as the context, and a float at byte
    // 236 ends exactly at byte 240, the end of this array.
    uint8_t mHostBytes[240] = {};
    std::vector<int> mEvents;
    std::vector<float> mActionTimes;
    std::vector<std::vector<float>> mMotions;
    int mnEnds = 0;
    // This pointer and the two after it are borrowed and stay null unless a test sets them. Tests
    // whose callback uses one must set it before the update.
    SMAnimChannel* mpChannel = nullptr;  // the channel a callback meddles with
    CMAnimation* mpAnim = nullptr;
    SMAnimState* mpOther = nullptr;
};

SRecorder* fRec(void* pContext) { return static_cast<SRecorder*>(pContext); }

// The callback receives only the context and not the key, so each key gets a function of its own,
// which records its number. The action time is read in the same call, as it stood when the event
// fired.
template <int K>
void fOnKey(void* pContext)
{
    fRec(pContext)->mEvents.push_back(K);
    float fTime;
    // Copied out with memcpy because the bytes are no float object that could be read through a
    // pointer.
    std::memcpy(&fTime, fRec(pContext)->mHostBytes + MANIM_CONTEXT_ACTION_TIME, sizeof(fTime));
    fRec(pContext)->mActionTimes.push_back(fTime);
}

void fOnEnd(void* pContext) { ++fRec(pContext)->mnEnds; }

void fOnMove(void* pContext, float* pMotion) { fRec(pContext)->mMotions.push_back({pMotion[0], pMotion[1], pMotion[2]}); }

void fStopChannel(void* pContext)
{
    // 100 here and 200 in fRebind lie outside the key numbers 0 to 4, so they stand out in the
    // list of events.
    fRec(pContext)->mEvents.push_back(100);
    // Takes the channel's playing flag away in the middle of the update that is stepping it.
    fRec(pContext)->mpChannel->mnFlags &= ~MCH_PLAYING;
}

// Binds the animation to another state while the update of the first one is still running.
void fRebind(void* pContext)
{
    fRec(pContext)->mEvents.push_back(200);
    fRec(pContext)->mpAnim->mfSetState(fRec(pContext)->mpOther, 0);
}

// A row gives the first and last key of a range, then a move callback and an event callback; a row
// starting with -1 ends the table. The channel keeps only the pointer, so a table has to live as
// long as the channel that uses it.
const SMAITableEntry gEveryKey[] = {
    {0, 0, nullptr, fOnKey<0>}, {1, 1, nullptr, fOnKey<1>}, {2, 2, nullptr, fOnKey<2>},
    {3, 3, nullptr, fOnKey<3>}, {4, 4, nullptr, fOnKey<4>}, {-1, 0, nullptr, nullptr},
};

// The root moves 10 units along axis 0 per key: 0, 10, 20, 30 (keys 0-3, key 4 the copy).
STrackSpec fRootWalk()
{
    return {0, {fMemKey(0, 0, 0, 0), fMemKey(0, 0, 0, 10), fMemKey(0, 0, 0, 20), fMemKey(0, 0, 0, 30)}};
}

class AnimPlaybackTest : public CAnimTest
{
protected:
    // As the host's play slot does it: open, keys, loop, tables, start.
    SMAnimChannel* mfPlay(CMAnimation& Anim, const char* szName, uint32_t nFlags, float fTime, int nStart = 0,
                          int nEnd = 0, const SMAITableEntry* pAI = nullptr, TfMAnimEvent pfEnd = nullptr)
    {
        // Opening works on the bound state, so binding comes first. The keys, flags and callbacks
        // are filled in between opening and starting, because the start already makes use of them.
        Anim.mfSetState(&mState, 0);
        SMAnimChannel* pChannel = Anim.mfOpenAction(szName, nFlags);
        // The open was refused: nothing is started and the state is not read back.
        if (!pChannel)
            return nullptr;
        pChannel->mnStartKey = nStart;
        pChannel->mnEndKey = nEnd;
        pChannel->mnLoopStart = nStart;
        pChannel->mnLoopEnd = nEnd;
        // MPLAY_LOOP and MCH_LOOP are separate flags: asking for a loop on opening has to be
        // passed on to the channel here.
        if (nFlags & MPLAY_LOOP)
            pChannel->mnFlags |= MCH_LOOP;
        // A start key above the end key means playing down, as from 3 to 0. Equal keys of 0 and 0
        // play the whole action forward.
        if (nStart > nEnd)
            pChannel->mnFlags |= MCH_BACKWARD;
        pChannel->mpAI = pAI;
        pChannel->mpfCallback = pfEnd;
        Anim.mfStartAction(mState.mRefPos, pChannel, fTime);
        Anim.mfGetState(&mState, fTime);
        return pChannel;
    }

    // One frame of the host: bind, step, read back. Returns the number of channels still playing.
    // A test that needs to look at the channel before mfGetState has to make the three calls
    // itself.
    int mfUpdate(CMAnimation& Anim, float fTime, bool bActionTime = false)
    {
        Anim.mfSetState(&mState, 0);
        Anim.mfUpdateTime(fTime, &mRec, mState.mRefPos, bActionTime);
        return Anim.mfGetState(&mState, fTime);
    }

    // What the recorder gathered was allocated after the leak mark.
    void TearDown() override
    {
        mRec = SRecorder();
        CAnimTest::TearDown();
    }

    SMAnimState mState = {};
    SRecorder mRec;
};

float fRootX(const CRModelMotion& Model) { return Model.mBones.mpData[0]->mAnimTrans[0]; }
}  // namespace

TEST(AnimWrap, AnglesMoreThan120ApartTurnTheShortWay)
{
    struct SCase
    {
        float a, b, fWrapped;
    };
    // The limit is 120 degrees and not 180: from 0 to 120 stays as it is, while from 0 to 130
    // becomes 130 - 360 = -230. A step from 170 to -170 is 340 down, so 360 is added to give 190.
    const SCase Cases[] = {
        {170, -170, 190}, {0, 130, -230}, {0, 120, 120}, {0, -130, 230}, {10, 20, 20}, {-170, 170, -190},
    };
    for (const SCase& Case : Cases)
        EXPECT_FLOAT_EQ(fMWrapAngle(Case.a, Case.b), Case.fWrapped) << Case.a << " -> " << Case.b;
}

TEST_F(AnimPlaybackTest, InterpolationGoesThroughTheWrappedAngle)
{
    auto pModel = fAnimModel({"Root", "Spine"});
    CMAnimation& Anim = pModel->mAnim;
    // The turn from 170 to -170 is wrapped to 170 to 190, whose middle is 180. Without the wrap
    // the middle would be 0, with the bone swinging round the wrong way.
    fAnimAction(Anim, "Turn", 0.1f, {fRootWalk(), {1, {fMemKey(170, 0, 0), fMemKey(-170, 0, 130)}}});
    mfPlay(Anim, "Turn", 0, 0.0f);
    mfUpdate(Anim, 0.05f);
    // Evaluates all bones at the given time. The root can be read after mfUpdate alone, as other
    // tests do, but Spine is read only after this call.
    Anim.mfSetStateTime(&mState, 1, 0.05f);
    const SMBone* pSpine = pModel->mBones.mpData[1];
    EXPECT_NEAR(pSpine->mAnimAngles[0], 180.0f, 1e-3);
    EXPECT_NEAR(pSpine->mAnimAngles[2], -115.0f, 1e-3);  // 0 to 130 goes to -230
    EXPECT_NEAR(fRootX(*pModel), 5.0f, 1e-4);
}

TEST_F(AnimPlaybackTest, ForwardPlayStepsKeysFiresEachEventOnceAndReportsTheEndOnce)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    SMAnimChannel* pChannel = mfPlay(Anim, "Walk", 0, 0.0f, 0, 0, gEveryKey, fOnEnd);
    ASSERT_NE(pChannel, nullptr);
    // The returned pointer lies inside the state's own array, so the difference is the channel
    // number.
    EXPECT_EQ(pChannel - mState.mChannels, 0);

    EXPECT_EQ(mfUpdate(Anim, 0.05f), 1);
    EXPECT_NEAR(fRootX(*pModel), 5.0f, 1e-4);
    EXPECT_NEAR(mState.mRefPos[0], 0.0f, 1e-6);
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{0}));

    // Key 1 is reached at 0.1, and half of the next step from 10 to 20 gives 15.
    EXPECT_EQ(mfUpdate(Anim, 0.15f), 1);
    EXPECT_NEAR(fRootX(*pModel), 15.0f, 1e-4);
    EXPECT_EQ(pChannel->mnKeyA, 1);
    EXPECT_EQ(pChannel->mnKeyB, 2);
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{0, 1}));

    // One large step passes several keys. Their events 2, 3 and 4 still fire one by one and in
    // order, the root stops at the last key's 30, and the end is reported.
    EXPECT_EQ(mfUpdate(Anim, 0.45f), 0);
    EXPECT_FALSE(pChannel->mnFlags & MCH_PLAYING);
    EXPECT_NE(pChannel->mnAction, 0);  // stopped, still holding its action
    EXPECT_NEAR(fRootX(*pModel), 30.0f, 1e-4);
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mRec.mnEnds, 1);

    // A stopped channel is stepped on: it holds its end key, whose events
    // fire at each update; its end is reported once.
    EXPECT_EQ(mfUpdate(Anim, 0.5f), 0);
    EXPECT_EQ(mfUpdate(Anim, 0.7f), 0);
    EXPECT_NEAR(fRootX(*pModel), 30.0f, 1e-4);
    EXPECT_EQ(pChannel->mnKeyA, 3);
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{0, 1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(mRec.mnEnds, 1);
}

TEST_F(AnimPlaybackTest, LoopRestartsFromTheLoopRange)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    SMAnimChannel* pChannel = mfPlay(Anim, "Walk", MPLAY_LOOP, 0.0f, 0, 0, gEveryKey, fOnEnd);
    EXPECT_EQ(mfUpdate(Anim, 0.45f), 1);
    EXPECT_TRUE(pChannel->mnFlags & MCH_PLAYING);
    EXPECT_EQ(pChannel->mnKeyA, 0);
    // The loop begins again at the time of the update, not at the moment the range ran out, so the
    // time past the end is dropped. The root is therefore exactly at 0, not part of the way to key
    // 1.
    EXPECT_FLOAT_EQ(pChannel->mfStartTime, 0.45f);
    EXPECT_NEAR(fRootX(*pModel), 0.0f, 1e-4);
    // Key 0 fires again instead of key 4, and a loop reports no end.
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(mRec.mnEnds, 0);
}

TEST_F(AnimPlaybackTest, BackwardPlayCountsDownToTheEndKey)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    SMAnimChannel* pChannel = mfPlay(Anim, "Walk", 0, 0.0f, 3, 0, gEveryKey, fOnEnd);
    ASSERT_TRUE(pChannel->mnFlags & MCH_BACKWARD);
    mfUpdate(Anim, 0.05f);
    // Played from key 3 at 30 down to key 2 at 20, half a step gives 25.
    EXPECT_NEAR(fRootX(*pModel), 25.0f, 1e-4);
    EXPECT_EQ(mfUpdate(Anim, 0.35f), 0);
    EXPECT_NEAR(fRootX(*pModel), 0.0f, 1e-4);
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(mRec.mnEnds, 1);
}

TEST_F(AnimPlaybackTest, FrameTimeZeroHoldsTheCurrentKey)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    // With a frame time of -1 no time leads to another key: five seconds later the channel still
    // counts as playing on key 0, and its event has fired once.
    fAnimAction(Anim, "Pose", -1.0f, {fRootWalk()});
    SMAnimChannel* pChannel = mfPlay(Anim, "Pose", 0, 0.0f, 0, 0, gEveryKey);
    EXPECT_EQ(mfUpdate(Anim, 5.0f), 1);
    EXPECT_EQ(pChannel->mnKeyA, 0);
    EXPECT_NEAR(fRootX(*pModel), 0.0f, 1e-6);
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{0}));
}

TEST_F(AnimPlaybackTest, AClockFarAheadNeverHoldsTheUpdate)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    // At a million seconds 0.01 is below the clock's precision.
    fAnimAction(Anim, "Walk", 0.01f, {fRootWalk()});
    // Near 1.0e6 a float moves in steps of 0.0625, so adding 0.01 changes nothing. A loop that
    // added frame times until it caught up with the clock would never end; this test passes by
    // returning.
    SMAnimChannel* pChannel = mfPlay(Anim, "Walk", MPLAY_LOOP, 1.0e6f);
    EXPECT_EQ(mfUpdate(Anim, 1.0e6f + 64.0f), 1);
    EXPECT_EQ(mfUpdate(Anim, 1.0e6f + 128.0f), 1);
    EXPECT_TRUE(pChannel->mnFlags & MCH_PLAYING);
}

TEST_F(AnimPlaybackTest, OpenFlagsChooseTheChannelAndItsBlendMode)
{
    struct SCase
    {
        const char* mszAction;  // "Base" plays on channel 0 already
        uint32_t mnFlags;
        int mnChannel;  // -1: no channel
        int mnMode;
    };
    // A second action replaces the one on channel 0 unless a blend flag sends it to channel 1.
    // MPLAY_NOSTART refuses an action that is already playing, with or without a blend flag, and
    // has no effect on one that is not.
    const SCase Cases[] = {
        {"Over", 0, 0, MBLEND_REPLACE},
        {"Over", MPLAY_BLENDAVERAGE, 1, MBLEND_AVERAGE},
        {"Over", MPLAY_BLENDADD, 1, MBLEND_ADD},
        {"Over", MPLAY_BLENDRAMP, 1, MBLEND_RAMP},
        {"Over", MPLAY_BLENDHOLD, 1, MBLEND_TOSTART},
        {"Over", MPLAY_BLENDADD | MPLAY_BLENDAVERAGE, 1, 3},  // no exact flag: the mode stays
        {"Base", MPLAY_NOSTART, -1, 0},
        {"Base", MPLAY_NOSTART | MPLAY_BLENDADD, -1, 0},
        {"Over", MPLAY_NOSTART | MPLAY_BLENDADD, 1, MBLEND_ADD},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnFlags);
        auto pModel = fAnimModel({"Root"});
        CMAnimation& Anim = pModel->mAnim;
        fAnimAction(Anim, "Base", 0.1f, {fRootWalk()});
        fAnimAction(Anim, "Over", 0.2f, {fRootWalk()});
        mState = {};
        // A mark planted before opening. Two blend flags at once match no mode, so that case must
        // find this 3 again.
        mState.mChannels[1].mnBlendMode = 3;
        mfPlay(Anim, "Base", 0, 0.0f);
        SMAnimChannel* pChannel = mfPlay(Anim, Case.mszAction, Case.mnFlags, 0.0f);
        if (Case.mnChannel < 0)
        {
            EXPECT_EQ(pChannel, nullptr);
            continue;
        }
        ASSERT_NE(pChannel, nullptr);
        EXPECT_EQ(pChannel - mState.mChannels, Case.mnChannel);
        EXPECT_EQ(pChannel->mnBlendMode, Case.mnMode);
        EXPECT_TRUE(pChannel->mnFlags & MCH_PLAYING);
        // Channel 0 holds its key under a channel of blend mode 6.
        if (Case.mnChannel == 1)
        {
            // MPLAY_BLENDHOLD sets the frame time of channel 0 from 0.1 to 0, which freezes it on
            // its key; the other modes leave it running.
            EXPECT_FLOAT_EQ(mState.mChannels[0].mfFrameTime, Case.mnFlags == MPLAY_BLENDHOLD ? 0.0f : 0.1f);
        }
    }
}

TEST_F(AnimPlaybackTest, OpenRefusesMissingActionsAndFullStatesAndKeepsOneCopy)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Base", 0.1f, {fRootWalk()});
    Anim.mfSetState(&mState, 0);
    EXPECT_EQ(Anim.mfOpenAction("Missing", 0), nullptr);
    EXPECT_TRUE(fAnimLogged(5, "Can't find action <Missing>\n"));

    // Opened as base although the action is named Base, so names match without regard to case. The
    // first call takes channel 0 and the blending ones fill the rest, which leaves none for the
    // call after the loop.
    for (int i = 0; i < MAX_ANIM_CHANNELS; ++i)
        ASSERT_NE(mfPlay(Anim, "base", i ? MPLAY_BLENDADD : 0, 0.0f), nullptr);
    EXPECT_EQ(mfPlay(Anim, "Base", MPLAY_BLENDADD, 0.0f), nullptr);

    // One playing copy stays; the others are freed and the first free channel taken.
    SMAnimChannel* pChannel = mfPlay(Anim, "Base", MPLAY_SINGLE | MPLAY_BLENDAVERAGE, 0.0f);
    ASSERT_NE(pChannel, nullptr);
    // Channel 0 keeps the one playing copy. The copies on the later channels are freed before the
    // new channel is chosen, so the search finds channel 1.
    EXPECT_EQ(pChannel - mState.mChannels, 1);
    EXPECT_TRUE(mState.mChannels[0].mnFlags & MCH_PLAYING);
    EXPECT_EQ(mState.mChannels[2].mnAction, 0);
    EXPECT_EQ(mState.mChannels[3].mnAction, 0);
}

TEST_F(AnimPlaybackTest, BlendModesMixTheSecondChannelIntoTheFirst)
{
    struct SCase
    {
        uint32_t mnFlags;
        float mfEvalTime;
        float mfAngle;    // bone 1, angle 0: first channel 10, second 30
        float mfTrans;    // bone 1, axis 0: first 1, second 3
        bool mbSameKey;   // the second channel plays from key 1 to key 1
    };
    // Adding gives 10 + 30 = 40 and 1 + 3 = 4. The hold mode uses a weight that grows with time:
    // 0.1 * 0.2 * 30.30303 is about 0.61, so the angle is about 22.1 and the translation 2.2. At
    // time 1.0 the product exceeds 1 and the second channel applies in full. The ramp starts at
    // weight 0, unless its start and end keys are the same.
    const SCase Cases[] = {
        {MPLAY_BLENDADD, 0.05f, 40.0f, 4.0f, false},
        // The mean of the two channels: neither the second channel's angle
        // alone (30) nor the sum of the translations (4).
        {MPLAY_BLENDAVERAGE, 0.05f, 20.0f, 2.0f, false},
        {MPLAY_BLENDHOLD, 0.1f, 10.0f + 20.0f * 0.1f * 0.2f * 30.30303f, 1.0f + 2.0f * 0.1f * 0.2f * 30.30303f, false},
        {MPLAY_BLENDHOLD, 1.0f, 30.0f, 3.0f, false},
        {MPLAY_BLENDRAMP, 0.05f, 10.0f, 1.0f, false},
        {MPLAY_BLENDRAMP, 0.05f, 30.0f, 3.0f, true},  // no keys to ramp over: complete
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(::testing::Message() << Case.mnFlags << " at " << Case.mfEvalTime);
        auto pModel = fAnimModel({"Root", "Spine", "Head"});
        CMAnimation& Anim = pModel->mAnim;
        // Each track has a single key, so the poses do not change with time and the results depend
        // on the blend weight alone.
        fAnimAction(Anim, "Base", 0.1f, {{0, {fMemKey(0, 0, 0, 5)}}, {1, {fMemKey(10, 0, 0, 1)}}});
        fAnimAction(Anim, "Over", 0.2f, {{0, {fMemKey(0, 0, 0, 7)}}, {1, {fMemKey(30, 0, 0, 3)}}});
        // Neither action has a track for this bone. The value is planted to show that evaluation
        // clears it.
        pModel->mBones.mpData[2]->mAnimAngles[1] = 45.0f;
        mState = {};
        mfPlay(Anim, "Base", 0, 0.0f);
        const int nKey = Case.mbSameKey ? 1 : 0;
        mfPlay(Anim, "Over", Case.mnFlags, 0.0f, nKey, nKey);
        mfUpdate(Anim, 0.05f);
        Anim.mfSetStateTime(&mState, 1, Case.mfEvalTime);
        const SMBone* pSpine = pModel->mBones.mpData[1];
        EXPECT_NEAR(pSpine->mAnimAngles[0], Case.mfAngle, 1e-3);
        EXPECT_NEAR(pSpine->mAnimTrans[0], Case.mfTrans, 1e-3);
        // The root's translation stays the first channel's in the mixing modes.
        if (Case.mnFlags != MPLAY_BLENDRAMP && !(Case.mnFlags == MPLAY_BLENDHOLD && Case.mfEvalTime >= 1.0f))
        {
            EXPECT_NEAR(fRootX(*pModel), 5.0f, 1e-4);
        }
        // Bones the first channel does not animate go back to rest.
        EXPECT_FLOAT_EQ(pModel->mBones.mpData[2]->mAnimAngles[1], 0.0f);
    }
}

TEST_F(AnimPlaybackTest, KeysCarrySkinAndHiddenFlagIntoTheBones)
{
    auto pModel = fAnimModel({"Root", "Spine"});
    CMAnimation& Anim = pModel->mAnim;
    // The last value of a key holds the skin number together with the flag bits, so 3 |
    // MKEY_HIDDEN is skin 3 and hidden. The two bones carry the hidden flag on opposite keys, so
    // one test covers both directions.
    fAnimAction(Anim, "Skins", 0.1f,
                {{0, {fMemKey(0, 0, 0, 0, 0, 0, 2), fMemKey(0, 0, 0, 0, 0, 0, 3 | MKEY_HIDDEN)}},
                 {1, {fMemKey(0, 0, 0, 0, 0, 0, 4 | MKEY_HIDDEN), fMemKey(0, 0, 0, 0, 0, 0, 5)}}});
    mfPlay(Anim, "Skins", 0, 0.0f);
    const SMBone* pRoot = pModel->mBones.mpData[0];
    const SMBone* pSpine = pModel->mBones.mpData[1];
    // Already set by the start, before any update.
    EXPECT_EQ(pRoot->mnSkinIndex, 2);
    mfUpdate(Anim, 0.02f);
    Anim.mfSetStateTime(&mState, 1, 0.02f);
    // Before half-way a hidden key A still applies; past it key B does.
    EXPECT_EQ(pSpine->mnSkinIndex, 4);
    EXPECT_TRUE(pSpine->mnFlags & MBONE_HIDDEN);
    // 0.08 of a 0.1 step is past the middle, so key B decides: Spine appears with skin 5 while
    // Root becomes hidden with skin 3.
    mfUpdate(Anim, 0.08f);
    Anim.mfSetStateTime(&mState, 1, 0.08f);
    EXPECT_EQ(pSpine->mnSkinIndex, 5);
    EXPECT_FALSE(pSpine->mnFlags & MBONE_HIDDEN);
    EXPECT_EQ(pRoot->mnSkinIndex, 3);
    EXPECT_TRUE(pRoot->mnFlags & MBONE_HIDDEN);
}

TEST_F(AnimPlaybackTest, TwoChannelsOfOneActionKeepTheirOwnKeys)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    SMAnimChannel* pFirst = mfPlay(Anim, "Walk", 0, 0.0f);
    // Starts 0.2 later on the same action. At 0.25 the first channel is on key 2 and the second
    // still on key 0, with its next key due at 0.2 + 0.1 = 0.3. Keys and times therefore belong to
    // the channel and not to the action.
    SMAnimChannel* pSecond = mfPlay(Anim, "Walk", MPLAY_BLENDADD, 0.2f);
    EXPECT_EQ(mfUpdate(Anim, 0.25f), 2);
    EXPECT_EQ(pFirst->mnKeyA, 2);
    EXPECT_EQ(pSecond->mnKeyA, 0);
    EXPECT_FLOAT_EQ(pSecond->mfTimeB, 0.3f);
}

TEST_F(AnimPlaybackTest, MoveCallbacksGetTheRootMotionOfTheFirstChannel)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    // Covers keys 1 and 2, both passed by 0.25. Each call gets the 10 units moved since the key
    // before, and together they make the 20 of the reference position.
    const SMAITableEntry Table[] = {{1, 2, fOnMove, nullptr}, {-1, 0, nullptr, nullptr}};
    mfPlay(Anim, "Walk", 0, 0.0f, 0, 0, Table);
    mfUpdate(Anim, 0.25f);
    ASSERT_EQ(mRec.mMotions.size(), 2u);
    EXPECT_NEAR(mRec.mMotions[0][0], 10.0f, 1e-4);
    EXPECT_NEAR(mRec.mMotions[1][0], 10.0f, 1e-4);
    EXPECT_NEAR(mState.mRefPos[0], 20.0f, 1e-4);
}

TEST_F(AnimPlaybackTest, EventsSeeTheActionTimeOnlyWhenAsked)
{
    for (bool bActionTime : {false, true})
    {
        SCOPED_TRACE(bActionTime);
        auto pModel = fAnimModel({"Root"});
        CMAnimation& Anim = pModel->mAnim;
        fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
        mState = {};
        mRec.mActionTimes.clear();
        // The pass that does not ask for the time expects 0, which holds only if these bytes are
        // cleared and then left alone.
        std::memset(mRec.mHostBytes, 0, sizeof(mRec.mHostBytes));
        mfPlay(Anim, "Walk", 0, 1.0f, 0, 0, gEveryKey);
        mfUpdate(Anim, 1.25f, bActionTime);
        ASSERT_EQ(mRec.mActionTimes.size(), 3u);
        // The time is counted from the start of the action: 1.25 - 1.0 = 0.25. It is the time of
        // the update and not that of key 2, which would be 0.2.
        EXPECT_NEAR(mRec.mActionTimes[2], bActionTime ? 0.25f : 0.0f, 1e-5);
    }
}

TEST_F(AnimPlaybackTest, ACallbackThatChangesTheChannelStopsItsUpdate)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    const SMAITableEntry Table[] = {{1, 1, nullptr, fStopChannel}, {2, 4, nullptr, fOnKey<2>}, {-1, 0, nullptr, nullptr}};
    SMAnimChannel* pChannel = mfPlay(Anim, "Walk", 0, 0.0f, 0, 0, Table, fOnEnd);
    mRec.mpChannel = pChannel;
    // The calls are made one by one instead of through mfUpdate, because mfGetState clears
    // MCH_CHANGED and the flag has to be seen before that.
    Anim.mfSetState(&mState, 0);
    Anim.mfUpdateTime(0.45f, &mRec, mState.mRefPos);
    // The range 2 to 4 would have fired without the stop, as 0.45 lies past the last key.
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{100}));
    EXPECT_TRUE(pChannel->mnFlags & MCH_CHANGED);
    EXPECT_EQ(mRec.mnEnds, 0);  // a changed channel is not reported as ended
    EXPECT_EQ(Anim.mfGetState(&mState, 0.45f), 0);
    EXPECT_FALSE(pChannel->mnFlags & MCH_CHANGED);
}

TEST_F(AnimPlaybackTest, ACallbackThatRebindsTheAnimationLeavesTheUpdateOnItsState)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    SMAnimState Other = {};
    mRec.mpAnim = &Anim;
    mRec.mpOther = &Other;
    const SMAITableEntry Table[] = {{1, 1, nullptr, fRebind}, {-1, 0, nullptr, nullptr}};
    SMAnimChannel* pChannel = mfPlay(Anim, "Walk", 0, 0.0f, 0, 0, Table, fOnEnd);
    Anim.mfSetState(&mState, 0);
    Anim.mfUpdateTime(0.45f, &mRec, mState.mRefPos);
    // After the update the animation is bound to the state it began with, although the callback
    // had bound another.
    EXPECT_EQ(Anim.mpState, &mState);
    EXPECT_EQ(mRec.mEvents, (std::vector<int>{200}));
    EXPECT_FALSE(pChannel->mnFlags & MCH_PLAYING);
    // Rebinding does not touch the channel itself, so it runs to its end and reports it, unlike
    // the channel stopped in the test above.
    EXPECT_EQ(mRec.mnEnds, 1);
    EXPECT_NEAR(fRootX(*pModel), 30.0f, 1e-4);
}

TEST_F(AnimPlaybackTest, StateMergesFlagsCountsPlayingChannelsAndStops)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    mfPlay(Anim, "Walk", MPLAY_LOOP, 0.0f);
    mfPlay(Anim, "Walk", MPLAY_BLENDADD, 0.0f);
    EXPECT_EQ(mfUpdate(Anim, 0.05f), 2);
    // The state's flags gather those of its channels: the loop comes from the first, the add flag
    // from the second.
    EXPECT_EQ(mState.mnFlags & (MCH_PLAYING | MCH_LOOP | MPLAY_BLENDADD | MCH_NOMIDDLE),
              MCH_PLAYING | MCH_LOOP | MPLAY_BLENDADD | MCH_NOMIDDLE);
    EXPECT_FLOAT_EQ(mState.mChannels[1].mfUpdateTime, 0.05f);

    // A blend channel that stopped is freed by the next update.
    mfUpdate(Anim, 0.5f);
    // At 0.5 the channel has run out but keeps its action; the next update frees it, and 0 marks a
    // free channel. Channel 0 is treated differently: when it stops it goes on holding its last
    // key.
    EXPECT_EQ(mState.mChannels[1].mnAction, 1);
    mfUpdate(Anim, 0.6f);
    EXPECT_EQ(mState.mChannels[1].mnAction, 0);

    // Clears the looping channel as well, which would never have ended by itself.
    EXPECT_EQ(Anim.mfStopAll(), 1);
    for (const SMAnimChannel& Channel : mState.mChannels)
    {
        EXPECT_EQ(Channel.mnAction, 0);
        EXPECT_EQ(Channel.mnFlags, 0u);
    }
    EXPECT_EQ(Anim.mfGetState(&mState, 0.7f), 0);
}

TEST_F(AnimPlaybackTest, ParametersResetOnOpenAndTakeValuesByName)
{
    auto pModel = fAnimModel({"Root"});
    CMAnimation& Anim = pModel->mAnim;
    SMAction* pAction = fAnimAction(Anim, "Walk", 0.1f, {fRootWalk()});
    UMParamValue Speed = {};
    Speed.mnValue = 3;
    CMotionMemory Memory;
    // The added parameter is read at index 1 below, since the action already has one at index 0.
    fMAddParam(Memory, pAction, "Speed", "Speed", MPARAM_INT, Speed);
    SMAnimChannel* pChannel = mfPlay(Anim, "Walk", 0, 0.0f);

    SMParam Record = {};
    // Written in capitals to show that parameter names match without regard to case.
    std::strcpy(Record.mszName, "SPEED");
    Record.mValue.mnValue = 9;
    EXPECT_EQ(Anim.mfParseParam(&Record, pChannel), 1);
    // The value lands in the action and not in the channel, so it is shared by everything that
    // plays this action.
    EXPECT_EQ(pAction->mParams.mpData[1].mValue.mnValue, 9);
    std::strcpy(Record.mszName, "Height");
    EXPECT_EQ(Anim.mfParseParam(&Record, pChannel), 0);
    EXPECT_EQ(fAnimPrints(), (std::vector<std::string>{"CMAnimation::mfParseParam: Can't find param <Height>"}));

    // Asks for a reset at the next opening: the 9 set above goes back to the default 3. The
    // request is used up by that opening, so the flags are 0 afterwards.
    pAction->mnFlags = MACTION_OPENCLEAR;
    mfPlay(Anim, "Walk", 0, 1.0f);
    EXPECT_EQ(pAction->mParams.mpData[1].mValue.mnValue, 3);
    EXPECT_EQ(pAction->mnFlags, 0u);
}

TEST_F(AnimPlaybackTest, TracksOfBonesTheModelLacksAndActionsWithoutRootKeysAreHarmless)
{
    auto pModel = fAnimModel({"Root", "Spine"});
    CMAnimation& Anim = pModel->mAnim;
    // The model has bones 0 and 1 only, so the track for bone 7 has nothing to move and must be
    // passed over when the bones are evaluated.
    fAnimAction(Anim, "Wide", 0.1f, {fRootWalk(), {1, {fMemKey(5, 0, 0)}}, {7, {fMemKey(9, 0, 0)}}});
    fAnimAction(Anim, "NoRoot", 0.1f, {{1, {fMemKey(5, 0, 0)}}});
    // A short track holds its last key at the driving track's later keys.
    mfPlay(Anim, "Wide", 0, 0.0f);
    mfUpdate(Anim, 0.35f);
    Anim.mfSetStateTime(&mState, 1, 0.35f);
    EXPECT_FLOAT_EQ(pModel->mBones.mpData[1]->mAnimAngles[0], 5.0f);

    SMAnimState Other = {};
    Anim.mfSetState(&Other, 0);
    SMAnimChannel* pChannel = Anim.mfOpenAction("NoRoot", 0);
    ASSERT_NE(pChannel, nullptr);
    Anim.mfStartAction(Other.mRefPos, pChannel, 0.0f);
    // The action opens but does not start, as it has no keys for the root to step by. No callback
    // runs either, so the update below can take a null context; it reports 0 playing channels.
    EXPECT_FALSE(pChannel->mnFlags & MCH_PLAYING);
    EXPECT_EQ(Anim.mfUpdateTime(1.0f, nullptr, Other.mRefPos), 0);
    // Evaluation still returns 1 on a state in which nothing plays.
    EXPECT_EQ(Anim.mfSetStateTime(&Other, 1, 1.0f), 1);
}
