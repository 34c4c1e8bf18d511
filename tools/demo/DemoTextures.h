// The demo level's textures, drawn in code: TGA images for the surfaces,
// the sky box sides, the models' skin and the 2D picture; the font
// textures; and the custom texture pack the water procedure draws into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/ImageBytes.h"

constexpr int DEMO_FONT_TEXTURE_SIZE = 256;

struct SDemoTexture
{
    std::string mName;  // below the textures root, without the ".tga"
    TImageBytes mTga;
};

// Every TGA of the level.
std::vector<SDemoTexture> fDemoTextures();
// White glyph shapes on transparent texels, one per metric record (an outline
// where a character has no shape), in a texture of DEMO_FONT_TEXTURE_SIZE
// texels a side.
TImageBytes fDemoFontTexture(const std::vector<SFontGlyphRect>& Glyphs);
// The pack "level.ztx" below the textures root: the RGBA entry "water" that
// the water procedure ripples (the layer's map "level/water").
std::vector<uint8_t> fDemoProcedurePack();
