// Texture records, loads from .ztx packs with their mip chains, and the
// lightmap manager, on a real GL context of the stand-in.
#include <string>
#include <vector>

#include "RenderDll/Miraxo_dll/GLLight.h"
#include "tests/miraxel/GLTexFixture.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
class CGLTexTest : public CGLTexFixture
{
protected:
    void TearDown() override
    {
        gNumLightmapTextures = 0;
        CGLTexFixture::TearDown();
    }

    void mfWrite(const std::string& Name, const std::vector<uint8_t>& Bytes)
    {
        mFolder.mfWrite("textures/" + Name, Bytes);
    }

    static GLint fLevelSide(int nLevel, GLenum nWhich)
    {
        GLint n = -1;
        pglGetTexLevelParameteriv(GL_TEXTURE_2D, nLevel, nWhich, &n);
        return n;
    }
};

TEST_F(CGLTexTest, PackEntryGetsItsSlotNameAndFullChain)
{
    CZtxWriter Writer;
    Writer.mfAddRGBA("wide", 8, 2, std::vector<uint8_t>(64, 200));
    mfWrite("T00.ztx", Writer.mfBuild());
    STexPicGL* pTex = fGLTex(GL_LoadTexture("T00/wide", 0, 0, -1));
    ASSERT_NE(pTex, nullptr);
    EXPECT_STREQ(pTex->msName, "wide");
    EXPECT_STREQ(pTex->msGroup, "T00.ztx");
    EXPECT_EQ(pTex->mnBind, 256u);
    EXPECT_EQ(gNumTextures, 1);
    EXPECT_EQ(GL_LoadTexture("t00/WIDE", 0x2, 0, -1), pTex);

    // 8x2 runs down to 1x1: levels 0..3, the last 1x1.
    pglBindTexture(GL_TEXTURE_2D, pTex->mnBind);
    EXPECT_EQ(fLevelSide(3, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(fLevelSide(3, GL_TEXTURE_HEIGHT), 1);
    std::vector<uint8_t> Texel(4);
    pglGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, Texel.data());
    EXPECT_EQ(Texel[0], 200);
}

TEST_F(CGLTexTest, MissingTextureCopiesTextureZero)
{
    CZtxWriter Writer;
    Writer.mfAddRGB("notex", 2, 2, std::vector<uint8_t>(12, 9));
    mfWrite("T00.ztx", Writer.mfBuild());
    STexPicGL* pFirst = fGLTex(GL_LoadTexture("T00/notex", 0x4000, 0, -1));
    STexPicGL* pCopy = fGLTex(GL_LoadTexture("T00/gone", 0, 0, -1));
    ASSERT_TRUE(pFirst && pCopy);
    EXPECT_EQ(pCopy->mnSlot, 1);
    EXPECT_EQ(pCopy->mnBind, pFirst->mnBind);
    EXPECT_STREQ(pCopy->msFullName, "T00/gone");
    EXPECT_EQ(pCopy->mpAlphaMap, nullptr);
}

// The 512th block is stored and then reported; with the report returned, a
// further block is refused, not written past the table.
TEST_F(CGLTexTest, TheMaximumBlockIsStoredThenReportedAndTheNextRefused)
{
    const char* const kLimit = "CLightOGL::mfUploadBlock() - MAX_LIGHTSURFS exceeded\n";
    CLightOGL Light;
    std::vector<uint8_t> Block(128 * 128 * 4, 100);
    Light.mfBeginBuild(nullptr);
    gNumLightmapTextures = MAX_LIGHTSURFS - 2;  // blocks 0 .. 509 are plain uploads
    Light.mfUploadBlock(Block.data());
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    Light.mfUploadBlock(Block.data());
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    EXPECT_STREQ(mfConsole().mfLastFatal(), kLimit);
    ASSERT_NE(gLightmapTextures[MAX_LIGHTSURFS - 1], nullptr);
    EXPECT_STREQ(gLightmapTextures[MAX_LIGHTSURFS - 1]->msName, "$lightmap511");
    const int nTextures = gNumTextures;
    Light.mfUploadBlock(Block.data());
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2);
    EXPECT_EQ(gNumLightmapTextures, MAX_LIGHTSURFS);
    EXPECT_EQ(gNumTextures, nTextures);
    Light.mfEndBuild();
    for (STexPic*& pTex : gLightmapTextures)
        pTex = nullptr;
}

// The record keeps 63 characters of the name asked for; a longer name finds
// it again instead of taking a new slot on every load.
TEST_F(CGLTexTest, LongNamesFindTheirRecordAgain)
{
    CZtxWriter Writer;
    Writer.mfAddRGB("notex", 2, 2, std::vector<uint8_t>(12, 9));
    mfWrite("T00.ztx", Writer.mfBuild());
    ASSERT_NE(mpRenderer->mfLoadTexture("T00/notex", 0x4000, 0), nullptr);
    const struct
    {
        size_t mnLength;
        char mcFill;
    } kCases[] = {{63, 'p'}, {64, 'q'}, {100, 'r'}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mnLength);
        const std::string Name = "T00/" + std::string(Case.mnLength - 4, Case.mcFill);
        const int nCount = gNumTextures;
        STexPic* pTex = mpRenderer->mfLoadTexture(Name.c_str(), 0, 0);
        ASSERT_NE(pTex, nullptr);
        EXPECT_EQ(std::string(fGLTex(pTex)->msFullName), Name.substr(0, 63));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mpRenderer->mfLoadTexture(Name.c_str(), 0, 0), pTex);
        EXPECT_EQ(gNumTextures, nCount + 1);
    }
}

TEST_F(CGLTexTest, LightmapsUploadAndTakeStyleChanges)
{
    CLightOGL Light;
    std::vector<uint8_t> Block(128 * 128 * 4, 100);
    Light.mfBeginBuild(nullptr);
    Light.mfUploadBlock(Block.data());
    Light.mfUploadBlock(Block.data());
    Light.mfEndBuild();
    ASSERT_EQ(gNumLightmapTextures, 2);
    STexPicGL* pTex = fGLTex(gLightmapTextures[1]);
    EXPECT_EQ(pTex->mnBind, 4353u);
    EXPECT_EQ(pTex->mnFlags, GLTEXF_LIGHTMAP);
    EXPECT_EQ(pTex->mnLightmap, 1);
    EXPECT_EQ(CLightOGL::mfBuildTexImage("$LIGHTMAP1", 128, 128, 9), pTex);

    std::vector<uint8_t> Data(3, 0);
    Data = {205, 155, 0};
    SSurfaceLightStyle Style = {0, 2.0f, 1.0f, -1.0f, 4, 4, 1, 1, Data.data(), nullptr};
    EXPECT_EQ(Light.mfUpdateBlock(1, 4353, &Style), 1);
    std::vector<uint8_t> Texels(128 * 128 * 4);
    pglBindTexture(GL_TEXTURE_2D, 4353);
    pglGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels.data());
    // (100 + 410, 100 + 155, 100 - 0) = (510, 255, 100) -> (255, 127, 50).
    const uint8_t* t = &Texels[4 * (4 * 128 + 4)];
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[1], 127);
    EXPECT_EQ(t[2], 50);
    Style.mnWidth = 0;
    EXPECT_EQ(Light.mfUpdateBlock(1, 4353, &Style), 0);
}
}  // namespace
