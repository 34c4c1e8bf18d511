// The effector registry: lookup by name, kind and lightmap, texture-only
// effectors, copies, limits, removal and clearing.
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/Elements/REFlare.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "host/DriverLoader.h"
#include "tests/effects/EffectorTestFixture.h"

namespace
{
// Fixture for the registry tests. Each test starts from a registry that mfInit has just opened,
// then drives it through gEfManager, the static CEffector methods, the renderer's methods or the
// numbered host slots. These all work on the same globals, gEffectors and gNumEffectors, so a test
// can act through one of them and check the result through another.
class CEffectorManagerTest : public CEffectorTest
{
protected:
    // The base set-up runs first because mfInit gives the default effector the white texture of
    // mpRenderer, which belongs to the base fixture.
    void SetUp() override
    {
        CEffectorTest::SetUp();
        gEfManager.mfInit();
    }
};

// Turns a render routine back into its index among the six that mfGetDrawFunc hands out, so that a
// failed comparison prints a small number instead of an address. The first match wins, and -1
// means the routine is none of the six.
int fRoutineKind(TfRenderRoutine pfRoutine, CTestRenderer* pRenderer)
{
    for (int n = 0; n < 6; ++n)
        if (pRenderer->mfGetDrawFunc(n) == pfRoutine)
            return n;
    return -1;
}
}  // namespace

TEST_F(CEffectorManagerTest, InitBuildsTheRegistryAndTheDefaultEffector)
{
    // mnUse is expected to span the copy ids from the start, not just the records made so far, so
    // an unused id below MAX_COPY_EFFECTORS can be read and gives null.
    EXPECT_EQ(gEfManager.mbInited, 1);
    // The host reads the registry through its data pointer and count.
    EXPECT_EQ(gEffectors.mnUse, MAX_COPY_EFFECTORS);
    SEffector* pDefault = gEfManager.mpDefaultEffector;
    // A fatal assertion, because the lines below read through the pointer.
    ASSERT_NE(pDefault, nullptr);
    EXPECT_STREQ(pDefault->mszName, "<default>");
    EXPECT_EQ(pDefault->mnId, 0);
    EXPECT_EQ(gEffectors.mpData[0], pDefault);
    EXPECT_EQ(pDefault->mLayers[0].mnInUse, 1);
    EXPECT_EQ(pDefault->mLayers[0].mStages[0].mpTexture, mpRenderer->mpWhiteTexture);
    EXPECT_EQ(pDefault->mLayers[0].mnState, GS_DEPTHWRITE);
}

TEST_F(CEffectorManagerTest, FreshEffectorHasTheRecordDefaults)
{
    // Kind 4 picks its draw routine by this variable, so it is set explicitly before the table is
    // checked. With 0 it gets routine 2; the end of the test sets 1 and expects routine 0.
    r_MotModelRenderType.mnValue = 0;
    struct SKindCase
    {
        int mnKind;
        int mnDrawKind;
    };
    // Each row pairs an effector kind with the index of its draw routine: kinds 0 to 3 share
    // routine 0, kind 4 uses 2 and kind 5 uses 4.
    const SKindCase kCases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 2}, {5, 4}};
    for (const SKindCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mnKind);
        SEffector* pEffector = CEffector::mfAlloc(Case.mnKind, -1);
        ASSERT_NE(pEffector, nullptr);
        // A record's id is its index in the registry array, which later tests rely on when they
        // look up a slot by mnId.
        EXPECT_EQ(gEffectors.mpData[pEffector->mnId], pEffector);
        EXPECT_EQ(pEffector->mnKind, Case.mnKind);
        EXPECT_EQ(fRoutineKind(pEffector->mpfRender, mpRenderer), Case.mnDrawKind);
        for (const SEfLayer& Layer : pEffector->mLayers)
        {
            // A fresh layer already has its depth-write state although it is not in use, so code
            // must test mnInUse and not the state to tell whether a layer exists.
            EXPECT_EQ(Layer.mnInUse, 0);
            EXPECT_EQ(Layer.mnState, GS_DEPTHWRITE);
            EXPECT_EQ(Layer.mnPortalState, GS_DEPTHWRITE);
            EXPECT_EQ(Layer.mStages[0].mpTexture, nullptr);
        }
        EXPECT_EQ(pEffector->meSort, ESORT_None);
        EXPECT_EQ(pEffector->mnCull, ECULL_Front);
        EXPECT_EQ(pEffector->mnNumDeforms, 0);
        EXPECT_EQ(pEffector->mpClientEffect, nullptr);
        EXPECT_EQ(pEffector->mnFlags, 0u);
    }
    r_MotModelRenderType.mnValue = 1;
    SEffector* pSkin = CEffector::mfAlloc(4, -1);
    EXPECT_EQ(fRoutineKind(pSkin->mpfRender, mpRenderer), 0);
}

