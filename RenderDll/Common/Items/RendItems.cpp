/*
 * Collects render items in one fixed array and draws them in batches that share an effector. World
 * or model code adds items directly, while loose polygons wait in gClientPolys and become items
 * only in mfFlushRendItems. The flush optionally sorts by key, looks each effector up again from
 * its key, draws the items and then empties both lists.
 */
#include "RenderDll/Common/Items/RendItems.h"

#include <cstdlib>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

SRendItem gRendItems[MAX_REND_ITEMS];
int gNumRendItems = 0;

namespace
{
// The registered effector of that id, or null (outside the registry or
// removed).
SEffector* fRegisteredEffector(int nId)
{
    if (nId < 0 || nId >= gEffectors.mnUse)
        return nullptr;
    return gEffectors.mpData[nId];
}

void fStartBatch(SEffector* pEffector)
{
    // Points the shared render buffer state at the new effector and zeroes its counts, so the
    // previous batch must be ended first.
    gRBNumIndices = 0;
    gRBNumVerts = 0;
    gRBCurEffector = pEffector;
    gRBLightMask = 0;
    gRBExtIndices = nullptr;
    gRBLayerArray = pEffector->mLayers;
    gRBCurFog = nullptr;
    gRBFogNum = 0;
    gRBNumLayers = pEffector->mnNumLayers;
    gRBCurObject = nullptr;
}
}  // namespace

int fAppendRendItem(uint32_t nKey, CRendElement* pElement)
{
    if (gNumRendItems >= MAX_REND_ITEMS)
        return 0;
    SRendItem& Item = gRendItems[gNumRendItems++];
    Item.mnSortKey = nKey;
    Item.mpElement = pElement;
    return 1;
}

void AddRenderItem(CRendElement* pElement, int nObject, SEffector* pEffector, int nFog,
                   int nLit)
{
    fAppendRendItem(fRendItemKey(pEffector->meSort, nObject, pEffector->mnId, nFog, nLit),
                    pElement);
}

void CRender3D::mfClearRendItems()
{
    // Only the counts are reset; old entries stay in the arrays until overwritten.
    gNumRendItems = 0;
    mfClearPolys();
}

void CRender3D::mfClearPolys() { gNumClientPolys = 0; }

// Returns the number of queued polygons. A rejected one (full list, bad vertex count, unknown
// effector) leaves that number unchanged.
int CRender3D::mfAddPolygon(int nEffectorId, int nCount, float* pVerts)
{
    GUARDED_BEGIN
    if (gNumClientPolys >= MAX_CLIENT_POLYS || nCount < 3 || nCount > MAX_CLIENT_POLY_VERTS)
        return gNumClientPolys;
    SEffector* pEffector = fRegisteredEffector(nEffectorId);
    if (!pEffector)
        return gNumClientPolys;
    gClientPolys[gNumClientPolys].mfSet(pEffector, nCount, pVerts);
    return ++gNumClientPolys;
    GUARDED_END("CRender3D::mfAddPolygon")
}

void CRender3D::mfFlushRendItems(int bSort)
{
    GUARDED_BEGIN
    for (int i = 0; i < gNumClientPolys; ++i)
    {
        CREClientPoly& Poly = gClientPolys[i];
        const SEffector* pEffector = Poly.mfLiveEffector();
        if (!pEffector)
            continue;
        const uint32_t nKey = fRendItemKey(pEffector->meSort, REND_ITEM_NO_OBJECT, pEffector->mnId, 0, 0);
        // A full list cannot take the later polygons either, so the loop stops here.
        if (!fAppendRendItem(nKey, &Poly))
            break;
    }
    if (!gNumRendItems)
        return;
    // qsort promises no order among equal keys. Unsorted items keep their queue order, so one
    // effector may open several batches.
    if (bSort)
        qsort(gRendItems, gNumRendItems, sizeof(SRendItem), RendItemCompare);

    SEffector* pBatch = nullptr;
    for (int i = 0; i < gNumRendItems; ++i)
    {
        const SRendItem& Item = gRendItems[i];
        // Items of an effector removed since they were queued are not drawn.
        SEffector* pEffector = fRegisteredEffector(fRendItemEffectorId(Item.mnSortKey));
        if (!pEffector)
            continue;
        // Only a change of effector splits a batch: effectors 5, 5, 9 give two batches, whatever
        // their object or fog bits.
        if (pEffector != pBatch)
        {
            if (pBatch)
                mfRB_End();
            fStartBatch(pEffector);
            pBatch = pEffector;
        }
        Item.mpElement->mfDraw();
    }
    // The last batch has no successor to end it; if every item was skipped, none was started.
    if (pBatch)
        mfRB_End();
    mfClearRendItems();
    GUARDED_END("CRender3D::mfFlushRendItems")
}
