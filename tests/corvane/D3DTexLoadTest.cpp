// The texture loaders: named textures from .ztx packs and image files, the
// same record for the same name, aliases of texture 0, sizing, alpha maps,
// procedure textures, uploads of decoded images and textures from memory.
#include <cstring>
#include <string>
#include <vector>

#include "tests/corvane/D3DTexLoadTestFixture.h"
#include "Core/ImageFile.h"
#include "RenderDll/Common/Textures/TexHelpers.h"
#include "tools/images/TgaWriter.h"

namespace
{
// Writes packs and TGA images to a temporary data root, loads them through the texture loaders and
// checks the records they leave in gTextures. The fixture fixes the quality settings and deletes
// the records after each test, so slots and gNumTextures start from an empty table. Loads by name
// and light images find an earlier record in any letter case, while image uploads compare the
// spelling. The order of loads matters: the first record takes slot 0 unless another is asked for,
// and names without a texture show the levels of slot 0.
STgaWriteSpec fTga(int w, int h)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = w;
    Spec.mnHeight = h;
    // Gives opaque pixels that all differ in these small images: pixel 1 is 0xFF010203, pixel 2 is
    // 0xFF020406.
    for (int i = 0; i < w * h; ++i)
        Spec.mPixels.push_back(0xFF000000u | static_cast<uint32_t>(i * 0x010203));
    return Spec;
}

TEST_F(CD3DTexLoadTest, PackEntryLoadsOnceWhateverTheCase)
{
    mfWriteRGBA("T00.ztx", "notex", 4, 4);
    STexPicD3D* pTex = fD3DTex(D3D_LoadTexture("T00/notex", 0, 0, 0, -1));
    ASSERT_NE(pTex, nullptr);
    EXPECT_STREQ(pTex->msName, "notex");
    EXPECT_STREQ(pTex->msFullName, "T00/notex");
    EXPECT_STREQ(pTex->msGroup, "T00.ztx");
    EXPECT_EQ(pTex->mnBind, 1);
    EXPECT_EQ(pTex->mnPixelType, MIPTEX_RGBA);
    ASSERT_NE(fLevel0(pTex), nullptr);
    // Stored red first, held blue first.
    std::vector<uint8_t> Stored = fBytes(64, 1);
    // The first texel is stored as 1, 6, 11, 16, so the held one starts with 11 and has 1 third.
    // Alpha stays fourth.
    EXPECT_EQ(fLevel0(pTex)[0], Stored[2]);
    EXPECT_EQ(fLevel0(pTex)[2], Stored[0]);
    EXPECT_EQ(fLevel0(pTex)[3], Stored[3]);
    ASSERT_NE(pTex->mpAlphaMap, nullptr);
    EXPECT_EQ(pTex->mpAlphaMap[1], Stored[7]);
    EXPECT_NE(fStandinLog().mpTextures[0], nullptr);

    // The second load reads nothing: the pack is gone.
    std::remove(mFolder.mfPath("textures/T00.ztx").c_str());
    // With the file removed, this can succeed only from the table, and the changed spelling shows
    // that the search ignores case.
    EXPECT_EQ(D3D_LoadTexture("t00/NOTEX", 0, 0, 0, -1), pTex);
    EXPECT_EQ(gNumTextures, 1);
}

TEST_F(CD3DTexLoadTest, ImageFilesFillTheRecordOfTheName)
{
    mfWrite("Stone.tga", fWriteTga(fTga(4, 2)));
    STexPicD3D* pTex = fD3DTex(D3D_LoadTexture("Stone", 0, 0x65, 0, -1));
    ASSERT_NE(pTex, nullptr);
    EXPECT_EQ(pTex->mnWidth, 4);
    EXPECT_EQ(pTex->mnHeight, 2);
    EXPECT_EQ(pTex->mnFormat, 0);  // images of one-component names: format 0
    EXPECT_NE(fLevel0(pTex), nullptr);
    EXPECT_STREQ(pTex->msGroup, "AllImages");
    EXPECT_EQ(gNumTextures, 1);
    EXPECT_EQ(D3D_LoadTexture("STONE", 0, 0, 0, -1), pTex);

    // Uploads of the same image (the all-images scan) find that record.
    for (int i = 0; i < 3; ++i)
    {
        // The upload path must find the record that D3D_LoadTexture made, or a scan of all images
        // would double it.
        EXPECT_EQ(LoadImageAnyExt("Stone", 3, 0), pTex);
    }
    EXPECT_EQ(gNumTextures, 1);
}