TEST_F(CEffectorManagerTest, EffectorsAreFoundByNameAndKind)
{
    // The key is the name without regard to case, plus the kind. The same name asked as kind 5 and
    // then as kind 2 gives two records with separate ids, and each request keeps finding its own.
    SEffector* pPicture = mpRenderer->mfEffectorForName("Gfx/Logo", -1, 5, 0);
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(mpRenderer->mfEffectorForName("gfx/LOGO", -1, 5, 0), pPicture);
    SEffector* pEffect = mpRenderer->mfEffectorForName("Gfx/Logo", -1, 2, 0);
    EXPECT_NE(pEffect, pPicture);
    EXPECT_EQ(pEffect->mnKind, 2);
    EXPECT_NE(pEffect->mnId, pPicture->mnId);
    EXPECT_EQ(mpRenderer->mfEffectorForName("Gfx/Logo", -1, 2, 0), pEffect);

    // In editor mode the name alone decides.
    gHost.mEditorMode = 1;
    // Kind 3 was never created under this name, yet no new record appears: the kind is ignored and
    // the picture, which was made first, is returned.
    EXPECT_EQ(gEfManager.mfForName("GFX/logo", -1, 3, 0), pPicture);
    gHost.mEditorMode = 0;

    // Names are kept to 63 characters.
    std::string Long(100, 'n');
    // The 100 letters are cut to 63 when stored. Asking for the 63-letter name then finds the same
    // record, so two names that differ only after character 63 are one effector.
    SEffector* pLong = gEfManager.mfForName(Long.c_str(), -1, 2, 0);
    EXPECT_EQ(strlen(pLong->mszName), 63u);
    EXPECT_EQ(gEfManager.mfForName(Long.substr(0, 63).c_str(), -1, 2, 0), pLong);
}

TEST_F(CEffectorManagerTest, NameWithoutScriptShowsTheTextureOfThatName)
{
    // One request and what it should produce. mnKind, mnLightmap and mnFlags are the arguments of
    // mfForName; the other fields are the expected texture flags, layer state, colour source and
    // additional effector flags.
    struct STextureOnlyCase
    {
        int mnKind;
        int mnLightmap;
        uint32_t mnFlags;
        int mnTextureFlags;
        uint32_t mnState;
        int mnRgbGen;
        uint32_t mnExtraFlags;
    };
    // Kind 1 loads its texture with flags 0, the other rows with 3. Kind 3 is lit diffusely only
    // when it has no lightmap: with page 2 it falls back to ERGB_Identity and loses EF_DIFFUSELIT.
    // The translucent request changes both the blend state and the colour source.
    const STextureOnlyCase kCases[] = {
        {1, -1, 0, 0, GS_DEPTHWRITE, ERGB_Identity, 0},
        {5, -1, 0, 3, GS_DEPTHWRITE, ERGB_Identity, 0},
        {3, -1, 0, 3, GS_DEPTHWRITE, ERGB_LightingDiffuse, EF_DIFFUSELIT},
        {3, 2, 0, 3, GS_DEPTHWRITE, ERGB_Identity, 0},
        {2, -1, EFR_TRANSLUCENT, 3, GS_TRANSLUCENT, ERGB_Fixed, 0},
    };
    int n = 0;
    for (const STextureOnlyCase& Case : kCases)
    {
        SCOPED_TRACE(n);
        // Every case uses a new name, Tex/Only0 to Tex/Only4, so each lookup builds a record
        // rather than finding that of an earlier case.
        std::string Name = "Tex/Only" + std::to_string(n++);
        SEffector* pEffector = gEfManager.mfForName(Name.c_str(), Case.mnLightmap, Case.mnKind,
                                                    Case.mnFlags);
        // Preparation adds its own marks.
        EXPECT_EQ(pEffector->mnFlags & (EF_NOSCRIPT | EF_DIFFUSELIT), EF_NOSCRIPT | Case.mnExtraFlags);
        EXPECT_EQ(pEffector->mnRequestFlags, Case.mnFlags);
        EXPECT_EQ(pEffector->mnLightmapIndex, Case.mnLightmap);
        const SEfLayer& Layer = pEffector->mLayers[0];
        EXPECT_EQ(Layer.mnInUse, 1);
        EXPECT_EQ(pEffector->mLayers[1].mnInUse, 0);
        EXPECT_EQ(Layer.mnState, Case.mnState);
        EXPECT_EQ(Layer.mnRgbGen, Case.mnRgbGen);
        // A lightmapped one shows its lightmap first, the texture in stage 1.
        STestTexture* pTexture = mfTexture(Layer.mStages[Case.mnLightmap >= 0 ? 1 : 0].mpTexture);
        ASSERT_NE(pTexture, nullptr);
        EXPECT_EQ(pTexture->mName, Name.c_str());
        EXPECT_EQ(pTexture->mnFlags, Case.mnTextureFlags);
        // The texture request carries the layer's state as its format, so the recorded format has
        // to follow the state of the row.
        EXPECT_EQ(pTexture->mnFormat, static_cast<int>(Case.mnState));
        if (Case.mnFlags & EFR_TRANSLUCENT)
        {
            // White at about half opacity: 127 of 255 in the fourth byte. ERGB_Fixed takes its
            // colour from this constant.
            const uint8_t kColor[4] = {255, 255, 255, 127};
            EXPECT_EQ(memcmp(Layer.mConstColor, kColor, 4), 0);
        }
    }
}

