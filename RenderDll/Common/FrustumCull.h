// The view frustum's four planes and the box and sphere tests against them.
#pragma once

#include "Geometry/MathLib.h"

// Planes 0 and 1 from the horizontal field of view, 2 and 3 from the
// vertical one; normals point into the frustum.
extern SPlane gFrustum[4];

// 1 when the box lies entirely behind one plane, else 0; 0 with r_NoCull.
int CullBox(const float* pMins, const float* pMaxs);
// 0 inside, 1 crossing, 2 outside; 1 with r_NoCull.
int CullSphere(const float* pCentre, float fRadius);
