// Animated blended polygons against Wine's real Direct3D 7: each quad of an
// object shows the frame of its sequence that the object's age and the
// quad's place give, read back from the render target after slot 19.
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/DriverLoader.h"
#include "tests/corvane/CorvaneOneRoom.h"
#include "tests/wine/CorvaneWineFixture.h"

namespace
{
constexpr int TOLERANCE = 10;
// The four frames of the sequence and the room's walls, 0xRRGGBB.
constexpr uint32_t kFrames[4] = {0x00C0C0, 0xC0C000, 0xC0C0C0, 0x0000C0};
constexpr uint32_t WALL = 0xC00000;

class CCorvaneAnimBlendTest : public CCorvaneWineDriverTest
{
protected:
    void SetUp() override
    {
        CCorvaneWineDriverTest::SetUp();
        CEffectorScript Script;
        for (const char* szSurface : {"textures/level/floor", "textures/level/ceiling", "textures/level/wall"})
            Script.mfEffector(szSurface, fEfSection("Layer", {"Map = flat/wall"}));
        mfWriteTexture("flat/wall", WALL);
        // Two view-facing quads 16 wide, the second 30 above the first and
        // two frames ahead, playing four frames a second apart in a loop.
        Script.mfEffector("Anims/boom", "Orient '1' { X (0 0 0) }\n"
                                        "Orient '2' { X (0 0 0) Origin (0 0 30) }\n"
                                        "ClientEffect 'AnimPolyBlend' { Scale = 8 Orients (1 2) }\n"
                                        "Params { Cull = None }\n"
                                        "Layer { Sequence { Maps = anim/boom#1-4 Time = 1 Loop } }");
        for (int k = 0; k < 4; ++k)
            mfWriteTexture(("anim/boom" + std::to_string(k + 1)).c_str(), kFrames[k]);
        mFolder.mfWrite("effectors/anim.zes", fBytesOf(Script.mfEnd().mfText()));
        ASSERT_TRUE(fWriteRoomLevel(mFolder, "room.zlv", SRoomLevelSpec(), mCentre));
        mfVars().mfSet("vid_colordepth", "32");
        mfOpenRenderer("Corvane anim blend");
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
    }

    float mCentre[3] = {};
};
}  // namespace

// Two objects 100 ahead of the room's centre, 30 to the left and to the
// right, 10 below it; at host time 0.5 the left one (spawned at 0) shows
// frames 0 and 2, the right one (spawned at -2) frames 2 and 0. On the
// 640 x 480 screen, 90 x 73.74 degrees, a point (100, y, z) from the eye
// shows at (320 - 3.2 y, 240 - 3.2 z).
TEST_F(CCorvaneAnimBlendTest, EachQuadShowsItsFrame)
{
    SEffector* pBoom = mpRenderer->mfEffectorForName("Anims/boom", -1, 2, 0);
    ASSERT_NE(pBoom, nullptr);
    CCObject Objects[2];
    std::memset(Objects, 0, sizeof Objects);
    const float Left[2] = {30.0f, -30.0f}, Spawn[2] = {0.0f, -2.0f};
    CCObject* Pointers[2];
    for (int i = 0; i < 2; ++i)
    {
        Objects[i].mOrigin[0] = mCentre[0] + 100.0f;
        Objects[i].mOrigin[1] = mCentre[1] + Left[i];
        Objects[i].mOrigin[2] = mCentre[2] - 10.0f;
        for (int a = 0; a < 3; ++a)
            Objects[i].mAxes[a][a] = 1.0f;
        std::memset(Objects[i].mColor, 255, sizeof Objects[i].mColor);
        Objects[i].mfSpawnTime = Spawn[i];
        Objects[i].mpClientEffect = pBoom;
        Pointers[i] = &Objects[i];
    }
    SLightStyleValue Styles[256] = {};
    for (SLightStyleValue& Style : Styles)
        Style.mColor[0] = Style.mColor[1] = Style.mColor[2] = 1.0f;
    SViewDef View = fRoomView(mCentre, 0.0f, 0.0f);
    View.mfTime = 0.5f;
    View.mpLightStyles = Styles;
    View.mnNumObjects = 2;
    View.mppObjects = Pointers;
    const struct
    {
        int x, y;
        uint32_t mnColor;
    } kPoints[] = {{224, 272, kFrames[0]}, {224, 176, kFrames[2]}, {416, 272, kFrames[2]},
                   {416, 176, kFrames[0]}, {320, 240, WALL},       {224, 224, WALL}};
    mfHost().mfSetTime(0.5f);
    ASSERT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    fCallSlot<void>(mpRenderer, 19, &View);
    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof Desc);
    Desc.dwSize = sizeof Desc;
    ASSERT_EQ(mpRenderer->mBackSurface7->Lock(nullptr, &Desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    uint32_t Got[6];
    for (size_t i = 0; i < 6; ++i)
        Got[i] = fTargetPixel(Desc, kPoints[i].x, kPoints[i].y);
    mpRenderer->mBackSurface7->Unlock(nullptr);
    fCallSlot<void>(mpRenderer, 16);
    mfHost().mfSetTime(0.0f);
    for (size_t i = 0; i < 6; ++i)
        for (int nShift : {16, 8, 0})
        {
            const int nGot = (Got[i] >> nShift) & 0xFF, nWant = (kPoints[i].mnColor >> nShift) & 0xFF;
            EXPECT_LE(std::abs(nGot - nWant), TOLERANCE)
                << "point (" << kPoints[i].x << ", " << kPoints[i].y << ") pixel " << std::hex << Got[i];
        }
}
