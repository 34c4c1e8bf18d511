// Whole frames of a one-room level as the host draws them: slot 15, slot 19
// with a view of the room, 2D, slot 16; the draw calls, states and
// transforms the stand-in device records.
#include <cmath>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "StandinFaults.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOneRoom.h"
#include "tests/corvane/CorvaneOpenFixture.h"

namespace
{
// The one-room level; its floor, ceiling and walls each have their own
// effector.
class CD3DFrameRenderTest : public CCorvaneOpenTest
{
protected:
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        ASSERT_TRUE(fWriteRoomLevel(mFolder, "room.zlv", SRoomLevelSpec(), mCentre));
        ASSERT_EQ(mfOpenDriver(), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
        mfConsole().mfClear();
    }

    void TearDown() override
    {
        for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
            ADD_FAILURE() << "fatal report: " << Text.c_str();
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        CCorvaneOpenTest::TearDown();
    }

    // A view of the whole screen from the room's centre at the angles.
    SViewDef mfView(float fPitch, float fYaw) const { return fRoomView(mCentre, fPitch, fYaw); }

    // Objects for render items: at the origin with unit axes, the second a
    // view model.
    void mfMakeItemObjects()
    {
        for (CCObject& Object : mObjects)
        {
            std::memset(static_cast<void*>(&Object), 0, sizeof(Object));
            for (int i = 0; i < 3; ++i)
                Object.mAxes[i][i] = 1.0f;
        }
        mObjects[1].mnFlags = COF_VIEWMODEL;
    }

    // Frame through the slots; the device's draws of the 3D view.
    std::vector<SStandinDraw> mfFrame(SViewDef& View)
    {
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
        fStandinClearLog();
        fCallSlot<void>(mpRenderer, 19, &View);
        std::vector<SStandinDraw> Draws(fStandinLog().mDraws.begin(), fStandinLog().mDraws.end());
        fCallSlot<void>(mpRenderer, 16);
        return Draws;
    }

    float mCentre[3] = {};
    CCObject mObjects[2];
};

// A frame looking along +x: the room's six surfaces arrive as three batches,
// one per effector (floor, ceiling, the four walls), each one strided draw
// of its base texture and lightmap.
TEST_F(CD3DFrameRenderTest, ViewOfTheRoomDrawsOneBatchPerEffector)
{
    SViewDef View = mfView(0, 0);
    std::vector<SStandinDraw> Draws = mfFrame(View);
    EXPECT_EQ(mpRenderer->mnRendElements, 6);
    EXPECT_EQ(mpRenderer->mnRendEffectors, 3);
    EXPECT_EQ(mpRenderer->mnRendVerts, 24);
    const struct
    {
        DWORD mnVertices;
        size_t mnIndices;
    } Batches[] = {{4, 6}, {4, 6}, {16, 24}};
    ASSERT_EQ(Draws.size(), 3u);
    std::multiset<DWORD> Sizes, Expected;
    for (size_t i = 0; i < Draws.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Draws[i].mbRejected);
        EXPECT_TRUE(Draws[i].mbStrided && Draws[i].mbIndexed);
        EXPECT_EQ(Draws[i].meType, D3DPT_TRIANGLELIST);
        EXPECT_EQ(Draws[i].mnFVF, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2));
        EXPECT_EQ(Draws[i].mIndices.size(), Draws[i].mnVertices * 3 / 2);
        Sizes.insert(Draws[i].mnVertices);
        Expected.insert(Batches[i].mnVertices);
    }
    EXPECT_EQ(Sizes, Expected);
    // Back in the host's record: the visibility counter of the frame.
    EXPECT_EQ(View.mnVisFrame, gVisFrame);
}

