// The sky of a view on the stand-in device: the sides of the sky box around
// the eye, a cloud layer's plane above it, and the states they draw with.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "tests/corvane/CorvaneViewFixture.h"
#include "tests/corvane/D3DTexTestFixture.h"

namespace
{
// Words of a lit vertex: x, y, z, reserved, colour, specular, u, v.
struct SSkyVertex
{
    float mfX, mfY, mfZ;
    uint32_t mnReserved, mnColor, mnSpecular;
    float mfU, mfV;
};

// A draw of the sky and the render states in force at it.
struct SSkyDraw
{
    std::vector<SSkyVertex> mVerts;
    std::map<DWORD, DWORD> mStates;
};

constexpr float EYE[3] = {100.0f, 200.0f, 300.0f};

class CD3DSkyTest : public CCorvaneViewTest
{
protected:
    void SetUp() override
    {
        CCorvaneViewTest::SetUp();
        SViewRequest View;
        std::memcpy(View.mOrigin, EYE, sizeof EYE);
        // 100 degrees: the box sides left, right, above and below reach into
        // the view, the one behind the eye does not.
        View.mfFovX = View.mfFovY = 100.0f;
        mfOpenView(View);
        mpRenderer->mfSetupFrustum();
        CEffector& M = gEfManager;
        mpSavedSky = M.mpSkyEffector;
        std::memcpy(mSavedSides, M.mSkyTextures, sizeof mSavedSides);
        std::memcpy(mSavedBorder, M.mSkyBorderColor, sizeof mSavedBorder);
        mnSavedMask = M.mnSkySmoothLayersMask;
        mSavedLightning = M.mLightning;
        mfSavedTime = gTime;
        mpSky = new SEffector();
        M.mpSkyEffector = mpSky;
        // One small resident texture on every side.
        STexPicD3D* pSide = mTable.mfAdd(16, 16);
        std::vector<uint8_t> Texels = fTexPattern(16 * 16);
        D3D_BuildSingleMip(pSide, Texels.data(), 0, 0);
        for (STexPic*& pTex : M.mSkyTextures)
            pTex = pSide;
        std::memset(M.mSkyBorderColor, 0, sizeof M.mSkyBorderColor);
        M.mnSkySmoothLayersMask = 0;
        mpRenderer->mbSkySeen = 1;
        gViewDef.mnFlags = 0;
        mpRenderer->mfState(STATE_WORD_3D);
        mpRenderer->mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        mpRenderer->mDirect3DDevice7->BeginScene();
        fStandinClearLog();
    }

    void TearDown() override
    {
        if (mpRenderer->mDirect3DDevice7)
            mpRenderer->mDirect3DDevice7->EndScene();
        mpRenderer->mfUnSetRes();
        mTable.mfClear();
        CEffector& M = gEfManager;
        M.mpSkyEffector = mpSavedSky;
        std::memcpy(M.mSkyTextures, mSavedSides, sizeof mSavedSides);
        std::memcpy(M.mSkyBorderColor, mSavedBorder, sizeof mSavedBorder);
        M.mnSkySmoothLayersMask = mnSavedMask;
        M.mLightning = mSavedLightning;
        gTime = mfSavedTime;
        gViewDef.mnFlags = 0;
        delete mpSky;
        CCorvaneViewTest::TearDown();
    }

    // Draws the sky; gives its draws with the render states at each.
    static std::vector<SSkyDraw> mfDrawSky(CRender3DD3D* pRenderer)
    {
        fStandinClearLog();
        pRenderer->mfDrawSky();

        std::vector<SSkyDraw> Draws;
        std::map<DWORD, DWORD> States;
        for (const SStandinEvent& Event : fStandinLog().mEvents)
        {
            if (Event.meKind == SEV_RENDERSTATE)
                States[Event.mnState] = Event.mnValue;
            if (Event.meKind != SEV_DRAW)
                continue;
            const SStandinDraw& Draw = fStandinLog().mDraws[Event.mnDraw];
            EXPECT_FALSE(Draw.mbRejected);
            EXPECT_EQ(Draw.mnFVF, DWORD(D3DFVF_LVERTEX));
            EXPECT_EQ(Draw.meType, D3DPT_TRIANGLEFAN);
            SSkyDraw Sky;
            for (DWORD i = 0; i < Draw.mnVertices; ++i)
            {
                SSkyVertex V;
                std::memcpy(&V, Draw.mfVertex(i), sizeof V);
                Sky.mVerts.push_back(V);
            }
            Sky.mStates = States;
            Draws.push_back(Sky);
        }
        return Draws;
    }

