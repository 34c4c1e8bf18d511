// Scenes of the effects and of the 2D slots: pictures, partial pictures and
// text over a cleared screen, screen effectors with vertex colours, coronas
// and sun flares, particle sprays, blended polygons and motion models.
// Window and camera as in SceneTable.cpp.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "host/DriverLoader.h"
#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneKit.h"
#include "tests/support/TestHost.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/motion/MotionModelDesc.h"
#include "tools/world/BoxRoomWorld.h"
#include "tools/world/WorldPointSurface.h"

namespace
{
enum
{
    SLOT_PRINT_TEXT = 2,
    SLOT_LOAD_MODEL = 20,
    SLOT_DRAW_PIC_FOR_TEX_NAME = 27,
    SLOT_DRAW_PIC_BY_NAME = 33,
    SLOT_DRAW_EF = 35,
    SLOT_DRAW_PIC_PART_BY_NAME = 36,
    SLOT_FLUSH_REND_ITEMS = 41,
    SLOT_EFFECTOR_FOR_NAME = 61,
};

constexpr uint32_t WHITE_TEXT = fRgb(255, 255, 255);

// An 8 x 8 texture of four 4 x 4 quadrants, top left, top right, bottom
// left, bottom right, rows from the top.
std::vector<uint32_t> fQuadrants(const uint32_t (&Colors)[4])
{
    std::vector<uint32_t> Texels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            Texels[size_t(y * 8 + x)] = 0xFF000000u | Colors[(y / 4) * 2 + x / 4];
    return Texels;
}

constexpr uint32_t kQuadrants[4] = {fRgb(255, 0, 0), fRgb(0, 255, 0), fRgb(0, 0, 255), fRgb(255, 255, 0)};

// Pictures by name (slot 33: the whole texture over the rectangle, s across,
// t down), a part of one (slot 36: the source rectangle in texels of the
// effector's texture) and a line of text in the white font, on a screen
// without a world. Glyphs are 8 x 12 with a spacing of 2: "AB" at (20, 80)
// covers x 20 .. 28 and 30 .. 38, y 80 .. 92.
SScene fPictures2D()
{
    SScene Scene;
    Scene.mszName = "Pictures2D";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/picture", fEfSection("Params", {"Cull = None"}) +
                                              fEfSection("Layer", {"Map = scenes/quadrants", "NoDepthTest"}));
        Data.mfTexture("scenes/quadrants", 8, 8, fQuadrants(kQuadrants));
    };
    SSceneShot Shot;
    Shot.mszName = "pictures and text";
    Shot.mfAfter = [](SSceneFrame& Frame) {
        fClearBackdrop(Frame.mpRenderer);
        float White[4] = {1, 1, 1, 1};
        fCallSlot<int>(Frame.mpRenderer, SLOT_DRAW_PIC_BY_NAME, "scenes/picture", 10, 10, 40, 40, White);
        int Dest[4] = {70, 10, 40, 40};
        int Source[4] = {4, 0, 4, 4};
        fCallSlot<int>(Frame.mpRenderer, SLOT_DRAW_PIC_PART_BY_NAME, "scenes/picture", Dest, Source, White);
        fCallSlot<void>(Frame.mpRenderer, SLOT_FLUSH_REND_ITEMS, 0);
        fTestHost().mfSetTextCursor(20, 80);
        fCallSlot<int>(Frame.mpRenderer, SLOT_PRINT_TEXT, "AB", 0, 1);
    };
    Shot.mPoints = {{20, 20, kQuadrants[0], "the picture's top left"},
                    {40, 20, kQuadrants[1], "the picture's top right"},
                    {20, 40, kQuadrants[2], "the picture's bottom left"},
                    {40, 40, kQuadrants[3], "the picture's bottom right"},
                    {5, 5, BACKDROP, "beside the picture"},
                    {85, 25, kQuadrants[1], "the part: the top right quadrant, upper left"},
                    {95, 35, kQuadrants[1], "the part: the top right quadrant, lower right"},
                    {24, 86, WHITE_TEXT, "the glyph A"},
                    {29, 86, BACKDROP, "the spacing after A"},
                    {34, 86, WHITE_TEXT, "the glyph B"},
                    {24, 95, BACKDROP, "below the line"}};
    Scene.mShots = {Shot};
    return Scene;
}

