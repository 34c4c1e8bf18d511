// The demo host's traces of the level it wrote: rooms and door tunnels are
// open, the walls between them, the world outside and the crates solid, the
// sky room's ceiling a sky surface.
#include <gtest/gtest.h>

#include "host/demo/DemoTraceWorld.h"
#include "tests/support/TestHost.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
class CDemoTraceWorldTest : public CHostTest
{
};
}  // namespace

// Two rooms of 512 x 384 x 256 side by side along x, 32 apart: room 0 over
// x 0 .. 512, room 1 (the sky room) over x 544 .. 1056, both y 0 .. 384, z
// 0 .. 256; the door tunnel between them x 512 .. 544, y 128 .. 256, z 0 ..
// 160; the crate in room 0 x 224 .. 288, y 160 .. 224, z 0 .. 64.
TEST_F(CDemoTraceWorldTest, TracesStopAtTheLevelsWallsAndPassItsDoor)
{
    SLargeLevelDesc Desc;
    Desc.mnRoomsX = 2;
    Desc.mnRoomsY = 1;
    Desc.mPatchRooms = {};
    Desc.mLightStyleRooms = {};
    Desc.mnSkyRoom = 1;
    Desc.mnSubmodels = 1;
    fDemoAddTraceWorld(mfHost(), fWorldLargeLevel(Desc));
    struct SCase
    {
        const char* mszName;
        float mStart[3];
        float mEnd[3];
        float mfFraction;
        float mHit[3];
        float mNormal[3];
        int mnSurface;  // -1 none, else its flags
    };
    const SCase kCases[] = {
        {"the wall beside the door", {100, 64, 100}, {700, 64, 100}, 412.0f / 600.0f, {512, 64, 100}, {-1, 0, 0}, 0},
        {"through the open door", {400, 192, 100}, {800, 192, 100}, 1.0f, {800, 192, 100}, {0, 0, 0}, -1},
        {"the wall above the door", {400, 192, 200}, {800, 192, 200}, 0.28f, {512, 192, 200}, {-1, 0, 0}, 0},
        {"the tunnel's side", {500, 192, 80}, {540, 300, 80}, 64.0f / 108.0f, {523.7037f, 256, 80}, {0, -1, 0}, 0},
        {"the sky room's ceiling", {800, 192, 100}, {800, 192, 400}, 0.52f, {800, 192, 256}, {0, 0, -1}, HSURF_SKY},
        {"room 0's ceiling", {100, 100, 100}, {100, 100, 400}, 0.52f, {100, 100, 256}, {0, 0, -1}, 0},
        {"the floor", {800, 100, 100}, {800, 100, -100}, 0.5f, {800, 100, 0}, {0, 0, 1}, 0},
        {"the crate", {100, 192, 32}, {400, 192, 32}, 124.0f / 300.0f, {224, 192, 32}, {-1, 0, 0}, 0},
        {"from inside the wall", {528, 64, 100}, {528, 64, 50}, 0.0f, {528, 64, 100}, {0, 0, 0}, 0},
    };
    const float Zero[3] = {0, 0, 0};
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszName);
        const STraceResult* pResult = gHost.mpfTrace(nullptr, Case.mStart, Zero, Zero, Case.mEnd, nullptr, 0x119);
        ASSERT_NE(pResult, nullptr);
        EXPECT_NEAR(pResult->mfFraction, Case.mfFraction, 1e-5f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(pResult->mEndPos[i], Case.mHit[i], 1e-3f) << "axis " << i;
            EXPECT_FLOAT_EQ(pResult->mNormal[i], Case.mNormal[i]) << "axis " << i;
        }
        const auto* pSurface = static_cast<const SHostSurface*>(pResult->mpSurface);
        if (Case.mnSurface < 0)
        {
            EXPECT_EQ(pSurface, nullptr);
            continue;
        }
        ASSERT_NE(pSurface, nullptr);
        EXPECT_EQ(pSurface->mnSurfFlags, uint32_t(Case.mnSurface));
    }
}
