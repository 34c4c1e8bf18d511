// The corona test against the depth buffer (slot 69), the sun flares and
// the particles of a spray (slot 81) on the stand-in device.
#include <cmath>
#include <cstring>
#include <functional>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tests/corvane/CorvaneViewFixture.h"
#include "tests/corvane/D3DTexTestFixture.h"

namespace
{
class CD3DFlaresTest : public CCorvaneViewTest
{
protected:
    void SetUp() override
    {
        CCorvaneViewTest::SetUp();
        mfOpenView(SViewRequest());
        mpRenderer->mfSetupProjection(4.0f, 4096.0f);
        mpRenderer->mDirect3DDevice7->BeginScene();
        fStandinClearLog();
    }

    void TearDown() override
    {
        if (mpRenderer->mDirect3DDevice7)
            mpRenderer->mDirect3DDevice7->EndScene();
        gRBLayerArray = nullptr;
        CCorvaneViewTest::TearDown();
    }

    // Clears the depth buffer to what a surface at eye depth z leaves.
    void mfDepthAt(float z)
    {
        const float* m = gCurView.mProjection;
        const float d = (m[14] / z + m[10]) / m[11];
        mpRenderer->mDirect3DDevice7->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, d, 0);
    }

    // A corona at the screen's centre, 100 before the eye, drawn by Object
    // in the frame's own view.
    SFlareViewSlot& mfCoronaAtCentre(CREFlare& Flare, CCObject& Object)
    {
        SFlareViewSlot& Slot = Flare.mSlots[0];
        Slot.mnScreenX = 320;
        Slot.mnScreenY = 240;
        Slot.mfDepth = -100.0f;
        std::memset(&Object, 0, sizeof Object);
        Object.mpOwner = &Flare;
        mpRenderer->mnPortalLevel = 0;
        return Slot;
    }
};

TEST_F(CD3DFlaresTest, CoronaFadesInWhenSeenAndOutWhenASurfaceHidesIt)
{
    CREFlare Flare;
    CCObject Object;
    SFlareViewSlot& Slot = mfCoronaAtCentre(Flare, Object);
    Slot.mColor[0] = 1.0f;
    Slot.mColor[1] = 0.5f;

    struct SCase
    {
        float mfSurfaceZ;  // eye depth the depth buffer shows
        float mfTime;
        int mbVisible;
        float mfCoverage, mfAlpha;
    };
    const SCase Cases[] = {
        {-4000.0f, 10.0f, 1, 1.0f, 0.008f},     // nothing in front: fades in from 0.001 x 8
        {-4000.0f, 10.1f, 1, 1.0f, 0.808f},
        {-50.0f, 11.0f, 0, 0.0f, 0.992f},       // a surface 50 in front: fades out
        {-76.1f, 11.0625f, 1, 1.0f, 0.008f},    // 23.9 in front still counts
        {-76.0f, 12.0f, 0, 0.0f, 0.992f},       // 24 in front hides
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mfTime);
        mfDepthAt(Case.mfSurfaceZ);
        gViewDef.mfTime = Case.mfTime;
        float Color[4] = {-1, -1, -1, -1};
        mpRenderer->mfUpdateCoronas(Color, &Object);
        EXPECT_EQ(Slot.mnVisible, Case.mbVisible);
        EXPECT_NEAR(Slot.mfVisibility, Case.mfCoverage, 1e-6f);
        EXPECT_NEAR(Color[3], Case.mfAlpha, 1e-3f);
        EXPECT_FLOAT_EQ(Color[0], 1.0f);
        EXPECT_FLOAT_EQ(Color[1], 0.5f);
    }

    // A lost depth buffer leaves the output as the caller filled it.
    fStandinMachine().mbDeviceLost = true;
    float Color[4] = {-1, -1, -1, -1};
    mpRenderer->mfUpdateCoronas(Color, &Object);
    fStandinMachine().mbDeviceLost = false;
    EXPECT_EQ(Color[3], -1.0f);
}

