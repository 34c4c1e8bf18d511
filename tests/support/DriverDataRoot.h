// What a driver's open needs under a data root, and the path a test hands
// the platform's library loader.
#pragma once

#include <string>

#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/packs/PackFolder.h"

// The three font effectors (one layer each, "fonts/<name>") in
// effectors/fonts.zes and their metric files system/<name>.ofs.
inline void fWriteFontDataRoot(const CPackFolder& Folder)
{
    static const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};
    CEffectorScript Script;
    for (const char* szName : kFontNames)
    {
        Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
        Folder.mfWrite(std::string("system/") + szName + ".ofs",
                       fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
    }
    Folder.mfWrite("effectors/fonts.zes", fBytesOf(Script.mfEnd().mfText()));
}

// A built library's path as the loader takes it: on Windows, under Wine's
// drive Z: with backslashes.
inline std::string fLibraryLoaderPath(const char* szBuilt)
{
    std::string Path = szBuilt;
#if defined(_WIN32)
    for (char& c : Path)
        if (c == '/')
            c = '\\';
    if (!Path.empty() && Path[0] == '\\')
        Path = "Z:" + Path;
#endif
    return Path;
}
