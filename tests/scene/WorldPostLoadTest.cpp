// What the loader and the post-load make of a world's lighting and surfaces:
// lightmap texels, full-bright and vertex-light settings, texture-coordinate
// scaling, the sky, fog volumes, brush sound environments and the smoothed
// normals of deformed polygons.
#include <algorithm>
#include <cmath>
#include <memory>

#include <cstring>

#include "Core/ResFile.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/World/ModelBspLighting.h"
#include "tests/scene/WorldLoadTestFixture.h"

namespace
{
// Tests edit mpRoom or the entries made from it, then load the result. The room is the starting
// point for every pack here, and the scripts below give its surfaces their special cases.
class CWorldPostLoadTest : public CWorldLoadTest
{
protected:
    void SetUp() override
    {
        CWorldLoadTest::SetUp();
        // These settings are globals that outlive a test, so they are saved here and put back in
        // TearDown, also when an assertion ends the test early. The indices must match in both
        // places.
        mSaved[0] = r_MapOverbrightBits.mnValue;
        mSaved[1] = r_VertexLight.mnValue;
        mSaved[2] = r_LightMap.mnValue;
        mSaved[3] = r_FullBright.mnValue;
        mpRoom.reset(new SBoxRoomDesc);
        mpRoom->mFogEffector = "fog/mist";
    }
    void TearDown() override
    {
        r_MapOverbrightBits.mnValue = mSaved[0];
        r_VertexLight.mnValue = mSaved[1];
        r_LightMap.mnValue = mSaved[2];
        r_FullBright.mnValue = mSaved[3];
        mpRoom.reset();
        CWorldLoadTest::TearDown();
    }

    // Replaces the base set instead of adding to it, which is why fog/mist appears again. The room
    // effectors differ in one respect each: wave deforms, bump has a sound environment, sky has a
    // sky box and plain has none of these.
    void mfWriteScripts(CEffectorScript& Script) override
    {
        Script.mfEffector("fog/mist", fEfSection("Params", {"FogParms { Color (0.5 0.25 1) Density (4) Axis (1) }"}));
        Script.mfEffector("fog/flat", fEfSection("Params", {"FogParms { Color (1 1 1) Density (0.5) Axis (0) }"}));
        Script.mfEffector("textures/room/wave",
                          fEfSection("Params", {"DeformVertexes 'Wave' { Div (4) DeformGen { Type = Sin Amp (3) } }"}));
        Script.mfEffector("textures/room/plain", fEfSection("Params", {"Sort = Opaque"}));
        Script.mfEffector("textures/room/bump", fEfSection("Params", {"SndEnvironment = Cave"}));
        Script.mfEffector("textures/room/sky", fEfSection("Params", {"SkyBox = env/night"}));
    }

    // The room's entries, changed in place by the test, then loaded.
    CModelBsp* mfLoadEntries(const std::vector<SWorldPackEntry>& Entries)
    {
        // Every load here uses the name room.zlv, so the previous world is released before its
        // pack is replaced. Pointers into a world from an earlier call are dead after this.
        CModel::mfClearAll();
        mfWriteEntries("room.zlv", Entries);
        return mfLoad("room.zlv");
    }
    // Builds new entries from mpRoom on each call: changes to the room must come before it, and
    // bytes poked into an earlier list are not carried over.
    std::vector<SWorldPackEntry> mfEntries() { return fWorldPackEntries(fWorldBoxRoom(*mpRoom)); }

