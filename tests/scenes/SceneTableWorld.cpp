// The world-side scenes: lightmaps of several effectors, cloud layers over
// the sky box, portals and mirrors, fog, light styles, dynamic lights, the
// detail pass and two-unit multitexture. Window and camera as in
// SceneTable.cpp: a point at distance d ahead, l to the left and u up lands
// on the pixel (80 - 80 l / d, 60 - 80 u / d).
#include <cstdio>
#include <cstring>

#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneKit.h"
#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
// Two lightmap blocks: surfaces 1, 3 and 5 (ceiling, +x and +y walls) take
// their rectangles from block 1, the others from block 0, so the room's one
// effector name gives two effectors, one per lightmap. Each surface's
// rectangle has its own tint; a pass that leaves the last lightmap bound
// shows one block's tint on the other block's surfaces.
constexpr uint32_t SLATE = fRgb(180, 200, 220);
constexpr uint32_t kTwoBlockTints[6] = {fRgb(255, 128, 64), fRgb(64, 128, 255), fRgb(255, 255, 64),
                                        fRgb(64, 255, 128), fRgb(255, 64, 255), fRgb(128, 64, 255)};

SWorldPackDesc fTwoBlockRoom(const char* const (&Names)[6])
{
    SWorldPackDesc Pack = fBoxRoom(Names, kTwoBlockTints);
    Pack.mLighting.resize(size_t(2) * WORLD_LIGHTMAP_BYTES, 0);
    for (int k = 1; k < 6; k += 2)
    {
        SWorldFileSurface& Surface = Pack.mSurfaces[size_t(k)];
        Surface.mnLightmap = 1;
        for (int y = 0; y < Surface.mnLightmapHeight; ++y)
        {
            const size_t nRow = (size_t(Surface.mnLightmapY + y) * WORLD_LIGHTMAP_SIZE + size_t(Surface.mnLightmapX)) * 3;
            const size_t nBytes = size_t(Surface.mnLightmapWidth) * 3;
            uint8_t* pBlock0 = &Pack.mLighting[nRow];
            std::memcpy(pBlock0 + WORLD_LIGHTMAP_BYTES, pBlock0, nBytes);
            std::memset(pBlock0, 0, nBytes);
        }
    }
    return Pack;
}

SScene fLightmapsOfTwoEffectors()
{
    SScene Scene;
    Scene.mszName = "LightmapsOfTwoEffectors";
    Scene.mszWorld = "twoblocks.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/lit", fLitBody("scenes/slate"));
        Data.mfFlatTexture("scenes/slate", 0xFF000000u | SLATE);
        const char* const Names[6] = {"scenes/lit", "scenes/lit", "scenes/lit", "scenes/lit", "scenes/lit", "scenes/lit"};
        Data.mfWorld("twoblocks.zlv", fTwoBlockRoom(Names));
    };
    auto Lit = [](int k) { return fModulate(SLATE, kTwoBlockTints[k]); };
    // Facing +x: the +x wall (block 1) ahead, floor (0) below, ceiling (1)
    // above, the -y wall (0) on the right, +y (1) on the left. Facing -x:
    // the -x wall (0) ahead, +y (1) on the right.
    SSceneShot East;
    East.mszName = "facing +x";
    std::memcpy(East.mEye, ROOM_CENTRE, sizeof(East.mEye));
    East.mPoints = {{80, 60, Lit(3), "the +x wall, block 1"},   {80, 112, Lit(0), "the floor, block 0"},
                    {80, 8, Lit(1), "the ceiling, block 1"},     {150, 60, Lit(4), "the -y wall, block 0"},
                    {10, 60, Lit(5), "the +y wall, block 1"}};
    SSceneShot West = East;
    West.mszName = "facing -x";
    West.mAngles[1] = 180;
    West.mPoints = {{80, 60, Lit(2), "the -x wall, block 0"}, {150, 60, Lit(5), "the +y wall, block 1"},
                    {80, 112, Lit(0), "the floor, block 0"}};
    Scene.mShots = {East, West};
    return Scene;
}

// The sky room: every surface a sky surface of "scenes/sky", whose body
// gives the box textures and the cloud layers.
constexpr uint32_t BOX_SIDE = fRgb(40, 200, 120);
// The grey SkyBox gives the box colour and the zone colours of cloud layer 0.
constexpr uint32_t SKY_BOX_COLOR = fRgb(252, 252, 252);

void fWriteCloudRoom(CSceneData& Data, const std::string& SkyBody)
{
    Data.mfEffector("scenes/sky", SkyBody);
    Data.mfEffector("scenes/marker", fEfSection("Params", {"Cull = None"}) + fEfSection("Layer", {"Map = scenes/white"}));
    for (const char* szSide : {"rt", "bk", "lf", "ft", "up", "dn"})
        Data.mfFlatTexture(std::string("scenes/box_") + szSide, 0xFF000000u | BOX_SIDE);
    const char* const Names[6] = {"scenes/sky", "scenes/sky", "scenes/sky", "scenes/sky", "scenes/sky", "scenes/sky"};
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    Data.mfWorld("clouds.zlv", fBoxRoom(Names, Tints, 0x4));
}

// Three cloud layers, each nearer the eye than the one before, each with
// its own blend: an opaque layer, a blue one at alpha 128 blended by its
// alpha, and a dim green one added. SkyBox sets the smooth-layers mask to
// layer 0 alone, with every zone colour 252 / 255 grey: layer 0 is drawn in
// that grey, the others in white, so a pixel of the clouds is ((blue, a)
// over grey layer 0) + green. (Layers at one height would fight over depth:
// layer 0's zone fans and the others' single quad are different triangles.)
constexpr uint32_t CLOUD0 = fRgb(200, 60, 40);
constexpr uint32_t CLOUD1 = fRgb(0, 0, 255);
constexpr int CLOUD1_ALPHA = 128;
constexpr uint32_t CLOUD2 = fRgb(0, 40, 0);

