// Particle sprays in frames: spawn with the run-time's random draws, motion,
// fade and death by the frame counter, collision with a plane, the pools
// and the spray's end; copies of an effector with a spray; the quads and
// segments drawn into the render buffer.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/HostRecords.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "platform/crt/Crt.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
class CParticleSprayTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
        memset(&mObject, 0, sizeof(mObject));
        mObject.mOrigin[0] = 100.0f;
        gRBCurObject = &mObject;
        gFrameCounter = 0;
        gTime = 0.0f;
    }
    void TearDown() override
    {
        gRBCurObject = nullptr;
        CEffectorTest::TearDown();
    }

    CREParticleSpray* mfSpray(const std::string& Block, const char* szName = "Spray")
    {
        SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
        strcpy(pEffector->mszName, szName);
        std::string Body = "ClientEffect 'ParticleSpray' {" + Block + "}";
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        gEfManager.mfCompile(pEffector, Text.data());
        return static_cast<CREParticleSpray*>(pEffector->mpClientEffect);
    }
    // One frame of the front end: the spray is culled (and so simulated).
    void mfFrame(CREParticleSpray* pSpray)
    {
        ++gFrameCounter;
        pSpray->mfCull(0);
    }
    static int mfCount(const SParticle* p)
    {
        int n = 0;
        for (; p; p = p->mpNext)
            ++n;
        return n;
    }

    CCObject mObject;
};

// The random term of the spray: (rand() - 16383) / 16383 as a float.
float fTerm() { return float(fCrtRand() - 16383) * 6.103888e-5f; }

struct SExpectedParticle
{
    float mStart[3];
    float mVelocity[3];
    float mStartColor[4];
    float mEndColor[4];
    int mnLife;
};

// The draws of one spawn in their documented order, for a spray whose
// parameters are those of kFormulaSpray.
SExpectedParticle fExpectSpawn()
{
    SExpectedParticle E = {};
    const float StartVar[3] = {1.0f, 2.0f, 0.0f};
    for (int a = 0; a < 3; ++a)
        E.mStart[a] = fTerm() * StartVar[a];
    const float fYaw = 90.0f + fTerm() * 10.0f;
    const float fPitch = -(0.0f + fTerm() * 0.0f);
    for (int a = 0; a < 3; ++a)
        fTerm();  // move direction
    const float fSpeed = 2.0f + fTerm() * 0.5f;
    const float Angles[3] = {fPitch, fYaw, 0.0f};
    AnglesToAxes(Angles, E.mVelocity, nullptr, nullptr);
    for (float& v : E.mVelocity)
        v *= fSpeed;
    const float Start[4] = {0.8f, 0.5f, 0.2f, 1.0f}, End[4] = {0.0f, 0.25f, 1.0f, 0.0f};
    for (int c = 3; c >= 0; --c)
        E.mStartColor[c] = std::fmin(1.0f, std::fmax(0.0f, Start[c] + fTerm() * 0.1f));
    for (int c = 3; c >= 0; --c)
        E.mEndColor[c] = std::fmin(1.0f, std::fmax(0.0f, End[c] + fTerm() * 0.0f));
    E.mnLife = int(std::trunc(fTerm() * 2.0f)) + 4;
    fTerm();  // start size
    fTerm();  // end size
    return E;
}

const char* const kFormulaSpray = R"(
    TotalParticles = 2 Emits = 1 VarEmits = 0 Life = -1 VarStartPos (1 2 0)
    Particle {
        Yaw = 90 VarYaw = 10 Pitch = 0 VarPitch = 0 Speed = 2 VarSpeed = 0.5
        Life = 4 VarLife = 2 Force (0 0 -0.25) Points
        StartColor (0.8 0.5 0.2 1) VarStartColor (0.1 0.1 0.1 0.1)
        EndColor (0 0.25 1 0) VarEndColor (0 0 0 0)
    })";
}  // namespace

