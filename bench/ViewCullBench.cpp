// One view's cull and mark over the large level: leaf marks rebuilt from
// the eye's cluster, the tree walked with frustum clipping and four dynamic
// lights split down it, surfaces culled and queued. Its floor: the same math
// as one straight loop over plain arrays: the frustum from the view's angles
// and field of view, every leaf whose cluster the eye's row shows marked
// with the nodes above it, each marked node tested against the frustum and
// the four lights split by its plane, each marked leaf tested against the
// frustum, each of its surfaces met
// once, tested against the eye (the side of its plane) and the four lights,
// and queued. For information also against queueing the same
// render items straight away. The counters give the items per frame and the
// time per submitted surface.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "bench/BenchHost.h"
#include "bench/BenchWorld.h"
#include "tests/support/TestRenderer.h"

namespace
{
const float kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const float kZero[3] = {0, 0, 0};

// The host's view from room 0's centre along +x, with lights in the first
// rooms; the leaf marks are rebuilt every frame.
void fSetView(const SLargeLevel& Level, SViewDef& View, SDynLight* pLights, int nLights)
{
    View = SViewDef{};
    View.mnWidth = 640;
    View.mnHeight = 480;
    View.mfFovX = View.mfFovY = 90.0f;
    for (int k = 0; k < 3; ++k)
        View.mOrigin[k] = Level.mRooms[0].mCenter[k];
    View.mnFlags = VDF_FORCELEAFMARKS;
    for (int i = 0; i < nLights; ++i)
    {
        pLights[i] = SDynLight{};
        for (int k = 0; k < 3; ++k)
            pLights[i].mOrigin[k] = Level.mRooms[i % Level.mRooms.size()].mCenter[k];
        pLights[i].mfRadius = 200.0f;
        pLights[i].mColor[0] = 1.0f;
    }
    View.mnNumLights = nLights;
    View.mpLights = pLights;
}

// What a backend's view rendering does up to the sort.
int fCullAndMark(CRender3D* pRenderer, const SViewDef& View)
{
    gViewDef = View;
    pRenderer->mfResetFrameCounters();
    gCurView = SRenderView{};
    float Right[3];
    AnglesToAxes(View.mAngles, gCurView.mForward, Right, gCurView.mUp);
    for (int k = 0; k < 3; ++k)
    {
        gCurView.mOrigin[k] = gCurView.mVisOrigin[k] = View.mOrigin[k];
        gCurView.mLeft[k] = -Right[k];
    }
    ++gSurfVisFrame;
    ++gFrameCounter;
    RotateForObject(kZero, kIdentity);
    pRenderer->mfSetupFrustum();
    pRenderer->mfOccludeScene();
    return gNumRendItems;
}

// The loaded level and the view of both benchmarks.
struct SViewScene
{
    CBenchWorld mWorld;
    SViewDef mView;
    SDynLight mLights[4];

