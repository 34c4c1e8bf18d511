// Texture units, the bind cache, filter modes, default textures, the stage
// binding and the texture reload, on a real GL context of the stand-in.
#include <functional>
#include <vector>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "tests/miraxel/GLTexFixture.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
// Exercises the driver's texture paths through the renderer and the global loader functions, then
// compares what the renderer believes, in its unit and bind cache and its texture records, with
// what GL reports. The fixture replaces the global GL bind pointer with a counting forwarder once
// the extensions are checked, so a bind skipped by the cache shows as an unchanged count. Tests
// write small packs into the data root, load entries from them into texture slots and inspect the
// results. Renderer state, slot tables and GL pointers are global, so what a test replaces has to
// be put back before the next one runs.
int gBindCalls;
decltype(pglBindTexture) gRealBind;
// Forwards to the saved pointer after counting. Calling pglBindTexture here would recurse without
// end, since that pointer leads to this function while a test runs.
void APIENTRY fCountingBind(GLenum nTarget, GLuint nName)
{
    ++gBindCalls;
    gRealBind(nTarget, nName);
}

// Counts partial uploads in the same way, but the lightmap test installs and removes this one
// itself, so that the uploads of its own setup stay out of the count.
int gSubImageCalls;
decltype(pglTexSubImage2D) gRealSubImage;
void APIENTRY fCountingSubImage(GLenum nTarget, GLint nLevel, GLint x, GLint y, GLsizei w, GLsizei h, GLenum nFormat,
                                GLenum nType, const GLvoid* pPixels)
{
    ++gSubImageCalls;
    gRealSubImage(nTarget, nLevel, x, y, w, h, nFormat, nType, pPixels);
}

class CGLTexBindTest : public CGLTexFixture
{
protected:
    void SetUp() override
    {
        CGLTexFixture::SetUp();
        // A fatal assertion in the base set-up returns from that function only; without this check
        // the lines below would go on with no renderer or context to work on.
        if (HasFatalFailure())
            return;
        gl_UseExtensions.mnValue = 1;
        mpRenderer->mfCheckExtensions();
        ASSERT_NE(pglActiveTextureARB, nullptr);
        mpRenderer->mbMultitexture = 1;
        mpRenderer->mnMinFilter = GL_LINEAR_MIPMAP_NEAREST;
        // The pointer is saved after the library is bound and the extensions are checked, so it is
        // the real entry point that gets wrapped and later restored.
        gRealBind = pglBindTexture;
        pglBindTexture = fCountingBind;
        gBindCalls = 0;
    }
    void TearDown() override
    {
        pglBindTexture = gRealBind;
        gSavedNumTextures = 0;
        CGLTexFixture::TearDown();
    }

    // Packs square RGBA entries with all bytes set to 200; at the default side of 4 an entry takes
    // 4 x 4 x 4 = 64 bytes. Entry "b" of "T00.ztx" is then loaded as "T00/b".
    void mfWritePack(const std::string& Name, const std::vector<std::string>& Entries, int nSide = 4)
    {
        CZtxWriter Writer;
        for (const std::string& Entry : Entries)
            Writer.mfAddRGBA(Entry, nSide, nSide, std::vector<uint8_t>(nSide * nSide * 4, 200));
        mFolder.mfWrite("textures/" + Name, Writer.mfBuild());
    }

    // Asks GL for the name bound on the active unit and does not consult the renderer's cache, so
    // it exposes a cache that has drifted. The -1 remains if the query writes nothing.
    static GLint fBoundName()
    {
        GLint n = -1;
        pglGetIntegerv(GL_TEXTURE_BINDING_2D, &n);
        return n;
    }
    // Binds through the saved pointer, which leaves the count alone but also the renderer's cache.
    // After this call GL holds nName while the cache may name another texture, so a GL_Bind of the
    // cached name could be skipped. It reads wrap modes as well as filters.
    static GLint fFilter(unsigned int nName, GLenum nWhich)
    {
        gRealBind(GL_TEXTURE_2D, nName);
        GLint n = -1;
        pglGetTexParameteriv(GL_TEXTURE_2D, nWhich, &n);
        return n;
    }
};

