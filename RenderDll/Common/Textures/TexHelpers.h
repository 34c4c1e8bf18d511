// Texture helpers both backends' loaders share: the power-of-two size of a
// texture side, the conversion of a decoded image into the pixel block of a
// custom texture definition, and the search for an image file of a texture
// name under the textures root.
#pragma once

#include <cstdint>

#include "Core/ImageFile.h"
#include "RenderDll/Common/Textures/MipTex.h"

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

// ImageToMipTex for a backend's texture record, which takes the header's
// average colour (as 0..1), pixel type and the image's size (also as its
// source size). Null, the record untouched, as ImageToMipTex.
template <class TTexPic>
uint8_t* fImageMipTexInto(TTexPic* pTex, CImageFile* pImage, SMipTex* pMipTex, int* pnSize)
{
    uint8_t* pBlock = ImageToMipTex(pImage, pMipTex, pnSize);
    if (!pBlock)
        return nullptr;
    for (int c = 0; c < 3; ++c)
        pTex->mAvgColor[c] = static_cast<float>(pMipTex->Average[c]) * (1.0f / 255.0f);
    pTex->mnWidth = pTex->mnSrcWidth = pImage->mnWidth;
    pTex->mnHeight = pTex->mnSrcHeight = pImage->mnHeight;
    pTex->mnPixelType = pMipTex->PixelType;
    return pBlock;
}

// RGBA texels (4 bytes each, channels in the block's order) of nTexels pixels
// from an ImageToMipTex block of the pixel type: RGB ones get alpha 255; an
// indexed one takes its palette entry's alpha, or with bAlphaFromColour the
// largest of the entry's colour channels. False for a type of no known kind
// or a block shorter than the type needs.
bool fMipTexTexels(const uint8_t* pBlock, int nBlockSize, int nPixelType, int nTexels, bool bAlphaFromColour,
                   uint8_t* pTexels);

// Looks for "<name>.jpg", ".jpeg", ".png", ".tga", ".pcx", ".gif" in this
// order under the textures root (a name that ends in '.' gets no second
// dot) and hands the first image that decodes to the backend's upload with
// the group "AllImages"; returns the upload's record, or null when no file
// decodes or the built path is longer than 123 characters. The decoded
// image is destroyed after the upload.
STexPic* LoadImageAnyExt(const char* szName, unsigned int nFlags, int nBind);
