#include "tools/demo/DemoData.h"

#include <filesystem>

#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/TgaWriter.h"

namespace
{
const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};
constexpr int FONT_TEXTURE_SIZE = 256;
constexpr int FONT_GLYPHS = 94;  // '!' to '~'

bool fWriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    return fSaveImageBytes(Path, Bytes);
}

// White glyph boxes with a transparent border, one per metric record.
std::vector<uint8_t> fFontTexture(const std::vector<SFontGlyphRect>& Glyphs)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = FONT_TEXTURE_SIZE;
    Spec.mnHeight = FONT_TEXTURE_SIZE;
    Spec.mPixels.assign(FONT_TEXTURE_SIZE * FONT_TEXTURE_SIZE, 0x00000000u);
    for (const SFontGlyphRect& Glyph : Glyphs)
        for (int y = Glyph.mnY + 1; y < Glyph.mnY + Glyph.mnHeight - 1; ++y)
            for (int x = Glyph.mnX + 1; x < Glyph.mnX + Glyph.mnWidth - 1; ++x)
                Spec.mPixels[y * FONT_TEXTURE_SIZE + x] = 0xFFFFFFFFu;
    return fWriteTga(Spec);
}

// A brick-red and grey checker.
std::vector<uint8_t> fWallTexture()
{
    constexpr int SIZE = 64;
    STgaWriteSpec Spec;
    Spec.mnWidth = SIZE;
    Spec.mnHeight = SIZE;
    Spec.mnPixelBits = 24;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            Spec.mPixels.push_back(((x / 8 + y / 8) & 1) ? 0xFF9A3B2Eu : 0xFF7F7F7Fu);
    return fWriteTga(Spec);
}
}  // namespace

bool fWriteDemoData(const std::string& Root)
{
    CEffectorScript Script;
    for (const char* szName : kFontNames)
        Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
    Script.mfEffector("Walls/brick", fEfSection("Params", {"Cull = Back"}) +
                                         fEfSection("Layer", {"Map = walls/brick"}));
    const std::string Text = Script.mfEnd().mfText();
    bool bWritten = fWriteFile(Root + "/effectors/demo.zes", std::vector<uint8_t>(Text.begin(), Text.end()));

    const std::vector<SFontGlyphRect> Glyphs = fFontGridGlyphs(FONT_GLYPHS, 16, 20, FONT_TEXTURE_SIZE);
    for (const char* szName : kFontNames)
    {
        bWritten = fWriteFile(Root + "/system/" + szName + ".ofs", fFontMetricsBytes(Glyphs)) && bWritten;
        bWritten = fWriteFile(Root + "/textures/fonts/" + szName + ".tga", fFontTexture(Glyphs)) && bWritten;
    }
    bWritten = fWriteFile(Root + "/textures/walls/brick.tga", fWallTexture()) && bWritten;
    return bWritten;
}
