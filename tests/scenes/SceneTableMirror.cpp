// Scenes of blended drawing in mirror views and of texture environments
// from one layer to the next. Window and camera as in SceneTable.cpp: a
// point at distance d ahead, l to the left and u up lands on the pixel (80 -
// 80 l / d, 60 - 80 u / d).
#include <cstring>
#include <memory>
#include <string>

#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneKit.h"
#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
// The glow room: the +x wall a mirror under a white tint at alpha 64, the
// other surfaces each in its own colour.
constexpr uint32_t kGlowRoom[6] = {fRgb(110, 110, 110), fRgb(200, 190, 40), fRgb(200, 40, 40),
                                   0, fRgb(40, 70, 200), fRgb(40, 180, 60)};
constexpr int GLOW_MIRROR_ALPHA = 64;
// Two blended quads, each 40 across each way from its point and added (ONE
// ONE) over what lies behind it, culling none, their texture's upper half
// one colour, its lower half another (t runs down a quad, from its top
// edge): the glow faces the view (its orient's X axis zero), the panel has
// fixed axes, X along +y and Y up (facing -x, the eye). Orients are shared
// by all effectors: each quad has its own. The eye at the room's centre,
// the glow 160 ahead and 128 to the left, the panel 160 ahead and 128 to
// the right.
constexpr uint32_t GLOW_TOP = fRgb(0, 100, 0), GLOW_BOTTOM = fRgb(100, 0, 100);
constexpr float kBlendPoints[2][3] = {{160.0f, 128.0f, 128.0f}, {160.0f, -128.0f, 128.0f}};
const char* const kBlendEffectors[2] = {"scenes/glow", "scenes/panel"};

void fWriteGlowRoom(CSceneData& Data)
{
    fWriteMirrorRoomEffectors(Data, kGlowRoom, GLOW_MIRROR_ALPHA);
    const std::string Rest = fEfSection("Params", {"Cull = None"}) +
                             fEfSection("Layer", {"Map = scenes/glow_halves", "Blend (ONE ONE)"});
    Data.mfEffector("scenes/glow", "  Orient '1' { X (0 0 0) }\n"
                                   "  ClientEffect 'PolyBlend' { Scale = 40 Orients (1) }\n" + Rest);
    Data.mfEffector("scenes/panel", "  Orient '2' { X (0 1 0) Y (0 0 1) }\n"
                                    "  ClientEffect 'PolyBlend' { Scale = 40 Orients (2) }\n" + Rest);
    std::vector<uint32_t> Texels;
    for (int n = 0; n < 64; ++n)
        Texels.push_back(0xFF000000u | (n < 32 ? GLOW_TOP : GLOW_BOTTOM));
    Data.mfTexture("scenes/glow_halves", 8, 8, Texels);
    Data.mfWorld("glow.zlv", fMirrorRoom());
}

// The room's colour that the mirror shows at a pixel: the ray from the eye
// reflected in the plane x = 256, that is from the eye's image (512 - x, y,
// z) looking along -x, continued past the mirror.
uint32_t fMirroredRoomAt(int x, int y) { return fMirrorRoomSeenAt(kGlowRoom, x, y); }

uint32_t fUnderTint(uint32_t nColor) { return fMix(WHITE, nColor, GLOW_MIRROR_ALPHA / 255.0f); }

