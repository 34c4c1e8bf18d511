/*
 * Checks plane classification, box-against-plane tests and the table of unit normals with its
 * nearest-row lookup. Planes are built with their type and sign bits derived from the normal, and
 * results are compared with hand-worked cases or with a slow search over corners or rows. The
 * table itself is checked against points computed from geometry, so the lookup tests can then use
 * its rows as input. Cases that make the library report a fatal error run on a host fixture and
 * read the console's count and last message.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Geometry/MathLib.h"
#include "tests/support/TestHost.h"

namespace
{
// Type and sign bits are computed from the normal, so the normal has to be set first. Nothing is
// normalised: the caller's components and distance are used as given.
SPlane fMakePlane(float x, float y, float z, float fDist)
{
    SPlane Plane = {};
    Plane.mNormal.mfSet(x, y, z);
    Plane.mfDist = fDist;
    Plane.mnType = static_cast<uint8_t>(PlaneAxisType(Plane.mNormal));
    PlaneSignBits(&Plane);
    return Plane;
}

// Side of the box by testing all eight corners.
int fBruteForceSide(const float* pMins, const float* pMaxs, const SPlane& Plane)
{
    int nSides = 0;
    // Bit i of the corner number picks the maximum on axis i: corner 5, binary 101, is (max x, min
    // y, max z). Corners on both sides leave both flags set.
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        double dDist = 0;
        for (int i = 0; i < 3; ++i)
            dDist += Plane.mNormal[i] * static_cast<double>((nCorner >> i) & 1 ? pMaxs[i] : pMins[i]);
        // A corner exactly on the plane counts as in front.
        nSides |= dDist >= Plane.mfDist ? BOX_FRONT : BOX_BACK;
    }
    return nSides;
}
}  // namespace

TEST(MathPlane, AxisTypeNeedsExactPositiveOne)
{
    // The case {1, 1, 0} fixes the order of the tests: x is looked at first and wins, although the
    // vector is not of unit length. 0.99999994f is the largest float below 1, so no tolerance is
    // allowed.
    struct SCase
    {
        float Normal[3];
        int nType;
    } Cases[] = {
        {{1, 0, 0}, PLANE_X},   {{0, 1, 0}, PLANE_Y},      {{0, 0, 1}, PLANE_Z},
        {{0, 0, -1}, PLANE_ANY}, {{-1, 0, 0}, PLANE_ANY},  {{0.6f, 0.8f, 0}, PLANE_ANY},
        {{1, 1, 0}, PLANE_X},   {{0, 0.99999994f, 0}, PLANE_ANY},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(PlaneAxisType(Case.Normal), Case.nType)
            << Case.Normal[0] << " " << Case.Normal[1] << " " << Case.Normal[2];
}

TEST(MathPlane, SignBitsReplaceOldBits)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Bit i stands for component i: {0, -0.6, -0.8} gives 2 + 4 = 6. Negative zero counts as
    // positive and an undefined value as negative, so neither a look at the sign bit nor a plain
    // "less than zero" test would satisfy both cases.
    struct SCase
    {
        float Normal[3];
        int nBits;
    } Cases[] = {
        {{1, 0, 0}, 0},    {{-1, 0, 0}, 1}, {{0, -0.5f, 0.5f}, 2},  {{0, -0.6f, -0.8f}, 6},
        {{-0.0f, 0, 0}, 0}, {{fNaN, 0, 0}, 1}, {{-0.1f, -0.1f, -0.9f}, 7},
    };
    for (const SCase& Case : Cases)
    {
        SPlane Plane = {};
        Plane.mNormal.mfSet(Case.Normal[0], Case.Normal[1], Case.Normal[2]);
        // These are the five bits above the three in use, so the expected values hold only if the
        // whole field is replaced.
        Plane.mnSignBits = 0xF8;
        PlaneSignBits(&Plane);
        EXPECT_EQ(Plane.mnSignBits, Case.nBits) << Case.Normal[0] << " " << Case.Normal[1] << " " << Case.Normal[2];
    }
}

TEST(MathPlane, BoxPlaneSideAxialUsesBoundsOnly)
{
    const float Mins[3] = {-1, 2, 10};
    const float Maxs[3] = {1, 4, 20};
    // Touching is treated differently from sloping planes. Distance 1 equals the maximum on x and
    // gives BOX_BACK, while a sloping plane through the farthest corner gives BOX_ACROSS. Distance
    // -1 equals the minimum and gives BOX_FRONT.
    struct SCase
    {
        int nAxis;
        float fDist;
        int nSide;
    } Cases[] = {
        {0, -1, BOX_FRONT}, {0, -5, BOX_FRONT}, {0, 1, BOX_BACK}, {0, 7, BOX_BACK}, {0, 0, BOX_ACROSS},
        {1, 2, BOX_FRONT},  {1, 4, BOX_BACK},   {1, 3, BOX_ACROSS},
        {2, 10, BOX_FRONT}, {2, 20, BOX_BACK},  {2, 15, BOX_ACROSS},
    };
    for (const SCase& Case : Cases)
    {
        float Normal[3] = {0, 0, 0};
        Normal[Case.nAxis] = 1;
        const SPlane Plane = fMakePlane(Normal[0], Normal[1], Normal[2], Case.fDist);
        // The type doubles as an axis number, so PLANE_X, PLANE_Y and PLANE_Z have to be 0, 1 and
        // 2.
        ASSERT_EQ(Plane.mnType, Case.nAxis);
        EXPECT_EQ(BoxPlaneSide(Mins, Maxs, &Plane), Case.nSide) << "axis " << Case.nAxis << " dist " << Case.fDist;
    }
}

TEST(MathPlane, BoxPlaneSideGeneralMatchesCorners)
{
    const float Mins[3] = {-2, -1, 0};
    const float Maxs[3] = {2, 3, 1};
    // No component is exactly +1, so every plane here gets the type PLANE_ANY, including the last
    // two, which point down an axis. The mix of signs makes different corners the nearest and the
    // farthest.
    const float Normals[][3] = {{0.6f, 0.8f, 0},      {-0.6f, 0.8f, 0},     {0.6f, -0.8f, 0}, {-0.48f, -0.6f, -0.64f},
                                {0.48f, -0.6f, 0.64f}, {0, 0, -1},           {-1, 0, 0}};
    const float Dists[] = {-4, -2.5f, -1, 0, 0.5f, 1.5f, 3, 6};
    for (const auto& n : Normals)
    {
        for (float fDist : Dists)
        {
            const SPlane Plane = fMakePlane(n[0], n[1], n[2], fDist);
            EXPECT_EQ(BoxPlaneSide(Mins, Maxs, &Plane), fBruteForceSide(Mins, Maxs, Plane))
                << n[0] << " " << n[1] << " " << n[2] << " dist " << fDist;
        }
    }
    // A corner on the plane counts as in front of it: touching from behind is
    // across, touching from in front is in front.
    const SPlane Touch = fMakePlane(0.5f, 0.75f, 0, 0.5f * 2 + 0.75f * 3);
    EXPECT_EQ(BoxPlaneSide(Mins, Maxs, &Touch), BOX_ACROSS);
    // The nearest corner (-2, -1) gives -1.75, equal to the distance, so even that corner is in
    // front.
    const SPlane Far = fMakePlane(0.5f, 0.75f, 0, 0.5f * -2 + 0.75f * -1);
    EXPECT_EQ(BoxPlaneSide(Mins, Maxs, &Far), BOX_FRONT);
}

class MathPlaneFatal : public CHostTest
{
};

// Sign bits that contradict the normal make both side tests fail.
TEST_F(MathPlaneFatal, BoxPlaneSideReportsWhenNoSideHolds)
{
    const float Mins[3] = {-1, -1, -1};
    const float Maxs[3] = {1, 1, 1};
    SPlane Plane = fMakePlane(0.6f, 0.8f, 0, 0);
    // The value 3 marks x and y as negative, though both are positive. Corners chosen by these
    // bits are swapped: the supposed farthest gives -1.4 and the supposed nearest 1.4, so at
    // distance 0 the box is neither in front nor behind.
    Plane.mnSignBits = 3;
    EXPECT_EQ(BoxPlaneSide(Mins, Maxs, &Plane), 0);
    // The count is asserted before the text is read, so the message compared below is known to
    // come from this one call.
    ASSERT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    EXPECT_STREQ(mfConsole().mfLastFatal(),
                 "Assert: Zelph fatal error <sides != 0>. Module: <Geometry\\MathLib>. Line: 695");

    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Every ordered comparison with an undefined distance is false, so again neither side holds,
    // this time with correct sign bits.
    SPlane Invalid = fMakePlane(0.6f, 0.8f, 0, fNaN);
    EXPECT_EQ(BoxPlaneSide(Mins, Maxs, &Invalid), 0);
    // The count adds up over the test: one report from the contradicting bits and one from this
    // plane.
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2);
}

TEST(MathNormalTable, GivenRowsAndUnitLength)
{
    struct SRow
    {
        int nIndex;
        float v[3];
    } Rows[] = {
        {0, {-0.525731f, 0, 0.850651f}},         {1, {-0.442863f, 0.238856f, 0.864188f}},
        {2, {-0.295242f, 0, 0.955423f}},         {3, {-0.309017f, 0.5f, 0.809017f}},
        {4, {-0.16246f, 0.262866f, 0.951056f}},  {5, {0, 0, 1}},
        {6, {0, 0.850651f, 0.525731f}},          {7, {-0.147621f, 0.716567f, 0.681718f}},
        {60, {0.850651f, 0, 0.525731f}},         {80, {-0.525731f, 0, -0.850651f}},
        {161, {-0.688191f, -0.587785f, -0.425325f}},
    };
    for (const SRow& Row : Rows)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gNormalTable[Row.nIndex][i], Row.v[i]) << "row " << Row.nIndex;
    // Rounding to six decimals shifts a component by at most 5e-7 and so the length by less than
    // 1e-6, which the tolerance covers.
    for (int i = 0; i < NORMAL_TABLE_SIZE; ++i)
        EXPECT_NEAR(VectorLength(gNormalTable[i]), 1.0, 2e-6) << "row " << i;
}

// Every row is one of the 162 points of the icosahedron with each face cut
// into 16 triangles, and every such point has exactly one row.
TEST(MathNormalTable, IsTheSubdividedIcosahedron)
{
    const double dPhi = (1 + std::sqrt(5.0)) / 2;
    double Corners[12][3];
    int nCorner = 0;
    for (double a : {1.0, -1.0})
    {
        for (double b : {1.0, -1.0})
        {
            // The corners of an icosahedron are those of three golden rectangles at right angles.
            // For a = -1, b = 1 the first is (-1, 0, 1.618) divided by 1.902, or (-0.525731, 0,
            // 0.850651), which is row 0 of the table.
            const double Raw[3][3] = {{a, 0, b * dPhi}, {0, a * dPhi, b}, {a * dPhi, b, 0}};
            for (const auto& r : Raw)
            {
                const double l = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
                for (int i = 0; i < 3; ++i)
                    Corners[nCorner][i] = r[i] / l;
                ++nCorner;
            }
        }
    }
    const auto Dist2 = [](const double* a, const double* b) {
        return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    // Before scaling, corner 0 differs from corners 1 and 2 by a squared length of 4 in both
    // cases, so both pairs are edges and either value would do. Scaled to the unit sphere it is
    // about 1.106.
    const double dEdge2 = Dist2(Corners[0], Corners[1]) < Dist2(Corners[0], Corners[2])
                              ? Dist2(Corners[0], Corners[1]) : Dist2(Corners[0], Corners[2]);
    int RowHits[NORMAL_TABLE_SIZE] = {};
    int nPoints = 0, nFaces = 0;
    // One slot is spare; the assertion before the copy stops the test before the array could
    // overflow.
    double Seen[NORMAL_TABLE_SIZE + 1][3];
    // Taking a < b < c visits each triple once. Three corners that are pairwise joined by edges
    // form a face, which should give 20.
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (int c = b + 1; c < 12; ++c)
            {
                const auto IsEdge = [&](int i, int j) { return std::fabs(Dist2(Corners[i], Corners[j]) - dEdge2) < 1e-9; };
                if (!IsEdge(a, b) || !IsEdge(b, c) || !IsEdge(a, c))
                    continue;
                ++nFaces;
                // The weights i, j and k add up to 4, which yields 15 points a face. Shared ones
                // counted once, that makes 12 corners + 30 edges * 3 + 20 faces * 3 = 162.
                for (int i = 0; i <= 4; ++i)
                    for (int j = 0; i + j <= 4; ++j)
                    {
                        const int k = 4 - i - j;
                        double p[3];
                        for (int t = 0; t < 3; ++t)
                            p[t] = (i * Corners[a][t] + j * Corners[b][t] + k * Corners[c][t]) / 4;
                        const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                        for (double& v : p)
                            v /= l;
                        bool bSeen = false;
                        // Neighbouring faces reach the same edge point from different corners,
                        // with slightly different rounding. The limit is on the squared distance,
                        // so 1e-12 means closer than 1e-6.
                        for (int s = 0; s < nPoints && !bSeen; ++s)
                            bSeen = Dist2(Seen[s], p) < 1e-12;
                        if (bSeen)
                            continue;
                        ASSERT_LT(nPoints, NORMAL_TABLE_SIZE);
                        std::copy(p, p + 3, Seen[nPoints++]);
                        for (int r = 0; r < NORMAL_TABLE_SIZE; ++r)
                        {
                            const float* q = gNormalTable[r];
                            // The table has six decimals, so components may differ by about 5e-7.
                            // Grid points lie far wider apart than the tolerance, so a row cannot
                            // match two of them.
                            if (std::fabs(q[0] - p[0]) <= 1e-6 && std::fabs(q[1] - p[1]) <= 1e-6 &&
                                std::fabs(q[2] - p[2]) <= 1e-6)
                                ++RowHits[r];
                        }
                    }
            }
    EXPECT_EQ(nFaces, 20);
    EXPECT_EQ(nPoints, NORMAL_TABLE_SIZE);
    for (int r = 0; r < NORMAL_TABLE_SIZE; ++r)
        EXPECT_EQ(RowHits[r], 1) << "row " << r;
}

TEST(MathNormalTable, NormalToIndexPicksBestRowFirstOnTies)
{
    // The zero vector gives 0 because no product rises above the starting value, which leaves the
    // first row selected.
    struct SCase
    {
        float v[3];
        int nIndex;
    } Cases[] = {
        {{0, 0, 1}, 5},
        {{0, 0, 250}, 5},  // length does not matter
        {{0, 0, 0}, 0},
        {{-0.525731f, 0, 0.850651f}, 0},
        {{0.850651f, 0, 0.525731f}, 60},
        {{-0.688191f, -0.587785f, -0.425325f}, 161},
    };
    for (const SCase& Case : Cases)
        EXPECT_EQ(NormalToIndex(Case.v), Case.nIndex) << Case.v[0] << " " << Case.v[1] << " " << Case.v[2];
    EXPECT_EQ(NormalToIndex(nullptr), 0);

    // Feeding each row back must return its own number, so no row may be beaten or tied by an
    // earlier one.
    for (int i = 0; i < NORMAL_TABLE_SIZE; ++i)
        EXPECT_EQ(NormalToIndex(gNormalTable[i]), i);

    // Rows 7 and 31 mirror each other in x, so a vector in the x = 0 plane
    // has exactly equal dot products with both: the first row wins.
    ASSERT_EQ(gNormalTable[31][0], -gNormalTable[7][0]);
    ASSERT_EQ(gNormalTable[31][1], gNormalTable[7][1]);
    ASSERT_EQ(gNormalTable[31][2], gNormalTable[7][2]);
    const float Tie[3] = {0, gNormalTable[7][1], gNormalTable[7][2]};
    EXPECT_EQ(NormalToIndex(Tie), 7);
}

// Vectors of every direction and length: the row of the largest dot product
// taken in doubles and rounded to a float, the first of equal ones.
TEST(MathNormalTable, NormalToIndexMatchesTheRowByRowSearch)
{
    // The fixed seed repeats the same vectors on every run. The unsigned product wraps by
    // definition, and the shift leaves 24 bits, so the int is not negative: the remainder runs
    // from 0 to 20000 and the result from about -103 to 103.
    uint32_t nSeed = 3;
    auto fNext = [&nSeed] {
        nSeed = nSeed * 1103515245u + 12345u;
        return static_cast<float>(static_cast<int>(nSeed >> 8) % 20001 - 10000) / 97.0f;
    };
    const float fInf = std::numeric_limits<float>::infinity();
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    // Infinite and undefined components too: rows whose products are no
    // number never win.
    const float kSpecial[][3] = {{fInf, 0, 0}, {-fInf, 1, 0}, {fNan, 0, 0}, {0, fNan, 1}, {-0.0f, 0, 0}};
    int nWrong = 0;
    for (int k = 0; k < 20000 + 5; ++k)
    {
        float v[3] = {fNext(), fNext(), fNext()};
        // The zeroed axis changes from one hit to the next (k = 0, 7, 14 give x, y, z). This puts
        // vectors into the coordinate planes, where mirrored rows tie.
        if (k % 7 == 0)
            v[k % 3] = 0.0f;
        // The last five rounds swap the random vector for a special one, so the 5 in the loop
        // bound must match the number of rows in kSpecial.
        if (k >= 20000)
            std::memcpy(v, kSpecial[k - 20000], sizeof(v));
        float fBest = 0.0f;
        int nExpected = 0;
        for (int i = 0; i < NORMAL_TABLE_SIZE; ++i)
        {
            const double fDot = static_cast<double>(gNormalTable[i][0]) * v[0] +
                                static_cast<double>(gNormalTable[i][1]) * v[1] +
                                static_cast<double>(gNormalTable[i][2]) * v[2];
            // Rounding before comparing matters: two products that differ only beyond float
            // precision count as equal, and the strict test keeps the earlier row. The same test
            // is false for an undefined product, so with {fNaN, 0, 0} style input the index stays
            // 0.
            if (static_cast<float>(fDot) > fBest)
            {
                fBest = static_cast<float>(fDot);
                nExpected = i;
            }
        }
        // Mismatches are counted and checked once after the loop, so a broken lookup gives one
        // failure instead of thousands.
        nWrong += NormalToIndex(v) != nExpected;
    }
    EXPECT_EQ(nWrong, 0);
}
