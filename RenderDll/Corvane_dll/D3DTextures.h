// Mip chains of the Direct3D driver's textures and the operations that
// replace the pixels of a texture.
#pragma once

#include <cstdint>

#include "RenderDll/Corvane_dll/D3DTexRecords.h"

// Filler class of a format code: 0 colour, 1 colour with alpha, 2 bump.
extern unsigned char gFormatClass[256];
void D3D_InitFormatClass();
int fD3DFillerClass(int nFormat);

// Whether an upload of the record builds a mip chain (d3d_MipProcedures for
// procedural uploads; d3d_MipBump for the bump formats, which otherwise get
// flags 0x1 | 0x2; else d3d_UseMipmapping unless flags 0x1, 0x2 or 0x8).
bool fD3DWantsMipChain(STexPicD3D* pTex, int nFormat, int bProcedural);

// The pixel buffer holds mnWidth x mnHeight texels, 4 bytes each (1 for
// format 0xa0). With bKeep the level records exist and only their bytes
// are replaced (records of another size are made anew).
void D3D_BuildSingleMip(STexPicD3D* pTex, uint8_t* pPixels, int nFormat, int bKeep);
// Box-filtered chain down to the first level with a side of 1. The levels
// are computed in place: the buffer ends up holding the smallest level.
void D3D_BuildMips(STexPicD3D* pTex, uint8_t* pPixels, int nFormat, int bKeep);
void D3D_BuildMips8(STexPicD3D* pTex, uint8_t* pPixels, int nFormat, int bKeep);
// Replaces the pixels by the mip rule and binds the texture.
void D3D_UpdateImage(STexPicD3D* pTex, uint8_t* pPixels, int nFormat, int bProcedural);
// Copies a rectangle of w x h texels (row length w) into level 0 at (x, y).
void D3D_UpdateSubImage(int nBind, const uint8_t* pSource, int nUnused, int x, int y, int w, int h);
// One byte per texel of an RGBA image of the record's size, picked by the
// channel flags (host buffer, tag "malloc"; null for an empty image).
uint8_t* D3D_ExtractChannel(const uint8_t* pTexels, const STexPicD3D* pTex, uint32_t nFlags);

// Frees the staging image of the video texture (none afterwards).
void fD3DFreeVideoBuffer();