// Pictures of one colour cover exactly their rectangles, by texture name
// (slot 27, drawn at once) and by effector name (slot 33, queued until the
// flush): a rectangle at x, y of 40 x 40 takes the pixels x .. x + 39 and
// y .. y + 39, every corner pixel inside, every pixel next to an edge
// outside.
constexpr uint32_t PICTURE_FLAT = fRgb(230, 120, 30);

// The points of a picture's rectangle at x, y (the pixel says which picture).
std::vector<SScenePoint> fPictureEdgePoints(int x, int y, uint32_t nUncheckedOn = 0)
{
    const struct
    {
        int dx, dy;
        bool mbInside;
        const char* mszWhat;
    } Offsets[] = {{0, 0, true, "top left pixel"},       {39, 0, true, "top right pixel"},
                   {39, 39, true, "bottom right pixel"}, {0, 39, true, "bottom left pixel"},
                   {-1, 20, false, "left of the edge"},  {40, 20, false, "right of the edge"},
                   {20, -1, false, "above the edge"},    {20, 40, false, "below the edge"}};
    std::vector<SScenePoint> Points;
    for (const auto& Offset : Offsets)
        Points.push_back(
            {x + Offset.dx, y + Offset.dy, Offset.mbInside ? PICTURE_FLAT : BACKDROP, Offset.mszWhat, nUncheckedOn});
    return Points;
}

SScene fPictureEdges()
{
    SScene Scene;
    Scene.mszName = "PictureEdges";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/flat_picture", fEfSection("Params", {"Cull = None"}) +
                                                   fEfSection("Layer", {"Map = scenes/flat_texel", "NoDepthTest"}));
        Data.mfFlatTexture("scenes/flat_texel", 0xFF000000u | PICTURE_FLAT);
    };
    SSceneShot Shot;
    Shot.mszName = "two pictures";
    Shot.mfAfter = [](SSceneFrame& Frame) {
        fClearBackdrop(Frame.mpRenderer);
        float White[4] = {1, 1, 1, 1};
        fCallSlot<int>(Frame.mpRenderer, SLOT_DRAW_PIC_FOR_TEX_NAME, "scenes/flat_texel", 20, 20, 40, 40, 0);
        fCallSlot<int>(Frame.mpRenderer, SLOT_DRAW_PIC_BY_NAME, "scenes/flat_picture", 90, 20, 40, 40, White);
        fCallSlot<void>(Frame.mpRenderer, SLOT_FLUSH_REND_ITEMS, 0);
    };
    // Corvane gives slot 27's picture the depth m[10] + m[14] of the frame's
    // projection, which in a frame without a world view lies outside 0 .. 1:
    // the stand-in's replay clips the picture there, Wine's device draws it.
    // Unchecked on Corvane.
    Shot.mPoints = fPictureEdgePoints(20, 20, SCENE_UNCHECKED_ON_CORVANE);
    for (const SScenePoint& Point : fPictureEdgePoints(90, 20))
        Shot.mPoints.push_back(Point);
    Scene.mShots = {Shot};
    return Scene;
}

// The box room (x -256 .. 256, y -192 .. 192, z 0 .. 256) with every
// surface drawn by one effector, no patch and no light style.
SWorldPackDesc fPlainRoom(const char* szEffector)
{
    SBoxRoomDesc Desc;
    Desc.mbPatch = false;
    Desc.mbLightStyle = false;
    Desc.mFloorEffector = Desc.mCeilingEffector = Desc.mWallEffector = szEffector;
    return fWorldBoxRoom(Desc);
}

// The effector quad of slot 35 with a colour of four floats.
void fDrawEf(void* pRenderer, const char* szEffector, int x, int y, int w, int h, const float (&Color)[4])
{
    SEffector* pEf = fCallSlot<SEffector*>(pRenderer, SLOT_EFFECTOR_FOR_NAME, szEffector, -1, int(EFK_Screen), 0);
    fCallSlot<int>(pRenderer, SLOT_DRAW_EF, pEf, x, y, w, h, const_cast<float*>(Color));
}

// A colour of four floats as the bytes the drivers pack: each x 255,
// truncated.
uint32_t fPacked(const float (&Color)[4])
{
    return fRgb(int(Color[0] * 255), int(Color[1] * 255), int(Color[2] * 255));
}

