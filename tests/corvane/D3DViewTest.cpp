// The per-view device state: projection, the view's world transform and the
// state slot 78 sets before the first item of a view.
#include <cmath>
#include <cstring>

#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "tests/corvane/CorvaneViewFixture.h"

namespace
{
class CD3DViewTest : public CCorvaneViewTest
{
protected:
    void SetUp() override
    {
        CCorvaneViewTest::SetUp();
        // A view at (1, 2, 3) on the lower half of a 640 x 480 screen.
        SViewRequest View;
        View.mOrigin[0] = 1;
        View.mOrigin[1] = 2;
        View.mOrigin[2] = 3;
        View.mRect[3] = 240;
        View.mfFovY = 60.0f;
        mfOpenView(View);
        mpRenderer->mbFirstViewDone = 0;
    }

    void TearDown() override
    {
        r_SkyFlat.mnValue = 0;
        CCorvaneViewTest::TearDown();
    }

    static std::vector<SStandinEvent> mfEvents(EStandinEvent eKind)
    {
        std::vector<SStandinEvent> Events;
        for (const SStandinEvent& Event : fStandinLog().mEvents)
            if (Event.meKind == eKind)
                Events.push_back(Event);
        return Events;
    }
};

TEST_F(CD3DViewTest, ProjectionAndWorldMatrixFollowTheViewAndItsAxes)
{
    mpRenderer->mfSetupProjection(4.0f, 4096.0f);
    const float* m = gCurView.mProjection;
    EXPECT_NEAR(m[0], 1.0f, 1e-5f);                      // 1 / tan(45)
    EXPECT_NEAR(m[5], 1.0f / std::tan(30.0 * M_PI / 180.0), 1e-5);
    EXPECT_NEAR(m[10], -4100.0f / 4092.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m[11], -1.0f);
    EXPECT_NEAR(m[14], -2.0f * 4096.0f * 4.0f / 4092.0f, 1e-4f);
    EXPECT_EQ(m[1] + m[4] + m[15], 0.0f);
    EXPECT_EQ(std::memcmp(&fStandinLog().mTransforms[D3DTRANSFORMSTATE_PROJECTION], m, 64), 0);

    // A point 10 ahead, 2 to the left and 5 up of the eye lands at device
    // x = -2 (left is -x), y = 5, z = -10 (ahead is -z).
    const float* v = gCurView.mTransform.mModelView;
    const float P[4] = {11, 4, 8, 1};
    float Out[4];
    for (int j = 0; j < 4; ++j)
        Out[j] = P[0] * v[j] + P[1] * v[4 + j] + P[2] * v[8 + j] + P[3] * v[12 + j];
    EXPECT_NEAR(Out[0], -2.0f, 1e-5f);
    EXPECT_NEAR(Out[1], 5.0f, 1e-5f);
    EXPECT_NEAR(Out[2], -10.0f, 1e-5f);
    EXPECT_NEAR(Out[3], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(gCurView.mTransform.mViewOrigin[2], 3.0f);
    EXPECT_FLOAT_EQ(gCurView.mTransform.mAxes[1][1], 1.0f);
    EXPECT_FLOAT_EQ(gViewOrigin[1], 2.0f);
}

// The world's sun direction becomes the light direction the per-vertex
// lighting of the view's world batches reads.
TEST_F(CD3DViewTest, WorldMatrixCarriesTheWorldsDiffuseLightDirection)
{
    float Saved[3];
    std::memcpy(Saved, gDiffuseLightWorld, sizeof Saved);
    const float Sun[3] = {0.0f, 0.6f, 0.8f};
    std::memcpy(gDiffuseLightWorld, Sun, sizeof Sun);
    mpRenderer->mfSetupWorldMatrix();
    std::memcpy(gDiffuseLightWorld, Saved, sizeof Saved);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(gDiffuseLightDir[i], Sun[i]) << i;
        EXPECT_FLOAT_EQ(gCurView.mTransform.mDiffuseLightDir[i], Sun[i]) << i;
    }
}

TEST_F(CD3DViewTest, FirstViewClearsDepthOnceWithTheSkyColourWhenFlat)
{
    r_SkyFlat.mnValue = 1;
    gSkyColor = {1.0f, 0.5f, 0.0f, 1.0f};
    mpRenderer->mfSetupView(1);
    mpRenderer->mfSetupView(1);
    std::vector<SStandinEvent> Clears = mfEvents(SEV_CLEAR);
    ASSERT_EQ(Clears.size(), 1u);
    EXPECT_EQ(Clears[0].mnState, DWORD(D3DCLEAR_ZBUFFER | D3DCLEAR_TARGET));
    EXPECT_EQ(Clears[0].mnValue, 0xFFFF7F00u);
    EXPECT_EQ(mpRenderer->mbFirstViewDone, 1);

    const SStandinLog& Log = fStandinLog();
    EXPECT_EQ(Log.mClipStatus.maxx, 640.0f);
    EXPECT_EQ(Log.mClipStatus.maxy, 240.0f);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CULLMODE], DWORD(D3DCULL_CW));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CLIPPLANEENABLE], 0u);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZBIAS], 0u);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_TRUE));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZWRITEENABLE], 1u);
    EXPECT_EQ(std::memcmp(&Log.mTransforms[D3DTRANSFORMSTATE_VIEW], gCurView.mTransform.mModelView, 64), 0);
    EXPECT_EQ(Log.mViewport.dvMaxZ, 1.0f);
}

