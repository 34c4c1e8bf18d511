// A Corvane renderer that opens through slot 12 over a data root holding a
// font effector script, the three font metric files and one wall effector;
// the library's unload (effectors, texture records) runs before the leak
// check.
#pragma once

#include <cstdio>
#include <string>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "tests/corvane/CorvaneDeviceFixture.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/TgaWriter.h"
#include "tools/packs/PackFolder.h"

inline const char* const kFontNames[] = {"Font_medium", "Font_large", "Font_Menu"};

class CCorvaneOpenTest : public CCorvaneDeviceTest
{
protected:
    void SetUp() override
    {
        CCorvaneDeviceTest::SetUp();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        CEffectorScript Script;
        for (const char* szName : kFontNames)
            Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName}));
        Script.mfEffector("Walls/brick", fEfSection("Params", {"Cull = Back"}));
        mfAddEffectors(Script);
        mFolder.mfWrite("effectors/test.zes", fBytesOf(Script.mfEnd().mfText()));
        mfWriteFonts();
        mfSetVideo(SVideoRequest());
        mfHost().mfSetDriverName("Corvane");
        gLastCloseArg = 0;  // as in a library just loaded
    }

    void TearDown() override
    {
        if (mpRenderer)
            mpRenderer->mfClose(0);
        CEffector::mfShutdown();
        for (int i = MAX_TEXTURES - 1; i >= 0; --i)
        {
            fD3DDeleteTexPic(fD3DTex(gTextures[i]));
            gTextures[i] = nullptr;
        }
        gNumTextures = 0;
        CCorvaneDeviceTest::TearDown();
    }

    // Further effectors of a derived fixture's script.
    virtual void mfAddEffectors(CEffectorScript&) {}

    void mfWriteFonts()
    {
        for (const char* szName : kFontNames)
            mFolder.mfWrite(std::string("system/") + szName + ".ofs",
                            fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
    }

    void mfRemoveFonts()
    {
        for (const char* szName : kFontNames)
            std::remove((mFolder.mfRoot() + "/system/" + szName + ".ofs").c_str());
    }

    // The 2 x 2 white picture the open loads as the renderer's white texture.
    void mfWriteWhiteTexture()
    {
        STgaWriteSpec White;
        White.mnWidth = White.mnHeight = 2;
        White.mPixels.assign(4, 0xFFFFFFFFu);
        mFolder.mfWrite("textures/T00/white.tga", fWriteTga(White));
    }

    int mfOpenDriver(const char* szTitle = "Corvane") { return mpRenderer->mfOpen(szTitle); }

    CPackFolder mFolder;
};
