// The draw-all pass of a view: sorts the render items the view added,
// renders the portals at their head, sets up the view, draws the sky and
// then walks the items, beginning a batch wherever effector, fog volume,
// light bit or object changes and letting each element append to it.
#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr int SORT_RUN_WIDTH = 8;

SEffector* fRegisteredEffector(int nId)
{
    // Ids come out of sort keys, so they are checked against the registry; the item loop skips
    // items for which this gives null.
    if (nId < 0 || nId >= gEffectors.mnUse)
        return nullptr;
    return gEffectors.mpData[nId];
}

// The fog volume of a key's fog number, or null.
SWorldFog* fFogOf(int nFog)
{
    // Fog number 0 means no fog, so usable volumes start at 1.
    if (nFog <= 0 || nFog >= gNumWorldFogs || !gWorldFogs)
        return nullptr;
    return &gWorldFogs[nFog];
}

// The view's object of a key's object index, or null.
CCObject* fObjectOf(int nObject)
{
    // An index of -1, used for items without an object, also ends up as null here.
    if (nObject < 0 || nObject >= gRBNumObjects)
        return nullptr;
    return gRBObjects[nObject];
}

// What the item loop remembers between items: the key parts of the open batch, the objects last
// seen and the GL settings made for them. A null mpEffector means that no batch is open.
struct SBatchState
{
    SEffector* mpEffector = nullptr;
    SWorldFog* mpFog = nullptr;
    int mnLit = 0;
    // -2 equals neither an object index nor the -1 for no object, so the first item always counts
    // as a change and loads its matrix.
    int mnItemObject = -2;
    int mnTransformObject = -2;
    int mbViewModel = 0;
    int mbLightsInObject = 0;

    // Draws the open batch; the next item begins a new one.
    void mfFlush(CRender3DOpenGL& Renderer)
    {
        if (!mpEffector)
            return;
        Renderer.mfRB_End();
        // Clearing the effector makes the next item begin a batch even if its effector is the
        // same.
        mpEffector = nullptr;
    }
};
}  // namespace