// The first view also clears the stencil when overdraw is measured or
// stencil shadows are on (here on a depth format with stencil bits).
TEST_F(CD3DViewTest, FirstViewClearsTheStencilForOverdrawOrShadows)
{
    for (SStandinD3DDevice& Device : fStandinMachine().mAdapters[0].mDevices)
        Device.mZBufferFormats.assign(1, fStandinZFormat(24, 8));
    mpRenderer->mfClose(1);
    mfOpenView(SViewRequest());
    const struct
    {
        int mnOverdraw, mnShadows;
        DWORD mnFlags;
    } Cases[] = {
        {0, 0, D3DCLEAR_ZBUFFER},
        {1, 0, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL},
        {0, 1, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL},
    };
    const int nOverdraw = r_MeasureOverdraw.mnValue, nShadows = d3d_StencilShadows.mnValue;
    for (const auto& Case : Cases)
    {
        r_MeasureOverdraw.mnValue = Case.mnOverdraw;
        d3d_StencilShadows.mnValue = Case.mnShadows;
        mpRenderer->mbFirstViewDone = 0;
        fStandinClearLog();
        mpRenderer->mfSetupView(1);
        std::vector<SStandinEvent> Clears = mfEvents(SEV_CLEAR);
        ASSERT_EQ(Clears.size(), 1u) << Case.mnOverdraw << Case.mnShadows;
        EXPECT_EQ(Clears[0].mnState, Case.mnFlags) << Case.mnOverdraw << Case.mnShadows;
    }
    r_MeasureOverdraw.mnValue = nOverdraw;
    d3d_StencilShadows.mnValue = nShadows;
}

// A view's state does not depend on what the device was left with: its
// depth range is 0 to 1, its depth bias 0, its clip extents its clip
// rectangle wherever the rectangle lies.
TEST_F(CD3DViewTest, ViewStateReplacesWhatTheDeviceWasLeftWith)
{
    IDirect3DDevice7* pDevice = mpRenderer->mDirect3DDevice7;
    D3DVIEWPORT7 Narrow = {0, 0, 640, 480, 0.25f, 0.5f};
    pDevice->SetViewport(&Narrow);
    pDevice->SetRenderState(D3DRENDERSTATE_ZBIAS, 2);
    mpRenderer->mnZBias = 2;
    const int16_t Rect[4] = {10, 20, 300, 200};
    std::memcpy(gCurView.mClipRect, Rect, sizeof Rect);
    mpRenderer->mbFirstViewDone = 1;
    mpRenderer->mfSetupView(1);
    const SStandinLog& Log = fStandinLog();
    EXPECT_EQ(Log.mViewport.dvMinZ, 0.0f);
    EXPECT_EQ(Log.mViewport.dvMaxZ, 1.0f);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZBIAS], 0u);
    EXPECT_EQ(Log.mClipStatus.minx, 10.0f);
    EXPECT_EQ(Log.mClipStatus.miny, 20.0f);
    EXPECT_EQ(Log.mClipStatus.maxx, 310.0f);
    EXPECT_EQ(Log.mClipStatus.maxy, 220.0f);
}