TEST_F(CParticleSprayTest, PositionsAndColoursFollowTheFormulas)
{
    CREParticleSpray* pSpray = mfSpray(kFormulaSpray);
    ASSERT_NE(pSpray, nullptr);
    fCrtSrand(1234);
    mfFrame(pSpray);
    fCrtSrand(1234);
    fTerm();  // the emission's draw
    const SExpectedParticle First = fExpectSpawn();

    // Frame 2: the first particle moves once; a second one is emitted.
    for (int nFrame = 2; nFrame <= First.mnLife + 1; ++nFrame)
    {
        mfFrame(pSpray);
        SCOPED_TRACE(nFrame);
        const SParticle* p = pSpray->mInfo.mpActive;
        while (p && p->mpNext)
            p = p->mpNext;  // the oldest is last
        ASSERT_NE(p, nullptr);
        const int k = nFrame - 1;  // steps taken
        for (int a = 0; a < 3; ++a)
        {
            // v grows by the force after each step: base = start + k v0 + f k(k-1)/2.
            const float fForce = a == 2 ? -0.25f : 0.0f;
            EXPECT_NEAR(p->mPos[a], First.mStart[a] + k * First.mVelocity[a] +
                                        fForce * float(k * (k - 1)) / 2.0f,
                        1e-4f);
        }
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p->mColor[c],
                        First.mStartColor[c] +
                            k * (First.mEndColor[c] - First.mStartColor[c]) / float(First.mnLife),
                        1e-5f);
        EXPECT_EQ(p->mnLifeLeft, First.mnLife - k);
    }
    EXPECT_EQ(mObject.mnParticleCount, 2);  // emission stopped at the capacity
    EXPECT_EQ(pSpray->mInfo.mnNumParticles, 2);
    // Both die in the step after their life ran out; the pool is whole again.
    for (int i = 0; i < 8; ++i)
        mfFrame(pSpray);
    EXPECT_EQ(pSpray->mInfo.mpActive, nullptr);
    EXPECT_EQ(pSpray->mInfo.mnNumParticles, 0);
    EXPECT_EQ(mfCount(pSpray->mpFreeParticles), 2);
    EXPECT_EQ(pSpray->mfIsAlive(nullptr, &mObject, 0.0f), 0);
    // Points go to the backend; with nothing drawn the object is finished.
    mpRenderer->mfClearCalls();
    pSpray->mInfo.mParticle.mnDrawType = EPDT_Polygons;
    gRBNumVerts = gRBNumIndices = 0;
    EXPECT_EQ(pSpray->mfDraw(), 0);
    EXPECT_EQ(mObject.mnFinished, 1);
}

TEST_F(CParticleSprayTest, PointsAndLinesAreDrawnByTheBackend)
{
    CREParticleSpray* pSpray = mfSpray("Emits = 3 VarEmits = 0 Particle { Lines }");
    mfFrame(pSpray);
    mpRenderer->mfClearCalls();
    EXPECT_EQ(pSpray->mfDraw(), 1);  // the backend's answer
    ASSERT_EQ(mpRenderer->mfCalls().size(), 1u);
    EXPECT_EQ(mpRenderer->mfCalls()[0].mnSlot, 81);
    EXPECT_EQ(mpRenderer->mfCalls()[0].mArgs[0], int(FRE_OBJECTSPACE));
}

TEST_F(CParticleSprayTest, OneSimulationPerFrame)
{
    CREParticleSpray* pSpray = mfSpray("Emits = 2 VarEmits = 0");
    mfFrame(pSpray);
    pSpray->mfCull(0);  // a second view of the same frame
    EXPECT_EQ(pSpray->mInfo.mnNumParticles, 2);
    mfFrame(pSpray);
    EXPECT_EQ(pSpray->mInfo.mnNumParticles, 4);
}

TEST_F(CParticleSprayTest, LifeEdges)
{
    struct SCase
    {
        const char* mszParticle;
        int mnLiveAfterTwoFrames;  // one emitted per frame
    };
    const SCase kCases[] = {
        {"Life = 0 VarLife = 0", 1},   // freed at its first step
        {"Life = -5 VarLife = 0", 1},  // no life left: freed like life 0
        {"Life = 3 VarLife = 0", 2},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszParticle);
        CREParticleSpray* pSpray =
            mfSpray(std::string("Emits = 1 VarEmits = 0 Particle { ") + Case.mszParticle + " }");
        mfFrame(pSpray);
        mfFrame(pSpray);
        EXPECT_EQ(pSpray->mInfo.mnNumParticles, Case.mnLiveAfterTwoFrames);
        for (const SParticle* p = pSpray->mInfo.mpActive; p; p = p->mpNext)
            for (float c : p->mColorStep)
                EXPECT_TRUE(std::isfinite(c));
    }
}

