// Animated blended polygons in a frame of the one-room level: render
// routine 5 draws each texture's quad groups with that texture bound, one
// draw per run of groups that follow one another in the batch; the stand-in
// records which texels each draw was given.
#include <cstring>
#include <vector>

#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "StandinDDraw.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOneRoom.h"
#include "tests/corvane/CorvaneOpenFixture.h"
#include "tools/images/TgaWriter.h"

namespace
{
constexpr DWORD ONE_TEXTURE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// The frames of the sequences, 0xAARRGGBB.
constexpr uint32_t kFrameColors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

class CD3DAnimBlendTest : public CCorvaneOpenTest
{
protected:
    // Two view-facing quads 16 wide, the second 30 above the first, the
    // second two frames ahead: "Anims/boom" plays four frames, one a
    // second, "Anims/pulse" the first two.
    void mfAddEffectors(CEffectorScript& Script) override
    {
        const std::string Quads = "Orient '1' { X (0 0 0) }\n"
                                  "Orient '2' { X (0 0 0) Origin (0 0 30) }\n"
                                  "ClientEffect 'AnimPolyBlend' { Scale = 8 Orients (1 2) }\n"
                                  "Params { Cull = None }\n";
        Script.mfEffector("Anims/boom", Quads + "Layer { Sequence { Maps = anim/boom#1-4 Time = 1 Loop } }");
        Script.mfEffector("Anims/pulse", Quads + "Layer { Sequence { Maps = anim/boom#1-2 Time = 1 Loop } }");
        Script.mfEffector("Anims/glow",
                          Quads + "Layer { Sequence { Maps = anim/boom#1-4 Time = 1 Loop } Blend (ONE ONE) }");
    }

    void SetUp() override
    {
        CCorvaneOpenTest::SetUp();
        for (int k = 0; k < 4; ++k)
        {
            STgaWriteSpec Tga;
            Tga.mnWidth = Tga.mnHeight = 8;
            Tga.mPixels.assign(64, kFrameColors[k]);
            mFolder.mfWrite("textures/anim/boom" + std::to_string(k + 1) + ".tga", fWriteTga(Tga));
        }
        ASSERT_TRUE(fWriteRoomLevel(mFolder, "room.zlv", SRoomLevelSpec(), mCentre));
        ASSERT_EQ(mfOpenDriver(), 1);
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
        mfConsole().mfClear();
    }

    void TearDown() override
    {
        for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
            ADD_FAILURE() << "fatal report: " << Text.c_str();
        EXPECT_EQ(mfMemory().mfInvalidFreeCount(), 0);
        CCorvaneOpenTest::TearDown();
    }

    // An object of the effector 100 ahead of the room's centre and fLeft to
    // its left, 10 below it.
    void mfSetObject(CCObject& rObject, const char* szEffector, float fLeft, float fSpawnTime)
    {
        std::memset(&rObject, 0, sizeof rObject);
        rObject.mOrigin[0] = mCentre[0] + 100.0f;
        rObject.mOrigin[1] = mCentre[1] + fLeft;
        rObject.mOrigin[2] = mCentre[2] - 10.0f;
        for (int a = 0; a < 3; ++a)
            rObject.mAxes[a][a] = 1.0f;
        std::memset(rObject.mColor, 255, sizeof rObject.mColor);
        rObject.mfSpawnTime = fSpawnTime;
        rObject.mpClientEffect = mpRenderer->mfEffectorForName(szEffector, -1, EFK_WorldEffect, 0);
        ASSERT_NE(rObject.mpClientEffect, nullptr) << szEffector;
    }

    // The one-texture draws of a frame at host time fTime, with the colour
    // of the first texel each was given.
    struct SAnimDraw
    {
        SStandinDraw mDraw;
        uint32_t mnTexel;
        // The blending the device drew it with.
        DWORD mnBlendEnable, mnSourceBlend, mnDestBlend;
    };
    std::vector<SAnimDraw> mfFrame(std::vector<CCObject*> Objects, float fTime)
    {
        SViewDef View = fRoomView(mCentre, 0, 0);
        View.mfTime = fTime;
        SLightStyleValue Styles[256] = {};
        for (SLightStyleValue& Style : Styles)
            Style.mColor[0] = Style.mColor[1] = Style.mColor[2] = 1.0f;
        View.mpLightStyles = Styles;
        View.mnNumObjects = static_cast<int>(Objects.size());
        View.mppObjects = Objects.data();
        mfHost().mfSetTime(fTime);
        EXPECT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
        fStandinClearLog();
        DWORD States[256];
        std::memcpy(States, fStandinLog().mnRenderStates, sizeof States);
        fCallSlot<void>(mpRenderer, 19, &View);
        std::vector<SAnimDraw> Draws;
        for (const SStandinEvent& Event : fStandinLog().mEvents)
        {
            if (Event.meKind == SEV_RENDERSTATE && Event.mnState < 256)
                States[Event.mnState] = Event.mnValue;
            if (Event.meKind != SEV_DRAW)
                continue;
            const SStandinDraw& Draw = fStandinLog().mDraws[Event.mnDraw];
            if (Draw.mnFVF == ONE_TEXTURE_FVF)
                Draws.push_back({Draw, fFirstTexel(Draw.mpTextures[0]), States[D3DRENDERSTATE_ALPHABLENDENABLE],
                                 States[D3DRENDERSTATE_SRCBLEND], States[D3DRENDERSTATE_DESTBLEND]});
        }
        fCallSlot<void>(mpRenderer, 16);
        mfHost().mfSetTime(0.0f);
        return Draws;
    }

