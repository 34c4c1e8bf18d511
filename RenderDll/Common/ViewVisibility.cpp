// The world pass of a view: leaf marks from the view's cluster, the view's
// light list, the front-to-back walk of the BSP tree with frustum clipping
// and light splitting, and the queueing of the surfaces of visible leaves.

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/LightManager.h"
#include "RenderDll/Common/Models/ModelBsp.h"
#include "RenderDll/Common/REWorld.h"
#include "RenderDll/Common/RendItems.h"
#include "RenderDll/Common/Render3D.h"
#include "RenderDll/Common/RenderVars.h"
#include "RenderDll/Common/RenderView.h"

namespace
{
// One bit for each of the four gFrustum planes that still has to be tested; the walk clears a bit
// once a box lies wholly in front.
constexpr int ALL_FRUSTUM_PLANES = 15;

// The driver's detail light: at the eye, marking the surfaces near it.
SDynLight gDetailLight = {};

void fMarkAll(CModelBsp& World)
{
    for (int i = 0; i < World.mnNumLeafs; ++i)
        World.mLeafs.mpData[i].mnVisFrame = gVisFrame;
    for (int i = 0; i < World.mnNumNodes; ++i)
        World.mNodes.mpData[i].mnVisFrame = gVisFrame;
}

bool fAreaVisible(int nArea)
{
    // Without area bits every area counts as visible, even a negative one; with them a negative
    // area is hidden. Area 10 is read from byte 1, bit 2.
    if (!gViewDef.mpAreaBits)
        return true;
    return nArea >= 0 && (gViewDef.mpAreaBits[nArea >> 3] & (1 << (nArea & 7)));
}

void fMarkVisibleLeaves(CModelBsp& World, const uint8_t* pRow)
{
    const int nClusters = World.mpVisHeader ? World.mpVisHeader->mnNumClusters : World.mnNumClusters;
    for (int i = 0; i < World.mnNumLeafs; ++i)
    {
        SWorldLeaf& Leaf = World.mLeafs.mpData[i];
        const int nCluster = Leaf.mnCluster;
        if (nCluster < 0 || nCluster >= nClusters)
            continue;
        if (!(pRow[nCluster >> 3] & (1 << (nCluster & 7))) || !fAreaVisible(Leaf.mnArea))
            continue;
        if (Leaf.mnVisFrame == gVisFrame)
            continue;
        Leaf.mnVisFrame = gVisFrame;
        // The climb can stop at the first marked ancestor, because whoever marked it also marked
        // everything above. The walk relies on this unbroken chain from the root, since it drops a
        // subtree at the first unmarked node.
        for (SWorldNode* pNode = Leaf.mpParent; pNode && pNode->mnVisFrame != gVisFrame;
             pNode = pNode->mpParent)
            pNode->mnVisFrame = gVisFrame;
    }
}

// Shifting a 32-bit value by 32 is undefined, so a full list is handled apart. Three lights give
// 7.
uint32_t fLightMask(int nLights) { return nLights >= 32 ? 0xFFFFFFFFu : (1u << nLights) - 1u; }

// The element's own dynamic-light mask, for the world elements that take
// dynamic lights.
uint32_t* fElementLightMask(CRendElement* pElement)
{
    if (pElement->mnType == ERE_Poly)
        return &static_cast<CREPoly*>(pElement)->mnDLightMask;
    if (pElement->mnType == ERE_Curve)
        return &static_cast<CRECurve*>(pElement)->mnDLightMask;
    return nullptr;
}

// Builds the view's light list from the host's lights, then the detail light.
void fBuildLightList(int bDetailTextures)
{
    int nLights = gViewDef.mpLights ? gViewDef.mnNumLights : 0;
    if (nLights > MAX_VIEW_LIGHTS)
        nLights = MAX_VIEW_LIGHTS;
    if (nLights < 0)
        nLights = 0;
    for (int i = 0; i < nLights; ++i)
        gViewLights[i] = &gViewDef.mpLights[i];
    gNumViewLights = nLights;
    if (r_DetailTextures.mnValue && bDetailTextures && gNumViewLights < MAX_VIEW_LIGHTS)
    {
        gDetailLight = SDynLight{};
        for (int k = 0; k < 3; ++k)
            gDetailLight.mOrigin[k] = gCurView.mOrigin[k];
        gDetailLight.mfRadius = r_DetailDistance.mfValue;
        gDetailLight.mnDetail = 1;
        gViewLights[gNumViewLights++] = &gDetailLight;
    }
}
}  // namespace

