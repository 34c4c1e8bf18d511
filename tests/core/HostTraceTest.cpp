// Host traces: a segment against the host's boxes, and the bone-box traces.
#include <cstring>

#include "tests/support/TestHost.h"

namespace
{
class CHostTraceTest : public CHostTest
{
protected:
    // Passed as both mins and maxs, it makes the trace a line without width.
    const float mZero[3] = {0.0f, 0.0f, 0.0f};
};

// A slab 2 thick along x, with its near face at x = 10 and its far face at x = 12; y and z run
// from -5 to 5.
const float kWallMins[3] = {10.0f, -5.0f, -5.0f};
const float kWallMaxs[3] = {12.0f, 5.0f, 5.0f};
}  // namespace

TEST_F(CHostTraceTest, SegmentStopsAtTheNearestBoxWithItsNormal)
{
    const float Far[3] = {20.0f, -5.0f, -5.0f};
    const float FarMaxs[3] = {22.0f, 5.0f, 5.0f};
    // The farther box goes in first, so a trace that took the first hit in the list would report
    // 20 / 40 = 0.5 instead of the nearer 0.25.
    mfHost().mfAddSolidBox(Far, FarMaxs);
    mfHost().mfAddSolidBox(kWallMins, kWallMaxs, HSURF_SKY);
    const float Start[3] = {0.0f, 0.0f, 0.0f};
    const float End[3] = {40.0f, 0.0f, 0.0f};
    STraceResult Out = {};
    STraceResult* pResult = gHost.mpfTrace(&Out, Start, mZero, mZero, End, nullptr, 0x119);

    ASSERT_NE(pResult, nullptr);
    // The near face is 10 along a segment of 40, hence 0.25. The normal points back towards the
    // start.
    EXPECT_FLOAT_EQ(pResult->mfFraction, 0.25f);
    EXPECT_FLOAT_EQ(pResult->mEndPos[0], 10.0f);
    EXPECT_FLOAT_EQ(pResult->mNormal[0], -1.0f);
    EXPECT_FLOAT_EQ(pResult->mNormal[1], 0.0f);
    ASSERT_NE(pResult->mpSurface, nullptr);
    EXPECT_EQ(static_cast<SHostSurface*>(pResult->mpSurface)->mnSurfFlags, static_cast<uint32_t>(HSURF_SKY));
}

TEST_F(CHostTraceTest, MissGoesTheWholeWay)
{
    mfHost().mfAddSolidBox(kWallMins, kWallMaxs);
    const float Start[3] = {0.0f, 0.0f, 0.0f};
    const float End[3] = {0.0f, 30.0f, 0.0f};
    // The out pointer may be null; the result comes from the returned record. The segment runs
    // along y at x = 0, so it does not come near the wall.
    STraceResult* pResult = gHost.mpfTrace(nullptr, Start, mZero, mZero, End, nullptr, 0x119);
    EXPECT_FLOAT_EQ(pResult->mfFraction, 1.0f);
    EXPECT_FLOAT_EQ(pResult->mEndPos[1], 30.0f);
    EXPECT_EQ(pResult->mpSurface, nullptr);
}

TEST_F(CHostTraceTest, CasesOfDirectionExtentStartAndOwner)
{
    // Only its address matters here: the wall is added with this owner, and a trace given the same
    // pointer to skip passes through.
    CCObject Owner = {};
    struct SCase
    {
        const char* mszName;
        float mStart[3];
        float mEnd[3];
        float mExtent;  // the trace's mins = -extent, maxs = +extent
        bool mbSkipOwner;
        float mfFraction;
        float mNormal[3];
    };
    // From x = 30 back to 0 the wall is met at 12, so 18 / 30 = 0.6. Downwards from z = 25 to -25
    // the top is at 5, so 20 / 50 = 0.4. An extent of 2 moves the near face from 10 to 8, so 8 /
    // 20 = 0.4, and it widens the side from y = 5 to 7, which catches the line at y = 6. A start
    // inside gives fraction 0 with a zero normal, because no face was crossed.
    const SCase kCases[] = {
        {"backwards from beyond", {30, 0, 0}, {0, 0, 0}, 0, false, 0.6f, {1, 0, 0}},
        {"down through the top", {11, 0, 25}, {11, 0, -25}, 0, false, 0.4f, {0, 0, 1}},
        {"widened by the extent", {0, 0, 0}, {20, 0, 0}, 2, false, 0.4f, {-1, 0, 0}},
        {"passes beside", {0, 6, 0}, {20, 6, 0}, 0, false, 1.0f, {0, 0, 0}},
        {"beside but wide", {0, 6, 0}, {20, 6, 0}, 2, false, 0.4f, {-1, 0, 0}},
        {"starts inside", {11, 0, 0}, {40, 0, 0}, 0, false, 0.0f, {0, 0, 0}},
        {"stops short", {0, 0, 0}, {9, 0, 0}, 0, false, 1.0f, {0, 0, 0}},
        {"owner skipped", {0, 0, 0}, {20, 0, 0}, 0, true, 1.0f, {0, 0, 0}},
    };
    mfHost().mfAddSolidBox(kWallMins, kWallMaxs, 0, &Owner);
    for (const SCase& Case : kCases)
    {
        const float Mins[3] = {-Case.mExtent, -Case.mExtent, -Case.mExtent};
        const float Maxs[3] = {Case.mExtent, Case.mExtent, Case.mExtent};
        STraceResult* pResult = gHost.mpfTrace(nullptr, Case.mStart, Mins, Maxs, Case.mEnd,
                                               Case.mbSkipOwner ? &Owner : nullptr, 0x119);
        EXPECT_NEAR(pResult->mfFraction, Case.mfFraction, 1e-5f) << Case.mszName;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(pResult->mNormal[i], Case.mNormal[i]) << Case.mszName << " axis " << i;
            // The end position must agree with the fraction on every axis, so it is worked out
            // from the case instead of being listed.
            float fEnd = Case.mStart[i] + Case.mfFraction * (Case.mEnd[i] - Case.mStart[i]);
            EXPECT_NEAR(pResult->mEndPos[i], fEnd, 1e-4f) << Case.mszName << " axis " << i;
        }
    }
    // One record is kept per trace, in call order, so index 7 is the last case, the one that names
    // an owner to skip.
    ASSERT_EQ(mfHost().mfTraceCalls().size(), 8u);
    EXPECT_EQ(mfHost().mfTraceCalls()[7].mpSkip, &Owner);
    EXPECT_EQ(mfHost().mfTraceCalls()[7].mnMask, 0x119);
}

