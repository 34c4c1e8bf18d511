// The scenes. Window SCENE_W x SCENE_H (160 x 120), 90 x 73.74 degrees: a
// point at distance d ahead, l to the left and u up lands on the pixel
// (80 - 80 l / d, 60 - 80 u / d).
#include <cstring>
#include <memory>

#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneKit.h"
#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
// The lit room: every surface the stone texture under its own lightmap tint.
constexpr uint32_t STONE = fRgb(200, 160, 100);
constexpr uint32_t kRoomTints[6] = {fRgb(255, 255, 255), fRgb(64, 64, 255), fRgb(255, 64, 64),
                                    fRgb(128, 255, 64), fRgb(64, 255, 255), fRgb(255, 255, 64)};

void fWriteLitRoom(CSceneData& Data)
{
    Data.mfEffector("scenes/lit", fLitBody("scenes/stone"));
    Data.mfFlatTexture("scenes/stone", 0xFF000000u | STONE);
    Data.mfWorld("lit.zlv", fBoxRoom(LIT_ROOM_NAMES, kRoomTints));
}

SScene fLightmapUnderTexture()
{
    SScene Scene;
    Scene.mszName = "LightmapUnderTexture";
    Scene.mszWorld = "lit.zlv";
    Scene.mfWrite = fWriteLitRoom;
    // From the centre along +x: the +x wall 256 ahead spans x 20 .. 140,
    // y 20 .. 100; the floor below, the ceiling above, -y to the right.
    SSceneShot Shot;
    Shot.mszName = "facing +x";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mPoints = {{80, 60, fModulate(STONE, kRoomTints[3]), "the +x wall: stone times its tint"},
                    {80, 112, fModulate(STONE, kRoomTints[0]), "the floor: stone under white light"},
                    {80, 8, fModulate(STONE, kRoomTints[1]), "the ceiling"},
                    {150, 60, fModulate(STONE, kRoomTints[4]), "the -y wall on the right"}};
    Scene.mShots = {Shot};
    return Scene;
}

// Sky box sides in their texture order "rt", "bk", "lf", "ft", "up", "dn";
// side k of the box shows box texture {0, 2, 1, 3, 4, 5}[k]: +x "rt", -x
// "lf", +y "bk", -y "ft", up "up", down "dn". Drawn in the sky box colour,
// 252 / 255 of white unless the script sets it.
const char* const kSkySides[6] = {"rt", "bk", "lf", "ft", "up", "dn"};
constexpr uint32_t kSkyColors[6] = {fRgb(255, 0, 0), fRgb(0, 255, 0), fRgb(0, 0, 255),
                                    fRgb(255, 255, 0), fRgb(0, 255, 255), fRgb(255, 0, 255)};
constexpr uint32_t SKY_BOX_COLOR = fRgb(252, 252, 252);

