// The demo's fixed camera path: the level's keys, passed at an even pace.
#pragma once

#include <vector>

#include "tools/demo/DemoLevel.h"

// The camera at frame nFrame of nFrames (0 the first key, nFrames - 1 the
// last); a single key stays put; no keys give the origin.
SDemoCameraKey fDemoCameraAt(const std::vector<SDemoCameraKey>& Keys, int nFrame, int nFrames);
