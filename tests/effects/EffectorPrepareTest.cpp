// Preparation: lightmap layers of texture-only effectors, multitexture and
// bump merges, sort classes, cull and material defaults, fog modes, the
// render routine and the classification the backends draw by.
#include <cstring>
#include <string>
#include <vector>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Runs effectors through preparation on a recording test renderer and checks the layers, state
// words, flags, sort class and draw routine that come out. An effector gets there by a name
// lookup, by script text given to mfCompileBody, or filled in by hand and passed to mfPrepare or
// mfPrepareEffector. Preparation depends on shared settings: the renderer's mnMultitexture and
// mnBumpmap, r_NoLightCalc, the editor mode and the host's default material. A test therefore sets
// them before it makes the effector, and TearDown puts them back for the next test.
class CEffectorPrepareTest : public CEffectorTest
{
protected:
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
        // Initialisation may already have called the renderer, so the record is emptied last; call
        // counts and mfLastCall then cover only what the test itself does.
        mpRenderer->mfClearCalls();
    }
    void TearDown() override
    {
        // These values would otherwise leak into later tests. They are restored before the base
        // TearDown, while mpRenderer and the host are still in the state the test used.
        gHost.mEditorMode = 0;
        r_NoLightCalc.mnValue = 0;
        mpRenderer->mnMultitexture = 1;
        mpRenderer->mnBumpmap = 0;
        mfHost().mfSetDefaultMaterial(nullptr, false);
        CEffectorTest::TearDown();
    }

    // Compiles Body without a name lookup, so no script file is needed and an earlier effector
    // cannot be handed back. Body is the inside of a definition, without name or outer braces. The
    // lightmap has to be attached before mfCompile, because preparation decides there what to do
    // with it. Use the returned pointer, not the allocated one.
    SEffector* mfCompileBody(const std::string& Body, int nKind = EFK_WorldSurface,
                             STexPic* pLightmap = nullptr)
    {
        SEffector* pEffector = CEffector::mfAlloc(nKind, -1);
        strcpy(pEffector->mszName, "Test");
        pEffector->mpLightmapTexture = pLightmap;
        // mfCompile gets a writable, zero-terminated copy. It is gone when this helper returns, so
        // nothing in the compiled effector may point into it.
        std::vector<char> Text(Body.begin(), Body.end());
        Text.push_back(0);
        return gEfManager.mfCompile(pEffector, Text.data());
    }
    const char* mfName(STexPic* pTex)
    {
        // A texture without a record gives "(none)", so a string check fails with a readable text
        // instead of following a null record.
        STestTexture* pRecord = mfTexture(pTex);
        return pRecord ? pRecord->mName.c_str() : "(none)";
    }
    // Fetches the expected routine by number from the renderer, so tests can compare function
    // pointers without naming the functions.
    TfRenderRoutine mfRoutine(int nKind) { return mpRenderer->mfGetDrawFunc(nKind); }
};
}  // namespace

