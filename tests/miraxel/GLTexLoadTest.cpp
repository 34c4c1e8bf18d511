// Texture records, loads from .ztx packs with their mip chains, and the
// lightmap manager, on a real GL context of the stand-in.
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "RenderDll/Miraxo_dll/GLLight.h"
#include "tests/miraxel/GLTexFixture.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
// The level queries and read-backs here act on whatever texture is bound to GL_TEXTURE_2D, not on
// a record. So each test writes its pack, loads an entry by "pack/entry", binds the record's
// mnBind and then reads.
class CGLTexTest : public CGLTexFixture
{
protected:
    void TearDown() override
    {
        // The count is a global that the lightmap tests raise, one of them up to MAX_LIGHTSURFS.
        // Left standing, it would make the next test start at a later block.
        gNumLightmapTextures = 0;
        CGLTexFixture::TearDown();
    }

    void mfWrite(const std::string& Name, const std::vector<uint8_t>& Bytes)
    {
        mFolder.mfWrite("textures/" + Name, Bytes);
    }

    // n starts at -1, so a query that GL rejects and leaves unwritten cannot pass for a size. A
    // level that was never defined reads as 0, which the one-level test relies on.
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
    // 8 * 2 texels of 4 bytes are 64 bytes. All of them are 200, so averaging gives 200 again and
    // the value can be checked at the very last level.
    Writer.mfAddRGBA("wide", 8, 2, std::vector<uint8_t>(64, 200));
    mfWrite("T00.ztx", Writer.mfBuild());
    STexPicGL* pTex = fGLTex(GL_LoadTexture("T00/wide", 0, 0, -1));
    ASSERT_NE(pTex, nullptr);
    EXPECT_STREQ(pTex->msName, "wide");
    EXPECT_STREQ(pTex->msGroup, "T00.ztx");
    // A GL name is a fixed base plus the slot number, so the first slot gives the base itself.
    EXPECT_EQ(pTex->mnBind, 256u);
    EXPECT_EQ(gNumTextures, 1);
    // Other letter case and other flags still lead to the record already loaded: the lookup
    // ignores case, and new flags alone do not make a second record.
    EXPECT_EQ(GL_LoadTexture("t00/WIDE", 0x2, 0, -1), pTex);

