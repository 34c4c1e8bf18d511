// The record of one rendered view and the object transform it carries, the
// portal record, and the view globals the backends and the front end share.
#pragma once

#include <cstdint>

#include "Geometry/MathLib.h"

struct SWorldSurface;

// The current object transform: object origin and axes (rows), the view
// origin and the light vector in object space, further light data of the
// object, and the model-view matrix in the layout both device interfaces
// take.
struct SObjectTransform
{
    float mOrigin[3];
    float mAxes[3][3];
    float mViewOrigin[3];
    float mLightVector[3];
    uint8_t mLightData[24];
    float mModelView[16];
};
static_assert(sizeof(SObjectTransform) == 160);

// One rendered view. Rectangles are {x, y, width, height} in window pixels
// with y counted from the bottom.
struct SRenderView
{
    float mOrigin[3];
    float mForward[3];
    float mLeft[3];
    float mUp[3];
    SObjectTransform mTransform;  // the world's transform: its model-view is the view matrix
    float mVisOrigin[3];
    int32_t mbPortal;
    int32_t mbMirror;
    float mClipNormal[3];
    float mfClipDist;
    int16_t mViewport[4];
    int16_t mClipRect[4];
    float mProjection[16];
    SPlane mFrustum[4];
};

// A portal of a view: its surfaces, the object carrying its camera (-1
// none) and its four screen corners (x, y), written by renderer slot 79.
constexpr int MAX_PORTAL_SURFACES = 128;
struct SPortal
{
    int32_t mnNumSurfaces;
    SWorldSurface* mpSurfaces[MAX_PORTAL_SURFACES];
    int32_t mnObject;
    float mCorners[8];
};

extern SRenderView gCurView;   // the view being rendered
extern SRenderView gMainView;  // the last view rendered that is not a portal view
extern int gNumViews;          // views rendered, main and portal