TEST_F(CEffectorPrepareTest, TextureOnlySurfacesAreDrawnOverTheirLightmap)
{
    // One pass per layer: the lightmap, then the texture modulating it.
    mpRenderer->mnMultitexture = 0;
    SEffector* pTwo = gEfManager.mfForName("walls/two", 5, EFK_WorldSurface, 0);
    EXPECT_EQ(pTwo->mnNumLayers, 2);
    const SEfLayer& Lightmap = pTwo->mLayers[0];
    EXPECT_EQ(Lightmap.mStages[0].mpTexture, gLightmapTextures[5]);
    EXPECT_EQ(Lightmap.mStages[0].mnColorOp, ECO_Modulate);
    EXPECT_EQ(Lightmap.mStages[0].mnLightmapStage, 1);
    EXPECT_EQ(Lightmap.mStages[0].meTCSource, ETC_Lightmap);
    EXPECT_EQ(Lightmap.mnState, GS_DEPTHWRITE);
    EXPECT_STREQ(mfName(pTwo->mLayers[1].mStages[0].mpTexture), "walls/two");
    EXPECT_EQ(pTwo->mLayers[1].mnState, 0x13u);
    EXPECT_EQ(pTwo->mLayers[1].mStages[0].meTCSource, ETC_Texture);
    EXPECT_EQ(pTwo->mnLayerCombination, 4);
    EXPECT_EQ(pTwo->mnVertexBits, 1);
    // Masking with all three flags tests two things at once: both lightmap flags are set and
    // EF_MERGED is clear. Other flags are ignored.
    EXPECT_EQ(pTwo->mnFlags & (EF_LIGHTMAPCOORDS | EF_LIGHTMAPSTAGE | EF_MERGED),
              EF_LIGHTMAPCOORDS | EF_LIGHTMAPSTAGE);
    EXPECT_EQ(pTwo->mnLightmapIndex, 5);
    EXPECT_EQ(pTwo->meSort, ESORT_Opaque);

    // A multitexture backend draws both in one layer.
    mpRenderer->mnMultitexture = 1;
    // A fresh name is needed: looking up "walls/two" again could return the effector already
    // prepared with two layers.
    SEffector* pOne = gEfManager.mfForName("walls/one", 5, EFK_WorldSurface, 0);
    EXPECT_EQ(pOne->mnNumLayers, 1);
    EXPECT_EQ(pOne->mLayers[0].mStages[0].mpTexture, gLightmapTextures[5]);
    EXPECT_STREQ(mfName(pOne->mLayers[0].mStages[1].mpTexture), "walls/one");
    // After the merge the texture sits in stage 1 of layer 0, and the slot it came from must be
    // released, or it would count as a layer of its own.
    EXPECT_EQ(pOne->mLayers[1].mnInUse, 0);
    EXPECT_EQ(pOne->mnLayerCombination, 2);
    EXPECT_TRUE(pOne->mnFlags & EF_MERGED);

    // Preparing again (renderer slot 39) adds no second lightmap layer.
    mpRenderer->mfPrepareEffector(pOne);
    EXPECT_EQ(pOne->mnNumLayers, 1);
    EXPECT_EQ(pOne->mLayers[0].mStages[0].mpTexture, gLightmapTextures[5]);
    EXPECT_EQ(pOne->mnLayerCombination, 2);
}

TEST_F(CEffectorPrepareTest, TranslucentSurfaceDropsTheLightmapNoStageShows)
{
    SEffector* pGlass = gEfManager.mfForName("glass", 5, EFK_WorldSurface, EFR_TRANSLUCENT);
    // No lightmap layer is put in front, so the texture layer stays alone. Since no stage samples
    // the lightmap, its pointer is cleared and the index becomes ELM_Unused although 5 was asked
    // for; that is what lets the lookup with index 2 below share this effector.
    EXPECT_EQ(pGlass->mnNumLayers, 1);
    EXPECT_EQ(pGlass->mpLightmapTexture, nullptr);
    EXPECT_EQ(pGlass->mnLightmapIndex, ELM_Unused);
    EXPECT_EQ(pGlass->meSort, ESORT_Banner);
    EXPECT_EQ(pGlass->mLayers[0].mnFoggedFogMode, 3);
    EXPECT_EQ(pGlass->mnLayerCombination, 7);
    EXPECT_EQ(pGlass->mnVertexBits, 0);
    // The -3 effector answers every lightmap of its name and kind.
    EXPECT_EQ(gEfManager.mfForName("glass", 2, EFK_WorldSurface, EFR_TRANSLUCENT), pGlass);
}

TEST_F(CEffectorPrepareTest, ModulatingSecondLayerMergesIntoTheFirst)
{
    // The pair that does merge: an opaque first layer and a second one that multiplies onto it.
    // Its combination is 6, where the merge of a lightmap with a texture gives 2.
    const std::string Layers = "Layer { Map = base }\nLayer { Map = mod Blend (DST_COLOR ZERO) }\n";
    SEffector* pMerged = mfCompileBody(Layers);
    EXPECT_EQ(pMerged->mnNumLayers, 1);
    EXPECT_STREQ(mfName(pMerged->mLayers[0].mStages[1].mpTexture), "mod");
    EXPECT_TRUE(pMerged->mnFlags & EF_MERGED);
    EXPECT_EQ(pMerged->mnLayerCombination, 6);

    struct SCase
    {
        const char* mszWhy;
        std::string mBody;
        int mnMultitexture;
        int mbEditor;
    };
    // Each case spoils one condition of the merge above. In the last one ZERO SRC_COLOR still
    // multiplies, just as DST_COLOR ZERO does, so the DepthFunc is the difference that keeps the
    // layers apart.
    const SCase kCases[] = {
        {"single-texture backend", Layers, 0, 0},
        {"editor mode", Layers, 1, 1},
        {"portal", "Params { Portal }\n" + Layers, 1, 0},
        {"blended first layer",
         "Layer { Map = base Blend (ONE ONE) }\nLayer { Map = mod Blend (DST_COLOR ZERO) }\n", 1, 0},
        {"additive second layer", "Layer { Map = base }\nLayer { Map = mod Blend (ONE ONE) }\n", 1,
         0},
        {"states differ above the blend",
         "Layer { Map = base }\nLayer { Map = mod Blend (ZERO SRC_COLOR) DepthFunc (Equal) }\n", 1,
         0},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszWhy);
        // Both settings are written for every case, because the previous one may have changed
        // them: the first case turns multitexture off and the second turns editor mode on.
        mpRenderer->mnMultitexture = Case.mnMultitexture;
        gHost.mEditorMode = Case.mbEditor;
        SEffector* pEffector = mfCompileBody(Case.mBody);
        EXPECT_EQ(pEffector->mnNumLayers, 2);
        EXPECT_FALSE(pEffector->mnFlags & EF_MERGED);
        // An empty stage 1 rules out a half-done merge, where the second texture is copied over
        // but its layer is kept.
        EXPECT_EQ(pEffector->mLayers[0].mStages[1].mpTexture, nullptr);
    }
}

