/*
 * Builds a corridor of four rooms along x as a small BSP world and runs views through it, keeping
 * what each view queued so that tests can inspect it. mfFrame hands a copy of the view definition
 * to mfRenderFrame, which turns the angles into axes and calls mfRenderView; that queues, sorts
 * and records the items and then passes them on for portals. For a portal, mfRenderWarpZone
 * reflects the saved view and enters mfRenderView again, so views nest. All of them append to the
 * global item list, each working on its own stretch. SetUp has to run before mfBuildCorridor,
 * which needs its wall effector.
 */
#include "tests/scene/ViewTestWorld.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "RenderDll/Common/Models/ModelKinds.h"
#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

namespace
{
// The arrays are made at full size because surfaces, planes and leaf faces are linked by pointer
// and must not move. The three split planes count towards the 64 planes.
constexpr int MAX_TEST_SURFACES = 64;
constexpr int MAX_TEST_PLANES = 64;
constexpr int FACES_PER_ROOM = 16;
constexpr float ROOM = 200.0f;
constexpr float HALF_HEIGHT = 100.0f;

const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const float kZero[3] = {0, 0, 0};

// Rows (f.x, l.x, u.x, 0), (f.y, l.y, u.y, 0), (f.z, l.z, u.z, 0),
// (-f.o, -l.o, -u.o, 1): world points into the view's axes.
void fViewMatrix(const SRenderView& View, float* pOut)
{
    const float* pAxes[3] = {View.mForward, View.mLeft, View.mUp};
    std::memset(pOut, 0, 16 * sizeof(float));
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            pOut[4 * r + c] = pAxes[c][r];
        // The last row moves the eye to the origin. With the eye at (100, 0, 0) looking along +x,
        // pOut[0] is 1 and pOut[12] is -100, so world x = 150 comes out 50 ahead.
        pOut[12 + c] = -(pAxes[c][0] * View.mOrigin[0] + pAxes[c][1] * View.mOrigin[1] +
                         pAxes[c][2] * View.mOrigin[2]);
    }
    pOut[15] = 1.0f;
}

void fSetBounds(float* pMins, float* pMaxs, float fX0, float fX1)
{
    pMins[0] = fX0;
    pMaxs[0] = fX1;
    pMins[1] = pMins[2] = -HALF_HEIGHT;
    pMaxs[1] = pMaxs[2] = HALF_HEIGHT;
}
}  // namespace

SViewDef fViewAt(float fX, float fY, float fZ, float fYaw, float fPitch, float fFov)
{
    SViewDef View = {};
    View.mnWidth = 640;
    View.mnHeight = 480;
    View.mfFovX = fFov;
    View.mfFovY = fFov;
    View.mOrigin[0] = fX;
    View.mOrigin[1] = fY;
    View.mOrigin[2] = fZ;
    View.mAngles[0] = fPitch;
    View.mAngles[1] = fYaw;
    return View;
}

void CViewRenderer::mfRenderFrame(SViewDef* pView)
{
    gViewDef = *pView;
    mfResetFrameCounters();
    SRenderView View = {};
    float Right[3];
    AnglesToAxes(gViewDef.mAngles, View.mForward, Right, View.mUp);
    for (int k = 0; k < 3; ++k)
    {
        View.mOrigin[k] = gViewDef.mOrigin[k];
        View.mVisOrigin[k] = gViewDef.mOrigin[k];
        // AnglesToAxes gives the right-hand axis while the view keeps the left one, hence the
        // sign.
        View.mLeft[k] = -Right[k];
    }
    View.mViewport[2] = int16_t(gViewDef.mnWidth);
    View.mViewport[3] = int16_t(gViewDef.mnHeight);
    mfRenderView(View);
    mfCalcViewLightLevel();
    // The frame works on gViewDef, so the flags and the visibility frame are copied back to the
    // caller's definition at the end.
    pView->mnFlags = gViewDef.mnFlags;
    pView->mnVisFrame = gVisFrame;
}

