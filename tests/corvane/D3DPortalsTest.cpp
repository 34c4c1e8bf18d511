// Portal screen rectangles measured through the device's extents (slot 79)
// and the clip planes built from a portal's screen corners (slot 0).
#include <cmath>
#include <cstring>
#include <vector>

#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "RenderDll/Corvane_dll/D3DPortals.h"
#include "tests/corvane/CorvaneViewFixture.h"

namespace
{
// A square portal surface 100 ahead of the eye, its corners given as
// (left, up) offsets; the eye looks down +x with left +y and up +z.
struct SPortalQuad
{
    SPortalQuad(float fLeft0, float fLeft1, float fUp0, float fUp1)
    {
        const float Corners[4][2] = {{fLeft0, fUp0}, {fLeft0, fUp1}, {fLeft1, fUp1}, {fLeft1, fUp0}};
        mPoly.mnNumVerts = 4;
        mPoly.mpVerts = mVerts;
        std::memset(mVerts, 0, sizeof mVerts);
        for (int i = 0; i < 4; ++i)
        {
            mVerts[i].mXYZ[0] = 100.0f;
            mVerts[i].mXYZ[1] = Corners[i][0];
            mVerts[i].mXYZ[2] = Corners[i][1];
        }
        std::memset(&mSurface, 0, sizeof mSurface);
        mSurface.mpElement = &mPoly;
    }
    ~SPortalQuad() { mPoly.mpVerts = nullptr; }

    SWorldVertex mVerts[4];
    CREPoly mPoly;
    SWorldSurface mSurface;
};

class CD3DPortalsTest : public CCorvaneViewTest
{
protected:
    void SetUp() override
    {
        CCorvaneViewTest::SetUp();
        mfOpenView(SViewRequest());
        mpRenderer->mbFirstViewDone = 1;
        mpRenderer->mfSetupProjection(4.0f, 4096.0f);
        mpRenderer->mVB.VertPos = 0;
        fStandinClearLog();
    }

    int mfMeasure(SPortal& Portal, int* pRect)
    {
        return mpRenderer->mfGetScreenRect(&Portal, &pRect[0], &pRect[1], &pRect[2], &pRect[3], Portal.mCorners);
    }

    static SPortal mfPortal(std::initializer_list<SWorldSurface*> Surfaces)
    {
        SPortal Portal;
        std::memset(&Portal, 0, sizeof Portal);
        Portal.mnObject = -1;
        for (SWorldSurface* p : Surfaces)
            Portal.mpSurfaces[Portal.mnNumSurfaces++] = p;
        return Portal;
    }
};

TEST_F(CD3DPortalsTest, ScreenRectangleGrowsFromTheOriginAndRejectsPortalsOffScreen)
{
    // Left 50 .. right 50, down 50 .. up 50 at distance 100: x 160 .. 480,
    // y 120 .. 360; the extents start at 0, so the rectangle does too.
    SPortalQuad Centre(50.0f, -50.0f, -50.0f, 50.0f);
    SPortal Portal = mfPortal({&Centre.mSurface});
    int Rect[4];
    ASSERT_EQ(mfMeasure(Portal, Rect), 1);
    EXPECT_EQ(Rect[0], 0);
    EXPECT_EQ(Rect[1], 0);
    EXPECT_EQ(Rect[2], 480);
    EXPECT_EQ(Rect[3], 360);
    const float Corners[8] = {0, 0, 0, 360, 480, 360, 480, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(Portal.mCorners[i], Corners[i], 0.01f) << i;
    EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_EXTENTS], 0u);
    EXPECT_EQ(mpRenderer->mVB.VertPos, 4);

    // Wholly left of the screen: the rectangle begins left of it.
    SPortalQuad Left(2000.0f, 1000.0f, -50.0f, 50.0f);
    SPortal Outside = mfPortal({&Left.mSurface});
    EXPECT_EQ(mfMeasure(Outside, Rect), 0);
    EXPECT_EQ(Rect[0], -6080);

