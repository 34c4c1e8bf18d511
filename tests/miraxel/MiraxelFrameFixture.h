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
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "tests/miraxel/MiraxelTestSupport.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/fonts/FontMetricsWriter.h"
#include "tools/images/TgaWriter.h"
#include "tools/packs/PackFolder.h"
#include "tools/textures/ZtxWriter.h"
#include "tools/world/BoxRoomWorld.h"
#include "tools/world/WorldPointSurface.h"
#ifndef _WIN32
#include "StandinFaults.h"
#include "StandinGL.h"
#include "StandinWin32.h"
#endif

extern "C" CRender3D* PackageRenderConstructor(int a, int b, SRenderHostTable* pTable);

// Colours of the fixture's walls and pictures, 0xAARRGGBB.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;
constexpr uint32_t GREY = 0xFF808080;
// The frames of the fixture's animated blended polygon "Anims/boom".
constexpr uint32_t ANIM_FRAME_COLORS[4] = {RED, GREEN, BLUE, WHITE};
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
        CTexProcedure::mfClearAll();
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
        // Red in two layers: a flush of more than one layer leaves the
        // arrays to each layer's routine to point.
        Script.mfEffector("Walls/redtwolayers",
                          fEfSection("Params", {"Sort = Opaque", "Cull = None"}) +
                              fEfSection("Layer", {"Map = white", "rgbGen 'Fixed' (1 0 0)"}) +
                              fEfSection("Layer", {"Map = white", "rgbGen 'Fixed' (1 0 0)"}));
        // Green, every vertex normal along +y (left).
        Script.mfEffector("Walls/leftnormals",
                          fEfSection("Params", {"Sort = Opaque", "Cull = None", "Normal 'Custom' (0 1 0)"}) +
                              fEfSection("Layer", {"Map = white", "rgbGen 'Fixed' (0 1 0)"}));
        // A mirror that adds nothing of its own over what it reflects; its
        // back, which the view behind it faces, is culled.
        Script.mfEffector("Walls/mirror",
                          fEfSection("Params", {"Sort = Portal"}) +
                              fEfSection("Layer", {"Map = white", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)",
                                                   "AlphaGen 'Fixed' (0)"}));
        Script.mfEffector("Pool", "TexProcedure 'Water::pool' { USize = 16 VSize = 16 WaveAmplitude = 255 "
                                  "FrameRate = 16 Drop 'FixedDepth' { X = 8 Y = 8 Depth = 255 } }\n"
                                  "Params { Sort = Opaque Cull = None }\n"
                                  "Layer { Map = ripples/pool Procedure = pool }");
        // A lamp whose flare template spawns a corona at its point: a quad
        // facing the view (orient 0 has no x axis of its own), drawn from
        // either side.
        Script.mfEffector("Lamps/lamp", "Flare { Flare = Lamps/glow EmitType = Point }");
        Script.mfEffector("Lamps/glow", "Orient '0' { X (0 0 0) }\n"
                                        "ClientEffect 'PolyBlend' { Scale = 4 Orients (0) }\n"
                                        "Params { Cull = None }\n"
                                        "Layer { Map = white Blend (ONE ONE) }");
        // Detail textures: a picture's record (slot 42 loads it first) and a
        // texture of its own.
        Script.mfEffector("Walls/picturedetail", fEfSection("Params", {"Detail = halves"}) +
                                                     fEfSection("Layer", {"Map = white"}));
        Script.mfEffector("Walls/texturedetail", fEfSection("Params", {"Detail = anim/boom1"}) +
                                                     fEfSection("Layer", {"Map = white"}));
        // An explosion at a host object: two view-facing quads 16 wide, the
        // second 30 above the first, showing the frames of a looping
        // sequence of four (ANIM_FRAME_COLORS), one a second, by the
        // object's age; the second quad two frames ahead.
        Script.mfEffector("Anims/boom", "Orient '1' { X (0 0 0) }\n"
                                        "Orient '2' { X (0 0 0) Origin (0 0 30) }\n"
                                        "ClientEffect 'AnimPolyBlend' { Scale = 8 Orients (1 2) }\n"
                                        "Params { Cull = None }\n"
                                        "Layer { Sequence { Maps = anim/boom#1-4 Time = 1 Loop } }");
        mFolder.mfWrite("effectors/test.zes", fBytesOf(Script.mfEnd().mfText()));
        for (int k = 0; k < 4; ++k)
            mfWritePicture("anim/boom" + std::to_string(k + 1), 8, 8, {ANIM_FRAME_COLORS[k]});
        mfWriteWaterPack();
        mfWriteMirrorRoom();
        mfWritePicture("white", 8, 8, {WHITE});
        // Left half red, right half blue.
        mfWritePicture("halves", 8, 8, {RED, RED, RED, RED, BLUE, BLUE, BLUE, BLUE});
    }

    // The water procedure's texture: a grey ramp, texel k holding k, so
    // that any ripple moves visible texels.
    void mfWriteWaterPack() { mFolder.mfWrite("textures/ripples.ztx", fZtxGreyRampPack("pool", 16)); }

    // A room from x = -128 to 128, y = -192 to 192, z = 0 to 256: green
    // floor, blue ceiling, grey walls along x, a red wall at -x and a mirror
    // at +x (surfaces 2 and 3 of the room get texture infos of their own),
    // and a lamp at LAMP_POINT.
    void mfWriteMirrorRoom()
    {
        SBoxRoomDesc Desc;
        Desc.mMins[0] = -128.0f;
        Desc.mMaxs[0] = 128.0f;
        Desc.mFloorEffector = "Walls/green";
        Desc.mCeilingEffector = "Walls/blue";
        Desc.mWallEffector = "Walls/grey";
        Desc.mbPatch = false;
        Desc.mbLightStyle = false;
        SWorldPackDesc Pack = fWorldBoxRoom(Desc);
        const char* kEnds[2] = {"Walls/red", "Walls/mirror"};
        for (int k = 0; k < 2; ++k)
        {
            SWorldFileSurface& Wall = Pack.mSurfaces[size_t(2 + k)];
            SWorldFileTexInfo Info = Pack.mTexInfos[size_t(Wall.mnTexInfo)];
            fWorldSetName(Info.mszName, kEnds[k]);
            Pack.mTexInfos.push_back(Info);
            Wall.mnTexInfo = static_cast<int32_t>(Pack.mTexInfos.size() - 1);
        }
        mfAddLamp(Pack, LAMP_POINT);
        ASSERT_TRUE(fWorldWritePack(mFolder.mfPath("worlds/mirror.zlv"), Pack));
    }

    // The lamp: a world-effect surface of the lamp effector, white light.
    static void mfAddLamp(SWorldPackDesc& rPack, const float* pPoint)
    {
        SWorldFileTexInfo Info = rPack.mTexInfos[0];
        fWorldSetName(Info.mszName, "Lamps/lamp");
        rPack.mTexInfos.push_back(Info);
        const float White[3] = {1, 1, 1}, Down[3] = {0, 0, -1};
        ASSERT_TRUE(fWorldAddPointSurface(rPack, static_cast<int32_t>(rPack.mTexInfos.size() - 1), pPoint, White, Down));
    }

    // The mirror room as the host loads it (slot 20).
    void mfLoadMirrorRoom()
    {
        CModel* pModel = mpRenderer->mfLoadModel("mirror.zlv", 1);
        ASSERT_NE(pModel, nullptr);
        ASSERT_EQ(gWorldModel, pModel);
    }

    // One frame of the mirror room from its viewpoint. The GL library's code
    // generator keeps, per context, what it builds for the feedback and
    // clip-plane drawing of the first mirror frame: the leak check starts
    // after this frame.
    void mfFirstMirrorRoomFrame()
    {
        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        SViewDef View = mfWorldView(-40, 0, 128);
        mpRenderer->mfRenderFrame(&View);
        mpRenderer->mfUnlock();
        mnMark = mfMemory().mfMark();
    }

    // A host view of the world from the origin given, looking along +x.
    SViewDef mfWorldView(float x, float y, float z)
    {
        SViewDef View = mfView();
        View.mnFlags = 0;
        View.mOrigin[0] = x;
        View.mOrigin[1] = y;
        View.mOrigin[2] = z;
        View.mpAreaBits = mAreaBits;
        for (SLightStyleValue& Style : mLightStyles)
            Style.mColor[0] = Style.mColor[1] = Style.mColor[2] = 1.0f;  // every style at full light
        View.mpLightStyles = mLightStyles;
        return View;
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

    // The screens of frames 5 and 6 of a pool wall filling the view, the
    // time a sixteenth on each frame, with r_TexProcedures at nProcedures
    // (set back to 1 after).
    void mfPoolWallFrames(int nProcedures, std::vector<uint8_t> Screens[2])
    {
        r_TexProcedures.mnValue = nProcedures;
        for (int nFrame = 1; nFrame <= 6; ++nFrame)
        {
            mfHost().mfSetTime(nFrame / 16.0f);
            ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
            mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
            mfAddWall("Pool", 100, -200, 200, -200, 200);
            SViewDef View = mfView();
            View.mfTime = nFrame / 16.0f;
            mpRenderer->mfRenderFrame(&View);
            if (nFrame >= 5)
                Screens[nFrame - 5] = mfScreen();
            mpRenderer->mfUnlock();
        }
        r_TexProcedures.mnValue = 1;
    }

    // One green spray particle at Pos, its trail's end at Trail, drawn by
    // pEf's layers in the 3D view of a frame begun here (locked, cleared).
    void mfDrawGreenParticle(SEffector* pEf, const float Pos[3], const float Trail[3], int nDrawType, float fSize,
                             uint32_t nFlags)
    {
        SParticle Particle;
        std::memset(&Particle, 0, sizeof(Particle));
        const float Green[4] = {0, 1, 0, 1};
        std::memcpy(Particle.mPos, Pos, sizeof(Particle.mPos));
        std::memcpy(Particle.mTrail[0], Trail, sizeof(Particle.mTrail[0]));
        std::memcpy(Particle.mColor, Green, sizeof(Green));
        std::memcpy(Particle.mPrevColor, Green, sizeof(Green));
        SParticleInfo Info;
        std::memset(&Info, 0, sizeof(Info));
        Info.mParticle.mnDrawType = nDrawType;
        Info.mParticle.mfStartSize = fSize;
        Info.mParticle.mnFlags = nFlags;
        Info.mpActive = &Particle;

        ASSERT_EQ(mpRenderer->mfLock(0, 0.0f), 1);
        mpRenderer->mfClearScreen(0, 0, 0, 1, 1);
        SViewDef View = mfView();
        mpRenderer->mfRenderFrame(&View);
        // The 3D state of the view again, as a spray in its batch has it.
        mpRenderer->mfSetupProjection();
        mpRenderer->mfSetupView(0);
        gRBLayerArray = pEf->mLayers;
        EXPECT_EQ(mpRenderer->mfDrawParticles(&Info, 0), 1);
        gRBLayerArray = nullptr;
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

    // 100 ahead of the mirror room's viewpoint (-40, 0, 128), 40 to the
    // left and 32 up: the window pixel (48, 34).
    static constexpr float LAMP_POINT[3] = {60.0f, 40.0f, 160.0f};

    CPackFolder mFolder;
    CRender3DOpenGL* mpRenderer = nullptr;
    uint8_t mAreaBits[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    SLightStyleValue mLightStyles[256] = {};
};
