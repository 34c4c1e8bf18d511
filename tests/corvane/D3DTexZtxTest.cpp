// Custom texture definitions: entries written by the .ztx writer read back
// into texels of the driver's order; damaged entries are refused without
// reading outside their bytes.
#include <gtest/gtest.h>

#include <functional>

#include "Core/ResFile.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/D3DTexturesZtx.h"
#include "tests/support/TestHost.h"
#include "tools/packs/PackFolder.h"
#include "tools/textures/ZtxWriter.h"

namespace
{
// Each test builds a pack with CZtxWriter, and mfRead writes it to the folder, opens it as a
// resource file, parses one entry into an SZtxEntry and, on request, converts it to four-byte
// texels. Refusal shows as a false return from the parsing step, before any conversion. The packs
// share the name T00.ztx, so the resource cache is emptied around each test and between successive
// reads within one.
class CD3DTexZtxTest : public CHostTest
{
protected:
    void SetUp() override
    {
        fResCacheEmptyAll();
        CHostTest::SetUp();
    }
    void TearDown() override
    {
        fResCacheEmptyAll();
        CHostTest::TearDown();
    }

    // Writes the pack and reads one entry; the texels when it reads.
    bool mfRead(CZtxWriter& Writer, const char* szEntry, SZtxEntry& Entry, std::vector<uint8_t>* pTexels = nullptr,
                uint32_t nFlags = 0, bool* pbAlpha = nullptr)
    {
        std::string Path = mFolder.mfWrite("T00.ztx", Writer.mfBuild());
        CResFile Pack(Path.c_str());
        // A gtest ASSERT needs a function returning void, so a failed open is recorded here
        // without leaving the function.
        EXPECT_EQ(Pack.Open(RES_MODE_READ), 1);
        bool bRead = D3D_ReadZtxEntry(Pack, szEntry, Entry);
        if (bRead && pTexels)
        {
            // The size is known only after the entry has been read. Four bytes per texel are
            // needed whatever the stored pixel type, as RGB and indexed entries are widened too.
            pTexels->assign(static_cast<size_t>(Entry.mnWidth) * Entry.mnHeight * 4, 0);
            bool bAlpha = D3D_ZtxTexels(Entry, nFlags, pTexels->data());
            if (pbAlpha)
                *pbAlpha = bAlpha;
        }
        // Conversion is finished before the pack is closed; callers afterwards look at the entry's
        // plain values and their own texel vector.
        Pack.Close();
        return bRead;
    }

