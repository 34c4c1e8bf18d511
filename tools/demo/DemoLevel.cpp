#include "tools/demo/DemoLevel.h"

#include <cmath>

#include "tools/world/WorldPointSurface.h"

namespace
{
constexpr float DEMO_EYE_HEIGHT = 112.0f;
constexpr float DEMO_PITCH = 8.0f;  // degrees, looking slightly down
constexpr double DEMO_PI = 3.14159265358979323846;

// The rooms the camera passes through, in order; consecutive rooms share a door.
const int kCameraRooms[] = {0, 1, 2, 5, 4, 3};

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

// The level writer's grid with a mirror and a lamp: the outer -x wall of
// the mirror room (the third surface of the room, after floor and ceiling)
// gets an effector of its own.
SLargeLevel fDemoWorldWithFittings()
{
    SLargeLevel World = fWorldLargeLevel(fDemoWorldDesc());
    SWorldFileSurface& Wall = World.mPack.mSurfaces[size_t(World.mRooms[DEMO_MIRROR_ROOM].mnFloorSurface + 2)];
    Wall.mnTexInfo = fAddTexInfo(World.mPack, Wall.mnTexInfo, DEMO_MIRROR_EFFECTOR);
    fAddLamp(World);
    return World;
}

const SLargeLevelDoor* fDoorBetween(const SLargeLevel& World, int nRoomA, int nRoomB)
{
    for (const SLargeLevelDoor& Door : World.mDoors)
        if ((Door.mnRooms[0] == nRoomA && Door.mnRooms[1] == nRoomB) ||
            (Door.mnRooms[0] == nRoomB && Door.mnRooms[1] == nRoomA))
            return &Door;
    return nullptr;
}

// Room centres and the doors between them at eye height, each key looking
// at the next one (the last keeps the direction it came in); yaws unwrapped
// so that the camera always turns the short way.
std::vector<SDemoCameraKey> fCameraPath(const SLargeLevel& World)
{
    std::vector<SDemoCameraKey> Keys;
    const auto fAdd = [&](float x, float y) { Keys.push_back({{x, y, DEMO_EYE_HEIGHT}, {DEMO_PITCH, 0.0f, 0.0f}}); };
    for (size_t i = 0; i < sizeof(kCameraRooms) / sizeof(kCameraRooms[0]); ++i)
    {
        const SLargeLevelRoom& Room = World.mRooms[kCameraRooms[i]];
        if (i > 0)
            if (const SLargeLevelDoor* pDoor = fDoorBetween(World, kCameraRooms[i - 1], kCameraRooms[i]))
                fAdd((pDoor->mMins[0] + pDoor->mMaxs[0]) * 0.5f, (pDoor->mMins[1] + pDoor->mMaxs[1]) * 0.5f);
        fAdd(Room.mCenter[0], Room.mCenter[1]);
    }
    float fLastYaw = 0.0f;
    for (size_t i = 0; i < Keys.size(); ++i)
    {
        const size_t nFrom = i + 1 < Keys.size() ? i : i - 1;
        const float dx = Keys[nFrom + 1].mOrigin[0] - Keys[nFrom].mOrigin[0];
        const float dy = Keys[nFrom + 1].mOrigin[1] - Keys[nFrom].mOrigin[1];
        float fYaw = float(std::atan2(dy, dx) * 180.0 / DEMO_PI);
        while (i > 0 && fYaw - fLastYaw > 180.0f)
            fYaw -= 360.0f;
        while (i > 0 && fYaw - fLastYaw < -180.0f)
            fYaw += 360.0f;
        Keys[i].mAngles[1] = fLastYaw = fYaw;
    }
    return Keys;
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
// A spray of sparks from the floor of the sky room, where the camera turns.
std::vector<SDemoEffectPlacement> fEffects(const SLargeLevel& World)
{
    const SLargeLevelRoom& Sky = World.mRooms[2];
    return {{"effects/sparks", {Sky.mCenter[0] + 64.0f, Sky.mCenter[1] - 48.0f, Sky.mMins[2] + 8.0f}}};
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
        fCameraPath(fDemoWorld()),
        "pics/demo",
        {496, 16, 128, 64},
        "Demo level - frame %d",
        16,
        16,
    };
    return Level;
}