// Render items drawn directly in the room's view (slot 19 set it up): the
// items of a view-model object draw in the depth range 0 to 0.3, the others
// in the whole range, and the whole range, the view matrix and
// counter-clockwise culling come back after the items. A lit item starts a
// batch of its own; the current object is given back.
TEST_F(CD3DFrameRenderTest, DrawAllGivesViewModelsTheNearDepthRangeAndRestoresTheView)
{
    struct SItem
    {
        int mnObject;  // -1 none
        int mnLit;
        bool mbObjectSpace;  // element flag bit 0: drawn in its object's space
    };
    struct SCase
    {
        const char* mszName;
        std::vector<SItem> mItems;  // in key order: objects by index, then none
        std::vector<float> mMaxZ;   // the depth range's far end at each batch
    };
    const SCase Cases[] = {
        {"a view model, then the world", {{1, 0, true}, {-1, 0, true}}, {0.3f, 1.0f}},
        {"a view model in world space, then the world", {{1, 0, false}, {-1, 0, false}}, {0.3f, 1.0f}},
        {"an object, then a view model", {{0, 0, true}, {1, 0, true}}, {1.0f, 0.3f}},
        {"unlit, then lit", {{-1, 0, true}, {-1, 1, true}}, {1.0f, 1.0f}},
    };
    mfMakeItemObjects();
    // An effector with one layer: a font's.
    SEffector* pWall = mpRenderer->mfEffectorForName(kFontNames[0], -1, EFK_Screen, 0);
    ASSERT_NE(pWall, nullptr);
    ASSERT_GT(pWall->meSort, ESORT_Portal);
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    SViewDef View = mfView(0, 0);
    fCallSlot<void>(mpRenderer, 19, &View);
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        std::vector<CREClientPoly> Polys(Case.mItems.size());
        for (size_t i = 0; i < Case.mItems.size(); ++i)
        {
            const float y0 = -60.0f + 40.0f * i, y1 = y0 + 30.0f;
            float Verts[4][6] = {{100, y0, -50, 0, 0, 0}, {100, y1, -50, 0, 1, 0}, {100, y1, 50, 0, 1, 1},
                                 {100, y0, 50, 0, 0, 1}};
            Polys[i].mfSet(pWall, 4, &Verts[0][0]);
            const SItem& Item = Case.mItems[i];
            Polys[i].mnFlags = Item.mbObjectSpace ? 1u : 0u;
            gRendItems[i].mpElement = &Polys[i];
            gRendItems[i].mnSortKey = fRendItemKey(pWall->meSort, Item.mnObject < 0 ? REND_ITEM_NO_OBJECT : Item.mnObject,
                                                   pWall->mnId, 0, Item.mnLit);
        }
        gRBObjects[0] = &mObjects[0];
        gRBObjects[1] = &mObjects[1];
        gRBNumObjects = 2;
        CCObject Current = {};
        gRBCurObject = &Current;
        fStandinClearLog();
        mpRenderer->mfRB_DrawAll(0, static_cast<int>(Case.mItems.size()));
        EXPECT_EQ(gRBCurObject, &Current);
        gRBCurObject = nullptr;
        gRBNumObjects = 0;
        gRBObjects[0] = gRBObjects[1] = nullptr;

        const SStandinLog& Log = fStandinLog();
        std::vector<float> MaxZ;
        float fMaxZ = -1.0f;
        for (const SStandinEvent& Event : Log.mEvents)
        {
            if (Event.meKind == SEV_VIEWPORT)
                fMaxZ = Event.mViewport.dvMaxZ;
            if (Event.meKind == SEV_DRAW)
                MaxZ.push_back(fMaxZ);
        }
        EXPECT_EQ(MaxZ, Case.mMaxZ);
        EXPECT_EQ(Log.mViewport.dvMaxZ, 1.0f);
        EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CULLMODE], DWORD(D3DCULL_CCW));
        EXPECT_EQ(std::memcmp(&Log.mTransforms[D3DTRANSFORMSTATE_VIEW], gCurView.mTransform.mModelView, 64), 0);
    }
    fCallSlot<void>(mpRenderer, 16);
}

// Items whose first effector has a sort class of 0 or less: the fatal
// service is told so, with the class and the effector's name, and the items
// are drawn all the same.
TEST_F(CD3DFrameRenderTest, ABadSortClassIsReportedAndTheItemsStillDrawn)
{
    SEffector* pFont = mpRenderer->mfEffectorForName(kFontNames[0], -1, EFK_Screen, 0);
    ASSERT_NE(pFont, nullptr);
    const eSort nSort = pFont->meSort;
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    SViewDef View = mfView(0, 0);
    fCallSlot<void>(mpRenderer, 19, &View);
    float Verts[4][6] = {{100, -20, -20, 0, 0, 0}, {100, 20, -20, 0, 1, 0}, {100, 20, 20, 0, 1, 1},
                         {100, -20, 20, 0, 0, 1}};
    CREClientPoly Poly;
    Poly.mfSet(pFont, 4, &Verts[0][0]);
    for (int nBad : {0, -2})
    {
        SCOPED_TRACE(nBad);
        pFont->meSort = static_cast<eSort>(nBad);
        gRendItems[0].mpElement = &Poly;
        gRendItems[0].mnSortKey = fRendItemKey(nSort, REND_ITEM_NO_OBJECT, pFont->mnId, 0, 0);
        mfConsole().mfClear();
        fStandinClearLog();
        mpRenderer->mfRB_DrawAll(0, 1);
        const std::string Report = "ERROR: bad eSort (" + std::to_string(nBad) + ") in Effector '" +
                                   kFontNames[0] + "'\n";
        ASSERT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
        EXPECT_STREQ(mfConsole().mfLastFatal(), Report.c_str());
        EXPECT_EQ(fStandinLog().mDraws.size(), 1u);
        mfConsole().mfClear();
    }
    pFont->meSort = nSort;
    fCallSlot<void>(mpRenderer, 16);
}