// A screen effector whose layer takes the vertex colours (rgbGen
// FromClient) over a room whose walls choose the texture alone
// (TexColorOp SelectArg1, white vertices): the 2D state makes stage 0
// modulate again, so the quad shows texel x vertex colour, not the texel and
// not the texel under white.
constexpr uint32_t GREY_TEXEL = fRgb(200, 200, 200);
constexpr uint32_t WALL_TEXEL = fRgb(90, 140, 60);
// Colours whose red and blue differ: SceneTableClient.cpp.
constexpr float kTint[4] = {0.5f, 1.0f, 0.5f, 1.0f};
constexpr float kSecondTint[4] = {0.8f, 0.3f, 0.8f, 1.0f};

SScene fScreenEffectorColours()
{
    SScene Scene;
    Scene.mszName = "ScreenEffectorColours";
    Scene.mszWorld = "plain.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/wall", fEfSection("Layer", {"Map = scenes/wall_texel", "TexColorOp = SelectArg1"}));
        Data.mfFlatTexture("scenes/wall_texel", 0xFF000000u | WALL_TEXEL);
        Data.mfEffector("scenes/tinted", fEfSection("Params", {"Cull = None"}) +
                                             fEfSection("Layer", {"Map = scenes/grey", "rgbGen = FromClient",
                                                                  "NoDepthTest"}));
        Data.mfFlatTexture("scenes/grey", 0xFF000000u | GREY_TEXEL);
        Data.mfWorld("plain.zlv", fPlainRoom("scenes/wall"));
    };
    SSceneShot Shot;
    Shot.mszName = "facing +x";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mfAfter = [](SSceneFrame& Frame) {
        fDrawEf(Frame.mpRenderer, "scenes/tinted", 30, 30, 40, 40, kTint);
        fDrawEf(Frame.mpRenderer, "scenes/tinted", 90, 30, 40, 40, kSecondTint);
        fCallSlot<void>(Frame.mpRenderer, SLOT_FLUSH_REND_ITEMS, 0);
    };
    Shot.mPoints = {{50, 50, fModulate(GREY_TEXEL, fPacked(kTint)), "the first quad: texel x its colour"},
                    {110, 50, fModulate(GREY_TEXEL, fPacked(kSecondTint)), "the second quad: texel x its colour"},
                    {80, 90, WALL_TEXEL, "the wall below the quads: its texel"}};
    Scene.mShots = {Shot};
    return Scene;
}

// Two motion models of different shapes in one view without a world: the
// box (16 wide, 24 high, 12 deep) and the pyramid (the same base, its apex
// 24 above), skinned in the fixed green of their effector, stand 100 ahead
// of the eye, 30 to the left and 30 to the right, their base 10 below it.
// Each object shows the shape of its own model.
constexpr uint32_t MODEL_GREEN = fRgb(0, 255, 0);
constexpr uint32_t BLACK = fRgb(0, 0, 0);

SSceneShot fModelsShot(const char* szName, bool bBoxLeft, std::shared_ptr<SSceneObjects> pObjects)
{
    SSceneShot Shot;
    Shot.mszName = szName;
    Shot.mfView = [bBoxLeft, pObjects](SViewDef& View, SSceneFrame& Frame) {
        auto Index = [&Frame](const char* szModel) {
            const CModel* pModel = fCallSlot<CModel*>(Frame.mpRenderer, SLOT_LOAD_MODEL, szModel, 1);
            return pModel ? pModel->mnIndex : 0;
        };
        const int nBox = Index("box.zmd"), nPyramid = Index("pyramid.zmd");
        const float kY[2] = {30, -30};
        for (int i = 0; i < 2; ++i)
        {
            CCObject& Object = pObjects->mObjects[i];
            fPlaceObject(Object, 100, kY[i], -10);
            Object.mnModel = static_cast<uint8_t>((i == 0) == bBoxLeft ? nBox : nPyramid);
        }
        fShowObjects(View, *pObjects, 2);
    };
    Shot.mfBefore = fClearToBlack;
    Shot.mPoints = {{50, 44, bBoxLeft ? MODEL_GREEN : BLACK, "upper corner of the left object's near face"},
                    {56, 56, MODEL_GREEN, "the left object's middle"},
                    {98, 44, bBoxLeft ? BLACK : MODEL_GREEN, "upper corner of the right object's near face"},
                    {104, 56, MODEL_GREEN, "the right object's middle"}};
    return Shot;
}

