// A world-effect surface (type 4) at a point: what a lamp or another point
// effect of a level is. It carries the point, a colour and a normal, no
// geometry and no lightmap, and is listed last in the leaf that holds the
// point (fWorldListInLeaf).
#pragma once

#include "tools/world/WorldPackWriter.h"

// Appends the surface with the texture info given; false when no leaf of a
// cluster holds the point (the surface is then listed in no leaf).
bool fWorldAddPointSurface(SWorldPackDesc& rPack, int32_t nTexInfo, const float* pPoint, const float* pColour,
                           const float* pNormal);