// Each frame starts from the world's light vector, which the view's
// transform takes, and from the outermost portal level, whatever the frame
// before left.
TEST_F(CD3DFrameRenderTest, AFrameStartsFromTheWorldsLightAndTheOuterPortalLevel)
{
    const float Stale[3] = {0.0f, 0.0f, 1.0f};
    std::memcpy(gLightVector, Stale, sizeof Stale);
    mpRenderer->mnPortalLevel = 2;
    SViewDef View = mfView(0, 0);
    mfFrame(View);
    const float World[3] = {0.441835f, 0.568070f, 0.694313f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(gLightVector[i], World[i]) << i;
        EXPECT_FLOAT_EQ(gCurView.mTransform.mLightVector[i], World[i]) << i;
    }
    EXPECT_EQ(mpRenderer->mnPortalLevel, 0);
}

// A view narrower than the screen is framed by four pieces of the border
// picture, tiled in screen pixels: left, right, above and below the view.
TEST_F(CD3DFrameRenderTest, ANarrowViewIsFramedByFourBorderPieces)
{
    SViewDef View = mfView(0, 0);
    View.mnX = 64;
    View.mnY = 48;
    View.mnWidth = 512;
    View.mnHeight = 384;
    std::vector<SStandinDraw> Draws = mfFrame(View);
    std::vector<std::vector<float>> Pieces;
    for (const SStandinDraw& Draw : Draws)
        if (Draw.mnFVF == D3DFVF_TLVERTEX && Draw.mnVertices == 4)
        {
            // Corners 0 and 2: the top left and the bottom right.
            const float* a = Draw.mfVertex(0);
            const float* b = Draw.mfVertex(2);
            Pieces.push_back({a[0], a[1], b[0], b[1]});
        }
    const std::vector<std::vector<float>> Expected = {
        {0, 0, 64, 480}, {576, 0, 640, 480}, {64, 0, 576, 48}, {64, 432, 576, 480}};
    EXPECT_EQ(Pieces, Expected);
}

// The level freed and loaded again, its eye in the same cluster as before:
// the first frame of the new world draws what the old one did.
TEST_F(CD3DFrameRenderTest, WorldLoadedAgainAfterAFreeDrawsItsFirstFrame)
{
    for (int nFlags : {1, 3})
    {
        SCOPED_TRACE(nFlags);
        SViewDef View = mfView(0, 0);
        EXPECT_EQ(mfFrame(View).size(), 3u);
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, nFlags), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
        EXPECT_EQ(mfFrame(View).size(), 3u);
    }
}

// A free that keeps the models still frees every effector, the world's
// among them: the world is no longer current, so the next frame is
// reported instead of drawing surfaces whose effectors are gone. Another
// world loaded then, its eye in the cluster the last view had, draws its
// first frame.
TEST_F(CD3DFrameRenderTest, FreeKeepingModelsLetsTheWorldGo)
{
    float Centre[3];
    ASSERT_TRUE(fWriteRoomLevel(mFolder, "hall.zlv", SRoomLevelSpec(), Centre));
    for (int nFlags : {0, 2})
    {
        SCOPED_TRACE(nFlags);
        SViewDef View = mfView(0, 0);
        EXPECT_EQ(mfFrame(View).size(), 3u);
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, nFlags), 1);
        EXPECT_EQ(gWorldModel, nullptr);
        EXPECT_TRUE(mfFrame(View).empty());
        EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "CRender3DD3D::mfRenderView: NULL world model"));
        mfConsole().mfClear();

        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "hall.zlv", 1), nullptr);
        EXPECT_EQ(mfFrame(View).size(), 3u);
        // Both levels go; the next round starts from the room again.
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, 1), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
    }
}

