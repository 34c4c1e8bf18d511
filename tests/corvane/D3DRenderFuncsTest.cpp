// The render routines of the draw kinds: colour operations through the
// stage cache, single-stage and two-stage passes, command arrays, screen
// batches and the fog-layer skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/corvane/D3DRenderFuncsTestFixture.h"

namespace
{
using D3DRenderFuncsTest = CD3DRenderFuncsTest;

// A vertex in this format is x, y, z, a colour and one texture pair, so the first u is float 4.
// The two-stage format below adds a second pair, whose u is float 6. The vertex checks further
// down index floats by this layout.
constexpr DWORD FVF_ONE_TEX = 0x142;
constexpr DWORD FVF_TWO_TEX = 0x242;

TEST_F(D3DRenderFuncsTest, SlotSixtySixGivesARoutinePerKindAndNoneForOthers)
{
    const struct
    {
        int mnKind;
        TfRenderRoutine mpfExpected;
    } Cases[] = {
        {0, &CRender3DD3D::mfRenderEffector},     {1, &CRender3DD3D::mfRenderPortalEffector},
        {2, &CRender3DD3D::mfRenderCmdsEffector}, {4, &CRender3DD3D::mfRenderScreenEffector},
        {5, &CRender3DD3D::mfRenderAnimEffector}, {6, nullptr},
        {-1, nullptr},                            {100, nullptr},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(mpRenderer->mfGetDrawFunc(Case.mnKind), Case.mpfExpected) << Case.mnKind;
    // Kind 3 differs from the unknown kinds in having a routine at all; the next test shows that
    // it draws nothing.
    EXPECT_NE(mpRenderer->mfGetDrawFunc(3), nullptr);
}

TEST_F(D3DRenderFuncsTest, KindThreeAndUnknownKindsDrawNothing)
{
    for (int nKind : {3, 6, -1})
    {
        // For kinds 6 and -1 this stores a null routine in the effector, so the flush below also
        // proves that ending a batch copes with an effector that has no routine.
        mfUseKind(nKind);
        fStandinClearLog();
        mfFlush();
        EXPECT_EQ(fStandinLog().mfCount(SEV_DRAW), 0) << nKind;
        EXPECT_EQ(fStandinLog().mfCount(SEV_STAGESTATE), 0) << nKind;
        EXPECT_EQ(fStandinLog().mfCount(SEV_TEXTURE), 0) << nKind;
    }
}

// The portal kind leaves out a layer whose first stage is a lightmap stage;
// the plain kind leaves out the batch of a spray whose life is over.
TEST_F(D3DRenderFuncsTest, LayersThatDrawNothing)
{
    CCObject Spray;
    std::memset(&Spray, 0, sizeof Spray);
    // Only the address of this int is used, as a non-null element pointer that marks the effector
    // as a spray's. It must not be read through, because there is no CRendElement behind it.
    int nClientEffect = 0;  // stands for the spray's element
    struct SCase
    {
        const char* mszName;
        int mnKind;
        int mbLightmapStage;
        bool mbSpray;
        int mnFinished;
        int mnDraws;
    };
    // Each kind has a drawing row and a silent row that differ in one field, so a silent row can
    // only be explained by that field: the lightmap stage for kind 1, the finished mark for kind
    // 0.
    const SCase Cases[] = {
        {"portal layer", 1, 0, false, 0, 1},
        {"portal layer of a lightmap stage", 1, 1, false, 0, 0},
        {"spray alive", 0, 0, true, 0, 1},
        {"spray finished", 0, 0, true, 1, 0},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        SEfLayer& Layer = mfUseKind(Case.mnKind);
        Layer.mStages[0].mnLightmapStage = Case.mbLightmapStage;
        mpEffector->mpClientEffect = Case.mbSpray ? reinterpret_cast<CRendElement*>(&nClientEffect) : nullptr;
        Spray.mnFinished = Case.mnFinished;
        mfBegin();
        // The current object is set after the batch has begun and just before it ends, so this is
        // the object in force when the routine looks at mnFinished.
        gRBCurObject = &Spray;
        fStandinClearLog();
        mpRenderer->mfRB_End();
        // Spray and nClientEffect are locals, while the global and the effector outlive this pass
        // of the loop. Both pointers are cleared before the check so that nothing later meets a
        // stale one.
        gRBCurObject = nullptr;
        mpEffector->mpClientEffect = nullptr;
        Layer.mStages[0].mnLightmapStage = 0;
        EXPECT_EQ(fStandinLog().mfCount(SEV_DRAW), Case.mnDraws);
    }
}

struct SColorOpCase
{
    int mnCode;
    DWORD mnColorOp;
};

TEST_F(D3DRenderFuncsTest, SingleStageSetsTheColourOperationOnceAndDrawsTheTriangles)
{
    // The order of the rows matters. Neighbouring rows have different codes, because the stage
    // cache compares codes and not device operations: ECO_AddSigned and ECO_AddSigned2X both end
    // as D3DTOP_MODULATE, yet each change of code must reach the device once. Codes with no
    // operation of their own, such as 5 and 11, fall back to modulation.
    const SColorOpCase Cases[] = {
        {ECO_None, D3DTOP_DISABLE},
        {ECO_Modulate2X, D3DTOP_MODULATE2X},
        {ECO_Modulate4X, D3DTOP_MODULATE4X},
        {ECO_BlendDiffuseAlpha, D3DTOP_BLENDDIFFUSEALPHA},
        {5, D3DTOP_MODULATE},
        {ECO_Add, D3DTOP_ADD},
        {ECO_AddSigned, D3DTOP_MODULATE},
        {ECO_AddSigned2X, D3DTOP_MODULATE},
        {ECO_BumpEnvMap, D3DTOP_BUMPENVMAP},
        {ECO_SelectArg1, D3DTOP_SELECTARG1},
        {11, D3DTOP_MODULATE},
        {ECO_Modulate, D3DTOP_MODULATE},
    };
    SEfLayer& Layer = mfUseKind(0);
    for (const SColorOpCase& Case : Cases)
    {
        Layer.mStages[0].mnColorOp = Case.mnCode;
        // Code 1 after code 11 shows the same operation but a new code.
        fStandinClearLog();
        mfFlush();
        // Comparing the whole list catches a doubled set as well as a wrong value; the final
        // device state alone would hide the repeat.
        EXPECT_EQ(fStageSets(0, D3DTSS_COLOROP), std::vector<DWORD>{Case.mnColorOp}) << Case.mnCode;
        EXPECT_EQ(mpRenderer->mnTexEnvMode[0], Case.mnCode);
        ASSERT_EQ(fStandinLog().mDraws.size(), 1u) << Case.mnCode;
        const SStandinDraw& Draw = fStandinLog().mDraws[0];
        EXPECT_TRUE(Draw.mbIndexed && Draw.mbStrided && !Draw.mbRejected);
        EXPECT_EQ(Draw.meType, D3DPT_TRIANGLELIST);
        EXPECT_EQ(Draw.mnFVF, FVF_ONE_TEX);
        // mfFlush appends two triangles by default, which gives six indices.
        EXPECT_EQ(Draw.mIndices.size(), 6u);
        EXPECT_NE(Draw.mpTextures[0], nullptr);

        // The same code again: no colour-operation change.
        fStandinClearLog();
        mfFlush();
        EXPECT_TRUE(fStageSets(0, D3DTSS_COLOROP).empty()) << Case.mnCode;
        EXPECT_EQ(fStandinLog().mDraws.size(), 1u);
    }
}

TEST_F(D3DRenderFuncsTest, SingleStageUsesTheLayerStateWordAndBaseCoordinates)
{
    SEfLayer& Layer = mfUseKind(0);
    Layer.mnState = 0x102023;
    mfFlush();
    EXPECT_EQ(mpRenderer->mnStateWord, 0x102023u);
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    // Vertex 4 is the second corner of the second triangle. That triangle starts at x 10 and its
    // second corner lies one further, hence 11; u 0.25 marks the base set, since the lightmap set
    // holds 0.75.
    const float* pVertex = fStandinLog().mDraws[0].mfVertex(4);
    EXPECT_FLOAT_EQ(pVertex[0], 11.0f);
    EXPECT_FLOAT_EQ(pVertex[4], 0.25f);
}

TEST_F(D3DRenderFuncsTest, AStageWithoutTextureDrawsNothing)
{
    for (int nKind : {0, 1, 2, 4, 5})
    {
        // mfUseKind puts the texture back for each kind, so the null below has to be stored after
        // it.
        SEfLayer& Layer = mfUseKind(nKind);
        Layer.mStages[0].mpTexture = nullptr;
        fStandinClearLog();
        mfFlush();
        EXPECT_EQ(fStandinLog().mfCount(SEV_DRAW), 0) << nKind;
    }
}

TEST_F(D3DRenderFuncsTest, TwoStagesDrawInOnePassWithTheStagesSwappedAndOpaque)
{
    mpRenderer->mbMultitexture = 1;
    SEfLayer& Layer = mfUseKind(0);
    mfAddStage(Layer, 1, mpTexB);
    Layer.mnState = 0x102023;  // blended, no depth writes: not used by this pass

    // The surfaces each texture is resident in, bound one by one first.
    mpRenderer->mfBindTexture(mpTexB->mnBind, 0);
    IDirectDrawSurface7* pSurfaceB = fBound(0);
    mpRenderer->mfBindTexture(mpTexA->mnBind, 0);
    IDirectDrawSurface7* pSurfaceA = fBound(0);
    // If both textures lived in one surface, the swap checks below would pass whatever the stage
    // order was.
    ASSERT_NE(pSurfaceA, pSurfaceB);

    fStandinClearLog();
    mfFlush();
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    const SStandinDraw& Draw = fStandinLog().mDraws[0];
    EXPECT_EQ(Draw.mnFVF, FVF_TWO_TEX);
    EXPECT_FALSE(Draw.mbRejected);
    // The lightmap texture goes to stage 0 and the base texture to stage 1, the reverse of their
    // order in the layer. The coordinate sets have to be swapped with them, or each texture would
    // be sampled with the other's coordinates.
    EXPECT_EQ(Draw.mpTextures[0], pSurfaceB);
    EXPECT_EQ(Draw.mpTextures[1], pSurfaceA);
    // x y z colour, then the lightmap set on stage 0 and the base set on 1.
    EXPECT_FLOAT_EQ(Draw.mfVertex(1)[4], 0.75f);
    EXPECT_FLOAT_EQ(Draw.mfVertex(1)[6], 0.25f);
    // The pass applies its own word in place of the layer's 0x102023, which is why depth writes
    // are on and blending is off below.
    EXPECT_EQ(mpRenderer->mnStateWord, 0x100u);
    EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZWRITEENABLE], DWORD(TRUE));
    EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ALPHABLENDENABLE], DWORD(FALSE));

    // Left behind: stage 0 current and modulating, stage 1 disabled.
    EXPECT_EQ(mpRenderer->mnCurStage, 0);
    EXPECT_EQ(mpRenderer->mnTexEnvMode[0], ECO_Modulate);
    EXPECT_EQ(mpRenderer->mnTexEnvMode[1], ECO_None);
    EXPECT_EQ(fStandinLog().mnStageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(fStandinLog().mnStageStates[1][D3DTSS_ALPHAOP], DWORD(D3DTOP_DISABLE));
    // The log keeps both sets in order: stage 1 takes its second alpha argument while the pass
    // draws and is disabled afterwards. The final state checked above would not show the first of
    // them.
    EXPECT_EQ(fStageSets(1, D3DTSS_ALPHAOP), (std::vector<DWORD>{D3DTOP_SELECTARG2, D3DTOP_DISABLE}));
}

