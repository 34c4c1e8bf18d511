// The world-side scenes: lightmaps of several effectors, cloud layers over
// the sky box, portals and mirrors, fog, light styles, dynamic lights, the
// detail pass and two-unit multitexture. Window and camera as in
// SceneTable.cpp: a point at distance d ahead, l to the left and u up lands
// on the pixel (80 - 80 l / d, 60 - 80 u / d).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <memory>

#include "RenderDll/Common/World/ModelBrush.h"
#include "host/DriverLoader.h"
#include "tools/world/WorldBoxBsp.h"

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

SWorldPackDesc fTwoBlockRoom(const char* const (&Effectors)[6] = LIT_ROOM_NAMES,
                             const uint32_t (&Tints)[6] = kTwoBlockTints)
{
    SWorldPackDesc Pack = fBoxRoom(Effectors, Tints);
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

// The room's effector "scenes/lit": the slate texture under the lightmap.
void fWriteLitSlate(CSceneData& Data)
{
    Data.mfEffector("scenes/lit", fLitBody("scenes/slate"));
    Data.mfFlatTexture("scenes/slate", 0xFF000000u | SLATE);
}

SScene fLightmapsOfTwoEffectors()
{
    SScene Scene;
    Scene.mszName = "LightmapsOfTwoEffectors";
    Scene.mszWorld = "twoblocks.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        fWriteLitSlate(Data);
        Data.mfWorld("twoblocks.zlv", fTwoBlockRoom());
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

// The zone colours of a smooth cloud layer: the point colour at the tess
// point (straight above the eye), SkySmoothCornerColor0 on the square of
// SkySmoothZone0 around it, SkySmoothCornerColor1 on the square of
// SkySmoothZone1, SkyCornerColor at the layer's corners, each zone's fans
// shading from one to the next. Point and first square in one colour, second
// square and corners in another: within 1000 of the point the clouds show
// the first flat, beyond 2000 the second. At the clouds' height of 3000 the
// squares' half sizes are 26.7 and 53.3 pixels from the centre of a view
// looking up.
constexpr uint32_t SKY_INNER = fRgb(204, 51, 51);
constexpr uint32_t SKY_OUTER = fRgb(51, 51, 204);

SScene fSmoothCloudZones()
{
    SScene Scene;
    Scene.mszName = "SmoothCloudZones";
    Scene.mszWorld = "clouds.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        fWriteCloudRoom(Data, fEfSection("Params", {"SkyBox = scenes/box", "SkySmoothZone0 = 1000",
                                                    "SkySmoothZone1 = 2000"}) +
                                  fEfSection("Layer", {"Map = scenes/white", "CloudsDepth = 3000",
                                                       "SkyPointColor (0.8 0.2 0.2)",
                                                       "SkySmoothCornerColor0 (0.8 0.2 0.2)",
                                                       "SkySmoothCornerColor1 (0.2 0.2 0.8)",
                                                       "SkyCornerColor (0.2 0.2 0.8)"}));
    };
    Scene.mShots = {fLook("up", -90, 0,
                          {{80, 60, SKY_INNER, "the tess point"},
                           {70, 55, SKY_INNER, "within the first square"},
                           {92, 68, SKY_INNER, "within the first square, down right"},
                           {5, 10, SKY_OUTER, "beyond the second square, up left"},
                           {150, 110, SKY_OUTER, "beyond the second square, down right"}})};
    return Scene;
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
    fWriteMirrorRoomEffectors(Data, kMirrorRoom, MIRROR_TINT_ALPHA);
    Data.mfWorld("mirror.zlv", fMirrorRoom());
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

// A view's frame: eye, forward, left and up.
struct SSceneFrameAxes
{
    float mEye[3], mForward[3], mLeft[3], mUp[3];
};

// The room's colour at a pixel of a view with that frame.
uint32_t fRoomAt(const SSceneFrameAxes& V, int x, int y)
{
    const float l = (80.0f - float(x)) / 80.0f, u = (60.0f - float(y)) / 80.0f;
    float D[3];
    for (int i = 0; i < 3; ++i)
        D[i] = V.mForward[i] + l * V.mLeft[i] + u * V.mUp[i];
    return kMirrorRoom[fRoomSurfaceHit(V.mEye, D)];
}