// The coverage of a corona is its 3 x 3 samples 5 pixels apart around the
// flare, weighted 1 2 1 / 2 3 2 / 1 2 1 of 9 and held to 1: a surface well in
// front of some samples hides their weights.
TEST_F(CD3DFlaresTest, CoronaCoverageWeighsItsSamples)
{
    CREFlare Flare;
    CCObject Object;
    SFlareViewSlot& Slot = mfCoronaAtCentre(Flare, Object);
    // The samples' rows and columns on the surface: 5 before the flare's
    // pixel, at it and 5 after (rows from the top).
    const LONG x = 320, y = mpRenderer->mnScreenHeight - 240;
    struct SCase
    {
        const char* mszName;
        D3DRECT mHidden;
        bool mbMiddleSeen;  // the middle sample seen again after the hiding
        float mfCoverage;
    };
    const SCase Cases[] = {
        {"the left column hidden: 11 of 9", {{x - 7}, {y - 7}, {x - 3}, {y + 8}}, false, 1.0f},
        {"the middle and right columns hidden: 4 of 9", {{x - 2}, {y - 7}, {x + 8}, {y + 8}}, false, 4.0f / 9.0f},
        {"the middle and lower rows hidden: 4 of 9", {{x - 7}, {y - 2}, {x + 8}, {y + 8}}, false, 4.0f / 9.0f},
        {"all but the middle one hidden: 3 of 9", {{x - 7}, {y - 7}, {x + 8}, {y + 8}}, true, 3.0f / 9.0f},
    };
    const float* m = gCurView.mProjection;
    const float fHiding = (m[14] / -50.0f + m[10]) / m[11], fFar = (m[14] / -4000.0f + m[10]) / m[11];
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfDepthAt(-4000.0f);
        D3DRECT Hidden = Case.mHidden, Middle = {{x - 2}, {y - 2}, {x + 3}, {y + 3}};
        mpRenderer->mDirect3DDevice7->Clear(1, &Hidden, D3DCLEAR_ZBUFFER, 0, fHiding, 0);
        if (Case.mbMiddleSeen)
            mpRenderer->mDirect3DDevice7->Clear(1, &Middle, D3DCLEAR_ZBUFFER, 0, fFar, 0);
        float Color[4] = {};
        mpRenderer->mfUpdateCoronas(Color, &Object);
        EXPECT_NEAR(Slot.mfVisibility, Case.mfCoverage, 1e-6f);
    }
}

// The flare's screen y counts from the bottom, the depth surface's rows from
// the top: a corona 100 above the bottom samples rows 375, 380 and 385.
TEST_F(CD3DFlaresTest, CoronaSamplesTheRowsOfItsHeightFromTheBottom)
{
    CREFlare Flare;
    CCObject Object;
    SFlareViewSlot& Slot = mfCoronaAtCentre(Flare, Object);
    Slot.mnScreenY = 100;
    struct SCase
    {
        const char* mszName;
        LONG mnTop, mnBottom;  // rows of the surface hiding the corona
        float mfCoverage;
    };
    const SCase Cases[] = {
        {"rows 373 to 387 hidden", 373, 388, 0.0f},
        {"rows 93 to 107 hidden", 93, 108, 1.0f},
    };
    const float* m = gCurView.mProjection;
    const float fHiding = (m[14] / -50.0f + m[10]) / m[11];
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfDepthAt(-4000.0f);
        D3DRECT Hidden = {{313}, {Case.mnTop}, {328}, {Case.mnBottom}};
        mpRenderer->mDirect3DDevice7->Clear(1, &Hidden, D3DCLEAR_ZBUFFER, 0, fHiding, 0);
        float Color[4] = {};
        mpRenderer->mfUpdateCoronas(Color, &Object);
        EXPECT_NEAR(Slot.mfVisibility, Case.mfCoverage, 1e-6f);
    }
}

