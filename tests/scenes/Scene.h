// The scene table: small scenes every driver draws through its export as a
// host does, each a Data tree written by the tools/ writers, one or more
// shots (a camera and the frames drawn from it) and the screen points of the
// last frame of a shot with the colour each must show. The colours are
// worked out from what the drivers must do (texel times lightmap texel, the
// blend equation, ...), never read from a driver's output.
//
// The runners draw the same table: tests/scenes/MiraxelScenes.cpp (Miraxel
// over Mesa on linux32, and on Wine's opengl32), CorvaneWineScenes.cpp
// (Corvane on Wine's Direct3D 7) and CorvaneStandinScenes.cpp (Corvane on the
// linux32 stand-in, whose recorded calls are replayed at the points,
// StandinPointEval.h). One scene: --gtest_filter='*/SkyBoxSides'.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/HostRecords.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/WorldPackWriter.h"

constexpr int SCENE_W = 160;
constexpr int SCENE_H = 120;
// A read-back channel may differ from the worked-out value by this much
// (the target's precision, filtering, blend rounding).
constexpr int SCENE_TOLERANCE = 10;

// The Data tree of a scene.
class CSceneData
{
public:
    explicit CSceneData(CPackFolder& Folder) : mFolder(Folder) {}

    // Appends effectors to the scene's script (effectors/scene.zes).
    void mfEffector(const std::string& Name, const std::string& Body);
    // An 8 x 8 TGA of one colour (0xAARRGGBB) as textures/<name>.tga.
    void mfFlatTexture(const std::string& Name, uint32_t nColor);
    // A TGA of w x h texels given row by row from the top.
    void mfTexture(const std::string& Name, int w, int h, const std::vector<uint32_t>& Texels);
    void mfWorld(const std::string& Name, const SWorldPackDesc& Pack);
    void mfWrite(const std::string& Name, const std::vector<uint8_t>& Bytes);
    // The file system path of a file of the tree.
    std::string mfPath(const std::string& Name) { return mFolder.mfPath(Name); }

    // Writes the script; called once the scene's writer is done.
    void mfFinish();

private:
    CPackFolder& mFolder;
    CEffectorScript mScript;
};

// What a shot's calls can reach: the renderer (slots by number) and the
// frame being drawn.
struct SSceneFrame
{
    void* mpRenderer;
    int mnFrame;    // 0 for the first frame of the shot
    float mfTime;   // the view's time
};

// Runners that leave a point unchecked where their platform cannot give
// what the point needs (the scene says why).
enum
{
    SCENE_UNCHECKED_ON_WINE_D3D = 0x1,  // Corvane on Wine's Direct3D 7
    SCENE_UNCHECKED_ON_CORVANE = 0x2,   // Corvane, on Wine and on the stand-in
    SCENE_UNCHECKED_ON_MIRAXEL = 0x4,   // Miraxel, natively and on Wine
};

struct SScenePoint
{
    int x, y;          // from the top left of the SCENE_W x SCENE_H window
    uint32_t mnColor;  // 0xRRGGBB
    const char* mszWhat;
    uint32_t mnUncheckedOn = 0;  // SCENE_UNCHECKED_ON_...
};

struct SSceneShot
{
    const char* mszName;
    float mEye[3] = {0, 0, 0};
    float mAngles[3] = {0, 0, 0};  // pitch (down positive), yaw, roll in degrees
    std::vector<SScenePoint> mPoints;
    int mnFrames = 1;
    // Changes the host's view before slot 19 (objects, lights, flags).
    std::function<void(SViewDef&, SSceneFrame&)> mfView;
    // Calls after the lock, before the view set-up (client polygons, ...).
    std::function<void(SSceneFrame&)> mfBefore;
    // Calls after slot 19 (2D slots, ...).
    std::function<void(SSceneFrame&)> mfAfter;
};

struct SScene
{
    const char* mszName;
    std::function<void(CSceneData&)> mfWrite;
    const char* mszWorld;  // loaded through slot 20; null: views without a world
    std::vector<SSceneShot> mShots;
    // Console variables set after the export, before the open.
    std::vector<std::pair<const char*, const char*>> mVars;
    // Opened, closed and opened again before the world loads, as a host that
    // restarts its renderer does.
    bool mbReopen = false;
};

const std::vector<SScene>& fScenes();
// The world-side scenes (clouds, portals and mirrors, lighting, fog,
// multitexture): tests/scenes/SceneTableWorld.cpp.
std::vector<SScene> fWorldScenes();
// The effects and 2D scenes (SceneTableEffects.cpp).
std::vector<SScene> fEffectScenes();
// Blended drawing in mirror views and texture environments from one layer
// to the next (SceneTableMirror.cpp).
std::vector<SScene> fMirrorScenes();
// What a view behind a portal takes from the main view (SceneTableFaults.cpp).
std::vector<SScene> fFaultScenes();
// Colours of the host's 2D effector quads and sun flares without a world
// (SceneTableClient.cpp).
std::vector<SScene> fClientScenes();
// Portals seen inside another portal's view (SceneTableNested.cpp).
std::vector<SScene> fNestedScenes();

// Channel-wise helpers of the expected colours.
constexpr uint32_t fRgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
// a x b / 255 per channel (a texel modulated by another).
uint32_t fModulate(uint32_t a, uint32_t b);
// s x f + d x (1 - f) per channel, f in 0..1.
uint32_t fMix(uint32_t s, uint32_t d, float f);
// s + d per channel, saturated.
uint32_t fAddSat(uint32_t s, uint32_t d);

// GoogleTest's name of a scene parameter.
std::string fSceneName(const SScene& Scene);
void PrintTo(const SScene& Scene, std::ostream* pOut);
