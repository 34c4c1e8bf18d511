// A small complete level: a box room split in two clusters, with planar
// walls, floor and ceiling, an optional curved patch, light style and fog
// volume, one lightmap, visibility rows, a light grid and entity text.
//
// Layout of the result (tests rely on it):
//   surfaces 0..5: floor, ceiling, walls -x, +x, -y, +y (planar quads, 4
//     vertices, 6 indexes each); surface 6: the 3 x 3 patch when asked for;
//   texture infos: floor, ceiling, walls along x, walls along y, patch;
//   lightmap 0: a 32 x 32 rectangle for each planar surface, 16 x 16 for the patch;
//   brushes 0..5: wall slabs outside each face; brush 6: the fog volume;
//   node 0 splits the room at its middle x; the two halves are chains of
//   five nodes, each with a solid leaf behind a wall;
//   leaves 0 and 1: the empty halves (clusters 0 and 1), the rest solid;
//   visibility: both clusters see and hear each other.
#pragma once

#include <string>

#include "tools/world/WorldPackWriter.h"

struct SBoxRoomDesc
{
    float mMins[3] = {-256.0f, -192.0f, 0.0f};
    float mMaxs[3] = {256.0f, 192.0f, 256.0f};
    std::string mFloorEffector = "textures/room/floor";
    std::string mCeilingEffector = "textures/room/ceiling";
    std::string mWallEffector = "textures/room/wall";
    std::string mPatchEffector = "textures/room/bump";
    bool mbPatch = true;       // a 3 x 3 curved bump in the floor's middle
    bool mbLightStyle = true;  // light style 1 over the floor's lightmap rectangle
    std::string mFogEffector;  // non-empty: a fog volume 64 units deep over the floor
    std::string mEntities;     // empty: worldspawn, a player start and a light
};

SWorldPackDesc fWorldBoxRoom(const SBoxRoomDesc& Desc = SBoxRoomDesc());