    // Layer 0 of the sky as a plain cloud layer.
    SEfLayer& mfCloudLayer()
    {
        SEfLayer& Layer = mpSky->mLayers[0];
        Layer.mnInUse = 1;
        Layer.mnState = STATE_WORD_3D;
        Layer.mfCloudsDepth = 500.0f;
        Layer.mfCloudsSize = 2.0f;
        Layer.mfCloudsSpeed = 1.0f;
        return Layer;
    }

    CTexTable mTable;
    SEffector* mpSky = nullptr;
    SEffector* mpSavedSky = nullptr;
    STexPic* mSavedSides[NUM_SKY_SIDES];
    float mSavedBorder[4];
    int mnSavedMask = 0;
    SEfLightning mSavedLightning = {};
    float mfSavedTime = 0.0f;
};

struct SCorner
{
    float mfX, mfY, mfZ;  // from the eye
};

// Each side of the box that faces into the view: its first corner (s and t
// -1) and its third (s and t 1), 16384 out from the eye, the lower edge 4096
// under the eye and the upper one 12288 over it.
struct SSideCase
{
    const char* mszName;
    SCorner mFirst, mThird;
};

const SSideCase SIDES[] = {
    {"side 0, ahead", {16384, 16384, -4096}, {16384, -16384, 12288}},
    {"side 2, left", {-16384, 16384, -4096}, {16384, 16384, 12288}},
    {"side 3, right", {16384, -16384, -4096}, {-16384, -16384, 12288}},
    {"side 4, top", {16384, 16384, 12288}, {-16384, -16384, 12288}},
    {"side 5, bottom", {-16384, 16384, -4096}, {16384, -16384, -4096}},
};

void fExpectCorner(const SSkyVertex& V, const SCorner& Corner)
{
    EXPECT_FLOAT_EQ(V.mfX, EYE[0] + Corner.mfX);
    EXPECT_FLOAT_EQ(V.mfY, EYE[1] + Corner.mfY);
    EXPECT_FLOAT_EQ(V.mfZ, EYE[2] + Corner.mfZ);
}
}  // namespace