// Two portals of one brush submodel ("*1": a 96 x 96 quad in the plane x =
// 0 of its own space, facing -x) placed by two host objects at (160, 0,
// 128) and (160, 100, 128): one plane, two objects, so two portals, each
// drawn with its object's matrix and each showing its own camera's view;
// the room otherwise the mirror room's colours. With the eye at the room's
// centre facing +x, portal A covers pixels 56 .. 104, portal B 6 .. 54,
// rows 36 .. 84.
//
// The view behind a portal: the eye's offset from the portal's point in the
// portal surface's axes (the plane normal n = -x, MakePerpendicular(n) =
// +y, and their cross product -z) carried onto the camera's axes (forward,
// the negated right vector, up, from its angles); for an eye 160 in front
// of the portal facing it, that is the eye 160 along the camera's forward
// axis looking back along it, its left the camera's left and its up the
// camera's down. The cameras are chosen to give upright views: A from
// (100, -100, 128) towards the -x, +y corner (camera at (-13.1, 13.1, 128),
// angles (0, -45, 180)): the -x wall left of the middle, the +y wall at and
// right of it, so a left axis turned round swaps them; B looking down from
// (0, 0, 200) with left +y and up +x (camera at (0, 100, 40), angles
// (-90, 0, 0)): the floor.
//
// Outside the portals the room of the main view shows, not the portals'
// views (drawn first, each inside its portal's screen rectangle), and no
// portal's clip plane is left on. Wine's Direct3D 7 gives no extents from
// ProcessVertices, so Corvane there measures every portal as the whole
// screen and those points are not checked on it.
constexpr float PORTAL_HALF = 48.0f;
const SSceneFrameAxes kPortalViewA = {
    {100, -100, 128}, {-0.70710678f, 0.70710678f, 0}, {-0.70710678f, -0.70710678f, 0}, {0, 0, 1}};
const SSceneFrameAxes kPortalViewB = {{0, 0, 200}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
const SSceneFrameAxes kMainView = {{0, 0, 128}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

SWorldPackDesc fPortalRoom()
{
    const char* const Names[6] = {"scenes/floor", "scenes/ceiling", "scenes/wall_-x", "scenes/wall_+x",
                                  "scenes/wall_-y", "scenes/wall_+y"};
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    SWorldPackDesc Pack = fBoxRoom(Names, Tints);
    const float(*Corners)[2] = fWorldQuadCorners(-1.0f);
    float Xyz[4][3], St[4][2];
    for (int k = 0; k < 4; ++k)
    {
        Xyz[k][0] = 0.0f;
        Xyz[k][1] = Corners[k][0] == 0 ? -PORTAL_HALF : PORTAL_HALF;
        Xyz[k][2] = Corners[k][1] == 0 ? -PORTAL_HALF : PORTAL_HALF;
        St[k][0] = Corners[k][0];
        St[k][1] = Corners[k][1];
    }
    const float Normal[3] = {-1.0f, 0.0f, 0.0f};
    fAddPlanarQuad(Pack, "scenes/portal", fWorldAxialPlane(Pack, 0, -1.0f, 0.0f), Normal, Xyz, St);

    SWorldFileModel Brush = {};
    Brush.mMins[1] = Brush.mMins[2] = -PORTAL_HALF;
    Brush.mMaxs[1] = Brush.mMaxs[2] = PORTAL_HALF;
    Brush.mnFirstSurface = int32_t(Pack.mSurfaces.size() - 1);
    Brush.mnSurfaces = 1;
    Pack.mModels.push_back(Brush);
    return Pack;
}

// The two portal objects, made once for the table and placed in each view.
struct SPortalObjects
{
    CCObject mObjects[2];
    CCObject* mpList[2] = {&mObjects[0], &mObjects[1]};
};

void fPlacePortal(CCObject& rObject, float fY, const float (&Camera)[3], const float (&Angles)[3])
{
    std::memset(&rObject, 0, sizeof(rObject));
    rObject.mOrigin[0] = 160.0f;
    rObject.mOrigin[1] = fY;
    rObject.mOrigin[2] = 128.0f;
    for (int i = 0; i < 3; ++i)
        rObject.mAxes[i][i] = 1.0f;
    rObject.mnFlags = COF_PORTALCAMERA;
    std::memcpy(rObject.mSourcePoint, Camera, sizeof(Camera));
    std::memcpy(rObject.mCameraAngles, Angles, sizeof(Angles));
}

SScene fPortalsOfTwoObjects()
{
    SScene Scene;
    Scene.mszName = "PortalsOfTwoObjects";
    Scene.mszWorld = "portals.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        const char* const Names[6] = {"scenes/floor", "scenes/ceiling", "scenes/wall_-x", "scenes/wall_+x",
                                      "scenes/wall_-y", "scenes/wall_+y"};
        for (int k = 0; k < 6; ++k)
            Data.mfEffector(Names[k], fFlatBody(k == 3 ? fRgb(200, 120, 220) : kMirrorRoom[k]));
        Data.mfEffector("scenes/portal", fEfSection("Params", {"Sort = Portal"}) +
                                             fEfSection("Layer", {"Map = scenes/tint", "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)"}));
        Data.mfFlatTexture("scenes/tint", uint32_t(MIRROR_TINT_ALPHA) << 24 | WHITE);
        Data.mfWorld("portals.zlv", fPortalRoom());
    };
    auto pObjects = std::make_shared<SPortalObjects>();
    fPlacePortal(pObjects->mObjects[0], 0.0f, {-13.137085f, 13.137085f, 128.0f}, {0.0f, -45.0f, 180.0f});
    fPlacePortal(pObjects->mObjects[1], 100.0f, {0.0f, 100.0f, 40.0f}, {-90.0f, 0.0f, 0.0f});

    SSceneShot Shot;
    Shot.mszName = "facing both portals";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mnFrames = 2;
    Shot.mfView = [pObjects](SViewDef& View, SSceneFrame& Frame) {
        // The host fills the submodel it places from the world's record.
        auto* pBrush = fCallSlot<CModelBrush*>(Frame.mpRenderer, 20, "*1", 1);
        if (!pBrush)
            return;
        for (int i = 0; i < 3; ++i)
        {
            pBrush->mMins[i] = i == 0 ? 0.0f : -PORTAL_HALF;
            pBrush->mMaxs[i] = i == 0 ? 0.0f : PORTAL_HALF;
        }
        pBrush->mfRadius = PORTAL_HALF * 1.4143f;
        pBrush->mnFirstSurface = 6;
        pBrush->mnNumSurfaces = 1;
        for (CCObject& rObject : pObjects->mObjects)
            rObject.mnModel = uint8_t(pBrush->mnIndex);
        View.mnNumObjects = 2;
        View.mppObjects = pObjects->mpList;
    };
    auto Tinted = [](uint32_t nColor) { return fMix(WHITE, nColor, MIRROR_TINT_ALPHA / 255.0f); };
    Shot.mPoints = {{60, 60, Tinted(fRoomAt(kPortalViewA, 60, 60)), "portal A, left: its camera's left"},
                    {80, 60, Tinted(fRoomAt(kPortalViewA, 80, 60)), "portal A, middle"},
                    {100, 55, Tinted(fRoomAt(kPortalViewA, 100, 55)), "portal A, right"},
                    {30, 60, Tinted(fRoomAt(kPortalViewB, 30, 60)), "portal B: its own camera"},
                    {48, 75, Tinted(fRoomAt(kPortalViewB, 48, 75)), "portal B, lower right"},
                    {2, 60, fRoomAt(kMainView, 2, 60), "the +y wall near the eye, after the portals",
                     SCENE_UNCHECKED_ON_WINE_D3D},
                    {150, 60, fRoomAt(kMainView, 150, 60), "the -y wall", SCENE_UNCHECKED_ON_WINE_D3D},
                    {80, 108, fRoomAt(kMainView, 80, 108), "the floor below the portals", SCENE_UNCHECKED_ON_WINE_D3D},
                    {80, 15, fRoomAt(kMainView, 80, 15), "the ceiling", SCENE_UNCHECKED_ON_WINE_D3D}};
    Scene.mShots = {Shot};
    return Scene;
}