TEST_F(CParticleSprayTest, APlaneCollisionStopsThePathAndSpawnsSparks)
{
    // Straight down at 12 units a step from 10 above the plane z = 0.
    CREParticleSpray* pSpray = mfSpray(R"(
        TotalParticles = 1 Emits = 1 VarEmits = 0 StartPos (0 0 10)
        Particle { Pitch = -90 VarPitch = 0 VarYaw = 0 Speed = 12 VarSpeed = 0 Life = 5 VarLife = 0
                   Force (0 0 0) }
        Collide 'Plane' { PlaneAxis (0 0 1) NumSparks = 2 Sparks { Life = 3 VarLife = 0 } })");
    ASSERT_EQ(pSpray->mInfo.mnMaxSparks, 2);
    mfFrame(pSpray);
    mfFrame(pSpray);
    ASSERT_EQ(pSpray->mInfo.mnNumSparks, 2);
    const SParticle* pHit = nullptr;
    for (const SParticle* p = pSpray->mInfo.mpActive; p; p = p->mpNext)
        if (!p->mbSpark)
            pHit = p;
    ASSERT_NE(pHit, nullptr);
    EXPECT_EQ(pHit->mnLifeLeft, 0);
    EXPECT_NEAR(pHit->mPos[2], 0.1f, 1e-4f);  // d0 10, d1 -2: 0.1 in front of the plane
    EXPECT_NEAR(gParticleImpact[2], 0.1f, 1e-4f);
    for (const SParticle* p = pSpray->mInfo.mpActive; p; p = p->mpNext)
        if (p->mbSpark)
        {
            EXPECT_NEAR(p->mBase[2], 0.1f, 1e-4f);
        }
    mfFrame(pSpray);  // the hit particle goes back to its pool
    EXPECT_EQ(pSpray->mInfo.mnNumParticles, 1);  // and a new one is emitted
}

// World collision through the host's trace: the particle's step from 10
// above its object's origin to 2 below it (the object at x 100) is cut
// where the host's answer puts the hit, and the sparks start there; the
// trace skips the spray's own object.
TEST_F(CParticleSprayTest, AWorldCollisionStopsWhereTheHostTraceHits)
{
    const struct
    {
        const char* mszWorld;
        bool mbSolidFloor;  // a solid box whose top is z 4
        bool mbOpenRoom;    // else an open room whose floor is z 4
        float mfStopZ;
        int mnSparks;
    } kCases[] = {
        {"a solid box below", true, false, 4.0f, 2},
        {"the floor of an open room", false, true, 4.0f, 2},
        {"nothing in the way", false, false, -2.0f, 0},
    };
    int nSpray = 0;
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszWorld);
        mfHost().mfClearTraceWorld();
        const float SolidMins[3] = {50, -50, -20}, SolidMaxs[3] = {150, 50, 4};
        const float RoomMins[3] = {50, -50, 4}, RoomMaxs[3] = {150, 50, 100};
        if (Case.mbSolidFloor)
            mfHost().mfAddSolidBox(SolidMins, SolidMaxs);
        if (Case.mbOpenRoom)
            mfHost().mfAddOpenBox(RoomMins, RoomMaxs);
        CREParticleSpray* pSpray = mfSpray(R"(
            TotalParticles = 1 Emits = 1 VarEmits = 0 StartPos (0 0 10)
            Particle { Pitch = -90 VarPitch = 0 VarYaw = 0 Speed = 12 VarSpeed = 0 Life = 5 VarLife = 0
                       Force (0 0 0) }
            Collide 'True' { NumSparks = 2 Sparks { Life = 3 VarLife = 0 } })",
                                           ("Spray" + std::to_string(nSpray++)).c_str());
        mfFrame(pSpray);
        const size_t nCallsBefore = mfHost().mfTraceCalls().size();
        mfFrame(pSpray);
        ASSERT_EQ(mfHost().mfTraceCalls().size(), nCallsBefore + 1);
        const SHostTraceCall& Call = mfHost().mfTraceCalls().back();
        EXPECT_EQ(Call.mpSkip, &mObject);
        EXPECT_EQ(Call.mnMask, 0x119);
        EXPECT_FLOAT_EQ(Call.mStart[2], 10.0f);
        EXPECT_FLOAT_EQ(Call.mEnd[2], -2.0f);
        EXPECT_FLOAT_EQ(Call.mEnd[0], 100.0f);
        const SParticle* pParticle = nullptr;
        for (const SParticle* p = pSpray->mInfo.mpActive; p; p = p->mpNext)
            if (!p->mbSpark)
                pParticle = p;
        ASSERT_NE(pParticle, nullptr);
        EXPECT_NEAR(pParticle->mPos[2], Case.mfStopZ, 1e-4f);
        EXPECT_EQ(pParticle->mnLifeLeft, Case.mnSparks ? 0 : 4);
        EXPECT_EQ(pSpray->mInfo.mnNumSparks, Case.mnSparks);
        for (const SParticle* p = pSpray->mInfo.mpActive; p; p = p->mpNext)
        {
            if (p->mbSpark)
            {
                EXPECT_NEAR(p->mBase[2], 4.0f, 1e-4f);
            }
        }
    }
    mfHost().mfClearTraceWorld();
}

