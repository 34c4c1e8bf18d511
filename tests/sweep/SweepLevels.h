// The worlds the allocation sweep plays: the demo level, and a small room
// (the box room world) with the demo's walker standing in view. Both come
// from one Data tree: the demo's, with the room's world pack beside the
// level's.
#pragma once

#include <string>

#include "tools/demo/DemoLevel.h"

// The room: the walker idling in the middle of the floor, the camera
// holding still at one end of the room looking at it, the demo's picture
// and text in 2D.
const SDemoLevel& fSweepRoomLevel();

// Writes the demo's Data tree below Root and the room's world pack in its
// worlds folder; false when a file cannot be written.
bool fWriteSweepData(const std::string& Root);
