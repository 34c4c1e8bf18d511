// The content writers wind every planar quad clockwise as seen from the side
// its normal faces, the side the drivers draw under their default cull mode:
// each triangle's edge cross product points against the surface normal.
#include <gtest/gtest.h>

#include <string>

#include "tools/world/BoxRoomWorld.h"
#include "tools/world/LargeLevelWorld.h"

namespace
{
void fExpectClockwiseFromTheFront(const SWorldPackDesc& Pack)
{
    int nQuads = 0;
    for (size_t s = 0; s < Pack.mSurfaces.size(); ++s)
    {
        const SWorldFileSurface& Surface = Pack.mSurfaces[s];
        if (Surface.mnType != WORLD_SURF_PLANAR)
            continue;
        ++nQuads;
        for (int t = 0; t < Surface.mnIndexes; t += 3)
        {
            const float* p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = Pack.mVertexes[size_t(Surface.mnFirstVertex + Pack.mIndexes[size_t(Surface.mnFirstIndex + t + k)])]
                           .mXyz;
            const float a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const float b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const float Cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const float fDot =
                Cross[0] * Surface.mNormal[0] + Cross[1] * Surface.mNormal[1] + Cross[2] * Surface.mNormal[2];
            EXPECT_LT(fDot, 0.0f) << "surface " << s << " triangle " << t / 3 << " normal (" << Surface.mNormal[0]
                                  << ", " << Surface.mNormal[1] << ", " << Surface.mNormal[2] << ")";
        }
    }
    EXPECT_GE(nQuads, 6);
}
}  // namespace

TEST(WorldWindingTest, PlanarQuadsOfBothWritersAreClockwiseFromTheirFront)
{
    {
        SCOPED_TRACE("box room");
        SBoxRoomDesc Desc;
        Desc.mbPatch = false;
        fExpectClockwiseFromTheFront(fWorldBoxRoom(Desc));
    }
    {
        SCOPED_TRACE("large level with crates");
        SLargeLevelDesc Desc;
        Desc.mnSubmodels = 2;
        fExpectClockwiseFromTheFront(fWorldLargeLevel(Desc).mPack);
    }
}