    // The vertex buffer is appended to until it is full, then refilled from 0.
    EXPECT_EQ(mpRenderer->mVB.VertPos, 8);
    mpRenderer->mVB.VertPos = 254;
    EXPECT_EQ(mfMeasure(Portal, Rect), 1);
    EXPECT_EQ(mpRenderer->mVB.VertPos, 4);
    // Four vertices that end exactly at the buffer's end still append.
    mpRenderer->mVB.VertPos = 252;
    EXPECT_EQ(mfMeasure(Portal, Rect), 1);
    EXPECT_EQ(mpRenderer->mVB.VertPos, 256);
}

// Every vertex of the surface widens the rectangle, the last one too, and
// the rectangle's y starts at the lowest y of the extents (y down from the
// top: up u at distance 100 is y 240 - 2.4 u).
TEST_F(CD3DPortalsTest, ScreenRectangleTakesEveryVertexAndTheLowestY)
{
    struct SCase
    {
        const char* mszName;
        float mLeft[2], mUp[2];
        float mfLastLeft;  // the last corner's left offset
        int mnResult;
        int mRect[4];
    };
    const SCase Cases[] = {
        // The last corner 100 to the right: x 640.
        {"last corner farthest right", {50, -50}, {-50, 50}, -100, 1, {0, 0, 640, 360}},
        {"wholly above the screen", {50, -50}, {1000, 2000}, -50, 0, {0, -4560, 0, 0}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        SPortalQuad Quad(Case.mLeft[0], Case.mLeft[1], Case.mUp[0], Case.mUp[1]);
        Quad.mVerts[3].mXYZ[1] = Case.mfLastLeft;
        SPortal Portal = mfPortal({&Quad.mSurface});
        int Rect[4] = {};
        EXPECT_EQ(mfMeasure(Portal, Rect), Case.mnResult);
        EXPECT_EQ(Rect[0], Case.mRect[0]);
        EXPECT_EQ(Rect[1], Case.mRect[1]);
        if (Case.mnResult)
        {
            EXPECT_EQ(Rect[2], Case.mRect[2]);
            EXPECT_EQ(Rect[3], Case.mRect[3]);
        }
    }
}

// A surface of more vertices than the vertex buffer holds (256) is measured
// in pieces, each piece its own vertices: here the centre square's corners
// in turn, vertex 290 of the second piece 100 to the right (x 640). The
// vertices stored past the surface's count lie high above the screen.
TEST_F(CD3DPortalsTest, SurfacesLongerThanTheVertexBufferAreMeasuredInPieces)
{
    constexpr int VERTS = 300;
    std::vector<SWorldVertex> Verts(512);
    std::memset(Verts.data(), 0, Verts.size() * sizeof(SWorldVertex));
    const float Corners[4][2] = {{50, -50}, {50, 50}, {-50, 50}, {-50, -50}};
    for (size_t i = 0; i < Verts.size(); ++i)
    {
        Verts[i].mXYZ[0] = 100.0f;
        Verts[i].mXYZ[1] = Corners[i % 4][0];
        Verts[i].mXYZ[2] = i < VERTS ? Corners[i % 4][1] : 2000.0f;
    }
    Verts[290].mXYZ[1] = -100.0f;
    CREPoly Poly;
    Poly.mnNumVerts = VERTS;
    Poly.mpVerts = Verts.data();
    SWorldSurface Surface;
    std::memset(&Surface, 0, sizeof Surface);
    Surface.mpElement = &Poly;
    SPortal Portal = mfPortal({&Surface});
    int Rect[4] = {};
    EXPECT_EQ(mfMeasure(Portal, Rect), 1);
    Poly.mpVerts = nullptr;
    EXPECT_EQ(Rect[0], 0);
    EXPECT_EQ(Rect[1], 0);
    EXPECT_EQ(Rect[2], 640);
    EXPECT_EQ(Rect[3], 360);
}

// A viewport narrowed to a rectangle keeps their overlap; without one it is
// left as it was.
TEST(D3DPortalViewportTest, NarrowingKeepsTheOverlapWithTheRectangle)
{
    struct SCase
    {
        const char* mszName;
        int16_t mRect[4];
        bool mbOverlap;
        DWORD mExpected[4];
    };
    const SCase Cases[] = {
        {"inside", {20, 30, 40, 50}, true, {20, 30, 40, 50}},
        {"past the right and bottom", {500, 400, 300, 200}, true, {500, 400, 140, 80}},
        {"before the left and top", {-20, -10, 50, 40}, true, {0, 0, 30, 30}},
        {"touching the right edge", {640, 10, 20, 20}, false, {}},
        {"touching the bottom edge", {10, 480, 20, 20}, false, {}},
        {"empty", {10, 10, 0, 20}, false, {}},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        D3DVIEWPORT7 Viewport = {0, 0, 640, 480, 0.0f, 1.0f};
        EXPECT_EQ(fNarrowViewportToRect(Viewport, Case.mRect), Case.mbOverlap);
        const DWORD Whole[4] = {0, 0, 640, 480};
        const DWORD* pExpected = Case.mbOverlap ? Case.mExpected : Whole;
        EXPECT_EQ(Viewport.dwX, pExpected[0]);
        EXPECT_EQ(Viewport.dwY, pExpected[1]);
        EXPECT_EQ(Viewport.dwWidth, pExpected[2]);
        EXPECT_EQ(Viewport.dwHeight, pExpected[3]);
    }
}

TEST_F(CD3DPortalsTest, FailedClipStatusGoesThroughTheErrorExit)
{
    SPortalQuad Centre(50.0f, -50.0f, -50.0f, 50.0f);
    SPortal Portal = mfPortal({&Centre.mSurface});
    // Slot 78's clip status passes, the portal's own fails.
    fStandinFailOnce("IDirect3DDevice7::SetClipStatus", DDERR_GENERIC, 1);
    int Rect[4] = {};
    EXPECT_EQ(mfMeasure(Portal, Rect), 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "SetClipStatus failed\n (DDERR_GENERIC)\n"));
    EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);

    // With the device gone slot 79 measures nothing, slot 78 sets nothing.
    EXPECT_EQ(mfMeasure(Portal, Rect), 0);
}

