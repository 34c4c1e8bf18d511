// The world pass of a view: leaf marks from the view's cluster, the view's
// light list, the front-to-back walk of the BSP tree with frustum clipping
// and light splitting, and the queueing of the surfaces of visible leaves.

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/WorldClusterLeaves.h"

namespace
{
// Finds the world surfaces a view can see and appends them to the render items. mfOccludeBspWorld
// first stamps the potentially visible leaves and their parent nodes with gVisFrame, then builds
// the view's light list, and only then walks the tree, as the walk depends on both. The walk goes
// down through stamped nodes, dropping frustum planes and lights that no longer matter, and hands
// each leaf it reaches to mfAddLeafSurfaces. Frame stamps take the place of clearing: raising a
// counter makes older marks invalid at once.
constexpr int ALL_FRUSTUM_PLANES = 15;

// The driver's detail light: at the eye, marking the surfaces near it.
SDynLight gDetailLight = {};

void fMarkAll(CModelBsp& World)
{
    // Takes no account of the area bits, unlike fMarkLeaf.
    for (int i = 0; i < World.mnNumLeafs; ++i)
        World.mLeafs.mpData[i].mnVisFrame = gVisFrame;
    for (int i = 0; i < World.mnNumNodes; ++i)
        World.mNodes.mpData[i].mnVisFrame = gVisFrame;
}

bool fAreaVisible(int nArea)
{
    // Without area bits from the host, no area is closed off.
    if (!gViewDef.mpAreaBits)
        return true;
    // One bit per area: area 10 is bit 2 of byte 1. A negative area counts as hidden.
    return nArea >= 0 && (gViewDef.mpAreaBits[nArea >> 3] & (1 << (nArea & 7)));
}

// Marks the leaf and the nodes above it up to the first one already marked.
void fMarkLeaf(SWorldLeaf& Leaf)
{
    if (!fAreaVisible(Leaf.mnArea) || Leaf.mnVisFrame == gVisFrame)
        return;
    Leaf.mnVisFrame = gVisFrame;
    // Nodes are stamped from the leaf upwards, so a stamped node already has its ancestors stamped
    // and the climb can stop there. This holds only while gVisFrame is raised before each marking.
    for (SWorldNode* pNode = Leaf.mpParent; pNode && pNode->mnVisFrame != gVisFrame; pNode = pNode->mpParent)
        pNode->mnVisFrame = gVisFrame;
}

// pRow holds one bit per cluster, set where the cluster may be visible.
void fMarkVisibleLeaves(CModelBsp& World, const uint8_t* pRow)
{
    const int nClusters = World.mpVisHeader ? World.mpVisHeader->mnNumClusters : World.mnNumClusters;
    if (fWorldHasClusterLeaves(World))
    {
        // The leaves of the clusters the row shows, cluster by cluster.
        const int32_t* pLeafs = nullptr;
        int nCount = 0;
        // An empty byte ends the inner loop at once, so eight hidden clusters cost a single test.
        for (int nByte = 0; nByte * 8 < nClusters; ++nByte)
            for (int nBits = pRow[nByte], b = 0; nBits; nBits >>= 1, ++b)
            {
                // The last byte can have bits beyond the cluster count; they must not be looked
                // up.
                if (!(nBits & 1) || nByte * 8 + b >= nClusters)
                    continue;
                fWorldClusterLeaves(World, nByte * 8 + b, pLeafs, nCount);
                for (int i = 0; i < nCount; ++i)
                    fMarkLeaf(World.mLeafs.mpData[pLeafs[i]]);
            }
        return;
    }
    // Without the per-cluster leaf lists, each leaf is tested against the row instead. Leaves with
    // a negative cluster are left unmarked.
    for (int i = 0; i < World.mnNumLeafs; ++i)
    {
        SWorldLeaf& Leaf = World.mLeafs.mpData[i];
        const int nCluster = Leaf.mnCluster;
        if (nCluster >= 0 && nCluster < nClusters && (pRow[nCluster >> 3] & (1 << (nCluster & 7))))
            fMarkLeaf(Leaf);
    }
}

// Three lights give binary 111. The case of 32 is separate because shifting a 32-bit value by 32
// is undefined in C++.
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
    // The list points into the host's array, so it is usable only as long as that array is, and
    // TransformDLights writes its results there.
    for (int i = 0; i < nLights; ++i)
        gViewLights[i] = &gViewDef.mpLights[i];
    gNumViewLights = nLights;
    // Takes the slot after the host's lights, and is left out when they fill the list.
    if (r_DetailTextures.mnValue && bDetailTextures && gNumViewLights < MAX_VIEW_LIGHTS)
    {
        // One static light serves each view in turn, so it is reset and moved to the current eye.
        gDetailLight = SDynLight{};
        for (int k = 0; k < 3; ++k)
            gDetailLight.mOrigin[k] = gCurView.mOrigin[k];
        gDetailLight.mfRadius = r_DetailDistance.mfValue;
        gDetailLight.mnDetail = 1;
        gViewLights[gNumViewLights++] = &gDetailLight;
    }
}