void CRender3D::mfOccludeBspWorld()
{
    GUARDED_BEGIN
    for (int k = 0; k < 3; ++k)
    {
        // Bounds start inside out so that the first leaf reached replaces them. This happens
        // before the early return, so a view without a world ends with the minimum above the
        // maximum.
        mVisMins[k] = 99999.0f;
        mVisMaxs[k] = -99999.0f;
    }
    if ((gViewDef.mnFlags & VDF_NOWORLD) || !gWorldModel || gWorldModel->mnNumNodes <= 0)
        return;
    const uint64_t nStart = mpLogFile ? fReadTimeStamp() : 0;
    const int nFirstItem = gNumRendItems;
    // The order matters: the walk follows the marks, and its starting mask is made from the light
    // count that fBuildLightList sets.
    mfMarkLeaves();
    fBuildLightList(mbDetailTextures);
    mfRecursiveWorldNode(gWorldModel->mNodes.mpData, ALL_FRUSTUM_PLANES, fLightMask(gNumViewLights));
    mfLogPrintf(" Time 'OccludeBspWorld': %d ms (%d RendItems)\n", mpLogFile ? fElapsedMs(nStart) : 0,
                gNumRendItems - nFirstItem);
    GUARDED_END("CRender3D::mfOccludeBspWorld")
}

void CRender3D::mfMarkLeaves()
{
    GUARDED_BEGIN
    if (r_LockPVS.mnValue)
        return;
    CModelBsp& World = *gWorldModel;
    SWorldLeaf* pLeaf = World.mfPointInLeaf(gCurView.mVisOrigin);
    if (!pLeaf)
        return;
    const int nCluster = pLeaf->mnCluster;
    // Marks outlive the frame, so an unchanged cluster needs no work. Area bits are not compared:
    // a change of them within one cluster takes effect through VDF_FORCELEAFMARKS.
    if (nCluster == mnViewCluster && !(gViewDef.mnFlags & VDF_FORCELEAFMARKS))
        return;
    mpViewLeaf = pLeaf;
    mnViewCluster = nCluster;
    // A new stamp makes the earlier marks stale at once, without a visit to the leaves and nodes
    // that carry them.
    ++gVisFrame;
    if (World.mpVisHeader && !r_NoVis.mnValue)
        fMarkVisibleLeaves(World, World.mfClusterPVS(nCluster));
    else
        fMarkAll(World);
    GUARDED_END("CRender3D::mfMarkLeaves")
}

// Recurses into child 0 and loops on child 1, which keeps the stack shallower. Child 0, on the
// side the plane's normal points to, comes first whichever side the eye is on. nClip and nMask
// narrow on the way down, and a leaf hands what is left of nMask to mfAddLeafSurfaces.
void CRender3D::mfRecursiveWorldNode(SWorldNode* pNode, int nClip, uint32_t nMask)
{
    GUARDED_BEGIN
    while (pNode && pNode->mnVisFrame == gVisFrame)
    {
        if (!r_NoCull.mnValue)
            for (int k = 0; k < 4; ++k)
            {
                // A clear bit means an enclosing box was wholly in front of this plane, and so is
                // this one.
                if (!(nClip & (1 << k)))
                    continue;
                const int nSide = BoxPlaneSide(pNode->mMins, pNode->mMaxs, &gFrustum[k]);
                if (nSide == BOX_BACK)
                    return;
                // Clearing plane 2 turns 15 into 11 for everything below this node.
                if (nSide == BOX_FRONT)
                    nClip &= ~(1 << k);
            }
        if (!fWorldIsNode(pNode))
        {
            mfAddLeafSurfaces(fWorldAsLeaf(pNode), nMask);
            return;
        }
        const SPlane& Plane = *pNode->mpPlane;
        uint32_t nFront = 0;
        uint32_t nBack = 0;
        for (int i = 0; i < gNumViewLights && i < 32; ++i)
        {
            const uint32_t nBit = 1u << i;
            if (!(nMask & nBit))
                continue;
            const SDynLight& Light = *gViewLights[i];
            const float fD = Light.mOrigin[0] * Plane.mNormal.x + Light.mOrigin[1] * Plane.mNormal.y +
                             Light.mOrigin[2] * Plane.mNormal.z - Plane.mfDist;
            // fD is the signed distance from the plane. With radius 200, a light at 50 reaches
            // both sides, one at 300 only the front and one at -250 only the back.
            if (fD > -Light.mfRadius)
                nFront |= nBit;
            if (fD < Light.mfRadius)
                nBack |= nBit;
        }
        mfRecursiveWorldNode(pNode->mpChildren[0], nClip, nFront);
        pNode = pNode->mpChildren[1];
        nMask = nBack;
    }
    GUARDED_END("CRender3D::mfRecursiveWorldNode")
}