TEST_F(CD3DPortalsTest, PortalPlanesRunFromTheEyeThroughEachCorner)
{
    SPortal Portal = mfPortal({});
    // Corner k at viewport point (480, 360): device coordinates (0.5, 0.5),
    // the ray ahead, 0.5 to the right and 0.5 up.
    for (int k = 0; k < 4; ++k)
    {
        Portal.mCorners[2 * k] = 480.0f;
        Portal.mCorners[2 * k + 1] = 360.0f;
    }
    Portal.mCorners[0] = 160.0f;  // corner 0: 0.5 to the left
    mpRenderer->mfSetupPortalFrustum(&Portal);
    const float s = 1.0f / std::sqrt(1.5f);
    const SPlane& Right = gCurView.mFrustum[1];
    EXPECT_NEAR(Right.mNormal.x, s, 1e-4f);
    EXPECT_NEAR(Right.mNormal.y, -0.5f * s, 1e-4f);
    EXPECT_NEAR(Right.mNormal.z, 0.5f * s, 1e-4f);
    EXPECT_EQ(Right.mnType, 5);
    EXPECT_EQ(Right.mnSignBits, 2);
    // The near point lies on the ray: its distance is its length along it.
    EXPECT_GT(Right.mfDist, 0.0f);
    const SPlane& Left = gCurView.mFrustum[0];
    EXPECT_NEAR(Left.mNormal.y, 0.5f * s, 1e-4f);
    EXPECT_EQ(Left.mnSignBits, 0);
}
}  // namespace
