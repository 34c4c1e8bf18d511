// A frame of a one-room level against Wine's real Direct3D 7, its render
// target read back after slot 19 and before the presentation: the wall
// ahead, the floor below and the ceiling above show their flat colours.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RenderDll/Common/RenderView.h"
#include "host/DriverLoader.h"
#include "tests/wine/CorvaneWineFixture.h"
#include "tools/images/TgaWriter.h"
#include "tests/corvane/CorvaneOneRoom.h"

namespace
{
// Channels of the read-back may differ from the texture's by the target's
// precision (5 or 6 bits a channel at 16 bits) and the filtering.
constexpr int TOLERANCE = 10;

struct SFlatSurface
{
    const char* mszEffector;
    const char* mszTexture;
    uint32_t mnColor;  // 0xRRGGBB
};

const SFlatSurface kSurfaces[] = {
    {"textures/level/floor", "flat/green", 0x00C000},
    {"textures/level/ceiling", "flat/blue", 0x0000C0},
    {"textures/level/wall", "flat/red", 0xC00000},
};

class CCorvaneFrameTest : public CCorvaneWineDriverTest
{
protected:
    void SetUp() override
    {
        CCorvaneWineDriverTest::SetUp();
        CEffectorScript Script;
        // Without culling: the level's floor quads face away from the eye
        // under the default cull mode on Wine (the other surfaces do not).
        for (const SFlatSurface& Surface : kSurfaces)
        {
            Script.mfEffector(Surface.mszEffector, fEfSection("Params", {"Cull = None"}) +
                                                       fEfSection("Layer", {std::string("Map = ") + Surface.mszTexture}));
            STgaWriteSpec Tga;
            Tga.mnWidth = Tga.mnHeight = 8;
            Tga.mPixels.assign(64, 0xFF000000u | Surface.mnColor);
            mFolder.mfWrite(std::string("textures/") + Surface.mszTexture + ".tga", fWriteTga(Tga));
        }
        mFolder.mfWrite("effectors/room.zes", fBytesOf(Script.mfEnd().mfText()));
        ASSERT_TRUE(fWriteOneRoomLevel(mFolder, mCentre));

        mfVars().mfSet("vid_colordepth", "32");
        mfOpenRenderer("Corvane frame");
        if (HasFatalFailure())
            return;
        ASSERT_NE(fCallSlot<CModel*>(mpRenderer, 20, "room.zlv", 1), nullptr);
    }

    // The back buffer's pixel (x, y from the top) as 0xRRGGBB.
    uint32_t mfTargetPixel(const DDSURFACEDESC2& Desc, int x, int y) const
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

    float mCentre[3] = {};
};
}  // namespace

TEST_F(CCorvaneFrameTest, WallFloorAndCeilingShowTheirColoursInTheRenderTarget)
{
    SViewDef View;
    std::memset(&View, 0, sizeof View);
    View.mnWidth = 640;
    View.mnHeight = 480;
    View.mfFovX = 90.0f;
    View.mfFovY = 73.74f;
    std::memcpy(View.mOrigin, mCentre, sizeof mCentre);
    ASSERT_EQ(fCallSlot<int>(mpRenderer, 15, 0, 0.0f), 1);
    fCallSlot<void>(mpRenderer, 19, &View);

    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof Desc);
    Desc.dwSize = sizeof Desc;
    ASSERT_EQ(mpRenderer->mBackSurface7->Lock(nullptr, &Desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    const struct
    {
        int x, y;
        uint32_t mnColor;
    } Points[] = {{320, 240, 0xC00000}, {320, 470, 0x00C000}, {320, 10, 0x0000C0}};
    std::vector<uint32_t> Got;
    for (const auto& Point : Points)
        Got.push_back(mfTargetPixel(Desc, Point.x, Point.y));
    mpRenderer->mBackSurface7->Unlock(nullptr);
    fCallSlot<void>(mpRenderer, 16);

    for (size_t i = 0; i < Got.size(); ++i)
        for (int nShift : {16, 8, 0})
        {
            const int nGot = (Got[i] >> nShift) & 0xFF, nWant = (Points[i].mnColor >> nShift) & 0xFF;
            EXPECT_LE(std::abs(nGot - nWant), TOLERANCE)
                << "point " << i << " channel shift " << nShift << ": " << nGot << " for " << nWant << " pixel "
                << std::hex << Got[i];
        }
}
