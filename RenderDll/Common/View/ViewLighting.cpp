// Object transforms, the view's dynamic lights in object space, the light
// grid lookup, the view's light level and the light-style refresh of world
// surfaces.
#include <cmath>
#include <utility>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"

// Brings world positions and directions into the space of an object and works out how a point is
// lit. RotateForObject stores the object's origin and axes in gObjOrigin and gObjAxes, and the
// later transforms read them there, so it has to run before TransformDLights. mfLightForPoint
// blends the light grid with the view's dynamic lights and leaves the result in shared colour and
// direction globals. gDiffuseLightWorld links the two: the lookup writes it, and both the lookup
// and RotateForObject turn it into gDiffuseLightDir. The light-style refresh stands apart and
// queues changed records by lightmap.
float gDiffuseLightWorld[3] = {};

namespace
{
// Stands in for both the ambient and the directed colour, per channel and times mLightScale, when
// the grid gives no answer.
constexpr float NO_GRID_LIGHT = 150.0f;
// Added to the ambient colour rather than used as a minimum, so brightly lit points are raised as
// well.
constexpr float AMBIENT_FLOOR = 32.0f;
// Serves both as the shortest distance used in the falloff and as a factor in it; see
// mfLightForPoint.
constexpr float NEAREST_LIGHT = 16.0f;
constexpr int FLARE_LIGHT_STYLES = 128;

float fDot(const float* pA, const float* pB) { return pA[0] * pB[0] + pA[1] * pB[1] + pA[2] * pB[2]; }

// Out = A v: each component the dot product with one axis of the object.
void fToObject(const float* pVec, float* pOut)
{
    // Rows of gObjAxes are the object's axes, so for perpendicular unit axes this is the inverse
    // of the object's rotation. The origin is not subtracted here; callers with a position do that
    // first.
    for (int i = 0; i < 3; ++i)
        pOut[i] = fDot(gObjAxes[i], pVec);
}

float fLength(const float* pVec) { return std::sqrt(fDot(pVec, pVec)); }

void fNormalize(float* pVec)
{
    // A zero vector is left as it is, which avoids a division by zero and lets callers add it
    // without effect.
    const float fLen = fLength(pVec);
    if (fLen > 0.0f)
        for (int k = 0; k < 3; ++k)
            pVec[k] /= fLen;
}

// The light grid's ambient and directed colours and direction at a point
// (Ld in gDiffuseLightWorld); false when the world has no usable grid.
bool fSampleLightGrid(const float* pPoint, float* pAmbient, float* pDirected)
{
    const CModelBsp* pWorld = gWorldModel;
    // Both false returns come before the outputs or gDiffuseLightWorld are written, so the caller
    // can simply fill in its own values.
    if (!pWorld || pWorld->mnNumGridPoints <= 0 || !pWorld->mGridPoints.mpData)
        return false;
    int Cell[3];
    float Frac[3];
    int Step[3];
    for (int k = 0; k < 3; ++k)
    {
        const int nPoints = pWorld->mGridBounds[k];
        if (nPoints <= 0)
            return false;
        // Grid coordinate in cells. With origin -64 and inverse size 1/64, a point at 32 gives
        // 1.5: cell 1 and fraction 0.5.
        const float fV = (pPoint[k] - pWorld->mGridOrigin[k]) * pWorld->mGridInvSize[k];
        int i = int(std::floor(fV));
        Frac[k] = fV - float(i);
        Step[k] = 1;
        if (i < 0)
            i = 0;
        if (i >= nPoints - 1)
        {
            i = nPoints - 1;
            // At the last point the upper corner falls on the lower one. The two weights still sum
            // to 1, and the index cannot run on into the next row.
            Step[k] = 0;
        }
        Cell[k] = i;
    }
    // X varies fastest. With bounds 10 by 20 the strides are 1, 10 and 200, so cell (3, 2, 1) is
    // index 3 + 20 + 200 = 223.
    const int Stride[3] = {1, pWorld->mGridBounds[0], pWorld->mGridBounds[0] * pWorld->mGridBounds[1]};
    float Direction[3] = {};
    float fTotal = 0.0f;
    // The three bits of c pick the corner of the cell: c = 5 is upper x, lower y, upper z,
    // weighted Frac[0] * (1 - Frac[1]) * Frac[2].
    for (int c = 0; c < 8; ++c)
    {
        float fWeight = 1.0f;
        int nIndex = 0;
        for (int k = 0; k < 3; ++k)
        {
            const bool bUpper = (c >> k) & 1;
            fWeight *= bUpper ? Frac[k] : 1.0f - Frac[k];
            nIndex += (Cell[k] + (bUpper ? Step[k] : 0)) * Stride[k];
        }
        if (nIndex < 0 || nIndex >= pWorld->mnNumGridPoints)
            continue;
        const SWorldGridPoint& Point = pWorld->mGridPoints.mpData[nIndex];
        // A point without ambient light is left out altogether; its missing weight is made good
        // after the loop.
        if (Point.mAmbient[0] + Point.mAmbient[1] + Point.mAmbient[2] == 0)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            pAmbient[k] += Point.mAmbient[k] * fWeight;
            pDirected[k] += Point.mDirected[k] * fWeight;
        }
        fTotal += fWeight;
        // Two angles are scaled to sine table steps. The cosine is read 256 entries further on, a
        // quarter turn, so an angle value of 64 stands for 90 degrees.
        const int nLat = 4 * Point.mDirection[0];
        const int nLng = 4 * Point.mDirection[1];
        const float fSinLat = gSinTable[nLat & WAVE_TABLE_MASK];
        const float fCosLat = gSinTable[(nLat + 256) & WAVE_TABLE_MASK];
        const float fSinLng = gSinTable[nLng & WAVE_TABLE_MASK];
        const float fCosLng = gSinTable[(nLng + 256) & WAVE_TABLE_MASK];
        Direction[0] += fCosLng * fSinLat * fWeight;
        Direction[1] += fSinLng * fSinLat * fWeight;
        // The first angle is measured from the z axis: 0 gives straight up, (0, 0, 1), whatever
        // the second one is.
        Direction[2] += fCosLat * fWeight;
    }
    // Skipped corners would darken the result. If half the weight was skipped, fTotal is 0.5 and
    // the division doubles the colours. The direction needs no such step because it is normalized
    // below. With no corner left, the colours stay zero and the function still returns true.
    if (fTotal > 0.0f && fTotal < 0.99f)
        for (int k = 0; k < 3; ++k)
        {
            pAmbient[k] /= fTotal;
            pDirected[k] /= fTotal;
        }
    for (int k = 0; k < 3; ++k)
    {
        pAmbient[k] *= r_AmbientLightScale.mfValue;
        pDirected[k] *= r_DirectLightScale.mfValue;
        gDiffuseLightWorld[k] = Direction[k];
    }
    fNormalize(gDiffuseLightWorld);
    return true;
}

