// Blended polygons at host objects: where they stand, colour and alpha
// styles over time, the corona colour of a flare's object, quad sizes and
// axes, beams, liveness and the per-texture quad chains of anim blends;
// flares spawned for world-effect surfaces.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/WorldSurface.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
class CPolyBlendTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
        gEfManager.mnNumOrients = 1;
        memset(&gEfManager.mOrients[0], 0, sizeof(SEfOrient));
        gEfManager.mOrients[0].mnFlags = 1;  // faces the view
        memset(&mObject, 0, sizeof(mObject));
        memset(&gViewDef, 0, sizeof(gViewDef));
        gTime = 10.0f;
        mObject.mfSpawnTime = 9.0f;
        mObject.mColor[0] = mObject.mColor[1] = mObject.mColor[2] = mObject.mColor[3] = 51;
        ASSERT_EQ(RB_InitBuffers(64, 32), 1);
        // The view at the origin looks down +x with +z up.
        memset(&gCurView, 0, sizeof(gCurView));
        gCurView.mForward[0] = 1.0f;
        gCurView.mLeft[1] = 1.0f;
        gCurView.mUp[2] = 1.0f;
        gMainView = gCurView;
    }
    void TearDown() override
    {
        RB_FreeBuffers();
        memset(&gCurView, 0, sizeof(gCurView));
        memset(&gMainView, 0, sizeof(gMainView));
        gRBEffectObject = nullptr;
        memset(&gViewDef, 0, sizeof(gViewDef));
        CEffectorTest::TearDown();
    }
    CREPolyBlend* mfBlend(const std::string& Block, const char* szKind = "PolyBlend")
    {
        SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
        strcpy(pEffector->mszName, "Blend");
        std::string Body = std::string("ClientEffect '") + szKind + "' {" + Block + "}";
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        gEfManager.mfCompile(pEffector, Text.data());
        return static_cast<CREPolyBlend*>(pEffector->mpClientEffect);
    }
    CCObject mObject;
};
}  // namespace

TEST_F(CPolyBlendTest, ColourStylesFollowTheAgeOfTheObject)
{
    struct SCase
    {
        const char* mszStyles;
        float mfAge;  // seconds since the spawn
        float mColor[4];
    };
    const float g = 252.0f / 255.0f;
    const SCase kCases[] = {
        // RGB decay over 4 s: a quarter of the grey after 1 s; alpha 1 whatever the byte.
        {"RGBStyle 'Decay' (1 0 4)", 1.0f, {g / 4, g / 4, g / 4, 1.0f}},
        // Alpha decay 1 to 0 over 2 s keeps the object's colour bytes.
        {"AlphaStyle 'Decay' (1 0 2)", 1.0f, {0.2f, 0.2f, 0.2f, 0.5f}},
        {"AlphaStyle 'Decay' (1 0 2)", 2.0f, {0.2f, 0.2f, 0.2f, 0.0f}},
        {"AlphaStyle 'Decay' (1 0 2)", 5.0f, {0.2f, 0.2f, 0.2f, 0.0f}},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(std::string(Case.mszStyles) + " at " + std::to_string(Case.mfAge));
        CREPolyBlend* pBlend = mfBlend(Case.mszStyles);
        gTime = mObject.mfSpawnTime + Case.mfAge;
        float Pos[3], Color[4];
        ASSERT_EQ(pBlend->mfGetPosColor(&mObject, Pos, Color), 1);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(Color[c], Case.mColor[c], 1e-5f) << c;
    }
    // Without styles the view's light style of the object's byte.
    SLightStyleValue Styles[4] = {};
    Styles[2].mColor[0] = 0.25f;
    Styles[2].mColor[1] = 0.5f;
    gViewDef.mpLightStyles = Styles;
    mObject.mnLightStyle = 2;
    float Pos[3], Color[4];
    ASSERT_EQ(mfBlend("Scale = 1")->mfGetPosColor(&mObject, Pos, Color), 1);
    EXPECT_FLOAT_EQ(Color[0], 0.25f);
    EXPECT_FLOAT_EQ(Color[1], 0.5f);
}