    int mSaved[4] = {};
    std::unique_ptr<SBoxRoomDesc> mpRoom;
};

// One stored RGB texel, the settings it is loaded under and the RGBA bytes expected. The shift is
// mnMapBits - mnOverbright, to the left when positive.
struct STexelCase
{
    uint8_t mStored[3];
    int mnMapBits;
    int mnOverbright;
    int mbSwap;
    uint8_t mExpected[4];
};

TEST_F(CWorldPostLoadTest, LightmapTexelsAreShiftedAndScaled)
{
    mfStartEffectors();
    // The second case overflows: 200, 100, 50 shifted by 1 is 400, 200, 100, so the texel is
    // scaled to a largest value of 255. That gives 255, 100 * 255 / 200 = 127 and 50 * 255 / 200 =
    // 63, which keeps the hue where clamping each channel would not.
    const STexelCase kCases[] = {
        {{64, 32, 16}, 2, 1, 0, {128, 64, 32, 255}},
        {{200, 100, 50}, 2, 1, 0, {255, 127, 63, 255}},
        {{10, 20, 30}, 0, 0, 0, {10, 20, 30, 255}},
        {{64, 32, 16}, 2, 1, 1, {32, 64, 128, 255}},
        {{64, 32, 16}, 0, 1, 0, {32, 16, 8, 255}},  // fewer map bits than in use: shifted right
    };
    for (const STexelCase& Case : kCases)
    {
        // Packs three fields into one number to tell the cases apart: the fourth reads 64 + 2000 +
        // 100000 = 102064.
        SCOPED_TRACE(Case.mStored[0] + Case.mnMapBits * 1000 + Case.mbSwap * 100000);
        r_MapOverbrightBits.mnValue = Case.mnMapBits;
        mpRenderer->mnOverbright = Case.mnOverbright;
        gSwapRB = Case.mbSwap;
        std::vector<SWorldPackEntry> Entries = mfEntries();
        // A reference into Entries, so the bytes written below go straight into the pack that is
        // loaded. They cover the first texel of the first page.
        TPackBytes& Lighting = fEntryBytes(Entries, "SLighting");
        for (int i = 0; i < 3; ++i)
            Lighting[i] = Case.mStored[i];
        CModelBsp* pWorld = mfLoadEntries(Entries);
        ASSERT_NE(pWorld, nullptr);
        ASSERT_NE(pWorld->mpLightmaps, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pWorld->mpLightmaps[i], Case.mExpected[i]) << i;
    }
    // The swap flag is not among the settings that TearDown restores, so it is reset here.
    gSwapRB = 0;
    mpRenderer->mnOverbright = 0;
}

// The stored texel (r, g, b) shifted left by nShift (right when negative),
// rescaled by 255 over the largest when one passes 255, as RGBA.
void fExpectedTexel(const uint8_t* pStored, int nShift, bool bSwap, uint8_t* pOut)
{
    int Rgb[3];
    int nLargest = 0;
    for (int c = 0; c < 3; ++c)
    {
        // Kept in int so that overflow past 255 stays visible: 255 shifted left by 9 is 130560.
        Rgb[c] = nShift >= 0 ? pStored[c] << nShift : pStored[c] >> -nShift;
        nLargest = Rgb[c] > nLargest ? Rgb[c] : nLargest;
    }
    const int nStoredLargest = std::max({pStored[0], pStored[1], pStored[2]});
    // Scaling starts from the stored bytes, since the common shift cancels out of the ratio. The
    // division cannot be by zero: a shifted value above 255 needs a stored value above 0.
    for (int c = 0; c < 3; ++c)
        pOut[c] = static_cast<uint8_t>(nLargest > 255 ? pStored[c] * 255 / nStoredLargest : Rgb[c]);
    // Swapped last, after scaling, so the order of the channels has no effect on their values.
    if (bSwap)
        std::swap(pOut[0], pOut[2]);
    pOut[3] = 255;
}

struct SPagesCase
{
    int mnMapBits;
    int mnOverbright;
    int mbSwap;
    bool mbPacked;
    int mnTrailing;  // stored bytes past the last whole page
};

// Every texel of every page, the first pages too (their RGBA bytes cover
// their own stored bytes when the block is the entry's), from a pack with
// stored or packed entries.
TEST_F(CWorldPostLoadTest, EveryTexelOfEveryLightmapPageIsConverted)
{
    mfStartEffectors();
    constexpr int kPages = 4;
    // The shifts are 2, 1, 1, 0, -2, 9 and 2, so left, right and no shift all occur. The last case
    // stores 49151 trailing bytes, one short of the 128 * 128 * 3 of a page: they count in
    // mnLightingLength but must not make a fifth page.
    const SPagesCase kCases[] = {
        {2, 0, 0, true, 0}, {2, 1, 1, false, 0}, {1, 0, 0, true, 1000}, {0, 0, 1, false, 0},
        {0, 2, 0, true, 0}, {9, 0, 1, false, 0}, {2, 0, 0, false, 49151},
    };
    for (const SPagesCase& Case : kCases)
    {
        SCOPED_TRACE(testing::Message() << "bits " << Case.mnMapBits << " overbright " << Case.mnOverbright
                                        << " swap " << Case.mbSwap << " packed " << Case.mbPacked << " trailing "
                                        << Case.mnTrailing);
        SWorldPackDesc Desc = fWorldBoxRoom(*mpRoom);
        Desc.mLighting.resize(size_t(kPages) * WORLD_LIGHTMAP_BYTES + Case.mnTrailing);
        for (size_t i = 0; i < Desc.mLighting.size(); ++i)
        {
            // Bytes unlike on every page; runs of dark texels between bright ones.
            const size_t nValue = i * 37 + (i / WORLD_LIGHTMAP_BYTES) * 101;
            // Runs of 300 bytes are 100 texels. The mask keeps dark bytes at 63 or less, and 63
            // shifted by 2 is 252, so with that shift they stay unscaled between neighbours that
            // may overflow.
            Desc.mLighting[i] = static_cast<uint8_t>((i / 300) % 3 == 0 ? nValue & 0x3F : nValue);
        }
        r_MapOverbrightBits.mnValue = Case.mnMapBits;
        mpRenderer->mnOverbright = Case.mnOverbright;
        gSwapRB = Case.mbSwap;
        CModel::mfClearAll();
        mfWriteWorld("pages.zlv", Desc, Case.mbPacked);
        CModelBsp* pWorld = mfLoad("pages.zlv");
        ASSERT_NE(pWorld, nullptr);
        ASSERT_EQ(pWorld->mnNumLightmaps, kPages);
        EXPECT_EQ(pWorld->mnLightingLength, static_cast<int>(Desc.mLighting.size()));
        ASSERT_NE(pWorld->mpLightmaps, nullptr);
        int nWrong = 0;
        for (int t = 0; t < kPages * 128 * 128; ++t)
        {
            uint8_t Expected[4];
            fExpectedTexel(&Desc.mLighting[size_t(t) * 3], Case.mnMapBits - Case.mnOverbright, Case.mbSwap != 0,
                           Expected);
            // The counter moves for wrong texels alone, as the comparison is evaluated first. Four
            // are reported one by one and the rest just counted, so a failure does not print up to
            // 65536 messages.
            if (std::memcmp(pWorld->mpLightmaps + size_t(t) * 4, Expected, 4) != 0 && nWrong++ < 4)
                ADD_FAILURE() << "texel " << t << " of page " << t / (128 * 128);
        }
        EXPECT_EQ(nWrong, 0);
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    }
    gSwapRB = 0;
    mpRenderer->mnOverbright = 0;
}

// While another handle holds the world's pack, its lighting bytes stay the
// pack's: the lightmaps are converted into a block of their own.
TEST_F(CWorldPostLoadTest, LightingOfAPackHeldElsewhereStaysAsStored)
{
    mfStartEffectors();
    constexpr int kPages = 4;
    SWorldPackDesc Desc = fWorldBoxRoom(*mpRoom);
    Desc.mLighting.resize(size_t(kPages) * WORLD_LIGHTMAP_BYTES);
    for (size_t i = 0; i < Desc.mLighting.size(); ++i)
        Desc.mLighting[i] = static_cast<uint8_t>(i * 37 + (i / WORLD_LIGHTMAP_BYTES) * 101);
    r_MapOverbrightBits.mnValue = 2;
    mfWriteWorld("held.zlv", Desc, true);
    char szPath[1024] = {};
    // Resolves the name under the host's worlds path, so that this handle and the loader open the
    // same file.
    gHost.mPaths->mfBuildPath("held.zlv", gHost.mWorldsPath, szPath);
    CResFile Held(szPath);
    ASSERT_EQ(Held.Open(RES_MODE_READ), 1);
    // Read before the world is loaded, so the unpacked bytes already belong to this handle when
    // the loader asks for the lighting.
    ASSERT_EQ(Held.mfFileRead("SLighting"), static_cast<int>(Desc.mLighting.size()));
    const uint8_t* pHeld = static_cast<const uint8_t*>(Held.mfFileGetBuf("SLighting"));

    CModelBsp* pWorld = mfLoad("held.zlv");
    ASSERT_NE(pWorld, nullptr);
    ASSERT_EQ(pWorld->mnNumLightmaps, kPages);
    // Checked before pHeld is read again: an unchanged address means that the handle still has the
    // buffer the pointer was taken from.
    ASSERT_EQ(Held.mfFileGetBuf("SLighting"), pHeld);
    // Converting in place would have changed these bytes, since the map bits call for a shift of
    // 2.
    EXPECT_EQ(TPackBytes(pHeld, pHeld + Desc.mLighting.size()), Desc.mLighting);
    int nWrong = 0;
    for (int t = 0; t < kPages * 128 * 128; ++t)
    {
        uint8_t Expected[4];
        fExpectedTexel(&Desc.mLighting[size_t(t) * 3], 2, false, Expected);
        nWrong += std::memcmp(pWorld->mpLightmaps + size_t(t) * 4, Expected, 4) != 0;
    }
    EXPECT_EQ(nWrong, 0);
    // Closed after the last use of pHeld, which points into the handle's buffer.
    Held.Close();
}

// False colour and vertex lighting over several pages: every texel of each.
TEST_F(CWorldPostLoadTest, FalseColourAndVertexLightCoverEveryPage)
{
    mfStartEffectors();
    constexpr int kPages = 4;
    SWorldPackDesc Desc = fWorldBoxRoom(*mpRoom);
    Desc.mLighting.assign(size_t(kPages) * WORLD_LIGHTMAP_BYTES, 255);
    // Written once and loaded in both modes, so any difference in the result comes from the
    // settings.
    mfWriteWorld("pages.zlv", Desc, true);
    // Luminance above 255: hue 1.0, sector 5 of (1.0, 0.5): (0.5, 0, 0.5).
    const uint8_t kHue[4] = {127, 0, 127, 255};
    // With vertex lighting the converted block is all zero, alpha included, although every stored
    // byte is 255.
    const uint8_t kZero[4] = {0, 0, 0, 0};
    struct SModeCase
    {
        int mnVertexLight;
        int mnLightMap;
        const uint8_t* mpExpected;
    };
    for (const SModeCase& Case : {SModeCase{0, 2, kHue}, SModeCase{1, 0, kZero}})
    {
        SCOPED_TRACE(Case.mnVertexLight);
        r_VertexLight.mnValue = Case.mnVertexLight;
        r_LightMap.mnValue = Case.mnLightMap;
        CModel::mfClearAll();
        CModelBsp* pWorld = mfLoad("pages.zlv");
        ASSERT_NE(pWorld, nullptr);
        ASSERT_EQ(pWorld->mnNumLightmaps, kPages);
        ASSERT_NE(pWorld->mpLightmaps, nullptr);
        int nWrong = 0;
        for (int t = 0; t < kPages * 128 * 128; ++t)
            if (std::memcmp(pWorld->mpLightmaps + size_t(t) * 4, Case.mpExpected, 4) != 0 && nWrong++ < 4)
                ADD_FAILURE() << "texel " << t << " of page " << t / (128 * 128);
        EXPECT_EQ(nWrong, 0);
    }
    // The console is not cleared between the modes, so the line logged by the false-colour load is
    // still there after the vertex-light one.
    EXPECT_TRUE(mfLogged("Brightest lightmap value: 255\n"));
}

TEST_F(CWorldPostLoadTest, VertexLightKeepsTheBlockAndFalseColourShowsTheHue)
{
    mfStartEffectors();
    std::vector<SWorldPackEntry> Entries = mfEntries();
    TPackBytes& Lighting = fEntryBytes(Entries, "SLighting");
    // One white texel supplies the highest possible brightness; the checks below look at this
    // texel alone.
    Lighting[0] = Lighting[1] = Lighting[2] = 255;
    r_VertexLight.mnValue = 1;
    CModelBsp* pWorld = mfLoadEntries(Entries);
    ASSERT_NE(pWorld, nullptr);
    ASSERT_NE(pWorld->mpLightmaps, nullptr);
    // A converted texel has alpha 255, so a zero here tells that the conversion was skipped.
    EXPECT_EQ(pWorld->mpLightmaps[3], 0);  // not converted
    EXPECT_EQ(mLight.mnPages, 1);          // uploaded all the same

    r_VertexLight.mnValue = 0;
    r_LightMap.mnValue = 2;
    // Cleared so that the brightness line checked at the end must come from the second load.
    mfConsole().mfClear();
    pWorld = mfLoadEntries(Entries);
    ASSERT_NE(pWorld, nullptr);
    // Luminance above 255: hue 1.0, sector 5 of (1.0, 0.5): (0.5, 0, 0.5).
    const uint8_t kHue[4] = {127, 0, 127, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pWorld->mpLightmaps[i], kHue[i]) << i;
    EXPECT_TRUE(mfLogged("Brightest lightmap value: 255\n"));
}

TEST_F(CWorldPostLoadTest, HsvSectorsAndOutOfRangeHue)
{
    struct SHsvCase
    {
        float mfHue;
        float mExpected[3];
    };
    // The expected colours follow from hue * 5, whose whole part is the sector and whose fraction
    // blends. Hue 0.1 gives 0.5, sector 0, hence green 0.5; a factor of 6 would give 0.6. Hue 1.1
    // gives 5.5, still sector 5, while 1.3 gives 6.5, which has no sector.
    const SHsvCase kCases[] = {
        {0.0f, {1.0f, 0.0f, 0.0f}}, {0.1f, {1.0f, 0.5f, 0.0f}}, {0.3f, {0.5f, 1.0f, 0.0f}},
        {0.5f, {0.0f, 1.0f, 0.5f}}, {0.7f, {0.0f, 0.5f, 1.0f}}, {0.9f, {0.5f, 0.0f, 1.0f}},
        {1.1f, {1.0f, 0.0f, 0.5f}}, {1.3f, {-1.0f, -1.0f, -1.0f}},
    };
    for (const SHsvCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mfHue);
        // Filled with a value no colour has, so the last case can show that an out-of-range hue
        // leaves the output untouched.
        float Rgb[3] = {-1.0f, -1.0f, -1.0f};
        HsvToRgb(Case.mfHue, 1.0f, 1.0f, Rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Rgb[i], Case.mExpected[i], 1e-5f) << i;
    }
}

