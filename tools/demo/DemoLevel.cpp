#include "tools/demo/DemoLevel.h"

#include <algorithm>
#include <cmath>

#include "tools/world/WorldPointSurface.h"

namespace
{
constexpr float DEMO_EYE_HEIGHT = 112.0f;
constexpr double DEMO_PI = 3.14159265358979323846;

SLargeLevelDesc fDemoWorldDesc()
{
    SLargeLevelDesc Desc;
    Desc.mnRoomsX = 3;
    Desc.mnRoomsY = 2;
    Desc.mPatchRooms = {0, 2, 4};
    Desc.mLightStyleRooms = {1, 3};
    Desc.mnSkyRoom = 2;
    Desc.mnFogRoom = 4;
    Desc.mFogEffector = "textures/level/fog";
    Desc.mnSubmodels = 2;
    return Desc;
}

constexpr int DEMO_MIRROR_ROOM = 3;  // the last room of the camera's way
constexpr const char* DEMO_MIRROR_EFFECTOR = "textures/level/mirror";

// The crate of room 1 (submodel 2) is a portal: its -x face (the
// submodel's first surface) shows what a camera in the sky room sees.
constexpr int DEMO_PORTAL_SUBMODEL = 2;
constexpr const char* DEMO_PORTAL_EFFECTOR = "textures/level/portal";

// The burst of the sky room goes off this high over the floor, clear of
// the sparks below it.
constexpr float DEMO_BURST_HEIGHT = 150.0f;

constexpr int DEMO_LAMP_ROOM = 0;
constexpr const char* DEMO_LAMP_EFFECTOR = "effects/lamp";
constexpr float DEMO_LAMP_BELOW_CEILING = 24.0f;

// A texture info copied from another with the effector name changed; its index.
int32_t fAddTexInfo(SWorldPackDesc& rPack, int32_t nFrom, const char* szEffector)
{
    SWorldFileTexInfo Info = rPack.mTexInfos[size_t(nFrom)];
    fWorldSetName(Info.mszName, szEffector);
    rPack.mTexInfos.push_back(Info);
    return int32_t(rPack.mTexInfos.size() - 1);
}

// A lamp: a world-effect surface whose effector's flare template spawns a
// corona at the point, under the ceiling of the lamp room.
void fAddLamp(SLargeLevel& rWorld)
{
    SWorldPackDesc& rPack = rWorld.mPack;
    const SLargeLevelRoom& Room = rWorld.mRooms[DEMO_LAMP_ROOM];
    const float Point[3] = {Room.mCenter[0], Room.mCenter[1], Room.mMaxs[2] - DEMO_LAMP_BELOW_CEILING};
    const float Colour[3] = {1.0f, 0.9f, 0.6f};
    const float Down[3] = {0.0f, 0.0f, -1.0f};
    const int32_t nTexInfo =
        fAddTexInfo(rPack, rPack.mSurfaces[size_t(Room.mnFloorSurface)].mnTexInfo, DEMO_LAMP_EFFECTOR);
    fWorldAddPointSurface(rPack, nTexInfo, Point, Colour, Down);
}

// The level writer's grid with a mirror, a portal and a lamp: the outer -x
// wall of the mirror room (the third surface of the room, after floor and
// ceiling) and the -x face of the portal crate get effectors of their own.
SLargeLevel fDemoWorldWithFittings()
{
    SLargeLevel World = fWorldLargeLevel(fDemoWorldDesc());
    SWorldFileSurface& Wall = World.mPack.mSurfaces[size_t(World.mRooms[DEMO_MIRROR_ROOM].mnFloorSurface + 2)];
    Wall.mnTexInfo = fAddTexInfo(World.mPack, Wall.mnTexInfo, DEMO_MIRROR_EFFECTOR);
    SWorldFileSurface& Face =
        World.mPack.mSurfaces[size_t(World.mPack.mModels[DEMO_PORTAL_SUBMODEL].mnFirstSurface)];
    Face.mnTexInfo = fAddTexInfo(World.mPack, Face.mnTexInfo, DEMO_PORTAL_EFFECTOR);
    fAddLamp(World);
    return World;
}

// The camera's way: stops where it holds still for its named captures,
// passing through the doors between rooms; each leg takes a frame per
// DEMO_FRAME_UNITS of way, at least DEMO_LEG_FRAMES.
constexpr float DEMO_FRAME_UNITS = 40.0f;
constexpr int DEMO_LEG_FRAMES = 4;
// A stop holds the camera for this many frames: its captures come on the
// second, the later picture of a motion proof on the last.
constexpr int DEMO_HOLD_FRAMES = 8;

// Pitch (positive looks down) and yaw in degrees of the look from an eye
// to a target.
void fLookAt(const float Eye[3], const float Target[3], float Angles[3])
{
    const double dx = Target[0] - Eye[0], dy = Target[1] - Eye[1], dz = Target[2] - Eye[2];
    Angles[0] = float(-std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * 180.0 / DEMO_PI);
    Angles[1] = float(std::atan2(dy, dx) * 180.0 / DEMO_PI);
    Angles[2] = 0.0f;
}

class CDemoPath
{
public:
    // Moves the camera to Eye looking at Target (turning the short way).
    void mfMoveTo(const float Eye[3], const float Target[3])
    {
        SDemoCameraKey Key = {};
        std::copy(Eye, Eye + 3, Key.mOrigin);
        fLookAt(Eye, Target, Key.mAngles);
        if (mKeys.empty())
            Key.mnFrame = 1;
        else
        {
            const SDemoCameraKey& Last = mKeys.back();
            while (Key.mAngles[1] - Last.mAngles[1] > 180.0f)
                Key.mAngles[1] -= 360.0f;
            while (Key.mAngles[1] - Last.mAngles[1] < -180.0f)
                Key.mAngles[1] += 360.0f;
            double fWay = 0.0;
            for (int i = 0; i < 3; ++i)
                fWay += double(Eye[i] - Last.mOrigin[i]) * double(Eye[i] - Last.mOrigin[i]);
            Key.mnFrame = Last.mnFrame + std::max(DEMO_LEG_FRAMES, int(std::sqrt(fWay) / DEMO_FRAME_UNITS));
        }
        mKeys.push_back(Key);
    }
    // Passes through the middle of a door at eye height, looking along the way to Next.
    void mfPassDoor(const SLargeLevelDoor& Door, const float Next[3])
    {
        const float Middle[3] = {(Door.mMins[0] + Door.mMaxs[0]) * 0.5f, (Door.mMins[1] + Door.mMaxs[1]) * 0.5f,
                                 DEMO_EYE_HEIGHT};
        const float Ahead[3] = {Next[0], Next[1], DEMO_EYE_HEIGHT};
        mfMoveTo(Middle, Ahead);
    }
    // Holds the camera still; the shots given are captured on its second
    // frame, a motion proof's later picture on its last.
    void mfHold(std::initializer_list<SDemoShot> Shots)
    {
        SDemoCameraKey Key = mKeys.back();
        const int nFirst = Key.mnFrame;
        Key.mnFrame += DEMO_HOLD_FRAMES;
        mKeys.push_back(Key);
        for (SDemoShot Shot : Shots)
        {
            Shot.mnFrame = nFirst + 1;
            if (Shot.meProof == eDemoProofMotion || Shot.mbMoves)
                Shot.mnLaterFrame = nFirst + DEMO_HOLD_FRAMES;
            mShots.push_back(Shot);
        }
    }