    // The first texel of a surface as 0xFFRRGGBB by its format's masks; 0
    // without a surface.
    static uint32_t fFirstTexel(IDirectDrawSurface7* pSurface)
    {
        DDSURFACEDESC2 Desc;
        if (!pSurface || !fStandinSurfaceDesc(pSurface, &Desc) || !Desc.lpSurface)
            return 0;
        const DDPIXELFORMAT& F = Desc.ddpfPixelFormat;
        uint32_t nTexel = 0;
        std::memcpy(&nTexel, Desc.lpSurface, F.dwRGBBitCount / 8);
        uint32_t nColor = 0xFF000000u;
        const DWORD kMasks[3] = {F.dwRBitMask, F.dwGBitMask, F.dwBBitMask};
        for (int c = 0; c < 3; ++c)
        {
            DWORD nMask = kMasks[c];
            if (!nMask)
                continue;
            int nShift = 0;
            while (!((nMask >> nShift) & 1))
                ++nShift;
            const uint32_t nMax = nMask >> nShift, nValue = (nTexel & nMask) >> nShift;
            nColor |= (nValue * 255 / nMax) << (16 - 8 * c);
        }
        return nColor;
    }

    float mCentre[3] = {};
};

// Each object is its own batch. At host time 0.5 the boom spawned at 0
// shows frames 0 and 2: two draws of one quad, each with its frame's
// texels. The pulse spawned at -1 shows frame 1 on both quads: one run of
// two quads, one draw of 12 indices.
TEST_F(CD3DAnimBlendTest, EachTexturesQuadsAreDrawnWithItAsRunsOfGroups)
{
    CCObject Boom, Pulse;
    mfSetObject(Boom, "Anims/boom", 30.0f, 0.0f);
    mfSetObject(Pulse, "Anims/pulse", -30.0f, -1.0f);
    ASSERT_NE(Boom.mpClientEffect->mLayers[0].mnState & 0x800000, 0u);  // drawn by texture groups
    const std::vector<SAnimDraw> Draws = mfFrame({&Boom, &Pulse}, 0.5f);
    const struct
    {
        size_t mnIndices;
        uint32_t mnTexel;
        float mfCentreZ;  // of the first quad of the draw, above the room's centre
    } kDraws[] = {{6, kFrameColors[0], -10.0f}, {6, kFrameColors[2], 20.0f}, {12, kFrameColors[1], -10.0f}};
    ASSERT_EQ(Draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SStandinDraw& Draw = Draws[i].mDraw;
        EXPECT_TRUE(Draw.mbIndexed && Draw.mbStrided && !Draw.mbRejected);
        EXPECT_EQ(Draw.meType, D3DPT_TRIANGLELIST);
        ASSERT_EQ(Draw.mIndices.size(), kDraws[i].mnIndices);
        EXPECT_EQ(Draws[i].mnTexel, kDraws[i].mnTexel) << std::hex << Draws[i].mnTexel;
        // Its first quad's indices 3, 0, 2, 2, 0, 1: corners 0 and 2 lie about its centre.
        const int nFirst = Draw.mIndices[1];
        EXPECT_NEAR((Draw.mfVertex(nFirst)[2] + Draw.mfVertex(nFirst + 2)[2]) / 2.0f - mCentre[2], kDraws[i].mfCentreZ,
                    1e-3f);
    }
    // The pulse's run covers both its quads, the base one first.
    EXPECT_EQ(Draws[2].mDraw.mIndices[6], Draws[2].mDraw.mIndices[0] + 4);
}

// A blended layer drawn by texture groups: every group's draw is made with
// the layer's blending, after the room's opaque batches.
TEST_F(CD3DAnimBlendTest, TextureGroupsDrawWithTheLayersBlending)
{
    CCObject Glow;
    mfSetObject(Glow, "Anims/glow", 0.0f, 0.0f);
    ASSERT_NE(Glow.mpClientEffect->mLayers[0].mnState & 0x800000, 0u);
    const std::vector<SAnimDraw> Draws = mfFrame({&Glow}, 0.5f);
    ASSERT_EQ(Draws.size(), 2u);
    for (const SAnimDraw& Draw : Draws)
    {
        SCOPED_TRACE(testing::Message() << std::hex << Draw.mnTexel);
        EXPECT_EQ(Draw.mnBlendEnable, DWORD(TRUE));
        EXPECT_EQ(Draw.mnSourceBlend, DWORD(D3DBLEND_ONE));
        EXPECT_EQ(Draw.mnDestBlend, DWORD(D3DBLEND_ONE));
    }
}
}  // namespace