// A free that keeps the models keeps the level's entry, its name and index
// as the host knows them, but not what the level built on the effectors
// that went: asked for again, the level loads anew, is the current world
// and draws.
TEST_F(CD3DFrameRenderTest, ALevelFreedWithTheModelsKeptLoadsAgainWhenAskedFor)
{
    CModel* pRoom = gWorldModel;
    for (int nFlags : {0, 2})
    {
        SCOPED_TRACE(nFlags);
        SViewDef View = mfView(0, 0);
        EXPECT_EQ(mfFrame(View).size(), 3u);
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, nFlags), 1);
        EXPECT_EQ(CModel::mfIndexForName("room.zlv"), pRoom->mnIndex);
        EXPECT_EQ(gWorldModel, pRoom);
        EXPECT_EQ(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), pRoom);
        EXPECT_EQ(mfFrame(View).size(), 3u);
    }
}

TEST_F(CD3DFrameRenderTest, ViewSetsProjectionViewportTransformAndClearsDepthOnce)
{
    SViewDef View = mfView(0, 90);
    View.mnHeight = 400;  // the view's viewport counts y from the bottom: 480 - 0 - 400
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    fStandinClearLog();
    fCallSlot<void>(mpRenderer, 19, &View);
    const SStandinLog& Log = fStandinLog();
    int nClears = 0, nViewports = 0;
    for (const SStandinEvent& Event : Log.mEvents)
    {
        if (Event.meKind == SEV_CLEAR)
        {
            ++nClears;
            EXPECT_EQ(Event.mnState, DWORD(D3DCLEAR_ZBUFFER));
        }
        if (Event.meKind == SEV_VIEWPORT && !nViewports++)
        {
            EXPECT_EQ(Event.mViewport.dwY, 80u);
            EXPECT_EQ(Event.mViewport.dwHeight, 400u);
        }
    }
    EXPECT_EQ(nClears, 1);
    // The projection of the field of view, the view matrix of the eye, and
    // the 2D state once the view is done.
    EXPECT_NEAR(Log.mTransforms[D3DTRANSFORMSTATE_PROJECTION]._11, 1.0f, 1e-5f);
    EXPECT_EQ(Log.mTransforms[D3DTRANSFORMSTATE_PROJECTION]._34, -1.0f);
    EXPECT_EQ(std::memcmp(&Log.mTransforms[D3DTRANSFORMSTATE_VIEW], gCurView.mTransform.mModelView, 64), 0);
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_CULLMODE], DWORD(D3DCULL_NONE));
    EXPECT_EQ(Log.mViewport.dwHeight, 480u);

    // A second view in the same frame clears again at its own first item.
    fCallSlot<void>(mpRenderer, 19, &View);
    EXPECT_EQ(fStandinLog().mfCount(SEV_CLEAR), 2);
    fCallSlot<void>(mpRenderer, 16);
}

// A view that gives no render item (one that leaves the world out) is set
// up all the same: its depth cleared once and its view matrix set, for what
// the frame draws after it.
TEST_F(CD3DFrameRenderTest, AViewWithoutRenderItemsIsSetUpAllTheSame)
{
    SViewDef View = mfView(0, 90);
    View.mnFlags |= VDF_NOWORLD;
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    fStandinClearLog();
    fCallSlot<void>(mpRenderer, 19, &View);
    const SStandinLog& Log = fStandinLog();
    EXPECT_TRUE(Log.mDraws.empty());
    ASSERT_EQ(Log.mfCount(SEV_CLEAR), 1);
    for (const SStandinEvent& Event : Log.mEvents)
    {
        if (Event.meKind == SEV_CLEAR)
        {
            EXPECT_EQ(Event.mnState, DWORD(D3DCLEAR_ZBUFFER));
        }
    }
    EXPECT_EQ(std::memcmp(&Log.mTransforms[D3DTRANSFORMSTATE_VIEW], gCurView.mTransform.mModelView, 64), 0);
    fCallSlot<void>(mpRenderer, 16);
}

TEST_F(CD3DFrameRenderTest, TwoDimensionalDrawingAfterTheViewRecordsItsQuads)
{
    SViewDef View = mfView(0, 0);
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    fCallSlot<void>(mpRenderer, 19, &View);
    fStandinClearLog();
    const int nWhite = mpRenderer->mpWhiteTexture->mnSlot;
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 28, nWhite, 10, 20, 64, 32, 0), 1);
    mfHost().mfSetTextCursor(8, 8);
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 2, "Hi", 0, 1), 1);
    mpRenderer->mfFlushRendItems(0);
    const auto& Draws = fStandinLog().mDraws;
    ASSERT_GE(Draws.size(), 2u);
    EXPECT_EQ(Draws[0].mnFVF, D3DFVF_TLVERTEX);
    EXPECT_FLOAT_EQ(Draws[0].mfVertex(2)[0], 74.0f);
    int nGlyphQuads = 0;
    for (size_t i = 1; i < Draws.size(); ++i)
        nGlyphQuads += static_cast<int>(Draws[i].mIndices.size()) / 6;
    EXPECT_EQ(nGlyphQuads, 2);
    fCallSlot<void>(mpRenderer, 16);
}