void CViewRenderer::mfRenderView(const SRenderView& View)
{
    gCurView = View;
    // Nested views replace gCurView but leave gMainView alone, so it keeps the frame's outermost
    // view.
    if (!View.mbPortal)
        gMainView = View;
    ++gNumViews;
    // A new number for each view lets a surface that the outer view already took be taken again by
    // a nested one.
    ++gSurfVisFrame;
    fViewMatrix(gCurView, gCurView.mTransform.mModelView);
    // The view matrix must be in place first, since the object transform is built on it. With an
    // identity object at the origin the result is the plain world transform, which is then stored
    // as the view's own.
    RotateForObject(kZero, kIdentity);
    gCurView.mTransform = gCurTransform;
    mfSetupFrustum();
    // Items of outer views stay in front of this index. Only the stretch from here on is sorted,
    // recorded and searched for portals.
    const int nFirst = gNumRendItems;
    mfOccludeScene();
    const int nCount = gNumRendItems - nFirst;
    SortRendItems(&gRendItems[nFirst], nCount, sizeof(SRendItem));
    // The items are copied before the portals are followed, so the outer view always comes before
    // its nested ones and mViews[0] is the main view.
    mViews.push_back({mnPortalLevel, gCurView,
                      std::vector<SRendItem>(gRendItems + nFirst, gRendItems + nFirst + nCount)});
    mfRenderPortals(&gRendItems[nFirst], nCount);
}

int CViewRenderer::mfRenderWarpZone(SPortal* pPortal, SRenderView* pSaved)
{
    CTestRenderer::mfRenderWarpZone(pPortal, pSaved);
    // The portal is kept by value. mfFrame does not clear this list, so a test that counts portals
    // over several frames has to empty it itself.
    mPortals.push_back(*pPortal);
    SOrientation Surface;
    SOrientation Camera;
    float VisOrigin[3];
    int bMirror = 0;
    // The first surface stands for the whole portal, as the surfaces grouped in it share a plane.
    mfGetPortalOrientation(pPortal->mpSurfaces[0]->mpElement, pPortal->mnObject, &Surface, &Camera,
                           VisOrigin, &bMirror);
    SRenderView View = *pSaved;
    // Positions are carried over relative to the two origins, directions by the axes alone. For a
    // mirror at x = 390, an eye at x = 100 lands at 2 * 390 - 100 = 680.
    MirrorPoint(pSaved->mOrigin, &Surface, &Camera, View.mOrigin);
    MirrorVector(pSaved->mForward, &Surface, &Camera, View.mForward);
    MirrorVector(pSaved->mLeft, &Surface, &Camera, View.mLeft);
    MirrorVector(pSaved->mUp, &Surface, &Camera, View.mUp);
    std::memcpy(View.mVisOrigin, VisOrigin, sizeof(VisOrigin));
    std::memcpy(View.mClipNormal, Camera.mAxes[0], sizeof(View.mClipNormal));
    // The distance is the normal times a point on the plane, so a point p lies on the clip plane
    // when its dot product with mClipNormal equals mfClipDist.
    View.mfClipDist = Camera.mAxes[0][0] * Camera.mOrigin[0] + Camera.mAxes[0][1] * Camera.mOrigin[1] +
                      Camera.mAxes[0][2] * Camera.mOrigin[2];
    View.mbPortal = 1;
    View.mbMirror = bMirror;
    // Portals can nest, so the outer one is put back once the inner view is done.
    SPortal* pOuter = mpCurPortal;
    mpCurPortal = pPortal;
    mfRenderView(View);
    mpCurPortal = pOuter;
    return 1;
}