TEST_F(CWorldPostLoadTest, FullBrightGivesEverySurfaceTheDefaultLightmap)
{
    mfStartEffectors();
    r_FullBright.mnValue = 1;
    CModelBsp* pWorld = mfLoadEntries(mfEntries());
    ASSERT_NE(pWorld, nullptr);
    for (int i = 0; i < pWorld->mnNumSurfaces; ++i)
    {
        // The room does have a lightmap page; the setting overrides it, and the effector must
        // carry the same index as its surface.
        EXPECT_EQ(pWorld->mSurfaces.mpData[i].mnLightmap, -2) << i;
        EXPECT_EQ(pWorld->mSurfaces.mpData[i].mpEffector->mnLightmapIndex, -2) << i;
    }
}

TEST_F(CWorldPostLoadTest, TextureCoordinatesAreScaledByTheFirstTexture)
{
    mfStartEffectors();
    // Width and height differ so that swapped divisors for S and T would be noticed.
    mpRenderer->mnTextureWidth = 256;
    mpRenderer->mnTextureHeight = 128;
    mpRoom->mWallEffector = "textures/room/plain";
    std::vector<SWorldPackEntry> Entries = mfEntries();
    // Surface records are 136 bytes long, so this is the word at offset 120 of record 1. Setting
    // it to 1 turns off the scaling for that surface.
    fPokeLong(fEntryBytes(Entries, "SSurfaces"), 136 * 1 + 120, 1);  // the ceiling keeps its texels
    // An unaltered copy of the room supplies the coordinates as stored; the word poked above is in
    // the surface records, not in the vertexes.
    const SWorldPackDesc Desc = fWorldBoxRoom(*mpRoom);
    CModelBsp* pWorld = mfLoadEntries(Entries);
    ASSERT_NE(pWorld, nullptr);
    struct SScaleCase
    {
        int mnSurface;
        float mfS, mfT;  // divisors
    };
    // Floor: its own 256 x 128 texture; ceiling: unscaled; a wall: an
    // effector without a texture stage, by 64.
    const SScaleCase kCases[] = {{0, 256.0f, 128.0f}, {1, 1.0f, 1.0f}, {2, 64.0f, 64.0f}};
    for (const SScaleCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mnSurface);
        const CREPoly& Poly = *static_cast<const CREPoly*>(pWorld->mSurfaces.mpData[Case.mnSurface].mpElement);
        const SWorldFileVertex& Stored = Desc.mVertexes[Desc.mSurfaces[Case.mnSurface].mnFirstVertex + 1];
        EXPECT_FLOAT_EQ(Poly.mpVerts[1].mST[0], Stored.mSt[0] / Case.mfS);
        EXPECT_FLOAT_EQ(Poly.mpVerts[1].mST[1], Stored.mSt[1] / Case.mfT);
        // Guards the check above: a stored 0 would match whatever the divisor was.
        EXPECT_NE(Stored.mSt[0], 0.0f);
    }
    // The patch's scripted effector has no texture stage either: every
    // tessellated vertex by 64.
    const CRECurve& Curve = *static_cast<const CRECurve*>(pWorld->mSurfaces.mpData[6].mpElement);
    const SWorldFileVertex& Corner = Desc.mVertexes[Desc.mSurfaces[6].mnFirstVertex];
    // The first point of the tessellated grid is the patch's first stored vertex, so its
    // coordinates can be compared without evaluating the curve.
    EXPECT_FLOAT_EQ(Curve.mpGrid[0].mST[0], Corner.mSt[0] / 64.0f);
}