// The render states in force at draw nDraw of the log: the last value set
// of each before it.
std::map<DWORD, DWORD> fStatesAtDraw(const SStandinLog& Log, int nDraw)
{
    std::map<DWORD, DWORD> States;
    for (const SStandinEvent& Event : Log.mEvents)
    {
        if (Event.meKind == SEV_DRAW && Event.mnDraw == nDraw)
            break;
        if (Event.meKind == SEV_RENDERSTATE)
            States[Event.mnState] = Event.mnValue;
    }
    return States;
}

// After the room, one glow per light of the view in order, additive with the
// white texture bound: a fan from the light's colour at the point 0.35 of
// its radius towards the eye to a black rim of that radius across the view
// (the view looks along +x: left is +y, up is +z); then the 3D state again.
TEST_F(CD3DFrameRenderTest, SmoothLightsDrawAGlowPerLightOfTheView)
{
    SDynLight Lights[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        std::memcpy(Lights[i].mOrigin, mCentre, sizeof mCentre);
        Lights[i].mOrigin[0] += 100.0f;
        Lights[i].mOrigin[1] += 10.0f * i;
        Lights[i].mColor[i] = 1.0f;
        Lights[i].mColor[2] = 0.5f;
        Lights[i].mfRadius = 50.0f + 10.0f * i;
    }
    const uint32_t kCentreColors[2] = {0x00FF007Fu, 0x0000FF7Fu};
    SViewDef View = mfView(0, 0);
    View.mnNumLights = 2;
    View.mpLights = Lights;
    r_SmoothDlights.mnValue = 1;
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    fStandinClearLog();
    fCallSlot<void>(mpRenderer, 19, &View);
    r_SmoothDlights.mnValue = 0;
    const SStandinLog Log = fStandinLog();
    fCallSlot<void>(mpRenderer, 16);

    std::vector<int> Glows;
    for (size_t i = 0; i < Log.mDraws.size(); ++i)
        if (Log.mDraws[i].meType == D3DPT_TRIANGLEFAN)
            Glows.push_back(static_cast<int>(i));
    ASSERT_EQ(Glows.size(), 2u);
    EXPECT_EQ(Glows[0], static_cast<int>(Log.mDraws.size()) - 2) << "the glows come last";
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const SStandinDraw& Draw = Log.mDraws[size_t(Glows[size_t(k)])];
        EXPECT_EQ(Draw.mnFVF, DWORD(D3DFVF_LVERTEX));
        EXPECT_EQ(Draw.mnFlags, DWORD(D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT));
        ASSERT_EQ(Draw.mnVertices, 18u);
        std::map<DWORD, DWORD> States = fStatesAtDraw(Log, Glows[size_t(k)]);
        EXPECT_EQ(States[D3DRENDERSTATE_ALPHABLENDENABLE], DWORD(TRUE));
        EXPECT_EQ(States[D3DRENDERSTATE_SRCBLEND], DWORD(D3DBLEND_ONE));
        EXPECT_EQ(States[D3DRENDERSTATE_DESTBLEND], DWORD(D3DBLEND_ONE));
        EXPECT_EQ(States[D3DRENDERSTATE_ZWRITEENABLE], DWORD(FALSE));
        const SDynLight& Light = Lights[k];
        const float r = 0.35f * Light.mfRadius;
        uint32_t nColor;
        std::memcpy(&nColor, &Draw.mfVertex(0)[4], 4);
        EXPECT_EQ(nColor, kCentreColors[k]);
        EXPECT_NEAR(Draw.mfVertex(0)[0], Light.mOrigin[0] - r, 1e-3f);
        EXPECT_NEAR(Draw.mfVertex(0)[1], Light.mOrigin[1], 1e-3f);
        EXPECT_NEAR(Draw.mfVertex(0)[2], Light.mOrigin[2], 1e-3f);
        // Rim vertex n is k = 17 - n: a = k pi / 8, origin + r (sin a up - cos a left).
        for (DWORD n = 1; n < 18; ++n)
        {
            const double a = (17 - static_cast<int>(n)) * 3.14159265358979 / 8.0;
            EXPECT_NEAR(Draw.mfVertex(n)[0], Light.mOrigin[0], 1e-3f) << n;
            EXPECT_NEAR(Draw.mfVertex(n)[1], Light.mOrigin[1] - r * std::cos(a), 1e-3f) << n;
            EXPECT_NEAR(Draw.mfVertex(n)[2], Light.mOrigin[2] + r * std::sin(a), 1e-3f) << n;
            std::memcpy(&nColor, &Draw.mfVertex(n)[4], 4);
            EXPECT_EQ(nColor, 0u) << n;
        }
    }
    // The white texture is bound for them, after the room's last draw.
    int nBinds = 0;
    bool bPastRoom = false;
    for (const SStandinEvent& Event : Log.mEvents)
    {
        if (Event.meKind == SEV_DRAW)
        {
            if (Event.mnDraw == Glows[0])
                break;
            bPastRoom = Event.mnDraw == Glows[0] - 1;
        }
        nBinds += bPastRoom && Event.meKind == SEV_TEXTURE && Event.mnStage == 0;
    }
    EXPECT_EQ(nBinds, 1);
    // Then the 3D word 0x100: blending off and depth writes on again.
    std::map<DWORD, DWORD> After;
    bool bPastGlows = false;
    for (const SStandinEvent& Event : Log.mEvents)
    {
        bPastGlows = bPastGlows || (Event.meKind == SEV_DRAW && Event.mnDraw == Glows[1]);
        if (bPastGlows && Event.meKind == SEV_RENDERSTATE && !After.count(Event.mnState))
            After[Event.mnState] = Event.mnValue;
    }
    EXPECT_EQ(After[D3DRENDERSTATE_ALPHABLENDENABLE], DWORD(FALSE));
    EXPECT_EQ(After[D3DRENDERSTATE_ZWRITEENABLE], DWORD(TRUE));
}