TEST_F(CEffectorManagerTest, LightmapRequestsOutsideTheBackendsPagesMeanNone)
{
    // -2 asks for the default lightmap, which is the plain white texture, whereas a page number
    // such as 5 selects that entry of gLightmapTextures.
    SEffector* pDefaultLm = gEfManager.mfForName("Lm/Default", -2, 1, 0);
    EXPECT_EQ(pDefaultLm->mnLightmapIndex, ELM_Default);
    EXPECT_EQ(pDefaultLm->mpLightmapTexture, mpRenderer->mpWhiteTexture);
    EXPECT_EQ(gEfManager.mfForName("Lm/Page", 5, 1, 0)->mpLightmapTexture, gLightmapTextures[5]);
    // NUM_TEST_LIGHTMAPS is the first index past the table, and -3 the first value below the
    // default request. Each of these has to become ELM_None before the table is indexed, otherwise
    // the lookup would read outside it.
    for (int nLightmap : {NUM_TEST_LIGHTMAPS, 511, 100000, -3, -7})
    {
        SCOPED_TRACE(nLightmap);
        SEffector* pEffector = gEfManager.mfForName("Lm/Outside", nLightmap, 1, 0);
        EXPECT_EQ(pEffector->mnLightmapIndex, ELM_None);
        EXPECT_EQ(pEffector->mpLightmapTexture, nullptr);
    }
}