// Two-unit multitexture where each stage's coordinates matter: the +x wall
// of the lit room has a texture whose left half (s < 0.5) is one colour and
// right half the other, laid once across the wall (its surface keeps the
// coordinates the pack gives: s 0 at y = 192, on the viewer's left, to 1 at
// y = -192; t 0 at the top); its lightmap rectangle is one tint in its
// upper half and another in its lower half (lightmap t grows with z).
// Merged into one layer on a multitexture device, the texture must be read
// with the texture's coordinates and the lightmap with the lightmap's.
constexpr uint32_t HALF_LEFT = fRgb(230, 90, 60), HALF_RIGHT = fRgb(70, 160, 230);
constexpr uint32_t TINT_UPPER = fRgb(255, 255, 128), TINT_LOWER = fRgb(128, 255, 255);

SWorldPackDesc fHalvesRoom()
{
    const char* const Names[6] = {"scenes/lit", "scenes/lit", "scenes/lit", "scenes/halves", "scenes/lit", "scenes/lit"};
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    SWorldPackDesc Pack = fBoxRoom(Names, Tints);
    SWorldFileSurface& Wall = Pack.mSurfaces[3];
    Wall.mnFlags = 1;
    for (int k = 0; k < Wall.mnVertexes; ++k)
    {
        SWorldFileVertex& V = Pack.mVertexes[size_t(Wall.mnFirstVertex + k)];
        V.mSt[0] = (192.0f - V.mXyz[1]) / 384.0f;
        V.mSt[1] = (256.0f - V.mXyz[2]) / 256.0f;
    }
    for (int y = 0; y < Wall.mnLightmapHeight; ++y)
        for (int x = 0; x < Wall.mnLightmapWidth; ++x)
        {
            const uint32_t nTint = y < Wall.mnLightmapHeight / 2 ? TINT_LOWER : TINT_UPPER;
            uint8_t* p = &Pack.mLighting[(size_t(Wall.mnLightmapY + y) * WORLD_LIGHTMAP_SIZE + size_t(Wall.mnLightmapX + x)) * 3];
            p[0] = uint8_t(nTint >> 16);
            p[1] = uint8_t(nTint >> 8);
            p[2] = uint8_t(nTint);
        }
    return Pack;
}

