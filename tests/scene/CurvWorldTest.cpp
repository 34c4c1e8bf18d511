/*
 * Checks the collision facets that gCurvWorld builds from a grid of control points. Grids are
 * written out as flat float arrays, passed to mfCreatePatchFacets, and the result is compared with
 * planes, borders and bounds worked out by hand, then released with fFreePatchCollide. Other tests
 * feed sizes, slopes and grids that must be refused, and read the fatal text from the host
 * console. The count of active windings is shared state in gCurvWorld, so several tests check that
 * it returns to zero.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/CurvWorld.h"
#include "tests/support/TestHost.h"

namespace
{
class CCurvWorldTest : public CHostTest
{
};

struct SGridCase
{
    const char* szName;
    int nWidth, nHeight;
    float (*fPoint)(int c, int r, int k);  // control point coordinate k
    int nFacets;
    int nPlanes;
    std::vector<int> BordersPerFacet;
    // The list may be shorter than nPlanes: the arch names 9 of its 11 planes, and the total is
    // checked separately.
    std::vector<std::vector<float>> Planes;  // normal and distance, either sign
};

float fFlatFloor(int c, int r, int k) { return k == 0 ? c * 32.0f : k == 1 ? r * 32.0f : 0.0f; }
float fFlatWall(int c, int r, int k) { return k == 0 ? c * 32.0f : k == 1 ? 10.0f : r * 32.0f; }
// One arch along the width: the middle column is raised by 64.
float fArch(int c, int r, int k)
{
    return k == 0 ? c * 64.0f : k == 1 ? r * 64.0f : (c == 1 ? 64.0f : 0.0f);
}

// Looks for the plane in either orientation, flipping the normal and the distance together: {1, 0,
// 0, 64} also matches a stored (-1, 0, 0) with distance -64. A plane with just one of the two
// reversed does not match. The distance may differ by less than 0.01 and each normal component by
// less than 0.001.
bool fHasPlane(const SPatchCollide* pCollide, const std::vector<float>& rPlane)
{
    for (int i = 0; i < pCollide->mnNumPlanes; ++i)
        for (float fSign : {1.0f, -1.0f})
        {
            const SPatchPlane& rP = pCollide->mpPlanes[i];
            bool bSame = std::fabs(rP.mfDist * fSign - rPlane[3]) < 0.01f;
            for (int k = 0; k < 3; ++k)
                bSame = bSame && std::fabs(rP.mNormal[k] * fSign - rPlane[k]) < 0.001f;
            if (bSame)
                return true;
        }
    return false;
}

// Lays the points out row by row, three floats each, so point (c, r) starts at (r * nWidth + c) *
// 3. In a 3 by 3 grid the point c = 1, r = 2 starts at float 21.
std::vector<float> fGridPoints(const SGridCase& rCase)
{
    std::vector<float> Points;
    for (int r = 0; r < rCase.nHeight; ++r)
        for (int c = 0; c < rCase.nWidth; ++c)
            for (int k = 0; k < 3; ++k)
                Points.push_back(rCase.fPoint(c, r, k));
    return Points;
}
}  // namespace

TEST_F(CCurvWorldTest, GridsGiveHandCheckedFacetsAndPlanes)
{
    // The arch's control heights 0, 64, 0 put the curve's middle at 32, so each half climbs 32
    // over 64. The unit normal of the rising half is (-1, 0, 2) / sqrt(5). The falling half passes
    // through x = 128 at z = 0, which gives it the distance 128 * fSlope, about 57.2.
    const float fSlope = 1.0f / std::sqrt(5.0f);
    const SGridCase Cases[] = {
        // Collapses to one cell: the surface, four edge borders, no bevel
        // (every axial plane already bounds it), the closing surface plane.
        {"flat floor", 3, 3, fFlatFloor, 1, 5, {5},
         {{0, 0, 1, 0}, {1, 0, 0, 0}, {1, 0, 0, 64}, {0, 1, 0, 0}, {0, 1, 0, 64}}},
        {"flat wall", 3, 3, fFlatWall, 1, 5, {5},
         {{0, 1, 0, 10}, {1, 0, 0, 0}, {1, 0, 0, 64}, {0, 0, 1, 0}, {0, 0, 1, 64}}},
        // Split once into two slopes (0,0)-(64,32)-(128,0) in x/z; rows stay
        // straight. Each facet: 4 borders, 4 axial bevels (x and z), closing.
        {"arch", 3, 3, fArch, 2, 11, {9, 9},
         {{-fSlope, 0, 2 * fSlope, 0},
          {fSlope, 0, 2 * fSlope, fSlope * 128},
          {0, 1, 0, 0},
          {0, 1, 0, 128},
          {1, 0, 0, 0},
          {1, 0, 0, 64},
          {1, 0, 0, 128},
          {0, 0, 1, 0},
          {0, 0, 1, 32}}},
    };
    for (const SGridCase& rCase : Cases)
    {
        SCOPED_TRACE(rCase.szName);
        const std::vector<float> Points = fGridPoints(rCase);
        SPatchCollide* pCollide =
            gCurvWorld.mfCreatePatchFacets(rCase.nWidth, rCase.nHeight, Points.data());
        ASSERT_NE(pCollide, nullptr);
        EXPECT_EQ(pCollide->mnNumFacets, rCase.nFacets);
        EXPECT_EQ(pCollide->mnNumPlanes, rCase.nPlanes);
        // Bounded by both counts, so that a surplus facet fails the count check above without an
        // index past the expected borders.
        for (int f = 0; f < pCollide->mnNumFacets && f < (int)rCase.BordersPerFacet.size(); ++f)
        {
            const SPatchFacet& rFacet = pCollide->mpFacets[f];
            EXPECT_EQ(rFacet.mnNumBorders, rCase.BordersPerFacet[f]);
            // The closing border is the last one and reuses the facet's own surface plane, marked
            // inward. On the flat floor it is index 4, after the four edges.
            const int nLast = rFacet.mnNumBorders - 1;
            EXPECT_EQ(rFacet.mBorderPlanes[nLast], rFacet.mnSurfacePlane);
            EXPECT_EQ(rFacet.mBorderInward[nLast], 1);
        }
        for (const std::vector<float>& rPlane : rCase.Planes)
            EXPECT_TRUE(fHasPlane(pCollide, rPlane))
                << rPlane[0] << " " << rPlane[1] << " " << rPlane[2] << " " << rPlane[3];
        for (int i = 0; i < pCollide->mnNumPlanes; ++i)
        {
            const SPatchPlane& rP = pCollide->mpPlanes[i];
            int nSigns = 0;
            // Bit k is set when component k is below zero; a zero component sets nothing. The
            // normal (-0.447, 0, 0.894) gives 1.
            for (int k = 0; k < 3; ++k)
                nSigns |= rP.mNormal[k] < 0.0f ? 1 << k : 0;
            EXPECT_EQ(rP.mnSignBits, nSigns);
        }
        fFreePatchCollide(pCollide);
    }
}

TEST_F(CCurvWorldTest, BordersFaceTheCellAndBoundsGrowByOne)
{
    // Only the sizes and fArch are used here, to make the points; the zero counts and empty lists
    // are not compared with anything.
    const SGridCase Case = {"arch", 3, 3, fArch, 0, 0, {}, {}};
    const std::vector<float> Points = fGridPoints(Case);
    SPatchCollide* pCollide = gCurvWorld.mfCreatePatchFacets(3, 3, Points.data());
    ASSERT_NE(pCollide, nullptr);
    // The bounds follow the curve and not its control points: the peak is 32 although the middle
    // column stands at 64, so the top is 33. In x the curve runs from 0 to 128, giving -1 and 129.
    EXPECT_FLOAT_EQ(pCollide->mMins[0], -1.0f);
    EXPECT_FLOAT_EQ(pCollide->mMaxs[0], 129.0f);
    EXPECT_FLOAT_EQ(pCollide->mMaxs[2], 33.0f);
    // Every bevelled facet's borders, turned inward, keep the curve's own
    // points (the flattened grid) on or inside.
    const float Grid[6][3] = {{0, 0, 0}, {64, 0, 32}, {128, 0, 0}, {0, 128, 0}, {64, 128, 32}, {128, 128, 0}};
    for (int f = 0; f < pCollide->mnNumFacets; ++f)
    {
        const SPatchFacet& rFacet = pCollide->mpFacets[f];
        const SPatchPlane& rSurface = pCollide->mpPlanes[rFacet.mnSurfacePlane];
        // Stops before the closing border, which is the surface plane itself: the points kept
        // below lie on it by selection.
        for (int b = 0; b < rFacet.mnNumBorders - 1; ++b)
        {
            const SPatchPlane& rP = pCollide->mpPlanes[rFacet.mBorderPlanes[b]];
            // Turns the distance so that inside is positive for either orientation of the shared
            // plane.
            const float fSign = rFacet.mBorderInward[b] ? 1.0f : -1.0f;
            for (const float* p : Grid)
            {
                // Tells which facet a grid point belongs to. For the rising slope, (128, 0, 0)
                // gives -128 / sqrt(5), about -57.2, and is skipped, while the ridge point (64, 0,
                // 32) gives 0 and is tested against both facets.
                const float fOnSurface =
                    p[0] * rSurface.mNormal[0] + p[1] * rSurface.mNormal[1] + p[2] * rSurface.mNormal[2] - rSurface.mfDist;
                if (std::fabs(fOnSurface) > 0.1f)
                    continue;  // a point of the other facet
                const float d = p[0] * rP.mNormal[0] + p[1] * rP.mNormal[1] + p[2] * rP.mNormal[2] - rP.mfDist;
                EXPECT_GE(fSign * d, -0.1f) << "facet " << f << " border " << b;
            }
        }
    }
    fFreePatchCollide(pCollide);
}

TEST_F(CCurvWorldTest, BadSizesAreReportedAndGiveNoFacets)
{
    struct SBad
    {
        int nWidth, nHeight;
        bool bPoints;
        const char* szFatal;
    };
    // The 2 by 5 case has an even width too but expects the "bad parameters" text, so the minimum
    // size has to be tested before evenness.
    const SBad Cases[] = {
        {4, 3, true, "even sizes are invalid for beziers meshes (4 3)"},
        {2, 5, true, "bad parameters (2 5)"},
        {3, 3, false, "bad parameters (3 3)"},
        {131, 3, true, "source is > MAX_PGRID_SIZE"},
    };
    // Sized for the largest width times the largest height in the table, so one buffer serves each
    // case.
    std::vector<float> Points(131 * 5 * 3, 0.0f);
    for (const SBad& rCase : Cases)
    {
        SCOPED_TRACE(rCase.szFatal);
        // Cleared for each case so that a message from an earlier one cannot satisfy the check.
        mfConsole().mfClear();
        EXPECT_EQ(gCurvWorld.mfCreatePatchFacets(rCase.nWidth, rCase.nHeight,
                                                 rCase.bPoints ? Points.data() : nullptr),
                  nullptr);
        EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, rCase.szFatal));
    }
}

TEST_F(CCurvWorldTest, SubdivisionPastTheGridLimitIsRefused)
{
    // 127 columns with steep zig-zags: splitting needs more than 129 columns.
    const int nWidth = 127;
    std::vector<float> Points;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < nWidth; ++c)
        {
            Points.push_back(c * 8.0f);
            Points.push_back(r * 64.0f);
            // The odd columns are the middle control points. With ends at 0 and a middle of 4096
            // the curve rises to 2048 within a span of 16 units, far too steep to stay unsplit.
            // The input width of 127 is odd and within the limit, so the refusal comes from the
            // splitting.
            Points.push_back(c & 1 ? 4096.0f : 0.0f);
        }
    mfConsole().mfClear();
    EXPECT_EQ(gCurvWorld.mfCreatePatchFacets(nWidth, 3, Points.data()), nullptr);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "source is > MAX_PGRID_SIZE"));
    EXPECT_EQ(gCurvWorld.mnActiveWindings, 0);
}

TEST_F(CCurvWorldTest, ClipThroughTheCentreSplitsExactlyOnAxialPlanes)
{
    const float Up[3] = {0.0f, 0.0f, 1.0f};
    SWinding* pWinding = gCurvWorld.mfBaseWindingForPlane(Up, 0.0f);
    const float Normal[3] = {1.0f, 0.0f, 0.0f};
    gCurvWorld.mfClipWinding(&pWinding, Normal, 0.0f, 0.1f);
    ASSERT_NE(pWinding, nullptr);
    ASSERT_EQ(pWinding->mnNumPoints, 4);
    int nSplit = 0;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(pWinding->mPoints[i][0], 0.0f);
        // Compared exactly on purpose: the two new corners must lie on x = 0 itself, and even a
        // tiny interpolation error would fail the count.
        nSplit += pWinding->mPoints[i][0] == 0.0f;
    }
    EXPECT_EQ(nSplit, 2);
    const float Away[3] = {-1.0f, 0.0f, 0.0f};
    // The points left all have x >= 0, so -x - 10 is at most -10, well past the 0.1 tolerance. The
    // winding is passed by address so that the call can clear the caller's pointer.
    gCurvWorld.mfClipWinding(&pWinding, Away, 10.0f, 0.1f);  // all behind: freed
    EXPECT_EQ(pWinding, nullptr);
    EXPECT_EQ(gCurvWorld.mnActiveWindings, 0);
}

TEST_F(CCurvWorldTest, AFacetWiderThan4096IsRejected)
{
    struct SSpan
    {
        float fSpan;
        int nFacets;
    };
    // A span of exactly 4096 is still accepted. At 4104 the facet is dropped, yet the build
    // returns an object with no facets, which has to be freed like the other.
    for (const SSpan& rCase : {SSpan{4096.0f, 1}, SSpan{4104.0f, 0}})
    {
        SCOPED_TRACE(rCase.fSpan);
        std::vector<float> Points;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Points.insert(Points.end(), {c * rCase.fSpan / 2, r * 32.0f, 0.0f});
        SPatchCollide* pCollide = gCurvWorld.mfCreatePatchFacets(3, 3, Points.data());
        ASSERT_NE(pCollide, nullptr);
        EXPECT_EQ(pCollide->mnNumFacets, rCase.nFacets);
        fFreePatchCollide(pCollide);
    }
}

namespace
{
struct SStopGrid
{
    const char* szFatal;
    int nWidth, nHeight;
    float (*fHeight)(int c, int r);
};

// Every other point raised by 80: no cell is flat, so every cell keeps two
// triangle facets, 1280 in all, past the facet table.
float fCheckerHeight(int c, int r) { return (c + r) & 1 ? 80.0f : 0.0f; }
// Heights in steps that seldom repeat: the planes fill their table first.
float fSteppedHeight(int c, int r) { return float((c * 7 + r * 13) % 11) * 24.0f; }

// Same row-by-row layout as fGridPoints, with points 64 apart and only the height chosen by the
// case.
std::vector<float> fStopGridPoints(const SStopGrid& rGrid)
{
    std::vector<float> Points;
    for (int r = 0; r < rGrid.nHeight; ++r)
        for (int c = 0; c < rGrid.nWidth; ++c)
            Points.insert(Points.end(), {c * 64.0f, r * 64.0f, rGrid.fHeight(c, r)});
    return Points;
}
}  // namespace

// A fatal report stops the build where it is met, whether the host's fatal
// service returns or throws its text: nothing more is reported or written,
// no result is made, no winding stays live and nothing reaches the trace.
TEST_F(CCurvWorldTest, AFullTableStopsTheBuildThere)
{
    // The first grid has 64 by 10 cells, 640 in all, with two facets each. In the second the
    // heights run from 0 to 240 in steps of 24: c = 3, r = 2 gives 47 % 11 = 3, so 72.
    const SStopGrid Grids[] = {
        {"MAX_PATCH_FACETS", 65, 11, fCheckerHeight},
        {"MAX_PATCH_PLANES", 33, 11, fSteppedHeight},
    };
    for (const SStopGrid& rGrid : Grids)
        for (EFatalMode eMode : {eFatalReturn, eFatalThrow})
        {
            SCOPED_TRACE(std::string(rGrid.szFatal) +
                         (eMode == eFatalReturn ? ", fatal returns" : ", fatal throws"));
            const std::vector<float> Points = fStopGridPoints(rGrid);
            mfConsole().mfClear();
            mfConsole().mfSetFatalMode(eMode);
            // Taken after the points are allocated, so that they do not count as memory left by
            // the build.
            const uint64_t nMark = mfMemory().mfMark();
            const char* szThrown = nullptr;
            SPatchCollide* pCollide = nullptr;
            try
            {
                pCollide = gCurvWorld.mfCreatePatchFacets(rGrid.nWidth, rGrid.nHeight, Points.data());
            }
            catch (const char* szText)
            {
                // When the report throws, the assignment never happens and pCollide keeps its
                // initial null.
                szThrown = szText;
            }
            EXPECT_EQ(pCollide, nullptr);
            // Compares the whole list, so a second fatal report after the first would fail as
            // well.
            EXPECT_EQ(mfConsole().mfTexts(eConsoleFatal), (THostVector<THostString>{rGrid.szFatal}));
            if (eMode == eFatalThrow)
            {
                ASSERT_NE(szThrown, nullptr);
                EXPECT_STREQ(szThrown, rGrid.szFatal);
            }
            else
            {
                EXPECT_EQ(szThrown, nullptr);
            }
            // A table may end up exactly full, but its counter must not have run past the end.
            EXPECT_LE(gNumPatchFacets, MAX_PATCH_FACETS);
            EXPECT_LE(gNumPatchPlanes, MAX_PATCH_PLANES);
            EXPECT_EQ(gCurvWorld.mnActiveWindings, 0);
            EXPECT_EQ(mfMemory().mfLiveSince(nMark), 0);
            EXPECT_EQ(mfConsole().mfCount(eConsoleTrace), 0);
        }
    // The last pass leaves the console in throwing mode, so the returning mode is put back.
    mfConsole().mfSetFatalMode(eFatalReturn);
}