TEST_F(CPolyBlendTest, DecaysOfNoLengthAndPastTheirEndsPackWithinTheByteRange)
{
    // The colour bytes of the quad: a decay of no length is over at once,
    // and a decay run before its start or past its end holds at 0 or 255.
    struct SCase
    {
        const char* mszStyles;
        float mfAge;
        int mnRgb, mnAlpha;
    };
    const SCase kCases[] = {
        {"RGBStyle 'Decay' (1 0 0)", 1.0f, 252, 255},
        {"RGBStyle 'Decay' (1 0 0)", 0.0f, 252, 255},
        {"AlphaStyle 'Decay' (0 1 0)", 0.0005f, 51, 255},
        {"RGBStyle 'Decay' (1 0 4)", -1.0f, 0, 255},
        {"RGBStyle 'Decay' (1 0 2)", 4.0f, 255, 255},
        {"AlphaStyle 'Decay' (2 0 4)", 1.0f, 51, 255},
        {"AlphaStyle 'Decay' (1 0 2)", -1.0f, 51, 255},
        {"AlphaStyle 'Decay' (0 -1 2)", 1.0f, 51, 0},
    };
    gRBEffectObject = &mObject;
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(std::string(Case.mszStyles) + " at " + std::to_string(Case.mfAge));
        CREPolyBlend* pBlend = mfBlend(std::string(Case.mszStyles) + " Orients (0)");
        gTime = mObject.mfSpawnTime + Case.mfAge;
        gRBNumVerts = gRBNumIndices = 0;
        ASSERT_EQ(pBlend->mfDraw(), 4);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(gRBColors[0].mC[c], Case.mnRgb) << c;
        EXPECT_EQ(gRBColors[0].mC[3], Case.mnAlpha);
    }
    gRBNumVerts = gRBNumIndices = 0;
}

TEST_F(CPolyBlendTest, AHiddenCoronaQueuesNothing)
{
    CREPolyBlend* pBlend = mfBlend("Orients (0)");
    mObject.mnObjFlags = COBF_FLARE;
    gRBEffectObject = &mObject;
    gRBNumVerts = gRBNumIndices = 0;
    const float Hidden[4] = {1, 1, 1, 0};
    memcpy(mpRenderer->mCoronaColor, Hidden, sizeof(Hidden));
    EXPECT_EQ(pBlend->mfDraw(), 0);
    EXPECT_EQ(gRBNumVerts, 0);
    EXPECT_EQ(mpRenderer->mfCallCount(69), 1);
    // Visible at half strength: colour times alpha, alpha 1.
    const float Half[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    memcpy(mpRenderer->mCoronaColor, Half, sizeof(Half));
    EXPECT_EQ(pBlend->mfDraw(), 4);
    EXPECT_EQ(gRBNumIndices, 6);
    EXPECT_EQ(gRBColors[0].mC[0], 127);
    EXPECT_EQ(gRBColors[0].mC[1], 63);
    EXPECT_EQ(gRBColors[0].mC[3], 255);
    gRBNumVerts = gRBNumIndices = 0;
}

TEST_F(CPolyBlendTest, QuadSizesAndBeams)
{
    // Half-size 10 by default; X scale -1 at distance 100 gives 10 too.
    struct SCase
    {
        const char* mszBlock;
        float mfDistance;
        float mfHalfX, mfHalfY;
    };
    const SCase kCases[] = {
        {"Orients (0)", 50.0f, 10.0f, 10.0f},
        {"ScalX = -1 ScalY = -2 Orients (0)", 100.0f, 10.0f, 20.0f},
        {"ScalX = 3 ScalY = 4 Orients (0)", 100.0f, 3.0f, 4.0f},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBlock);
        CREPolyBlend* pBlend = mfBlend(Case.mszBlock);
        mObject.mOrigin[0] = Case.mfDistance;
        SRBVertex Verts[4] = {};
        float Normal[3];
        pBlend->mfBuildQuad(&mObject, mObject.mOrigin, Normal, Verts, pBlend->mpOrients[0]);
        float Span[3];
        for (int a = 0; a < 3; ++a)
            Span[a] = Verts[0].mXYZ[a] - Verts[2].mXYZ[a];  // 2 sx R + 2 sy U
        EXPECT_NEAR(Span[0], 0.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(Span[1]), 2 * Case.mfHalfX, 1e-3f);
        EXPECT_NEAR(std::fabs(Span[2]), 2 * Case.mfHalfY, 1e-3f);
        EXPECT_NEAR(Normal[0], -1.0f, 1e-6f);
    }
    // A beam whose source is its origin has no width.
    CREPolyBlend* pBeam = mfBlend("Type = Beam Orients (0)");
    mObject.mOrigin[0] = mObject.mSourcePoint[0] = 5.0f;
    SRBVertex Verts[4] = {};
    float Normal[3];
    pBeam->mfBuildQuad(&mObject, mObject.mOrigin, Normal, Verts, pBeam->mpOrients[0]);
    for (const SRBVertex& V : Verts)
        EXPECT_FLOAT_EQ(V.mXYZ[0], 5.0f);
}