void CViewTest::SetUp()
{
    CHostTest::SetUp();
    gSwapRB = 0;
    gTime = 0.0f;
    gFrameCounter = 1;
    mpRenderer = new CViewRenderer;
    gRenderer = mpRenderer;
    mpRenderer->mLightScale = 1.0f;
    mpRenderer->mnLightScale255 = 255;
    ASSERT_EQ(RB_InitBuffers(2048, 4096), 1);
    gEffectors.mnMax = MAX_COPY_EFFECTORS;
    gEffectors.mnUse = 0;
    gEffectors.Realloc();
    // The whole table counts as in use and is zeroed after the allocation, so a free slot reads as
    // null. mfEffector below depends on this.
    gEffectors.mnUse = MAX_COPY_EFFECTORS;
    std::memset(gEffectors.mpData, 0, sizeof(SEffector*) * MAX_COPY_EFFECTORS);
    gNumEffectors = 0;
    gNumRendItems = 0;
    gNumClientPolys = 0;
    gViewDef = SViewDef{};
    mpWallEffector = mfEffector(ESORT_Opaque);
}

void CViewTest::TearDown()
{
    // A test that never built the corridor has no world to destroy.
    if (mpWorld)
        mpWorld->mfDestroy(1);
    mpWorld = nullptr;
    gNumRendItems = 0;
    gNumClientPolys = 0;
    gNumViewLights = 0;
    gRBNumObjects = 0;
    gNumHostObjects = 0;
    gViewDef = SViewDef{};
    gRBCurEffector = nullptr;
    gRBLayerArray = nullptr;
    CEffector::mfShutdown();
    RB_FreeBuffers();
    mpRenderer->mfDestroy(1);
    CHostTest::TearDown();
}

