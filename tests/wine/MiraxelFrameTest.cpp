// Whole frames of the OpenGL driver on Wine's real opengl32: the same walls,
// pictures, text, screen reads and movie texture as over Mesa.
#include "tests/miraxel/MiraxelFrameCases.h"