    bool mfLoad(benchmark::State& State)
    {
        if (!gRenderer->mfLoadModel(kBenchLevel, 1) || !gWorldModel)
        {
            State.SkipWithError("the level did not load");
            return false;
        }
        fSetView(mWorld.mLevel, mView, mLights, 4);
        return true;
    }
};

void fViewCull(benchmark::State& State)
{
    SViewScene Scene;
    if (!Scene.mfLoad(State))
        return;
    int nItems = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(nItems = fCullAndMark(gRenderer, Scene.mView));
    State.counters["items"] = nItems;
    State.counters["per surface"] = benchmark::Counter(double(nItems) * double(State.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    gNumRendItems = 0;
}

void fQueueItems(benchmark::State& State)
{
    SViewScene Scene;
    if (!Scene.mfLoad(State))
        return;
    const int nItems = fCullAndMark(gRenderer, Scene.mView);
    for (auto _ : State)
    {
        gNumRendItems = 0;
        for (int i = 0; i < nItems; ++i)
            fAppendRendItem(gRendItems[i].mnSortKey, gRendItems[i].mpElement);
        benchmark::DoNotOptimize(gNumRendItems);
    }
    gNumRendItems = 0;
}

// The leaves of the level, the clusters the eye sees and the surfaces, in
// plain arrays.
struct SCullArrays
{
    std::vector<int> mLeafClusters;      // every leaf's cluster, -1 none
    std::vector<int> mLeafParents;       // every leaf's node, -1 none
    std::vector<int> mNodeParents;       // every node's parent, -1 at the root
    std::vector<float> mNodeBoxes;       // mins, maxs
    std::vector<float> mNodePlanes;      // normal, distance
    std::vector<int> mNodeStamps;
    std::vector<int> mMarkedNodes;       // nodes marked by the last run
    std::vector<uint8_t> mVisibleRow;    // a bit per cluster
    std::vector<int> mMarked;            // leaves marked by the last run
    std::vector<float> mLeafBoxes;       // mins, maxs
    std::vector<int> mLeafFirst;         // first of the leaf's entries in mLeafFaces, then the end
    std::vector<int> mLeafFaces;         // surface numbers
    std::vector<float> mFacePlanes;      // normal, distance
    std::vector<CRendElement*> mElements;
    std::vector<uint32_t> mKeys;
    std::vector<int> mStamps;
};

SCullArrays fCullArrays()
{
    SCullArrays A;
    const CModelBsp& World = *gWorldModel;
    const int nSurfaces = World.mSurfaces.mnUse;
    for (int i = 0; i < nSurfaces; ++i)
    {
        const SWorldSurface& Surface = World.mSurfaces.mpData[i];
        float Plane[4] = {0, 0, 1, 0};
        if (Surface.mpPlane)
        {
            Plane[0] = Surface.mpPlane->mNormal.x, Plane[1] = Surface.mpPlane->mNormal.y;
            Plane[2] = Surface.mpPlane->mNormal.z, Plane[3] = Surface.mpPlane->mfDist;
        }
        for (float f : Plane)
            A.mFacePlanes.push_back(f);
        A.mElements.push_back(Surface.mpElement);
        A.mKeys.push_back(Surface.mpEffector ? fRendItemKey(Surface.mpEffector->meSort, REND_ITEM_NO_OBJECT,
                                                            Surface.mpEffector->mnId, Surface.mnFogNum, 0)
                                             : 0);
    }
    A.mStamps.assign(nSurfaces, 0);
    const auto fNodeNumber = [&World](const SWorldNode* pNode) {
        return pNode ? static_cast<int>(pNode - World.mNodes.mpData) : -1;
    };
    for (int n = 0; n < World.mnNumNodes; ++n)
    {
        const SWorldNode& Node = World.mNodes.mpData[n];
        A.mNodeParents.push_back(fNodeNumber(Node.mpParent));
        for (int k = 0; k < 3; ++k)
            A.mNodeBoxes.push_back(Node.mMins[k]);
        for (int k = 0; k < 3; ++k)
            A.mNodeBoxes.push_back(Node.mMaxs[k]);
        const SPlane& Plane = *Node.mpPlane;
        for (float f : {Plane.mNormal.x, Plane.mNormal.y, Plane.mNormal.z, Plane.mfDist})
            A.mNodePlanes.push_back(f);
    }
    A.mNodeStamps.assign(World.mnNumNodes, 0);
    for (int l = 0; l < World.mLeafs.mnUse; ++l)
    {
        const SWorldLeaf& Leaf = World.mLeafs.mpData[l];
        A.mLeafClusters.push_back(Leaf.mnCluster);
        A.mLeafParents.push_back(fNodeNumber(Leaf.mpParent));
        if (Leaf.mnCluster >= 0 && Leaf.mnVisFrame == gVisFrame)
        {
            const size_t nByte = static_cast<size_t>(Leaf.mnCluster) >> 3;
            if (A.mVisibleRow.size() <= nByte)
                A.mVisibleRow.resize(nByte + 1);
            A.mVisibleRow[nByte] |= static_cast<uint8_t>(1 << (Leaf.mnCluster & 7));
        }
        A.mLeafFirst.push_back(static_cast<int>(A.mLeafFaces.size()));
        for (int k = 0; k < 3; ++k)
            A.mLeafBoxes.push_back(Leaf.mMins[k]);
        for (int k = 0; k < 3; ++k)
            A.mLeafBoxes.push_back(Leaf.mMaxs[k]);
        for (int f = 0; f < Leaf.mnNumLeafFaces; ++f)
            if (Leaf.mpFirstLeafFace[f])
                A.mLeafFaces.push_back(static_cast<int>(Leaf.mpFirstLeafFace[f] - World.mSurfaces.mpData));
    }
    A.mLeafFirst.push_back(static_cast<int>(A.mLeafFaces.size()));
    return A;
}

// The view's frustum as the floor makes it: axes from the angles, then each
// side plane the forward axis turned about the up or right axis (Rodrigues),
// through the eye.
void fFloorFrustum(const SViewDef& View, SPlane* pPlanes)
{
    const float kRad = 3.14159265f / 180.0f;
    const float sy = std::sin(View.mAngles[1] * kRad), cy = std::cos(View.mAngles[1] * kRad);
    const float sp = std::sin(View.mAngles[0] * kRad), cp = std::cos(View.mAngles[0] * kRad);
    const float sr = std::sin(View.mAngles[2] * kRad), cr = std::cos(View.mAngles[2] * kRad);
    const float F[3] = {cp * cy, cp * sy, -sp};
    const float R[3] = {-sr * sp * cy + cr * sy, -sr * sp * sy - cr * cy, -sr * cp};
    const float U[3] = {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp};
    const float fA = float(int(180.0f - View.mfFovX) / 2), fB = float(int(180.0f - View.mfFovY) / 2);
    const float* pAxes[4] = {U, U, R, R};
    const float fAngles[4] = {fA, -fA, fB, -fB};
    for (int p = 0; p < 4; ++p)
    {
        const float* k = pAxes[p];
        const float s = std::sin(fAngles[p] * kRad), c = std::cos(fAngles[p] * kRad);
        const float kDotF = k[0] * F[0] + k[1] * F[1] + k[2] * F[2];
        const float Cross[3] = {k[1] * F[2] - k[2] * F[1], k[2] * F[0] - k[0] * F[2], k[0] * F[1] - k[1] * F[0]};
        float n[3];
        for (int j = 0; j < 3; ++j)
            n[j] = F[j] * c + Cross[j] * s + k[j] * kDotF * (1.0f - c);
        pPlanes[p].mNormal = SVec3{n[0], n[1], n[2]};
        pPlanes[p].mfDist = n[0] * View.mOrigin[0] + n[1] * View.mOrigin[1] + n[2] * View.mOrigin[2];
    }
}

// A box against a plane: its corner farthest along the normal behind it.
inline bool fBoxBehind(const float* B, const SPlane& P)
{
    const float x = P.mNormal.x >= 0 ? B[3] : B[0], y = P.mNormal.y >= 0 ? B[4] : B[1],
                z = P.mNormal.z >= 0 ? B[5] : B[2];
    return x * P.mNormal.x + y * P.mNormal.y + z * P.mNormal.z < P.mfDist;
}

void fCullLoopFloor(benchmark::State& State)
{
    SViewScene Scene;
    if (!Scene.mfLoad(State))
        return;
    fCullAndMark(gRenderer, Scene.mView);
    SCullArrays A = fCullArrays();
    SPlane Frustum[4] = {};
    const SPlane* pFrustum = Frustum;
    const SDynLight* pLights = Scene.mLights;
    const float* pEye = Scene.mView.mOrigin;
    int nStamp = 0;
    for (auto _ : State)
    {
        ++nStamp;
        gNumRendItems = 0;
        fFloorFrustum(Scene.mView, Frustum);
        A.mMarked.clear();
        A.mMarkedNodes.clear();
        const int nLeafs = static_cast<int>(A.mLeafClusters.size());
        const int nRowBytes = static_cast<int>(A.mVisibleRow.size());
        for (int l = 0; l < nLeafs; ++l)
        {
            const int c = A.mLeafClusters[l];
            if (c >= 0 && (c >> 3) < nRowBytes && (A.mVisibleRow[c >> 3] & (1 << (c & 7))))
            {
                A.mMarked.push_back(l);
                for (int n = A.mLeafParents[l]; n >= 0 && A.mNodeStamps[n] != nStamp; n = A.mNodeParents[n])
                {
                    A.mNodeStamps[n] = nStamp;
                    A.mMarkedNodes.push_back(n);
                }
            }
        }
        uint32_t nSplit = 0;
        for (const int n : A.mMarkedNodes)
        {
            const float* pBox = &A.mNodeBoxes[n * 6];
            if (fBoxBehind(pBox, pFrustum[0]) || fBoxBehind(pBox, pFrustum[1]) || fBoxBehind(pBox, pFrustum[2]) ||
                fBoxBehind(pBox, pFrustum[3]))
                continue;
            const float* pPlane = &A.mNodePlanes[n * 4];
            for (int i = 0; i < 4; ++i)
            {
                const float d = pLights[i].mOrigin[0] * pPlane[0] + pLights[i].mOrigin[1] * pPlane[1] +
                                pLights[i].mOrigin[2] * pPlane[2] - pPlane[3];
                nSplit += (d > -pLights[i].mfRadius) + (d < pLights[i].mfRadius);
            }
        }
        benchmark::DoNotOptimize(nSplit);
        for (const int l : A.mMarked)
        {
            const float* pBox = &A.mLeafBoxes[l * 6];
            if (fBoxBehind(pBox, pFrustum[0]) || fBoxBehind(pBox, pFrustum[1]) || fBoxBehind(pBox, pFrustum[2]) ||
                fBoxBehind(pBox, pFrustum[3]))
                continue;
            for (int f = A.mLeafFirst[l]; f < A.mLeafFirst[l + 1]; ++f)
            {
                const int s = A.mLeafFaces[f];
                if (A.mStamps[s] == nStamp || !A.mElements[s])
                    continue;
                A.mStamps[s] = nStamp;
                const float* n = &A.mFacePlanes[s * 4];
                if (pEye[0] * n[0] + pEye[1] * n[1] + pEye[2] * n[2] < n[3] - 0.01f)
                    continue;
                uint32_t nLit = 0;
                for (int i = 0; i < 4; ++i)
                {
                    const float d = pLights[i].mOrigin[0] * n[0] + pLights[i].mOrigin[1] * n[1] +
                                    pLights[i].mOrigin[2] * n[2] - n[3];
                    nLit |= (d > -pLights[i].mfRadius && d < pLights[i].mfRadius) ? 1u << i : 0u;
                }
                fAppendRendItem(A.mKeys[s] | (nLit != 0), A.mElements[s]);
            }
        }
        benchmark::DoNotOptimize(gNumRendItems);
    }
    State.counters["items"] = gNumRendItems;
    gNumRendItems = 0;
}

const bool gRegistered = [] {
    benchmark::RegisterBenchmark("queue a view's items, 8x6 rooms [floor]", fQueueItems);
    benchmark::RegisterBenchmark("straight loop cull, 8x6 rooms [floor]", fCullLoopFloor);
    benchmark::RegisterBenchmark("view cull and mark, 8x6 rooms", fViewCull);
    fBenchRatio("view cull and mark, 8x6 rooms", "straight loop cull, 8x6 rooms [floor]", 2.0);
    fBenchRatio("view cull and mark, 8x6 rooms", "queue a view's items, 8x6 rooms [floor]");
    return true;
}();
}  // namespace