TEST_F(D3DRenderFuncsTest, ThirdStageWithoutBumpEnvironmentDrawsOnlyTheBase)
{
    mpRenderer->mbMultitexture = 1;
    mpRenderer->mbBumpEnv = 0;
    SEfLayer& Layer = mfUseKind(0);
    mfAddStage(Layer, 1, mpTexB);
    mfAddStage(Layer, 2, mpTexC);
    // Binding the base texture alone first reveals its surface, so that the draw can be compared
    // with it after the log is cleared.
    mpRenderer->mfBindTexture(mpTexA->mnBind, 0);
    IDirectDrawSurface7* pSurfaceA = fBound(0);
    fStandinClearLog();
    mfFlush();
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    // The one-pair format shows that the second stage is dropped together with the third, rather
    // than drawn as a two-stage pass without the bump stage.
    EXPECT_EQ(fStandinLog().mDraws[0].mnFVF, FVF_ONE_TEX);
    EXPECT_EQ(fStandinLog().mDraws[0].mpTextures[0], pSurfaceA);
    EXPECT_FLOAT_EQ(fStandinLog().mDraws[0].mfVertex(0)[4], 0.25f);
}

// A two-stage pass leaves its lightmap set on coordinate stream 0. Every
// layer of a later effector of two layers (whose flush does not point the
// streams itself) draws with its own base set again.
TEST_F(D3DRenderFuncsTest, LayersAfterATwoStagePassDrawTheirBaseCoordinates)
{
    mpRenderer->mbMultitexture = 1;
    // The count 3 opens a strip over vertices 0, 1 and 2, and the closing 0 ends the array.
    std::vector<uint16_t> Commands = {3, 0, 1, 2, 0};
    for (int nKind : {0, 1, 2, 4, 5})
    {
        SCOPED_TRACE(nKind);
        // The previous kind left the effector with two layers. The pass that dirties the streams
        // needs just one, so the count is set back first.
        mfSetLayers(mpEffector, 1);
        SEfLayer& Layer = mfUseKind(0);
        mfAddStage(Layer, 1, mpTexB);
        mfFlush();
        // Without its second texture the layer is single-stage again. This must come before the
        // copy into layer 1 below, or that layer would start another two-stage pass.
        Layer.mStages[1].mpTexture = nullptr;

        mfUseKind(nKind);
        mfSetLayers(mpEffector, 2);
        mpEffector->mLayers[1] = Layer;
        fStandinClearLog();
        mfBegin();
        gRBExtIndices = Commands.data();
        mpRenderer->mfRB_End();
        gRBExtIndices = nullptr;
        const auto& Draws = fStandinLog().mDraws;
        ASSERT_EQ(Draws.size(), 2u);
        // A leaked lightmap stream would show 0.75 here. For kind 4 the u is float 6 and not 4,
        // because its screen vertices carry a reciprocal w and a second colour before the texture
        // pair.
        for (const SStandinDraw& Draw : Draws)
            EXPECT_FLOAT_EQ(Draw.mfVertex(1)[nKind == 4 ? 6 : 4], 0.25f);
    }
}

