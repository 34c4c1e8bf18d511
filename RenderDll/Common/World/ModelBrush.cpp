// A world submodel each frame: the visible surfaces of its run queue
// themselves as render items of the current object.
#include "RenderDll/Common/World/ModelBrush.h"

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"

namespace
{
constexpr float FACING_EPSILON = 0.031f;
constexpr uint32_t COF_NOOBJECTITEMS = 0x200;

inline float fDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Whether the object's axes are the world's (1.0 on the diagonal).
bool fUnrotated(const CCObject& Object)
{
    // Only the diagonal is read: for unit-length axes, 1.0 there leaves nothing for the other
    // components.
    return Object.mAxes[0][0] == 1.0f && Object.mAxes[1][1] == 1.0f && Object.mAxes[2][2] == 1.0f;
}

uint32_t* fLitMark(CRendElement* pElement)
{
    if (pElement->mnType == ERE_Poly)
        return &static_cast<CREPoly*>(pElement)->mnDLightMask;
    // Anything but a polygon is taken for a curve, so mfOcclude has to skip other types before it
    // calls this.
    return &static_cast<CRECurve*>(pElement)->mnDLightMask;
}
}  // namespace

CModelBrush::CModelBrush() { mnType = MODEL_BRUSH; }

CModel* CModelBrush::mfDestroy(unsigned int nFlags) { return fModelDestroy(this, nFlags); }

void CModelBrush::mfOcclude()
{
    const CCObject* pObject = gRBCurObject;
    CModelBsp* pWorld = gWorldModel;
    if (!pObject || !pWorld)
        return;
    const bool bUnrotated = fUnrotated(*pObject);
    float Mins[3];
    float Maxs[3];
    // A rotated object gets a cube of its radius, which holds the model at any angle; an unrotated
    // one keeps its tighter box.
    for (int i = 0; i < 3; ++i)
    {
        Mins[i] = pObject->mOrigin[i] + (bUnrotated ? mMins[i] : -mfRadius);
        Maxs[i] = pObject->mOrigin[i] + (bUnrotated ? mMaxs[i] : mfRadius);
    }
    if (CullBox(Mins, Maxs))
        return;
    // One fog volume is picked for the whole box and used for each queued surface, in place of the
    // surface's own mnFogNum.
    const int nFog = fWorldFogForBox(Mins, Maxs);

    float Delta[3];
    for (int i = 0; i < 3; ++i)
        Delta[i] = gCurView.mOrigin[i] - pObject->mOrigin[i];
    float ViewOrigin[3];
    // Brings the eye into the object's own space, so the surfaces' planes can be tested as stored
    // instead of being turned with the object.
    for (int i = 0; i < 3; ++i)
        ViewOrigin[i] = bUnrotated ? Delta[i] : fDot(Delta, pObject->mAxes[i]);

    const int nLights = gNumActiveDLights < 32 ? gNumActiveDLights : 32;
    const uint32_t nMask = nLights >= 32 ? 0xFFFFFFFFu : (1u << nLights) - 1;
    const bool bNoObject = (pObject->mnFlags & COF_NOOBJECTITEMS) != 0;
    // The run the host wrote, kept inside the world's surfaces.
    const int nFirst = mnFirstSurface < 0 ? 0 : mnFirstSurface;
    // Counted from the unclamped first index: a run of 5 from -2 ends before 3, so surfaces 0 to 2
    // are walked, not 0 to 4.
    int nEnd = mnFirstSurface + mnNumSurfaces;
    if (nEnd > pWorld->mnNumSurfaces)
        nEnd = pWorld->mnNumSurfaces;
    for (int i = nFirst; i < nEnd; ++i)
    {
        SWorldSurface& rSurface = pWorld->mSurfaces.mpData[i];
        CRendElement* pElement = rSurface.mpElement;
        if (!pElement || !rSurface.mpEffector)
            continue;
        if (pElement->mnType == ERE_Curve)
        {
            if (!r_Curves.mnValue || pElement->mfCull(0))
                continue;
        }
        else if (pElement->mnType == ERE_Poly)
        {
            const SPlane& Plane = static_cast<CREPoly*>(pElement)->mPlane;
            // With the plane at 64 and the eye at 64.02, the 0.02 falls within FACING_EPSILON and
            // the surface is dropped as edge-on; at 65 it is kept.
            if (fDot(Plane.mNormal, ViewOrigin) - Plane.mfDist <= FACING_EPSILON)
                continue;
        }
        else
        {
            continue;
        }
        // Has to come before the key, which reads the element's light mask.
        pElement->mfMarkLights(&rSurface, nMask);
        const SEffector& Effector = *rSurface.mpEffector;
        // Portal surfaces keep the object's index even when the object's flag drops it for the
        // rest.
        const int nObject = bNoObject && Effector.meSort != ESORT_Portal ? REND_ITEM_NO_OBJECT : gRBCurObjectIndex;
        fAppendRendItem(fRendItemKey(Effector.meSort, nObject, Effector.mnId, nFog, *fLitMark(pElement) != 0),
                        pElement);
    }
}
