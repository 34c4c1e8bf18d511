// The unprojection behind the portal clip planes, and the viewport of a view
// behind a portal. Matrices are 16 floats in the order the view stores them
// (row vectors).
#pragma once

#include <cstdint>

#include <d3d.h>

// The point of viewport position (x, y) at depth 0..1 in the model-view
// space: 1, or 0 when the transformed point has w = 0.
int UnProject(float x, float y, float fDepth, const float* pModelView, const float* pProjection,
              const D3DVIEWPORT7& Viewport, float* pOut);

// Cuts the viewport to the rectangle (x, y, width, height from the top
// left); false, with nothing changed, when the rectangle misses it.
bool fNarrowViewportToRect(D3DVIEWPORT7& Viewport, const int16_t* pRect);

// Narrows the viewport of a view behind a portal to the portal's screen
// rectangle (x, y, width, height from the top left, cut to the viewport)
// and offsets the projection so that the view lands on the pixels the whole
// viewport gives it: Direct3D 7 has no scissor, and the viewport is what
// keeps the nested view off the rest of the outer view. False, with nothing
// changed, when the rectangle misses the viewport.
bool fNarrowToPortalRect(D3DVIEWPORT7& Viewport, const int16_t* pRect, float* pProjection);
