// Curved-patch tessellation: refused sizes, subdivision by the deviation
// threshold, flat-line removal, orientation, seam normals and bounds.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Tess.h"
#include "tests/support/TestHost.h"

namespace
{
// The texture coordinates repeat x and y, so a test can tell from a known position what they
// should be after tessellation. The other fields stay zero.
SPatchControl fPoint(float x, float y, float z)
{
    SPatchControl v = {};
    v.mXYZ[0] = x;
    v.mXYZ[1] = y;
    v.mXYZ[2] = z;
    v.mST[0] = x;
    v.mST[1] = y;
    return v;
}

// A w x h grid at (c * 10, r * 10) lifted by fLift(r, c).
template <class TLift>
std::vector<SPatchControl> fGrid(int w, int h, TLift fLift)
{
    // Points are laid out row by row, the order in which mfTessCurve takes its control points.
    std::vector<SPatchControl> Points;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            Points.push_back(fPoint(10.0f * c, 10.0f * r, fLift(r, c)));
    return Points;
}

// The stride is the curve's final width, not that of the control points, and nothing is range
// checked, so tests check the size before using fixed positions.
const SPatchControl& fAt(const CRECurve& Curve, int r, int c)
{
    return Curve.mpGrid[r * Curve.mnWidth + c];
}
}  // namespace

// Fixes the global subdivision setting at 4, the deviation above which a line is split, since the
// expected grid sizes depend on it. The old value is restored after each test.
class CTessTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        mfSaveSubdivisions = r_CurveSubdivisions.mfValue;
        r_CurveSubdivisions.mfValue = 4.0f;
    }
    void TearDown() override
    {
        r_CurveSubdivisions.mfValue = mfSaveSubdivisions;
        CHostTest::TearDown();
    }

    float mfSaveSubdivisions = 0.0f;
};

TEST_F(CTessTest, BadSizesAreRefused)
{
    // Sized for the largest case, 67 x 3, so every case has enough points behind it even if a size
    // were let through.
    const SPatchControl Points[67 * 3] = {};
    struct SCase
    {
        int w, h;
    };
    // Both sides must be odd and at least 3. The 67 is odd, but lies above the grid limit of 65.
    for (const SCase& Case : {SCase{1, 3}, SCase{3, 2}, SCase{4, 3}, SCase{3, 4}, SCase{67, 3},
                              SCase{0, 0}})
    {
        SCOPED_TRACE(testing::Message() << Case.w << " x " << Case.h);
        mfConsole().mfClear();
        EXPECT_EQ(gTess.mfTessCurve(Case.w, Case.h, Points), nullptr);
        char szExpected[64];
        snprintf(szExpected, sizeof(szExpected), "Error patch matrix (%d x %d)\n", Case.w, Case.h);
        EXPECT_EQ(mfConsole().mfTexts(eConsoleLog, 3).size(), 1u);
        EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, szExpected));
    }
}

TEST_F(CTessTest, FlatPatchKeepsItsCorners)
{
    std::vector<SPatchControl> Points = fGrid(3, 3, [](int, int) { return 5.0f; });
    CRECurve* pCurve = gTess.mfTessCurve(3, 3, Points.data());
    ASSERT_NE(pCurve, nullptr);

    EXPECT_EQ(pCurve->mnType, ERE_Curve);
    EXPECT_EQ(pCurve->mbDynLights, 1);
    // The middle row and column lie on straight lines between their neighbours and are removed, so
    // 3 x 3 shrinks to the four corners.
    ASSERT_EQ(pCurve->mnWidth, 2);
    ASSERT_EQ(pCurve->mnHeight, 2);
    EXPECT_EQ(fAt(*pCurve, 1, 1).mXYZ[0], 20.0f);
    EXPECT_EQ(fAt(*pCurve, 1, 1).mXYZ[1], 20.0f);
    EXPECT_EQ(fAt(*pCurve, 1, 1).mST[0], 20.0f);
    EXPECT_EQ(pCurve->mpColumnErrors[1], 0.0f);
    // Only the direction is checked, not the sign, so either facing of the patch passes.
    EXPECT_NEAR(std::fabs(fAt(*pCurve, 0, 0).mNormal[2]), 1.0f, 1e-6f);
    // Bounds and both spheres.
    EXPECT_EQ(pCurve->mMins[0], 0.0f);
    EXPECT_EQ(pCurve->mMaxs[1], 20.0f);
    EXPECT_EQ(pCurve->mMins[2], 5.0f);
    // The corners span 0 to 20 in x and y at height 5, so the centre is (10, 10, 5) and the radius
    // is the distance to a corner, sqrt(10 * 10 + 10 * 10).
    EXPECT_EQ(pCurve->mCenter[0], 10.0f);
    EXPECT_NEAR(pCurve->mfRadius, std::sqrt(200.0f), 1e-4f);
    EXPECT_EQ(pCurve->mLodCenter[1], 10.0f);
    EXPECT_EQ(pCurve->mfLodRadius, pCurve->mfRadius);
    // The curve belongs to the caller and has to be destroyed before the fixture ends.
    pCurve->mfDestroy(1);
}