struct SCommandCase
{
    const char* mszName;
    std::vector<int16_t> mCommands;
    std::vector<std::pair<D3DPRIMITIVETYPE, std::vector<WORD>>> mRuns;
};

TEST_F(D3DRenderFuncsTest, CommandArraysDrawStripsAndFansUntilZero)
{
    // A positive count starts a strip, a negative one a fan of that many indices, and 0 ends the
    // array. In the second case 3 takes 0, 1, 2 as a strip and -4 takes 5, 4, 3, 2 as a fan. In
    // the first case the 0 comes at once, so the run behind it must not be drawn.
    const SCommandCase Cases[] = {
        {"empty", {0, 3, 0, 1, 2}, {}},
        {"strip and fan",
         {3, 0, 1, 2, -4, 5, 4, 3, 2, 0},
         {{D3DPT_TRIANGLESTRIP, {0, 1, 2}}, {D3DPT_TRIANGLEFAN, {5, 4, 3, 2}}}},
    };
    // The single-stage round has to come first: the second round turns multitexturing on and adds
    // a stage, and neither is undone.
    for (bool bTwoStages : {false, true})
    {
        SEfLayer& Layer = mfUseKind(2);
        if (bTwoStages)
        {
            mpRenderer->mbMultitexture = 1;
            mfAddStage(Layer, 1, mpTexB);
        }
        for (const SCommandCase& Case : Cases)
        {
            // The buffer's array is unsigned, so -4 is stored as 65532. The routine has to read
            // the count back as a signed 16-bit value to see a fan.
            std::vector<uint16_t> Commands(Case.mCommands.begin(), Case.mCommands.end());
            fStandinClearLog();
            // The two appended triangles supply vertices 0 to 5, which covers the highest index in
            // the commands. Their own six indices are not what gets drawn.
            mfBegin();
            gRBExtIndices = Commands.data();
            mpRenderer->mfRB_End();
            const auto& Draws = fStandinLog().mDraws;
            ASSERT_EQ(Draws.size(), Case.mRuns.size()) << Case.mszName;
            for (size_t n = 0; n < Draws.size(); ++n)
            {
                EXPECT_EQ(Draws[n].meType, Case.mRuns[n].first) << Case.mszName;
                EXPECT_EQ(std::vector<WORD>(Draws[n].mIndices.begin(), Draws[n].mIndices.end()),
                          Case.mRuns[n].second);
                EXPECT_EQ(Draws[n].mnFVF, bTwoStages ? FVF_TWO_TEX : FVF_ONE_TEX);
            }
        }
        if (bTwoStages)
        {
            EXPECT_EQ(mpRenderer->mnTexEnvMode[1], ECO_None);
            EXPECT_EQ(mpRenderer->mnCurStage, 0);
        }
    }
}