SScene fMultitextureCoordinates()
{
    SScene Scene;
    Scene.mszName = "MultitextureCoordinates";
    Scene.mszWorld = "halves.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        fWriteLitSlate(Data);
        Data.mfEffector("scenes/halves", fLitBody("scenes/halves"));
        std::vector<uint32_t> Texels;
        for (int n = 0; n < 64; ++n)
            Texels.push_back(0xFF000000u | (n % 8 < 4 ? HALF_LEFT : HALF_RIGHT));
        Data.mfTexture("scenes/halves", 8, 8, Texels);
        Data.mfWorld("halves.zlv", fHalvesRoom());
    };
    // Facing +x: the wall 256 ahead spans pixels 20 .. 140, rows 20 .. 100;
    // column 50 is y = 96 (s 0.25), column 110 y = -96 (s 0.75); row 40 is
    // z = 192, row 80 z = 64.
    SSceneShot Shot;
    Shot.mszName = "facing +x";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mPoints = {{50, 40, fModulate(HALF_LEFT, TINT_UPPER), "upper left"},
                    {110, 40, fModulate(HALF_RIGHT, TINT_UPPER), "upper right"},
                    {50, 80, fModulate(HALF_LEFT, TINT_LOWER), "lower left"},
                    {110, 80, fModulate(HALF_RIGHT, TINT_LOWER), "lower right"}};
    Scene.mShots = {Shot};
    return Scene;
}

// A light style over the floor: style 1 adds its contribution, times the
// style's colour in the host's light-style table, to the floor's static
// lightmap texels; a channel above 255 brings all three down by the same
// factor (the brightest to 255, the hue kept). The floor's texture is white,
// so it shows the lightmap. Two shots with two colours: the second is the
// static texels plus the contribution times the new colour, not on top of
// the first.
constexpr uint8_t kStyleStatic[3] = {60, 90, 120};
constexpr uint8_t kStyleContribution[3] = {200, 100, 40};
constexpr float kStyleColors[2][3] = {{1.0f, 0.5f, 0.25f}, {0.25f, 0.5f, 1.0f}};

uint32_t fStyledTexel(const float* pColor)
{
    int Sums[3];
    int nLargest = 0;
    for (int i = 0; i < 3; ++i)
    {
        Sums[i] = int(float(kStyleStatic[i]) + float(kStyleContribution[i]) * pColor[i]);
        nLargest = Sums[i] > nLargest ? Sums[i] : nLargest;
    }
    if (nLargest > 255)
        for (int& n : Sums)
            n = int(float(n) * (255.0f / float(nLargest)));
    return fRgb(Sums[0], Sums[1], Sums[2]);
}

// Light style 1 over the whole lightmap rectangle of the pack's only styled
// surface k, kStyleContribution in every texel.
void fStyleSurface(SWorldPackDesc& Pack, int k)
{
    SWorldFileSurface& Surface = Pack.mSurfaces[size_t(k)];
    const SWorldFileLightStyle Style = {1, Surface.mnLightmapX, Surface.mnLightmapY, Surface.mnLightmapWidth,
                                        Surface.mnLightmapHeight, int32_t(Pack.mLightStyleData.size())};
    Pack.mLightStyles.push_back(Style);
    for (int n = 0; n < Surface.mnLightmapWidth * Surface.mnLightmapHeight; ++n)
        Pack.mLightStyleData.insert(Pack.mLightStyleData.end(), std::begin(kStyleContribution), std::end(kStyleContribution));
    Surface.mnLightStyles = 1;
    Surface.mnFirstLightStyle = 0;
}

// A shot from the room's centre along +x, of two frames: light style 1 in
// the first colour of kStyleColors, then in the second.
SSceneShot fStyleChangingShot(const char* szName)
{
    SSceneShot Shot;
    Shot.mszName = szName;
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mnFrames = 2;
    Shot.mfView = [](SViewDef& View, SSceneFrame& Frame) {
        std::memcpy(View.mpLightStyles[1].mColor, kStyleColors[Frame.mnFrame % 2], sizeof(kStyleColors[0]));
    };
    return Shot;
}

SWorldPackDesc fStyledFloorRoom()
{
    const uint32_t Tints[6] = {fRgb(kStyleStatic[0], kStyleStatic[1], kStyleStatic[2]), WHITE, WHITE, WHITE, WHITE, WHITE};
    SWorldPackDesc Pack = fBoxRoom(LIT_ROOM_NAMES, Tints);
    fStyleSurface(Pack, 0);
    return Pack;
}