bool fStyleSwitchedOn(int nStyle)
{
    // A nonzero variable turns its group off: styles 0 to 127 follow r_NoLightStyles, those from
    // 128 up r_NoLightStylesFlare.
    return nStyle < FLARE_LIGHT_STYLES ? !r_NoLightStyles.mnValue : !r_NoLightStylesFlare.mnValue;
}

bool fPending(const SSurfaceLightStyle* pList, const SSurfaceLightStyle* pRecord)
{
    // Compares addresses, not contents, since the question is whether this very record is linked.
    for (; pList; pList = pList->mpNext)
        if (pList == pRecord)
            return true;
    return false;
}
}  // namespace

void RotateForObject(const float* pOrigin, const float (*pAxes)[3])
{
    // Axis i fills elements 4i to 4i + 2 and the origin fills 12 to 14, the column order that
    // OpenGL uses.
    float Object[16] = {};
    for (int i = 0; i < 3; ++i)
    {
        gObjOrigin[i] = pOrigin[i];
        for (int k = 0; k < 3; ++k)
            gObjAxes[i][k] = pAxes[i][k];
        Object[4 * i + 0] = pAxes[i][0];
        Object[4 * i + 1] = pAxes[i][1];
        Object[4 * i + 2] = pAxes[i][2];
        Object[12 + i] = pOrigin[i];
    }
    Object[15] = 1.0f;
    // Starts from the view's own matrix and not from the last gModelViewMatrix, so calls for
    // successive objects do not pile up.
    Mat4Multiply(gCurView.mTransform.mModelView, Object, gModelViewMatrix);
    // The eye is a position and needs the object's origin taken off; the two light vectors below
    // are directions and are only rotated.
    const float Eye[3] = {gCurView.mOrigin[0] - pOrigin[0], gCurView.mOrigin[1] - pOrigin[1],
                          gCurView.mOrigin[2] - pOrigin[2]};
    fToObject(Eye, gViewOrigin);
    fToObject(gLightVector, gSpecularLightDir);
    fToObject(gDiffuseLightWorld, gDiffuseLightDir);
}

