// A corridor of four rooms held in memory as world records, and a test
// backend whose slot 19 runs a view as the backends do, keeping the render
// items each view (main and nested) submitted.
//
// Room i spans x 200i .. 200i + 200, y and z -100 .. 100, and is leaf i,
// cluster i. Cluster i sees the clusters next to it and itself. Each room
// holds one wall polygon across the corridor at x = 200i + 190 (not culled
// by facing). The tree: node 0 splits at x = 400, node 1 at x = 200 (rooms
// 0 and 1), node 2 at x = 600 (rooms 2 and 3).
#pragma once

#include <vector>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"

constexpr int VIEW_TEST_ROOMS = 4;

// The items one view submitted, with its portal level.
struct SViewItems
{
    int mnLevel;
    SRenderView mView;
    std::vector<SRendItem> mItems;
};

class CViewRenderer : public CTestRenderer
{
public:
    CRender3D* mfDestroy(unsigned int nFlags) override { return fRendererDestroy(this, nFlags); }
    // The front end's frame as a backend runs it; items are kept, not drawn.
    void mfRenderFrame(SViewDef* pView) override;
    // A nested view from the portal's orientation, rendered like the main one.
    int mfRenderWarpZone(SPortal* pPortal, SRenderView* pSaved) override;

    void mfRenderView(const SRenderView& View);

    std::vector<SViewItems> mViews;
    std::vector<SPortal> mPortals;  // what slot 80 was given
};

// The view record of the host at an eye with angles (pitch, yaw, roll).
SViewDef fViewAt(float fX, float fY, float fZ, float fYaw, float fPitch = 0.0f,
                 float fFov = 90.0f);

class CViewTest : public CHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the corridor as gWorldModel.
    void mfBuildCorridor();
    // An effector of the sort class and cull mode (registered).
    SEffector* mfEffector(int nSort, int nCull = ECULL_None);
    // Adds a surface to room nRoom with that element; the surface's index.
    int mfAddSurface(int nRoom, CRendElement* pElement, SEffector* pEffector);
    // A wall polygon across the corridor at x with its normal along -x.
    CREPoly* mfWall(float fX, float fHalf = 50.0f);
    // A triangle mesh: a box of half size fHalf about the centre.
    CRETriMesh* mfMesh(const float* pCentre, float fHalf);

    // The surface indices an item list holds, in ascending order.
    std::vector<int> mfSurfaces(const std::vector<SRendItem>& Items) const;
    // Renders a frame through slot 19 and gives the main view's surfaces.
    std::vector<int> mfFrame(const SViewDef& View);
    // No fatal report so far.
    void mfExpectNoFatal();

    CViewRenderer* mpRenderer = nullptr;
    CModelBsp* mpWorld = nullptr;
    std::vector<SWorldSurface*> mSurfaceList;
    SEffector* mpWallEffector = nullptr;
    int mnNumSurfaces = 0;
};