TEST_F(CEffectorManagerTest, AnotherLightmapGetsACopyThatOwnsItsStrings)
{
    // Prepared with its lightmap in layer 0 stage 0 and the texture in stage 1.
    SEffector* pFirst = gEfManager.mfForName("World/Anim", 3, 1, 0);
    // The three assertions fix the starting point. The later checks on which stage changes mean
    // nothing unless the lightmap really sits in stage 0.
    ASSERT_EQ(pFirst->mpLightmapTexture, gLightmapTextures[3]);
    ASSERT_EQ(pFirst->mLayers[0].mStages[0].mnLightmapStage, 1);
    ASSERT_EQ(pFirst->mLayers[0].mStages[0].mpTexture, gLightmapTextures[3]);
    // Gives the record a string of its own, so the copy made below has something that it must
    // duplicate rather than share.
    pFirst->mLayers[0].mStages[1].mPattern = "anim/frame%d";

    // The name exists, but only with page 3. The request for page 7 therefore copies that record
    // and exchanges the lightmap in the stage that shows it, leaving the first record as it was.
    SEffector* pSecond = gEfManager.mfForName("world/anim", 7, 1, 0);
    ASSERT_NE(pSecond, pFirst);
    EXPECT_NE(pSecond->mnId, pFirst->mnId);
    EXPECT_EQ(pSecond->mnLightmapIndex, 7);
    EXPECT_EQ(pSecond->mpLightmapTexture, gLightmapTextures[7]);
    EXPECT_EQ(pSecond->mLayers[0].mStages[0].mpTexture, gLightmapTextures[7]);
    EXPECT_EQ(pFirst->mLayers[0].mStages[0].mpTexture, gLightmapTextures[3]);
    EXPECT_STREQ(*pSecond->mLayers[0].mStages[1].mPattern, "anim/frame%d");
    // Compares the two pointers, not the text: equal strings at different addresses show that each
    // record owns its own.
    EXPECT_NE(*pSecond->mLayers[0].mStages[1].mPattern, *pFirst->mLayers[0].mStages[1].mPattern);
    EXPECT_EQ(gEfManager.mfForName("World/Anim", 7, 1, 0), pSecond);
    EXPECT_EQ(gEfManager.mfForName("World/Anim", 3, 1, 0), pFirst);

    // -1 takes the default lightmap, with the warning for world surfaces.
    SEffector* pNone = gEfManager.mfForName("World/Anim", -1, 1, 0);
    EXPECT_EQ(pNone->mpLightmapTexture, mpRenderer->mpWhiteTexture);
    EXPECT_TRUE(mfLogged("$Lightmap specified in 'World/Anim', no lightmap found in Level file "
                         "(probably need to re-BSP)\n"));
    // A request below -2 names no page of the backend's table: it is the
    // request -1, never a copy reading the table at that index.
    EXPECT_EQ(gEfManager.mfForName("World/Anim", -7, 1, 0), pNone);
    EXPECT_EQ(gEfManager.mfForName("World/Anim", -3, 1, 0), pNone);

    // Frees the first record along with its strings. If the copy had shared the pattern, the next
    // line would read freed memory.
    CEffector::mfRemove(pFirst);
    EXPECT_STREQ(*pSecond->mLayers[0].mStages[1].mPattern, "anim/frame%d");

    // An effector whose lightmap no stage shows answers every request.
    pSecond->mnLightmapIndex = ELM_Unused;
    // No record was made for page 2, and still no copy is created: a record marked ELM_Unused
    // matches whatever lightmap is asked for.
    EXPECT_EQ(gEfManager.mfForName("World/Anim", 2, 1, 0), pSecond);
}

TEST_F(CEffectorManagerTest, CopiesTakeCopyIdsUpToTheLimit)
{
    SEffector* pSource = gEfManager.mfForName("Model/Skin", -1, 4, 0);
    pSource->mLayers[0].mStages[0].mPattern = "skin%d";
    SEffector* pCopy = mpRenderer->mfCopyEffector(pSource);
    ASSERT_NE(pCopy, nullptr);
    // Copies are numbered from FIRST_COPY_EFFECTOR upwards, apart from the effectors created by
    // name, so they do not use up ordinary ids.
    EXPECT_EQ(pCopy->mnId, FIRST_COPY_EFFECTOR);
    EXPECT_EQ(pCopy->mnKind, 4);
    EXPECT_STREQ(pCopy->mszName, "Model/Skin");
    EXPECT_NE(*pCopy->mLayers[0].mStages[0].mPattern, *pSource->mLayers[0].mStages[0].mPattern);
    // One copy exists already, so the loop starts one id later and fills the rest of the range.
    // The next request has no free id and returns null with a log line.
    for (int i = FIRST_COPY_EFFECTOR + 1; i < MAX_COPY_EFFECTORS; ++i)
        ASSERT_NE(CEffector::mfCopy(pSource), nullptr);
    EXPECT_EQ(CEffector::mfCopy(pSource), nullptr);
    EXPECT_TRUE(mfLogged("MAX_COPY_EFFECTORS hit\n"));
    EXPECT_EQ(CEffector::mfCopy(nullptr), nullptr);

    mpRenderer->mfRemoveEffector(pCopy);
    EXPECT_EQ(gEffectors.mpData[FIRST_COPY_EFFECTOR], nullptr);
    // The slot just freed is the only empty one in the range, so the new copy must take it.
    EXPECT_EQ(CEffector::mfCopy(pSource)->mnId, FIRST_COPY_EFFECTOR);
}

