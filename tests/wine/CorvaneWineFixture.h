// Corvane against Wine's real DirectDraw 7 / Direct3D 7, windowed on the
// virtual desktop, with a data root holding the font effectors and their
// metric files; the teardown gives back what the library's unload would
// (effectors, texture records, aliases of texture 0 before slot 0, the
// lightmap manager).
#pragma once

#include <windows.h>

#include <string>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/corvane/CorvaneGlobals.h"
#include "tests/support/TestHost.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/packs/PackFolder.h"

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

class CCorvaneWineDriverTest : public CHostTest
{
protected:
    void SetUp() override
    {
        CHostTest::SetUp();
        const char* const Fonts[] = {"Font_medium", "Font_large", "Font_Menu"};
        CEffectorScript Script;
        for (const char* szName : Fonts)
            Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName, "NoDepthTest"}));
        mFolder.mfWrite("effectors/test.zes", fBytesOf(Script.mfEnd().mfText()));
        for (const char* szName : Fonts)
            mFolder.mfWrite(std::string("system/") + szName + ".ofs",
                            fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        mfHost().mfSetInstance(GetModuleHandleA(nullptr));
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfHost().mfSetDriverName("Corvane.primary");
        mfVars().mfSet("vid_fullscreen", "0");
        mfVars().mfSet("vid_width", "640");
        mfVars().mfSet("vid_height", "480");
        mfVars().mfSet("vid_colordepth", "16");
        gLastCloseArg = 0;  // as in a library just loaded
    }

    // The renderer made through the export and opened; closed and deleted
    // by the teardown, which fails the test on any fatal report.
    void mfOpenRenderer(const char* szTitle)
    {
        mpRenderer = static_cast<CRender3DD3D*>(PackageRenderConstructor(0, 0, &mfHost().mfTable()));
        ASSERT_NE(mpRenderer, nullptr);
        ASSERT_NE(mpRenderer->mfOpen(szTitle), 0);
    }

    void TearDown() override
    {
        if (mpRenderer)
        {
            mpRenderer->mfClose(0);
            mpRenderer->mfDestroy(1);
            for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
                ADD_FAILURE() << "fatal report: " << Text.c_str();
            EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        }
        fFreeCorvaneGlobals();
        CHostTest::TearDown();
    }

    CPackFolder mFolder;
    CRender3DD3D* mpRenderer = nullptr;
};
