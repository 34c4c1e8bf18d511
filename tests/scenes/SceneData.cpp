/*
 * Writes the Data tree a scene is loaded from and works out the colours its points are compared
 * with. Effector bodies gather in one script in memory, while textures, worlds and other files go
 * to the folder at once, so mfFinish has to run after the last effector is added. The colour
 * helpers share one per-channel loop over 0xRRGGBB values.
 */
#include <ostream>

#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneRunner.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/TgaWriter.h"

void CSceneData::mfEffector(const std::string& Name, const std::string& Body)
{
    mScript.mfEffector(Name, Body);
}

void CSceneData::mfFlatTexture(const std::string& Name, uint32_t nColor)
{
    mfTexture(Name, 8, 8, std::vector<uint32_t>(64, nColor));
}

void CSceneData::mfTexture(const std::string& Name, int w, int h, const std::vector<uint32_t>& Texels)
{
    STgaWriteSpec Spec;
    Spec.mnWidth = w;
    Spec.mnHeight = h;
    Spec.mPixels = Texels;
    mFolder.mfWrite("textures/" + Name + ".tga", fWriteTga(Spec));
}

void CSceneData::mfWorld(const std::string& Name, const SWorldPackDesc& Pack)
{
    fWorldWritePack(mFolder.mfPath("worlds/" + Name), Pack);
}

void CSceneData::mfWrite(const std::string& Name, const std::vector<uint8_t>& Bytes) { mFolder.mfWrite(Name, Bytes); }

void CSceneData::mfFinish()
{
    // The script's text is taken here, so an effector added later would not be in the file.
    mFolder.mfWrite("effectors/scene.zes", fBytesOf(mScript.mfEnd().mfText()));
}

// The three fonts share one opaque white texture, so a glyph shows the same texel colour wherever
// its metrics point.
void CSceneTest::mfWriteBaseData(CSceneData& Data)
{
    for (const char* szName : {"Font_medium", "Font_large", "Font_Menu"})
    {
        Data.mfEffector(szName, fEfSection("Params", {"Cull = None"}) +
                                    fEfSection("Layer", {"Map = scenes/font", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)",
                                                         "NoDepthTest"}));
        Data.mfWrite(std::string("system/") + szName + ".ofs", fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
    }
    Data.mfFlatTexture("scenes/font", 0xFFFFFFFF);
    Data.mfFlatTexture("scenes/white", 0xFFFFFFFF);
}

namespace
{
int fChannel(uint32_t n, int nShift) { return int((n >> nShift) & 0xFF); }

// Calls Channel with the shifts 16, 8 and 0 and clamps each result to 0..255. The top byte stays
// 0, so alpha in the inputs is dropped.
template <class TfChannel>
uint32_t fPerChannel(TfChannel Channel)
{
    uint32_t n = 0;
    for (int nShift : {16, 8, 0})
    {
        int v = Channel(nShift);
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        n |= uint32_t(v) << nShift;
    }
    return n;
}
}  // namespace

uint32_t fModulate(uint32_t a, uint32_t b)
{
    // Adding 127 rounds to nearest: 128 x 127 / 255 is 63.75 and gives 64. A channel of 255 leaves
    // the other operand unchanged.
    return fPerChannel([&](int s) { return (fChannel(a, s) * fChannel(b, s) + 127) / 255; });
}

uint32_t fMix(uint32_t s, uint32_t d, float f)
{
    return fPerChannel([&](int n) { return int(fChannel(s, n) * f + fChannel(d, n) * (1.0f - f) + 0.5f); });
}

uint32_t fAddSat(uint32_t s, uint32_t d)
{
    // The clamp in fPerChannel does the saturating: 200 + 100 gives 255 and does not carry into
    // the next channel.
    return fPerChannel([&](int n) { return fChannel(s, n) + fChannel(d, n); });
}

std::string fSceneName(const SScene& Scene) { return Scene.mszName; }

void PrintTo(const SScene& Scene, std::ostream* pOut) { *pOut << Scene.mszName; }
