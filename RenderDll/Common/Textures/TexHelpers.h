// Texture helpers both backends' loaders share: the power-of-two size of a
// texture side, the conversion of a decoded image into the pixel block of a
// custom texture definition, and the search for an image file of a texture
// name under the textures root.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Textures/MipTex.h"

class CImageFile;
struct STexPic;

// The RGBA palette of the last palette image converted by ImageToMipTex.
extern uint8_t gMipTexPalette[256][4];

// A power of two for a texture side, 0 for a size of 0 or less: with the
// backend's round-down value set, the largest one not above the size,
// otherwise the smallest one not below it.
int RoundTextureSize(int nSize);

// The pixel block of a custom texture definition for the image, from the host
// allocator (tag "malloc", the caller frees it), with its size in *pnSize;
// fills PixelType, DataOffset (0) and Average of the header. Null for an
// image of no known format, or when the block cannot be allocated (logged).
//   PCX, GIF:       type 0, the palette (256 RGBA entries, alpha 0 for the
//                   transparent index) then the indices
//   TGA, JPEG, PNG: type 3 (RGBA) from 32-bit sources, else type 2 (RGB)
uint8_t* ImageToMipTex(CImageFile* pImage, SMipTex* pMipTex, int* pnSize);

// Looks for "<name>.jpg", ".jpeg", ".png", ".tga", ".pcx", ".gif" in this
// order under the textures root (a name that ends in '.' gets no second
// dot) and hands the first image that decodes to the backend's upload with
// the group "AllImages"; returns the upload's record, or null when no file
// decodes or the built path is longer than 123 characters. The decoded
// image is destroyed after the upload.
STexPic* LoadImageAnyExt(const char* szName, unsigned int nFlags, int nBind);
