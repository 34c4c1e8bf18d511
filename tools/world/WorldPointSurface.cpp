/*
 * Builds a surface without geometry, appends it and lists it in a leaf, so the leaves must already
 * exist.
 */
#include "tools/world/WorldPointSurface.h"

bool fWorldAddPointSurface(SWorldPackDesc& rPack, int32_t nTexInfo, const float* pPoint, const float* pColour,
                           const float* pNormal)
{
    SWorldFileSurface Surface = {};
    Surface.mnTexInfo = nTexInfo;
    Surface.mnFog = -1;
    Surface.mnType = 4;
    Surface.mnLightmap = -1;
    for (int i = 0; i < 3; ++i)
    {
        Surface.mLightmapOrigin[i] = pPoint[i];
        // The lightmap vectors are reused here: the origin holds the point and the S vector the
        // colour.
        Surface.mLightmapS[i] = pColour[i];
        Surface.mNormal[i] = pNormal[i];
    }
    const int32_t nSurface = int32_t(rPack.mSurfaces.size());
    rPack.mSurfaces.push_back(Surface);
    return fWorldListInLeaf(rPack, pPoint, nSurface);
}
