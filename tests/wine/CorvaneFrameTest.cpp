// Frames of small levels against Wine's real Direct3D 7, the render target
// read back after slot 19 of the last frame and before the presentation:
// walls, floor and ceiling show their flat colours under the default cull
// mode; where the ceiling is sky, the sky box fills it; a mirror shows the
// room behind the eye; a lamp's corona shows where the lamp is in view and
// fades out once a wall hides it.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/View/RenderView.h"
#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOneRoom.h"
#include "tests/wine/CorvaneWineFixture.h"

namespace
{
// Channels of the read-back may differ from the expected ones by the
// target's precision and the filtering, and blends by their rounding.
constexpr int TOLERANCE = 10;

struct SFlatSurface
{
    const char* mszEffector;
    const char* mszTexture;
    uint32_t mnColor;  // 0xRRGGBB
};

constexpr uint32_t RED = 0xC00000, GREEN = 0x00C000, BLUE = 0x0000C0, CYAN = 0x00C0C0;
constexpr uint32_t SKY = 0xC0C000;
const SFlatSurface kSurfaces[] = {
    {"textures/level/floor", "flat/green", GREEN},
    {"textures/level/ceiling", "flat/blue", BLUE},
    {"textures/level/wall", "flat/red", RED},
    {"textures/level/back", "flat/cyan", CYAN},
};
const char* const kSkySides[] = {"rt", "bk", "lf", "ft", "up", "dn"};

// The mirror's own layer: white at a quarter over what it reflects.
constexpr uint32_t fThroughMirror(uint32_t nColor)
{
    return ((((nColor >> 16) & 0xFF) * 3 / 4 + 64) << 16) | ((((nColor >> 8) & 0xFF) * 3 / 4 + 64) << 8) |
           ((nColor & 0xFF) * 3 / 4 + 64);
}
// The lamp's corona is white at full strength: added over whatever lies
// behind it, every channel saturates.
constexpr uint32_t CORONA = 0xFFFFFF;

struct SPixelCheck
{
    int x, y;
    uint32_t mnColor;
};
struct SFrameCase
{
    const char* mszLevel;
    float mfEyeY;  // the eye's offset from room 0's centre along y
    float mfYaw;
    std::vector<SPixelCheck> mPoints;
};
// The eye at room 0's centre sees, at 90 x 73.74 degrees, the walls 256
// units ahead across x 80 .. 560 and y 80 .. 400 of the 640 x 480 screen.
const SFrameCase kFrames[] = {
    {"room.zlv", 0, 0, {{320, 240, RED}, {320, 470, GREEN}, {320, 10, BLUE}}},
    // The ceiling is a sky surface: nothing covers it, the box fills it.
    {"sky.zlv", 0, 0, {{320, 240, RED}, {320, 470, GREEN}, {320, 10, SKY}}},
    // Facing the mirror on the -x wall: in it, the +x wall behind the eye at
    // the centre and, below, the floor by the mirror's foot (which a clip
    // plane in the wrong space cuts away); the real floor under the mirror.
    {"mirror.zlv",
     0,
     180,
     {{320, 240, fThroughMirror(CYAN)}, {320, 380, fThroughMirror(GREEN)}, {320, 460, GREEN}}},
    // The lamp at room 1's centre, straight ahead through the door: its
    // corona over room 1's far wall; beside the corona that wall alone.
    {"lamp.zlv", 0, 0, {{320, 240, CORONA}, {370, 240, RED}, {320, 470, GREEN}}},
    // Then from 172 units to the right the wall between the rooms hides the
    // lamp, which projects to x = 320 - 320 x 172 / 544: no corona there.
    {"lamp.zlv", -172, 0, {{219, 240, RED}, {320, 470, GREEN}}},
};

class CCorvaneFrameTest : public CCorvaneWineDriverTest
{
protected:
    void SetUp() override
    {
        CCorvaneWineDriverTest::SetUp();
        CEffectorScript Script;
        for (const SFlatSurface& Surface : kSurfaces)
        {
            Script.mfEffector(Surface.mszEffector, fEfSection("Layer", {std::string("Map = ") + Surface.mszTexture}));
            mfWriteTexture(Surface.mszTexture, Surface.mnColor);
        }
        Script.mfEffector("textures/level/sky", fEfSection("Params", {"SkyBox = sky/flat"}));
        for (const char* szSide : kSkySides)
            mfWriteTexture((std::string("sky/flat_") + szSide).c_str(), SKY);
        Script.mfEffector("textures/level/mirror",
                          fEfSection("Params", {"Sort = Portal"}) +
                              fEfSection("Layer", {"Map = flat/white", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)",
                                                   "AlphaGen 'Fixed' (0.25)"}));
        mfWriteTexture("flat/white", 0xFFFFFF);
        // The lamp's corona: a quad facing the eye (orient 0, no x axis),
        // wound counter-clockwise on the screen, so drawn from both sides,
        // and over whatever hides it: the depth test is the corona test's.
        Script.mfEffector("Orients", fEfSection("Orient", {"X (0 0 0)", "Y (0 0 1)", "Origin (0 0 0)"}, "0"));
        Script.mfEffector("effects/lamp", "  Flare { Flare = effects/glow EmitType = Point }\n");
        Script.mfEffector("effects/glow", "  ClientEffect 'PolyBlend' { Scale = 32 Orients = 0 }\n" +
                                              fEfSection("Params", {"Cull = None"}) +
                                              fEfSection("Layer", {"Map = flat/white", "Blend (ONE ONE)", "NoDepthTest"}));
        mFolder.mfWrite("effectors/room.zes", fBytesOf(Script.mfEnd().mfText()));