// A beam runs from the object's source point B to its origin E, X scale
// wide at B and Y scale wide at E, across dir x up: along +x with up +z,
// its side is -y.
TEST_F(CPolyBlendTest, ABeamRunsFromTheSourceToTheOriginAsWideAsItsScalesAtEachEnd)
{
    CREPolyBlend* pBeam = mfBlend("Type = Beam ScalX = 2 ScalY = 3 Orients (0)");
    ASSERT_NE(pBeam, nullptr);
    mObject.mOrigin[0] = 10.0f;
    SRBVertex Verts[4] = {};
    float Normal[3];
    pBeam->mfBuildQuad(&mObject, mObject.mOrigin, Normal, Verts, pBeam->mpOrients[0]);
    const float kExpected[4][3] = {{0, -2, 0}, {0, 2, 0}, {10, 3, 0}, {10, -3, 0}};
    for (int v = 0; v < 4; ++v)
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(Verts[v].mXYZ[a], kExpected[v][a]) << "corner " << v << " axis " << a;
}

// An orient of fixed axes spans its own X and Y axes and faces along minus
// its Z axis, whatever the view.
TEST_F(CPolyBlendTest, AFixedOrientSpansItsOwnAxes)
{
    CREPolyBlend* pBlend = mfBlend("ScalX = 3 ScalY = 4 Orients (0)");
    ASSERT_NE(pBlend, nullptr);
    SEfOrient Orient = {};
    const float X[3] = {0, 0, 1}, Y[3] = {1, 0, 0}, Z[3] = {0, 1, 0}, Origin[3] = {0, 0, 5};
    std::memcpy(Orient.mAxisX, X, sizeof(X));
    std::memcpy(Orient.mAxisY, Y, sizeof(Y));
    std::memcpy(Orient.mAxisZ, Z, sizeof(Z));
    std::memcpy(Orient.mOrigin, Origin, sizeof(Origin));
    const float Pos[3] = {100, 0, 0};
    SRBVertex Verts[4] = {};
    float Normal[3];
    pBlend->mfBuildQuad(&mObject, Pos, Normal, Verts, &Orient);
    // P = (100, 0, 5); corners P + 3 X + 4 Y, P - 3 X + 4 Y, P - 3 X - 4 Y, P + 3 X - 4 Y.
    const float kExpected[4][3] = {{104, 0, 8}, {104, 0, 2}, {96, 0, 2}, {96, 0, 8}};
    for (int v = 0; v < 4; ++v)
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(Verts[v].mXYZ[a], kExpected[v][a]) << "corner " << v << " axis " << a;
    EXPECT_EQ(std::vector<float>(Normal, Normal + 3), (std::vector<float>{0, -1, 0}));
}