TEST_F(CParticleSprayTest, CopiesOwnTheirSprayAndRemovalFreesItsOwn)
{
    CEffectorScript Script;
    Script.mfEffector("Fountain", "ClientEffect 'ParticleSpray' { TotalParticles = 8 Emits = 1 "
                                  "VarEmits = 0 Collide 'True' { NumSparks = 2 } }");
    Script.mfEnd();
    mfWriteScript("fountain.zes", Script);
    CEffector::mfShutdown();
    gEfManager.mfInit();
    SEffector* pOriginal = mpRenderer->mfEffectorForName("Fountain", -1, EFK_WorldEffect, 0);
    ASSERT_NE(pOriginal->mpClientEffect, nullptr);
    SEffector* pCopy = mpRenderer->mfCopyEffector(pOriginal);
    ASSERT_NE(pCopy, nullptr);
    auto* pA = static_cast<CREParticleSpray*>(pOriginal->mpClientEffect);
    auto* pB = static_cast<CREParticleSpray*>(pCopy->mpClientEffect);
    ASSERT_NE(pB, nullptr);
    EXPECT_NE(pA, pB);
    EXPECT_EQ(pB->mnType, ERE_ParticleSpray);
    EXPECT_NE(pA->mpParticles, pB->mpParticles);
    EXPECT_EQ(pB->mInfo.mnMaxSparks, 16);
    EXPECT_EQ(mfCount(pB->mpFreeParticles), 8);
    EXPECT_EQ(mfCount(pB->mpFreeSparks), 16);

    // The effector's liveness is its element's.
    mObject.mnParticleCount = 1;
    EXPECT_EQ(pCopy->mfIsAlive(&mObject, 0.0f), 0);
    mfFrame(pB);
    EXPECT_EQ(pCopy->mfIsAlive(&mObject, 0.0f), 1);
    EXPECT_EQ(pOriginal->mfIsAlive(&mObject, 0.0f), 0);

    mpRenderer->mfRemoveEffector(pCopy);
    EXPECT_EQ(pOriginal->mpClientEffect, pA);
    EXPECT_EQ(mfCount(pA->mpFreeParticles), 8);
    mpRenderer->mfRemoveEffector(pOriginal);
    // TearDown checks that nothing is live and nothing was freed twice.
}

