// The levels of the frame tests: 512 x 384 x 256 rooms in a row along x,
// joined by doors, without patches, light styles or crates, written as
// "worlds/<name>" of a data folder. Variants: room 0's ceiling a sky
// surface; room 0's -x wall a mirror ("textures/level/mirror") facing a +x
// wall of its own ("textures/level/back"); a lamp ("effects/lamp", a
// world-effect surface whose flare spawns a corona) at the centre of a
// room. Room k's centre (at mid height) is Level.mRooms[k].mCenter; the
// tests' eye stands in room 0.
#pragma once

#include <cstring>
#include <string>

#include "Core/HostRecords.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/LargeLevelWorld.h"

struct SRoomLevelSpec
{
    int mnRooms = 1;
    bool mbSkyCeiling = false;
    bool mbMirror = false;
    int mnLampRoom = -1;  // -1: no lamp
};

// The surfaces of a room in the writer's order, from its floor.
enum
{
    ROOM_WALL_MINUS_X = 2,
    ROOM_WALL_PLUS_X = 3,
};

// A copy of a texture info under another effector name; its index.
inline int32_t fCopyTexInfo(SWorldPackDesc& rPack, int32_t nFrom, const char* szEffector)
{
    SWorldFileTexInfo Info = rPack.mTexInfos[size_t(nFrom)];
    fWorldSetName(Info.mszName, szEffector);
    rPack.mTexInfos.push_back(Info);
    return int32_t(rPack.mTexInfos.size() - 1);
}

inline void fSetSurfaceEffector(SLargeLevel& rLevel, int nSurface, const char* szEffector)
{
    SWorldFileSurface& Surface = rLevel.mPack.mSurfaces[size_t(nSurface)];
    Surface.mnTexInfo = fCopyTexInfo(rLevel.mPack, Surface.mnTexInfo, szEffector);
}

// A white lamp at the point: a world-effect surface (type 4) facing down,
// its colour in the lightmap axis, listed last in the leaf that holds the
// point; false when no empty leaf holds it.
inline bool fAddLamp(SLargeLevel& rLevel, const float* pPoint)
{
    SWorldPackDesc& rPack = rLevel.mPack;
    SWorldFileSurface Lamp = {};
    Lamp.mnTexInfo = fCopyTexInfo(rPack, rPack.mSurfaces[0].mnTexInfo, "effects/lamp");
    Lamp.mnFog = -1;
    Lamp.mnType = 4;
    Lamp.mnLightmap = -1;
    for (int i = 0; i < 3; ++i)
    {
        Lamp.mLightmapOrigin[i] = pPoint[i];
        Lamp.mLightmapS[i] = 1.0f;
    }
    Lamp.mNormal[2] = -1.0f;
    rPack.mSurfaces.push_back(Lamp);
    return fWorldListInLeaf(rPack, pPoint, int32_t(rPack.mSurfaces.size() - 1));
}

inline SLargeLevel fRoomLevel(const SRoomLevelSpec& Spec)
{
    SLargeLevelDesc Desc;
    Desc.mnRoomsX = Spec.mnRooms;
    Desc.mnRoomsY = 1;
    Desc.mPatchRooms.clear();
    Desc.mLightStyleRooms.clear();
    Desc.mnSubmodels = 0;
    Desc.mnSkyRoom = Spec.mbSkyCeiling ? 0 : -1;
    SLargeLevel Level = fWorldLargeLevel(Desc);
    const int nFloor = Level.mRooms[0].mnFloorSurface;
    if (Spec.mbMirror)
    {
        fSetSurfaceEffector(Level, nFloor + ROOM_WALL_MINUS_X, "textures/level/mirror");
        fSetSurfaceEffector(Level, nFloor + ROOM_WALL_PLUS_X, "textures/level/back");
    }
    return Level;
}

// Writes the level; room 0's centre into pCentre.
inline bool fWriteRoomLevel(CPackFolder& Folder, const char* szName, const SRoomLevelSpec& Spec, float* pCentre)
{
    SLargeLevel Level = fRoomLevel(Spec);
    if (Spec.mnLampRoom >= 0 && !fAddLamp(Level, Level.mRooms[size_t(Spec.mnLampRoom)].mCenter))
        return false;
    for (int i = 0; i < 3; ++i)
        pCentre[i] = Level.mRooms[0].mCenter[i];
    return fWorldWritePack(Folder.mfPath(std::string("worlds/") + szName), Level.mPack);
}

// The host's view of the whole 640 x 480 screen, 90 x 73.74 degrees, from
// the eye at the angles.
inline SViewDef fRoomView(const float* pEye, float fPitch, float fYaw)
{
    SViewDef View;
    std::memset(&View, 0, sizeof View);
    View.mnWidth = 640;
    View.mnHeight = 480;
    View.mfFovX = 90.0f;
    View.mfFovY = 73.74f;
    std::memcpy(View.mOrigin, pEye, sizeof View.mOrigin);
    View.mAngles[0] = fPitch;
    View.mAngles[1] = fYaw;
    return View;
}