TEST_F(CD3DTexLoadTest, FallbackOfAPackToImagesThenToTextureZero)
{
    mfWriteRGBA("T00.ztx", "notex", 2, 2);
    mfWrite("T00/rock.tga", fWriteTga(fTga(2, 2)));
    // Must be loaded first: it takes slot 0, whose levels the missing name shows below.
    STexPicD3D* pFirst = fD3DTex(D3D_LoadTexture("T00/notex", 0, 0, 0, -1));
    STexPicD3D* pRock = fD3DTex(D3D_LoadTexture("T00/rock", 0, 0, 0, -1));
    STexPicD3D* pMissing = fD3DTex(D3D_LoadTexture("Nowhere/thing", 0, 0, 0, -1));
    ASSERT_TRUE(pFirst && pRock && pMissing);
    EXPECT_EQ(pRock->mnSlot, 1);
    EXPECT_NE(fLevel0(pRock), fLevel0(pFirst));
    EXPECT_EQ(pMissing->mnSlot, 2);
    EXPECT_STREQ(pMissing->msFullName, "Nowhere/thing");
    // The missing name gets its own slot and name but no levels of its own. The alpha map is not
    // shared.
    EXPECT_EQ(fLevel0(pMissing), fLevel0(pFirst));
    EXPECT_EQ(pMissing->mpAlphaMap, nullptr);
    EXPECT_EQ(gNumTextures, 3);
    EXPECT_EQ(D3D_LoadTexture("nowhere/THING", 0, 0, 0, -1), pMissing);
    EXPECT_EQ(gNumTextures, 3);
}

TEST_F(CD3DTexLoadTest, SizesByRoundingLimitSquaringAndHalving)
{
    struct SCase
    {
        const char* mszWhat;
        int w, h;
        unsigned int nFlags;
        int nTexRes, nSky, nSquare, nRoundDown;
        int nWidth, nHeight;
    };
    // Rounding down takes 300 to 256 and 200 to 128; squaring then raises the height to the larger
    // side, 256. Low resolution halves 256 to 128 unless flag 0x4000 is set. With flag 0x80000 the
    // sky quality decides instead of the texture resolution, so 64 by 32 becomes 32 by 16 at sky
    // quality 0. A side of 1 is not halved to 0.
    const SCase kCases[] = {
        {"round then limit", 300, 200, 0, 1, 1, 0, 0, 256, 256},
        {"round down", 300, 200, 0, 1, 1, 0, 1, 256, 128},
        {"round down squared", 300, 200, 0, 1, 1, 1, 1, 256, 256},
        {"halved at low resolution", 256, 256, 0, 0, 1, 0, 0, 128, 128},
        {"persistent not halved", 256, 256, 0x4000, 0, 1, 0, 0, 256, 256},
        {"sky follows sky quality", 64, 32, 0x80000, 1, 0, 0, 0, 32, 16},
        {"sky kept at sky quality", 64, 32, 0x80000, 0, 1, 0, 0, 64, 32},
        {"one texel stays one", 1, 1, 0, 0, 1, 0, 0, 1, 1},
    };
    // Saved here because the fixture restores the other three settings but not this one.
    int nRoundDown = d3d_Round_Down.mnValue;
    int n = 0;
    for (const SCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszWhat);
        // A new pack name for each case: a name loaded before would return its old record with the
        // old size.
        std::string Pack = "S" + std::to_string(n++) + ".ztx";
        mfWriteRGBA(Pack, "t", Case.w, Case.h);
        r_TexResolution.mnValue = Case.nTexRes;
        r_SkyQuality.mnValue = Case.nSky;
        d3d_SquareTextures.mnValue = Case.nSquare;
        d3d_Round_Down.mnValue = Case.nRoundDown;
        STexPicD3D* pTex = fD3DTex(D3D_LoadTexture((Pack.substr(0, Pack.size() - 4) + "/t").c_str(),
                                                   Case.nFlags, 0, 0, -1));
        ASSERT_NE(pTex, nullptr);
        EXPECT_EQ(pTex->mnWidth, Case.nWidth);
        EXPECT_EQ(pTex->mnHeight, Case.nHeight);
        EXPECT_EQ(pTex->mnSrcWidth, Case.w);
        EXPECT_EQ(pTex->mnFlags, Case.nFlags);
        // One level, as the fixture turns mipmapping off.
        ASSERT_EQ(pTex->mMips.Num(), 1);
        EXPECT_EQ((*pTex->mMips(0))->mnWidth, Case.nWidth);
    }
    d3d_Round_Down.mnValue = nRoundDown;
}