// The first view of a frame sets up the fog; later views keep it.
TEST_F(CD3DViewTest, FirstViewSetsUpTheFog)
{
    mpRenderer->mnFogMode = 1;
    mpRenderer->mfSetupView(1);
    EXPECT_EQ(fStandinLog().mfLastRenderState(D3DRENDERSTATE_FOGENABLE), 1);
    EXPECT_EQ(fStandinLog().mfLastRenderState(D3DRENDERSTATE_FOGTABLEMODE), D3DFOG_LINEAR);
    fStandinClearLog();
    mpRenderer->mfSetupView(1);
    mpRenderer->mnFogMode = 0;
    EXPECT_EQ(fStandinLog().mfLastRenderState(D3DRENDERSTATE_FOGENABLE), -1);
}

TEST_F(CD3DViewTest, MirrorAndPortalViewsReverseCullingAndClipAtThePortalPlane)
{
    mpRenderer->mbFirstViewDone = 1;
    gCurView.mbMirror = 1;
    gCurView.mbPortal = 1;
    gCurView.mClipNormal[0] = 1.0f;   // the plane x = 5 in world space
    gCurView.mfClipDist = 5.0f;
    mpRenderer->mfSetupView(1);
    const SStandinLog& Log = fStandinLog();
    EXPECT_EQ(mfEvents(SEV_CLEAR).size(), 0u);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CULLMODE], DWORD(D3DCULL_CCW));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CLIPPLANEENABLE], 1u);
    std::vector<SStandinEvent> Planes = mfEvents(SEV_CLIPPLANE);
    ASSERT_EQ(Planes.size(), 1u);
    // The world-space plane n.p - d >= 0, whatever the eye (here at x = 1):
    // the device clips in world space, and a plane given in the eye's axes
    // would cut the mirrored room at the wrong place.
    const float Want[4] = {1.0f, 0.0f, 0.0f, -5.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Planes[0].mPlane[i], Want[i]) << i;
    // Then the view matrix of the view, once.
    std::vector<SStandinEvent> Views = mfEvents(SEV_TRANSFORM);
    ASSERT_EQ(Views.size(), 1u);
    EXPECT_EQ(std::memcmp(&Views[0].mMatrix, gCurView.mTransform.mModelView, 64), 0);
    EXPECT_EQ(gbD3DMirrorView, 1);
}

TEST_F(CD3DViewTest, SmoothLightGlowIsAFanFromTheLitCentreToADarkRim)
{
    mpRenderer->mDirect3DDevice7->BeginScene();
    SDynLight Light = {};
    Light.mOrigin[0] = 20.0f;
    Light.mColor[0] = 1.0f;
    Light.mColor[1] = 0.5f;
    Light.mfRadius = 100.0f;
    mpRenderer->mfDrawSmoothDLight(&Light);
    mpRenderer->mDirect3DDevice7->EndScene();
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    const SStandinDraw& Draw = fStandinLog().mDraws[0];
    EXPECT_EQ(Draw.meType, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(Draw.mnFVF, D3DFVF_LVERTEX);
    ASSERT_EQ(Draw.mnVertices, 18u);
    uint32_t nColor;
    std::memcpy(&nColor, &Draw.mfVertex(0)[4], 4);
    EXPECT_EQ(nColor, 0x00FF7F00u);
    EXPECT_FLOAT_EQ(Draw.mfVertex(0)[0], 20.0f - 35.0f);  // towards the eye
    // k = 16 first: angle 2 pi, the point r behind the left axis.
    EXPECT_NEAR(Draw.mfVertex(1)[1], -35.0f, 1e-3f);
    EXPECT_NEAR(Draw.mfVertex(5)[2], -35.0f, 1e-3f);      // k = 12: straight down
    EXPECT_NEAR(Draw.mfVertex(13)[2], 35.0f, 1e-3f);      // k = 4: straight up
    std::memcpy(&nColor, &Draw.mfVertex(9)[4], 4);
    EXPECT_EQ(nColor, 0u);
}
}  // namespace
