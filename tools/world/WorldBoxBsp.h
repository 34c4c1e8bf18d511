// A BSP tree for a level whose empty space is a set of disjoint axis-aligned
// boxes (rooms, door tunnels): every split is a face plane of a box, every
// leaf is either one box's piece (empty, the box's cluster) or solid.
#pragma once

#include <vector>

#include "tools/world/WorldPackWriter.h"

struct SWorldBox
{
    float mMins[3];
    float mMaxs[3];
};

struct SWorldEmptyBox
{
    SWorldBox mBox;
    int mnCluster;
    int mnArea;
};

// Contents of the solid leaves and of their brushes.
constexpr int WORLD_CONTENTS_SOLID = 1;

// The plane with a unit normal along an axis (sign +1 or -1) at distance
// fDist, found among the pack's planes or appended; its number.
int fWorldAxialPlane(SWorldPackDesc& rDesc, int nAxis, float fSign, float fDist);

// The corners of a quad flat on an axis as (u, v) pairs of 0 and 1, u and v
// the next two axes in turn: clockwise as seen from the side the quad faces
// (fFacing +1 or -1 along the axis), the drivers' front faces.
const float (*fWorldQuadCorners(float fFacing))[2];

// A box brush: sides -x, +x, -y, +y, -z, +z facing out, each with the
// texture info of its side in pTexInfos (null: every side -1, "Clip").
int fWorldBoxBrush(SWorldPackDesc& rDesc, const SWorldBox& Box, int32_t nFlags, const int* pTexInfos = nullptr);

// Builds nodes (node 0 the root, its bounds the whole of Bounds) and leaves
// into rDesc. Empty leaves list the surfaces 0 .. nWorldSurfaces - 1 that
// touch them with some area (a curved patch by its bounds), and the brushes
// of ExtraLeafBrushes for their cluster; each solid leaf gets a brush of its
// own box (contents solid) and lists it.
struct SWorldBspInput
{
    SWorldBox mBounds;
    std::vector<SWorldEmptyBox> mEmpty;
    int mnWorldSurfaces = 0;
    // Per cluster, brushes its empty leaves list besides (fog volumes).
    std::vector<std::vector<int32_t>> mClusterBrushes;
};
void fWorldBuildBoxBsp(SWorldPackDesc& rDesc, const SWorldBspInput& Input);