TEST_F(CD3DTexLoadTest, IndexedTexturesGetAnAlphaMapOnlyForUsedTranslucentEntries)
{
    std::vector<uint8_t> Palette(1024, 255);
    // Both entries share this palette of 256 entries of 4 bytes, so byte 31 is the alpha of entry
    // 7. Only glass uses index 7, at texel 1, and its alpha map holds 128 there.
    Palette[4 * 7 + 3] = 128;  // entry 7 translucent
    CZtxWriter Writer;
    Writer.mfAddIndexed("opaque", 2, 2, Palette, {1, 2, 3, 4}, false);
    Writer.mfAddIndexed("glass", 2, 2, Palette, {1, 7, 3, 4}, true);
    mfWrite("P.ztx", Writer.mfBuild());
    STexPicD3D* pOpaque = fD3DTex(D3D_LoadTexture("P/opaque", 0, 0, 0, -1));
    STexPicD3D* pGlass = fD3DTex(D3D_LoadTexture("P/glass", 0, 0, 0, -1));
    ASSERT_TRUE(pOpaque && pGlass);
    EXPECT_EQ(pOpaque->mpAlphaMap, nullptr);
    ASSERT_NE(pGlass->mpAlphaMap, nullptr);
    EXPECT_EQ(pGlass->mpAlphaMap[1], 128);
    EXPECT_EQ(pGlass->mnFlags, 0u);
}

TEST_F(CD3DTexLoadTest, DamagedEntriesAndNamesAreRefused)
{
    CZtxWriter Plain;
    Plain.mfAddRaw("short", TPackBytes(120, 0));
    SZtxTexture Odd;
    Odd.mName = "odd";
    Odd.mnWidth = Odd.mnHeight = 2;
    Odd.mnPixelType = 5;
    Odd.mPixels = TPackBytes(16, 1);
    Plain.mfAdd(Odd);
    mfWrite("D.ztx", Plain.mfBuild());
    EXPECT_EQ(D3D_LoadTexture("D/short", 0, 0, 0, -1), nullptr);
    EXPECT_EQ(D3D_LoadTexture("D/odd", 0, 0, 0, -1), nullptr);
    // Counts over both loads above: together they report one such message, though both return
    // null.
    EXPECT_EQ(mfFatals("dst"), 1);
    EXPECT_EQ(D3D_LoadTexture(nullptr, 0, 0, 0, -1), nullptr);
    EXPECT_EQ(mfFatals("D3D_LoadTexture: NULL name"), 1);
    // Valid slots end at MAX_TEXTURES - 1, so this is the first number out of range.
    EXPECT_EQ(D3D_LoadTexture("T/x", 0, 0, 0, MAX_TEXTURES), nullptr);
    EXPECT_EQ(mfFatals("Error texture number for 'T/x'"), 1);
    // Failed loads leave nothing counted and in use.
    for (int i = 0; i < MAX_TEXTURES; ++i)
        EXPECT_TRUE(!gTextures[i] || !gTextures[i]->mbUsed);
}

