// A Miraxel renderer made by the export in-process (the renderer global
// set, as the host has it), opened windowed on a data root holding the font
// effectors and metrics, flat-coloured wall effectors and small pictures.
// Used by the stand-in build (over Mesa) and the Wine build (real
// opengl32). Each test ends with no fatal report, no invalid free and, after
// close and delete, nothing live.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/HostRecords.h"
#include "Core/ZipArchive.h"
#include "RenderDll/Common/EffectorManager.h"
#include "RenderDll/Common/LightManager.h"
#include "RenderDll/Common/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "tests/miraxel/MiraxelTestSupport.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/TgaWriter.h"
#include "tools/packs/PackFolder.h"
#ifndef _WIN32
#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#endif

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

// Colours of the fixture's walls and pictures, 0xAARRGGBB.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;
// Rasterised colours may differ from the exact value by this much per channel.
constexpr int COLOR_TOLERANCE = 8;

class CMiraxelFrameTest : public CHostTest
{
protected:
    static constexpr int W = 160;
    static constexpr int H = 120;

    void SetUp() override
    {
        CHostTest::SetUp();
#ifndef _WIN32
        fStandinWin32Reset();
        fStandinGLReset();
        fStandinFaultsReset();
#endif
        mfWriteData();
        mfHost().mfSetDataRoot(mFolder.mfRoot().c_str());
        mfHost().mfSetInstance(reinterpret_cast<void*>(GetModuleHandleA(nullptr)));
        mfHost().mfSetWndProc(reinterpret_cast<void*>(&DefWindowProcA));
        mfHost().mfSetDriverName("Miraxel");
        mfVars().mfSet("vid_fullscreen", "0");
        mfVars().mfSet("vid_width", std::to_string(W).c_str());
        mfVars().mfSet("vid_height", std::to_string(H).c_str());
        mfVars().mfSet("vid_colordepth", "32");
        mfVars().mfSet("vid_zdepth", "24");
        mfVars().mfSet("vid_stencildepth", "8");
        mfStart();
    }

    void mfStart()
    {
        gLastCloseArg = 0;
        gSavedNumTextures = 0;
        mpRenderer = static_cast<CRender3DOpenGL*>(PackageRenderConstructor(0, 0, &mfHost().mfTable()));
        ASSERT_NE(mpRenderer, nullptr);
        ASSERT_EQ(gRenderer, mpRenderer);
        ASSERT_EQ(mpRenderer->mfOpen("Frame test"), 1);
        ASSERT_EQ(mpRenderer->mnScreenWidth, W);
        ASSERT_EQ(mpRenderer->mnScreenHeight, H);
    }

    // Runs the body on a fresh driver, then closes, deletes, opens again and
    // runs it once more with a new leak mark. The GL library's code
    // generator keeps what it builds for each new kind of drawing for the
    // life of the process, through the program's allocator: the second run
    // counts the driver alone.
    template <class TBody>
    void mfTwice(TBody Body)
    {
        Body();
        mfFinish();
        mnMark = mfMemory().mfMark();
        mfStart();
        Body();
    }

    // Close and delete as the host does, then what the unload gives back.
    void mfFinish()
    {
        if (mpRenderer)
        {
            mpRenderer->mfClose(0);
            mpRenderer->mfDestroy(1);
            mpRenderer = nullptr;
        }
        gRenderer = nullptr;  // the library goes
        delete static_cast<CLightOGL*>(gLight);
        gLight = nullptr;
        CEffector::mfShutdown();
        GL_DeleteTextureRecords();
        gNumLightmapTextures = 0;
        gSavedNumTextures = 0;
        fCloseDataPack();
    }