// Where a blend stands: the sun's point for a sun object, 2000 up above the
// viewer offset by the object's x and y for one relative to the view, else
// the object's origin; without styles its colour is the object's light
// style, all four words.
TEST_F(CPolyBlendTest, ABlendStandsByItsObjectsFlagsAndTakesItsLightStyle)
{
    const float kSaved[3] = {gViewOrigin[0], gViewOrigin[1], gViewOrigin[2]};
    const float kSun[3] = {gSunOrigin[0], gSunOrigin[1], gSunOrigin[2]};
    const float View[3] = {1000, 2000, 50}, Sun[3] = {7, 8, 9};
    std::memcpy(gViewOrigin, View, sizeof(View));
    std::memcpy(gSunOrigin, Sun, sizeof(Sun));
    SLightStyleValue Styles[4] = {};
    const float fExtra = 0.75f;
    Styles[3] = {{0.25f, 0.5f, 1.0f}, 0};
    std::memcpy(&Styles[3].mnExtra, &fExtra, sizeof(fExtra));
    gViewDef.mpLightStyles = Styles;
    mObject.mnLightStyle = 3;
    const float Origin[3] = {10, 20, 30};
    std::memcpy(mObject.mOrigin, Origin, sizeof(Origin));
    const struct
    {
        uint32_t mnFlags;
        std::vector<float> mPos;
    } kCases[] = {{0, {10, 20, 30}}, {COF_SUN, {7, 8, 9}}, {COF_RELATIVETOVIEW, {1010, 2020, 2000}}};
    CREPolyBlend* pBlend = mfBlend("Orients (0)");
    ASSERT_NE(pBlend, nullptr);
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mnFlags);
        mObject.mnFlags = Case.mnFlags;
        float Pos[3], Color[4];
        ASSERT_EQ(pBlend->mfGetPosColor(&mObject, Pos, Color), 1);
        EXPECT_EQ(std::vector<float>(Pos, Pos + 3), Case.mPos);
        EXPECT_EQ(std::vector<float>(Color, Color + 4), (std::vector<float>{0.25f, 0.5f, 1.0f, 0.75f}));
    }
    mObject.mnFlags = 0;
    std::memcpy(gViewOrigin, kSaved, sizeof(kSaved));
    std::memcpy(gSunOrigin, kSun, sizeof(kSun));
}

TEST_F(CPolyBlendTest, LivenessFollowsTheDecayOrTheFrames)
{
    CREPolyBlend* pBlend = mfBlend("RGBStyle 'Decay' (1 0 2)");
    EXPECT_EQ(pBlend->mfIsAlive(nullptr, &mObject, 11.0f), 1);
    EXPECT_EQ(pBlend->mfIsAlive(nullptr, &mObject, 11.5f), 0);
    EXPECT_EQ(mfBlend("Scale = 1")->mfIsAlive(nullptr, &mObject, 1e6f), 1);
}

TEST_F(CPolyBlendTest, AnimBlendQuadsAreChainedPerTexture)
{
    CREPolyBlend* pBlend = mfBlend("Orients (0 0)", "AnimPolyBlend");
    SEfLayer Layers[MAX_EF_LAYERS] = {};
    Layers[0].mnInUse = 1;
    Layers[0].mStages[0].mpTexture = mpRenderer->mfLoadTexture("glow", 0, 0);
    gRBLayerArray = Layers;
    gRBEffectObject = &mObject;
    gRBNumVerts = gRBNumIndices = 0;
    gAnimBatches[0][0] = Layers[0].mStages[0].mpTexture;  // cleared by the first quad
    EXPECT_EQ(pBlend->mfDraw(), 8);
    STexPic* pGlow = Layers[0].mStages[0].mpTexture;
    EXPECT_EQ(gAnimBatches[0][0], pGlow);
    EXPECT_EQ(gAnimBatches[0][1], nullptr);
    SAnimQuadChain* pChain = fBackendAnimChain(pGlow);
    EXPECT_EQ(pChain->mpFirst, &gRBVerts[0]);
    EXPECT_EQ(pChain->mpLast, &gRBVerts[4]);
    const int kFirst[4] = {4, 0, 6, 4};  // count, first index, index count, next quad
    const int kSecond[4] = {4, 6, 6, 0};
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(gRBVerts[v].mnEdge, kFirst[v]) << v;
        EXPECT_EQ(gRBVerts[4 + v].mnEdge, kSecond[v]) << v;
    }
    gRBLayerArray = nullptr;
    gRBNumVerts = gRBNumIndices = 0;
}

