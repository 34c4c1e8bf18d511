// A larger level: a grid of rooms joined by door tunnels, for tests, the
// benchmark and the demo.
//
//   SLargeLevelDesc Desc;            // 3 x 2 rooms by default
//   Desc.mnRoomsX = 4;
//   SLargeLevel Level = fWorldLargeLevel(Desc);
//   fWorldWritePack(Path, Level.mPack);
//   Level.mRooms[k].mCenter          // a point inside room k (cluster k)
//
// What it holds:
// - Rooms: room (i, j) is room k = j * mnRoomsX + i, an empty box of
//   mRoomSize, rooms mfWallThickness apart along x and y, floor at z = 0.
//   Room k is visibility cluster k and area 0.
// - Doors: every two rooms side by side along x or y are joined by a door
//   tunnel through the wall between them, mDoorSize wide and high, centred
//   on the wall; a tunnel belongs to the cluster of its lower room.
// - Surfaces, in this order: for each room its floor, ceiling and walls
//   (-x, +x, -y, +y; a wall with a door is three quads around the opening),
//   then the four faces of each tunnel (floor, ceiling, -side, +side), then
//   the curved patches (a 3 x 3 bump on the floor of every room listed in
//   mPatchRooms), all planar quads of 4 vertices and 6 indexes; these are
//   submodel 0's. Then each submodel's six outward faces.
// - Lightmaps: each quad and patch has a 16 x 16 texel rectangle, 64 to a
//   128 x 128 page, pages in surface order; colours differ per room.
// - Light styles: the floor of each room listed in mLightStyleRooms carries
//   light style (its position in that list + 1) over its whole rectangle.
// - Sky: with mnSkyRoom >= 0 that room's ceiling uses the sky texture info
//   (flag 0x4, mSkyEffector).
// - Fog volume: with mFogEffector set, a volume mfFogDepth deep over the
//   floor of room mnFogRoom (its brush the last, never brush 0, which reads
//   as no volume); that floor and its patch lie in fog 0.
// - Visibility: a room sees itself and the rooms it shares a door with, and
//   hears the rooms up to two doors away.
// - Light grid over submodel 0's bounds; entity text with a player start in
//   room 0 and a light in every room.
// - Submodels 1 .. mnSubmodels: a 64-unit crate standing in room
//   (n - 1) modulo the room count, at its centre.
// - BSP: split on box faces (tools/world/WorldBoxBsp.h); every solid leaf is
//   a brush of its own.
#pragma once

#include <string>
#include <vector>

#include "tools/world/WorldPackWriter.h"

struct SLargeLevelDesc
{
    int mnRoomsX = 3;
    int mnRoomsY = 2;
    float mRoomSize[3] = {512.0f, 384.0f, 256.0f};
    float mfWallThickness = 32.0f;
    float mDoorSize[2] = {128.0f, 160.0f};  // width, height
    std::vector<int> mPatchRooms = {0, 2, 4};
    std::vector<int> mLightStyleRooms = {1, 3};
    int mnSkyRoom = -1;
    int mnFogRoom = 1;
    std::string mFogEffector;  // empty: no fog volume
    float mfFogDepth = 64.0f;
    int mnSubmodels = 2;
    std::string mFloorEffector = "textures/level/floor";
    std::string mCeilingEffector = "textures/level/ceiling";
    std::string mWallEffector = "textures/level/wall";
    std::string mDoorEffector = "textures/level/door";
    std::string mPatchEffector = "textures/level/bump";
    std::string mCrateEffector = "textures/level/crate";
    std::string mSkyEffector = "textures/level/sky";
};

struct SLargeLevelRoom
{
    float mMins[3];
    float mMaxs[3];
    float mCenter[3];  // at mid height
    int mnCluster;
    int mnFloorSurface;
    int mnPatchSurface;  // -1 none
};

struct SLargeLevelDoor
{
    float mMins[3];
    float mMaxs[3];
    int mnRooms[2];  // lower room first
    int mnFirstSurface;
};

struct SLargeLevel
{
    SWorldPackDesc mPack;
    std::vector<SLargeLevelRoom> mRooms;
    std::vector<SLargeLevelDoor> mDoors;
    int mnWorldSurfaces = 0;  // submodel 0: surfaces 0 .. mnWorldSurfaces - 1
    int mnPatches = 0;
};

SLargeLevel fWorldLargeLevel(const SLargeLevelDesc& Desc = SLargeLevelDesc());