    void TearDown() override
    {
        mfFinish();
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0) << mfConsole().mfLastFatal();
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        CHostTest::TearDown();
    }

    void mfWriteData()
    {
        CEffectorScript Script;
        for (const char* szName : {"Font_medium", "Font_large", "Font_Menu"})
        {
            Script.mfEffector(szName, fEfSection("Params", {"Cull = None"}) +
                                          fEfSection("Layer", {"Map = white", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", "NoDepthTest"}));
            mFolder.mfWrite(std::string("system/") + szName + ".ofs", fFontMetricsBytes(fFontGridGlyphs(94, 8, 12, 256)));
        }
        const struct
        {
            const char* mszName;
            const char* mszColor;
        } kWalls[] = {{"Walls/red", "1 0 0"}, {"Walls/green", "0 1 0"}, {"Walls/blue", "0 0 1"},
                      {"Walls/grey", "0.5 0.5 0.5"}};
        for (const auto& Wall : kWalls)
            Script.mfEffector(Wall.mszName,
                              fEfSection("Params", {"Sort = Opaque", "Cull = None"}) +
                                  fEfSection("Layer", {"Map = white", std::string("rgbGen 'Fixed' (") + Wall.mszColor + ")"}));
        mFolder.mfWrite("effectors/test.zes", fBytesOf(Script.mfEnd().mfText()));
        mfWritePicture("white", 8, 8, {WHITE});
        // Left half red, right half blue.
        mfWritePicture("halves", 8, 8, {RED, RED, RED, RED, BLUE, BLUE, BLUE, BLUE});
    }

    // A picture of w x h whose rows repeat Row (cycled).
    void mfWritePicture(const std::string& Name, int w, int h, const std::vector<uint32_t>& Row)
    {
        STgaWriteSpec Spec;
        Spec.mnWidth = w;
        Spec.mnHeight = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Spec.mPixels.push_back(Row[x % Row.size()]);
        mFolder.mfWrite("textures/" + Name + ".tga", fWriteTga(Spec));
    }

    // The screen through slot 44, top row first, RGBA.
    std::vector<uint8_t> mfScreen()
    {
        std::vector<uint8_t> Pixels(static_cast<size_t>(W) * H * 4);
        mpRenderer->mfReadPixels(Pixels.data());
        return Pixels;
    }

    static uint32_t fPixel(const std::vector<uint8_t>& Screen, int x, int y)
    {
        const uint8_t* p = &Screen[(static_cast<size_t>(y) * W + x) * 4];
        return 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
    }

    static bool fNear(uint32_t a, uint32_t b)
    {
        for (int s = 0; s < 24; s += 8)
        {
            const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
            if (d > COLOR_TOLERANCE || d < -COLOR_TOLERANCE)
                return false;
        }
        return true;
    }

    // A host view of the whole window from the origin, looking along +x
    // (x forward, y left, z up), 90 degrees wide.
    SViewDef mfView()
    {
        SViewDef View;
        std::memset(&View, 0, sizeof(View));
        View.mnWidth = W;
        View.mnHeight = H;
        View.mfFovX = 90.0f;
        View.mfFovY = 73.74f;  // 2 atan(0.75)
        View.mnFlags = VDF_NOWORLD;
        return View;
    }

    // A world-space wall quad at distance x, from y0 to y1 (left positive)
    // and from z0 to z1, queued through slot 65 with the effector.
    void mfAddWall(const char* szEffector, float x, float y0, float y1, float z0, float z1)
    {
        SEffector* pEf = mpRenderer->mfEffectorForName(szEffector, -1, EFK_Screen, 0);
        ASSERT_NE(pEf, nullptr) << szEffector;
        float Verts[4][6] = {{x, y0, z0, 0, 0, 0}, {x, y1, z0, 0, 1, 0}, {x, y1, z1, 0, 1, 1}, {x, y0, z1, 0, 0, 1}};
        const uint32_t nWhite = 0xFFFFFFFF;
        for (auto& V : Verts)
            std::memcpy(&V[3], &nWhite, 4);
        mpRenderer->mfAddPolygon(pEf->mnId, 4, &Verts[0][0]);
    }

    CPackFolder mFolder;
    CRender3DOpenGL* mpRenderer = nullptr;
};