TEST_F(CD3DFlaresTest, SunFlaresLieOnTheLineToTheSunWhenItIsAhead)
{
    SFlare Flares[2] = {};
    Flares[0].mfScale = 2.0f;
    Flares[1].mfScale = 1.0f;
    Flares[1].mfLocation = 1.0f;
    // Orange (1, 0.6, 0.3) as the compiler stores it here: red and blue
    // exchanged. The device colour has red in bits 16 to 23.
    for (SFlare& Flare : Flares)
    {
        Flare.mColor[0] = 0.3f;
        Flare.mColor[1] = 0.6f;
        Flare.mColor[2] = Flare.mColor[3] = 1.0f;
    }
    SFlareSet Set = {};
    Set.mnNumFlares = 2;
    Set.mpFlares = Flares;
    r_SunFlares.mnValue = 1;

    // The sun up and ahead: the flares from its point 5 ahead towards the
    // screen centre.
    const float Sun[3] = {1000.0f, 0.0f, 1000.0f};
    std::memcpy(gSunOrigin, Sun, sizeof Sun);
    mpRenderer->mfDrawSunFlares(&Set);
    const auto& Draws = fStandinLog().mDraws;
    ASSERT_EQ(Draws.size(), 2u);
    EXPECT_NEAR(Flares[0].mScratch[0], 5.0f, 1e-4f);
    EXPECT_NEAR(Flares[0].mScratch[2], 5.0f, 1e-4f);
    EXPECT_NEAR(Flares[1].mScratch[2], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Flares[0].mScratch[3], 10.0f);
    EXPECT_EQ(Draws[0].mnVertices, 4u);
    EXPECT_NEAR(Draws[0].mfVertex(0)[1], 10.0f, 1e-4f);  // position + left x size
    // Corners: left and up, right and up, right and down, left and down,
    // the texture upright over them. Words: x y z, reserved, colour,
    // specular, u v.
    const float Corners[4][4] = {{10, 15, 0, 0}, {-10, 15, 1, 0}, {-10, -5, 1, 1}, {10, -5, 0, 1}};
    for (int k = 0; k < 4; ++k)
    {
        const float* p = Draws[0].mfVertex(k);
        EXPECT_NEAR(p[1], Corners[k][0], 1e-4f) << k;
        EXPECT_NEAR(p[2], Corners[k][1], 1e-4f) << k;
        EXPECT_FLOAT_EQ(p[6], Corners[k][2]) << k;
        EXPECT_FLOAT_EQ(p[7], Corners[k][3]) << k;
    }
    for (const auto& Draw : Draws)
    {
        uint32_t nColor;
        std::memcpy(&nColor, &Draw.mfVertex(0)[4], 4);
        EXPECT_EQ(nColor, 0xFFFF994Cu);
    }
    const SStandinLog& Log = fStandinLog();
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_SRCBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_DESTBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(Log.mnRenderStates[D3DRENDERSTATE_ZENABLE], DWORD(D3DZB_FALSE));
    EXPECT_NEAR(gCurView.mProjection[10], -4097.0f / 4095.0f, 1e-6f);

    // Behind or too far aside (cosine 0.2 or less): nothing.
    fStandinClearLog();
    const float Aside[3] = {200.0f, 1000.0f, 0.0f};
    std::memcpy(gSunOrigin, Aside, sizeof Aside);
    mpRenderer->mfDrawSunFlares(&Set);
    EXPECT_TRUE(fStandinLog().mDraws.empty());
    r_SunFlares.mnValue = 0;
    std::memcpy(gSunOrigin, Sun, sizeof Sun);
    mpRenderer->mfDrawSunFlares(&Set);
    EXPECT_TRUE(fStandinLog().mDraws.empty());
}