TEST_F(D3DRenderFuncsTest, FogLayerAfterFogModulationIsSkippedExceptOnScreen)
{
    for (int nKind : {0, 1, 2, 4, 5})
    {
        SEfLayer& Layer = mfUseKind(nKind);
        Layer.mnFogLayer = 1;
        uint16_t Commands[] = {3, 0, 1, 2, 0};
        mfBegin();
        gRBExtIndices = Commands;
        // The flag is set once the batch has begun, and the routine is then called directly
        // instead of through mfRB_End, so the count belongs to this one routine with the flag as
        // set here. TearDown clears the flag.
        gRBFogModulated = 1;
        fStandinClearLog();
        mpEffector->mpfRender(&Layer);
        EXPECT_EQ(fStandinLog().mfCount(SEV_DRAW), nKind == 4 ? 1 : 0) << nKind;
        Layer.mnFogLayer = 0;
    }
}

TEST_F(D3DRenderFuncsTest, ScreenBatchesDrawAtMost1024PretransformedVertices)
{
    mfUseBigBuffer();
    mfUseKind(4);
    // mfBegin would append two triangles; here the batch is begun bare so that the indices can be
    // laid out by hand.
    mpRenderer->mfRB_BeginEffector(mpEffector, nullptr);
    mfAppendTriangle(100.0f);
    // A triangle with any corner past the working array is dropped, not read
    // past it; the last one, inside it, is kept.
    const uint16_t Late[] = {1020, 1021, 1499, 1499, 1020, 1021, 1020, 1024, 1021, 1021, 1022, 1023};
    // The first triangle fills indices 0 to 2, so twelve more make 15. The three bad triangles
    // hold their outlying corner in third, first and second place, so a check of only one corner
    // would let one through. Index 1024 is the first past the array, 1499 the batch's last vertex.
    std::copy(Late, Late + 12, gRBIndices + 3);
    gRBNumIndices = 15;
    // 1500 vertices fit the enlarged buffer of 2048 but exceed the 1024 that a screen draw can
    // take.
    gRBNumVerts = 1500;
    for (int i = 0; i < gRBNumVerts; ++i)
        gRBTexCoords0[i] = {0.25f, 0.5f};
    fStandinClearLog();
    mpRenderer->mfRB_End();
    // Ending the batch cuts the global vertex count itself, not just the count handed to the draw.
    EXPECT_EQ(gRBNumVerts, 1024);
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    const SStandinDraw& Draw = fStandinLog().mDraws[0];
    EXPECT_FALSE(Draw.mbStrided);
    // The format is position with reciprocal w, diffuse and specular colour and one texture pair.
    // The positions are already in screen space, which fits the flags below that switch off
    // clipping and lighting.
    EXPECT_EQ(Draw.mnFVF, DWORD(0x1c4));
    EXPECT_EQ(Draw.mnVertices, 1024u);
    EXPECT_FALSE(Draw.mbRejected);
    EXPECT_EQ(std::vector<WORD>(Draw.mIndices.begin(), Draw.mIndices.end()), (std::vector<WORD>{0, 1, 2, 1021, 1022, 1023}));
    EXPECT_EQ(Draw.mnFlags, DWORD(D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT));
    const float* pVertex = Draw.mfVertex(1);
    // The first triangle was appended at x 100 and its second corner lies one further. Depth and
    // reciprocal w both come out as 1.
    EXPECT_FLOAT_EQ(pVertex[0], 101.0f);
    EXPECT_FLOAT_EQ(pVertex[1], 0.0f);
    EXPECT_FLOAT_EQ(pVertex[2], 1.0f);
    EXPECT_FLOAT_EQ(pVertex[3], 1.0f);
    EXPECT_FLOAT_EQ(pVertex[6], 0.25f);
}