// Counterpart of TransformDLights for geometry already in world space: the object-space origin is
// just the world origin.
void TransformDLightsIdentity()
{
    for (int i = 0; i < gNumViewLights; ++i)
        for (int k = 0; k < 3; ++k)
            gViewLights[i]->mObjOrigin[k] = gViewLights[i]->mOrigin[k];
    gNumActiveDLights = gNumViewLights;
}

// Uses the origin and axes left by the last RotateForObject. The result is stored in the lights
// themselves, so it holds for one object at a time and must be redone for the next.
void TransformDLights()
{
    for (int i = 0; i < gNumViewLights; ++i)
    {
        SDynLight& Light = *gViewLights[i];
        const float D[3] = {Light.mOrigin[0] - gObjOrigin[0], Light.mOrigin[1] - gObjOrigin[1],
                            Light.mOrigin[2] - gObjOrigin[2]};
        fToObject(D, Light.mObjOrigin);
    }
    gNumActiveDLights = gNumViewLights;
}

// Fills gAmbientColor, gDirectedColor, gAmbientPacked and the diffuse directions for one point. It
// reads gViewLights, so the view's light list must be built first.
void CRender3D::mfLightForPoint(const float* pPoint)
{
    GUARDED_BEGIN
    const float fScale = mLightScale;
    float Ambient[3] = {};
    float Directed[3] = {};
    if (!fSampleLightGrid(pPoint, Ambient, Directed))
        for (int k = 0; k < 3; ++k)
        {
            Ambient[k] = NO_GRID_LIGHT * fScale;
            Directed[k] = NO_GRID_LIGHT * fScale;
            gDiffuseLightWorld[k] = gLightVector[k];
        }
    // The strength of the grid's directed light weighs its direction against the directions of the
    // dynamic lights added below.
    const float fDirected = fLength(Directed);
    float L[3];
    for (int k = 0; k < 3; ++k)
    {
        Ambient[k] += AMBIENT_FLOOR * fScale;
        L[k] = fDirected * gDiffuseLightWorld[k];
    }
    for (int i = 0; i < gNumViewLights; ++i)
    {
        const SDynLight& Light = *gViewLights[i];
        float D[3] = {Light.mOrigin[0] - pPoint[0], Light.mOrigin[1] - pPoint[1],
                      Light.mOrigin[2] - pPoint[2]};
        // The length is taken before fNormalize overwrites D. A light exactly at the point adds
        // colour but no direction.
        float fDist = fLength(D);
        fNormalize(D);
        if (fDist < NEAREST_LIGHT)
            fDist = NEAREST_LIGHT;
        // Inverse square falloff. Radius 200 at distance 100 gives 16 * 40000 / 10000 = 64; at 16
        // units or nearer it stays at 2500.
        const float fK = NEAREST_LIGHT * Light.mfRadius * Light.mfRadius / (fDist * fDist);
        for (int k = 0; k < 3; ++k)
        {
            Directed[k] += fK * Light.mColor[k];
            L[k] += fK * D[k];
        }
    }
    // Only the ambient colour is capped; the directed colour may go beyond this limit.
    const float fMax = float(mnLightScale255);
    for (float& fChannel : Ambient)
        if (fChannel > fMax)
            fChannel = fMax;
    if (r_ShowLightInfo.mnValue && gRBCurObject && (gRBCurObject->mnFlags & COF_VIEWMODEL))
        gHost.mConsole->mfLog(5, "Ambient: %d, Direct: %d\n",
                              int(std::fmax(Ambient[0], std::fmax(Ambient[1], Ambient[2]))),
                              int(std::fmax(Directed[0], std::fmax(Directed[1], Directed[2]))));
    // Red and blue change places only now, after the dynamic lights were added in their own
    // channel order.
    if (gSwapRB)
    {
        std::swap(Ambient[0], Ambient[2]);
        std::swap(Directed[0], Directed[2]);
    }
    for (int k = 0; k < 3; ++k)
    {
        gAmbientColor[k] = Ambient[k];
        gDirectedColor[k] = Directed[k];
        // The fraction is cut off, not rounded: 37.9 is packed as 37.
        gAmbientPacked.mC[k] = uint8_t(int(Ambient[k]));
        gDiffuseLightWorld[k] = L[k];
    }
    gAmbientPacked.mC[3] = 255;
    fNormalize(gDiffuseLightWorld);
    // The current object is lit with this lookup's direction, whether its
    // transform was set before or after it.
    fToObject(gDiffuseLightWorld, gDiffuseLightDir);
    GUARDED_END("CRender3D::mfLightForPoint")
}