SScene fLightStyle()
{
    SScene Scene;
    Scene.mszName = "LightStyle";
    Scene.mszWorld = "styled.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/lit", fLitBody("scenes/white"));
        Data.mfWorld("styled.zlv", fStyledFloorRoom());
    };
    for (int k = 0; k < 2; ++k)
    {
        SSceneShot Shot = fLook(k == 0 ? "the floor, style in one colour" : "the floor, style in another", 90, 0,
                                {{80, 60, fStyledTexel(kStyleColors[k]), "the floor below the eye"},
                                 {30, 100, fStyledTexel(kStyleColors[k]), "the floor, lower left"}});
        Shot.mfBefore = nullptr;
        Shot.mnFrames = 2;
        Shot.mfView = [k](SViewDef& View, SSceneFrame&) {
            std::memcpy(View.mpLightStyles[1].mColor, kStyleColors[k], sizeof(kStyleColors[k]));
        };
        Scene.mShots.push_back(Shot);
    }
    return Scene;
}

// A light style of block 0 beside a surface without a lightmap. The +x
// wall has none, and its effector "scenes/lit" was first made for the
// ceiling, of block 1: the wall's copy of it shows the default lightmap,
// the white texture, on its lightmap stage. The floor, of block 0, is under
// light style 1 in a colour that changes every frame, in the effector
// "scenes/styled" drawn after the others ("Sort = Banner"), as are the other
// surfaces of block 0. The white texture's bind leaves the style to block
// 0: the floor shows the style's colour of the last frame, the wall its
// slate under white light.
constexpr uint32_t kStyledFloorTints[6] = {fRgb(kStyleStatic[0], kStyleStatic[1], kStyleStatic[2]),
                                           kTwoBlockTints[1], kTwoBlockTints[2], kTwoBlockTints[3],
                                           kTwoBlockTints[4], kTwoBlockTints[5]};

SScene fStyleBesideTheDefaultLightmap()
{
    SScene Scene;
    Scene.mszName = "StyleBesideTheDefaultLightmap";
    Scene.mszWorld = "styledfloor.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        fWriteLitSlate(Data);
        Data.mfEffector("scenes/styled", fEfSection("Params", {"Sort = Banner"}) + fLitBody("scenes/white"));
        Data.mfFlatTexture("T00/white", 0xFFFFFFFF);
        const char* const Names[6] = {"scenes/styled", "scenes/lit",    "scenes/styled",
                                      "scenes/lit",    "scenes/styled", "scenes/lit"};
        SWorldPackDesc Pack = fTwoBlockRoom(Names, kStyledFloorTints);
        Pack.mSurfaces[3].mnLightmap = -1;
        fStyleSurface(Pack, 0);
        Data.mfWorld("styledfloor.zlv", Pack);
    };
    SSceneShot Shot = fStyleChangingShot("facing the wall without a lightmap, the styled floor below");
    Shot.mPoints = {{80, 112, fStyledTexel(kStyleColors[1]), "the styled floor, block 0"},
                    {80, 60, SLATE, "the +x wall under the default lightmap"},
                    {80, 8, fModulate(SLATE, kStyledFloorTints[1]), "the ceiling, block 1"}};
    Scene.mShots = {Shot};
    return Scene;
}

// The two-block room, its +x wall (block 1) under a light style whose
// rectangle is empty (no column of texels). The style's colour changes every
// frame, so the stage binding block 1 finds the style pending, but the
// update has no texel to write: block 1 must still be bound as it stands,
// its static tints unchanged, on every surface of that block.
SScene fEmptyLightStyleRectangle()
{
    SScene Scene;
    Scene.mszName = "EmptyLightStyleRectangle";
    Scene.mszWorld = "emptystyle.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        fWriteLitSlate(Data);
        SWorldPackDesc Pack = fTwoBlockRoom();
        SWorldFileSurface& Wall = Pack.mSurfaces[3];
        const SWorldFileLightStyle Style = {1, Wall.mnLightmapX, Wall.mnLightmapY, 0, Wall.mnLightmapHeight, 0};
        Pack.mLightStyles.push_back(Style);
        // A world without style data loads no style.
        Pack.mLightStyleData.insert(Pack.mLightStyleData.end(), std::begin(kStyleContribution), std::end(kStyleContribution));
        Wall.mnLightStyles = 1;
        Wall.mnFirstLightStyle = 0;
        Data.mfWorld("emptystyle.zlv", Pack);
    };
    auto Lit = [](int k) { return fModulate(SLATE, kTwoBlockTints[k]); };
    SSceneShot Shot = fStyleChangingShot("facing the styled wall");
    Shot.mPoints = {{80, 60, Lit(3), "the styled +x wall, block 1"}, {80, 8, Lit(1), "the ceiling, block 1"},
                    {10, 60, Lit(5), "the +y wall, block 1"},        {80, 112, Lit(0), "the floor, block 0"},
                    {150, 60, Lit(4), "the -y wall, block 0"}};
    Scene.mShots = {Shot};
    return Scene;
}

