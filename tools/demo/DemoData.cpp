#include "tools/demo/DemoData.h"

#include <filesystem>

#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/TgaWriter.h"
#include "tools/world/BoxRoomWorld.h"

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

// A checker of two colours (ARGB), nCell texels a square.
std::vector<uint8_t> fCheckerTexture(int nSize, int nCell, uint32_t nColourA, uint32_t nColourB)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = nSize;
    Spec.mnHeight = nSize;
    Spec.mnPixelBits = 24;
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
            Spec.mPixels.push_back(((x / nCell + y / nCell) & 1) ? nColourA : nColourB);
    return fWriteTga(Spec);
}

// The 2D picture: a framed colour ramp.
std::vector<uint8_t> fPictureTexture()
{
    constexpr int WIDTH = 128, HEIGHT = 64, FRAME = 4;
    STgaWriteSpec Spec;
    Spec.mnWidth = WIDTH;
    Spec.mnHeight = HEIGHT;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
        {
            const bool bFrame = x < FRAME || y < FRAME || x >= WIDTH - FRAME || y >= HEIGHT - FRAME;
            const uint32_t nRed = uint32_t(x * 255 / (WIDTH - 1)), nBlue = uint32_t(y * 255 / (HEIGHT - 1));
            Spec.mPixels.push_back(bFrame ? 0xFFFFFFFFu : 0xFF000000u | nRed << 16 | 0x40u << 8 | nBlue);
        }
    return fWriteTga(Spec);
}

void fLayerEffector(CEffectorScript& Script, const char* szName, const char* szMap)
{
    Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = ") + szMap}) +
                                  fEfSection("Layer", {"Map = $Lightmap", "Blend = DST_COLOR ZERO"}));
}
}  // namespace

bool fWriteDemoData(const std::string& Root)
{
    CEffectorScript Script;
    for (const char* szName : kFontNames)
        Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
    fLayerEffector(Script, "textures/room/floor", "room/floor");
    fLayerEffector(Script, "textures/room/ceiling", "room/ceiling");
    fLayerEffector(Script, "textures/room/wall", "room/wall");
    fLayerEffector(Script, "textures/room/bump", "room/bump");
    Script.mfEffector("pics/demo", fEfSection("Layer", {"Map = pics/demo", "Blend = SRC_ALPHA ONE_MINUS_SRC_ALPHA"}));
    const std::string Text = Script.mfEnd().mfText();
    bool bWritten = fWriteFile(Root + "/effectors/demo.zes", std::vector<uint8_t>(Text.begin(), Text.end()));

    const std::vector<SFontGlyphRect> Glyphs = fFontGridGlyphs(FONT_GLYPHS, 16, 20, FONT_TEXTURE_SIZE);
    for (const char* szName : kFontNames)
    {
        bWritten = fWriteFile(Root + "/system/" + szName + ".ofs", fFontMetricsBytes(Glyphs)) && bWritten;
        bWritten = fWriteFile(Root + "/textures/fonts/" + szName + ".tga", fFontTexture(Glyphs)) && bWritten;
    }
    bWritten = fWriteFile(Root + "/textures/room/floor.tga", fCheckerTexture(64, 16, 0xFF6E6E78u, 0xFF50505Au)) && bWritten;
    bWritten = fWriteFile(Root + "/textures/room/ceiling.tga", fCheckerTexture(64, 32, 0xFFC8C0A0u, 0xFFB0A890u)) && bWritten;
    bWritten = fWriteFile(Root + "/textures/room/wall.tga", fCheckerTexture(64, 8, 0xFF9A3B2Eu, 0xFF7F7F7Fu)) && bWritten;
    bWritten = fWriteFile(Root + "/textures/room/bump.tga", fCheckerTexture(32, 4, 0xFF3A8A3Au, 0xFF2A6A2Au)) && bWritten;
    bWritten = fWriteFile(Root + "/textures/pics/demo.tga", fPictureTexture()) && bWritten;
    std::filesystem::create_directories(Root + "/worlds");
    bWritten = fWorldWritePack(Root + "/worlds/demo.zlv", fWorldBoxRoom()) && bWritten;
    return bWritten;
}