// Five quads through a buffer that takes three: the batch is flushed once in
// the middle of the draw, and the draw still answers the indices it appended
// and counts the vertices and indices of all five.
TEST_F(CParticleSprayTest, AFlushInsideTheDrawKeepsItsCounts)
{
    CREParticleSpray* pSpray = mfSpray(
        "TotalParticles = 5 Emits = 5 VarEmits = 0 Particle { Polygons Life = 10 VarLife = 0 Size = 1 }");
    ASSERT_EQ(RB_InitBuffers(14, 8), 1);
    mfFrame(pSpray);
    ASSERT_EQ(pSpray->mInfo.mnNumParticles, 5);
    gRBNumVerts = gRBNumIndices = 0;
    gParticleStats = SParticleStats{};
    mpRenderer->mfClearCalls();
    EXPECT_EQ(pSpray->mfDraw(), 5 * 6);
    EXPECT_EQ(mpRenderer->mfCallCount(77), 1);
    EXPECT_EQ(gRBNumVerts, 2 * 4);  // the quads after the flush
    EXPECT_EQ(gRBNumIndices, 2 * 6);
    EXPECT_EQ(gParticleStats.mnVerts, 5 * 4);
    EXPECT_EQ(gParticleStats.mnIndices, 5 * 6);
    RB_FreeBuffers();
}

// Quads drawn into the render buffer for a spray of one particle, placed
// and sized by hand, with the view's left (0, 1, 0) and up (0, 0, 1) and the
// object's axes the world's.
class CParticleQuadTest : public CParticleSprayTest
{
protected:
    void SetUp() override
    {
        CParticleSprayTest::SetUp();
        mpSpray = mfSpray("TotalParticles = 1 Emits = 1 VarEmits = 0 Particle { Polygons Life = 10 VarLife = 0 Size = 2 }");
        ASSERT_NE(mpSpray, nullptr);
        mfFrame(mpSpray);
        ASSERT_NE(mpSpray->mInfo.mpActive, nullptr);
        ASSERT_EQ(RB_InitBuffers(256, 128), 1);
        mSavedView = gCurView;
        std::memcpy(mSavedAxes, gObjAxes, sizeof(mSavedAxes));
        std::memset(gObjAxes, 0, sizeof(mSavedAxes));
        for (int a = 0; a < 3; ++a)
            gObjAxes[a][a] = 1.0f;
        const float Left[3] = {0, 1, 0}, Up[3] = {0, 0, 1};
        std::memcpy(gCurView.mLeft, Left, sizeof(Left));
        std::memcpy(gCurView.mUp, Up, sizeof(Up));
        gCurView.mbMirror = 0;
        SParticle& P = *mpSpray->mInfo.mpActive;
        const float Pos[3] = {10, 20, 30};
        std::memcpy(P.mPos, Pos, sizeof(Pos));
        P.mfSize = 2.0f;
        gRBNumVerts = gRBNumIndices = 0;
    }
    void TearDown() override
    {
        std::memcpy(gObjAxes, mSavedAxes, sizeof(mSavedAxes));
        gCurView = mSavedView;
        RB_FreeBuffers();
        CParticleSprayTest::TearDown();
    }
    // The centre of the quad q of the buffer: the mean of its corners.
    static std::vector<float> fQuadCentre(int q)
    {
        std::vector<float> Centre(3, 0.0f);
        for (int v = 0; v < 4; ++v)
            for (int a = 0; a < 3; ++a)
                Centre[a] += gRBVerts[4 * q + v].mXYZ[a] / 4.0f;
        return Centre;
    }

    CREParticleSpray* mpSpray = nullptr;
    float mSavedAxes[3][3] = {};
    SRenderView mSavedView;
};

