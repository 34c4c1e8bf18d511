/*
 * Writes the demo's whole data tree below one root, taking the contents from the demo generators
 * and saving them file by file. A failed write does not stop the rest: each step runs and its
 * result is folded into one flag, which is true only if all succeeded. The font names are shared
 * by the effector scripts, the metric files and the textures, so the three stay in step.
 */
#include "tools/demo/DemoData.h"

#include <filesystem>

#include "tools/demo/DemoEffectors.h"
#include "tools/demo/DemoLevel.h"
#include "tools/demo/DemoModels.h"
#include "tools/demo/DemoTextures.h"
#include "tools/fonts/FontMetricsWriter.h"

namespace
{
const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};
constexpr int FONT_GLYPHS = 94;  // '!' to '~'

bool fWriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    // With an error code, create_directories reports failure without throwing; the result returned
    // is that of the save that follows.
    std::error_code Error;
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), Error);
    return fSaveImageBytes(Path, Bytes);
}

bool fWriteFonts(const std::string& Root)
{
    const std::vector<SFontGlyphRect> Glyphs = fFontGridGlyphs(FONT_GLYPHS, 16, 20, DEMO_FONT_TEXTURE_SIZE);
    bool bWritten = true;
    for (const char* szName : kFontNames)
    {
        // The call stands left of && so that it still runs after an earlier failure.
        bWritten = fWriteFile(Root + "/system/" + szName + ".ofs", fFontMetricsBytes(Glyphs)) && bWritten;
        bWritten = fWriteFile(Root + "/textures/fonts/" + szName + ".tga", fDemoFontTexture(Glyphs)) && bWritten;
    }
    return bWritten;
}

bool fWriteModels(const std::string& Root)
{
    std::error_code Error;
    // The model writer is given a path, so its directory is made here rather than by fWriteFile.
    std::filesystem::create_directories(Root + "/models", Error);
    bool bWritten = true;
    for (const SDemoModelPlacement& Place : fDemoLevel().mModels)
        bWritten = fDemoWriteMotionModel(Root + "/models/" + Place.mszModel) && bWritten;
    return bWritten;
}
}  // namespace

bool fWriteDemoData(const std::string& Root)
{
    // The scripts' function takes an array of exactly three names, so changing the number of fonts
    // means changing its signature too.
    const std::string Scripts = fDemoEffectorScripts(kFontNames);
    bool bWritten = fWriteFile(Root + "/effectors/demo.zes", std::vector<uint8_t>(Scripts.begin(), Scripts.end()));
    bWritten = fWriteFonts(Root) && bWritten;
    bWritten = fWriteFile(Root + "/textures/level.ztx", fDemoProcedurePack()) && bWritten;
    for (const SDemoTexture& Texture : fDemoTextures())
        bWritten = fWriteFile(Root + "/textures/" + Texture.mName + ".tga", Texture.mTga) && bWritten;
    std::error_code Error;
    std::filesystem::create_directories(Root + "/worlds", Error);
    bWritten = fWorldWritePack(Root + "/worlds/" + fDemoLevel().mszWorld, fDemoWorld().mPack) && bWritten;
    return fWriteModels(Root) && bWritten;
}
