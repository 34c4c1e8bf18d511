// The host's model interface of a loaded motion model, called by slot
// position as the host calls it: actions played on an object's animation
// state give the bone matrices worked out by hand; damage, traces,
// attachment and the lookups answer from the model's groups and bones.
#include <cmath>
#include <cstring>

#include "tests/scene/MotionModelTestFixture.h"
#include "tools/anims/ZmaWriter.h"
#include "tools/motion/MotionModelDesc.h"

namespace
{
constexpr float kDegrees = 3.14159265f / 180.0f;

// "Turn": the spine's second angle (about the engine's z axis) goes 0, 40,
// 80, 80, 0 over keys 0 to 4, a quarter second each; "Lean" holds it at 10.
SAnimDesc fTestAnims()
{
    SAnimDesc Anims;
    auto fAction = [](const char* szName, std::vector<SAnimKeyDesc> Spine) {
        SAnimActionDesc Action;
        Action.mName = szName;
        Action.mParams = {fAnimFloatParam("FrameTime", 0.25f)};
        Action.mTracks = {{"Bip01", {fAnimKey(0, 0, 0, 0), fAnimKey(4, 0, 0, 0)}}, {"Bip01 Spine", Spine}};
        return Action;
    };
    Anims.mActions = {
        fAction("Turn", {fAnimKey(0, 0, 0, 0), fAnimKey(1, 0, 40, 0), fAnimKey(2, 0, 80, 0), fAnimKey(3, 0, 80, 0),
                         fAnimKey(4, 0, 0, 0)}),
        fAction("Lean", {fAnimKey(0, 0, 10, 0), fAnimKey(4, 0, 10, 0)}),
    };
    Anims.mAliases = {{"Head", "Bip01 Head"}};
    SAnimGroupDesc Upper;
    Upper.mName = "Upper";
    Upper.mBones = {"Bip01 Spine", "Bip01 Head"};
    Upper.mfDamage = 2.0f;
    Upper.mType = "Body";
    Anims.mGroups = {Upper};
    return Anims;
}

class CMotionSlotsTest : public CMotionModelTest
{
protected:
    void SetUp() override
    {
        CMotionModelTest::SetUp();
        ASSERT_TRUE(fMotionWriteModel(mfModelPath("actor.zmd"), fMotionSampleModel()));
        ASSERT_TRUE(fWriteFileBytes(mfModelPath("actor.zma"), fZmaPack(fTestAnims())));
        mpModel = mfLoad("actor.zmd");
        ASSERT_NE(mpModel, nullptr);
        mpObject = new CCObject();
        mpEntity = new uint8_t[0x400]();
        mpObject->mpEntity = mpEntity;
        mpObject->mnObjectByte = 7;
    }
    void TearDown() override
    {
        delete mpObject;
        delete[] mpEntity;
        CMotionModelTest::TearDown();
    }

    SMAnimState* mfState() { return reinterpret_cast<SMAnimState*>(mpObject->mAnimState); }

    int mfPlay(const char* szAction, int nFlags, int nStart, int nEnd, float fTime)
    {
        return fCallSlot<int>(mpModel, 4, mfState(), szAction, nFlags, nStart, nEnd, -1, -1,
                              static_cast<const SMAITableEntry*>(nullptr), static_cast<TfMAnimEvent>(nullptr), fTime);
    }
    int mfUpdate(float fTime) { return fCallSlot<int>(mpModel, 6, mfState(), mContext, fTime); }

    // The head's frame by slot 9 against the frame of a spine turned by
    // fAngle degrees about z: the head sits 24 above the spine, 8 above the root.
    void mfExpectHead(float fAngle)
    {
        float Frame[12];
        ASSERT_EQ(fCallSlot<int>(mpModel, 9, mfState(), "head", Frame), 1);
        const float c = std::cos(fAngle * kDegrees);
        const float s = std::sin(fAngle * kDegrees);
        const float kExpected[12] = {0, 0, 32, c, s, 0, -s, c, 0, 0, 0, 1};
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(Frame[i], kExpected[i], 1e-4) << "float " << i;
    }

    CRModelMotion* mpModel = nullptr;
    CCObject* mpObject = nullptr;
    uint8_t* mpEntity = nullptr;
    uint8_t mContext[240] = {};
};

struct SPoseCase
{
    float mfTime;
    float mfAngle;
    int mnPlaying;
};

TEST_F(CMotionSlotsTest, PlayedActionGivesTheHandComputedPoseOverTime)
{
    ASSERT_EQ(mfPlay("Turn", 0, 0, 4, 0.0f), 1);
    mfExpectHead(0.0f);
    // Between keys, on a held pair, at the end, and long after it: a stopped
    // action keeps its last key (the place between its keys is held at the
    // later key, never carried past it).
    const SPoseCase kCases[] = {{0.375f, 60.0f, 1}, {0.625f, 80.0f, 1}, {1.0f, 0.0f, 0}, {1.5f, 0.0f, 0}};
    for (const SPoseCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mfTime);
        EXPECT_EQ(mfUpdate(Case.mfTime), Case.mnPlaying);
        mfExpectHead(Case.mfAngle);
    }
}