        SRoomLevelSpec Sky, Mirror, Lamp;
        Sky.mbSkyCeiling = true;
        Mirror.mbMirror = true;
        Lamp.mnRooms = 2;
        Lamp.mnLampRoom = 1;
        const struct
        {
            const char* mszName;
            SRoomLevelSpec mSpec;
        } Levels[] = {{"room.zlv", SRoomLevelSpec()}, {"sky.zlv", Sky}, {"mirror.zlv", Mirror}, {"lamp.zlv", Lamp}};
        for (const auto& Level : Levels)
            ASSERT_TRUE(fWriteRoomLevel(mFolder, Level.mszName, Level.mSpec, mCentre));

        mfVars().mfSet("vid_colordepth", "32");
        mfOpenRenderer("Corvane frame");
    }

    float mCentre[3] = {};
};
}  // namespace

TEST_F(CCorvaneFrameTest, LevelsShowTheirColoursInTheRenderTarget)
{
    const char* szLoaded = nullptr;
    float fTime = 1.0f;
    for (const SFrameCase& Case : kFrames)
    {
        SCOPED_TRACE(std::string(Case.mszLevel) + " yaw " + std::to_string(Case.mfYaw) + " eye y " +
                     std::to_string(Case.mfEyeY));
        if (!szLoaded || std::strcmp(szLoaded, Case.mszLevel) != 0)
        {
            // The next level loads after a free that rebuilds what the driver keeps.
            if (szLoaded)
            {
                EXPECT_EQ(fCallSlot<int>(mpRenderer, 68, 3), 1);
            }
            ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, Case.mszLevel, 1), nullptr);
            szLoaded = Case.mszLevel;
        }
        const float Eye[3] = {mCentre[0], mCentre[1] + Case.mfEyeY, mCentre[2]};
        SViewDef View = fRoomView(Eye, 0.0f, Case.mfYaw);

        // Three frames half a second apart: a corona fades in or out within
        // an eighth of a second of view time, from one frame to the next.
        std::vector<uint32_t> Got;
        for (int nFrame = 0; nFrame < 3; ++nFrame)
        {
            View.mfTime = fTime;
            fTime += 0.5f;
            ASSERT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
            // Magenta where the frame draws nothing.
            mpRenderer->mfClearScreen(1.0f, 0.0f, 1.0f, 1.0f, 0);
            fCallSlot<void>(mpRenderer, 19, &View);
            if (nFrame == 2)
            {
                DDSURFACEDESC2 Desc;
                std::memset(&Desc, 0, sizeof Desc);
                Desc.dwSize = sizeof Desc;
                ASSERT_EQ(mpRenderer->mBackSurface7->Lock(nullptr, &Desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr),
                          DD_OK);
                for (const SPixelCheck& Point : Case.mPoints)
                    Got.push_back(fTargetPixel(Desc, Point.x, Point.y));
                mpRenderer->mBackSurface7->Unlock(nullptr);
            }
            fCallSlot<void>(mpRenderer, 16);
        }

        for (size_t i = 0; i < Got.size(); ++i)
            for (int nShift : {16, 8, 0})
            {
                const int nGot = (Got[i] >> nShift) & 0xFF, nWant = (Case.mPoints[i].mnColor >> nShift) & 0xFF;
                EXPECT_LE(std::abs(nGot - nWant), TOLERANCE)
                    << "point (" << Case.mPoints[i].x << ", " << Case.mPoints[i].y << ") channel shift " << nShift
                    << ": " << nGot << " for " << nWant << " pixel " << std::hex << Got[i];
            }
    }
}
