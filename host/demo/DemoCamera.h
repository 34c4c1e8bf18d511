// The demo's fixed camera path: the level's key frames.
#pragma once

#include <vector>

#include "tools/demo/DemoLevel.h"

// The camera at frame nFrame (from 1): the first key before the first key
// frame, the last key after the last one, in between moved at an even
// pace from key to key. No keys give the origin.
SDemoCameraKey fDemoCameraAt(const std::vector<SDemoCameraKey>& Keys, int nFrame);