// Nor sun flares: the view that would place them was not rendered (the
// view before it was, looking at where the sun now stands).
TEST_F(CD3DFrameRenderTest, ViewWithoutAWorldIsReportedAndDrawsNothing)
{
    SViewDef First = mfView(0, 0);
    mfFrame(First);
    EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, 1), 1);
    SFlare Flare = {};
    Flare.mfScale = 1.0f;
    SFlareSet Set = {};
    Set.mnNumFlares = 1;
    Set.mpFlares = &Flare;
    gCurFlare = &Set;
    const int nSavedSunFlares = r_SunFlares.mnValue;
    r_SunFlares.mnValue = 1;
    const float Sun[3] = {mCentre[0] + 1000.0f, mCentre[1], mCentre[2]};
    std::memcpy(gSunOrigin, Sun, sizeof Sun);
    SViewDef View = mfView(0, 0);
    std::vector<SStandinDraw> Draws = mfFrame(View);
    gCurFlare = nullptr;
    r_SunFlares.mnValue = nSavedSunFlares;
    EXPECT_TRUE(Draws.empty());
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "CRender3DD3D::mfRenderView: NULL world model"));
    mfConsole().mfClear();
}
// The sky's time in the log is its tick count times the host's seconds per
// tick (1 ns here). Each sky draw stalls 5 million ticks, so the time is at
// least 5 ms, where a 32-bit product of the ticks and 1000 wraps below 4.3 ms.
TEST_F(CD3DFrameRenderTest, TheSkyTimeOfTheLogHoldsPastFourMillionTicks)
{
    char szFolder[] = "/tmp/corvane-sky-log-XXXXXX";
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    char szPrevious[4096];
    ASSERT_NE(getcwd(szPrevious, sizeof(szPrevious)), nullptr);
    ASSERT_EQ(chdir(szFolder), 0);
    mfVars().mfSet("d3d_Log", "1");
    mpRenderer->mfUpdateLog();
    ASSERT_NE(mpRenderer->mpLogFile, nullptr);

    CEffector& Manager = gEfManager;
    SEffector* pSavedSky = Manager.mpSkyEffector;
    STexPic* SavedSides[NUM_SKY_SIDES];
    std::copy(Manager.mSkyTextures, Manager.mSkyTextures + NUM_SKY_SIDES, SavedSides);
    Manager.mpSkyEffector = Manager.mpDefaultEffector;
    std::fill(Manager.mSkyTextures, Manager.mSkyTextures + NUM_SKY_SIDES, mpRenderer->mpWhiteTexture);
    fStandinStallAlways("IDirect3DDevice7::DrawPrimitive", 5000000);
    SViewDef View = mfView(0, 0);
    mfFrame(View);
    fStandinClearFailures("IDirect3DDevice7::DrawPrimitive");
    Manager.mpSkyEffector = pSavedSky;
    std::copy(SavedSides, SavedSides + NUM_SKY_SIDES, Manager.mSkyTextures);
    mfVars().mfSet("d3d_Log", "0");
    mpRenderer->mfUpdateLog();

    std::ifstream File("Direct3D.log", std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    File.close();
    std::remove("Direct3D.log");
    EXPECT_EQ(chdir(szPrevious), 0);
    rmdir(szFolder);
    const char szLine[] = " Time 'RenderSky': ";
    const size_t nAt = Text.find(szLine);
    ASSERT_NE(nAt, std::string::npos);
    EXPECT_GE(std::atof(Text.c_str() + nAt + sizeof(szLine) - 1), 5.0);
}
}  // namespace