// BoxPlaneSide with the plane at hand; a box on neither side goes to
// BoxPlaneSide itself for its report.
inline int fBoxSide(const float* pMins, const float* pMaxs, const SPlane& Plane)
{
    // For a plane across an axis one coordinate decides. With distance 10, a box from 12 to 20 is
    // in front, 2 to 10 behind, and 5 to 15 across.
    if (Plane.mnType < PLANE_ANY)
    {
        const int nAxis = Plane.mnType;
        if (Plane.mfDist <= pMins[nAxis])
            return BOX_FRONT;
        if (Plane.mfDist >= pMaxs[nAxis])
            return BOX_BACK;
        return BOX_ACROSS;
    }
    double dNear = 0.0;
    double dFar = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const bool bNegative = (Plane.mnSignBits >> i) & 1;
        const double dNormal = Plane.mNormal[i];
        // The sign bits choose, per axis, the corner that gives the largest dot product for dNear
        // and the smallest for dFar, so two corners stand for all eight.
        dNear += dNormal * (bNegative ? pMins[i] : pMaxs[i]);
        dFar += dNormal * (bNegative ? pMaxs[i] : pMins[i]);
    }
    int nSides = 0;
    if (dNear >= Plane.mfDist)
        nSides = BOX_FRONT;
    if (dFar < Plane.mfDist)
        nSides |= BOX_BACK;
    // With ordinary numbers at least one of the two tests holds; zero is left for values such as
    // NaN.
    return nSides ? nSides : BoxPlaneSide(pMins, pMaxs, &Plane);
}

// The front-to-back walk of the marked nodes: the frustum planes and the
// view's lights taken once, each node clipped against the planes its parent
// did not clear and its lights split by its plane.
struct SWorldWalk
{
    explicit SWorldWalk(CRender3D* pRenderer)
        : mpRenderer(pRenderer), mnVisFrame(gVisFrame), mbCull(!r_NoCull.mnValue)
    {
        for (int k = 0; k < 4; ++k)
            mFrustum[k] = gFrustum[k];
        // The masks have 32 bits, so lights past the 32nd take no part in the walk.
        mnLights = gNumViewLights < 32 ? gNumViewLights : 32;
        for (int i = 0; i < mnLights; ++i)
        {
            for (int k = 0; k < 3; ++k)
                mLights[i][k] = gViewLights[i]->mOrigin[k];
            mLights[i][3] = gViewLights[i]->mfRadius;
        }
    }