// A fog volume 64 deep over the floor (FogParms Axis 1: its visible side is
// the top, z = 64; Density 132 gives the distance scale q = 2 / 132^2). The
// floor, in it, gets a fog layer: the fog colour (each float x 255,
// truncated) blended over it by an alpha made per vertex and interpolated:
// with the plane n = q (0, 0, -1), d = q (-64), the eye term e = n.E - d and
// a vertex's depth = n.v - d, the fog value is depth^2 / (depth - e) x |E -
// v| x 0.5 (the eye above the fog, e < 0), at most 1, and the alpha
// trunc(f x 255). The eye looks down from (-150, -100, 128), so the floor's
// corners lie at different distances and the alpha varies over the floor.
constexpr uint32_t FOGGED_FLOOR = fRgb(230, 200, 40);
constexpr float kFogColor[3] = {0.2f, 0.4f, 0.8f};
constexpr float FOG_DENSITY = 132.0f;
constexpr float kFogEye[3] = {-150.0f, -100.0f, 128.0f};

int fFogAlpha(const float* pVertex)
{
    const float q = 2.0f / (FOG_DENSITY * FOG_DENSITY);
    const float n[3] = {0.0f, 0.0f, -q}, d = q * -64.0f;
    const float e = n[2] * kFogEye[2] - d;
    const float fDepth = n[2] * pVertex[2] - d;
    if (fDepth < 0)
        return 0;
    float fDist = 0;
    for (int i = 0; i < 3; ++i)
        fDist += (kFogEye[i] - pVertex[i]) * (kFogEye[i] - pVertex[i]);
    fDist = std::sqrt(fDist);
    float f = e >= 0 ? (fDepth + e) * fDist * 0.5f : fDepth * fDepth / (fDepth - e) * fDist * 0.5f;
    f = f > 1.0f ? 1.0f : f;
    return int(f * 255.0f);
}

// The floor's alpha at a point of it: the corners' alphas interpolated
// over the floor triangle (indices 0 1 2, 0 2 3) that holds the point.
float fFoggedFloorAlpha(const SWorldPackDesc& Pack, float x, float y)
{
    const SWorldFileSurface& Floor = Pack.mSurfaces[0];
    const SWorldFileVertex* V = &Pack.mVertexes[size_t(Floor.mnFirstVertex)];
    const int Triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& T : Triangles)
    {
        const float* a = V[T[0]].mXyz;
        const float* b = V[T[1]].mXyz;
        const float* c = V[T[2]].mXyz;
        const float fDet = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
        const float w1 = ((x - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (y - a[1])) / fDet;
        const float w2 = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / fDet;
        const float w0 = 1.0f - w1 - w2;
        if (w0 >= -1e-4f && w1 >= -1e-4f && w2 >= -1e-4f)
            return w0 * float(fFogAlpha(a)) + w1 * float(fFogAlpha(b)) + w2 * float(fFogAlpha(c));
    }
    return 0.0f;
}

SWorldPackDesc fFogRoom()
{
    const char* const Names[6] = {"scenes/fogged", "scenes/ceiling", "scenes/wall_-x", "scenes/wall_+x",
                                  "scenes/wall_-y", "scenes/wall_+y"};
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    return fBoxRoom(Names, Tints, 0, "scenes/fog");
}

SScene fFogVolume()
{
    SScene Scene;
    Scene.mszName = "FogVolume";
    Scene.mszWorld = "fog.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/fogged", fFlatBody(FOGGED_FLOOR));
        for (int k = 1; k < 6; ++k)
        {
            const char* const Names[6] = {"", "scenes/ceiling", "scenes/wall_-x", "scenes/wall_+x", "scenes/wall_-y",
                                          "scenes/wall_+y"};
            Data.mfEffector(Names[k], fFlatBody(kMirrorRoom[k == 3 ? 2 : k]));
        }
        char szFog[128];
        std::snprintf(szFog, sizeof(szFog), "FogParms { Color (%g %g %g) Density (%g) Axis (1) }", kFogColor[0],
                      kFogColor[1], kFogColor[2], FOG_DENSITY);
        Data.mfEffector("scenes/fog", fEfSection("Params", {szFog}));
        Data.mfWorld("fog.zlv", fFogRoom());
    };
    const SWorldPackDesc Pack = fFogRoom();
    const uint32_t nFog = fRgb(int(kFogColor[0] * 255.0f), int(kFogColor[1] * 255.0f), int(kFogColor[2] * 255.0f));
    // Looking straight down: screen up is +x, left +y; the pixel (px, py)
    // sees the floor at (-150 + 128 (60 - py) / 80, -100 + 128 (80 - px) / 80).
    const int kPixels[5][2] = {{80, 60}, {20, 20}, {130, 90}, {30, 100}, {120, 30}};
    SSceneShot Shot;
    Shot.mszName = "down on the fogged floor";
    std::memcpy(Shot.mEye, kFogEye, sizeof(Shot.mEye));
    Shot.mAngles[0] = 90;
    for (const auto& P : kPixels)
    {
        const float x = kFogEye[0] + 128.0f * float(60 - P[1]) / 80.0f;
        const float y = kFogEye[1] + 128.0f * float(80 - P[0]) / 80.0f;
        Shot.mPoints.push_back({P[0], P[1], fMix(nFog, FOGGED_FLOOR, fFoggedFloorAlpha(Pack, x, y) / 255.0f),
                                "the floor under the fog"});
    }
    Scene.mShots = {Shot};
    return Scene;
}

