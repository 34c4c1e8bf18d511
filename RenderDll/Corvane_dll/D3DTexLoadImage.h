// The image-file search of a named load: the first image found fills the
// record the named loader prepared, not a record of its own.
#pragma once

#include <cstdint>

struct STexPicD3D;

// LoadImageAnyExt for the name, its upload going into pTex (which keeps
// its names and bind id). False when no image file gave a texture.
bool D3D_LoadImageInto(STexPicD3D* pTex, const char* szName, uint32_t nFlags, int nFormat);
