// Scene occlusion of a view: the world pass, the host's objects and their
// models, the sprites and the client polygons.
#include <cstdint>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"

namespace
{
// Decides what a view will draw apart from the world's own surfaces, and appends it to the shared
// list of render items. mfOccludeScene runs the world pass first and then the objects, sprites and
// client polygons. For an object, the current object and model are passed on through gRBCurObject
// and gRBCurModel, which have to be set before the model is asked to occlude itself. Along the way
// the object loop also picks up the sun's position and the view's own entity for later use.
constexpr float SUN_HEIGHT = 2000.0f;

// Object-bound elements take their object as the cull argument.
int fObjectArg(CCObject* pObject) { return int(reinterpret_cast<intptr_t>(pObject)); }

// The object's index goes into the sort key, from which the object can be recovered later, as
// fItemObject does. Fog and the last key field are left at 0.
void fQueueClientEffect(SEffector* pEffector, int nObject)
{
    fAppendRendItem(fRendItemKey(pEffector->meSort, nObject, pEffector->mnId, 0, 0),
                    pEffector->mpClientEffect);
}

void fTakeSun(const CCObject& Object)
{
    // The x and y of the object count as an offset from the eye, so the sun moves along with the
    // view; its z is ignored. An object at (500, 0, 300) seen from (100, 50, 64) puts the sun at
    // (600, 50, 2064).
    gSunOrigin[0] = Object.mOrigin[0] + gCurView.mOrigin[0];
    gSunOrigin[1] = Object.mOrigin[1] + gCurView.mOrigin[1];
    gSunOrigin[2] = gCurView.mOrigin[2] + SUN_HEIGHT;
    SVec3 Dir = {gSunOrigin[0], gSunOrigin[1], gSunOrigin[2]};
    Dir.mfNormalize();
    gLightVector[0] = Dir.x;
    gLightVector[1] = Dir.y;
    gLightVector[2] = Dir.z;
}

void fOccludeModel(CCObject& Object)
{
    const int nModel = Object.mnModel;
    const int nCount = CModel::mModels.mnUse;
    // Tested before the array is read, since the number comes from the host's object.
    if (nModel >= nCount)
    {
        gHost.mConsole->mfLog(3, "Model number: %d (> %d\n", nModel, nCount);
        return;
    }
    CModel* pModel = CModel::mModels.mpData[nModel];
    // Number 0 and an empty slot both mean there is no model to occlude.
    if (nModel == 0 || !pModel)
        return;
    // mfOcclude takes no arguments, so this global must be set before the call.
    gRBCurModel = pModel;
    pModel->mfOcclude();
}

void fOccludeClientPolys()
{
    for (int i = 0; i < gNumClientPolys; ++i)
    {
        CREClientPoly& Poly = gClientPolys[i];
        // A polygon without a live effector has nothing to be sorted or drawn with.
        SEffector* pEffector = Poly.mfLiveEffector();
        if (!pEffector)
            continue;
        // The box starts inside out, so the first vertex sets both ends on each axis.
        float Mins[3] = {99999.0f, 99999.0f, 99999.0f};
        float Maxs[3] = {-99999.0f, -99999.0f, -99999.0f};
        for (int v = 0; v < Poly.mnNumVerts; ++v)
            for (int k = 0; k < 3; ++k)
            {
                const float f = Poly.mVerts[v].mXYZ[k];
                if (f < Mins[k])
                    Mins[k] = f;
                if (f > Maxs[k])
                    Maxs[k] = f;
            }
        if (Poly.mfCullBox(Mins, Maxs))
            continue;
        // The polygon belongs to no object; its fog is looked up with the same box that was just
        // tested for culling.
        fAppendRendItem(fRendItemKey(pEffector->meSort, REND_ITEM_NO_OBJECT, pEffector->mnId,
                                     fWorldFogForBox(Mins, Maxs), 0),
                        &Poly);
    }
}
}  // namespace

void CRender3D::mfOccludeScene()
{
    GUARDED_BEGIN
    mbSkySeen = 1;
    // Unless the view has no world, this pass also rebuilds gViewLights, so the passes after it
    // find this view's lights.
    mfOccludeBspWorld();
    mfOccludeObjects();
    mfAddSprites();
    fOccludeClientPolys();
    GUARDED_END("CRender3D::mfOccludeScene")
}

void CRender3D::mfOccludeObjects()
{
    GUARDED_BEGIN
    if (!r_DrawObjects.mnValue)
        return;
    const uint64_t nStart = mpLogFile ? fReadTimeStamp() : 0;
    const int nFirstItem = gNumRendItems;
    CCObject* pSavedObject = gRBCurObject;
    // Cleared for each view, nested ones too, which is why mfRenderPortals saves and restores it.
    gOwnViewObject = nullptr;
    for (int i = 0; i < gNumHostObjects; ++i)
    {
        gRBCurObjectIndex = i;
        CCObject* pObject = gRBObjects[i];
        if (!pObject)
            continue;
        // Two steps share one member name: the object's mpClientEffect is an effector, and that
        // effector's mpClientEffect is the element to draw.
        SEffector* pEffect = pObject->mpClientEffect;
        CRendElement* pElement = pEffect ? pEffect->mpClientEffect : nullptr;
        // In the outer view the viewer's own entity is noted but its model is not occluded. In a
        // portal view it is handled like other objects, so that it can show up in a mirror.
        if ((pObject->mnFlags & (COF_VIEWENTITY | COF_VIEWENTITY2)) && !gCurView.mbPortal)
        {
            gOwnViewObject = pObject;
            if (pElement)
            {
                // The result of mfCull is not looked at here: the effect is queued even when it
                // reports culled, unlike at the end of the loop.
                pElement->mfCull(fObjectArg(pObject));
                fQueueClientEffect(pEffect, i);
            }
            continue;
        }
        // The sun object is not left out afterwards; its model and effect go through the same
        // steps as the rest.
        if (pObject->mnFlags & COF_SUN)
            fTakeSun(*pObject);
        gRBCurObject = pObject;
        fOccludeModel(*pObject);
        if (pElement && !pElement->mfCull(fObjectArg(pObject)))
            fQueueClientEffect(pEffect, i);
    }
    // Puts back the caller's object, because the loop leaves the last one it visited in the
    // global.
    gRBCurObject = pSavedObject;
    mfLogPrintf(" Time 'OccludeObjects': %d ms (%d RendItems)\n", mpLogFile ? fElapsedMs(nStart) : 0,
                gNumRendItems - nFirstItem);
    GUARDED_END("CRender3D::mfOccludeObjects")
}