TEST_F(CPolyBlendTest, AnimBlendRowsCoverTheFirstFourLayersAndEmptyAtEachBatch)
{
    // Five layers of one texture each: the fifth has no row, its quads are
    // not chained (and nothing is written past the four rows).
    CREPolyBlend* pBlend = mfBlend("Orients (0)", "AnimPolyBlend");
    SEffector Effector = {};
    STexPic* Textures[5];
    for (int l = 0; l < 5; ++l)
    {
        Effector.mLayers[l].mnInUse = 1;
        Textures[l] = mpRenderer->mfLoadTexture(("layer" + std::to_string(l)).c_str(), 0, 0);
        Effector.mLayers[l].mStages[0].mpTexture = Textures[l];
    }
    Effector.mnNumLayers = 5;
    mpRenderer->mfRB_BeginEffector(&Effector, nullptr);
    gRBEffectObject = &mObject;
    EXPECT_EQ(pBlend->mfDraw(), 4);
    ASSERT_EQ(MAX_ANIM_BATCH_ROWS, 4);
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_EQ(gAnimBatches[l][0], Textures[l]) << l;
        EXPECT_EQ(gAnimBatches[l][1], nullptr) << l;
    }
    EXPECT_EQ(fBackendAnimChain(Textures[4])->mpFirst, nullptr);
    // The next batch starts with empty rows, whoever draws first into it.
    mpRenderer->mfRB_BeginEffector(&Effector, nullptr);
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(gAnimBatches[l][0], nullptr) << l;
    gRBNumVerts = gRBNumIndices = 0;
}

TEST_F(CPolyBlendTest, FlaresAreSpawnedWithAnObjectAtTheLight)
{
    // A world-effect surface record, by byte offset: origin at 64, colour at
    // 76, normal at 100, the bound style at 128 and the surface style at 132.
    std::vector<uint8_t> Record(136, 0);
    const auto Put = [&Record](int nOffset, const void* p, size_t n) {
        memcpy(&Record[nOffset], p, n);
    };
    const float Origin[3] = {1, 2, 3}, Color[3] = {0.5f, 0.25f, 1}, Normal[3] = {0, 0, 1};
    const int32_t nBound = 5, nStyle = 130;
    Put(64, Origin, sizeof(Origin));
    Put(76, Color, sizeof(Color));
    Put(100, Normal, sizeof(Normal));
    Put(128, &nBound, 4);
    Put(132, &nStyle, 4);

    SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
    CREFlareProp Prop;
    SWorldSurface Surface = {};
    auto* pFlare = static_cast<CREFlare*>(
        Prop.mfSpawn(pEffector, &Surface, reinterpret_cast<const SWorldFileSurface*>(Record.data())));
    ASSERT_NE(pFlare, nullptr);
    EXPECT_EQ(pFlare->mnType, ERE_Flare);
    EXPECT_FLOAT_EQ(pFlare->mColor[1], 0.25f);
    EXPECT_FLOAT_EQ(pFlare->mfAlpha, 1.0f);
    EXPECT_FLOAT_EQ(pFlare->mNormal[2], 1.0f);
    EXPECT_EQ(pFlare->mnBaseLightStyle, 130);
    EXPECT_EQ(pFlare->mnLightStyle, 130);
    EXPECT_EQ(mfHost().mfLightStyleBinding(5), 130);
    for (const SFlareViewSlot& Slot : pFlare->mSlots)
        EXPECT_EQ(Slot.mnFrame, -1);
    ASSERT_NE(Surface.mpObject, nullptr);
    EXPECT_FLOAT_EQ(Surface.mpObject->mOrigin[2], 3.0f);
    EXPECT_FLOAT_EQ(Surface.mpObject->mAxes[1][1], 1.0f);
    EXPECT_EQ(Surface.mpObject->mnObjFlags, uint32_t(COBF_FLARE));
    EXPECT_EQ(Surface.mpObject->mpOwner, pFlare);

    // NoBreakable: no own style, nothing bound.
    pEffector->mnFlags |= EF_NOBREAKABLE;
    SWorldSurface Second = {};
    auto* pPlain = static_cast<CREFlare*>(
        Prop.mfSpawn(pEffector, &Second, reinterpret_cast<const SWorldFileSurface*>(Record.data())));
    EXPECT_EQ(pPlain->mnLightStyle, -1);
    pFlare->mfDestroy(1);
    pPlain->mfDestroy(1);
    gHost.mMemory->mfFree(Surface.mpObject);
    gHost.mMemory->mfFree(Second.mpObject);
}

