// The unprojection behind the portal clip planes. Matrices are 16 floats in GL's
// column order.
#pragma once

// The model-view space point of window position (x, y) at depth 0..1 through
// the viewport {x, y, width, height}: 1, or 0 when the transformed point has
// w = 0. A singular product of the matrices is used as it is.
int UnProject(float x, float y, float fDepth, const float* pModelView, const float* pProjection,
              const int* pViewport, float* pOutX, float* pOutY, float* pOutZ);
