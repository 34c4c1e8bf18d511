// Corvane against Wine's real DirectDraw 7 / Direct3D 7, windowed on the
// virtual desktop, with a data root holding the font effectors and their
// metric files; the teardown gives back what the library's unload would
// (effectors, texture records, aliases of texture 0 before slot 0, the
// lightmap manager).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Corvane_dll/D3DLight.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"
#include "tests/corvane/CorvaneGlobals.h"
#include "tests/support/TestHost.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/TgaWriter.h"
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

    // "textures/<szName>.tga": 8 x 8 texels of the colour (0xRRGGBB), opaque.
    void mfWriteTexture(const char* szName, uint32_t nColor)
    {
        STgaWriteSpec Tga;
        Tga.mnWidth = Tga.mnHeight = 8;
        Tga.mPixels.assign(64, 0xFF000000u | nColor);
        mFolder.mfWrite(std::string("textures/") + szName + ".tga", fWriteTga(Tga));
    }

    // The locked back buffer's pixel (x, y from the top) as 0xRRGGBB.
    static uint32_t fTargetPixel(const DDSURFACEDESC2& Desc, int x, int y)
    {
        const uint8_t* p = static_cast<const uint8_t*>(Desc.lpSurface) + y * Desc.lPitch;
        const DDPIXELFORMAT& F = Desc.ddpfPixelFormat;
        uint32_t n = 0;
        std::memcpy(&n, p + x * (F.dwRGBBitCount / 8), F.dwRGBBitCount / 8);
        auto Channel = [n](DWORD nMask) {
            int nShift = 0, nBits = 0;
            while (nMask && !((nMask >> nShift) & 1))
                ++nShift;
            while ((nMask >> (nShift + nBits)) & 1)
                ++nBits;
            const uint32_t v = (n & nMask) >> nShift;
            return nBits >= 8 ? v >> (nBits - 8) : v << (8 - nBits);
        };
        return Channel(F.dwRBitMask) << 16 | Channel(F.dwGBitMask) << 8 | Channel(F.dwBBitMask);
    }

    CPackFolder mFolder;
    CRender3DD3D* mpRenderer = nullptr;
};