// A dynamic light straddling the root node's plane (x = 0): the floor is cut
// into two surfaces there, the half at x < 0 listed only in the leaf behind
// the plane, the other only in the leaf in front, so the light reaches both
// halves only when the walk down the tree hands it to both children. The
// pass adds, over each touched triangle, the falloff texture ("Lens/dot_b",
// white here) times the light's colour (times 255, truncated) times the
// attenuation (1 within half the radius above or below the light), blended
// DST_COLOR ONE: the floor F becomes F (1 + c).
constexpr uint32_t LIT_FLOOR = fRgb(100, 120, 140);
constexpr float kDynLightColor[3] = {0.8f, 0.4f, 0.2f};

SWorldPackDesc fSplitFloorRoom()
{
    const char* const Names[6] = {"scenes/floor", "scenes/ceiling", "scenes/wall_-x", "scenes/wall_+x",
                                  "scenes/wall_-y", "scenes/wall_+y"};
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    SWorldPackDesc Pack = fBoxRoom(Names, Tints);
    SWorldFileSurface Back = Pack.mSurfaces[0];
    SWorldFileSurface Front = Back;
    Back.mnLightmap = Front.mnLightmap = -1;
    Front.mnFirstVertex = int32_t(Pack.mVertexes.size());
    for (int k = 0; k < 4; ++k)
    {
        SWorldFileVertex& BackVertex = Pack.mVertexes[size_t(Back.mnFirstVertex + k)];
        SWorldFileVertex FrontVertex = BackVertex;
        if (BackVertex.mXyz[0] > 0)
            BackVertex.mXyz[0] = 0;
        else
            FrontVertex.mXyz[0] = 0;
        Pack.mVertexes.push_back(FrontVertex);
    }
    Pack.mSurfaces[0] = Back;
    Pack.mSurfaces.push_back(Front);
    Pack.mModels[0].mnSurfaces = int32_t(Pack.mSurfaces.size());
    // Leaf 0 holds the half x < 0, leaf 1 the other.
    const int32_t nFront = int32_t(Pack.mSurfaces.size() - 1);
    std::vector<int32_t> Faces[2];
    for (int32_t n = 0; n < nFront; ++n)
    {
        Faces[0].push_back(n);
        if (n != 0)
            Faces[1].push_back(n);
    }
    Faces[1].push_back(nFront);
    Pack.mLeafFaces.clear();
    for (int l = 0; l < 2; ++l)
    {
        Pack.mLeafs[size_t(l)].mnFirstLeafFace = int32_t(Pack.mLeafFaces.size());
        Pack.mLeafs[size_t(l)].mnLeafFaces = int32_t(Faces[l].size());
        Pack.mLeafFaces.insert(Pack.mLeafFaces.end(), Faces[l].begin(), Faces[l].end());
    }
    for (size_t l = 2; l < Pack.mLeafs.size(); ++l)
        Pack.mLeafs[l].mnFirstLeafFace = Pack.mLeafs[l].mnLeafFaces = 0;
    return Pack;
}

SScene fDynamicLightAtANode()
{
    SScene Scene;
    Scene.mszName = "DynamicLightAtANode";
    Scene.mszWorld = "split.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        const char* const Names[6] = {"scenes/floor", "scenes/ceiling", "scenes/wall_-x", "scenes/wall_+x",
                                      "scenes/wall_-y", "scenes/wall_+y"};
        for (int k = 0; k < 6; ++k)
            Data.mfEffector(Names[k], fFlatBody(k == 0 ? LIT_FLOOR : kMirrorRoom[k == 3 ? 2 : k]));
        Data.mfFlatTexture("Lens/dot_b", 0xFFFFFFFF);
        Data.mfWorld("split.zlv", fSplitFloorRoom());
    };
    uint32_t nLit = 0;
    for (int c = 0; c < 3; ++c)
    {
        const int nShift = 16 - 8 * c;
        const int nFloor = int((LIT_FLOOR >> nShift) & 0xFF);
        const int nAdded = nFloor * int(kDynLightColor[c] * 255.0f) / 255;
        nLit |= uint32_t(nFloor + nAdded > 255 ? 255 : nFloor + nAdded) << nShift;
    }
    // Looking down from the centre: screen up is +x; row 30 sees x = 48,
    // row 90 x = -48.
    SSceneShot Shot = fLook("down, the light at (20, 0, 40)", 90, 0,
                            {{80, 30, nLit, "the floor's half in front of the node's plane"},
                             {80, 90, nLit, "the half behind it"},
                             {30, 100, nLit, "the half behind it, left"}});
    Shot.mfBefore = nullptr;
    SDynLight Light{};
    Light.mOrigin[0] = 20.0f;
    Light.mOrigin[2] = 40.0f;
    std::memcpy(Light.mColor, kDynLightColor, sizeof(kDynLightColor));
    Light.mfRadius = 300.0f;
    auto pLight = std::make_shared<SDynLight>(Light);
    Shot.mfView = [pLight](SViewDef& View, SSceneFrame&) {
        View.mnNumLights = 1;
        View.mpLights = pLight.get();
    };
    Scene.mShots = {Shot};
    return Scene;
}