TEST_F(CPolyBlendTest, AFlareInViewQueuesItsCorona)
{
    // Identity matrices: clip space is the point itself; a 100 x 100 viewport.
    memset(&gCurTransform, 0, sizeof(gCurTransform));
    for (int i = 0; i < 4; ++i)
        gCurTransform.mModelView[5 * i] = gCurView.mProjection[5 * i] = 1.0f;
    gCurView.mViewport[2] = gCurView.mViewport[3] = 100;
    gViewDef.mfTime = 7.0f;
    gFrameCounter = 5;
    gRBNumObjects = 0;
    gNumRendItems = 0;
    const int nCoronas = r_Coronas.mnValue;
    r_Coronas.mnValue = 1;

    SEffector* pCorona = CEffector::mfAlloc(EFK_WorldEffect, -1);
    pCorona->mpClientEffect = new CREPolyBlend();
    pCorona->meSort = static_cast<eSort>(9);
    SEffector* pEffect = CEffector::mfAlloc(EFK_WorldEffect, -1);
    auto* pProp = new CREFlareProp();
    pProp->mpCorona = pCorona;
    pProp->mnEmitType = EFEMIT_Point;
    pEffect->mpClientEffect = pProp;

    CREFlare Flare;
    Flare.mColor[0] = 0.5f;
    Flare.mColor[1] = 0.25f;
    Flare.mColor[2] = 1.0f;
    struct SCase
    {
        float mPoint[3];
        float mfBreakAgo;  // a break started that long before gTime, 0 for none
        int mnResult;
        float mfFactor;
    };
    const SCase kCases[] = {
        {{0.5f, 0.5f, 0.5f}, 0.0f, 0, 1.0f},
        {{0.5f, 0.5f, 0.5f}, 0.1f, 0, 0.6f},   // 0.1 s into a break
        {{2.0f, 0.0f, 0.0f}, 0.0f, 1, 0.0f},   // outside the frustum
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mfBreakAgo);
        memcpy(mObject.mOrigin, Case.mPoint, sizeof(Case.mPoint));
        Flare.mfBreakStart = Case.mfBreakAgo != 0.0f ? gTime - Case.mfBreakAgo : 0.0f;
        Flare.mfBreakEnd = gTime + 5.0f;
        const int nItems = gNumRendItems;
        EXPECT_EQ(Flare.mfCheckVisible(&mObject, pEffect), Case.mnResult);
        if (Case.mnResult)
        {
            EXPECT_EQ(gNumRendItems, nItems);
            continue;
        }
        const SFlareViewSlot& Slot = Flare.mSlots[0];
        EXPECT_EQ(Slot.mnFrame, 5);
        EXPECT_FLOAT_EQ(Slot.mfFadeStart, 5.0f);  // not seen last frame: two seconds back
        EXPECT_EQ(Slot.mnScreenX, 75);
        EXPECT_EQ(Slot.mnScreenY, 75);
        EXPECT_NEAR(Slot.mColor[0], 0.5f * Case.mfFactor, 1e-5f);
        EXPECT_NEAR(Slot.mColor[2], 1.0f * Case.mfFactor, 1e-5f);
        ASSERT_EQ(gNumRendItems, nItems + 1);
        EXPECT_EQ(gRendItems[nItems].mpElement, pCorona->mpClientEffect);
        EXPECT_EQ(gRendItems[nItems].mnSortKey,
                  (9u << 28) | (uint32_t(gRBNumObjects - 1) << 18) | (uint32_t(pCorona->mnId) << 7));
        EXPECT_EQ(gRBObjects[gRBNumObjects - 1], &mObject);
    }
    r_Coronas.mnValue = 0;
    EXPECT_EQ(Flare.mfCheckVisible(&mObject, pEffect), 1);  // coronas off: nothing queued
    EXPECT_EQ(gNumRendItems, 2);
    r_Coronas.mnValue = nCoronas;
    gRBNumObjects = 0;
    gNumRendItems = 0;
    memset(&gCurTransform, 0, sizeof(gCurTransform));
}