// One model animates many objects: its tracks are shared, so each object's
// place in an action lives in its own state. Reading the state of one
// object after another one was updated keeps the first one's keys.
TEST_F(CMotionSlotsTest, TwoObjectsOfOneModelKeepTheirOwnPlace)
{
    SMAnimState* pFirst = mfState();
    ASSERT_EQ(mfPlay("Turn", 0, 0, 4, 0.0f), 1);
    CCObject* pOther = new CCObject();
    SMAnimState* pSecond = reinterpret_cast<SMAnimState*>(pOther->mAnimState);
    ASSERT_EQ(fCallSlot<int>(mpModel, 4, pSecond, "Turn", 0, 0, 4, -1, -1, static_cast<const SMAITableEntry*>(nullptr),
                             static_cast<TfMAnimEvent>(nullptr), 0.25f),
              1);
    EXPECT_EQ(fCallSlot<int>(mpModel, 6, pFirst, mContext, 0.375f), 1);
    EXPECT_EQ(fCallSlot<int>(mpModel, 6, pSecond, mContext, 0.375f), 1);
    EXPECT_EQ(fCallSlot<int>(mpModel, 12, pFirst, 0.375f), 1);
    mfExpectHead(60.0f);
    EXPECT_EQ(pFirst->mChannels[0].mnKeyA, 1);
    EXPECT_EQ(pSecond->mChannels[0].mnKeyA, 0);
    delete pOther;
}

TEST_F(CMotionSlotsTest, LoopingBackwardAndBlendedPlay)
{
    ASSERT_EQ(mfPlay("Turn", MPLAY_LOOP, 0, 4, 0.0f), 1);
    const SPoseCase kLoop[] = {{0.375f, 60.0f, 1}, {1.0f, 0.0f, 1}, {1.375f, 60.0f, 1}};
    for (const SPoseCase& Case : kLoop)
    {
        SCOPED_TRACE(Case.mfTime);
        EXPECT_EQ(mfUpdate(Case.mfTime), Case.mnPlaying);
        mfExpectHead(Case.mfAngle);
    }

    EXPECT_EQ(fCallSlot<int>(mpModel, 7, mfState(), -1), 1);
    ASSERT_EQ(mfPlay("Turn", 0, 4, 0, 0.0f), 1);  // backward: key 4, then 3
    EXPECT_NE(mfState()->mChannels[0].mnFlags & MCH_BACKWARD, 0u);
    mfUpdate(0.125f);
    mfExpectHead(40.0f);

    // "Lean" added on channel 2 over "Turn".
    EXPECT_EQ(fCallSlot<int>(mpModel, 7, mfState(), -1), 1);
    ASSERT_EQ(mfPlay("Turn", 0, 0, 4, 0.0f), 1);
    ASSERT_EQ(mfPlay("Lean", MPLAY_BLENDADD, 0, 4, 0.0f), 2);
    EXPECT_EQ(mfUpdate(0.375f), 2);
    mfExpectHead(70.0f);
    // Stopping channel 2 alone frees it.
    EXPECT_EQ(fCallSlot<int>(mpModel, 7, mfState(), 2), 1);
    EXPECT_EQ(mfState()->mChannels[1].mnAction, 0);
    EXPECT_NE(mfState()->mChannels[0].mnAction, 0);
}

TEST_F(CMotionSlotsTest, PlayClampsKeysAndRefusesUnknownActions)
{
    ASSERT_EQ(mfPlay("Turn", 0, 0, 100, 0.0f), 1);
    EXPECT_EQ(mfState()->mChannels[0].mnEndKey, 6);  // five keys and the copy at the end
    EXPECT_EQ(mfPlay("Fly", 0, 0, 4, 0.0f), 0);
    EXPECT_TRUE(mfLogged("Can't find action <Fly>\n"));
    UMParamValue Value;
    Value.mfValue = 0.5f;
    EXPECT_EQ(fCallSlot<int>(mpModel, 8, mfState(), 1, "frametime", Value), 1);
    EXPECT_EQ(mpModel->mAnim.mfFindAction("Turn")->mParams.mpData[0].mValue.mfValue, 0.5f);
    EXPECT_EQ(fCallSlot<int>(mpModel, 8, mfState(), 1, "Speed", Value), 0);
}