void CRender3D::mfCalcViewLightLevel()
{
    GUARDED_BEGIN
    if (gViewDef.mnFlags & VDF_NOWORLD)
        return;
    // Overwrites the ambient, directed and diffuse globals with the values at the eye, so anything
    // computed for an object before this call is lost.
    mfLightForPoint(gCurView.mOrigin);
    const float fR = gDirectedColor[0];
    const float fG = gDirectedColor[1];
    const float fB = gDirectedColor[2];
    r_LightLevel.mfValue = 150.0f * (fG > fB && fR > fB ? fR : fB);
    GUARDED_END("CRender3D::mfCalcViewLightLevel")
}

// Each record keeps the style colour it was last given. When one of them differs from the host's
// current value, the surface's switched-on records are refreshed and linked into the list of its
// lightmap.
void CLight::mfUpdateSurfaceLightStyles(SWorldSurface* pSurface)
{
    GUARDED_BEGIN
    const SLightStyleValue* pValues = gViewDef.mpLightStyles;
    SSurfaceLightStyle* pStyles = pSurface->mpLightStyles;
    const int nStyles = pSurface->mnNumLightStyles;
    if (!pValues || !pStyles || nStyles <= 0)
        return;
    // Exact comparison is enough, because the stored colours are plain copies. One difference
    // settles it.
    bool bChanged = false;
    for (int i = 0; i < nStyles && !bChanged; ++i)
    {
        const SSurfaceLightStyle& Style = pStyles[i];
        if (Style.mnStyle < 0 || Style.mnStyle >= MAX_LIGHT_STYLES)
            continue;
        const float* pNow = pValues[Style.mnStyle].mColor;
        bChanged = Style.mfRed != pNow[0] || Style.mfGreen != pNow[1] || Style.mfBlue != pNow[2];
    }
    if (!bChanged)
        return;
    const int nBlock = pSurface->mnLightmap;
    // Without a valid lightmap number the colours are still refreshed, but nothing is linked.
    const bool bLinked = nBlock >= 0 && nBlock < MAX_LIGHTSURFS;
    for (int i = 0; i < nStyles; ++i)
    {
        SSurfaceLightStyle& Style = pStyles[i];
        // A style that is switched off keeps its old colour, so its next change test may find the
        // same difference again.
        if (Style.mnStyle < 0 || Style.mnStyle >= MAX_LIGHT_STYLES || !fStyleSwitchedOn(Style.mnStyle))
            continue;
        const float* pNow = pValues[Style.mnStyle].mColor;
        Style.mfRed = pNow[0];
        Style.mfGreen = pNow[1];
        Style.mfBlue = pNow[2];
        // A record still waiting for the stage binder stays where it is:
        // linking it again would close the list into a ring.
        if (bLinked && !fPending(gDynLightLists[nBlock], &Style))
        {
            Style.mpNext = gDynLightLists[nBlock];
            gDynLightLists[nBlock] = &Style;
        }
    }
    GUARDED_END("CLight::mfUpdateSurfaceLightStyles")
}