SScene fCloudLayers()
{
    SScene Scene;
    Scene.mszName = "CloudLayers";
    Scene.mszWorld = "clouds.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        fWriteCloudRoom(Data, fEfSection("Params", {"SkyBox = scenes/box"}) +
                                  fEfSection("Layer", {"Map = scenes/cloud0", "CloudsDepth = 3000"}) +
                                  fEfSection("Layer", {"Map = scenes/cloud1", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)",
                                                       "CloudsDepth = 2000"}) +
                                  fEfSection("Layer", {"Map = scenes/cloud2", "Blend (ONE ONE)", "CloudsDepth = 1000"}));
        Data.mfFlatTexture("scenes/cloud0", 0xFF000000u | CLOUD0);
        Data.mfFlatTexture("scenes/cloud1", uint32_t(CLOUD1_ALPHA) << 24 | CLOUD1);
        Data.mfFlatTexture("scenes/cloud2", 0xFF000000u | CLOUD2);
    };
    const uint32_t nClouds =
        fAddSat(fMix(CLOUD1, fModulate(CLOUD0, SKY_BOX_COLOR), CLOUD1_ALPHA / 255.0f), CLOUD2);
    // Looking up, the clouds fill the view (the box's up side is not drawn
    // under cloud layers). Looking along +x, rows above 45 meet every layer
    // before the box; row 100 sees the box's +x side below the horizon.
    Scene.mShots = {fLook("up", -90, 0, {{80, 60, nClouds, "the clouds above"}, {30, 20, nClouds, "up left"},
                                         {140, 100, nClouds, "down right"}}),
                    fLook("+x", 0, 0, {{80, 5, nClouds, "the clouds ahead"},
                                       {80, 100, fModulate(BOX_SIDE, SKY_BOX_COLOR), "the box below the horizon"}})};
    return Scene;
}

// Walls of one colour each: the white texture under a fixed rgbGen, no
// lightmap (the effectors come from scripts with layers).
std::string fFlatBody(uint32_t nColor)
{
    char szGen[64];
    std::snprintf(szGen, sizeof(szGen), "rgbGen 'Fixed' (%g %g %g)", ((nColor >> 16) & 0xFF) / 255.0,
                  ((nColor >> 8) & 0xFF) / 255.0, (nColor & 0xFF) / 255.0);
    return fEfSection("Layer", {"Map = scenes/white", szGen});
}

// The mirror room: the +x wall a mirror under a white tint at alpha 64,
// drawn by the portal routine with the layer's own blend; every other
// surface its own colour, back faces culled (in the view behind the mirror
// too, whose winding is mirrored).
constexpr uint32_t kMirrorRoom[6] = {fRgb(120, 120, 120), fRgb(230, 210, 40), fRgb(220, 40, 40),
                                     0, fRgb(40, 80, 230), fRgb(40, 200, 60)};
constexpr int MIRROR_TINT_ALPHA = 64;

void fWriteMirrorRoom(CSceneData& Data)
{
    const char* const Names[6] = {"scenes/floor", "scenes/ceiling", "scenes/wall_-x", "scenes/mirror",
                                  "scenes/wall_-y", "scenes/wall_+y"};
    for (int k = 0; k < 6; ++k)
        if (k != 3)
            Data.mfEffector(Names[k], fFlatBody(kMirrorRoom[k]));
    Data.mfEffector("scenes/mirror", fEfSection("Params", {"Sort = Portal"}) +
                                         fEfSection("Layer", {"Map = scenes/tint", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)"}));
    Data.mfFlatTexture("scenes/tint", uint32_t(MIRROR_TINT_ALPHA) << 24 | WHITE);
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    Data.mfWorld("mirror.zlv", fBoxRoom(Names, Tints));
}

SScene fMirror()
{
    SScene Scene;
    Scene.mszName = "Mirror";
    Scene.mszWorld = "mirror.zlv";
    Scene.mfWrite = fWriteMirrorRoom;
    auto Seen = [](int k) { return fMix(WHITE, kMirrorRoom[k], MIRROR_TINT_ALPHA / 255.0f); };
    // From the centre facing the mirror 256 ahead (pixels 20 .. 140, rows
    // 20 .. 100): the room behind the eye appears as if 256 beyond the
    // mirror, left still left: the -x wall 768 away in the middle, the +y
    // wall on the left, -y on the right, the floor below, the ceiling above.
    SSceneShot Shot;
    Shot.mszName = "facing the mirror";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mPoints = {{80, 60, Seen(2), "the -x wall behind the eye, in the mirror"},
                    {30, 60, Seen(5), "the +y wall, on the left in the mirror"},
                    {130, 60, Seen(4), "the -y wall, on the right in the mirror"},
                    {80, 95, Seen(0), "the floor, below in the mirror"},
                    {80, 25, Seen(1), "the ceiling, above in the mirror"},
                    {10, 60, kMirrorRoom[5], "the +y wall itself, left of the mirror"},
                    {80, 114, kMirrorRoom[0], "the floor itself, below the mirror"}};
    Shot.mnFrames = 2;
    Scene.mShots = {Shot};
    return Scene;
}
}  // namespace

std::vector<SScene> fWorldScenes() { return {fLightmapsOfTwoEffectors(), fCloudLayers(), fMirror()}; }