TEST_F(D3DRenderFuncsTest, AnimationLayersModulateAndDrawTheBatch)
{
    SEfLayer& Layer = mfUseKind(5);
    // The layer asks for addition to prove that this kind ignores the stage's own operation,
    // unlike kind 0.
    Layer.mStages[0].mnColorOp = ECO_Add;
    mfFlush();
    EXPECT_EQ(mpRenderer->mnTexEnvMode[0], ECO_Modulate);
    ASSERT_EQ(fStandinLog().mDraws.size(), 1u);
    EXPECT_EQ(fStandinLog().mDraws[0].mnFVF, FVF_ONE_TEX);
}

// Each kind draws under its layer's state word (the portal kind under the
// portal's), the same word whatever it draws first.
TEST_F(D3DRenderFuncsTest, EachKindAppliesItsLayersStateWord)
{
    for (int nKind : {0, 1, 2, 4, 5})
    {
        SCOPED_TRACE(nKind);
        SEfLayer& Layer = mfUseKind(nKind);
        // The two words are exchanged for the portal kind, so a routine that reads the wrong field
        // leaves 0x100 behind and fails the check below.
        Layer.mnState = nKind == 1 ? 0x100 : 0x102023;
        Layer.mnPortalState = nKind == 1 ? 0x102023 : 0x100;
        std::vector<uint16_t> Commands = {3, 0, 1, 2, 0};
        // Starting each kind from a different word keeps the result of the previous kind from
        // passing for this one's.
        mpRenderer->mfState(0x100);
        mfBegin();
        gRBExtIndices = Commands.data();
        mpRenderer->mfRB_End();
        gRBExtIndices = nullptr;
        EXPECT_EQ(mpRenderer->mnStateWord, 0x102023u);
        EXPECT_EQ(fStandinLog().mnRenderStates[D3DRENDERSTATE_ZFUNC], DWORD(D3DCMP_EQUAL));
    }
}

