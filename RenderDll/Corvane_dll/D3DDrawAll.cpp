// The render items of a view drawn in key order (mfRB_DrawAll): portals
// first, the view state, the sky, then per item the object state and one
// batch per effector, fog volume and light bit.
#include <cstdint>
#include <cstring>
#include <x86intrin.h>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
constexpr uint32_t TSC_OVERHEAD = 34;
// Far end of the depth range for view models. Squeezing them into the front 0.3 keeps them from
// sinking into nearby world surfaces.
constexpr float VIEW_MODEL_DEPTH = 0.3f;

// Only the low 32 bits are kept. Unsigned subtraction of two readings still comes out right across
// one wrap, provided the interval is shorter than 2^32 ticks.
uint32_t fTicks() { return static_cast<uint32_t>(__rdtsc()); }

// The result is null for an id past the used range and may also be null for an unfilled slot; the
// draw loop skips such items.
SEffector* fItemEffector(uint32_t nKey)
{
    const int nId = fRendItemEffectorId(nKey);
    return nId < gEffectors.mnUse ? gEffectors.mpData[nId] : nullptr;
}

SWorldFog* fItemFog(uint32_t nKey)
{
    const int nFog = static_cast<int>((nKey >> RIK_FOG_SHIFT) & RIK_FOG_MASK);
    // Index 0 means no fog, so the first entry of gWorldFogs is never returned.
    return nFog && nFog < gNumWorldFogs ? &gWorldFogs[nFog] : nullptr;
}

int fItemObject(uint32_t nKey)
{
    const int n = static_cast<int>((nKey >> RIK_OBJECT_SHIFT) & RIK_OBJECT_MASK);
    // Both the reserved no-object value and an index past the current object count become -1,
    // which the loop treats as world space.
    return n == REND_ITEM_NO_OBJECT || n >= gRBNumObjects ? -1 : n;
}
}  // namespace

