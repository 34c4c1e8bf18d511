// Scenes of what a host draws around its views: the colours it hands the
// 2D slots for a layer that takes its vertex colours (rgbGen FromClient),
// red staying red and blue staying blue in every driver whatever order its
// device packs colours in; and sun flares in a view without a world.
// Window and camera as in SceneTable.cpp.
#include <cstring>
#include <memory>

#include "Core/HostRecords.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "host/DriverLoader.h"
#include "tests/scenes/Scene.h"
#include "tests/scenes/SceneKit.h"
#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
enum
{
    SLOT_DRAW_PIC_BY_NAME = 33,
    SLOT_DRAW_EF = 35,
    SLOT_DRAW_PARTIAL_EF = 38,
    SLOT_FLUSH_REND_ITEMS = 41,
    SLOT_EFFECTOR_FOR_NAME = 61,
};

// Colours whose red and blue differ, as four floats, and the bytes the
// drivers make of them (each x 255, truncated).
constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kSkyBlue[4] = {0.2f, 0.4f, 1.0f, 1.0f};
constexpr float kOrange[4] = {1.0f, 0.6f, 0.0f, 1.0f};
constexpr uint32_t RED = fRgb(255, 0, 0);
constexpr uint32_t SKY_BLUE = fRgb(51, 102, 255);
constexpr uint32_t ORANGE = fRgb(255, 153, 0);

// The white texture in the layer's vertex colours: each quad shows the
// colour it was given. Slot 35 at (10, 10), slot 38 at (70, 10) with the
// whole texture, slot 33 by name at (10, 60); each 40 x 40.
SScene fClientColours()
{
    SScene Scene;
    Scene.mszName = "ClientColoursKeepRedAndBlue";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("scenes/client", fEfSection("Params", {"Cull = None"}) +
                                             fEfSection("Layer", {"Map = scenes/white", "rgbGen = FromClient",
                                                                  "NoDepthTest"}));
    };
    SSceneShot Shot;
    Shot.mszName = "three quads";
    Shot.mfAfter = [](SSceneFrame& Frame) {
        void* pRenderer = Frame.mpRenderer;
        fClearBackdrop(pRenderer);
        SEffector* pEf = fCallSlot<SEffector*>(pRenderer, SLOT_EFFECTOR_FOR_NAME, "scenes/client", -1,
                                               int(EFK_Screen), 0);
        fCallSlot<int>(pRenderer, SLOT_DRAW_EF, pEf, 10, 10, 40, 40, const_cast<float*>(kRed));
        int Dest[4] = {70, 10, 40, 40};
        int Source[4] = {0, 0, -1, -1};
        fCallSlot<int>(pRenderer, SLOT_DRAW_PARTIAL_EF, pEf, Dest, Source, const_cast<float*>(kSkyBlue), 0.0f,
                       0.0f);
        fCallSlot<int>(pRenderer, SLOT_DRAW_PIC_BY_NAME, "scenes/client", 10, 60, 40, 40,
                       const_cast<float*>(kOrange));
        fCallSlot<void>(pRenderer, SLOT_FLUSH_REND_ITEMS, 0);
    };
    Shot.mPoints = {{30, 30, RED, "slot 35 in red"},
                    {90, 30, SKY_BLUE, "slot 38 in sky blue"},
                    {30, 80, ORANGE, "slot 33 in orange"},
                    {90, 80, BACKDROP, "beside the quads"}};
    Scene.mShots = {Shot};
    return Scene;
}

// The sun flares of the SunFlares scene (SceneTableEffects.cpp) in a view
// that shows no world (view flag 0x2), over a black screen: the sun 400
// along +x of the eye and 2000 above it, the eye looking straight up; the
// flare at location 0 stands 16 pixels below the centre, the one at
// location 2 16 above it, each 16 pixels wide, added in its colour.
// The flares' colour (0.5, 0.25, 1): each x 255, truncated.
constexpr uint32_t FLARE = fRgb(127, 63, 255);
constexpr uint32_t BLACK = fRgb(0, 0, 0);

SScene fSunFlaresWithoutWorld()
{
    SScene Scene;
    Scene.mszName = "SunFlaresWithoutWorld";
    Scene.mszWorld = nullptr;
    Scene.mfWrite = [](CSceneData& Data) {
        Data.mfEffector("SunFlares", fSunFlaresEffector());
    };
    auto pSun = std::make_shared<SSceneObjects>();
    SSceneShot Shot;
    Shot.mszName = "looking up";
    std::memcpy(Shot.mEye, ROOM_CENTRE, sizeof(Shot.mEye));
    Shot.mAngles[0] = -90;
    Shot.mfBefore = fClearToBlack;
    Shot.mfView = [pSun](SViewDef& View, SSceneFrame&) {
        fPlaceSun(pSun->mObjects[0]);
        fShowObjects(View, *pSun, 1);
    };
    Shot.mPoints = {{80, 76, FLARE, "the flare 16 below the centre"},
                    {80, 44, FLARE, "the flare 16 above the centre"},
                    {85, 81, FLARE, "near the lower flare's corner"},
                    {80, 60, BLACK, "the centre: no flare at location 1"},
                    {64, 76, BLACK, "left of the lower flare"}};
    Scene.mShots = {Shot};
    return Scene;
}
}  // namespace

std::vector<SScene> fClientScenes() { return {fClientColours(), fSunFlaresWithoutWorld()}; }
