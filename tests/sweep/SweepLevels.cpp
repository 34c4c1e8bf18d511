/*
 * Builds the level and the data tree for playing the demo's walker in a small box room. The level
 * borrows its model, sun, picture and overlay settings from the demo level and adds its own world
 * name and camera. The pack must be written before the level can be loaded from that tree.
 */
#include "tests/sweep/SweepLevels.h"

#include "tools/demo/DemoData.h"
#include "tools/world/BoxRoomWorld.h"

namespace
{
constexpr const char* SWEEP_ROOM_WORLD = "sweep_room.zlv";

// The box room dressed in the demo level's effectors.
SWorldPackDesc fSweepRoom()
{
    SBoxRoomDesc Desc;
    Desc.mFloorEffector = "textures/level/floor";
    Desc.mCeilingEffector = "textures/level/ceiling";
    Desc.mWallEffector = "textures/level/wall";
    Desc.mPatchEffector = "textures/level/bump";
    return fWorldBoxRoom(Desc);
}
}  // namespace

const SDemoLevel& fSweepRoomLevel()
{
    static const SDemoLevel Level = [] {
        const SDemoLevel& Demo = fDemoLevel();
        // The walker is whichever model the demo level lists first, so that list must not be
        // empty.
        const SDemoModelPlacement& Walker = Demo.mModels.front();
        SDemoLevel Room = {};
        Room.mszWorld = SWEEP_ROOM_WORLD;
        Room.mModels = {{Walker.mszModel, {32.0f, 0.0f, 0.0f}, 180.0f, Walker.mszAction, Walker.mnLastKey}};
        Room.mSunOffset[0] = Demo.mSunOffset[0];
        Room.mSunOffset[1] = Demo.mSunOffset[1];
        // From x = -200 at eye height, looking down at the walker's middle.
        const SDemoCameraKey Eye = {1, {-200.0f, 0.0f, 112.0f}, {15.0f, 0.0f, 0.0f}};
        SDemoCameraKey Held = Eye;
        Held.mnFrame = 5;
        // Both keys hold one pose and differ only in frame, 1 and 5, so the view stays still.
        Room.mCamera = {Eye, Held};
        Room.mszPicture = Demo.mszPicture;
        for (int i = 0; i < 4; ++i)
            Room.mPictureRect[i] = Demo.mPictureRect[i];
        Room.mszOverlay = Demo.mszOverlay;
        Room.mnOverlayX = Demo.mnOverlayX;
        Room.mnOverlayY = Demo.mnOverlayY;
        return Room;
    }();
    return Level;
}

bool fWriteSweepData(const std::string& Root)
{
    // A failed demo write ends it here: the room's pack is then not attempted.
    return fWriteDemoData(Root) && fWorldWritePack(Root + "/worlds/" + SWEEP_ROOM_WORLD, fSweepRoom());
}
