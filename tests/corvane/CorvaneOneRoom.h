// The one-room level of the frame tests: a 512 x 384 x 256 room without
// patches, light styles or crates, written as "worlds/room.zlv" of a data
// folder; its centre (at mid height) is where the tests' eye stands.
#pragma once

#include <cstring>

#include "tools/packs/PackFolder.h"
#include "tools/world/LargeLevelWorld.h"

inline bool fWriteOneRoomLevel(CPackFolder& Folder, float* pCentre)
{
    SLargeLevelDesc Desc;
    Desc.mnRoomsX = Desc.mnRoomsY = 1;
    Desc.mPatchRooms.clear();
    Desc.mLightStyleRooms.clear();
    Desc.mnSubmodels = 0;
    const SLargeLevel Level = fWorldLargeLevel(Desc);
    std::memcpy(pCentre, Level.mRooms[0].mCenter, 3 * sizeof(float));
    return fWorldWritePack(Folder.mfPath("worlds/room.zlv"), Level.mPack);
}