    void mfNode(SWorldNode* pNode, int nClip, uint32_t nMask)
    {
        // A node with an old stamp has no marked leaf below it, so its whole subtree is left out.
        while (pNode && pNode->mnVisFrame == mnVisFrame)
        {
            if (mbCull)
                for (int k = 0; k < 4; ++k)
                {
                    // A cleared bit means that an ancestor's box lay wholly in front of this
                    // plane, and so do the boxes inside it.
                    if (!(nClip & (1 << k)))
                        continue;
                    const int nSide = fBoxSide(pNode->mMins, pNode->mMaxs, mFrustum[k]);
                    if (nSide == BOX_BACK)
                        return;
                    // Clearing plane 1 turns a mask of 15 into 13, and neither child tests that
                    // plane again.
                    if (nSide == BOX_FRONT)
                        nClip &= ~(1 << k);
                }
            if (!fWorldIsNode(pNode))
            {
                mpRenderer->mfAddLeafSurfaces(fWorldAsLeaf(pNode), nMask);
                return;
            }
            const SPlane& Plane = *pNode->mpPlane;
            uint32_t nFront = 0;
            uint32_t nBack = 0;
            for (int i = 0; i < mnLights; ++i)
            {
                const uint32_t nBit = 1u << i;
                if (!(nMask & nBit))
                    continue;
                const float* pLight = mLights[i];
                // Signed distance of the light from the splitting plane. With radius 200, a light
                // at 50 reaches both children, at 300 only the front one and at -300 only the back
                // one.
                const float fD = pLight[0] * Plane.mNormal.x + pLight[1] * Plane.mNormal.y +
                                 pLight[2] * Plane.mNormal.z - Plane.mfDist;
                if (fD > -pLight[3])
                    nFront |= nBit;
                if (fD < pLight[3])
                    nBack |= nBit;
            }
            // The first child is handled by recursion and the second by the loop, which saves
            // stack on trees that are deep on that side. nClip is passed by value, so the first
            // child's changes do not reach the second.
            mfNode(pNode->mpChildren[0], nClip, nFront);
            pNode = pNode->mpChildren[1];
            nMask = nBack;
        }
    }

    CRender3D* mpRenderer;
    int mnVisFrame;
    bool mbCull;
    SPlane mFrustum[4];
    int mnLights;
    float mLights[32][4];  // origin, radius
};
}  // namespace

void CRender3D::mfOccludeBspWorld()
{
    GUARDED_BEGIN
    for (int k = 0; k < 3; ++k)
    {
        // The box starts inside out and grows with each leaf reached. It is reset before the early
        // return, so a view without a world does not keep the last view's bounds.
        mVisMins[k] = 99999.0f;
        mVisMaxs[k] = -99999.0f;
    }
    if ((gViewDef.mnFlags & VDF_NOWORLD) || !gWorldModel || gWorldModel->mnNumNodes <= 0)
        return;
    const uint64_t nStart = mpLogFile ? fReadTimeStamp() : 0;
    const int nFirstItem = gNumRendItems;
    // The walk compares node stamps with gVisFrame, so marking has to come first.
    mfMarkLeaves();
    fBuildLightList(mbDetailTextures);
    // Starts at the first node with the four frustum planes still to be tested and with a bit for
    // each light in the list just built.
    mfRecursiveWorldNode(gWorldModel->mNodes.mpData, ALL_FRUSTUM_PLANES, fLightMask(gNumViewLights));
    mfLogPrintf(" Time 'OccludeBspWorld': %d ms (%d RendItems)\n", mpLogFile ? fElapsedMs(nStart) : 0,
                gNumRendItems - nFirstItem);
    GUARDED_END("CRender3D::mfOccludeBspWorld")
}

