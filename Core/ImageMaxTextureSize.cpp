// Kept in its own object so that a driver defining the value itself
// replaces this default.
#include "Core/ImageResample.h"

int gMaxTextureSize = 256;