TEST_F(CWorldPostLoadTest, SkyWithoutASkyBoxBecomesAnOrdinarySurface)
{
    mfStartEffectors();
    std::vector<SWorldPackEntry> Entries = mfEntries();
    // Texture-info records are 76 bytes long with their flags at offset 32, so this sets the sky
    // flag 0x4 in record 1.
    fPokeLong(fEntryBytes(Entries, "STexInfo"), 76 * 1 + 32, 0x4);  // the ceiling's texture info
    CModelBsp* pWorld = mfLoadEntries(Entries);
    ASSERT_NE(pWorld, nullptr);
    const SWorldSurface& Ceiling = pWorld->mSurfaces.mpData[1];
    // The effector has no sky box, so the load takes the sky flag away again and the ceiling is
    // drawn like any other surface.
    EXPECT_EQ(Ceiling.mpTexInfo->mnFlags & 0x4, 0);
    EXPECT_NE(Ceiling.mpEffector, nullptr);
    EXPECT_EQ(gEfManager.mpSkyEffector, nullptr);

    mpRoom->mCeilingEffector = "textures/room/sky";
    Entries = mfEntries();
    // Poked again because the entries were rebuilt from the room, which does not set the flag
    // itself.
    fPokeLong(fEntryBytes(Entries, "STexInfo"), 76 * 1 + 32, 0x4);
    pWorld = mfLoadEntries(Entries);
    ASSERT_NE(pWorld, nullptr);
    const SWorldSurface& Sky = pWorld->mSurfaces.mpData[1];
    ASSERT_NE(gEfManager.mpSkyEffector, nullptr);
    EXPECT_STREQ(gEfManager.mpSkyEffector->mszName, "textures/room/sky");
    EXPECT_EQ(Sky.mpTexInfo->mpEffector, gEfManager.mpSkyEffector);
    EXPECT_EQ(Sky.mpTexInfo->mnFlags & 0x4, 0x4);
    // A real sky surface has no effector of its own; the sky effector is reached through its
    // texture info and the effector manager.
    EXPECT_EQ(Sky.mpEffector, nullptr);
}

