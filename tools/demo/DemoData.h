// The demo level's Data tree: the world pack, the animated model with its
// two levels of detail and its compiled animations, the effector scripts
// (surfaces with several layers and texture-coordinate modifiers, a sky box,
// a fog volume, a water procedure, a mirror, the light styles), the three
// bitmap fonts with their metric files, and the textures the effectors name,
// the 2D picture among them.
#pragma once

#include <string>

// Writes the tree below Root (worlds/, models/, effectors/, system/,
// textures/); false when a file cannot be written.
bool fWriteDemoData(const std::string& Root);
