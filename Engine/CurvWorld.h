// Collision facets of curved patches: a Bezier control grid flattened into
// convex facets, each bounded by its surface plane and border planes. The
// results stay in the world, where the host reads them in place.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_PGRID_SIZE = 129;
constexpr int MAX_PATCH_FACETS = 1024;
constexpr int MAX_PATCH_PLANES = 2048;
constexpr int MAX_POINTS_ON_WINDING = 64;
constexpr int MAX_FACET_BORDERS = 26;

struct SPatchPlane
{
    float mNormal[3];
    float mfDist;
    int32_t mnSignBits;     // bit i set when mNormal[i] < 0
    int32_t mnNormalIndex;  // NormalToIndex(mNormal)
};

static_assert(sizeof(SPatchPlane) == 24);
static_assert(offsetof(SPatchPlane, mfDist) == 12);
static_assert(offsetof(SPatchPlane, mnSignBits) == 16);
static_assert(offsetof(SPatchPlane, mnNormalIndex) == 20);

struct SPatchFacet
{
    int32_t mnSurfacePlane;
    int32_t mnNumBorders;
    int32_t mBorderPlanes[MAX_FACET_BORDERS];  // -1 none
    // 1 faces into the facet as stored, 0 must be negated, -1 the cell's
    // points all lie on it.
    int32_t mBorderInward[MAX_FACET_BORDERS];
    int32_t mBorderNoAdjust[MAX_FACET_BORDERS];
};

static_assert(sizeof(SPatchFacet) == 320);
static_assert(offsetof(SPatchFacet, mBorderPlanes) == 8);
static_assert(offsetof(SPatchFacet, mBorderInward) == 112);
static_assert(offsetof(SPatchFacet, mBorderNoAdjust) == 216);

// Made by CCurvWorld::mfCreatePatchFacets (global new, arrays new[]);
// released with fFreePatchCollide.
struct SPatchCollide
{
    float mMins[3];  // grown by 1.0
    float mMaxs[3];
    int32_t mnNumPlanes;
    SPatchPlane* mpPlanes;
    int32_t mnNumFacets;
    SPatchFacet* mpFacets;
    int32_t mnCheckMark;  // set to -1 by the world loader for the host
    int32_t mnUnused;
};

static_assert(sizeof(SPatchCollide) == 48);
static_assert(offsetof(SPatchCollide, mMaxs) == 12);
static_assert(offsetof(SPatchCollide, mnNumPlanes) == 24);
static_assert(offsetof(SPatchCollide, mpPlanes) == 28);
static_assert(offsetof(SPatchCollide, mnNumFacets) == 32);
static_assert(offsetof(SPatchCollide, mpFacets) == 36);
static_assert(offsetof(SPatchCollide, mnCheckMark) == 40);

void fFreePatchCollide(SPatchCollide* pCollide);

// A convex polygon in a plane; host "malloc" block of a count and points.
struct SWinding
{
    int32_t mnNumPoints;
    float mPoints[][3];  // as many points as the block was made with room for
};

// The working grid of one build: points at [column][row].
struct SPatchGrid
{
    int32_t mnWidth;
    int32_t mnHeight;
    int32_t mbWrapWidth;
    int32_t mbWrapHeight;
    float mPoints[MAX_PGRID_SIZE][MAX_PGRID_SIZE][3];
};

// The two plane numbers of every cell of a grid.
typedef int32_t TGridPlanes[MAX_PGRID_SIZE][MAX_PGRID_SIZE][2];

class CCurvWorld
{
public:
    // A new collision record for a width x height control grid (point
    // (c, r) at pPoints[(r * width + c) * 3]); null after a fatal report.
    SPatchCollide* mfCreatePatchFacets(int nWidth, int nHeight, const float* pPoints);

    int mfEdgePlaneNum(SPatchGrid* pGrid, TGridPlanes& rPlanes, int i, int j, int k);
    void mfSetBorderInward(SPatchFacet* pFacet, SPatchGrid* pGrid, TGridPlanes& rPlanes, int i,
                           int j, int nWhich);
    void mfAddFacetBevels(SPatchFacet* pFacet);
    SWinding* mfBaseWindingForPlane(const float* pNormal, float fDist);
    // Keeps the part of *ppWinding in front of the plane; *ppWinding becomes
    // null when nothing is in front.
    void mfClipWinding(SWinding** ppWinding, const float* pNormal, float fDist, float fEpsilon);
    int mfFindPlane(const float* pA, const float* pB, const float* pC);
    int mfPlaneEqual(const SPatchPlane* pP, const SPatchPlane* pQ, int* pFlipped);
    int mfValidateFacet(SPatchFacet* pFacet);
    void mfWindingBounds(const SWinding* pWinding, float* pMins, float* pMaxs);
    void mfFreeWinding(SWinding* pWinding);
    void mfSubdivideColumns(SPatchGrid* pGrid);
    void mfRemoveDegenerateColumns(SPatchGrid* pGrid);
    void mfTransposeGrid(SPatchGrid* pGrid);
    void mfFacetsFromGrid(SPatchGrid* pGrid, SPatchCollide* pResult);

    int32_t mnWindingPoints;     // points reserved in all windings
    int32_t mnActiveWindings;
    int32_t mnAllocedWindings;
    int32_t mnPeakWindings;
    int32_t mnPatchBlocks;
    int32_t mbDebugBlock;
    float mDebugBlock[4][3];  // corners of the first cell with mixed sides

private:
    SWinding* mfAllocWinding(int nPoints);
    SWinding* mfCopyWinding(const SWinding* pWinding);
    int mfGridPlane(TGridPlanes& rPlanes, int i, int j, int t);
    int mfFindOrAddPlane(const SPatchPlane& rPlane, int* pFlipped);
    int mfAddPlane(const float* pNormal, float fDist);
    void mfClipByBorder(SWinding** ppWinding, const SPatchFacet* pFacet, int k);
};

static_assert(sizeof(CCurvWorld) == 72);

extern CCurvWorld gCurvWorld;

// The work tables the last build filled (read by tests).
extern SPatchPlane gPatchPlanes[MAX_PATCH_PLANES];
extern int gNumPatchPlanes;
extern SPatchFacet gPatchFacets[MAX_PATCH_FACETS];
extern int gNumPatchFacets;