// Draws the items from nFirst up to, but not including, nLast. Only a change of state or the end
// of the list submits a batch, so each flush must come before the state it depends on is altered.
void CRender3DOpenGL::mfRB_DrawAll(int nFirst, int nLast)
{
    GUARDED_BEGIN
    const int n = nLast - nFirst;
    CCObject* pSavedObject = gRBCurObject;
    SRendItem* pItems = &gRendItems[nFirst];
    int nStart = 0;
    if (n > 0)
    {
        mnRendElements += n;
        SortRendItems(pItems, n, sizeof(SRendItem));
        // Portals sort to the front, so looking at the first item is enough to know whether there
        // are any.
        SEffector* pFirst = fRegisteredEffector(fRendItemEffectorId(pItems[0].mnSortKey));
        if (pFirst && pFirst->meSort <= 0)
            gHost.mConsole->mfFatal("ERROR: bad eSort (%d) in Effector '%s'\n", pFirst->meSort, pFirst->mszName);
        // The result is the index at which the item loop below starts.
        if (pFirst && pFirst->meSort == ESORT_Portal)
            nStart = mfRenderPortals(pItems, n);
    }

    if (mnTexEnvMode[0] != ECO_Modulate)
    {
        pglTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        mnTexEnvMode[0] = ECO_Modulate;
    }
    // A view without items is set up all the same (depth cleared, fog and
    // view matrix in place for what the frame draws after it) and shows its
    // sky.
    mfSetupView(1);
    const int bLog = mpLogFile != nullptr;
    const int nSkyStart = fLogTimeMs(bLog);
    mfDrawSky();
    mfLogPrintf(" Time 'RenderSky': %d ms\n", fLogTimeMs(bLog) - nSkyStart);
    if (n < 1)
        return;
    const int nEffectorsStart = fLogTimeMs(bLog);
    // Starts with the lights in world space, matching the initial mbLightsInObject of 0.
    TransformDLightsIdentity();

    SBatchState Batch;
    gRBCurObject = nullptr;
    // Declared outside the try block so that the handler can name the effector of the failing
    // item.
    const char* szItemEffector = "";
    try
    {
        for (int i = nStart; i < n; ++i)
        {
            const uint32_t nKey = pItems[i].mnSortKey;
            CRendElement* pElement = pItems[i].mpElement;
            // The lowest bit of the key is the light bit; fog, object and effector are taken from
            // the bits above it.
            const int nLit = nKey & 1;
            SWorldFog* pFog = fFogOf(static_cast<int>((nKey >> RIK_FOG_SHIFT) & RIK_FOG_MASK));
            SEffector* pEf = fRegisteredEffector(fRendItemEffectorId(nKey));
            if (!pEf || !pElement)
                continue;
            szItemEffector = pEf->mszName;
            int nObject = static_cast<int>((nKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK);
            if (nObject == REND_ITEM_NO_OBJECT)
                nObject = -1;
            // Elements drawn in world space keep the world transform.
            int nItemObject = -1, nTransformObject = nObject;
            // Bit 0 of the element's flags decides which role the object plays. For object 5, a
            // clear bit gives item object 5 and transform object -1; a set bit gives item object
            // -1 and transform object 5.
            if (nObject >= 0 && !(pElement->mnFlags & 1))
            {
                nItemObject = nObject;
                nTransformObject = -1;
            }
            int bViewModel = 0;
            if (nItemObject != Batch.mnItemObject)
            {
                // World-space elements of different objects share one matrix, so they may stay in
                // the same batch as long as effector, fog and light bit agree.
                const bool bJoins = nItemObject >= 0 && pEf == Batch.mpEffector && pFog == Batch.mpFog &&
                                    nLit == Batch.mnLit;
                if (!bJoins)
                    Batch.mfFlush(*this);
                Batch.mnItemObject = nItemObject;
                if (CCObject* pObject = fObjectOf(nItemObject))
                {
                    // There is no object transform in this case, so the object is handed on
                    // through gRBEffectObject instead.
                    gRBCurObject = nullptr;
                    gRBEffectObject = pObject;
                    bViewModel = (pObject->mnFlags & COF_VIEWMODEL) != 0;
                }
            }
            if (nTransformObject != Batch.mnTransformObject)
            {
                // The vertices gathered so far belong to the old matrix and must be drawn before
                // it is replaced.
                Batch.mfFlush(*this);
                Batch.mnTransformObject = nTransformObject;
                if (CCObject* pObject = fObjectOf(nTransformObject))
                {
                    gRBCurObject = pObject;
                    // A model index beyond the registry gives a null model.
                    gRBCurModel = pObject->mnModel < CModel::mModels.mnUse ? CModel::mModels.mpData[pObject->mnModel]
                                                                          : nullptr;
                    RotateForObject(pObject->mOrigin, pObject->mAxes);
                    bViewModel = (pObject->mnFlags & COF_VIEWMODEL) != 0;
                    // The view model is lit for the eye position, other objects for their own
                    // origin.
                    if (pEf->mnFlags & EF_DIFFUSELIT)
                        mfLightForPoint(bViewModel ? gCurView.mOrigin : pObject->mOrigin);
                    if (pEf->mnFlags & EF_DYNLIT)
                    {
                        TransformDLights();
                        Batch.mbLightsInObject = 1;
                    }
                }
                else
                {
                    gCurTransform = gCurView.mTransform;
                    // Undoes TransformDLights on the return to the world transform, and only if an
                    // object had moved the lights.
                    if (Batch.mbLightsInObject)
                        TransformDLightsIdentity();
                    Batch.mbLightsInObject = 0;
                }
                pglLoadMatrixf(gCurTransform.mModelView);
            }
            if (bViewModel != Batch.mbViewModel)
            {
                if (bViewModel)
                    pglDepthRange(0, 0.3);
                else
                    pglDepthRange(mZNear, mZFar);
                Batch.mbViewModel = bViewModel;
            }
            // After a flush the batch's effector is null, so this also holds when only the
            // transform has changed.
            if (pEf != Batch.mpEffector || pFog != Batch.mpFog || nLit != Batch.mnLit)
            {
                Batch.mfFlush(*this);
                mfRB_BeginEffector(pEf, pFog);
                Batch.mpEffector = pEf;
                Batch.mpFog = pFog;
                Batch.mnLit = nLit;
            }
            pElement->mfDraw();
        }
    }
    catch (const char*)
    {
        throw;
    }
    catch (...)
    {
        fGuardTrace("CRender3DOpenGL::mfFillEffector");
        gHost.mConsole->mfTrace("(Effector: '%s')", szItemEffector);
        throw;
    }
    // The last batch has no following item to trigger its flush.
    Batch.mfFlush(*this);
    mfLogPrintf("  Time 'RenderEffectors': %d ms\n", fLogTimeMs(bLog) - nEffectorsStart);
    // Puts back the view's matrix and depth range, which the last object may have replaced.
    pglLoadMatrixf(gCurView.mTransform.mModelView);
    pglDepthRange(mZNear, mZFar);
    // Leaves the cached mode at None, so the next batch that culls applies its mode afresh and
    // picks up the mirror flag of its own view.
    GL_SetCullMode(ECULL_None);
    if (mnTexEnvMode[0] != ECO_Modulate)
    {
        pglTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        mnTexEnvMode[0] = ECO_Modulate;
    }
    // The early return for a view without items comes before this function changes gRBCurObject,
    // so it needs no restore.
    gRBCurObject = pSavedObject;
    GUARDED_END("CRender3DOpenGL::mfRB_DrawAll")
}