SScene fTwoMotionModels()
{
    SScene Scene;
    Scene.mszName = "TwoMotionModels";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("models/sample/body", fEfSection("Params", {"Sort = Opaque", "Cull = None"}) +
                                                  fEfSection("Layer", {"Map = scenes/white", "rgbGen 'Fixed' (0 1 0)"}));
        fMotionWriteModel(Data.mfPath("models/box.zmd"), fMotionSampleModel());
        fMotionWriteModel(Data.mfPath("models/pyramid.zmd"), fMotionSampleLevel());
    };
    auto pObjects = std::make_shared<SSceneObjects>();
    Scene.mShots = {fModelsShot("the box at the left", true, pObjects),
                    fModelsShot("the pyramid at the left", false, pObjects)};
    return Scene;
}

// A particle spray whose particles stay where they are born: one a frame,
// no speed, no force, one colour from birth to death, 20 units wide, drawn
// as quads facing the eye in the layer's vertex colours (rgbGen FromClient:
// the colour bytes trunc(channel x 255)). Its object stands 50 ahead of the
// eye without a world: the quads cover x 64 .. 96, y 44 .. 76.
constexpr float kSprayColor[4] = {1.0f, 0.5f, 0.25f, 1.0f};

// A spray of 16 particles of that colour, one emitted a frame with no
// speed, nSize units wide, under the force (0 0 nForceZ); Extra goes inside
// the effect after the particle block. Quads in the layer's vertex colours.
std::string fSprayEffector(int nSize, int nForceZ, const std::string& Extra)
{
    const std::string Size = std::to_string(nSize);
    return "  ClientEffect 'ParticleSpray'\n  {\n"
           "    TotalParticles = 16 Emits = 1 VarEmits = 0\n"
           "    Particle {\n"
           "      Yaw = 0 VarYaw = 0 Pitch = 0 VarPitch = 0 Speed = 0 VarSpeed = 0\n"
           "      Life = 100 VarLife = 0 StartSize = " +
           Size + " EndSize = " + Size +
           " Polygons\n"
           "      StartColor (1 0.5 0.25 1) VarStartColor (0 0 0 0)\n"
           "      EndColor (1 0.5 0.25 1) VarEndColor (0 0 0 0) Force (0 0 " +
           std::to_string(nForceZ) + ")\n    }\n" + Extra + "  }\n" + fEfSection("Params", {"Cull = None"}) +
           fEfSection("Layer", {"Map = scenes/white", "rgbGen = FromClient"});
}

// The spray's object, 50 ahead of the eye, born at this frame with the
// effector szEffector.
void fBirthSpray(CCObject& Object, const SSceneFrame& Frame, const char* szEffector)
{
    fPlaceObject(Object, 50, 0, 0);
    Object.mpClientEffect =
        fCallSlot<SEffector*>(Frame.mpRenderer, SLOT_EFFECTOR_FOR_NAME, szEffector, -1, int(EFK_WorldEffect), 0);
    Object.mfSpawnTime = Frame.mfTime;
}

SScene fParticleSpray()
{
    SScene Scene;
    Scene.mszName = "ParticleSpray";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/spray", fSprayEffector(20, 0, ""));
    };
    auto pObjects = std::make_shared<SSceneObjects>();
    SSceneShot Shot;
    Shot.mszName = "three frames";
    Shot.mnFrames = 3;
    Shot.mfView = [pObjects](SViewDef& View, SSceneFrame& Frame) {
        if (Frame.mnFrame == 0)
            fBirthSpray(pObjects->mObjects[0], Frame, "scenes/spray");
        fShowObjects(View, *pObjects, 1);
    };
    Shot.mfBefore = fClearToBlack;
    Shot.mPoints = {{80, 60, fPacked(kSprayColor), "the particles' quad, its centre"},
                    {68, 48, fPacked(kSprayColor), "near its upper left corner"},
                    {92, 72, fPacked(kSprayColor), "near its lower right corner"},
                    {60, 60, BLACK, "left of the quad"},
                    {80, 80, BLACK, "below the quad"}};
    Scene.mShots = {Shot};
    return Scene;
}