// An animation layer modulates also after a layer that chose another
// colour operation.
TEST_F(D3DRenderFuncsTest, AnimationLayersModulateAfterAnotherColourOperation)
{
    mfUseKind(5);
    // This puts another code in the stage cache first, so the routine has to send its modulation
    // to the device instead of finding it already current.
    mpRenderer->mfSetColorOp(ECO_SelectArg1, 0);
    fStandinClearLog();
    mfFlush();
    EXPECT_EQ(fStageSets(0, D3DTSS_COLOROP), std::vector<DWORD>{D3DTOP_MODULATE});
    EXPECT_EQ(mpRenderer->mnTexEnvMode[0], ECO_Modulate);
}
}  // namespace

namespace
{
// A layer whose texture fails to upload: the bind's error path releases the
// device, and no routine then draws on it.
TEST_F(D3DRenderFuncsTest, ALayerWhoseTextureFailsToUploadDrawsNothing)
{
    const struct
    {
        int mnKind;
        bool mbTwoStages;
    } Cases[] = {{0, false}, {0, true}, {1, false}, {2, false}, {2, true}, {4, false}, {5, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << Case.mnKind << (Case.mbTwoStages ? ", two stages" : ""));
        // Each failed upload leaves the renderer without a device, so every case after the first
        // has to create one again and open its scene before it can draw.
        if (!mpRenderer->mDirect3DDevice7)
        {
            ASSERT_EQ(mpRenderer->mfSetRes(), 1);
            mpRenderer->mDirect3DDevice7->BeginScene();
        }
        SEfLayer& Layer = mfUseKind(Case.mnKind);
        mpRenderer->mbMultitexture = Case.mbTwoStages ? 1 : 0;
        // An earlier two-stage case may have left its texture in stage 1, which would turn a
        // single-stage case into a two-stage one.
        Layer.mStages[1].mpTexture = nullptr;
        if (Case.mbTwoStages)
            mfAddStage(Layer, 1, mpTexB);
        mpRenderer->mfFlush();  // the next binds fill the textures again
        uint16_t Commands[] = {3, 0, 1, 2, 0};
        mfBegin();
        gRBExtIndices = Case.mnKind == 2 ? Commands : nullptr;
        fStandinClearLog();
        mfConsole().mfClear();
        // The failure is armed last, after the batch is built and the log and console are cleared,
        // so that it strikes the first surface lock made while the batch ends: the refill of the
        // layer's texture.
        fStandinFailOnce("IDirectDrawSurface7::Lock", DDERR_SURFACELOST);
        mpRenderer->mfRB_End();
        gRBExtIndices = nullptr;
        EXPECT_TRUE(mfLogged("D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n"));
        // The device is already gone when the bind returns, so a routine has to look at it again
        // before drawing; going on with the old pointer would use a released object.
        EXPECT_EQ(mpRenderer->mDirect3DDevice7, nullptr);
        EXPECT_TRUE(fStandinLog().mDraws.empty());
    }
}
}  // namespace