// The quads seen directly and in the mirror, 256 ahead (pixels 20 .. 140
// across, 20 .. 100 down: the room behind the eye under the tint).
// Directly the glow covers pixels -4 .. 36 across, 40 .. 80 down, the panel
// 124 .. 164, both with their top half above row 60. The mirror shows each
// where the reflected view sees the quad's own point: 352 from the eye's
// image (512, 0, 128), pixels 41.8 .. 60 (the glow) and 100 .. 118.2 (the
// panel) across, 50.9 .. 69.1 down. The glow, facing the mirrored view,
// turns its up axis over there: its bottom half above row 60. The panel
// keeps its axes: its reflection has its top half above row 60. The
// mirror's tint is drawn over the mirrored quads; the direct ones are added
// over the tint.
SScene fBlendedPolygonInMirror()
{
    SScene Scene;
    Scene.mszName = "BlendedPolygonInMirror";
    Scene.mszWorld = "glow.zlv";
    Scene.mfWrite = fWriteGlowRoom;
    auto pObjects = std::make_shared<SSceneObjects>();
    SSceneShot Shot;
    Shot.mszName = "two quads before the mirror";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mnFrames = 2;
    Shot.mfView = [pObjects](SViewDef& View, SSceneFrame& Frame) {
        for (int i = 0; i < 2; ++i)
            fBirthEffectObject(pObjects->mObjects[i], Frame, kBlendEffectors[i], kBlendPoints[i]);
        fShowObjects(View, *pObjects, 2);
    };
    auto Direct = [](int x, int y, uint32_t nGlow) { return fAddSat(fUnderTint(fMirroredRoomAt(x, y)), nGlow); };
    auto Mirrored = [](int x, int y, uint32_t nGlow) { return fUnderTint(fAddSat(fMirroredRoomAt(x, y), nGlow)); };
    Shot.mPoints = {{28, 48, Direct(28, 48, GLOW_TOP), "the glow's upper half, seen directly"},
                    {28, 72, Direct(28, 72, GLOW_BOTTOM), "its lower half"},
                    {51, 55, Mirrored(51, 55, GLOW_BOTTOM), "the glow in the mirror, above: its lower half"},
                    {51, 65, Mirrored(51, 65, GLOW_TOP), "the glow in the mirror, below: its upper half"},
                    {51, 40, fUnderTint(fMirroredRoomAt(51, 40)), "above the mirrored glow"},
                    {39, 60, fUnderTint(fMirroredRoomAt(39, 60)), "between the two images"},
                    {75, 60, fUnderTint(fMirroredRoomAt(75, 60)), "right of the mirrored glow"},
                    {132, 48, Direct(132, 48, GLOW_TOP), "the panel's upper half, seen directly"},
                    {132, 72, Direct(132, 72, GLOW_BOTTOM), "its lower half"},
                    {109, 55, Mirrored(109, 55, GLOW_TOP), "the panel in the mirror, above: its upper half"},
                    {109, 65, Mirrored(109, 65, GLOW_BOTTOM), "the panel in the mirror, below: its lower half"},
                    {121, 60, fUnderTint(fMirroredRoomAt(121, 60)), "between the panel's two images"}};
    Scene.mShots = {Shot};
    return Scene;
}

// Texture environments from one effector to the next, all drawn opaque in
// the order of their surfaces (the order of their ids). Two effectors blend
// their texel over their vertex colour by the vertex alpha (TexColorOp
// BlendDiffuseAlpha): texel x a + colour x (1 - a); one adds (ONE ONE) a
// second layer after that, white times its colour; the others modulate
// their texel by their colour, one of them two layers merged into one on a
// multitexture device (the second texture times the vertex colour, times
// the first texture, on two units). A stage or unit left in the blend's
// environment shows the texel alone on the layer after it (the vertex
// alpha there is 1), the vertex colour lost. In drawing order:
// 0 floor     blend, a = 0.25
// 1 ceiling   merged, right after a blend
// 2 -x wall   white times its colour (not seen)
// 3 +x wall   blend, a = 0.25, then the added layer
// 4 -y wall   blend, a = 0.75
// 5 +y wall   one texel times its colour, right after a blend
constexpr uint32_t BDA_TEXEL = fRgb(240, 200, 40), BDA_COLOR = fRgb(40, 80, 200);
constexpr int kBdaAlphas[2] = {63, 191};  // AlphaGen Fixed 0.25 and 0.75, x 255 truncated
constexpr uint32_t BDA_ADDED = fRgb(40, 40, 40);
constexpr uint32_t MERGED_FIRST = fRgb(200, 200, 240), MERGED_SECOND = fRgb(255, 160, 200);
constexpr uint32_t MERGED_COLOR = fRgb(128, 255, 128);
constexpr uint32_t AFTER_TEXEL = fRgb(200, 220, 120), AFTER_COLOR = fRgb(255, 128, 64);
constexpr uint32_t SIDE_COLOR = fRgb(90, 200, 160);