// Lays out rooms 200 units long from x = 0 to 800. The root splits at 400, node 1 at 200 and node
// 2 at 600, and leaf i is room i and also cluster i.
void CViewTest::mfBuildCorridor()
{
    mpWorld = static_cast<CModelBsp*>(fNewModelForName("corridor.zlv"));
    ASSERT_NE(mpWorld, nullptr);
    CModelBsp& W = *mpWorld;
    gWorldModel = mpWorld;
    W.mPlanes = TArray<SPlane>(MAX_TEST_PLANES);
    std::memset(W.mPlanes.mpData, 0, MAX_TEST_PLANES * sizeof(SPlane));
    W.mnNumPlanes = 3;
    const float kSplits[3] = {400.0f, 200.0f, 600.0f};
    for (int i = 0; i < 3; ++i)
    {
        W.mPlanes.mpData[i].mNormal.mfSet(1, 0, 0);
        W.mPlanes.mpData[i].mfDist = kSplits[i];
        W.mPlanes.mpData[i].mnType = PLANE_X;
    }
    W.mNodes = TArray<SWorldNode>(3);
    std::memset(W.mNodes.mpData, 0, 3 * sizeof(SWorldNode));
    W.mnNumNodes = 3;
    W.mLeafs = TArray<SWorldLeaf>(VIEW_TEST_ROOMS);
    std::memset(W.mLeafs.mpData, 0, VIEW_TEST_ROOMS * sizeof(SWorldLeaf));
    W.mnNumLeafs = VIEW_TEST_ROOMS;
    W.mSurfaces = TArray<SWorldSurface>(MAX_TEST_SURFACES);
    std::memset(W.mSurfaces.mpData, 0, MAX_TEST_SURFACES * sizeof(SWorldSurface));
    W.mLeafFaces = TArray<SWorldSurface*>(VIEW_TEST_ROOMS * FACES_PER_ROOM);
    std::memset(W.mLeafFaces.mpData, 0, VIEW_TEST_ROOMS * FACES_PER_ROOM * sizeof(SWorldSurface*));

    SWorldNode* pNodes = W.mNodes.mpData;
    SWorldLeaf* pLeafs = W.mLeafs.mpData;
    for (int i = 0; i < 3; ++i)
    {
        // Nodes and leaves hang on the same child pointers; the marker tells them apart, since a
        // leaf's contents stay zero.
        pNodes[i].mnContents = WORLD_NODE_MARKER;
        pNodes[i].mpPlane = &W.mPlanes.mpData[i];
    }
    fSetBounds(pNodes[0].mMins, pNodes[0].mMaxs, 0.0f, 4 * ROOM);
    fSetBounds(pNodes[1].mMins, pNodes[1].mMaxs, 0.0f, 2 * ROOM);
    fSetBounds(pNodes[2].mMins, pNodes[2].mMaxs, 2 * ROOM, 4 * ROOM);
    // Child 0 is the side in front of the plane, here the larger x: node 2 covers 400 to 800.
    pNodes[0].mpChildren[0] = &pNodes[2];
    pNodes[0].mpChildren[1] = &pNodes[1];
    pNodes[1].mpParent = pNodes[2].mpParent = &pNodes[0];
    const int kParent[VIEW_TEST_ROOMS] = {1, 1, 2, 2};
    for (int i = 0; i < VIEW_TEST_ROOMS; ++i)
    {
        SWorldLeaf& Leaf = pLeafs[i];
        fSetBounds(Leaf.mMins, Leaf.mMaxs, i * ROOM, (i + 1) * ROOM);
        Leaf.mnCluster = i;
        Leaf.mpParent = &pNodes[kParent[i]];
        Leaf.mpFirstLeafFace = &W.mLeafFaces.mpData[i * FACES_PER_ROOM];
        // Front child: the room with the larger x.
        pNodes[kParent[i]].mpChildren[(i & 1) ? 0 : 1] = reinterpret_cast<SWorldNode*>(&Leaf);
    }

    // Rows of one byte: cluster i sees i - 1, i, i + 1.
    const int nClusters = VIEW_TEST_ROOMS;
    // The block starts with the cluster count, followed by two 32-bit offsets for each cluster, 4
    // + 4 * 8 = 36 bytes in all. The rows are appended behind that, the first at offset 36.
    std::vector<uint8_t> Block(4 + nClusters * 8);
    std::memcpy(Block.data(), &nClusters, 4);
    for (int c = 0; c < nClusters; ++c)
    {
        // The shift right drops the neighbour before cluster 0 and the mask the one after cluster
        // 3: c = 0 gives 3 (clusters 0 and 1), c = 3 gives 28 & 15 = 12 (clusters 2 and 3).
        const uint8_t nRow = uint8_t((0x7u << c) >> 1) & 0xF;
        for (int nSet = 0; nSet < 2; ++nSet)
        {
            // The offset is the size before the row is appended. It is written by index because
            // push_back may move the block.
            const int32_t nOffset = int32_t(Block.size());
            std::memcpy(&Block[4 + c * 8 + nSet * 4], &nOffset, 4);
            Block.push_back(nRow);
        }
    }
    W.mpVisData = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(int(Block.size()), "malloc"));
    std::memcpy(W.mpVisData, Block.data(), Block.size());
    // The header is a view of the same bytes, not an allocation of its own.
    W.mpVisHeader = reinterpret_cast<SWorldVisHeader*>(W.mpVisData);
    W.mnNumClusters = nClusters;

    // The walls stand at x = 190, 390, 590 and 790, ten units before the end of their rooms. As
    // they are added first, surface i is the wall of room i.
    for (int i = 0; i < VIEW_TEST_ROOMS; ++i)
        mfAddSurface(i, mfWall(i * ROOM + 190.0f), mpWallEffector);
}

SEffector* CViewTest::mfEffector(int nSort, int nCull)
{
    SEffector* pEffector = CEffector::mfAlloc(EFK_System, -1);
    pEffector->meSort = eSort(nSort);
    pEffector->mnCull = nCull;
    pEffector->mLayers[0].mnInUse = 1;
    pEffector->mnNumLayers = 1;
    return pEffector;
}