TEST_F(CD3DTexLoadTest, GivenSlotReturnsItsTextureOrReportsAnother)
{
    mfWriteRGBA("T00.ztx", "notex", 2, 2);
    mfWriteRGBA("T01.ztx", "other", 2, 2);
    STexPicD3D* pTex = fD3DTex(D3D_LoadTexture("T00/notex", 0x4000, 0, 9, 5));
    ASSERT_NE(pTex, nullptr);
    EXPECT_EQ(pTex->mnSlot, 5);
    EXPECT_EQ(pTex->mnBind, 9);
    // The count is the highest used slot plus 1, not the number of records: slot 5 alone gives 6.
    EXPECT_EQ(gNumTextures, 6);
    EXPECT_EQ(D3D_LoadTexture("T00/notex", 0, 0, 0, 5), pTex);
    // Slot 5 belongs to another name, so the clash is reported and the texture goes to the free
    // slot 0.
    STexPicD3D* pOther = fD3DTex(D3D_LoadTexture("T01/other", 0, 0, 0, 5));
    EXPECT_EQ(mfFatals("Error custom texture definition for 'T01/other'"), 1);
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(pOther->mnSlot, 0);
}

TEST_F(CD3DTexLoadTest, ProcedureTexturesKeepPaletteAndIndices)
{
    std::vector<uint8_t> Palette(1024);
    // Entry 3 becomes 12, 13, 14, 15. With red and blue exchanged it is 14, 13, 12, 15, and as
    // each texel has index 3, level 0 starts with 14.
    for (int i = 0; i < 1024; ++i)
        Palette[i] = static_cast<uint8_t>(i);
    CZtxWriter Writer;
    Writer.mfAddIndexed("water", 4, 4, Palette, std::vector<uint8_t>(16, 3), true);
    mfWrite("A/B.ztx", Writer.mfBuild());
    STexPicD3D* pTex = fD3DTex(D3D_LoadProcTexture("A/B/water", 1, 0, 0, -1));
    ASSERT_NE(pTex, nullptr);
    EXPECT_EQ(pTex->mnFlags, 1u | 0x2000u);
    EXPECT_STREQ(pTex->msGroup, "B.ztx");
    ASSERT_TRUE(pTex->mpPalette && pTex->mpIndices);
    EXPECT_EQ(pTex->mpIndices[5], 3);
    EXPECT_EQ(pTex->mpPalette[12], 14);  // red and blue exchanged
    EXPECT_EQ(pTex->mpPalette[14], 12);
    EXPECT_EQ(fLevel0(pTex)[0], 14);
    EXPECT_EQ(D3D_LoadProcTexture("a/b/WATER", 1, 0, 0, -1), pTex);
    // Unlike D3D_LoadTexture, this loader returns null for a missing entry or pack, not an alias
    // of texture 0.
    EXPECT_EQ(D3D_LoadProcTexture("A/B/none", 1, 0, 0, -1), nullptr);
    EXPECT_EQ(D3D_LoadProcTexture("A/missing/x", 1, 0, 0, -1), nullptr);
}

// Each upload of an image finds the record an earlier upload of the same
// name made (by its full name, case counts), so repeated scans of all
// images do not fill the table.
TEST_F(CD3DTexLoadTest, UploadFindsItsOwnRecordByFullName)
{
    mfWrite("Scan.tga", fWriteTga(fTga(2, 2)));
    STexPicD3D* pFirst = fD3DTex(LoadImageAnyExt("Scan", 3, 0));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_STREQ(pFirst->msFullName, "Scan");
    EXPECT_EQ(gNumTextures, 1);
    for (int nScan = 0; nScan < 3; ++nScan)
        EXPECT_EQ(LoadImageAnyExt("Scan", 3, 0), pFirst) << nScan;
    EXPECT_EQ(gNumTextures, 1);
    // The file is still found under this spelling, but the search for a record is not:
    // D3D_LoadTexture would have returned pFirst.
    STexPicD3D* pOther = fD3DTex(LoadImageAnyExt("SCAN", 3, 0));
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(pOther, pFirst) << "another spelling of the name is another record";
    EXPECT_EQ(gNumTextures, 2);
    EXPECT_EQ(mfFatals(""), 0);
}