namespace
{
// A draw of the room's view fails: the error path releases the device in
// the middle of slot 19, which goes on without drawing more, and so does
// every later call of the frame path, in this frame and the next.
TEST_F(CD3DFrameRenderTest, AfterAFailedDrawTheFramePathGoesOnWithoutTheDevice)
{
    const SEffector* pFont = mpRenderer->mfEffectorForName(kFontNames[0], -1, EFK_Screen, 0);
    ASSERT_NE(pFont, nullptr);
    SEffector* pEffector = const_cast<SEffector*>(pFont);
    STexPic* pWhite = mpRenderer->mpWhiteTexture;
    ASSERT_NE(pWhite, nullptr);
    float Color[4] = {1, 1, 1, 1};
    float Points[2][3] = {{10, 10, 0}, {20, 20, 0}};
    SParticle Particle = {};
    SParticleInfo Spray = {};
    Spray.mpActive = &Particle;
    SEffector Sparks = {};
    Sparks.mLayers[0].mnInUse = 1;
    Sparks.mLayers[0].mnState = 0x22;
    std::vector<unsigned char> Screen(640 * 480 * 4);
    // The calls have nothing to show: they must not reach the device.
    const std::pair<const char*, std::function<void(SViewDef&)>> Calls[] = {
        {"slot 19 again", [&](SViewDef& View) { fCallSlot<void>(mpRenderer, 19, &View); }},
        {"slot 22", [&](SViewDef&) { mpRenderer->mfClearScreen(0, 0, 0, 1, 3); }},
        {"slot 25", [&](SViewDef&) { mpRenderer->mfDrawPoints(&Points[0][0], 2, Color, 0); }},
        {"slot 26", [&](SViewDef&) { mpRenderer->mfDrawLineStrip(&Points[0][0], 2, Color, 0); }},
        {"slot 28", [&](SViewDef&) { mpRenderer->mfDrawPicForTexNum(pWhite->mnSlot, 0, 0, 8, 8, 0); }},
        {"slot 29", [&](SViewDef&) { mpRenderer->mfDrawPicForTex(pWhite, 0, 0, 8, 8, 0); }},
        {"slot 30", [&](SViewDef&) { mpRenderer->mfDrawPic(0, 0, 8, 8, 0); }},
        {"slot 31",
         [&](SViewDef&) {
             int Dest[4] = {0, 0, 8, 8}, Source[4] = {0, 0, -1, -1};
             mpRenderer->mfDrawPartialPicForTex(pWhite, Dest, Source, Color, 2);
         }},
        {"slot 35", [&](SViewDef&) { mpRenderer->mfDrawEf(pEffector, 0, 0, 8, 8, Color); }},
        {"slot 2 and 41",
         [&](SViewDef&) {
             fCallSlot<int>(mpRenderer, 2, "Hi", 0, 1);
             mpRenderer->mfFlushRendItems(0);
         }},
        {"slot 44", [&](SViewDef&) { mpRenderer->mfReadPixels(Screen.data()); }},
        {"slot 49", [&](SViewDef&) { mpRenderer->mfSetTexture(pWhite->mnSlot + 1, 0); }},
        {"slot 81",
         [&](SViewDef&) {
             gRBLayerArray = Sparks.mLayers;
             mpRenderer->mfDrawParticles(&Spray, 0);
             gRBLayerArray = nullptr;
         }},
        {"slot 16", [&](SViewDef&) { fCallSlot<void>(mpRenderer, 16); }},
    };
    for (int nBatch = 0; nBatch < 3; ++nBatch)
    {
        SCOPED_TRACE(testing::Message() << "batch " << nBatch << " fails");
        if (!mpRenderer->mDirect3DDevice7)
        {
            ASSERT_EQ(mpRenderer->mfSetRes(), 1);
        }
        SViewDef View = mfView(0, 0);
        ASSERT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
        fStandinClearLog();
        mfConsole().mfClear();
        fStandinFailOnce("IDirect3DDevice7::DrawIndexedPrimitiveStrided", DDERR_INVALIDPARAMS, nBatch);
        fCallSlot<void>(mpRenderer, 19, &View);
        EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
        EXPECT_EQ(fStandinLog().mDraws.size(), static_cast<size_t>(nBatch));
        EXPECT_EQ(mfCount("CRender3DD3D::mfMTDrawMesh: DrawIndexedPrimitiveStrided error (DDERR_INVALIDPARAMS)\n"), 1);
        for (int nFrame = 0; nFrame < 2; ++nFrame)
            for (const auto& Call : Calls)
                Call.second(View);
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 0);
        EXPECT_EQ(fStandinLiveObjects(), 0);
        fStandinClearFailures();
    }
}
}  // namespace