    CPackFolder mFolder;
};

// Gives each index a distinct colour, stored red first: index 200 is red 200, green 55, blue 100.
// Index 7 alone is not opaque, so a test chooses whether alpha is present by using or avoiding it.
TPackBytes fPalette()
{
    TPackBytes Palette(MIPTEX_PALETTE_SIZE);
    for (int i = 0; i < 256; ++i)
    {
        Palette[4 * i] = static_cast<uint8_t>(i);
        Palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
        Palette[4 * i + 2] = static_cast<uint8_t>(i / 2);
        Palette[4 * i + 3] = i == 7 ? 128 : 255;
    }
    return Palette;
}

TEST_F(CD3DTexZtxTest, RgbaAndRgbEntriesComeBackBlueFirst)
{
    CZtxWriter Writer;
    Writer.mfAddRGBA("rgba", 2, 1, {10, 20, 30, 40, 50, 60, 70, 80});
    Writer.mfAddRGB("rgb", 1, 2, {1, 2, 3, 4, 5, 6});
    SZtxEntry Entry;
    std::vector<uint8_t> Texels;
    bool bAlpha = false;
    ASSERT_TRUE(mfRead(Writer, "rgba", Entry, &Texels, 0, &bAlpha));
    EXPECT_EQ(Entry.mnWidth, 2);
    EXPECT_EQ(Entry.mnPixelType, MIPTEX_RGBA);
    // Red and blue change places while green and alpha stay: 10, 20, 30, 40 becomes 30, 20, 10,
    // 40.
    EXPECT_EQ(Texels, (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));
    EXPECT_TRUE(bAlpha);
    // Component 0 matches the mean of the stored red bytes, (10 + 50) / 2 = 30, as a fraction of
    // 255.
    EXPECT_FLOAT_EQ(Entry.mAvgColor[0], 30 / 255.0f);

    fResCacheEmptyAll();
    // The entry was added as "rgb", so this lookup also shows that case does not matter. RGB has
    // no alpha byte, so 255 is filled in and no alpha is reported.
    ASSERT_TRUE(mfRead(Writer, "RGB", Entry, &Texels, 0, &bAlpha));
    EXPECT_EQ(Texels, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
    EXPECT_FALSE(bAlpha);
}

TEST_F(CD3DTexZtxTest, IndexedEntriesWithInlineOrSharedPalette)
{
    TPackBytes Palette = fPalette();
    for (bool bInline : {true, false})
    {
        SCOPED_TRACE(bInline ? "inline" : "shared");
        fResCacheEmptyAll();
        CZtxWriter Writer;
        Writer.mfAddIndexed("opaque", 2, 1, Palette, {1, 200}, bInline);
        Writer.mfAddIndexed("holes", 1, 1, Palette, {7}, bInline);
        SZtxEntry Entry;
        std::vector<uint8_t> Texels;
        // Starts as true so that the false expected for the opaque entry must have been written by
        // the read.
        bool bAlpha = true;
        ASSERT_TRUE(mfRead(Writer, "opaque", Entry, &Texels, 0, &bAlpha));
        EXPECT_EQ(Texels, (std::vector<uint8_t>{0, 254, 1, 255, 100, 55, 200, 255}));
        EXPECT_FALSE(bAlpha);
        fResCacheEmptyAll();
        ASSERT_TRUE(mfRead(Writer, "holes", Entry, &Texels, 0, &bAlpha));
        EXPECT_EQ(Texels[3], 128);
        EXPECT_TRUE(bAlpha);
        // Flag 0x4: alpha is the largest colour byte.
        fResCacheEmptyAll();
        ASSERT_TRUE(mfRead(Writer, "holes", Entry, &Texels, TEXF_ALPHA));
        // Index 7 has red 7, green 248 and blue 3, so the flag replaces the palette's alpha of 128
        // with 248.
        EXPECT_EQ(Texels[3], 248);
    }
}

struct SDamageCase
{
    const char* mszName;
    // Alters the entry's bytes in place. The texture they were made from is passed as well, though
    // these cases work on the bytes alone.
    std::function<void(SZtxTexture&, TPackBytes&)> mfDamage;
};

TEST_F(CD3DTexZtxTest, DamagedEntriesAreRefused)
{
    const SDamageCase Cases[] = {
        {"header cut short", [](SZtxTexture&, TPackBytes& b) { b.resize(100); }},
        {"pixels cut short", [](SZtxTexture&, TPackBytes& b) { b.pop_back(); }},
        {"width 0", [](SZtxTexture&, TPackBytes& b) { fPut32(b, 32, 0); }},
        {"negative height", [](SZtxTexture&, TPackBytes& b) { fPut32(b, 36, 0xFFFFFFFF); }},
        {"size overflowing 32 bits", [](SZtxTexture&, TPackBytes& b) {
             // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits; a size check done in that
             // width would take the entry as needing no pixel bytes.
             fPut32(b, 32, 0x10000);
             fPut32(b, 36, 0x10000);
         }},
        {"data offset past the entry", [](SZtxTexture&, TPackBytes& b) { fPut32(b, 40, 0x7FFFFFF0); }},
        {"negative data offset", [](SZtxTexture&, TPackBytes& b) { fPut32(b, 40, 0x80000000); }},
        {"pixel type 1", [](SZtxTexture&, TPackBytes& b) { fPut32(b, 76, 1); }},
        {"indexed without palette", [](SZtxTexture&, TPackBytes& b) {
             fPut32(b, 76, MIPTEX_Indexed);
             // Keeps room for the four one-byte indices of a 2x2 image, so the pixels fit and the
             // lack of a palette is what causes the refusal.
             b.resize(108 + 4);
         }},
        {"inline palette cut short", [](SZtxTexture&, TPackBytes& b) {
             fPut32(b, 76, MIPTEX_Indexed);
             // The flag promises 256 palette entries of four bytes, but the entry still carries
             // just the 16 bytes of its RGBA pixels.
             fPut32(b, 84, MIPTEXF_InlinePalette);
         }},
    };
    for (const SDamageCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        fResCacheEmptyAll();
        SZtxTexture Texture;
        Texture.mName = "bad";
        Texture.mnWidth = 2;
        Texture.mnHeight = 2;
        Texture.mPixels.assign(16, 7);
        // Every case starts from a valid 2x2 entry, so the refusal can be put down to its own
        // damage. mfAddRaw then stores the altered bytes as an entry.
        TPackBytes Bytes = fZtxEntryBytes(Texture);
        Case.mfDamage(Texture, Bytes);
        CZtxWriter Writer;
        Writer.mfAddRaw("bad", Bytes);
        SZtxEntry Entry;
        EXPECT_FALSE(mfRead(Writer, "bad", Entry));
    }
}

TEST_F(CD3DTexZtxTest, SharedPaletteMustHoldAllEntries)
{
    CZtxWriter Writer;
    // A full palette takes 1024 bytes. Index 3 needs only bytes 12 to 15, which are present, yet
    // the read is refused: the palette's size is checked, not the indices in use.
    Writer.mfAddRaw("Palette", TPackBytes(1000, 1));
    SZtxTexture Texture;
    Texture.mName = "idx";
    Texture.mnWidth = Texture.mnHeight = 1;
    Texture.mnPixelType = MIPTEX_Indexed;
    Texture.mPixels = {3};
    Writer.mfAdd(Texture);
    SZtxEntry Entry;
    EXPECT_FALSE(mfRead(Writer, "idx", Entry));
    fResCacheEmptyAll();
    EXPECT_FALSE(mfRead(Writer, "missing", Entry));
}

TEST_F(CD3DTexZtxTest, DataOffsetBeyondTheHeaderIsFollowed)
{
    SZtxTexture Texture;
    Texture.mName = "far";
    Texture.mnWidth = Texture.mnHeight = 1;
    Texture.mnPixelType = MIPTEX_RGB;
    // Leaves a gap after the 108-byte header. A reader that took pixels straight after the header
    // would return gap bytes instead of 9, 8, 7.
    Texture.mnDataOffset = 120;
    Texture.mPixels = {9, 8, 7};
    CZtxWriter Writer;
    Writer.mfAdd(Texture);
    SZtxEntry Entry;
    std::vector<uint8_t> Texels;
    ASSERT_TRUE(mfRead(Writer, "far", Entry, &Texels));
    EXPECT_EQ(Texels, (std::vector<uint8_t>{7, 8, 9, 255}));
}
}  // namespace