// A spray that collides with the host's world: one particle a frame, born
// at its object 50 ahead of the eye (without a world) with no speed, 12
// units wide, falling under a force of 16 a frame; the host's solid box
// below has its top 20 under the eye. The first particle reaches 16 below
// at its third step and is stopped on the box's top at its fourth, where the
// checked (fourth) frame draws it, over z -26 .. -14: y 82 .. 102 on the
// screen (1.6 pixels a unit). The second particle, 16 below, reaches down
// to y 95; unstopped, the first would be at -48, off the screen.
SScene fSprayOnTheHostsFloor()
{
    SScene Scene;
    Scene.mszName = "SprayStopsOnTheHostsFloor";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/falling", fSprayEffector(12, -16, "    Collide 'True' { NumSparks = 0 }\n"));
    };
    auto pObjects = std::make_shared<SSceneObjects>();
    SSceneShot Shot;
    Shot.mszName = "four frames";
    Shot.mnFrames = 4;
    Shot.mfView = [pObjects](SViewDef& View, SSceneFrame& Frame) {
        if (Frame.mnFrame == 0)
        {
            fBirthSpray(pObjects->mObjects[0], Frame, "scenes/falling");
            const float FloorMins[3] = {0, -50, -60}, FloorMaxs[3] = {100, 50, -20};
            fTestHost().mfClearTraceWorld();
            fTestHost().mfAddSolidBox(FloorMins, FloorMaxs);
        }
        fShowObjects(View, *pObjects, 1);
    };
    Shot.mfBefore = fClearToBlack;
    Shot.mPoints = {{80, 60, fPacked(kSprayColor), "the particles born last, at the object"},
                    {80, 99, fPacked(kSprayColor), "the first particle, stopped on the floor"},
                    {80, 106, BLACK, "below the floor's top"},
                    {95, 99, BLACK, "beside the stopped particle"}};
    Scene.mShots = {Shot};
    return Scene;
}

// Animated blended polygons: two objects 100 ahead of the eye, 30 to the
// left and to the right, 10 below it, each with two quads facing the eye
// (the second 30 above the first and two frames ahead) that play four
// frames half a second apart in a loop. The left object is born at the
// first shot's time, the right one a second before: frame trunc(age / 0.5)
// + 2 i of quad i, modulo 4. The quads, 16 wide, show at x 56 and 104, y 68
// (the lower) and 44 (the upper).
constexpr uint32_t kAnimFrames[4] = {fRgb(0, 192, 192), fRgb(192, 192, 0), fRgb(192, 192, 192), fRgb(0, 0, 192)};
constexpr float ANIM_BIRTH = 1.0f;  // the time of the runner's first frame

SSceneShot fAnimShot(const char* szName, int nStep, std::shared_ptr<SSceneObjects> pObjects)
{
    SSceneShot Shot;
    Shot.mszName = szName;
    Shot.mfView = [pObjects](SViewDef& View, SSceneFrame& Frame) {
        SEffector* pEffect =
            fCallSlot<SEffector*>(Frame.mpRenderer, SLOT_EFFECTOR_FOR_NAME, "scenes/anim", -1, int(EFK_WorldEffect), 0);
        const float kLeft[2] = {30, -30}, kBirth[2] = {ANIM_BIRTH, ANIM_BIRTH - 1.0f};
        for (int i = 0; i < 2; ++i)
        {
            CCObject& Object = pObjects->mObjects[i];
            fPlaceObject(Object, 100, kLeft[i], -10);
            std::memset(Object.mColor, 255, sizeof(Object.mColor));
            Object.mfSpawnTime = kBirth[i];
            Object.mpClientEffect = pEffect;
        }
        fShowObjects(View, *pObjects, 2);
    };
    Shot.mfBefore = fClearToBlack;
    // Ages in half seconds: nStep for the left object, nStep + 2 for the
    // right one.
    auto Frame = [nStep](int nAge, int nQuad) { return kAnimFrames[(nStep + nAge + 2 * nQuad) % 4]; };
    Shot.mPoints = {{56, 68, Frame(0, 0), "the left object's lower quad"},
                    {56, 44, Frame(0, 1), "the left object's upper quad"},
                    {104, 68, Frame(2, 0), "the right object's lower quad"},
                    {104, 44, Frame(2, 1), "the right object's upper quad"},
                    {80, 60, BLACK, "between the objects"},
                    {56, 56, BLACK, "between the left object's quads"}};
    return Shot;
}