TEST_F(CTessTest, DeviationAboveTheThresholdIsSplit)
{
    // The middle column lifted by z bulges by z / 2 in the columns; the
    // rows are flat and go.
    struct SCase
    {
        float mfLift;
        int mnWidth;
    };
    // The deviations are 4, 4.01, 0.11 and 0.095. Exactly 4 is not above the threshold and stays
    // at 3 columns, while 4.01 is split into 5. At 0.11 the column is kept; at 0.095 it counts as
    // flat and is removed.
    for (const SCase& Case : {SCase{8.0f, 3}, SCase{8.02f, 5}, SCase{0.22f, 3}, SCase{0.19f, 2}})
    {
        SCOPED_TRACE(Case.mfLift);
        const float fLift = Case.mfLift;
        std::vector<SPatchControl> Points =
            fGrid(3, 3, [fLift](int, int c) { return c == 1 ? fLift : 0.0f; });
        CRECurve* pCurve = gTess.mfTessCurve(3, 3, Points.data());
        ASSERT_NE(pCurve, nullptr);

        EXPECT_EQ(pCurve->mnWidth, Case.mnWidth);
        EXPECT_EQ(pCurve->mnHeight, 2);
        const float fDev = fLift / 2.0f;
        // The table stores the reciprocal of the deviation, so a bulge of 4 gives 0.25 and flatter
        // columns get larger values.
        if (Case.mnWidth == 3)
        {
            EXPECT_NEAR(pCurve->mpColumnErrors[1], 1.0f / fDev, 1e-3f);
        }
        // The deviation is measured at right angles to the chord. For a half, the curve's middle
        // is at z = 3.0075 and the chord's at 2.005. The gap of 1.0025 times 10 / 10.774, the
        // chord's run over its length, gives 0.9305.
        if (Case.mnWidth == 5)
        {
            EXPECT_NEAR(pCurve->mpColumnErrors[2], 1.0f / fDev, 1e-4f);
            // Each half, (0, 0) (5, 4.01) (10, 4.01) in x, z, bulges by 0.9305
            // and is not split again.
            EXPECT_NEAR(pCurve->mpColumnErrors[1], 1.0f / 0.9305f, 1e-3f);
            EXPECT_NEAR(pCurve->mpColumnErrors[3], 1.0f / 0.9305f, 1e-3f);
            // The new middle point lies on the curve: z = lift / 2 at x = 10.
            EXPECT_NEAR(fAt(*pCurve, 0, 2).mXYZ[2], fDev, 1e-5f);
            EXPECT_NEAR(fAt(*pCurve, 0, 2).mXYZ[0], 10.0f, 1e-5f);
        }
        // The outer columns have no deviation of their own and carry 0.
        EXPECT_EQ(pCurve->mpColumnErrors[0], 0.0f);
        EXPECT_EQ(pCurve->mpColumnErrors[pCurve->mnWidth - 1], 0.0f);
        pCurve->mfDestroy(1);
    }
}