TEST_F(CEffectorPrepareTest, SortClassFollowsTheLayersAndParameters)
{
    struct SCase
    {
        const char* mszBody;
        eSort meSort;
    };
    // The second and third rows differ only in DepthMask: a blended layer that writes depth is
    // SeeThrough, one that doesn't is Banner. A Sort parameter overrides the class an opaque layer
    // would give, and the last two bodies have no layer, so their class comes from Params alone.
    const SCase kCases[] = {
        {"Layer { Map = a }", ESORT_Opaque},
        {"Layer { Map = a Blend (ONE ONE) DepthMask }", ESORT_SeeThrough},
        {"Layer { Map = a Blend (ONE ONE) }", ESORT_Banner},
        {"Layer { Map = a NoDepthTest }", ESORT_None},
        {"Params { PolygonOffset }\nLayer { Map = a }", ESORT_Decal},
        {"Params { Sort = Water }\nLayer { Map = a }", ESORT_Water},
        {"Params { FogOnly }", ESORT_FogOnly},
        {"Params { SkyBox = sky/day }", ESORT_Sky},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBody);
        SEffector* pEffector = mfCompileBody(Case.mszBody);
        EXPECT_EQ(pEffector->meSort, Case.meSort);
    }
    // A Decal sort asks for the polygon offset.
    EXPECT_TRUE(mfCompileBody("Params { Sort = Decal }\nLayer { Map = a }")->mnFlags &
                EF_POLYGONOFFSET);
    EXPECT_EQ(mfCompileBody("Params { SkyBox = sky/day }")->mpfRender, mfRoutine(3));
}

TEST_F(CEffectorPrepareTest, FogModesOfBlendedLayers)
{
    struct SCase
    {
        const char* mszBlend;
        int mnFogMode;
    };
    // The two source-alpha pairs give mode 3 in either order. The last pair has no mode of its own
    // and leaves 0.
    const SCase kCases[] = {
        {"ONE ONE", 1},
        {"ONE ONE_MINUS_SRC_ALPHA", 2},
        {"DST_COLOR ZERO", 1},
        {"ZERO SRC_COLOR", 1},
        {"ZERO ONE_MINUS_SRC_COLOR", 1},
        {"SRC_ALPHA ONE_MINUS_SRC_ALPHA", 3},
        {"ONE_MINUS_SRC_ALPHA SRC_ALPHA", 3},
        {"DST_COLOR SRC_COLOR", 0},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszBlend);
        // Both layers carry the same blend. A blended first layer is not merged with the second,
        // even with multitexture on, so layer 1 still exists and its mode can be checked too.
        SEffector* pEffector = mfCompileBody(std::string("Layer { Map = a Blend (") +
                                             Case.mszBlend + ") }\nLayer { Map = b Blend (" +
                                             Case.mszBlend + ") }");
        EXPECT_EQ(pEffector->mLayers[0].mnFoggedFogMode, Case.mnFogMode);
        EXPECT_EQ(pEffector->mLayers[1].mnFoggedFogMode, Case.mnFogMode);
    }
    // Cloud layers and fog-only effectors keep theirs.
    SEffector* pClouds = mfCompileBody("Layer { Map = a Blend (ONE ONE) CloudsDepth = 2 }");
    EXPECT_FLOAT_EQ(pClouds->mLayers[0].mfCloudsDepth, 2.0f);
    // ONE ONE gave mode 1 in the table; the cloud depth is what keeps it at 0 here.
    EXPECT_EQ(pClouds->mLayers[0].mnFoggedFogMode, 0);
    SEffector* pFogOnly = mfCompileBody("Params { FogOnly }\nLayer { Map = a Blend (ONE ONE) }");
    EXPECT_EQ(pFogOnly->mLayers[0].mnFoggedFogMode, 0);
}

