// The demo scene's Data tree: effector scripts, the three bitmap fonts with
// their metric files, and the textures the effectors name.
#pragma once

#include <string>

// Writes the tree below szRoot (effectors/, system/, textures/); false when a
// file cannot be written.
bool fWriteDemoData(const std::string& Root);
