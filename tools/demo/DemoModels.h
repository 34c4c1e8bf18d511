// The demo's motion model: the sample model with a head, so that both its
// actions show (Idle turns the spine, Nod tilts the head).
#pragma once

#include <string>

#include "tools/motion/MotionModelDesc.h"

// The sample model with a cube on its head bone.
SMotionModelDesc fDemoMotionModel();
// At Path (a ".zmd" under the models root) the demo's model, the sample's
// two levels of detail beside it and its compiled animation "<base>.zma";
// false when a file cannot be written.
bool fDemoWriteMotionModel(const std::string& Path);