TEST_F(CEffectorManagerTest, PastTheRegistryLimitTheDefaultIsHandedOut)
{
    // The system effectors hold the first ids.
    for (int i = gNumEffectors; i < MAX_EFFECTORS; ++i)
        ASSERT_EQ(gEfManager.mfForName(("N" + std::to_string(i)).c_str(), -1, 2, 0)->mnId, i);
    EXPECT_FALSE(mfLogged("MAX_EFFECTORS hit\n"));
    // A full registry gives the caller the default effector, not null, so the result of a lookup
    // can still be drawn with. The limit is logged once for the one failed request.
    EXPECT_EQ(gEfManager.mfForName("OneTooMany", -1, 2, 0), gEfManager.mpDefaultEffector);
    EXPECT_EQ(mfLogCount("MAX_EFFECTORS hit\n"), 1);
    EXPECT_EQ(gNumEffectors, MAX_EFFECTORS);

    // A freed id below the count is reused, even with the count at the limit.
    CEffector::mfRemove(gEffectors.mpData[10]);
    SEffector* pReuse = gEfManager.mfForName("Reuse", -1, 2, 0);
    EXPECT_EQ(pReuse->mnId, 10);
    // gNumEffectors is one past the highest id in use, not the number of live records, so filling
    // a hole leaves it unchanged.
    EXPECT_EQ(gNumEffectors, MAX_EFFECTORS);
}

TEST_F(CEffectorManagerTest, FailedAllocationIsReportedAndStops)
{
    // Noted before the failure: this is the id the new record would have taken, and it appears in
    // the message.
    const int nId = gNumEffectors;
    mfMemory().mfFailNext(1);
    EXPECT_EQ(gEfManager.mfForName("NoMemory", -1, 2, 0), gEfManager.mpDefaultEffector);
    const std::string Report =
        "CEffector::mfAlloc: Can't allocate effector " + std::to_string(nId) + "\n";
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, Report.c_str()));
    // The slot stays empty after the failure, so no half-made record is left for a later lookup to
    // find.
    EXPECT_EQ(gEffectors.mpData[nId], nullptr);
    // Only one allocation was made to fail. The same name now succeeds, which shows that the
    // default effector was not stored under it.
    SEffector* pLater = gEfManager.mfForName("NoMemory", -1, 2, 0);
    EXPECT_NE(pLater, gEfManager.mpDefaultEffector);
}

TEST_F(CEffectorManagerTest, ClearAllKeepsScreenEffectorsAndCopies)
{
    // The order of creation matters. The font lies between the surface and the model, so clearing
    // must leave a hole below it and lower the count above it.
    SEffector* pSurface = gEfManager.mfForName("Clear/Surface", -1, 1, 0);
    SEffector* pFont = gEfManager.mfForName("Fonts/Main", -1, 5, 0);
    SEffector* pModel = gEfManager.mfForName("Clear/Model", -1, 3, 0);
    SEffector* pCopy = CEffector::mfCopy(pSurface);
    int nFontId = pFont->mnId;
    int nCopyId = pCopy->mnId;
    // Points the manager's shortcuts at records that are about to be freed, so that the test can
    // see them being reset.
    gEfManager.mpSkyEffector = pSurface;
    gEfManager.mpDefaultModelEffector = pModel;
    gEfManager.mLightning.mpMapEffector = pModel;
    // Only a non-null value is needed here; the test does not read a flare through it.
    gCurFlare = reinterpret_cast<SFlareSet*>(pSurface);

    CEffector::mfClearAll();

    EXPECT_EQ(gEffectors.mpData[nFontId], pFont);
    EXPECT_STREQ(pFont->mszName, "Fonts/Main");
    EXPECT_EQ(gEffectors.mpData[pCopy->mnId], pCopy);
    // The count drops to one past the highest ordinary id that survives, which is the font's. The
    // copy lives in the range above and does not hold the count up.
    EXPECT_EQ(gNumEffectors, nFontId + 1);
    EXPECT_EQ(gEfManager.mbInited, 0);
    EXPECT_EQ(gCurFlare, nullptr);
    // Nothing keeps pointing at a freed effector.
    EXPECT_EQ(gEfManager.mpDefaultEffector, nullptr);
    EXPECT_EQ(gEfManager.mpSkyEffector, nullptr);
    EXPECT_EQ(gEfManager.mpDefaultModelEffector, nullptr);
    EXPECT_EQ(gEfManager.mLightning.mpMapEffector, nullptr);
    for (int i = 0; i < gNumEffectors; ++i)
    {
        if (i != nFontId)
        {
            EXPECT_EQ(gEffectors.mpData[i], nullptr) << i;
        }
    }

    // The font is found again; a lookup fills the freed ids.
    EXPECT_EQ(gEfManager.mfForName("fonts/main", -1, 5, 0), pFont);
    // The freed ids below the font are filled before the count grows, so the new surface lands
    // under nFontId.
    EXPECT_LT(gEfManager.mfForName("Clear/Surface", -1, 1, 0)->mnId, nFontId);

    // Opening again keeps the font and the copy, which the host may hold,
    // with their ids.
    gEfManager.mfInit();
    EXPECT_EQ(gEfManager.mbInited, 1);
    EXPECT_EQ(gEffectors.mpData[nFontId], pFont);
    EXPECT_EQ(gEffectors.mpData[nCopyId], pCopy);
    EXPECT_NE(gEfManager.mpDefaultEffector, nullptr);
}

