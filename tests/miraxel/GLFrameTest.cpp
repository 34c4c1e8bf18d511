// Whole frames of the OpenGL driver over Mesa.
#include "tests/miraxel/MiraxelFrameCases.h"