TEST_F(CEffectorPrepareTest, PerVertexEvaluationAndNoLightCalc)
{
    struct SCase
    {
        const char* mszLayer;
        bool mbEval;
    };
    // A layer needs per-vertex evaluation as soon as its colour, alpha or texture coordinates
    // depend on lighting, environment mapping or a modifier. EF_EVALVERTS and vertex bit 4 must
    // then appear together.
    const SCase kCases[] = {
        {"rgbGen (Identity)", false},
        {"rgbGen (LightingDiffuse)", true},
        {"rgbGen (LightingDiffuseSpecular)", true},
        {"AlphaGen (LightingSpecular)", true},
        {"TexGen (Environment)", true},
        {"tcMod { Scroll (1 0) }", true},
    };
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszLayer);
        SEffector* pEffector =
            mfCompileBody(std::string("Layer { Map = a ") + Case.mszLayer + " }", EFK_Model);
        EXPECT_EQ((pEffector->mnFlags & EF_EVALVERTS) != 0, Case.mbEval);
        EXPECT_EQ(pEffector->mnVertexBits, Case.mbEval ? 4 : 0);
    }
    SEffector* pDeformed =
        mfCompileBody("Params { DeformVertexes 'Wave' { Div = 2 }\nNoDeformEdges }\nLayer { Map = a }");
    // Bit 4 is the one the table expects for evaluated vertices; the deformed body adds 2, giving
    // 6.
    EXPECT_EQ(pDeformed->mnVertexBits, 2 + 4);

    // Has to be set before compiling. The same LightingDiffuse layer that needed evaluation in the
    // table now becomes ERGB_Identity, so the flag stays clear.
    r_NoLightCalc.mnValue = 1;
    SEffector* pUnlit = mfCompileBody("Layer { Map = a rgbGen (LightingDiffuse) }", EFK_Model);
    EXPECT_EQ(pUnlit->mLayers[0].mnRgbGen, ERGB_Identity);
    EXPECT_FALSE(pUnlit->mnFlags & EF_EVALVERTS);
}

TEST_F(CEffectorPrepareTest, BaseBumpAndEnvLayersBecomeOneLayer)
{
    mpRenderer->mnBumpmap = 1;
    // Four layers shrink to two. Base, bump and env become stages 0, 1 and 2 of layer 0, even
    // though the latter two are additive, which would stop an ordinary merge. The glow layer has
    // no TexType, so it stays separate and moves up from index 3 to 1.
    SEffector* pEffector = mfCompileBody(
        "Layer { Map = base TexType (Base) }\nLayer { Map = bumps TexType (Bump) Blend (ONE ONE) }\n"
        "Layer { Map = env TexType (Env) Blend (ONE ONE) }\nLayer { Map = glow Blend (ONE ONE) }");
    ASSERT_TRUE(pEffector->mnFlags & EF_BUMPLAYERS);
    EXPECT_EQ(pEffector->mnNumLayers, 2);
    EXPECT_STREQ(mfName(pEffector->mLayers[0].mStages[0].mpTexture), "base");
    EXPECT_EQ(pEffector->mLayers[0].mStages[1].mnTexKind, ETT_Bump);
    EXPECT_EQ(pEffector->mLayers[0].mStages[2].mnTexKind, ETT_Env);
    EXPECT_STREQ(mfName(pEffector->mLayers[1].mStages[0].mpTexture), "glow");
    EXPECT_TRUE(pEffector->mnFlags & EF_MERGED);
}

