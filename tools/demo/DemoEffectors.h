// The effector scripts of the demo level, as one script file's text: the
// fonts, every surface of the world (textures with a lightmap layer; the
// doors' stripes scrolling, the patches rippling through a water
// procedure, the crates turning, the mirror), the lamp and its corona, the
// spray of sparks, the sky box with a moving cloud layer, the fog volume,
// the models' skin, the 2D picture (it and the fonts drawn over the view,
// without depth test), and the system effectors for the light styles (a
// flickering and a pulsing one), the procedures, the sun-flare set, the
// materials, the orients and the models' default.
#pragma once

#include <string>

std::string fDemoEffectorScripts(const char* const (&pszFontNames)[3]);