    // 8x2 runs down to 1x1: levels 0..3, the last 1x1.
    pglBindTexture(GL_TEXTURE_2D, pTex->mnBind);
    // The sides run 8x2, 4x1, 2x1, 1x1: a side that has reached 1 stays there while the other goes
    // on halving.
    EXPECT_EQ(fLevelSide(3, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(fLevelSide(3, GL_TEXTURE_HEIGHT), 1);
    std::vector<uint8_t> Texel(4);
    pglGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, Texel.data());
    EXPECT_EQ(Texel[0], 200);
}

// Each level averages the 2x2 squares of the one above; an update of the
// texels runs the chain down to 1x1 again, a 4x1 picture included.
TEST_F(CGLTexTest, EachLevelAveragesTheSquaresAboveItAndUpdatesRunTheWholeChain)
{
    // Red of a 4x2 picture, row by row; green and blue 0, alpha 255.
    const uint8_t kRed[8] = {0, 40, 80, 120, 160, 200, 240, 20};
    std::vector<uint8_t> Texels;
    for (uint8_t r : kRed)
        Texels.insert(Texels.end(), {r, 0, 0, 255});
    CZtxWriter Writer;
    Writer.mfAddRGBA("squares", 4, 2, Texels);
    // The row is loaded black, so any white found in it later must come from GL_UpdateMipmaps.
    Writer.mfAddRGBA("row", 4, 1, std::vector<uint8_t>(16, 0));
    mfWrite("T00.ztx", Writer.mfBuild());
    STexPicGL* pSquares = fGLTex(GL_LoadTexture("T00/squares", 0, 0, -1));
    STexPicGL* pRow = fGLTex(GL_LoadTexture("T00/row", 0, 0, -1));
    ASSERT_TRUE(pSquares && pRow);

    pglBindTexture(GL_TEXTURE_2D, pSquares->mnBind);
    // glGetTexImage takes no buffer length, so the buffer must hold the largest level read into
    // it. The 32 bytes here cover the 16 of the row's level 0.
    std::vector<uint8_t> Level(8 * 4);
    pglGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, Level.data());
    EXPECT_EQ(Level[0], 100);  // (0 + 40 + 160 + 200) / 4
    EXPECT_EQ(Level[4], 115);  // (80 + 120 + 240 + 20) / 4
    // Level 1 is 2x1 and has no second row, so its one row counts twice in the square: 430 / 4 =
    // 107.5, stored as 107.
    pglGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, Level.data());
    EXPECT_EQ(Level[0], 107);  // (100 + 115 + 100 + 115) / 4, truncated

    // GL_UpdateMipmaps is given texels and sides but no record, so the texture to change must be
    // bound before the call.
    pglBindTexture(GL_TEXTURE_2D, pRow->mnBind);
    std::vector<uint8_t> White(16, 255);
    GL_UpdateMipmaps(White.data(), 4, 1);
    // A 4x1 picture has three levels: 4x1, 2x1 and 1x1.
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        SCOPED_TRACE(nLevel);
        pglGetTexImage(GL_TEXTURE_2D, nLevel, GL_RGBA, GL_UNSIGNED_BYTE, Level.data());
        EXPECT_EQ(Level[0], 255);
    }
    // GL holds an error until it is read, so this one check also covers the calls before it.
    EXPECT_EQ(pglGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// r_TextureBits picks the depth of an upload, with alpha bits only for a
// picture that has alpha: 16 gives 4 bits of each with alpha, 5 of red
// without; 32 gives 8 of each.
TEST_F(CGLTexTest, TextureBitsChooseTheDepthAndAlphaKeepsItsBits)
{
    const struct
    {
        int mnBits;
        bool mbAlpha;
        // An expected alpha of 0 means that the stored format has no alpha bits, not that the
        // texels are transparent.
        GLint mnRed, mnAlpha;
    } kCases[] = {
        {16, true, 4, 4},
        {16, false, 5, 0},
        {32, true, 8, 8},
        {32, false, 8, 0},
    };
    CZtxWriter Writer;
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        // Each case needs an entry of its own: loading a name that is already in use returns the
        // old record, uploaded at the depth of the earlier case.
        const std::string Name = "pic" + std::to_string(i);
        if (kCases[i].mbAlpha)
            Writer.mfAddRGBA(Name, 2, 2, std::vector<uint8_t>(16, 128));
        else
            Writer.mfAddRGB(Name, 2, 2, std::vector<uint8_t>(12, 128));
    }
    mfWrite("T00.ztx", Writer.mfBuild());
    const int nSaved = r_TextureBits.mnValue;
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(i);
        // The depth is fixed when the texels are uploaded, so the variable has to change before
        // the load.
        r_TextureBits.mnValue = kCases[i].mnBits;
        STexPicGL* pTex = fGLTex(GL_LoadTexture(("T00/pic" + std::to_string(i)).c_str(), 0, 0, -1));
        ASSERT_NE(pTex, nullptr);
        pglBindTexture(GL_TEXTURE_2D, pTex->mnBind);
        EXPECT_EQ(fLevelSide(0, GL_TEXTURE_RED_SIZE), kCases[i].mnRed);
        EXPECT_EQ(fLevelSide(0, GL_TEXTURE_ALPHA_SIZE), kCases[i].mnAlpha);
    }
    r_TextureBits.mnValue = nSaved;
}

