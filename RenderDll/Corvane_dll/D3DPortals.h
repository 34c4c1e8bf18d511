// The unprojection behind the portal clip planes. Matrices are 16 floats in the
// order the view stores them (row vectors).
#pragma once

#include <d3d.h>

// The point of viewport position (x, y) at depth 0..1 in the model-view
// space: 1, or 0 when the transformed point has w = 0.
int UnProject(float x, float y, float fDepth, const float* pModelView, const float* pProjection,
              const D3DVIEWPORT7& Viewport, float* pOut);