// Draws the half-open range nFirst to nLast of gRendItems, which it sorts in place. State changes
// are made between batches: the open batch is ended first, since its geometry must be drawn under
// the old state.
void CRender3DD3D::mfRB_DrawAll(int nFirst, int nLast)
{
    // Declared outside the try block so that the last handler can still name the effector being
    // drawn.
    const char* szEffector = "";
    try
    {
        const uint64_t nStart = __rdtsc();
        const int n = nLast - nFirst;
        CCObject* pSavedObject = gRBCurObject;
        if (n > 0)
        {
            mnRendElements += n;
            // Sorting brings items with equal keys together, which is what keeps the number of
            // batches low.
            SortRendItems(&gRendItems[nFirst], n, sizeof(SRendItem));
            // Testing the head is enough after the sort, as portals lead the range. The count
            // returned by mfRenderPortals moves the start: from 10, a result of 3 makes the loop
            // begin at 13.
            if (SEffector* pHead = fItemEffector(gRendItems[nFirst].mnSortKey))
            {
                if (pHead->meSort <= 0)
                    gHost.mConsole->mfFatal("ERROR: bad eSort (%d) in Effector '%s'\n",
                                            static_cast<int>(pHead->meSort), pHead->mszName);
                else if (pHead->meSort == 1)
                    nFirst += mfRenderPortals(&gRendItems[nFirst], n);
            }
        }
        // A view without items is set up all the same (depth cleared, fog and
        // view matrix in place for what the frame draws after it) and shows
        // its sky.
        mfSetupView(1);
        // Setting up the view can end with the device gone, so it is tested again before the sky.
        if (!mDirect3DDevice7)
            return;

        const uint32_t nSky = fTicks();
        mfDrawSky();
        const uint32_t nSkyTicks = fTicks() - nSky - TSC_OVERHEAD;
        // In floating point: the ticks times 1000 pass 32 bits from 4.3 million ticks on.
        mfLogPrintf(" Time 'RenderSky': %f ms\n", static_cast<double>(nSkyTicks) * 1000.0 * gHost.mSecondsPerTick);
        if (n < 1)
            return;

        D3DVIEWPORT7 Viewport;
        mDirect3DDevice7->GetViewport(&Viewport);
        TransformDLightsIdentity();

        SEffector* pCurrent = nullptr;
        SWorldFog* pCurFog = nullptr;
        int nCurLit = 0;
        // Real items give -1 or an index, so -2 matches neither and the first drawable item sets
        // up both its object and its transform.
        int nLastItemObject = -2, nLastTransformObject = -2, bLastViewModel = 0, bLightsMoved = 0;
        gRBCurObject = nullptr;
        // Ends the batch in progress; false when its draws made the error
        // path release the device, which the items after it must not use.
        auto fEndBatch = [&] {
            if (pCurrent)
                mfRB_End();
            // Clearing pCurrent forces the effector comparison further down to open a new batch,
            // even if the next item has the same effector.
            pCurrent = nullptr;
            return mDirect3DDevice7 != nullptr;
        };
        for (int i = nFirst; i < nLast && mDirect3DDevice7; ++i)
        {
            const SRendItem& Item = gRendItems[i];
            SEffector* pEffector = fItemEffector(Item.mnSortKey);
            if (!pEffector || !Item.mpElement)
                continue;
            szEffector = pEffector->mszName;
            const int nLit = Item.mnSortKey & 1;
            SWorldFog* pFog = fItemFog(Item.mnSortKey);
            const int nObject = fItemObject(Item.mnSortKey);

            int nItemObject = -1, nTransformObject = nObject, bViewModel = 0;
            // An object reaches the item by one of two routes. With element flag 1 clear, object 5
            // gives item object 5 and transform -1, so the geometry stays in world space; with it
            // set, item object is -1 and transform 5.
            if (nObject >= 0 && !(Item.mpElement->mnFlags & 1))
            {
                nItemObject = nObject;
                nTransformObject = -1;
                gRBCurObject = nullptr;
                gRBEffectObject = gRBObjects[nObject];
            }
            if (nItemObject != nLastItemObject)
            {
                if (!fEndBatch())
                    break;
                if (nItemObject >= 0 && (gRBObjects[nItemObject]->mnFlags & COF_VIEWMODEL))
                    bViewModel = 1;
                nLastItemObject = nItemObject;
            }
            if (nTransformObject != nLastTransformObject)
            {
                if (!fEndBatch())
                    break;
                nLastTransformObject = nTransformObject;
                if (nTransformObject >= 0)
                {
                    CCObject* pObject = gRBObjects[nTransformObject];
                    gRBCurObject = pObject;
                    // A model index past the used range leaves the current model null.
                    gRBCurModel = pObject->mnModel < CModel::mModels.mnUse ? CModel::mModels.mpData[pObject->mnModel]
                                                                          : nullptr;
                    RotateForObject(pObject->mOrigin, pObject->mAxes);
                    bViewModel = (pObject->mnFlags & COF_VIEWMODEL) != 0;
                    // A view model is lit at the view's origin, other objects at their own.
                    if (pEffector->mnFlags & EF_DIFFUSELIT)
                        mfLightForPoint(bViewModel ? gViewDef.mOrigin : pObject->mOrigin);
                    if (pEffector->mnFlags & EF_DYNLIT)
                    {
                        TransformDLights();
                        bLightsMoved = 1;
                    }
                }
                else
                {
                    gCurTransform = gCurView.mTransform;
                    // The flag avoids transforming the lights back when no object has moved them
                    // since the last reset.
                    if (bLightsMoved)
                    {
                        TransformDLightsIdentity();
                        bLightsMoved = 0;
                    }
                }
                D3DMATRIX View;
                // D3DMATRIX is 16 floats, so mModelView must hold 64 bytes in the same order. The
                // object and view transforms travel together in this one matrix.
                std::memcpy(&View, gCurTransform.mModelView, sizeof View);
                mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_VIEW, &View);
            }
            if (bViewModel != bLastViewModel)
            {
                Viewport.dvMaxZ = bViewModel ? VIEW_MODEL_DEPTH : mDepthFar;
                mDirect3DDevice7->SetViewport(&Viewport);
                bLastViewModel = bViewModel;
            }
            // Effector, fog and light bit together identify a batch: effectors A, A, B under the
            // same fog and bit make two.
            if (pEffector != pCurrent || pFog != pCurFog || nLit != nCurLit)
            {
                if (!fEndBatch())
                    break;
                mfRB_BeginEffector(pEffector, pFog);
                pCurrent = pEffector;
                pCurFog = pFog;
                nCurLit = nLit;
            }
            Item.mpElement->mfDraw();
        }
        // The loop ends a batch only when something changes, so the last one is still open here.
        if (pCurrent && mDirect3DDevice7)
            mfRB_End();
        // Counted from the function's start, this figure includes the sort, portals, view setup
        // and sky.
        mfLogPrintf("  Time 'RenderEffectors': %f msec\n",
                    static_cast<double>(__rdtsc() - nStart) * gHost.mSecondsPerTick * 1000.0);
        // Puts back the full depth range, the view's own matrix and the culling mode, so that
        // later drawing does not inherit the last object's settings.
        if (mDirect3DDevice7)
        {
            mDirect3DDevice7->GetViewport(&Viewport);
            Viewport.dvMaxZ = mDepthFar;
            mDirect3DDevice7->SetViewport(&Viewport);
            D3DMATRIX View;
            std::memcpy(&View, gCurView.mTransform.mModelView, sizeof View);
            mDirect3DDevice7->SetTransform(D3DTRANSFORMSTATE_VIEW, &View);
            mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        }
        gRBCurObject = pSavedObject;
    }
    catch (const char*)
    {
        // A thrown string passes on without any trace; other exceptions are logged below with the
        // effector's name before being rethrown.
        throw;
    }
    catch (...)
    {
        fGuardTrace("CRender3DD3D::mfFillEffector");
        gHost.mConsole->mfTrace("(Effector: '%s')", szEffector);
        fGuardTrace("CRender3DD3D::mfRB_DrawAll");
        throw;
    }
}
