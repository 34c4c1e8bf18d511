// Font metric files: the three fonts loaded from their effectors and the
// input as each one's ".ofs" file, then text laid out, measured and printed
// in each font.
#include <string>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "fuzz/FuzzHost.h"
#include "fuzz/FuzzRenderer.h"
#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};
const char kText[] = "Fuzz the glyphs: AZaz09 ~\x7f\xff\n\tnext\x01line ^1colour";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    {
        CEffectorScript Script;
        for (const char* szName : kFontNames)
        {
            Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
            fFuzzWriteFile((std::string("system/") + szName + ".ofs").c_str(), pData, nSize);
        }
        const std::string& Text = Script.mfEnd().mfText();
        fFuzzWriteFile("effectors/fonts.zes", reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
    }
    CFuzzRenderer Renderer;
    gEfManager.mfInit();
    if (!Renderer->mfLoadFonts())
        return 0;
    for (int nFont = 0; nFont < 3; ++nFont)
    {
        int nMaxX = 0;
        int nWidth = 0;
        int nHeight = 0;
        Renderer->mfTextToLines(kText, nFont, &nMaxX);
        Renderer->mfGetTextExtent(kText, nFont, &nWidth, &nHeight);
        Renderer->mfSetFont(nFont);
        Renderer->mfPrintText(kText, 0, 1);
    }
    return 0;
}