    std::vector<SDemoCameraKey> mKeys;
    std::vector<SDemoShot> mShots;
};

SDemoShot fShot(const char* szName, const char* szShows, std::initializer_list<int> Region, EDemoProof eProof,
                const char* szWhat = nullptr, const char* szValue = nullptr)
{
    SDemoShot Shot = {szName, szShows, 0, {}, eProof, szWhat, szValue, 0, false};
    std::copy(Region.begin(), Region.end(), Shot.mRegion);
    return Shot;
}
// A shot of a moving feature: proven against the picture without it and
// against a later frame of the same pose.
SDemoShot fMovingShot(const char* szName, const char* szShows, std::initializer_list<int> Region, EDemoProof eProof,
                      const char* szWhat, const char* szValue = nullptr)
{
    SDemoShot Shot = fShot(szName, szShows, Region, eProof, szWhat, szValue);
    Shot.mbMoves = true;
    return Shot;
}

const SLargeLevelDoor& fDoorBetween(const SLargeLevel& World, int nRoomA, int nRoomB)
{
    for (const SLargeLevelDoor& Door : World.mDoors)
        if ((Door.mnRooms[0] == nRoomA && Door.mnRooms[1] == nRoomB) ||
            (Door.mnRooms[0] == nRoomB && Door.mnRooms[1] == nRoomA))
            return Door;
    return World.mDoors.front();
}

// A point of a room: fX, fY from its low corner, at height fZ.
struct SDemoSpot
{
    float mPoint[3];
};
SDemoSpot fIn(const SLargeLevelRoom& Room, float fX, float fY, float fZ)
{
    return {{Room.mMins[0] + fX, Room.mMins[1] + fY, fZ}};
}

// The camera's way through rooms 0, 1, 2, 5, 4 and 3, holding still
// wherever a feature of the level is seen best.
CDemoPath fCameraPath(const SLargeLevel& World)
{
    const std::vector<SLargeLevelRoom>& Rooms = World.mRooms;
    CDemoPath Path;
    const auto fStop = [&Path](const SDemoSpot& Eye, const SDemoSpot& Target) {
        Path.mfMoveTo(Eye.mPoint, Target.mPoint);
    };
    const auto fDoor = [&](int nFrom, int nTo, const SDemoSpot& Next) {
        Path.mfPassDoor(fDoorBetween(World, nFrom, nTo), Next.mPoint);
    };
    const SLargeLevelRoom& First = Rooms[0];
    const SLargeLevelRoom& Sky = Rooms[2];
    const SLargeLevelRoom& Fog = Rooms[4];
    const SLargeLevelRoom& Mirror = Rooms[DEMO_MIRROR_ROOM];

    // Room 0: the text and picture over the crate, the water patch, the
    // walker, the lamp's corona, the door's stripes.
    fStop(fIn(First, 440, 192, DEMO_EYE_HEIGHT), fIn(First, 256, 192, 40));
    Path.mfHold({fShot("crate", "the crate's texture turning", {240, 200, 160, 140}, eDemoProofMotion),
                 fShot("text", "the 2D text", {0, 0, 400, 60}, eDemoProofNo2D),
                 fShot("picture", "the 2D picture", {496, 16, 128, 64}, eDemoProofNo2D)});
    fStop(fIn(First, 300, 250, 90), fIn(First, 128, 192, 10));
    Path.mfHold({fShot("water", "the water procedure rippling on the patch", {200, 200, 240, 200},
                       eDemoProofMotion)});
    fStop(fIn(First, 470, 150, 80), fIn(First, 352, 256, 40));
    Path.mfHold({fMovingShot("walker", "the first motion model, idling", {270, 230, 90, 90}, eDemoProofVariable,
                             "r_NoMotModel", "1")});
    fStop(fIn(First, 90, 90, 120), fIn(First, 256, 192, 232));
    Path.mfHold({fShot("corona", "the lamp's corona", {250, 100, 140, 140}, eDemoProofVariable, "r_Coronas", "0")});
    fStop(fIn(First, 360, 192, DEMO_EYE_HEIGHT), fIn(First, 560, 192, 60));
    Path.mfHold({fShot("door", "the door's stripes scrolling", {240, 160, 160, 200}, eDemoProofMotion)});

    // Room 1: the crate whose face is a portal onto the sky room.
    fDoor(0, 1, fIn(Rooms[1], 100, 192, 70));
    fStop(fIn(Rooms[1], 100, 192, 70), fIn(Rooms[1], 224, 192, 32));
    Path.mfHold({fShot("portal", "the portal on the crate, showing the sky room", {200, 150, 240, 240},
                       eDemoProofVariable, "r_NoPortals", "1")});

    // Room 2, under the sky: the sky box and clouds overhead, the sun
    // flares, the spray of sparks.
    fDoor(1, 2, fIn(Sky, 256, 192, DEMO_EYE_HEIGHT));
    fStop(fIn(Sky, 256, 192, DEMO_EYE_HEIGHT), fIn(Sky, 300, 220, 600));
    Path.mfHold({fShot("sky", "the sky box overhead", {0, 0, 640, 480}, eDemoProofVariable, "r_SkyFlat", "1"),
                 fShot("clouds", "the cloud layer moving", {0, 0, 640, 480}, eDemoProofMotion)});
    fStop(fIn(Sky, 80, 140, DEMO_EYE_HEIGHT), fIn(Sky, 80 + 4000, 140 + 1000, DEMO_EYE_HEIGHT + 2000));
    Path.mfHold({fShot("sun", "the sun flares", {0, 0, 640, 480}, eDemoProofVariable, "r_SunFlares", "0")});
    fStop(fIn(Sky, 120, 300, 100), fIn(Sky, 320, 144, 80));
    Path.mfHold({fShot("sparks", "the spray of sparks", {250, 210, 140, 130}, eDemoProofNoObjects, "effects/sparks")});
    // The burst above the sparks, seen level against a wall (no sky, no
    // sparks behind it), so that what changes there is its texture frames.
    fStop(fIn(Sky, 320, 304, DEMO_BURST_HEIGHT), fIn(Sky, 320, 144, DEMO_BURST_HEIGHT));
    Path.mfHold({fMovingShot("burst", "the burst's looping texture frames", {264, 184, 112, 112},
                             eDemoProofNoObjects, "effects/burst")});

    // Room 4, the fog room: from above the fog (outside the volume), then
    // from inside it.
    fDoor(2, 5, fIn(Rooms[5], 192, 192, DEMO_EYE_HEIGHT));
    fDoor(5, 4, fIn(Fog, 256, 192, DEMO_EYE_HEIGHT));
    fStop(fIn(Fog, 440, 320, 150), fIn(Fog, 200, 120, 0));
    Path.mfHold({fShot("fog", "the fog volume seen from above it", {0, 240, 640, 240}, eDemoProofVariable,
                       "r_NoFog", "1")});
    fStop(fIn(Fog, 296, 204, 40), fIn(Fog, 192, 112, 15));
    Path.mfHold({fShot("fog-inside", "the fog volume seen from inside, the second motion model nodding in it",
                       {0, 0, 640, 480}, eDemoProofVariable, "r_NoFog", "1"),
                 fMovingShot("nodder", "the second motion model, nodding", {280, 160, 80, 110}, eDemoProofVariable,
                             "r_NoMotModel", "1")});

    // Room 3: the mirror on its -x wall.
    fDoor(4, 3, fIn(Mirror, 256, 192, DEMO_EYE_HEIGHT));
    fStop(fIn(Mirror, 420, 150, DEMO_EYE_HEIGHT), fIn(Mirror, 0, 192, 110));
    Path.mfHold({fShot("mirror", "the mirror", {100, 60, 440, 360}, eDemoProofVariable, "r_NoPortals", "1")});
    return Path;
}

// The animated models: one in the first room, one in the fog room, each on
// the floor beside the camera's way.
std::vector<SDemoModelPlacement> fModels(const SLargeLevel& World)
{
    const SLargeLevelRoom& First = World.mRooms[0];
    const SLargeLevelRoom& Fog = World.mRooms[4];
    return {
        {"demo_walker.zmd", {First.mCenter[0] + 96.0f, First.mCenter[1] + 64.0f, First.mMins[2]}, 200.0f, "Idle", 9},
        {"demo_walker.zmd", {Fog.mCenter[0] - 64.0f, Fog.mCenter[1] - 80.0f, Fog.mMins[2]}, 90.0f, "Nod", 4},
    };
}
// A spray of sparks from the floor of the sky room, where the camera turns,
// and a burst above it.
std::vector<SDemoEffectPlacement> fEffects(const SLargeLevel& World)
{
    const SLargeLevelRoom& Sky = World.mRooms[2];
    return {{"effects/sparks", {Sky.mCenter[0] + 64.0f, Sky.mCenter[1] - 48.0f, Sky.mMins[2] + 8.0f}},
            {"effects/burst", {Sky.mCenter[0] + 64.0f, Sky.mCenter[1] - 48.0f, Sky.mMins[2] + DEMO_BURST_HEIGHT}}};
}
// The crates: the first plain, the second a portal whose camera stands in
// a corner of the sky room, its angles those of a look at the spray of
// sparks; what the portal shows follows from them and the portal face's
// own axes.
std::vector<SDemoBrushPlacement> fBrushModels(const SLargeLevel& World)
{
    const SLargeLevelRoom& Sky = World.mRooms[2];
    SDemoBrushPlacement Portal = {"*2", true, {Sky.mMins[0] + 40.0f, Sky.mMins[1] + 330.0f, 140.0f}, {}};
    const float Sparks[3] = {Sky.mCenter[0] + 64.0f, Sky.mCenter[1] - 48.0f, 40.0f};
    fLookAt(Portal.mCameraOrigin, Sparks, Portal.mCameraAngles);
    return {{"*1", false, {}, {}}, Portal};
}
}  // namespace

const SLargeLevel& fDemoWorld()
{
    static const SLargeLevel World = fDemoWorldWithFittings();
    return World;
}

const SDemoLevel& fDemoLevel()
{
    static const SDemoLevel Level = {
        "demo.zlv",
        fModels(fDemoWorld()),
        fEffects(fDemoWorld()),
        {4000.0f, 1000.0f},
        fCameraPath(fDemoWorld()).mKeys,
        fCameraPath(fDemoWorld()).mShots,
        fBrushModels(fDemoWorld()),
        "pics/demo",
        {496, 16, 128, 64},
        "Demo level - frame %d",
        16,
        16,
    };
    return Level;
}