std::string fBlendDiffuseLayer(const char* szAlpha)
{
    return fEfSection("Layer", {"Map = scenes/bda_texel", fFixedColorGen(BDA_COLOR),
                                std::string("AlphaGen 'Fixed' (") + szAlpha + ")", "TexColorOp = BlendDiffuseAlpha"});
}

void fWriteEnvironmentRoom(CSceneData& Data)
{
    Data.mfEffector("scenes/blend_quarter", fBlendDiffuseLayer("0.25"));
    Data.mfEffector("scenes/merged", fEfSection("Layer", {"Map = scenes/merged_first", fFixedColorGen(MERGED_COLOR)}) +
                                         fEfSection("Layer", {"Map = scenes/merged_second", "Blend (DST_COLOR ZERO)"}));
    Data.mfEffector("scenes/side", fFlatBody(SIDE_COLOR));
    Data.mfEffector("scenes/blend_added", fBlendDiffuseLayer("0.25") +
                                              fEfSection("Layer", {"Map = scenes/white", fFixedColorGen(BDA_ADDED),
                                                                   "Blend (ONE ONE)"}));
    Data.mfEffector("scenes/blend_three_quarters", fBlendDiffuseLayer("0.75"));
    Data.mfEffector("scenes/after", fEfSection("Layer", {"Map = scenes/after_texel", fFixedColorGen(AFTER_COLOR)}));
    Data.mfFlatTexture("scenes/bda_texel", 0xFF000000u | BDA_TEXEL);
    Data.mfFlatTexture("scenes/merged_first", 0xFF000000u | MERGED_FIRST);
    Data.mfFlatTexture("scenes/merged_second", 0xFF000000u | MERGED_SECOND);
    Data.mfFlatTexture("scenes/after_texel", 0xFF000000u | AFTER_TEXEL);
    const char* const Names[6] = {"scenes/blend_quarter", "scenes/merged", "scenes/side", "scenes/blend_added",
                                  "scenes/blend_three_quarters", "scenes/after"};
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    Data.mfWorld("environments.zlv", fBoxRoom(Names, Tints));
}

SScene fEnvironmentAfterBlendDiffuseAlpha()
{
    SScene Scene;
    Scene.mszName = "EnvironmentAfterBlendDiffuseAlpha";
    Scene.mszWorld = "environments.zlv";
    Scene.mfWrite = fWriteEnvironmentRoom;
    auto Blended = [](int nAlpha) { return fMix(BDA_TEXEL, BDA_COLOR, float(nAlpha) / 255.0f); };
    // Facing +x: the floor below, the ceiling above, the +x wall ahead, the
    // +y wall left, the -y wall right.
    SSceneShot Shot;
    Shot.mszName = "facing +x";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mnFrames = 2;
    Shot.mPoints = {
        {80, 112, Blended(kBdaAlphas[0]), "the floor: its texel over its colour by a quarter"},
        {80, 8, fModulate(fModulate(MERGED_SECOND, MERGED_COLOR), MERGED_FIRST),
         "the ceiling: two textures and the vertex colour on two units"},
        {80, 60, fAddSat(Blended(kBdaAlphas[0]), BDA_ADDED), "the +x wall: the blend, plus the added layer"},
        {150, 60, Blended(kBdaAlphas[1]), "the -y wall: its texel over its colour by three quarters"},
        {10, 60, fModulate(AFTER_TEXEL, AFTER_COLOR), "the +y wall: its texel times its colour"}};
    Scene.mShots = {Shot};
    return Scene;
}
}  // namespace

std::vector<SScene> fMirrorScenes() { return {fBlendedPolygonInMirror(), fEnvironmentAfterBlendDiffuseAlpha()}; }