// Side 1 lies behind the eye and is left out; the others are drawn in order,
// their texture coordinates held 0.0125 inside the texture's edges, the
// upper edge at t 0.
TEST_F(CD3DSkyTest, BoxSidesStandAroundTheEyeBlendedWithoutCulling)
{
    const std::vector<SSkyDraw> Draws = mfDrawSky(mpRenderer);
    ASSERT_EQ(Draws.size(), sizeof SIDES / sizeof SIDES[0]);
    for (size_t n = 0; n < Draws.size(); ++n)
    {
        SCOPED_TRACE(SIDES[n].mszName);
        const SSkyDraw& Draw = Draws[n];
        ASSERT_EQ(Draw.mVerts.size(), 4u);
        fExpectCorner(Draw.mVerts[0], SIDES[n].mFirst);
        fExpectCorner(Draw.mVerts[2], SIDES[n].mThird);
        const float UV[4][2] = {{0.0125f, 0.9875f}, {0.0125f, 0.0125f}, {0.9875f, 0.0125f}, {0.9875f, 0.9875f}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(Draw.mVerts[i].mfU, UV[i][0], 1e-6) << i;
            EXPECT_NEAR(Draw.mVerts[i].mfV, UV[i][1], 1e-6) << i;
            // No border colour: white, opaque.
            EXPECT_EQ(Draw.mVerts[i].mnColor, 0xFFFFFFFFu) << i;
        }
        // Alpha over inverse alpha, depth tested, not written.
        const std::map<DWORD, DWORD>& S = Draw.mStates;
        EXPECT_EQ(S.at(D3DRENDERSTATE_CULLMODE), DWORD(D3DCULL_NONE));
        EXPECT_EQ(S.at(D3DRENDERSTATE_ALPHABLENDENABLE), DWORD(TRUE));
        EXPECT_EQ(S.at(D3DRENDERSTATE_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
        EXPECT_EQ(S.at(D3DRENDERSTATE_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(S.at(D3DRENDERSTATE_ZWRITEENABLE), DWORD(FALSE));
    }
    // The unset border colour became white for good.
    for (float f : gEfManager.mSkyBorderColor)
        EXPECT_FLOAT_EQ(f, 1.0f);
    // Left behind: the box's blending kept, depth writes on again.
    EXPECT_EQ(mpRenderer->mnStateWord, 0x165u);
    EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZWRITEENABLE], DWORD(TRUE));
}

// A flash multiplies the border colour's red, green and blue by 1.5 and
// keeps its alpha. The stored colour is blue first: its first value lands in
// the device colour's low byte.
TEST_F(CD3DSkyTest, FlashBrightensTheBorderColourButNotItsAlpha)
{
    struct SCase
    {
        const char* mszName;
        uint32_t mnViewFlags;
        uint32_t mnColor;
    };
    const SCase Cases[] = {
        {"no flash", 0, 0x99993366u},       // 0.6 0.6 0.2 0.4 of 255, truncated
        {"flash showing", 0x8, 0x99E54C99u},  // 0.6 0.9 0.3 0.6
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        const float Border[4] = {0.4f, 0.2f, 0.6f, 0.6f};
        std::memcpy(gEfManager.mSkyBorderColor, Border, sizeof Border);
        gViewDef.mnFlags = Case.mnViewFlags;
        const std::vector<SSkyDraw> Draws = mfDrawSky(mpRenderer);
        ASSERT_FALSE(Draws.empty());
        for (const SSkyDraw& Draw : Draws)
            for (const SSkyVertex& V : Draw.mVerts)
                EXPECT_EQ(V.mnColor, Case.mnColor);
    }
}

// A cloud layer without smoothing: one white quad 32768 out from the eye on
// each side, its height above the eye, its texture coordinates scaled by
// the layer's size and scrolled by the fraction of time x 0.05 x speed
// (s forward, t back). The top of the box is left to the clouds.
TEST_F(CD3DSkyTest, CloudLayerIsOneScrolledQuadAboveTheEye)
{
    mfCloudLayer();
    gTime = 10.0f;  // scroll 0.5
    const std::vector<SSkyDraw> Draws = mfDrawSky(mpRenderer);
    ASSERT_EQ(Draws.size(), 1 + sizeof SIDES / sizeof SIDES[0] - 1);
    const SSkyDraw& Cloud = Draws[0];
    ASSERT_EQ(Cloud.mVerts.size(), 4u);
    const float Expected[4][5] = {{-32768, -32768, 500, 0.5f, -0.5f},
                                  {-32768, 32768, 500, 0.5f, 3.5f},
                                  {32768, 32768, 500, 4.5f, 3.5f},
                                  {32768, -32768, 500, 4.5f, -0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        const SSkyVertex& V = Cloud.mVerts[i];
        EXPECT_FLOAT_EQ(V.mfX, EYE[0] + Expected[i][0]) << i;
        EXPECT_FLOAT_EQ(V.mfY, EYE[1] + Expected[i][1]) << i;
        EXPECT_FLOAT_EQ(V.mfZ, EYE[2] + Expected[i][2]) << i;
        EXPECT_FLOAT_EQ(V.mfU, Expected[i][3]) << i;
        EXPECT_FLOAT_EQ(V.mfV, Expected[i][4]) << i;
        EXPECT_EQ(V.mnColor, 0xFFFFFFFFu) << i;
    }
    // The box sides after it, without the top.
    for (size_t n = 1; n < Draws.size(); ++n)
    {
        const SSideCase& Side = SIDES[n < 4 ? n - 1 : n];
        SCOPED_TRACE(Side.mszName);
        fExpectCorner(Draws[n].mVerts[0], Side.mFirst);
    }
}

// A smooth cloud layer is 13 fans over its square: the point colour at the
// tess point, the zone colours on the squares of the two smooth zones around
// it (cut at the layer's edge), the corner colour on the layer's edge. The
// fans cover the square once: their triangles add up to its area, and each
// point of a grid over it lies in exactly one of them.
TEST_F(CD3DSkyTest, SmoothCloudZonesTileTheLayerAroundTheTessPoint)
{
    CEffector& M = gEfManager;
    float SavedPoint[3];
    std::memcpy(SavedPoint, M.mSkyTessPoint, sizeof SavedPoint);
    const float fSavedZone0 = M.mfSkySmoothZone0, fSavedZone1 = M.mfSkySmoothZone1;
    mfCloudLayer();
    M.mnSkySmoothLayersMask = 1;
    M.mfSkySmoothZone0 = 1000.0f;
    M.mfSkySmoothZone1 = 2000.0f;
    // Greys by zone: the point, zone 0, zone 1, the corners.
    const float Greys[4] = {1.0f, 0.8f, 0.6f, 0.4f};
    float (*const Colours[4])[4] = {M.mSkyPointColors, M.mSkySmoothCornerColors0, M.mSkySmoothCornerColors1,
                                     M.mSkyCornerColors};
    float SavedColours[4][4];
    for (int z = 0; z < 4; ++z)
    {
        std::memcpy(SavedColours[z], Colours[z][0], sizeof SavedColours[z]);
        for (int c = 0; c < 4; ++c)
            Colours[z][0][c] = c == 3 ? 1.0f : Greys[z];
    }
    const float HALF = 32768.0f;
    const float Points[][2] = {{3000.0f, -5000.0f}, {32000.0f, -32200.0f}, {-31500.0f, 32500.0f}};
    for (const auto& P : Points)
    {
        SCOPED_TRACE(P[0]);
        M.mSkyTessPoint[0] = P[0];
        M.mSkyTessPoint[1] = P[1];
        const std::vector<SSkyDraw> Draws = mfDrawSky(mpRenderer);
        ASSERT_GE(Draws.size(), 13u);
        double fArea = 0.0;
        std::vector<std::array<double, 6>> Triangles;
        for (size_t n = 0; n < 13; ++n)
        {
            const std::vector<SSkyVertex>& V = Draws[n].mVerts;
            ASSERT_GE(V.size(), 3u);
            for (size_t i = 1; i + 1 < V.size(); ++i)
            {
                const double ax = V[i].mfX - V[0].mfX, ay = V[i].mfY - V[0].mfY;
                const double bx = V[i + 1].mfX - V[0].mfX, by = V[i + 1].mfY - V[0].mfY;
                fArea += std::fabs(ax * by - ay * bx) / 2.0;
                Triangles.push_back({V[0].mfX - EYE[0], V[0].mfY - EYE[1], V[i].mfX - EYE[0], V[i].mfY - EYE[1],
                                     V[i + 1].mfX - EYE[0], V[i + 1].mfY - EYE[1]});
            }
            for (const SSkyVertex& Vertex : V)
            {
                const float x = Vertex.mfX - EYE[0], y = Vertex.mfY - EYE[1];
                EXPECT_EQ(Vertex.mfZ, EYE[2] + 500.0f);
                EXPECT_LE(std::fabs(x), HALF + 0.01f);
                EXPECT_LE(std::fabs(y), HALF + 0.01f);
                const int nZone = 3 - static_cast<int>((Vertex.mnColor & 0xFF) - 102 + 25) / 51;
                ASSERT_TRUE(nZone >= 0 && nZone < 4) << std::hex << Vertex.mnColor;
                const float fFromPoint = std::max(std::fabs(x - P[0]), std::fabs(y - P[1]));
                const bool bOnEdge = std::max(std::fabs(x), std::fabs(y)) > HALF - 0.01f;
                if (nZone == 0)
                {
                    EXPECT_NEAR(x, P[0], 0.01f);
                    EXPECT_NEAR(y, P[1], 0.01f);
                }
                else if (nZone == 3)
                    EXPECT_TRUE(bOnEdge) << x << " " << y;
                else
                    EXPECT_TRUE(std::fabs(fFromPoint - 1000.0f * nZone) < 0.01f ||
                                (bOnEdge && fFromPoint < 1000.0f * nZone))
                        << "zone " << nZone << " at " << x << " " << y;
            }
        }
        EXPECT_NEAR(fArea, 4.0 * HALF * HALF, 1e-4 * HALF * HALF);
        auto fSide = [](double x0, double y0, double x1, double y1, double x, double y) {
            return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
        };
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
            {
                const double x = -HALF + (i + 0.37) * HALF / 8.0, y = -HALF + (j + 0.61) * HALF / 8.0;
                int nCovering = 0;
                for (const auto& T : Triangles)
                {
                    const double a = fSide(T[0], T[1], T[2], T[3], x, y), b = fSide(T[2], T[3], T[4], T[5], x, y),
                                 c = fSide(T[4], T[5], T[0], T[1], x, y);
                    nCovering += (a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0);
                }
                EXPECT_EQ(nCovering, 1) << x << " " << y;
            }
    }
    std::memcpy(M.mSkyTessPoint, SavedPoint, sizeof SavedPoint);
    M.mfSkySmoothZone0 = fSavedZone0;
    M.mfSkySmoothZone1 = fSavedZone1;
    for (int z = 0; z < 4; ++z)
        std::memcpy(Colours[z][0], SavedColours[z], sizeof SavedColours[z]);
}

// A sky with lightning strikes once its time comes: the view is marked as
// flashing and the next strike is due again. While the host shows the
// flash, the bolt's layer stands after the box as one upright white quad
// across the view: as wide as the strike is far, five cloud depths above
// and below the eye, the texture upright.
TEST_F(CD3DSkyTest, LightningStrikesThenShowsItsBoltAcrossTheView)
{
    mpSky->mnFlags |= EF_LIGHTNING;
    SEfLightning& L = gEfManager.mLightning;
    L.mfDistMin = L.mfDistMax = 1000.0f;
    L.mfDelayMin = L.mfDelayMax = 3.0f;
    L.mfNextStrike = 4.0f;
    gTime = 5.0f;
    mfDrawSky(mpRenderer);
    EXPECT_EQ(gViewDef.mnFlags & 0x4u, 0x4u);
    EXPECT_EQ(L.mfNextStrike, 0.0f);

    std::unique_ptr<SEffector> pBolt(new SEffector());
    pBolt->mLayers[0].mnInUse = 1;
    pBolt->mLayers[0].mnState = STATE_WORD_3D;
    pBolt->mLayers[0].mfCloudsDepth = 100.0f;
    L.mpMapEffector = pBolt.get();
    gViewDef.mnFlags = 0x8;
    const std::vector<SSkyDraw> Draws = mfDrawSky(mpRenderer);
    L.mpMapEffector = nullptr;
    ASSERT_EQ(Draws.size(), 1 + sizeof SIDES / sizeof SIDES[0]);
    const std::vector<SSkyVertex>& Bolt = Draws.back().mVerts;
    ASSERT_EQ(Bolt.size(), 4u);
    // The strike's point F; the view's left is +y.
    const float x = Bolt[0].mfX, y = Bolt[0].mfY + 500.0f;
    const float Expected[4][5] = {{x, y - 500, EYE[2] + 500, 0, 0},
                                  {x, y + 500, EYE[2] + 500, 1, 0},
                                  {x, y + 500, EYE[2] - 500, 1, 1},
                                  {x, y - 500, EYE[2] - 500, 0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(Bolt[i].mfX, Expected[i][0]) << i;
        EXPECT_NEAR(Bolt[i].mfY, Expected[i][1], 1e-3f) << i;
        EXPECT_FLOAT_EQ(Bolt[i].mfZ, Expected[i][2]) << i;
        EXPECT_FLOAT_EQ(Bolt[i].mfU, Expected[i][3]) << i;
        EXPECT_FLOAT_EQ(Bolt[i].mfV, Expected[i][4]) << i;
        EXPECT_EQ(Bolt[i].mnColor, 0xFFFFFFFFu) << i;
    }
    // While the flash shows no new strike is scheduled.
    EXPECT_EQ(L.mfNextStrike, 0.0f);
}

namespace
{
// A texture of the sky fails to upload: the bind's error path releases the
// device, and the sky draws nothing more on it.
TEST_F(CD3DSkyTest, ASkyTextureThatFailsToUploadEndsTheSkyWithoutTheDevice)
{
    STexPicD3D* pTex = mTable.mfAdd(16, 16);
    D3D_BuildSingleMip(pTex, fTexPattern(16 * 16).data(), 0, 0);
    SEffector Bolt = {};
    Bolt.mLayers[0].mnInUse = 1;
    Bolt.mLayers[0].mnState = STATE_WORD_3D;
    Bolt.mLayers[0].mStages[0].mpTexture = pTex;
    // The bolt comes after the box sides.
    const size_t NUM_DRAWN_SIDES = sizeof SIDES / sizeof SIDES[0];
    const struct
    {
        const char* mszName;
        bool mbClouds;
        bool mbBolt;
        size_t mnDrawsBefore;
    } Cases[] = {{"a box side", false, false, 0},
                 {"a cloud layer", true, false, 0},
                 {"the lightning bolt", false, true, NUM_DRAWN_SIDES}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        if (!mpRenderer->mDirect3DDevice7)
        {
            ASSERT_EQ(mpRenderer->mfSetRes(), 1);
            mpRenderer->mDirect3DDevice7->BeginScene();
        }
        mpSky->mLayers[0].mnInUse = 0;
        if (Case.mbClouds)
            mfCloudLayer().mStages[0].mpTexture = pTex;
        gEfManager.mLightning.mpMapEffector = Case.mbBolt ? &Bolt : nullptr;
        gViewDef.mnFlags = Case.mbBolt ? 0x8 : 0;
        // Everything resident, then the texture of the case to fill again.
        mpRenderer->mfDrawSky();
        fD3DTex(Case.mbClouds || Case.mbBolt ? pTex : gEfManager.mSkyTextures[0])->mnDirty = 15u;
        mfConsole().mfClear();
        fStandinFailOnce("IDirectDrawSurface7::Lock", DDERR_SURFACELOST);
        EXPECT_EQ(mfDrawSky(mpRenderer).size(), Case.mnDrawsBefore);
        EXPECT_TRUE(mfLogged("D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n"));
        EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
    }
    gEfManager.mLightning.mpMapEffector = nullptr;
}
}  // namespace