TEST_F(CHostTraceTest, BoxHandlesAreSharedByEqualBoxesAndTracedAlone)
{
    const float Mins[3] = {-1.0f, -1.0f, -1.0f};
    const float Maxs[3] = {1.0f, 1.0f, 1.0f};
    const float OtherMaxs[3] = {2.0f, 1.0f, 1.0f};
    int nBox = gHost.mpfBoxHandle(Mins, Maxs);
    EXPECT_EQ(gHost.mpfBoxHandle(Mins, Maxs), nBox);
    int nOther = gHost.mpfBoxHandle(Mins, OtherMaxs);
    EXPECT_NE(nOther, nBox);
    ASSERT_NE(mfHost().mfBox(nOther), nullptr);
    EXPECT_FLOAT_EQ(mfHost().mfBox(nOther)->mMaxs[0], 2.0f);
    // An unknown handle has no box.
    EXPECT_EQ(mfHost().mfBox(99), nullptr);

    mfHost().mfAddSolidBox(kWallMins, kWallMaxs);  // not part of a box trace
    const float Start[3] = {-10.0f, 0.0f, 0.0f};
    const float End[3] = {10.0f, 0.0f, 0.0f};
    STraceResult* pResult = gHost.mpfTraceBox(nullptr, Start, End, mZero, mZero, nBox, -1);
    // The box's near face is at x = -1, which is 9 along a segment of 20, hence 0.45.
    EXPECT_FLOAT_EQ(pResult->mfFraction, 0.45f);
    EXPECT_FLOAT_EQ(pResult->mNormal[0], -1.0f);
    // Tracing against an unknown handle counts as a miss and still returns a result.
    EXPECT_FLOAT_EQ(gHost.mpfTraceBox(nullptr, Start, End, mZero, mZero, 42, -1)->mfFraction, 1.0f);
    EXPECT_TRUE(mfHost().mfTraceCalls().back().mbBoxTrace);

    mfHost().mfClearTraceCalls();
    EXPECT_TRUE(mfHost().mfTraceCalls().empty());
    EXPECT_FLOAT_EQ(gHost.mpfTraceBox(nullptr, Start, End, mZero, mZero, nBox, -1)->mfFraction, 0.45f)
        << "the record is cleared, not the boxes";
    EXPECT_EQ(mfHost().mfTraceCalls().size(), 1u);
}

TEST_F(CHostTraceTest, ResultIsTheHostsOwnRecord)
{
    const float Start[3] = {0.0f, 0.0f, 0.0f};
    const float End[3] = {1.0f, 0.0f, 0.0f};
    STraceResult Out;
    // A pattern other than zero makes any write to the record visible, a write of zeros included.
    memset(&Out, 0x5A, sizeof(Out));
    STraceResult* pResult = gHost.mpfTrace(&Out, Start, mZero, mZero, End, nullptr, 0x119);
    EXPECT_NE(pResult, &Out);
    EXPECT_EQ(Out.mnBone, 0x5A5A5A5A) << "the out record is not written";
    // One trace was recorded above, so an empty list proves that the reset drops it.
    fResetTestHost();
    EXPECT_TRUE(mfHost().mfTraceCalls().empty());
}