TEST_F(CGLTexBindTest, CacheSkipsRepeatedBindsPerUnit)
{
    GL_Bind(300);
    GL_Bind(300);
    EXPECT_EQ(gBindCalls, 1);
    GL_SelectTexture(1);
    EXPECT_EQ(mpRenderer->mnCurUnit, 1);
    GL_Bind(300);
    // The cache is kept per unit: unit 0 already holds 300, yet unit 1 has not seen it, so this
    // bind must reach GL.
    EXPECT_EQ(gBindCalls, 2);
    EXPECT_EQ(fBoundName(), 300);
    mpRenderer->mfBindTextureUnit(0, 300);
    // Unit 0 still holds 300, so the call changes the active unit without a bind and the count
    // stays at 2.
    EXPECT_EQ(gBindCalls, 2);
    EXPECT_EQ(mpRenderer->mnCurUnit, 0);
    mpRenderer->mfBindTextureUnit(1, 301);
    EXPECT_EQ(fBoundName(), 301);
    EXPECT_EQ(mpRenderer->mnBoundTexture[0], 300);
    EXPECT_EQ(mpRenderer->mnBoundTexture[1], 301);
}

TEST_F(CGLTexBindTest, MultitextureSwitchesUnitOneAndLeavesUnitZeroActive)
{
    GL_EnableMultitexture(1);
    EXPECT_EQ(mpRenderer->mnCurUnit, 0);
    pglActiveTextureARB(0x84C1);
    EXPECT_TRUE(pglIsEnabled(GL_TEXTURE_2D));
    // Direct calls to the entry point do not update mnCurUnit. Unit 0 is made active again so that
    // GL agrees with the renderer before its next call.
    pglActiveTextureARB(0x84C0);
    EXPECT_FALSE(pglIsEnabled(GL_TEXTURE_2D));
    GL_EnableMultitexture(0);
    pglActiveTextureARB(0x84C1);
    EXPECT_FALSE(pglIsEnabled(GL_TEXTURE_2D));
    pglActiveTextureARB(0x84C0);
}

TEST_F(CGLTexBindTest, WithoutMultitextureUnitsStayAtZero)
{
    mpRenderer->mbMultitexture = 0;
    GL_EnableMultitexture(1);
    pglActiveTextureARB(0x84C1);
    EXPECT_FALSE(pglIsEnabled(GL_TEXTURE_2D));
    pglActiveTextureARB(0x84C0);

    auto pSaved = pglActiveTextureARB;
    // With no entry point to call, selecting unit 1 must leave mnCurUnit at 0; otherwise binds
    // would be cached for a unit GL never switched to.
    pglActiveTextureARB = nullptr;
    GL_SelectTexture(1);
    EXPECT_EQ(mpRenderer->mnCurUnit, 0);
    pglActiveTextureARB = pSaved;
}

// The loaders bind their texture and then name 0: the cache must follow,
// or the next bind of the name bound before the load is skipped.
TEST_F(CGLTexBindTest, CacheFollowsTheLoadersBinds)
{
    mfWritePack("T00.ztx", {"a", "b", "c"});
    const struct
    {
        const char* mszLoader;
        std::function<STexPic*()> mfLoad;
    } kCases[] = {
        {"by name", [] { return GL_LoadTexture("T00/b", 0, 0, -1); }},
        {"procedure", [] { return GL_LoadProcTexture("T00/c", 0, 0, -1); }},
        {"image",
         [] {
             char szName[] = "green.tga";
             return fUploadPicture(szName, 0xFF00FF00u);
         }},
    };
    STexPicGL* pA = fGLTex(GL_LoadTexture("T00/a", 0, 0, -1));
    ASSERT_NE(pA, nullptr);
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mszLoader);
        GL_Bind(pA->mnBind);
        ASSERT_NE(Case.mfLoad(), nullptr);
        GL_Bind(pA->mnBind);
        EXPECT_EQ(fBoundName(), static_cast<GLint>(pA->mnBind));
    }
}