struct SFogCase
{
    const char* mszEffector;
    float mfDistScale;
    float mPlane[4];
    uint8_t mColor[4];
};

TEST_F(CWorldPostLoadTest, FogVolumesTakeTheirEffectorsFogBlock)
{
    mfStartEffectors();
    // Both scales equal 1 / (2 * density): 1 / 8 = 0.125 and 1 / 1 = 1. Colours are cut to bytes,
    // so 0.5 gives 127 and 0.25 gives 63. Axis 1 yields a downward plane at the volume's top, z =
    // 64; axis 0 leaves the plane all zero.
    const SFogCase kCases[] = {
        {"fog/mist", 0.125f, {0, 0, -1, -64}, {127, 63, 255, 255}},
        {"fog/flat", 1.0f, {0, 0, 0, 0}, {255, 255, 255, 255}},
    };
    for (const SFogCase& Case : kCases)
    {
        SCOPED_TRACE(Case.mszEffector);
        mpRoom->mFogEffector = Case.mszEffector;
        CModelBsp* pWorld = mfLoadEntries(mfEntries());
        ASSERT_NE(pWorld, nullptr);
        ASSERT_EQ(pWorld->mnNumFogs, 2);
        // Entry 0 is the one for no fog; the room's volume is entry 1.
        const SWorldFog& Fog = pWorld->mFogs.mpData[1];
        EXPECT_FLOAT_EQ(Fog.mMins[0], -256.0f);
        EXPECT_FLOAT_EQ(Fog.mMaxs[1], 192.0f);
        EXPECT_FLOAT_EQ(Fog.mMaxs[2], 64.0f);
        EXPECT_FLOAT_EQ(Fog.mfDistScale, Case.mfDistScale);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(Fog.mPlaneNormal[i], Case.mPlane[i]) << i;
        EXPECT_FLOAT_EQ(Fog.mfPlaneDist, Case.mPlane[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Fog.mColor[i], Case.mColor[i]) << i;
    }
}

TEST_F(CWorldPostLoadTest, SoundEnvironmentProbeRemovesOnlyAnUnusedEffector)
{
    mfStartEffectors();
    mpRoom->mbPatch = false;  // the bump texture info is then used by no surface
    mpRoom->mCeilingEffector = "textures/room/plain";
    std::vector<SWorldPackEntry> Entries = mfEntries();
    TPackBytes& Sides = fEntryBytes(Entries, "SBrushSides");
    TPackBytes& Brushes = fEntryBytes(Entries, "SBrushes");
    // Side records are 8 bytes long with the texture-info index at offset 4.
    fPokeLong(Sides, 8 * 0 + 4, 4);  // brush 0's first side: "textures/room/bump"
    // Brush records are 12 bytes long with their contents at offset 8. Bit 0x40000 asks for the
    // sound-environment probe; brush 1 is left without it for comparison.
    fPokeLong(Brushes, 12 * 0 + 8, 0x40000 | 1);
    // Brush 6's first side names the ceiling's effector through a texture
    // info of its own; the ceiling has no lightmap, so the probe finds the
    // very effector the ceiling draws with.
    TPackBytes& TexInfos = fEntryBytes(Entries, "STexInfo");
    // Grows the entry from five records to six; the new one, index 5, is zero apart from the name
    // copied to offset 40 below.
    TexInfos.resize(76 * 6, 0);
    const char kCeiling[] = "textures/room/plain";
    // sizeof counts the closing zero, so the name is terminated within the record.
    std::memcpy(&TexInfos[76 * 5 + 40], kCeiling, sizeof(kCeiling));
    fPokeLong(fEntryBytes(Entries, "SSurfaces"), 136 * 1 + 44, -1);
    // With six sides to a brush, brush 6 starts at side 6 * 6 = 36.
    fPokeLong(Sides, 8 * 36 + 4, 5);
    fPokeLong(Brushes, 12 * 6 + 8, 0x40000);
    CModelBsp* pWorld = mfLoadEntries(Entries);
    ASSERT_NE(pWorld, nullptr);
    // The value that the Cave setting in the bump script comes out as.
    EXPECT_EQ(pWorld->mBrushes.mpData[0].mnSoundEnv, 8);
    EXPECT_EQ(pWorld->mBrushes.mpData[1].mnSoundEnv, 0);  // no flag
    // This brush was probed as well, but the plain effector names no environment, so the result
    // stays 0.
    EXPECT_EQ(pWorld->mBrushes.mpData[6].mnSoundEnv, 0);
    bool bBumpLeft = false;
    bool bCeilingLeft = false;
    for (int i = 0; i < gNumEffectors; ++i)
    {
        const SEffector* pEffector = gEffectors.mpData[i];
        // Slots of the effector table can be null, hence the test before the name is read.
        bBumpLeft |= pEffector && !std::strcmp(pEffector->mszName, "textures/room/bump");
        // Compared by address, not by name: the ceiling's pointer must still be one of the
        // registered effectors.
        bCeilingLeft |= pEffector && pEffector == pWorld->mSurfaces.mpData[1].mpEffector;
    }
    EXPECT_FALSE(bBumpLeft);
    EXPECT_TRUE(bCeilingLeft);  // still the ceiling's
}

TEST_F(CWorldPostLoadTest, DeformedPolygonsShareSmoothedNormalsAtTheirCorners)
{
    mfStartEffectors();
    mpRoom->mFloorEffector = "textures/room/wave";
    mpRoom->mWallEffector = "textures/room/wave";
    const SWorldPackDesc Desc = fWorldBoxRoom(*mpRoom);
    CModelBsp* pWorld = mfLoadEntries(fWorldPackEntries(Desc));
    ASSERT_NE(pWorld, nullptr);
    // The cast to a polygon holds for surfaces 0 to 5; surface 6 is the patch and must not be
    // passed.
    auto fVertex = [&](int nSurface, int nVertex) -> const SWorldVertex& {
        return static_cast<const CREPoly*>(pWorld->mSurfaces.mpData[nSurface].mpElement)->mpVerts[nVertex];
    };
    // The floor's first corner (-256, -192, 0) is shared with the -x and -y
    // walls: all three get the mean of their plane normals.
    const float fThird = 1.0f / std::sqrt(3.0f);
    for (int nSurface : {0, 2, 4})
    {
        for (int v = 0; v < 4; ++v)
        {
            const SWorldVertex& Vertex = fVertex(nSurface, v);
            // Vertex order differs between the surfaces, so the corner is found by position. Exact
            // comparison works because these coordinates are whole numbers that floats represent
            // exactly.
            if (Vertex.mXYZ[0] != -256.0f || Vertex.mXYZ[1] != -192.0f || Vertex.mXYZ[2] != 0.0f)
                continue;
            SCOPED_TRACE(nSurface);
            EXPECT_EQ(Vertex.mbSmoothed, 1);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(Vertex.mNormal[i], fThird, 1e-5f);
        }
    }
    // The ceiling's effector does not deform: its plane normal, unsmoothed.
    for (int v = 0; v < 4; ++v)
    {
        // The ceiling shares its corners with deforming walls, yet it must neither take their
        // smoothed normal nor be marked as smoothed.
        const SWorldVertex& Vertex = fVertex(1, v);
        EXPECT_EQ(Vertex.mbSmoothed, 0);
        EXPECT_FLOAT_EQ(Vertex.mNormal[2], -1.0f);
    }
}
}  // namespace