// A quad faces the view: its corners the centre plus right + up, left + up,
// left - up, right - up (half the size each), s and t from 0 to 1 around
// them; in a mirrored view up is turned over.
TEST_F(CParticleQuadTest, AQuadFacesTheViewAndTurnsOverInAMirror)
{
    const uint16_t kIndices[6] = {3, 0, 2, 2, 0, 1};
    const float kST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int bMirror = 0; bMirror < 2; ++bMirror)
    {
        SCOPED_TRACE(bMirror ? "mirrored" : "plain");
        gCurView.mbMirror = bMirror;
        gRBNumVerts = gRBNumIndices = 0;
        EXPECT_EQ(mpSpray->mfDraw(), 6);
        ASSERT_EQ(gRBNumVerts, 4);
        const float fUp = bMirror ? -1.0f : 1.0f;
        // Right is -y.
        const float kCorners[4][3] = {{10, 19, 30 + fUp}, {10, 21, 30 + fUp}, {10, 21, 30 - fUp}, {10, 19, 30 - fUp}};
        for (int v = 0; v < 4; ++v)
        {
            for (int a = 0; a < 3; ++a)
                EXPECT_FLOAT_EQ(gRBVerts[v].mXYZ[a], kCorners[v][a]) << "corner " << v;
            EXPECT_FLOAT_EQ(gRBTexCoords0[v].mfS, kST[v][0]) << "corner " << v;
            EXPECT_FLOAT_EQ(gRBTexCoords0[v].mfT, kST[v][1]) << "corner " << v;
        }
        EXPECT_EQ(std::vector<uint16_t>(gRBIndices, gRBIndices + 6), std::vector<uint16_t>(kIndices, kIndices + 6));
    }
}

// Segments: quads from the trail's end towards the particle, one spacing
// (SegmOffs sizes) apart, their number the length over the spacing rounded
// to nearest and at most SegmsMax; a spark takes the spark's parameters.
TEST_F(CParticleQuadTest, SegmentsStepFromTheTrailTowardsTheParticle)
{
    const struct
    {
        const char* mszName;
        float mfLength;   // from the trail's end at -x to the particle
        float mfSegmOffs;
        int mnSegmsMax;
        bool mbSpark;     // a spark, whose parameters draw polygons
        int mnQuads;
        float mfFirstX, mfLastX;
    } kCases[] = {
        {"five spacings", 10, 1, 8, false, 5, 0, 8},
        {"four and a half spacings: five", 9, 1, 8, false, 5, 1, 9},
        {"at most SegmsMax", 10, 1, 3, false, 3, 0, 4},
        {"shorter than a spacing: one at the trail's end", 1, 1, 8, false, 1, 9, 9},
        {"a spark: one at the particle", 10, 1, 8, true, 1, 10, 10},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        SParticleParams& Params = mpSpray->mInfo.mParticle;
        Params.mnDrawType = EPDT_PolySegs;
        Params.mfSegmOffs = Case.mfSegmOffs;
        Params.mnSegmsMax = Case.mnSegmsMax;
        Params.mnStackSize = 1;
        mpSpray->mInfo.mSpark = Params;
        mpSpray->mInfo.mSpark.mnDrawType = EPDT_Polygons;
        SParticle& P = *mpSpray->mInfo.mpActive;
        P.mbSpark = Case.mbSpark;
        const float Trail[3] = {10 - Case.mfLength, 20, 30};
        std::memcpy(P.mTrail[0], Trail, sizeof(Trail));
        gRBNumVerts = gRBNumIndices = 0;
        mpSpray->mfDraw();
        ASSERT_EQ(gRBNumVerts, 4 * Case.mnQuads);
        EXPECT_EQ(fQuadCentre(0), (std::vector<float>{Case.mfFirstX, 20, 30}));
        EXPECT_EQ(fQuadCentre(Case.mnQuads - 1), (std::vector<float>{Case.mfLastX, 20, 30}));
    }
}

// A host without a trace service: a spray that collides with the world
// moves its particles as if nothing were hit.
TEST_F(CParticleSprayTest, WorldCollisionWithoutAHostTraceHitsNothing)
{
    CREParticleSpray* pSpray = mfSpray(R"(
        TotalParticles = 1 Emits = 1 VarEmits = 0
        Particle { Pitch = -90 VarPitch = 0 VarYaw = 0 Speed = 12 VarSpeed = 0 Life = 5 VarLife = 0 }
        Collide 'True' { NumSparks = 2 })");
    const auto pfTrace = gHost.mpfTrace;
    gHost.mpfTrace = nullptr;
    mfFrame(pSpray);
    mfFrame(pSpray);
    gHost.mpfTrace = pfTrace;
    ASSERT_NE(pSpray->mInfo.mpActive, nullptr);
    EXPECT_EQ(pSpray->mInfo.mpActive->mnLifeLeft, 4);
    EXPECT_EQ(pSpray->mInfo.mnNumSparks, 0);
}
