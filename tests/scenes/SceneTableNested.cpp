// Portals seen inside another portal's view. Window and camera as in
// SceneTable.cpp: a point at distance d ahead, l to the left and u up lands
// on the pixel (80 - 80 l / d, 60 - 80 u / d).
#include <cmath>
#include <cstring>

#include "tools/world/WorldBoxBsp.h"

#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneKit.h"
#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
// The room of the nested mirrors: the +x wall (x = 256) mirror A under a
// white tint at alpha 64, the other surfaces each in its own colour, and
// mirror B, an opaque orange quad standing on the line x + y = 356 (facing
// +x +y), from (232, 124) to (328, 28), z 80 .. 176: it crosses A's plane at
// (256, 100), a quarter of it in the room, the rest behind A. The eye at
// the room's centre facing +x sees B from behind (culled); A shows it: the
// point (256 + t, 100 - t, z) of B in A at (256 - t, 100 - t, z).
constexpr uint32_t kNestedRoom[6] = {fRgb(120, 120, 120), fRgb(230, 210, 40), fRgb(220, 40, 40),
                                     0, fRgb(40, 80, 230), fRgb(40, 200, 60)};
constexpr int NESTED_TINT_ALPHA = 64;
constexpr uint32_t INNER_MIRROR = fRgb(240, 150, 20);
constexpr float kInnerCrossing[2] = {256.0f, 100.0f};
constexpr float INNER_NEAR_T = -24.0f, INNER_FAR_T = 72.0f;  // along (1, -1, 0) from the crossing
constexpr float INNER_LOW = 80.0f, INNER_HIGH = 176.0f;

void fAddInnerMirror(SWorldPackDesc& Pack)
{
    const float fRoot = std::sqrt(0.5f);
    SWorldFilePlane Plane = {{fRoot, fRoot, 0.0f}, (kInnerCrossing[0] + kInnerCrossing[1]) * fRoot, 3};
    Pack.mPlanes.push_back(Plane);
    // Clockwise as seen from the side it faces, whose left is +t: top far,
    // top near, bottom near, bottom far.
    const float Corners[4][2] = {{INNER_FAR_T, INNER_HIGH}, {INNER_NEAR_T, INNER_HIGH},
                                 {INNER_NEAR_T, INNER_LOW}, {INNER_FAR_T, INNER_LOW}};
    const float St[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float Xyz[4][3];
    for (int k = 0; k < 4; ++k)
    {
        Xyz[k][0] = kInnerCrossing[0] + Corners[k][0];
        Xyz[k][1] = kInnerCrossing[1] - Corners[k][0];
        Xyz[k][2] = Corners[k][1];
    }
    const float Normal[3] = {fRoot, fRoot, 0.0f};
    fAddPlanarQuad(Pack, "scenes/inner_mirror", int32_t(Pack.mPlanes.size() - 1), Normal, Xyz, St);
    const float InRoom[3] = {kInnerCrossing[0] - 8.0f, kInnerCrossing[1] + 8.0f, 128.0f};
    fWorldListInLeaf(Pack, InRoom, int32_t(Pack.mSurfaces.size() - 1));
}

void fWriteNestedRoom(CSceneData& Data)
{
    fWriteMirrorRoomEffectors(Data, kNestedRoom, NESTED_TINT_ALPHA);
    Data.mfEffector("scenes/inner_mirror", fEfSection("Params", {"Sort = Portal"}) +
                                               fEfSection("Layer", {"Map = scenes/inner_mirror"}));
    Data.mfFlatTexture("scenes/inner_mirror", 0xFF000000u | INNER_MIRROR);
    SWorldPackDesc Pack = fMirrorRoom();
    fAddInnerMirror(Pack);
    Data.mfWorld("nested.zlv", Pack);
}

uint32_t fUnderTint(uint32_t nColor) { return fMix(WHITE, nColor, NESTED_TINT_ALPHA / 255.0f); }

// The room A shows at a pixel: the ray from the eye continued past A with
// its x turned round.
uint32_t fRoomInA(int x, int y) { return fMirrorRoomSeenAt(kNestedRoom, x, y); }

// Mirror B inside mirror A: A's view keeps, by its clip plane, only what
// lies in front of A, and B's own view, drawn over A's view, is drawn in B's
// screen rectangle. Corvane then draws B's surface over its view with the
// clip plane off, the whole of B: the part behind A shows in A too, orange
// and untinted, since it lies nearer than A and A's tint fails the depth
// test there. Miraxel keeps A's clip plane while it draws B's surface (its
// nested view restores the outer view's state, clip plane included): only
// the part of B in front of A shows, and A's room behind the rest. The
// quarter of B in the room shows tinted in both.
//
// Wine's Direct3D 7 gives no extents from ProcessVertices, so Corvane there
// measures every portal as the whole screen, B's view covering all of A's:
// only B itself is checked on it.
SScene fMirrorInMirror()
{
    SScene Scene;
    Scene.mszName = "MirrorInMirror";
    Scene.mszWorld = "nested.zlv";
    Scene.mfWrite = fWriteNestedRoom;
    Scene.mVars = {{"r_PortalsRecursive", "1"}};
    SSceneShot Shot;
    Shot.mszName = "facing mirror A";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mnFrames = 2;
    const uint32_t nBehindA = INNER_MIRROR;
    Shot.mPoints = {
        {46, 60, fUnderTint(INNER_MIRROR), "B in front of A, t -15"},
        {46, 50, fUnderTint(INNER_MIRROR), "B in front of A, t -15, higher"},
        {61, 60, nBehindA, "B behind A, t 51", SCENE_UNCHECKED_ON_MIRAXEL},
        {56, 50, nBehindA, "B behind A, t 33, higher", SCENE_UNCHECKED_ON_MIRAXEL},
        {64, 68, nBehindA, "B behind A, t 61, lower", SCENE_UNCHECKED_ON_MIRAXEL},
        {61, 60, fUnderTint(fRoomInA(61, 60)), "A's room where B lies behind A", SCENE_UNCHECKED_ON_CORVANE},
        {56, 50, fUnderTint(fRoomInA(56, 50)), "A's room where B lies behind A, higher", SCENE_UNCHECKED_ON_CORVANE},
        {64, 68, fUnderTint(fRoomInA(64, 68)), "A's room where B lies behind A, lower", SCENE_UNCHECKED_ON_CORVANE},
        {104, 60, fUnderTint(fRoomInA(104, 60)), "A's room: the -y wall", SCENE_UNCHECKED_ON_WINE_D3D},
        {120, 30, fUnderTint(fRoomInA(120, 30)), "A's room: the ceiling", SCENE_UNCHECKED_ON_WINE_D3D},
        {30, 90, fUnderTint(fRoomInA(30, 90)), "A's room: the +y wall", SCENE_UNCHECKED_ON_WINE_D3D},
        {10, 60, kNestedRoom[5], "the +y wall itself, left of A"},
        {80, 114, kNestedRoom[0], "the floor itself, below A"}};
    Scene.mShots = {Shot};
    return Scene;
}
}  // namespace

std::vector<SScene> fNestedScenes() { return {fMirrorInMirror()}; }