// The detail pass: floor and ceiling under one flat colour each, their
// effectors with a detail texture, r_DetailTextures on. The front end puts a
// detail light at the eye (radius r_DetailDistance, 200); Miraxel draws, per
// level (radius 200, then 50), the detail texture D times the falloff
// ("Lens/dot_b", white here) plus the vertex grey times one minus the
// falloff, blended DST_COLOR SRC_COLOR: each level makes a pixel P
// 2 D P / 255, saturated. A triangle whose vertices all lie beyond one edge
// of the falloff square is left out: the walls (256 and 192 away from the
// eye) keep their colour. Miraxel draws detail only when multitexture is
// known before NV_texture_env_combine4, so on a renderer's second open.
// Corvane draws no detail light: there every surface keeps its colour.
constexpr uint32_t DETAIL_FLOOR = fRgb(120, 160, 200);
constexpr uint32_t DETAIL_CEILING = fRgb(200, 120, 60);
constexpr uint32_t DETAIL_TEXEL = fRgb(96, 160, 200);
constexpr uint32_t DETAIL_WALL = fRgb(40, 80, 230);

uint32_t fDetailed(uint32_t nColor, int nLevels)
{
    uint32_t nOut = 0;
    for (int nShift : {16, 8, 0})
    {
        int p = int((nColor >> nShift) & 0xFF);
        for (int k = 0; k < nLevels; ++k)
            p = std::min(255, 2 * int((DETAIL_TEXEL >> nShift) & 0xFF) * p / 255);
        nOut |= uint32_t(p) << nShift;
    }
    return nOut;
}

SScene fDetailPass()
{
    SScene Scene;
    Scene.mszName = "DetailPass";
    Scene.mszWorld = "detail.zlv";
    Scene.mVars = {{"r_DetailTextures", "1"}};
    Scene.mbReopen = true;
    Scene.mfWrite = [](CSceneData& Data) {
        const char* const Names[6] = {"scenes/floor", "scenes/ceiling", "scenes/wall", "scenes/wall",
                                      "scenes/wall", "scenes/wall"};
        const std::string Detail = fEfSection("Params", {"Detail = scenes/detail"});
        Data.mfEffector("scenes/floor", Detail + fFlatBody(DETAIL_FLOOR));
        Data.mfEffector("scenes/ceiling", Detail + fFlatBody(DETAIL_CEILING));
        Data.mfEffector("scenes/wall", Detail + fFlatBody(DETAIL_WALL));
        Data.mfFlatTexture("scenes/detail", 0xFF000000u | DETAIL_TEXEL);
        Data.mfFlatTexture("Lens/dot_b", 0xFFFFFFFF);
        const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
        Data.mfWorld("detail.zlv", fBoxRoom(Names, Tints));
    };
    // Facing +x: the floor below, the ceiling above, the +x wall ahead.
    SSceneShot Shot = fLook("facing +x", 0, 0,
                            {{80, 112, fDetailed(DETAIL_FLOOR, 2), "the floor, two detail levels", SCENE_UNCHECKED_ON_CORVANE},
                             {80, 8, fDetailed(DETAIL_CEILING, 2), "the ceiling, two detail levels",
                              SCENE_UNCHECKED_ON_CORVANE},
                             {80, 112, DETAIL_FLOOR, "the floor, no detail light drawn", SCENE_UNCHECKED_ON_MIRAXEL},
                             {80, 8, DETAIL_CEILING, "the ceiling, no detail light drawn", SCENE_UNCHECKED_ON_MIRAXEL},
                             {80, 60, DETAIL_WALL, "the +x wall, beyond the falloff square"},
                             {150, 60, DETAIL_WALL, "the -y wall, beyond the falloff square"}});
    Scene.mShots = {Shot};
    return Scene;
}
}  // namespace

std::vector<SScene> fWorldScenes()
{
    return {fLightmapsOfTwoEffectors(), fCloudLayers(), fSmoothCloudZones(), fMirror(), fPortalsOfTwoObjects(),
            fMultitextureCoordinates(), fLightStyle(), fStyleBesideTheDefaultLightmap(), fEmptyLightStyleRectangle(), fFogVolume(),
            fDynamicLightAtANode(), fDetailPass()};
}
