// What the host's traces know of the demo level, from the level it wrote:
// the rooms and door tunnels as its open space (the sky room's ceiling a
// sky surface), the world's submodels (the crates) as solid boxes where
// their records put them.
#pragma once

#include "host/CHost.h"
#include "tools/world/LargeLevelWorld.h"

// Adds the level to the host's traces (after what they already hold).
void fDemoAddTraceWorld(CHost& Host, const SLargeLevel& World);
