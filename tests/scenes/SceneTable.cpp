// The scenes. Window SCENE_W x SCENE_H (160 x 120), 90 x 73.74 degrees: a
// point at distance d ahead, l to the left and u up lands on the pixel
// (80 - 80 l / d, 60 - 80 u / d).
#include <array>
#include <cstring>

#include "Geometry/MathLib.h"
#include "RenderDll/Common/EffectorRecord.h"
#include "RenderDll/Common/Render3D.h"
#include "host/DriverLoader.h"
#include "tests/scenes/Scene.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/world/BoxRoomWorld.h"

namespace
{
constexpr int SLOT_EFFECTOR_FOR_NAME = 61;
constexpr int SLOT_ADD_POLYGON = 65;

// A client polygon through slots 61 and 65: the effector's quad of four
// world-space corners, white vertices.
void fAddQuad(void* pRenderer, const char* szEffector, const float (&Corners)[4][3])
{
    SEffector* pEf = fCallSlot<SEffector*>(pRenderer, SLOT_EFFECTOR_FOR_NAME, szEffector, -1, int(EFK_Screen), 0);
    if (!pEf)
        return;
    float Verts[4][6] = {};
    const uint32_t nWhite = 0xFFFFFFFF;
    const float St[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        std::memcpy(Verts[i], Corners[i], sizeof(Corners[i]));
        std::memcpy(&Verts[i][3], &nWhite, 4);
        Verts[i][4] = St[i][0];
        Verts[i][5] = St[i][1];
    }
    fCallSlot<int>(pRenderer, SLOT_ADD_POLYGON, pEf->mnId, 4, &Verts[0][0]);
}

// A view whose world gives no render item draws nothing, not even its
// sky: a small white marker quad 50 ahead of the eye, at the pixel (8, 7).
std::function<void(SSceneFrame&)> fMarker(const float* pEye, const float* pAngles)
{
    std::array<float, 6> At;
    std::memcpy(At.data(), pEye, 12);
    std::memcpy(At.data() + 3, pAngles, 12);
    return [At](SSceneFrame& Frame) {
        float Forward[3], Right[3], Up[3];
        AnglesToAxes(At.data() + 3, Forward, Right, Up);
        float Corners[4][3];
        const float Offsets[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                Corners[k][i] = At[size_t(i)] + 50 * Forward[i] - (45 + Offsets[k][0]) * Right[i] + (33 + Offsets[k][1]) * Up[i];
        fAddQuad(Frame.mpRenderer, "scenes/marker", Corners);
    };
}

// The box room (x -256 .. 256, y -192 .. 192, z 0 .. 256) without patch or
// light style, its surfaces 0..5 (floor, ceiling, walls -x, +x, -y, +y)
// each with its own texture info named by Effectors[k], every lightmap
// texel of surface k the colour Tints[k] (0xRRGGBB).
SWorldPackDesc fBoxRoom(const char* const (&Effectors)[6], const uint32_t (&Tints)[6], int32_t nFlags = 0)
{
    SBoxRoomDesc Desc;
    Desc.mbPatch = false;
    Desc.mbLightStyle = false;
    SWorldPackDesc Pack = fWorldBoxRoom(Desc);
    for (int k = 0; k < 6; ++k)
    {
        SWorldFileSurface& Surface = Pack.mSurfaces[size_t(k)];
        SWorldFileTexInfo Info = Pack.mTexInfos[size_t(Surface.mnTexInfo)];
        fWorldSetName(Info.mszName, Effectors[k]);
        Info.mnFlags = nFlags;
        Pack.mTexInfos.push_back(Info);
        Surface.mnTexInfo = int32_t(Pack.mTexInfos.size() - 1);
        for (int y = 0; y < Surface.mnLightmapHeight; ++y)
            for (int x = 0; x < Surface.mnLightmapWidth; ++x)
            {
                uint8_t* p =
                    &Pack.mLighting[(size_t(Surface.mnLightmapY + y) * WORLD_LIGHTMAP_SIZE + size_t(Surface.mnLightmapX + x)) * 3];
                p[0] = uint8_t(Tints[k] >> 16);
                p[1] = uint8_t(Tints[k] >> 8);
                p[2] = uint8_t(Tints[k]);
            }
    }
    return Pack;
}

constexpr float ROOM_CENTRE[3] = {0.0f, 0.0f, 128.0f};
constexpr uint32_t WHITE = 0xFFFFFF;

// An opaque texture under the world's lightmap: two layers, the lightmap
// and the texture multiplied into it.
std::string fLitBody(const std::string& Texture)
{
    return fEfSection("Layer", {"Map = $Lightmap"}) +
           fEfSection("Layer", {"Map = " + Texture, "Blend (DST_COLOR ZERO)"});
}

// The lit room: every surface the stone texture under its own lightmap tint.
constexpr uint32_t STONE = fRgb(200, 160, 100);
constexpr uint32_t kRoomTints[6] = {fRgb(255, 255, 255), fRgb(64, 64, 255), fRgb(255, 64, 64),
                                    fRgb(128, 255, 64), fRgb(64, 255, 255), fRgb(255, 255, 64)};

void fWriteLitRoom(CSceneData& Data)
{
    Data.mfEffector("scenes/lit", fLitBody("scenes/stone"));
    Data.mfFlatTexture("scenes/stone", 0xFF000000u | STONE);
    const char* const Names[6] = {"scenes/lit", "scenes/lit", "scenes/lit", "scenes/lit", "scenes/lit", "scenes/lit"};
    Data.mfWorld("lit.zlv", fBoxRoom(Names, kRoomTints));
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

SSceneShot fLook(const char* szName, float fPitch, float fYaw, std::vector<SScenePoint> Points)
{
    SSceneShot Shot;
    Shot.mszName = szName;
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mAngles[0] = fPitch;
    Shot.mAngles[1] = fYaw;
    Shot.mPoints = std::move(Points);
    Shot.mfBefore = fMarker(Shot.mEye, Shot.mAngles);
    return Shot;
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

}  // namespace

const std::vector<SScene>& fScenes()
{
    static const std::vector<SScene> gScenes = {fLightmapUnderTexture(), fSkyBoxSides()};
    return gScenes;
}