void fWriteSkyRoom(CSceneData& Data, const std::string& SkyBody)
{
    Data.mfEffector("scenes/sky", SkyBody);
    Data.mfEffector("scenes/marker", fEfSection("Params", {"Cull = None"}) + fEfSection("Layer", {"Map = scenes/white"}));
    for (int k = 0; k < 6; ++k)
        Data.mfFlatTexture(std::string("scenes/sky_") + kSkySides[k], 0xFF000000u | kSkyColors[k]);
    const char* const Names[6] = {"scenes/sky", "scenes/sky", "scenes/sky", "scenes/sky", "scenes/sky", "scenes/sky"};
    const uint32_t Tints[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
    Data.mfWorld("sky.zlv", fBoxRoom(Names, Tints, 0x4));
}

SScene fSkyBoxSides()
{
    SScene Scene;
    Scene.mszName = "SkyBoxSides";
    Scene.mszWorld = "sky.zlv";
    Scene.mfWrite = [](CSceneData& Data) { fWriteSkyRoom(Data, fEfSection("Params", {"SkyBox = scenes/sky"})); };
    const struct
    {
        const char* mszName;
        float mfPitch, mfYaw;
        int nTexture;
    } kLooks[] = {{"+x: rt", 0, 0, 0}, {"+y: bk", 0, 90, 1}, {"-x: lf", 0, 180, 2},
                  {"-y: ft", 0, 270, 3}, {"up: up", -90, 0, 4}, {"down: dn", 90, 0, 5}};
    for (const auto& Look : kLooks)
    {
        const uint32_t nColor = fModulate(kSkyColors[Look.nTexture], SKY_BOX_COLOR);
        Scene.mShots.push_back(fLook(Look.mszName, Look.mfPitch, Look.mfYaw,
                                     {{80, 60, nColor, "the centre"}, {20, 30, nColor, "up left"},
                                      {140, 70, nColor, "right, below the centre"}}));
    }
    return Scene;
}

// A view whose world gives no render item is still set up and shows its
// sky: the sky room without the marker quad. Over it a light's glow lies
// where the view puts it, also when the view looks elsewhere than the frame
// before: a fan added from the light's colour, 0.35 of its radius towards
// the eye, to a black rim of that radius. Corvane gives the fan's centre
// the light's colour, Miraxel a fifth of it. The light is 150 ahead along
// +y, radius 200: the rim 70 across, 37 pixels.
SScene fViewsWithoutRenderItems()
{
    SScene Scene;
    Scene.mszName = "ViewsWithoutRenderItems";
    Scene.mszWorld = "sky.zlv";
    Scene.mVars = {{"r_SmoothDlights", "1"}};
    Scene.mfWrite = [](CSceneData& Data) {
        fWriteSkyRoom(Data, fEfSection("Params", {"SkyBox = scenes/sky"}));
        Data.mfFlatTexture("T00/white", 0xFFFFFFFF);
    };
    const uint32_t nRt = fModulate(kSkyColors[0], SKY_BOX_COLOR), nBk = fModulate(kSkyColors[1], SKY_BOX_COLOR);
    SSceneShot Sky;
    Sky.mszName = "the sky alone, +x";
    std::memcpy(Sky.mEye, ROOM_CENTRE, sizeof(Sky.mEye));
    Sky.mPoints = {{80, 60, nRt, "the centre"}, {20, 30, nRt, "up left"}, {140, 70, nRt, "right, below the centre"}};

    SSceneShot Glow;
    Glow.mszName = "a glow over the sky alone, +y";
    std::memcpy(Glow.mEye, ROOM_CENTRE, sizeof(Glow.mEye));
    Glow.mAngles[1] = 90.0f;
    auto pLight = std::make_shared<SDynLight>();
    std::memcpy(pLight->mOrigin, ROOM_CENTRE, sizeof(pLight->mOrigin));
    pLight->mOrigin[1] += 150.0f;
    pLight->mColor[0] = pLight->mColor[2] = 1.0f;
    pLight->mfRadius = 200.0f;
    Glow.mfView = [pLight](SViewDef& View, SSceneFrame&) {
        View.mnNumLights = 1;
        View.mpLights = pLight.get();
    };
    Glow.mPoints = {{80, 60, fAddSat(nBk, fRgb(255, 0, 255)), "the glow's centre: the light's colour added",
                     SCENE_UNCHECKED_ON_MIRAXEL},
                    {80, 60, fAddSat(nBk, fRgb(51, 0, 51)), "the glow's centre: a fifth of the light's colour added",
                     SCENE_UNCHECKED_ON_CORVANE},
                    {130, 60, nBk, "50 pixels right: beyond the rim"},
                    {80, 10, nBk, "50 pixels up: beyond the rim"}};
    Scene.mShots = {Sky, Glow};
    return Scene;
}

}  // namespace

const std::vector<SScene>& fScenes()
{
    static const std::vector<SScene> gScenes = [] {
        std::vector<SScene> Scenes = {fLightmapUnderTexture(), fSkyBoxSides(), fViewsWithoutRenderItems()};
        for (SScene& Scene : fWorldScenes())
            Scenes.push_back(std::move(Scene));
        for (SScene& Scene : fEffectScenes())
            Scenes.push_back(std::move(Scene));
        for (SScene& Scene : fMirrorScenes())
            Scenes.push_back(std::move(Scene));
        for (SScene& Scene : fFaultScenes())
            Scenes.push_back(std::move(Scene));
        for (SScene& Scene : fClientScenes())
            Scenes.push_back(std::move(Scene));
        for (SScene& Scene : fNestedScenes())
            Scenes.push_back(std::move(Scene));
        return Scenes;
    }();
    return gScenes;
}