// Style numbers of the surface record outside the host's 256 light styles
// are no style: the host is not asked to bind them, and a flare coloured by
// its light style takes its own colour instead of reading past the view's
// light-style array.
TEST_F(CPolyBlendTest, FlareStylesOutsideTheHostsLightStylesAreNoStyle)
{
    struct SCase
    {
        int32_t mnBound;  // record offset 128
        int32_t mnStyle;  // record offset 132
        int mnBoundTo;    // the host's binding of mnBound afterwards, -1 none
        int mnOwnStyle;
    };
    const SCase kCases[] = {
        {5, 130, 130, 130},
        {6, 256, -1, -1},
        {7, 100000, -1, -1},
        {8, -3, -1, -1},
        {256, 130, -1, 130},
        {-7, 130, -1, 130},
    };
    memset(&gCurTransform, 0, sizeof(gCurTransform));
    for (int i = 0; i < 4; ++i)
        gCurTransform.mModelView[5 * i] = gCurView.mProjection[5 * i] = 1.0f;
    gCurView.mViewport[2] = gCurView.mViewport[3] = 100;
    const int nCoronas = r_Coronas.mnValue;
    r_Coronas.mnValue = 1;
    // Exactly the host's array: a read past it is caught.
    std::vector<SLightStyleValue> Styles(256);
    Styles[130].mColor[0] = Styles[130].mColor[1] = Styles[130].mColor[2] = 0.75f;
    gViewDef.mpLightStyles = Styles.data();
    SEffector* pEffect = CEffector::mfAlloc(EFK_WorldEffect, -1);
    auto* pProp = new CREFlareProp();
    pProp->mnRgbStyle = EFRGB_LightStyle;
    pProp->mnEmitType = EFEMIT_Point;
    pEffect->mpClientEffect = pProp;
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(std::to_string(Case.mnBound) + " " + std::to_string(Case.mnStyle));
        std::vector<uint8_t> Record(136, 0);
        const float Color[3] = {0.5f, 0.25f, 1.0f};
        memcpy(&Record[76], Color, sizeof(Color));
        memcpy(&Record[128], &Case.mnBound, 4);
        memcpy(&Record[132], &Case.mnStyle, 4);
        SWorldSurface Surface = {};
        auto* pFlare = static_cast<CREFlare*>(
            pProp->mfSpawn(pEffect, &Surface, reinterpret_cast<const SWorldFileSurface*>(Record.data())));
        ASSERT_NE(pFlare, nullptr);
        EXPECT_EQ(mfHost().mfLightStyleBinding(Case.mnBound), Case.mnBoundTo);
        EXPECT_EQ(pFlare->mnLightStyle, Case.mnOwnStyle);
        EXPECT_EQ(pFlare->mnBaseLightStyle, Case.mnStyle);

        Surface.mpObject->mOrigin[0] = Surface.mpObject->mOrigin[1] = Surface.mpObject->mOrigin[2] = 0.5f;
        EXPECT_EQ(pFlare->mfCheckVisible(Surface.mpObject, pEffect), 1);  // no corona to queue
        const float* pSlot = pFlare->mSlots[0].mColor;
        const float* pExpected = Case.mnOwnStyle >= 0 ? Styles[130].mColor : Color;
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(pSlot[c], pExpected[c]) << c;
        pFlare->mfDestroy(1);
        gHost.mMemory->mfFree(Surface.mpObject);
    }
    r_Coronas.mnValue = nCoronas;
    memset(&gCurTransform, 0, sizeof(gCurTransform));
}