TEST_F(CMotionSlotsTest, DamageAccumulatesPerGroupAndSetsTheLevel)
{
    float* pDamage = reinterpret_cast<float*>(mpEntity + 280);
    *pDamage = 20.0f;
    EXPECT_EQ(fCallSlot<int>(mpModel, 17, mpObject, 25.0f, 1, 0.0f, 100.0f), 7);
    EXPECT_EQ(*pDamage, 45.0f);
    EXPECT_EQ(mpObject->mGroupDamage[0], 1);
    EXPECT_EQ(fCallSlot<int>(mpModel, 17, mpObject, 10.0f, 2, 0.0f, 100.0f), 7);
    EXPECT_EQ(*pDamage, 55.0f);
    EXPECT_EQ(mpObject->mGroupDamage[0], 2);
    EXPECT_EQ(fCallSlot<int>(mpModel, 17, mpObject, 10.0f, 0, 0.0f, 100.0f), -1);  // root: no group
    EXPECT_EQ(fCallSlot<int>(mpModel, 16, mpObject, 100.0f, 0.0f, 60.0f), 0);
    EXPECT_EQ(*pDamage, 60.0f);  // at the maximum
    EXPECT_EQ(fCallSlot<int>(mpModel, 16, mpObject, -100.0f, 5.0f, 60.0f), 0);
    EXPECT_EQ(*pDamage, 5.0f);
    EXPECT_EQ(mpObject->mGroupDamage[0], 0);
    EXPECT_EQ(fCallSlot<float>(mpModel, 15, 1), 2.0f);
    EXPECT_EQ(fCallSlot<float>(mpModel, 15, 0), 1.0f);
    EXPECT_EQ(fCallSlot<float>(mpModel, 15, 99), 1.0f);
}

TEST_F(CMotionSlotsTest, AttachmentFollowsTheObjectsFrame)
{
    mpObject->mOrigin[0] = 100.0f;
    mpObject->mExtraAngles[0] = 90.0f;  // R_y(90) takes the head's height onto x
    float Out[3] = {-1.0f, -1.0f, -1.0f};
    fCallSlot<void>(mpModel, 20, mpObject, "Head", Out);
    EXPECT_NEAR(Out[0], 132.0f, 1e-3);
    EXPECT_NEAR(Out[1], 0.0f, 1e-4);
    EXPECT_NEAR(Out[2], 0.0f, 1e-3);
    Out[0] = -1.0f;
    fCallSlot<void>(mpModel, 20, mpObject, "", Out);
    fCallSlot<void>(mpModel, 20, mpObject, "Tail", Out);
    EXPECT_EQ(Out[0], -1.0f);
    EXPECT_EQ(fCallSlot<int>(mpModel, 23, ""), -1);
    EXPECT_EQ(fCallSlot<int>(mpModel, 23, "Tail"), -1);
}

struct STraceCase
{
    float mStart[3];
    float mEnd[3];
    int mnHit;
    float mfFraction;
};

TEST_F(CMotionSlotsTest, BoneTraceHitsTheSpineBoxInWorldSpace)
{
    // The entity stands at (0, 0, 0): the spine box spans x -6..6, y -8..8, z 8..32.
    const STraceCase kCases[] = {
        {{0, -100, 20}, {0, 100, 20}, 1, 92.0f / 200.0f},
        {{0, -100, 50}, {0, 100, 50}, -1, 1.0f},
    };
    for (const STraceCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mnHit);
        alignas(4) uint8_t Request[0xa4] = {};
        const float* pStart = Case.mStart;
        const float* pEnd = Case.mEnd;
        std::memcpy(Request + 0x9c, &pStart, sizeof(pStart));
        std::memcpy(Request + 0xa0, &pEnd, sizeof(pEnd));
        STraceResult Result = {};
        Result.mfFraction = 1.0f;
        const int nHit = fCallSlot<int>(mpModel, 13, mfState(), &Result, static_cast<const void*>(Request), mpObject);
        EXPECT_EQ(nHit, Case.mnHit >= 0 ? 1 : 0);
        EXPECT_EQ(Result.mnBone, Case.mnHit);
        if (Case.mnHit < 0)
            continue;
        EXPECT_NEAR(Result.mfFraction, Case.mfFraction, 1e-5);
        EXPECT_NEAR(Result.mEndPos[1], -8.0f, 1e-3);
        EXPECT_NEAR(Result.mEndPos[2], 20.0f, 1e-4);
        EXPECT_NEAR(Result.mNormal[1], -1.0f, 1e-5);
    }
}
}  // namespace