TEST_F(CGLTexBindTest, TextureModeSetsFiltersByRow)
{
    struct SCase
    {
        const char* mszName;
        int mnMin, mnMag;
    } Cases[] = {
        {"GL_NEAREST", GL_NEAREST, GL_NEAREST},
        {"gl_linear_mipmap_linear", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
    };
    for (const SCase& Case : Cases)
    {
        mpRenderer->mfSetTextureMode(Case.mszName);
        EXPECT_EQ(mpRenderer->mnMinFilter, Case.mnMin) << Case.mszName;
        EXPECT_EQ(mpRenderer->mnMagFilter, Case.mnMag) << Case.mszName;
    }
    mfConsole().mfClear();
    mpRenderer->mfSetTextureMode("GL_CUBIC");
    EXPECT_TRUE(mfConsole().mfContains(eConsoleLog, "Bad texture filter name <GL_CUBIC>\n"));
    // An unknown name leaves the filters of the last good row in force.
    EXPECT_EQ(mpRenderer->mnMinFilter, GL_NEAREST_MIPMAP_LINEAR);
}

TEST_F(CGLTexBindTest, TextureModeReappliesFiltersKeepingLinearAndSingleLevels)
{
    mfWritePack("T00.ztx", {"chain", "linear", "single"});
    STexPicGL* pChain = fGLTex(GL_LoadTexture("T00/chain", 0, 0, -1));
    STexPicGL* pLinear = fGLTex(GL_LoadTexture("T00/linear", GLTEXF_LINEAR, 0, -1));
    STexPicGL* pSingle = fGLTex(GL_LoadTexture("T00/single", GLTEXF_NOMIP, 0, -1));
    ASSERT_TRUE(pChain && pLinear && pSingle);
    mpRenderer->mfSetTextureMode("GL_NEAREST_MIPMAP_NEAREST");
    EXPECT_EQ(fFilter(pChain->mnBind, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(fFilter(pChain->mnBind, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(fFilter(pLinear->mnBind, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(fFilter(pLinear->mnBind, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // A texture without mipmaps gets the plain form of the new mode. A mipmap filter would make a
    // single-level texture incomplete in GL, and it would not be sampled.
    EXPECT_EQ(fFilter(pSingle->mnBind, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

TEST_F(CGLTexBindTest, PrecacheBindsEveryTextureInSlotOrder)
{
    mfWritePack("T00.ztx", {"a", "b"});
    // Slot 1 is filled before slot 0 on purpose. Walking by slot ends on b, whereas walking by
    // load order would end on a, which the last check tells apart.
    STexPicGL* pB = fGLTex(GL_LoadTexture("T00/b", 0, 0, 1));
    ASSERT_NE(GL_LoadTexture("T00/a", 0, 0, 0), nullptr);
    ASSERT_NE(pB, nullptr);
    // The loads bind textures too, so the count starts again here.
    gBindCalls = 0;
    mpRenderer->mfPrecacheTextures();
    EXPECT_EQ(gBindCalls, 2);
    EXPECT_EQ(fBoundName(), static_cast<GLint>(pB->mnBind));
}

TEST_F(CGLTexBindTest, DefaultTexturesTakeTheFirstSlots)
{
    mfWritePack("T00.ztx", {"notex", "white"});
    mfWritePack("Lens.ztx", {"dot_b"});
    mpRenderer->mfLoadDefaultTextures();
    ASSERT_TRUE(mpRenderer->mpNoTexture && mpRenderer->mpWhiteTexture && mpRenderer->mpDotTexture);
    EXPECT_EQ(mpRenderer->mpNoTexture->mnSlot, 0);
    EXPECT_EQ(mpRenderer->mpWhiteTexture->mnSlot, 1);
    EXPECT_STREQ(mpRenderer->mpDotTexture->msName, "dot_b");
    // The mask keeps bits 8 to 23, so flag bits outside that range do not affect the comparison.
    EXPECT_EQ(mpRenderer->mpNoTexture->mnFlags & 0xFFFF00, GLTEXF_PERSISTENT);
    EXPECT_EQ(mpRenderer->mpDotTexture->mnFlags & 0xFFFF00, GLTEXF_PERSISTENT | GLTEXF_CLAMP);
    EXPECT_EQ(fFilter(fGLTex(mpRenderer->mpDotTexture)->mnBind, GL_TEXTURE_WRAP_S), GL_CLAMP);
}

TEST_F(CGLTexBindTest, StageBindsItsTextureOnTheAskedUnit)
{
    mfWritePack("T00.ztx", {"a", "frame"});
    SEfTexture Stage = {};
    // A stage without a texture reports 0, yet the requested unit has already become active.
    EXPECT_EQ(Stage.mfBindTexture(0, 1), 0);
    EXPECT_EQ(mpRenderer->mnCurUnit, 1);
    Stage.mpTexture = GL_LoadTexture("T00/a", 0, 0, -1);
    ASSERT_NE(Stage.mpTexture, nullptr);
    // A unit of -1 keeps the current one, here unit 1 from the call above.
    EXPECT_EQ(Stage.mfBindTexture(0, -1), 1);
    EXPECT_EQ(mpRenderer->mnCurUnit, 1);
    EXPECT_EQ(mpRenderer->mnBoundTexture[1], static_cast<int>(fGLTex(Stage.mpTexture)->mnBind));
    // An animated stage shows the frame the sequence put into it.
    Stage.mpTexture = GL_LoadTexture("T00/frame", 0, 0, -1);
    EXPECT_EQ(Stage.mfBindTexture(0, 0), 1);
    EXPECT_EQ(mpRenderer->mnCurUnit, 0);
    EXPECT_EQ(fBoundName(), static_cast<GLint>(fGLTex(Stage.mpTexture)->mnBind));
}

// A lightmap stage takes the light styles pending on its block into the
// block once and leaves the lightmap bound; a second bind finds nothing
// pending and uploads nothing.
TEST_F(CGLTexBindTest, ALightmapStageTakesItsBlocksPendingStylesOnce)
{
    CLightOGL Light;
    std::vector<uint8_t> Block(128 * 128 * 4, 100);
    Light.mfBeginBuild(nullptr);
    Light.mfUploadBlock(Block.data());
    Light.mfEndBuild();
    ASSERT_EQ(gNumLightmapTextures, 1);
    gLight = &Light;
    // One texel of three bytes, adding 50 to red at column 4, row 4 of the block. The block starts
    // at 100 throughout, so that texel must end at 150 and its right neighbour must stay at 100.
    std::vector<uint8_t> Data = {50, 0, 0};
    SSurfaceLightStyle Style = {0, 1.0f, 1.0f, 1.0f, 4, 4, 1, 1, Data.data(), nullptr};
    gDynLightLists[0] = &Style;
    SEfTexture Stage = {};
    Stage.mpTexture = gLightmapTextures[0];
    Stage.mnLightmapStage = 1;
    const GLint nLightmap = static_cast<GLint>(fGLTex(Stage.mpTexture)->mnBind);

    gRealSubImage = pglTexSubImage2D;
    pglTexSubImage2D = fCountingSubImage;
    gSubImageCalls = 0;
    for (int nBind = 0; nBind < 2; ++nBind)
    {
        SCOPED_TRACE(nBind);
        EXPECT_EQ(Stage.mfBindTexture(0, 0), 1);
        EXPECT_EQ(fBoundName(), nLightmap);
        // The expected total is 1 on both passes: the first bind uploads the pending style and the
        // second adds nothing.
        EXPECT_EQ(gSubImageCalls, 1);
    }
    pglTexSubImage2D = gRealSubImage;
    std::vector<uint8_t> Texels(128 * 128 * 4);
    // Reads back the texture that the last stage bind left on the active unit.
    pglGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels.data());
    EXPECT_EQ(Texels[4 * (4 * 128 + 4)], 150);  // 100 + 50
    EXPECT_EQ(Texels[4 * (4 * 128 + 5)], 100);

    // The list and the light pointer refer to locals of this test, so they must be cleared before
    // those go out of scope. The lightmap table is emptied too, because the fixture's teardown
    // deletes the texture records.
    gDynLightLists[0] = nullptr;
    gLight = nullptr;
    gNumLightmapTextures = 0;
    for (STexPic*& pTex : gLightmapTextures)
        pTex = nullptr;
}

TEST_F(CGLTexBindTest, ReloadPutsNamedTexturesAndLightmapsBackInTheirSlots)
{
    mfWritePack("T00.ztx", {"a", "b"});
    STexPicGL* pA = fGLTex(GL_LoadTexture("T00/a", 0, 700, 0));
    STexPicGL* pFrame = fGLTakeSlot(1);  // an image-sequence frame: no full name
    ASSERT_TRUE(pA && pFrame);
    pFrame->mbUsed = 1;
    pFrame->mnSlot = 1;
    fGLCountSlot(1);
    STexPicGL* pLight = fGLTakeSlot(2);
    fGLCopyName(pLight->msFullName, sizeof(pLight->msFullName), "$lightmap0");
    pLight->mnBind = 4352;
    pLight->mnFlags = GLTEXF_LIGHTMAP;
    pLight->mbUsed = 1;
    fGLCountSlot(2);
    STexPicGL* pB = fGLTex(GL_LoadTexture("T00/b", GLTEXF_NOMIP, 0, 3));
    ASSERT_NE(pB, nullptr);
    ASSERT_EQ(gNumTextures, 4);

    // The saved count tells the reload how many slots to restore. It is back at 0 afterwards,
    // which makes the second call below do nothing.
    gSavedNumTextures = 4;
    mpRenderer->mfReloadTextures();
    EXPECT_EQ(gSavedNumTextures, 0);
    EXPECT_EQ(gNumTextures, 4);
    // Records are fetched again from their slots, since pointers taken before the reload may no
    // longer be valid.
    STexPicGL* pA2 = fGLTex(gTextures[0]);
    EXPECT_STREQ(pA2->msFullName, "T00/a");
    EXPECT_EQ(pA2->mnBind, 700u);
    STexPicGL* pLight2 = fGLTex(gTextures[2]);
    // Only the full name was filled in above, so the short name checked here comes from the
    // reload.
    EXPECT_STREQ(pLight2->msName, "$lightmap0");
    EXPECT_EQ(pLight2->mnBind, 4352u);
    EXPECT_EQ(pLight2->mnFlags, GLTEXF_LIGHTMAP);
    EXPECT_EQ(pLight2->mnSlot, 2);
    STexPicGL* pB2 = fGLTex(gTextures[3]);
    EXPECT_STREQ(pB2->msFullName, "T00/b");
    EXPECT_EQ(pB2->mnSlot, 3);
    EXPECT_TRUE(pB2->mnFlags & GLTEXF_NOMIP);
    // Nothing saved: nothing to do.
    mpRenderer->mfReloadTextures();
    EXPECT_EQ(gNumTextures, 4);
}

// Lightmaps in the last slots count as reloaded: a texture loaded next takes
// the slot after them instead of writing over the lightmap's record.
TEST_F(CGLTexBindTest, ReloadedLightmapsInTheLastSlotsKeepTheirRecords)
{
    mfWritePack("T00.ztx", {"a", "b"});
    ASSERT_NE(GL_LoadTexture("T00/a", 0, 0, -1), nullptr);
    STexPicGL* pLight = fGLTakeSlot(1);
    fGLCopyName(pLight->msFullName, sizeof(pLight->msFullName), "$lightmap0");
    pLight->mnBind = 4352;
    pLight->mnFlags = GLTEXF_LIGHTMAP;
    pLight->mbUsed = 1;
    fGLCountSlot(1);
    ASSERT_EQ(gNumTextures, 2);

    gSavedNumTextures = 2;
    mpRenderer->mfReloadTextures();
    EXPECT_EQ(gNumTextures, 2);
    STexPicGL* pB = fGLTex(GL_LoadTexture("T00/b", 0, 0, -1));
    ASSERT_NE(pB, nullptr);
    // Slots 0 and 1 are taken by a and the lightmap, so the free slot is 2. A count that stopped
    // at a would give slot 1 and overwrite the lightmap.
    EXPECT_EQ(pB->mnSlot, 2);
    STexPicGL* pLight2 = fGLTex(gTextures[1]);
    EXPECT_STREQ(pLight2->msFullName, "$lightmap0");
    EXPECT_EQ(pLight2->mnBind, 4352u);
}
}  // namespace