SScene fAnimatedBlendedPolygon()
{
    SScene Scene;
    Scene.mszName = "AnimatedBlendedPolygon";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/anim", "  Orient '1' { X (0 0 0) }\n"
                                       "  Orient '2' { X (0 0 0) Origin (0 0 30) }\n"
                                       "  ClientEffect 'AnimPolyBlend' { Scale = 8 Orients (1 2) }\n" +
                                           fEfSection("Params", {"Cull = None"}) +
                                           fEfSection("Layer", {"Sequence { Maps = scenes/anim#1-4 Time = 0.5 Loop }"}));
        for (int k = 0; k < 4; ++k)
            Data.mfFlatTexture("scenes/anim" + std::to_string(k + 1), 0xFF000000u | kAnimFrames[k]);
    };
    auto pObjects = std::make_shared<SSceneObjects>();
    Scene.mShots = {fAnimShot("at the left object's birth", 0, pObjects),
                    fAnimShot("half a second later", 1, pObjects)};
    return Scene;
}

// A lamp's corona: a world-effect point 100 ahead of the room's centre whose
// effector's flare spawns a round glow there, a quad facing the eye (20
// wide: pixels 72 .. 88) added over the dark walls in the lamp's colour
// times the fade (rgbGen FromClient). The fade runs across frames: the
// frame that first sees the corona starts it at 0.001 x r_CoronaFade (8),
// next to nothing; the next frame, half a second later, has faded it in
// whole. A frame that does not see the corona starts the fade again.
constexpr uint32_t DARK_WALL = fRgb(30, 30, 30);
constexpr float kLampColour[3] = {1.0f, 0.5f, 0.25f};

SSceneShot fCoronaShot(const char* szName, float fYaw, std::vector<SScenePoint> Points)
{
    SSceneShot Shot;
    Shot.mszName = szName;
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mAngles[1] = fYaw;
    Shot.mPoints = std::move(Points);
    return Shot;
}

SScene fCoronaFade()
{
    SScene Scene;
    Scene.mszName = "CoronaFade";
    Scene.mszWorld = "lamp.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/dark", fEfSection("Layer", {"Map = scenes/dark_texel"}));
        Data.mfFlatTexture("scenes/dark_texel", 0xFF000000u | DARK_WALL);
        Data.mfEffector("scenes/lamp", "  Flare { Flare = scenes/glow EmitType = Point }\n");
        Data.mfEffector("scenes/glow", "  Orient '1' { X (0 0 0) }\n"
                                       "  ClientEffect 'PolyBlend' { Scale = 10 Orients (1) }\n" +
                                           fEfSection("Params", {"Cull = None"}) +
                                           fEfSection("Layer", {"Map = scenes/white", "Blend (ONE ONE)", "NoDepthTest",
                                                                "rgbGen = FromClient"}));
        SWorldPackDesc Pack = fPlainRoom("scenes/dark");
        SWorldFileTexInfo Info = Pack.mTexInfos[size_t(Pack.mSurfaces[0].mnTexInfo)];
        fWorldSetName(Info.mszName, "scenes/lamp");
        Pack.mTexInfos.push_back(Info);
        const float Point[3] = {ROOM_CENTRE[0] + 100, ROOM_CENTRE[1], ROOM_CENTRE[2]};
        const float Down[3] = {0, 0, -1};
        fWorldAddPointSurface(Pack, int32_t(Pack.mTexInfos.size() - 1), Point, kLampColour, Down);
        Data.mfWorld("lamp.zlv", Pack);
    };
    const uint32_t Lamp = fRgb(int(kLampColour[0] * 255), int(kLampColour[1] * 255), int(kLampColour[2] * 255));
    const uint32_t Glow = fAddSat(DARK_WALL, Lamp);
    const std::vector<SScenePoint> Dim = {{80, 60, DARK_WALL, "the corona's first frame: next to nothing"},
                                          {76, 56, DARK_WALL, "near its centre"}};
    const std::vector<SScenePoint> Bright = {{80, 60, Glow, "the corona faded in: wall + lamp colour"},
                                             {76, 56, Glow, "near its centre"},
                                             {66, 60, DARK_WALL, "left of the glow"},
                                             {80, 70, DARK_WALL, "below the glow"}};
    Scene.mShots = {fCoronaShot("first seen", 0, Dim), fCoronaShot("half a second later", 0, Bright),
                    fCoronaShot("looking away", 180, {{80, 60, DARK_WALL, "the -x wall"}}),
                    fCoronaShot("seen again", 0, Dim)};
    return Scene;
}