// The open space: two rooms 100 wide joined by a tunnel 20 long, 20 wide
// and 50 high, the first room's ceiling a sky surface, a crate on its floor.
TEST_F(CHostTraceTest, OpenSpaceStopsWhereTheSegmentLeavesIt)
{
    // Each pair holds mins and maxs. The tunnel shares the planes x = 100 and x = 120 with the
    // rooms; without that contact a segment could not pass from one space to the next.
    const float RoomA[2][3] = {{0, 0, 0}, {100, 100, 100}};
    const float Tunnel[2][3] = {{100, 40, 0}, {120, 60, 50}};
    const float RoomB[2][3] = {{120, 0, 0}, {220, 100, 100}};
    const float Crate[2][3] = {{20, 20, 0}, {30, 30, 10}};
    // One set of flags for each face of the box; the last entry is the ceiling. The wall and floor
    // cases expect 0, so flags given to the wrong face would show.
    const uint32_t SkyCeiling[6] = {0, 0, 0, 0, 0, HSURF_SKY};
    mfHost().mfAddOpenBox(RoomA[0], RoomA[1], SkyCeiling);
    mfHost().mfAddOpenBox(Tunnel[0], Tunnel[1]);
    mfHost().mfAddOpenBox(RoomB[0], RoomB[1]);
    mfHost().mfAddSolidBox(Crate[0], Crate[1]);
    struct SCase
    {
        const char* mszName;
        float mStart[3];
        float mEnd[3];
        float mfFraction;
        float mNormal[3];
        int mnSurface;  // -1 none, else its flags
    };
    // Above the tunnel, z = 75 is over its height of 50, so the line stops at x = 100: 50 / 150.
    // The slanting line reaches the tunnel's side y = 60 halfway, at x = 105. Coming back, the far
    // wall x = 0 is 200 along a length of 300. The crate's face at x = 20 is 15 along 200, hence
    // 0.075, well before any wall. Ending exactly on a wall is a miss, while starting outside all
    // open boxes gives fraction 0 and a surface but no normal.
    const SCase kCases[] = {
        {"to a wall", {50, 50, 50}, {50, 150, 50}, 0.5f, {0, -1, 0}, 0},
        {"up through the sky", {50, 50, 50}, {50, 50, 150}, 0.5f, {0, 0, -1}, HSURF_SKY},
        {"down to the floor", {50, 50, 50}, {50, 50, -50}, 0.5f, {0, 0, 1}, 0},
        {"through the tunnel into the next room", {50, 50, 25}, {200, 50, 25}, 1.0f, {0, 0, 0}, -1},
        {"above the tunnel", {50, 50, 75}, {200, 50, 75}, 50.0f / 150.0f, {-1, 0, 0}, 0},
        {"into the tunnel's side", {95, 50, 25}, {115, 70, 25}, 0.5f, {0, -1, 0}, 0},
        {"back from the next room to the far wall", {200, 50, 25}, {-100, 50, 25}, 200.0f / 300.0f, {1, 0, 0}, 0},
        {"into the crate before the wall", {5, 25, 5}, {205, 25, 5}, 0.075f, {-1, 0, 0}, 0},
        {"ends on the wall", {50, 50, 50}, {50, 100, 50}, 1.0f, {0, 0, 0}, -1},
        {"starts in the solid", {110, 10, 25}, {110, 50, 25}, 0.0f, {0, 0, 0}, 0},
    };
    for (const SCase& Case : kCases)
    {
        STraceResult* pResult = gHost.mpfTrace(nullptr, Case.mStart, mZero, mZero, Case.mEnd, nullptr, 0x119);
        EXPECT_NEAR(pResult->mfFraction, Case.mfFraction, 1e-5f) << Case.mszName;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(pResult->mNormal[i], Case.mNormal[i]) << Case.mszName << " axis " << i;
            const float fEnd = Case.mStart[i] + Case.mfFraction * (Case.mEnd[i] - Case.mStart[i]);
            EXPECT_NEAR(pResult->mEndPos[i], fEnd, 1e-3f) << Case.mszName << " axis " << i;
        }
        const auto* pSurface = static_cast<const SHostSurface*>(pResult->mpSurface);
        // A complete run must report no surface, whereas a hit on a plain face reports one whose
        // flags are 0. The two must not be confused, which is why -1 marks the first.
        if (Case.mnSurface < 0)
        {
            EXPECT_EQ(pSurface, nullptr) << Case.mszName;
            continue;
        }
        // A fatal check, since the next line reads through the pointer; on failure the remaining
        // cases do not run.
        ASSERT_NE(pSurface, nullptr) << Case.mszName;
        EXPECT_EQ(pSurface->mnSurfFlags, uint32_t(Case.mnSurface)) << Case.mszName;
    }
    // Clearing removes the open boxes as well as the solid ones. The segment below is the one that
    // started in the solid; without open boxes the space counts as free, so it now runs to its
    // end.
    mfHost().mfClearTraceWorld();
    const float Start[3] = {110, 10, 25}, End[3] = {110, 50, 25};
    EXPECT_FLOAT_EQ(gHost.mpfTrace(nullptr, Start, mZero, mZero, End, nullptr, 0x119)->mfFraction, 1.0f)
        << "a host without boxes hits nothing";
}