// gl_SquareTextures gives both sides the longer one.
TEST_F(CGLTexTest, SquareTexturesTakeTheLongerSide)
{
    const struct
    {
        int mnSquare;
        int mnSrcWidth, mnSrcHeight;
        GLint mnWidth, mnHeight;
    } kCases[] = {
        {0, 8, 2, 8, 2},
        {1, 8, 2, 8, 8},
        {1, 2, 8, 8, 8},
    };
    CZtxWriter Writer;
    // 8 * 2 * 3 and 2 * 8 * 3 are both 48 bytes, so one buffer size fits the wide and the tall
    // picture.
    for (size_t i = 0; i < std::size(kCases); ++i)
        Writer.mfAddRGB("pic" + std::to_string(i), kCases[i].mnSrcWidth, kCases[i].mnSrcHeight,
                        std::vector<uint8_t>(48, 50));
    mfWrite("T00.ztx", Writer.mfBuild());
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(i);
        gl_SquareTextures.mnValue = kCases[i].mnSquare;
        STexPicGL* pTex = fGLTex(GL_LoadTexture(("T00/pic" + std::to_string(i)).c_str(), 0, 0, -1));
        ASSERT_NE(pTex, nullptr);
        pglBindTexture(GL_TEXTURE_2D, pTex->mnBind);
        // With the setting on, level 0 itself is enlarged: 8x2 and 2x8 both become 8x8, while 8x2
        // keeps its shape with the setting off.
        EXPECT_EQ(fLevelSide(0, GL_TEXTURE_WIDTH), kCases[i].mnWidth);
        EXPECT_EQ(fLevelSide(0, GL_TEXTURE_HEIGHT), kCases[i].mnHeight);
    }
    gl_SquareTextures.mnValue = 0;
}

// A texture of one level minifies within it (a mipmap filter would leave
// it incomplete); a chain takes the renderer's filter, a linear texture
// linear filters.
TEST_F(CGLTexTest, OneLevelTexturesMinifyWithinTheirLevel)
{
    const struct
    {
        uint32_t mnFlags;
        GLint mnMinFilter;
        // Counts level 0 as well: a 4x4 picture has sides 4, 2 and 1, so a full chain is 3.
        GLint mnLevels;
    } kCases[] = {
        {0, GL_LINEAR_MIPMAP_LINEAR, 3},
        {GLTEXF_NOMIP, GL_LINEAR, 1},
        {GLTEXF_RGBA_LEVEL, GL_LINEAR, 1},
        {GLTEXF_LINEAR, GL_LINEAR, 3},
    };
    CZtxWriter Writer;
    for (size_t i = 0; i < std::size(kCases); ++i)
        Writer.mfAddRGB("pic" + std::to_string(i), 4, 4, std::vector<uint8_t>(48, 50));
    mfWrite("T00.ztx", Writer.mfBuild());
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        const auto& Case = kCases[i];
        SCOPED_TRACE(Case.mnFlags);
        STexPicGL* pTex = fGLTex(GL_LoadTexture(("T00/pic" + std::to_string(i)).c_str(), Case.mnFlags, 0, -1));
        ASSERT_NE(pTex, nullptr);
        pglBindTexture(GL_TEXTURE_2D, pTex->mnBind);
        GLint nMin = -1;
        pglGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &nMin);
        EXPECT_EQ(nMin, Case.mnMinFilter);
        // The side of the last level is 4 shifted by its number: 4 >> 2 = 1 for a full chain, 4 >>
        // 0 = 4 for a single level.
        EXPECT_EQ(fLevelSide(Case.mnLevels - 1, GL_TEXTURE_WIDTH), 4 >> (Case.mnLevels - 1));
        // One level past the end must be undefined, which shows that the chain stops where
        // expected.
        EXPECT_EQ(fLevelSide(Case.mnLevels, GL_TEXTURE_WIDTH), 0);
    }
}