// Sun flares in the dark room (the host's trace meets nothing on the way to
// the sun): the sun object 400 along +x from the eye puts the sun at (400,
// 0, 2000) from it; looking straight up, the sun's point on
// the plane 5 ahead lies 1 unit along +x of the screen centre's point, that
// is 16 pixels below or above the centre. Flares stand along the line from
// there through the centre, at their location times the way to the centre:
// location 0 at the sun's point, 2 as far past the centre; each a quad of
// half-side 5 x scale (0.1: 8 pixels) added in its colour over the ceiling.
constexpr float kSunFlareColour[4] = {0.5f, 0.25f, 1.0f, 1.0f};

SScene fSunFlares()
{
    SScene Scene;
    Scene.mszName = "SunFlares";
    Scene.mszWorld = "dark.zlv";
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/dark", fEfSection("Layer", {"Map = scenes/dark_texel"}));
        Data.mfFlatTexture("scenes/dark_texel", 0xFF000000u | DARK_WALL);
        Data.mfWorld("dark.zlv", fPlainRoom("scenes/dark"));
        Data.mfEffector("SunFlares", fSunFlaresEffector());
    };
    auto pObjects = std::make_shared<SSceneObjects>();
    SSceneShot Shot;
    Shot.mszName = "looking up";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mAngles[0] = -90;
    Shot.mfView = [pObjects](SViewDef& View, SSceneFrame&) {
        fPlaceSun(pObjects->mObjects[0]);
        fShowObjects(View, *pObjects, 1);
    };
    const uint32_t Flare = fAddSat(DARK_WALL, fPacked(kSunFlareColour));
    Shot.mPoints = {{80, 76, Flare, "a flare 16 below the centre"},      {80, 44, Flare, "a flare 16 above the centre"},
                    {85, 81, Flare, "near the lower flare's corner"},     {75, 39, Flare, "near the upper flare's corner"},
                    {80, 60, DARK_WALL, "the centre: no flare at location 1"},
                    {64, 76, DARK_WALL, "left of the lower flare"}};
    Scene.mShots = {Shot};
    return Scene;
}
// The sun flares of the dark room again, now that the host's traces know the
// room as open space: the way to the sun leaves it through the ceiling,
// 128 above the eye. A plain ceiling hides the flares; a ceiling that is a
// sky surface shows them, where the scene above has them.
SSceneShot fSunShot(const char* szName, uint32_t nCeilingFlags, std::shared_ptr<SSceneObjects> pObjects)
{
    SSceneShot Shot;
    Shot.mszName = szName;
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mAngles[0] = -90;
    Shot.mfView = [pObjects, nCeilingFlags](SViewDef& View, SSceneFrame&) {
        const SBoxRoomDesc Room;
        const uint32_t Faces[6] = {0, 0, 0, 0, 0, nCeilingFlags};
        fTestHost().mfClearTraceWorld();
        fTestHost().mfAddOpenBox(Room.mMins, Room.mMaxs, Faces);
        fPlaceSun(pObjects->mObjects[0]);
        fShowObjects(View, *pObjects, 1);
    };
    const uint32_t Flare = nCeilingFlags & HSURF_SKY ? fAddSat(DARK_WALL, fPacked(kSunFlareColour)) : DARK_WALL;
    Shot.mPoints = {{80, 76, Flare, "where the lower flare shows"},
                    {80, 44, Flare, "where the upper flare shows"},
                    {80, 60, DARK_WALL, "the centre"}};
    return Shot;
}

SScene fSunFlaresUnderTheHostsCeiling()
{
    SScene Scene = fSunFlares();
    Scene.mszName = "SunFlaresUnderTheHostsCeiling";
    auto pObjects = std::make_shared<SSceneObjects>();
    Scene.mShots = {fSunShot("a plain ceiling", 0, pObjects), fSunShot("a sky ceiling", HSURF_SKY, pObjects)};
    return Scene;
}
}  // namespace

std::vector<SScene> fEffectScenes()
{
    return {fPictures2D(),    fPictureEdges(),         fScreenEffectorColours(),  fTwoMotionModels(),
            fParticleSpray(), fSprayOnTheHostsFloor(), fAnimatedBlendedPolygon(), fCoronaFade(),
            fSunFlares(),     fSunFlaresUnderTheHostsCeiling()};
}