TEST_F(CD3DFlaresTest, ParticlesArePointsOrLinesFromTheirTrail)
{
    SEffector Effector = {};
    Effector.mLayers[0].mnInUse = 1;
    Effector.mLayers[0].mnState = 0x22;
    gRBLayerArray = Effector.mLayers;
    SParticle Particles[2] = {};
    Particles[0].mpNext = &Particles[1];
    for (int i = 0; i < 2; ++i)
    {
        Particles[i].mPos[0] = 10.0f * (i + 1);
        Particles[i].mTrail[0][0] = 1.0f * (i + 1);
        Particles[i].mColor[0] = Particles[i].mColor[3] = 1.0f;
        Particles[i].mPrevColor[2] = Particles[i].mPrevColor[3] = 1.0f;
    }
    SParticleInfo Info = {};
    Info.mpActive = &Particles[0];

    EXPECT_EQ(mpRenderer->mfDrawParticles(nullptr, 0), 0);
    struct SCase
    {
        int mnDrawType;
        D3DPRIMITIVETYPE meType;
        DWORD mnVertices;
    };
    const SCase Cases[] = {{EPDT_Points, D3DPT_POINTLIST, 2}, {EPDT_Lines, D3DPT_LINELIST, 4}};
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mnDrawType);
        fStandinClearLog();
        Info.mParticle.mnDrawType = Case.mnDrawType;
        EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1);
        ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
        const SStandinDraw& Draw = fStandinLog().mDraws[0];
        EXPECT_EQ(Draw.meType, Case.meType);
        ASSERT_EQ(Draw.mnVertices, Case.mnVertices);
        uint32_t nColor;
        std::memcpy(&nColor, &Draw.mfVertex(0)[4], 4);
        EXPECT_EQ(nColor, Case.mnDrawType == EPDT_Lines ? 0xFF0000FFu : 0xFFFF0000u);
        // A line runs from the particle's last trail point to its position.
        EXPECT_FLOAT_EQ(Draw.mfVertex(0)[0], Case.mnDrawType == EPDT_Lines ? 1.0f : 10.0f);
        EXPECT_FLOAT_EQ(Draw.mfVertex(Case.mnVertices - 1)[0], 20.0f);
        EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_DESTBLEND], DWORD(D3DBLEND_ONE));
    }
    Info.mpActive = nullptr;
    fStandinClearLog();
    EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1);
    EXPECT_TRUE(fStandinLog().mDraws.empty());
}
// A flare or a spray layer whose texture fails to upload: the bind's error
// path releases the device, and nothing more is asked of it.
TEST_F(CD3DFlaresTest, AFlareOrSprayWhoseTextureFailsToUploadIsNotDrawn)
{
    CTexTable Table;
    STexPicD3D* pTex = Table.mfAdd(8, 8);
    D3D_BuildSingleMip(pTex, fTexPattern(8 * 8).data(), 0, 0);
    SFlare Flare = {};
    Flare.mfScale = 1.0f;
    Flare.mpTexture = pTex;
    SFlareSet Set = {};
    Set.mnNumFlares = 1;
    Set.mpFlares = &Flare;
    const float Sun[3] = {1000.0f, 0.0f, 1000.0f};
    std::memcpy(gSunOrigin, Sun, sizeof Sun);
    SEffector Spray = {};
    Spray.mLayers[0].mnInUse = 1;
    Spray.mLayers[0].mnState = 0x22;
    Spray.mLayers[0].mStages[0].mpTexture = pTex;
    SParticle Particle = {};
    SParticleInfo Info = {};
    Info.mpActive = &Particle;
    const std::pair<const char*, std::function<void()>> Calls[] = {
        {"sun flare",
         [&] {
             r_SunFlares.mnValue = 1;
             mpRenderer->mfDrawSunFlares(&Set);
             r_SunFlares.mnValue = 0;
         }},
        {"spray", [&] { EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1); }},
    };
    for (const auto& Call : Calls)
    {
        SCOPED_TRACE(Call.first);
        if (!mpRenderer->mDirect3DDevice7)
        {
            ASSERT_EQ(mpRenderer->mfSetRes(), 1);
            mpRenderer->mDirect3DDevice7->BeginScene();
        }
        gRBLayerArray = Spray.mLayers;
        mpRenderer->mfFlush();  // the next bind fills the texture again
        fStandinClearLog();
        mfConsole().mfClear();
        fStandinFailOnce("IDirectDrawSurface7::Lock", DDERR_SURFACELOST);
        Call.second();
        EXPECT_TRUE(mfLogged("D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n"));
        EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
        EXPECT_TRUE(fStandinLog().mDraws.empty());
    }
}

// Particles draw with the white texture of the data root, over whatever
// texture was bound before.
class CD3DParticleTextureTest : public CCorvaneOpenTest
{
protected:
    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        mfWriteWhiteTexture();
        ASSERT_EQ(mfOpenDriver(), 1);
        ASSERT_NE(mpRenderer->mpWhiteTexture, nullptr);
        mpRenderer->mDirect3DDevice7->BeginScene();
    }

    void TearDown() override
    {
        if (mpRenderer->mDirect3DDevice7)
            mpRenderer->mDirect3DDevice7->EndScene();
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        CCorvaneOpenTest::TearDown();
    }
};

TEST_F(CD3DParticleTextureTest, ParticlesDrawWithTheWhiteTexture)
{
    mpRenderer->mfBindTexture(fD3DTex(mpRenderer->mpWhiteTexture)->mnBind, 0);
    IDirectDrawSurface7* pWhite = fStandinLog().mpTextures[0];
    ASSERT_NE(pWhite, nullptr);
    SParticle Particle = {};
    SParticleInfo Info = {};
    Info.mpActive = &Particle;
    for (int nDrawType : {EPDT_Points, EPDT_Lines})
    {
        SCOPED_TRACE(nDrawType);
        mpRenderer->mfBindTexture(0, 0);
        fStandinClearLog();
        Info.mParticle.mnDrawType = nDrawType;
        EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1);
        ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
        EXPECT_EQ(fStandinLog().mDraws[0].mpTextures[0], pWhite);
    }
}
}  // namespace

namespace
{
// The white texture fails to upload: the bind's error path releases the
// device and the particles are not drawn on it.
TEST_F(CD3DParticleTextureTest, ParticlesWhoseWhiteTextureFailsToUploadAreNotDrawn)
{
    SParticle Particle = {};
    SParticleInfo Info = {};
    Info.mpActive = &Particle;
    mpRenderer->mfFlush();
    fStandinClearLog();
    mfConsole().mfClear();
    fStandinFailOnce("IDirectDrawSurface7::Lock", DDERR_SURFACELOST);
    EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1);
    EXPECT_TRUE(mfLogged("D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n"));
    EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
    EXPECT_TRUE(fStandinLog().mDraws.empty());
}
}  // namespace