// A picture from slot 61 and a copy from slot 62 outlive the free of the
// resources (slot 68) and the next open's new start of the registry: the
// host's pointers stay good, the picture is compiled again in its own
// record from the scripts read anew, and slot 63 gives both back.
TEST_F(CEffectorManagerTest, WhatTheHostHoldsOutlivesTheNextOpen)
{
    // Writes the script for Pics/Logo with the given number of identical layers. The layer count
    // is how the test later tells which version of the script a record was compiled from.
    const auto fWritePicture = [this](int nLayers) {
        CEffectorScript Script;
        std::string Body;
        for (int i = 0; i < nLayers; ++i)
            Body += fEfSection("Layer", {"Map = pics/logo"});
        Script.mfEffector("Pics/Logo", Body);
        mfWriteScript("pics.zes", Script.mfEnd());
    };
    fWritePicture(1);
    // SetUp opened the registry before this script existed. Closing and opening it again makes the
    // manager read the new file.
    CEffector::mfShutdown();
    gEfManager.mfInit();
    SEffector* pPicture = fCallSlot<SEffector*>(mpRenderer, 61, "Pics/Logo", -1, 5, 0);
    // Serves only as the source of the copy. Being a world surface it is freed by the clear, so
    // the copy has to survive without it.
    SEffector* pSurface = fCallSlot<SEffector*>(mpRenderer, 61, "Clear/Surface", -1, 1, 0);
    SEffector* pCopy = fCallSlot<SEffector*>(mpRenderer, 62, pSurface);
    ASSERT_TRUE(pPicture && pCopy);
    ASSERT_EQ(pPicture->mnNumLayers, 1);
    const int nPictureId = pPicture->mnId;

    // The script changes while the host still holds the picture, so a record that merely kept its
    // old contents would still show one layer.
    fWritePicture(2);
    CEffector::mfClearAll();
    gEfManager.mfInit();

    // These reads go through the pointers held since before the clear, with no lookup in between,
    // so the reopening itself must leave the id and the kind in place.
    EXPECT_EQ(pPicture->mnId, nPictureId);
    EXPECT_EQ(pPicture->mnKind, EFK_Screen);
    EXPECT_EQ(pCopy->mnKind, EFK_WorldSurface);
    EXPECT_EQ(fCallSlot<SEffector*>(mpRenderer, 61, "Pics/Logo", -1, 5, 0), pPicture);
    // Two layers in the same record: the lookup compiled the new script in place and did not
    // allocate another effector.
    EXPECT_EQ(pPicture->mnNumLayers, 2);
    EXPECT_STREQ(pPicture->mszName, "Pics/Logo");
    fCallSlot<void>(mpRenderer, 63, pPicture);
    fCallSlot<void>(mpRenderer, 63, pCopy);
    // Giving both back after the reopening must free each record once: no fatal message and no
    // free of an unknown block.
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
}