void CRender3D::mfAddLeafSurfaces(SWorldLeaf* pLeaf, uint32_t nMask)
{
    GUARDED_BEGIN
    for (int k = 0; k < 3; ++k)
    {
        if (pLeaf->mMins[k] < mVisMins[k])
            mVisMins[k] = pLeaf->mMins[k];
        if (pLeaf->mMaxs[k] > mVisMaxs[k])
            mVisMaxs[k] = pLeaf->mMaxs[k];
    }
    for (int i = 0; i < pLeaf->mnNumLeafFaces; ++i)
    {
        SWorldSurface* pSurface = pLeaf->mpFirstLeafFace[i];
        if (!pSurface)
            continue;
        CRendElement* pElement = pSurface->mpElement;
        // Leaves can share a surface, and the stamp lets only the first visit queue it. On a later
        // visit with bits 3 recorded and nMask 6, only bit 4 is new.
        if (pSurface->mnVisFrame == gSurfVisFrame)
        {
            // Seen from another leaf of this view: only lights to add.
            const uint32_t nNew = nMask & ~pSurface->mnDLightBits;
            if (nNew && pElement && pElement->mbDynLights)
                pElement->mfMarkLights(pSurface, nNew);
            pSurface->mnDLightBits |= nMask;
            continue;
        }
        // Stamped before the tests below, so a surface they reject is not tested again from
        // another leaf in the same pass.
        pSurface->mnVisFrame = gSurfVisFrame;
        if (pSurface->mpTexInfo && (pSurface->mpTexInfo->mnFlags & WTI_SKY))
        {
            mbSkySeen = 1;
            continue;
        }
        SEffector* pEffector = pSurface->mpEffector;
        if (!pElement || !pEffector)
            continue;
        const int nType = pElement->mnType;
        // A curve with r_Curves off matches none of the branches and is dropped. Types other than
        // the three named ones are not queued here but go to mfCheckVisible.
        if (nType == ERE_Poly || (nType == ERE_Curve && r_Curves.mnValue))
        {
            uint32_t* pElementMask = fElementLightMask(pElement);
            // The first visit in a frame clears the light bits left from an earlier one, on
            // surface and element alike, so old lights do not linger.
            if (pSurface->mnDLightFrame != gFrameCounter)
            {
                pSurface->mnDLightFrame = gFrameCounter;
                pSurface->mnDLightBits = 0;
                *pElementMask = 0;
            }
            if (pElement->mfCull(nType == ERE_Poly ? pEffector->mnCull : 0))
            {
                pSurface->mnDLightBits |= nMask;
                continue;
            }
            // The element tests the lights the surface has not met yet, so
            // they are marked before the surface records them.
            if (nMask && pElement->mbDynLights)
                pElement->mfMarkLights(pSurface, nMask & ~pSurface->mnDLightBits);
            pSurface->mnDLightBits |= nMask;
            // The key is built after mfMarkLights because its last part reads the element's mask.
            // The mask pointer is not null here, as only polygons and curves get this far.
            fAppendRendItem(fRendItemKey(pEffector->meSort, REND_ITEM_NO_OBJECT, pEffector->mnId,
                                         pSurface->mnFogNum, *pElementMask != 0),
                            pElement);
            if (pSurface->mnNumLightStyles > 0 && gLight)
                gLight->mfUpdateSurfaceLightStyles(pSurface);
        }
        else if (nType == ERE_TriMesh)
        {
            if (!pElement->mfCull(0))
                fAppendRendItem(fRendItemKey(pEffector->meSort, REND_ITEM_NO_OBJECT, pEffector->mnId,
                                             pSurface->mnFogNum, 0),
                                pElement);
        }
        else if (nType != ERE_Curve)
            pElement->mfCheckVisible(pSurface->mpObject, pEffector);
    }
    GUARDED_END("CRender3D::mfAddLeafSurfaces")
}
