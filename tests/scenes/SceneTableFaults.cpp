// Scenes that pin down what a view behind a portal must take from the main
// view. Window and camera as in SceneTable.cpp: a point at distance d ahead,
// l to the left and u up lands on the pixel (80 - 80 l / d, 60 - 80 u / d).
#include <cstring>
#include <memory>

#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneKit.h"
#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
// The room of the far glow: the +x wall a mirror under a white tint at
// alpha 64, the other surfaces each in its own colour.
constexpr uint32_t kFarGlowRoom[6] = {fRgb(90, 90, 90), fRgb(60, 60, 160), fRgb(170, 60, 40),
                                      0, fRgb(60, 140, 60), fRgb(150, 150, 40)};
constexpr int FAR_GLOW_MIRROR_ALPHA = 64;
// A quad facing the eye in one colour, added (ONE ONE); its scale -4 makes
// its half size 0.4 of its point's distance from the main view's eye.
constexpr uint32_t FAR_GLOW = fRgb(0, 120, 120);
// Behind the eye at the room's centre: seen only in the mirror.
constexpr float kFarGlowPoint[3] = {-128.0f, 0.0f, 128.0f};

void fWriteFarGlowRoom(CSceneData& Data)
{
    fWriteMirrorRoomEffectors(Data, kFarGlowRoom, FAR_GLOW_MIRROR_ALPHA);
    Data.mfEffector("scenes/far_glow", "  Orient '1' { X (0 0 0) }\n"
                                       "  ClientEffect 'PolyBlend' { Scale = -4 Orients (1) }\n" +
                                           fEfSection("Params", {"Cull = None"}) +
                                           fEfSection("Layer", {"Map = scenes/far_glow", "Blend (ONE ONE)"}));
    Data.mfFlatTexture("scenes/far_glow", 0xFF000000u | FAR_GLOW);
    Data.mfWorld("far_glow.zlv", fMirrorRoom());
}

// The room's colour the mirror shows at a pixel of a view from the room's
// centre along +x: the ray from the eye's image (512, 0, 128) along -x,
// continued past the mirror (x = 256).
uint32_t fFarGlowMirroredAt(int x, int y) { return fMirrorRoomSeenAt(kFarGlowRoom, x, y); }

uint32_t fUnderFarGlowTint(uint32_t nColor) { return fMix(WHITE, nColor, FAR_GLOW_MIRROR_ALPHA / 255.0f); }

// A distance-scaled glow seen in a mirror is sized by its distance from the
// main view's eye, also while the view behind the mirror draws it: 128 from
// the eye, half size 51.2. The mirror shows it at the screen centre, 640
// from the eye's image: 6.4 pixels each way. Sized from the eye's image (a
// main view overwritten by the view behind the mirror) its half size would
// be 256, 32 pixels.
SScene fFarGlowInMirror()
{
    SScene Scene;
    Scene.mszName = "DistanceScaledGlowInMirror";
    Scene.mszWorld = "far_glow.zlv";
    Scene.mfWrite = fWriteFarGlowRoom;
    auto pGlow = std::make_shared<SSceneObjects>();
    SSceneShot Shot;
    Shot.mszName = "the mirror with the glow behind the eye";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mfView = [pGlow](SViewDef& View, SSceneFrame& Frame) {
        fBirthEffectObject(pGlow->mObjects[0], Frame, "scenes/far_glow", kFarGlowPoint);
        fShowObjects(View, *pGlow, 1);
    };
    auto Glowing = [](int x, int y) { return fUnderFarGlowTint(fAddSat(fFarGlowMirroredAt(x, y), FAR_GLOW)); };
    auto Plain = [](int x, int y) { return fUnderFarGlowTint(fFarGlowMirroredAt(x, y)); };
    Shot.mPoints = {{80, 60, Glowing(80, 60), "the glow's centre in the mirror"},
                    {83, 63, Glowing(83, 63), "within its 6.4 pixels"},
                    {96, 60, Plain(96, 60), "16 pixels right: beyond the glow"},
                    {80, 44, Plain(80, 44), "16 pixels up: beyond the glow"},
                    {58, 78, Plain(58, 78), "down left: beyond the glow"}};
    Scene.mShots = {Shot};
    return Scene;
}
}  // namespace

std::vector<SScene> fFaultScenes() { return {fFarGlowInMirror()}; }