// The colour tables change red, green and blue of a loaded texture: the
// intensity table alone with hardware gamma (20 added), then the gamma
// table without it (255 - v). Alpha keeps the value of the definition.
TEST_F(CGLTexTest, GammaAndIntensityTablesLeaveAlphaAlone)
{
    for (int i = 0; i < 256; ++i)
    {
        // Held at 255 from 235 on, since i + 20 would no longer fit a byte and would wrap to a
        // dark value.
        mpRenderer->mIntensityTable[i] = static_cast<unsigned char>(i < 235 ? i + 20 : 255);
        mpRenderer->mGammaTable[i] = static_cast<unsigned char>(255 - i);
    }
    // The second row shows that the tables are chained, intensity first: 64 becomes 84, then 255 -
    // 84 = 171. In the same way 128 gives 148 and 107, and 200 gives 220 and 35.
    const struct
    {
        int mbHWGamma;
        int mTexel[4];
    } kCases[] = {
        {1, {84, 148, 220, 100}},
        {0, {171, 107, 35, 100}},
    };
    CZtxWriter Writer;
    for (size_t i = 0; i < std::size(kCases); ++i)
        Writer.mfAddRGBA("pic" + std::to_string(i), 2, 2, {64, 128, 200, 100, 64, 128, 200, 100,
                                                           64, 128, 200, 100, 64, 128, 200, 100});
    mfWrite("T00.ztx", Writer.mfBuild());
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        SCOPED_TRACE(kCases[i].mbHWGamma);
        mpRenderer->mbHWGamma = kCases[i].mbHWGamma;
        STexPicGL* pTex = fGLTex(GL_LoadTexture(("T00/pic" + std::to_string(i)).c_str(), GLTEXF_NOMIP, 0, -1));
        ASSERT_NE(pTex, nullptr);
        pglBindTexture(GL_TEXTURE_2D, pTex->mnBind);
        uint8_t Texels[16] = {};
        pglGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(static_cast<int>(Texels[c]), kCases[i].mTexel[c]) << c;
        ASSERT_NE(pTex->mpAlphaMap, nullptr);
        // Had the intensity table touched alpha, the map would hold 120 in place of the 100 from
        // the pack.
        EXPECT_EQ(static_cast<int>(pTex->mpAlphaMap[0]), 100);
    }
}

// A load that finds no entry still returns a record, with its own slot and the name asked for, but
// showing the picture of slot 0. So "notex" must be loaded first to take that slot.
TEST_F(CGLTexTest, MissingTextureCopiesTextureZero)
{
    CZtxWriter Writer;
    Writer.mfAddRGB("notex", 2, 2, std::vector<uint8_t>(12, 9));
    mfWrite("T00.ztx", Writer.mfBuild());
    STexPicGL* pFirst = fGLTex(GL_LoadTexture("T00/notex", 0x4000, 0, -1));
    STexPicGL* pCopy = fGLTex(GL_LoadTexture("T00/gone", 0, 0, -1));
    ASSERT_TRUE(pFirst && pCopy);
    EXPECT_EQ(pCopy->mnSlot, 1);
    // Two records now hold one GL name, so deleting the name for one of them takes the picture
    // from the other.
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
    // Starting the count at 510 saves 510 uploads; the next two blocks take numbers 510 and 511,
    // the last in the table.
    gNumLightmapTextures = MAX_LIGHTSURFS - 2;  // blocks 0 .. 509 are plain uploads
    Light.mfUploadBlock(Block.data());
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    Light.mfUploadBlock(Block.data());
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    EXPECT_STREQ(mfConsole().mfLastFatal(), kLimit);
    ASSERT_NE(gLightmapTextures[MAX_LIGHTSURFS - 1], nullptr);
    EXPECT_STREQ(gLightmapTextures[MAX_LIGHTSURFS - 1]->msName, "$lightmap511");
    // Taken after both stored blocks, so a refused block that still made a texture record would
    // show in the count.
    const int nTextures = gNumTextures;
    Light.mfUploadBlock(Block.data());
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 2);
    EXPECT_EQ(gNumLightmapTextures, MAX_LIGHTSURFS);
    EXPECT_EQ(gNumTextures, nTextures);
    Light.mfEndBuild();
    // The table is global, so its entries are cleared by hand to keep records of this test out of
    // later ones.
    for (STexPic*& pTex : gLightmapTextures)
        pTex = nullptr;
}