namespace
{
// Render items of objects and of the world, one batch each: when the draw
// of a batch fails, the error path releases the device and the items after
// it (their transforms, depth ranges and batches) ask nothing of it.
TEST_F(CD3DFrameRenderTest, AfterAFailedBatchTheRenderItemsAskNothingOfTheDevice)
{
    SEffector* pFont = mpRenderer->mfEffectorForName(kFontNames[0], -1, EFK_Screen, 0);
    ASSERT_NE(pFont, nullptr);
    mfMakeItemObjects();
    // In key order: an object's, a view model's, the world's unlit then lit.
    const struct
    {
        int mnObject;
        int mnLit;
    } Items[] = {{0, 0}, {1, 0}, {-1, 0}, {-1, 1}};
    constexpr int NUM_ITEMS = sizeof(Items) / sizeof(Items[0]);
    std::vector<CREClientPoly> Polys(NUM_ITEMS);
    for (int nFailing = 0; nFailing < NUM_ITEMS; ++nFailing)
    {
        SCOPED_TRACE(testing::Message() << "batch " << nFailing << " fails");
        if (!mpRenderer->mDirect3DDevice7)
        {
            ASSERT_EQ(mpRenderer->mfSetRes(), 1);
        }
        ASSERT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
        SViewDef View = mfView(0, 0);
        fCallSlot<void>(mpRenderer, 19, &View);
        for (int i = 0; i < NUM_ITEMS; ++i)
        {
            const float y0 = -60.0f + 30.0f * i, y1 = y0 + 20.0f;
            float Verts[4][6] = {{100, y0, -50, 0, 0, 0}, {100, y1, -50, 0, 1, 0}, {100, y1, 50, 0, 1, 1},
                                 {100, y0, 50, 0, 0, 1}};
            Polys[i].mfSet(pFont, 4, &Verts[0][0]);
            Polys[i].mnFlags = 1;
            gRendItems[i].mpElement = &Polys[i];
            gRendItems[i].mnSortKey =
                fRendItemKey(pFont->meSort, Items[i].mnObject < 0 ? REND_ITEM_NO_OBJECT : Items[i].mnObject,
                             pFont->mnId, 0, Items[i].mnLit);
        }
        gRBObjects[0] = &mObjects[0];
        gRBObjects[1] = &mObjects[1];
        gRBNumObjects = 2;
        fStandinClearLog();
        mfConsole().mfClear();
        fStandinFailOnce("IDirect3DDevice7::DrawIndexedPrimitive", DDERR_INVALIDPARAMS, nFailing);
        mpRenderer->mfRB_DrawAll(0, NUM_ITEMS);
        gRBNumObjects = 0;
        gRBObjects[0] = gRBObjects[1] = nullptr;
        EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
        EXPECT_EQ(fStandinLog().mDraws.size(), static_cast<size_t>(nFailing));
        EXPECT_EQ(mfCount("CRender3DD3D::mfRenderScreenEffector: DrawIndexedPrimitive error (DDERR_INVALIDPARAMS)\n"),
                  1);
        fCallSlot<void>(mpRenderer, 16);
        fStandinClearFailures();
    }
}
}  // namespace