// Refreshes the leaf marks only when the view's cluster changes or the host demands it; otherwise
// the stamps of the last marking stay valid.
void CRender3D::mfMarkLeaves()
{
    GUARDED_BEGIN
    if (r_LockPVS.mnValue)
        return;
    CModelBsp& World = *gWorldModel;
    // Uses the visibility origin, not the eye. In a mirror view this is the point just in front of
    // the mirror.
    SWorldLeaf* pLeaf = World.mfPointInLeaf(gCurView.mVisOrigin);
    if (!pLeaf)
        return;
    const int nCluster = pLeaf->mnCluster;
    // The marks also depend on the area bits, and a change in those alone is not noticed here;
    // VDF_FORCELEAFMARKS makes the marking run again.
    if (nCluster == mnViewCluster && !(gViewDef.mnFlags & VDF_FORCELEAFMARKS))
        return;
    mpViewLeaf = pLeaf;
    mnViewCluster = nCluster;
    // Makes the earlier stamps stale without visiting a single leaf or node.
    ++gVisFrame;
    if (World.mpVisHeader && !r_NoVis.mnValue)
        fMarkVisibleLeaves(World, World.mfClusterPVS(nCluster));
    else
        fMarkAll(World);
    GUARDED_END("CRender3D::mfMarkLeaves")
}

// SWorldWalk copies the frustum and the lights when it is created, so both must be final before
// this call.
void CRender3D::mfRecursiveWorldNode(SWorldNode* pNode, int nClip, uint32_t nMask)
{
    GUARDED_BEGIN
    SWorldWalk Walk(this);
    Walk.mfNode(pNode, nClip, nMask);
    GUARDED_END("CRender3D::mfRecursiveWorldNode")
}

// Queues the surfaces of one visible leaf. A surface may lie in several leaves: the first visit in
// a view does the work, and later ones only bring lights that were not there before.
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
        if (pSurface->mnVisFrame == gSurfVisFrame)
        {
            // Seen from another leaf of this view: only lights to add.
            const uint32_t nNew = nMask & ~pSurface->mnDLightBits;
            if (nNew && pElement && pElement->mbDynLights)
                pElement->mfMarkLights(pSurface, nNew);
            pSurface->mnDLightBits |= nMask;
            continue;
        }
        // Stamped before the tests below, so a surface that is rejected is not tested again from
        // the next leaf.
        pSurface->mnVisFrame = gSurfVisFrame;
        if (pSurface->mpTexInfo && (pSurface->mpTexInfo->mnFlags & WTI_SKY))
        {
            // Sky surfaces are only noted; they do not enter the render items here.
            mbSkySeen = 1;
            continue;
        }
        SEffector* pEffector = pSurface->mpEffector;
        if (!pElement || !pEffector)
            continue;
        const int nType = pElement->mnType;
        if (nType == ERE_Poly || (nType == ERE_Curve && r_Curves.mnValue))
        {
            uint32_t* pElementMask = fElementLightMask(pElement);
            // Light bits are cleared on the first visit in a frame, not in each view, so another
            // view in the same frame adds to them.
            if (pSurface->mnDLightFrame != gFrameCounter)
            {
                pSurface->mnDLightFrame = gFrameCounter;
                pSurface->mnDLightBits = 0;
                *pElementMask = 0;
            }
            if (pElement->mfCull(nType == ERE_Poly ? pEffector->mnCull : 0))
            {
                // Recorded even for a culled element, so that these lights do not count as new
                // when another leaf holds the surface.
                pSurface->mnDLightBits |= nMask;
                continue;
            }
            // The element tests the lights the surface has not met yet, so
            // they are marked before the surface records them.
            if (nMask && pElement->mbDynLights)
                pElement->mfMarkLights(pSurface, nMask & ~pSurface->mnDLightBits);
            pSurface->mnDLightBits |= nMask;
            // Built after the lights are marked, because the last key field says whether the
            // element has received any.
            fAppendRendItem(fRendItemKey(pEffector->meSort, REND_ITEM_NO_OBJECT, pEffector->mnId,
                                         pSurface->mnFogNum, *pElementMask != 0),
                            pElement);
            // Only surfaces that are really queued have their light styles refreshed.
            if (pSurface->mnNumLightStyles > 0 && gLight)
                gLight->mfUpdateSurfaceLightStyles(pSurface);
        }
        else if (nType == ERE_TriMesh)
        {
            // These elements get no light mask here, so the last key field is 0.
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