// The record keeps 63 characters of the name asked for; a longer name finds
// it again instead of taking a new slot on every load, by name or as an
// uploaded image.
TEST_F(CGLTexTest, LongNamesFindTheirRecordAgain)
{
    CZtxWriter Writer;
    Writer.mfAddRGB("notex", 2, 2, std::vector<uint8_t>(12, 9));
    mfWrite("T00.ztx", Writer.mfBuild());
    // Takes slot 0, so the names below that are not in the pack have a picture to copy.
    ASSERT_NE(mpRenderer->mfLoadTexture("T00/notex", 0x4000, 0), nullptr);
    const struct
    {
        const char* mszPrefix;
        std::function<STexPic*(const std::string&)> mfLoad;
    } kLoaders[] = {
        {"T00/", [this](const std::string& Name) { return mpRenderer->mfLoadTexture(Name.c_str(), 0, 0); }},
        {"AllImages/",
         [](const std::string& Name) {
             // The upload takes a writable, zero-ended name, so the text is copied into a buffer
             // and closed by hand.
             std::vector<char> Text(Name.begin(), Name.end());
             Text.push_back(0);
             return fUploadPicture(Text.data(), 0xFF0000FFu);
         }},
    };
    const struct
    {
        size_t mnLength;
        // Differs in each case because names are compared by the 63 characters kept. With one
        // letter for all, the lengths 63, 64 and 100 would be cut to the same name and share a
        // record.
        char mcFill;
    } kCases[] = {{63, 'p'}, {64, 'q'}, {100, 'r'}};
    for (const auto& Loader : kLoaders)
        for (const auto& Case : kCases)
        {
            SCOPED_TRACE(Loader.mszPrefix + std::to_string(Case.mnLength));
            const std::string Prefix = Loader.mszPrefix;
            // The prefix counts towards the length: "T00/" with length 64 leaves 60 letters of
            // filling.
            const std::string Name = Prefix + std::string(Case.mnLength - Prefix.size(), Case.mcFill);
            const int nCount = gNumTextures;
            STexPic* pTex = Loader.mfLoad(Name);
            ASSERT_NE(pTex, nullptr);
            EXPECT_EQ(std::string(fGLTex(pTex)->msFullName), Name.substr(0, 63));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Loader.mfLoad(Name), pTex);
            // Four loads of one name add a single record.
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
    // The GL name of block 1, which mfUpdateBlock below takes as its second argument.
    EXPECT_EQ(pTex->mnBind, 4353u);
    EXPECT_EQ(pTex->mnFlags, GLTEXF_LIGHTMAP);
    EXPECT_EQ(pTex->mnLightmap, 1);
    EXPECT_EQ(CLightOGL::mfBuildTexImage("$LIGHTMAP1", 128, 128, 9), pTex);

    std::vector<uint8_t> Data(3, 0);
    Data = {205, 155, 0};
    // One factor for each colour, then the place (4, 4) and a size of 1x1. The data gives 205 * 2
    // = 410, 155 * 1 = 155 and 0 * -1 = 0, added to the 100 of the uploaded block.
    SSurfaceLightStyle Style = {0, 2.0f, 1.0f, -1.0f, 4, 4, 1, 1, Data.data(), nullptr};
    EXPECT_EQ(Light.mfUpdateBlock(1, 4353, &Style), 1);
    std::vector<uint8_t> Texels(128 * 128 * 4);
    pglBindTexture(GL_TEXTURE_2D, 4353);
    pglGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels.data());
    // (100 + 410, 100 + 155, 100 - 0) = (510, 255, 100) -> (255, 127, 50).
    const uint8_t* t = &Texels[4 * (4 * 128 + 4)];
    // A sum over 255 scales all three colours by the same factor, so the tint is kept: 255 / 510
    // is one half, and 255 and 100 come down to 127 and 50.
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[1], 127);
    EXPECT_EQ(t[2], 50);
    // A surface without width leaves nothing to change, and the 0 returned tells this from the 1
    // of an updated block.
    Style.mnWidth = 0;
    EXPECT_EQ(Light.mfUpdateBlock(1, 4353, &Style), 0);
}
}  // namespace