TEST_F(CTessTest, HigherThanWideIsTransposedAndReversed)
{
    // Curved along the rows only: 2 columns x 3 rows before orienting.
    std::vector<SPatchControl> Points =
        fGrid(3, 3, [](int r, int) { return r == 1 ? 6.0f : 0.0f; });
    CRECurve* pCurve = gTess.mfTessCurve(3, 3, Points.data());
    ASSERT_NE(pCurve, nullptr);

    ASSERT_EQ(pCurve->mnWidth, 3);
    ASSERT_EQ(pCurve->mnHeight, 2);
    // New (r, c) = old (w - 1 - c, r): row 0 runs along old column 0 from
    // the old last row back to the first.
    EXPECT_EQ(fAt(*pCurve, 0, 0).mXYZ[1], 20.0f);
    // Here c is 2, so the point comes from old row 2 - 2 = 0, where y is 0.
    EXPECT_EQ(fAt(*pCurve, 0, 2).mXYZ[1], 0.0f);
    EXPECT_EQ(fAt(*pCurve, 1, 0).mXYZ[0], 20.0f);
    EXPECT_NEAR(fAt(*pCurve, 0, 1).mXYZ[2], 3.0f, 1e-5f);
    // The error tables change places with the sides: the lift of 6 bulges by 3, and its 1 / 3
    // moves from the rows to the columns.
    EXPECT_NEAR(pCurve->mpColumnErrors[1], 1.0f / 3.0f, 1e-4f) << "old row table";
    EXPECT_EQ(pCurve->mpRowErrors[0], 0.0f);
    EXPECT_EQ(pCurve->mpRowErrors[1], 0.0f);
    pCurve->mfDestroy(1);
}

TEST_F(CTessTest, ClosedCylinderHasSmoothNormalsAcrossTheSeam)
{
    // Four quadratic arcs round the z axis (radius 100), two rings high.
    const float R = 100.0f;
    // Each arc takes three points and shares its ends with its neighbours, so four arcs need 4 * 2
    // + 1 = 9. The last point repeats the first, which closes the seam.
    const float Ring[9][2] = {{R, 0}, {R, R}, {0, R}, {-R, R}, {-R, 0},
                              {-R, -R}, {0, -R}, {R, -R}, {R, 0}};
    std::vector<SPatchControl> Points;
    for (int r = 0; r < 3; ++r)
        for (const auto& p : Ring)
            Points.push_back(fPoint(p[0], p[1], 50.0f * r));
    CRECurve* pCurve = gTess.mfTessCurve(9, 3, Points.data());
    ASSERT_NE(pCurve, nullptr);
    // The three rings are evenly spaced in z, so the middle one is flat and goes.
    ASSERT_EQ(pCurve->mnHeight, 2);

    const int w = pCurve->mnWidth;
    for (int r = 0; r < 2; ++r)
    {
        const float* n0 = fAt(*pCurve, r, 0).mNormal;
        // The last column is the same place as column 0. Its normal has to match, or the lighting
        // would show a crease along the seam.
        const float* n1 = fAt(*pCurve, r, w - 1).mNormal;
        EXPECT_NEAR(std::fabs(n0[0]), 1.0f, 1e-4f) << "radial at the seam";
        EXPECT_NEAR(n0[2], 0.0f, 1e-4f);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(n0[a], n1[a], 1e-5f);
    }
    pCurve->mfDestroy(1);
}

TEST_F(CTessTest, GrowthStopsAtTheGridLimit)
{
    // A strongly curved long patch cannot split past 65 columns.
    const int w = 63;
    std::vector<SPatchControl> Points =
        fGrid(w, 3, [](int, int c) { return (c & 1) ? 500.0f : 0.0f; });
    CRECurve* pCurve = gTess.mfTessCurve(w, 3, Points.data());
    ASSERT_NE(pCurve, nullptr);
    EXPECT_LE(pCurve->mnWidth, MAX_GRID_SIZE);
    // No column is flat here, so none may be lost either.
    EXPECT_GE(pCurve->mnWidth, w);
    pCurve->mfDestroy(1);
}

TEST_F(CTessTest, FailedAllocationGivesNoCurveAndLeaksNothing)
{
    std::vector<SPatchControl> Points = fGrid(3, 3, [](int, int) { return 0.0f; });
    // Set only after the points exist, so that the allocation that fails is one made by
    // mfTessCurve.
    mfMemory().mfFailNext(1);
    EXPECT_EQ(gTess.mfTessCurve(3, 3, Points.data()), nullptr);
}