TEST_F(CEffectorManagerTest, RemoveIgnoresWhatTheRegistryDoesNotHold)
{
    SEffector* pEffector = gEfManager.mfForName("Remove/Me", -1, 2, 0);
    int nId = pEffector->mnId;
    CEffector::mfRemove(pEffector);
    EXPECT_EQ(gEffectors.mpData[nId], nullptr);
    // Removing a record empties its slot but does not lower the count, even when it was the last
    // one.
    EXPECT_EQ(gNumEffectors, nId + 1);
    // A record on the stack that claims id 5 without being what slot 5 holds. mfRemove has to
    // compare the pointer and not trust the id; it reports one fatal line instead of freeing the
    // object.
    SEffector Stray;
    Stray.mnId = 5;
    CEffector::mfRemove(&Stray);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    CEffector::mfRemove(nullptr);
}

TEST_F(CEffectorManagerTest, VarPointersReachTheManagersSettings)
{
    struct SVarCase
    {
        int mnId;
        const void* mpExpected;
    };
    // The ids are what the host passes to mfGetVarPtr, so each number must stay tied to its
    // setting. Arrays are given by their first element. 0 and 15 lie just outside the range and
    // return null.
    const SVarCase kCases[] = {
        {1, gEfManager.mSkyTessPoint},
        {2, &gEfManager.mfSkySmoothZone0},
        {3, &gEfManager.mfSkySmoothZone1},
        {4, gEfManager.mSkyBorderColor},
        {5, &gEfManager.mnSkySmoothLayersMask},
        {6, gEfManager.mSkyTextures},
        {7, &gEfManager.mLightning},
        {8, gEfManager.mSkyPointColors},
        {9, gEfManager.mSkyCornerColors},
        {10, gEfManager.mSkySmoothCornerColors0},
        {11, gEfManager.mSkySmoothCornerColors1},
        {13, gEfManager.mOrients},
        {14, &gEfManager.mnNumOrients},
        {0, nullptr},
        {15, nullptr},
    };
    for (const SVarCase& Case : kCases)
        EXPECT_EQ(mpRenderer->mfGetVarPtr(Case.mnId), Case.mpExpected) << Case.mnId;
    // These two return the address of the global, not its value, so the host sees later changes.
    EXPECT_EQ(mpRenderer->mfGetCurFlare(), &gCurFlare);
    EXPECT_EQ(mpRenderer->mfGetFlares(), &gFlares);
}

TEST_F(CEffectorManagerTest, EveryNameIsFoundInAnyCaseAndNewRecordsTakeTheHighestFreeId)
{
    std::vector<SEffector*> Records;
    for (int i = 0; i < 600; ++i)
        Records.push_back(gEfManager.mfForName(("Index/Name" + std::to_string(i)).c_str(), -1, 2, 0));
    const int nCount = gNumEffectors;
    // Every name is asked again in other letter case and must give the very record made for it,
    // and the unchanged count below confirms that no lookup created a duplicate.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(gEfManager.mfForName(("INDEX/name" + std::to_string(i)).c_str(), -1, 2, 0), Records[i]) << i;
    EXPECT_EQ(gNumEffectors, nCount);

    const int nLow = Records[100]->mnId, nHigh = Records[300]->mnId;
    // The higher id is freed first and the lower one last. The next new name still gets nHigh, so
    // neither the most recently freed nor the lowest id is preferred.
    CEffector::mfRemove(Records[300]);
    CEffector::mfRemove(Records[100]);
    EXPECT_EQ(gEfManager.mfForName("Index/New1", -1, 2, 0)->mnId, nHigh);
    EXPECT_EQ(gEfManager.mfForName("Index/New2", -1, 2, 0)->mnId, nLow);
    // A removed name is not found again: it gets a fresh record.
    SEffector* pAgain = gEfManager.mfForName("Index/Name100", -1, 2, 0);
    // Both holes are filled by now, so the fresh record extends the registry and takes the old
    // count as its id.
    EXPECT_EQ(pAgain->mnId, nCount);
    EXPECT_EQ(gEfManager.mfForName("index/name100", -1, 2, 0), pAgain);
}