// A name longer than the record's field is compared as the record keeps it,
// cut to 63 characters, so its uploads find their record too.
TEST_F(CD3DTexLoadTest, UploadFindsItsOwnRecordByALongName)
{
    const TImageBytes Tga = fWriteTga(fTga(2, 2));
    // Decodes the image anew for each upload and deletes it afterwards, as the upload does not
    // take it over. The name is passed as a writable, zero-ended copy.
    const auto fUpload = [&Tga](const std::string& Name) {
        std::vector<char> Text(Name.begin(), Name.end());
        Text.push_back(0);
        CImageFile* pImage = fLoadImage(Tga.data(), static_cast<int>(Tga.size()));
        STexPic* pTex = pImage ? D3D_UploadImage(pImage, Text.data(), "AllImages", 3, 0) : nullptr;
        fDeleteImage(pImage);
        return fD3DTex(pTex);
    };
    // 63 characters just fit, 64 is the first length to be cut, and 100 is well past it. The fill
    // characters must differ: cut to 63, equal ones would give the same name, and a later case
    // would find the record of an earlier one.
    const struct
    {
        size_t mnLength;
        char mcFill;
    } kCases[] = {{63, 'p'}, {64, 'q'}, {100, 'r'}};
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.mnLength);
        const std::string Name(Case.mnLength, Case.mcFill);
        // Taken for each case, since records of earlier cases stay. Four uploads may add just one.
        const int nCount = gNumTextures;
        STexPicD3D* pFirst = fUpload(Name);
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(std::string(pFirst->msFullName), Name.substr(0, 63));
        for (int nScan = 0; nScan < 3; ++nScan)
            EXPECT_EQ(fUpload(Name), pFirst) << nScan;
        EXPECT_EQ(gNumTextures, nCount + 1);
    }
    EXPECT_EQ(mfFatals(""), 0);
}

TEST_F(CD3DTexLoadTest, UploadReportsAFullTableWithoutFatal)
{
    // Only the count says the table is full; no records are made.
    gNumTextures = MAX_TEXTURES;
    mfWrite("Full.tga", fWriteTga(fTga(2, 2)));
    EXPECT_EQ(LoadImageAnyExt("Full", 3, 0), nullptr);
    EXPECT_EQ(mfFatals(""), 0);
    bool bLogged = false;
    for (const auto& Text : fTestHost().mfConsole().mfTexts(eConsoleLog, 3))
        bLogged = bLogged || std::string(Text.c_str()) == "D3D_UploadImage: too many textures";
    EXPECT_TRUE(bLogged);
    // Matches the empty table again before TearDown calls mfUnSetRes.
    gNumTextures = 0;
}

TEST_F(CD3DTexLoadTest, LightImagesByNameAndBumpStageUnbound)
{
    std::vector<uint8_t> Texels = fBytes(8 * 8 * 4, 3);
    STexPicD3D* pTex = fD3DTex(D3D_BuildLightImage("$lightmap0", 8, 8, 0x1003, Texels.data(), 0));
    ASSERT_NE(pTex, nullptr);
    EXPECT_EQ(pTex->mnPixelType, MIPTEX_RGBA);
    EXPECT_STREQ(pTex->msGroup, "");
    EXPECT_EQ(D3D_BuildLightImage("$LIGHTMAP0", 8, 8, 0x1003, Texels.data(), 0), pTex);
    EXPECT_EQ(gNumTextures, 1);
    // Null texels are refused with a message, and the new name must not stay counted.
    EXPECT_EQ(D3D_BuildLightImage("$lightmap1", 8, 8, 0x1003, nullptr, 0), nullptr);
    EXPECT_EQ(mfFatals("dst"), 1);
    EXPECT_EQ(gNumTextures, 1);
    EXPECT_EQ(mpRenderer->mnCurStage, 0);
}
}  // namespace