// Appends the element to the room's leaf and returns the surface's number. A room has 16 face
// slots, directly followed by those of the next room.
int CViewTest::mfAddSurface(int nRoom, CRendElement* pElement, SEffector* pEffector)
{
    CModelBsp& W = *mpWorld;
    const int n = mnNumSurfaces++;
    SWorldSurface& Surface = W.mSurfaces.mpData[n];
    W.mnNumSurfaces = mnNumSurfaces;
    Surface.mpElement = pElement;
    Surface.mpEffector = pEffector;
    Surface.mnLightmap = -2;
    Surface.mnDLightFrame = -1;
    if (pElement->mnType == ERE_Poly)
    {
        CREPoly* pPoly = static_cast<CREPoly*>(pElement);
        pPoly->mpSurface = &Surface;
        // Each polygon gets a plane entry of its own, even when it is coplanar with another.
        // Surfaces meant to form one portal must be given the same mpPlane afterwards.
        SPlane& Plane = W.mPlanes.mpData[W.mnNumPlanes++];
        Plane = pPoly->mPlane;
        Surface.mpPlane = &Plane;
    }
    SWorldLeaf& Leaf = W.mLeafs.mpData[nRoom];
    Leaf.mpFirstLeafFace[Leaf.mnNumLeafFaces++] = &Surface;
    return n;
}

CREPoly* CViewTest::mfWall(float fX, float fHalf)
{
    CREPoly* pPoly = new CREPoly;
    // The wall faces back along -x, towards an eye at a smaller x. For fX = 190 the distance is
    // -190, as (-1, 0, 0) times any point of the wall gives -190.
    pPoly->mPlane.mNormal.mfSet(-1, 0, 0);
    pPoly->mPlane.mfDist = -fX;
    pPoly->mPlane.mnType = PLANE_ANY;
    pPoly->mnNumVerts = 4;
    pPoly->mnNumIndices = 6;
    pPoly->mpVerts = new SWorldVertex[4]();
    pPoly->mpIndices = new int32_t[6]{0, 1, 2, 0, 2, 3};
    const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        pPoly->mpVerts[i].mXYZ[0] = fX;
        pPoly->mpVerts[i].mXYZ[1] = kCorners[i][0] * fHalf;
        pPoly->mpVerts[i].mXYZ[2] = kCorners[i][1] * fHalf;
    }
    return pPoly;
}

CRETriMesh* CViewTest::mfMesh(const float* pCentre, float fHalf)
{
    CRETriMesh* pMesh = new CRETriMesh;
    for (int k = 0; k < 3; ++k)
    {
        pMesh->mCenter[k] = pCentre[k];
        pMesh->mMins[k] = pCentre[k] - fHalf;
        pMesh->mMaxs[k] = pCentre[k] + fHalf;
    }
    // The factor is the square root of 3: the sphere reaches the corners of the cube, so a half
    // size of 10 gives a radius of about 17.32.
    pMesh->mfRadius = fHalf * 1.7320508f;
    return pMesh;
}

// Turns items into surface numbers. Items of other elements drop out, and a surface queued twice
// appears twice. Sorting makes the result independent of the draw order.
std::vector<int> CViewTest::mfSurfaces(const std::vector<SRendItem>& Items) const
{
    std::vector<int> Out;
    for (const SRendItem& Item : Items)
        for (int i = 0; i < mnNumSurfaces; ++i)
            if (mpWorld->mSurfaces.mpData[i].mpElement == Item.mpElement)
                Out.push_back(i);
    std::sort(Out.begin(), Out.end());
    return Out;
}

std::vector<int> CViewTest::mfFrame(const SViewDef& View)
{
    // mfRenderFrame writes into the definition it is given, so the caller's constant one is
    // copied.
    SViewDef Copy = View;
    mpRenderer->mViews.clear();
    ++gFrameCounter;
    mpRenderer->mfRenderFrame(&Copy);
    if (mpRenderer->mViews.empty())
        return {};
    return mfSurfaces(mpRenderer->mViews[0].mItems);
}

// ADD_FAILURE does not end the test, so all fatal reports are listed and not just the first.
void CViewTest::mfExpectNoFatal()
{
    for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
        ADD_FAILURE() << "fatal report: " << Text.c_str();
}