TEST_F(CEffectorPrepareTest, DefaultsForCullMaterialDetailAndPortals)
{
    EXPECT_EQ(gEfManager.mfForName("cull/back", ELM_None, EFK_Model, EFR_CULLBACK)->mnCull,
              ECULL_Back);
    EXPECT_EQ(gEfManager.mfForName("cull/none", ELM_None, EFK_Model, EFR_CULLNONE)->mnCull,
              ECULL_None);

    // World surfaces get the default detail texture unless they say otherwise.
    SEffector* pSurface = gEfManager.mfForName("detail/yes", ELM_None, EFK_WorldSurface, 0);
    EXPECT_STREQ(mfName(pSurface->mpDetailTexture), r_DetailDefault.mszValue);
    // Has to be read before the next lookup, since mfLastCall gives the latest call to the slot
    // and another effector could replace it.
    const STestCall* pLoad = mpRenderer->mfLastCall(45);
    ASSERT_NE(pLoad, nullptr);
    EXPECT_EQ(pLoad->mArgs, (THostVector<int>{0, 0}));
    EXPECT_EQ(mfCompileBody("Params { NoDetail }\nLayer { Map = a }")->mpDetailTexture, nullptr);
    EXPECT_EQ(gEfManager.mfForName("detail/model", ELM_None, EFK_Model, 0)->mpDetailTexture,
              nullptr);

    SHostMaterial* pDefault = mfHost().mfMaterial("mat_default", true);
    // The default must be in place before the lookup, because an effector takes its material while
    // being prepared.
    mfHost().mfSetDefaultMaterial(pDefault, true);
    EXPECT_EQ(gEfManager.mfForName("mat/surface", ELM_None, EFK_WorldSurface, 0)->mpMaterial,
              pDefault);
    // Built by hand and passed straight to mfPrepare, with one layer marked in use. The default
    // material is still set, so the null result shows that system effectors don't receive it.
    SEffector* pSystem = CEffector::mfAlloc(EFK_System, -1);
    pSystem->mLayers[0].mnInUse = 1;
    gEfManager.mfPrepare(pSystem);
    EXPECT_EQ(pSystem->mpMaterial, nullptr);

    // Portals draw with the portal states; the new portal state writes depth.
    SEffector* pPortal = mfCompileBody("Params { Portal }\nLayer { Map = a Blend (ONE ONE) }");
    EXPECT_EQ(pPortal->mLayers[0].mnState, 0x100u);
    EXPECT_EQ(pPortal->mLayers[0].mnPortalState, 0x122u);
}

TEST_F(CEffectorPrepareTest, DefaultEffectorAndAnimatedBlendedPolygons)
{
    // SetUp has already run mfInit, so the default effector is examined as it stands, without a
    // lookup.
    SEffector* pDefault = gEfManager.mpDefaultEffector;
    EXPECT_EQ(pDefault->mnNumLayers, 1);
    EXPECT_EQ(pDefault->mnLayerCombination, 7);
    EXPECT_EQ(pDefault->mnLightmapIndex, 0);
    EXPECT_EQ(pDefault->mLayers[0].mStages[0].mnColorOp, ECO_Modulate);

    // An animated blended polygon draws through routine 5.
    SEffector* pEffector = CEffector::mfAlloc(EFK_WorldEffect, -1);
    pEffector->mLayers[0].mnInUse = 1;
    pEffector->mLayers[0].mStages[0].mpTexture = mpRenderer->mpWhiteTexture;
    CRendElement* pElement = new CRendElement();
    pElement->mnType = ERE_AnimPolyBlend;
    // Attached before preparation, since the element's type is what selects the routine.
    pEffector->mpClientEffect = pElement;
    mpRenderer->mfPrepareEffector(pEffector);
    EXPECT_EQ(pEffector->mpfRender, mfRoutine(5));
    // The effector outlives the element, so it is detached first; otherwise it would keep a
    // pointer to a destroyed object.
    pEffector->mpClientEffect = nullptr;
    pElement->mfDestroy(1);
}

TEST_F(CEffectorPrepareTest, PictureSlotsUseDefaultForUnknownIds)
{
    float Color[4] = {1, 1, 1, 1};
    int Dest[4] = {0, 0, 8, 8};
    int Source[4] = {0, 0, 4, 4};
    // The ids include a negative one and MAX_COPY_EFFECTORS itself, so neither bound may be used
    // as an index.
    for (int nId : {-1, 5000, MAX_COPY_EFFECTORS, 1600})
    {
        SCOPED_TRACE(nId);
        // Cleared for every id, so a count of 1 below belongs to this id and not to the ones
        // before it.
        mpRenderer->mfClearCalls();
        EXPECT_EQ(mpRenderer->mfDrawPicByIndex(nId, 1, 2, 3, 4, Color), 1);
        EXPECT_EQ(mpRenderer->mfDrawPicPartByIndex(nId, Dest, Source, Color), 1);
        EXPECT_EQ(mpRenderer->mfCallCount(35), 1);
        EXPECT_EQ(mpRenderer->mfCallCount(38), 1);
    }
}
