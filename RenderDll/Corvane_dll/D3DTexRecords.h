// Texture records of the Direct3D driver: new records, level records and the
// arrays of levels a record owns.
#pragma once

#include "RenderDll/Corvane_dll/D3DTexPic.h"

// Format codes of uploads and binds.
constexpr int D3DFMT_CODE_COLOR = 0;
constexpr int D3DFMT_CODE_BUMP = 0xa0;       // 8-bit height map, bound on stage 1
constexpr int D3DFMT_CODE_BUMP_COLOR = 0xb0;  // colour texture of the bump stage

// Texture flags (mnFlags).
constexpr uint32_t TEXF_NOMIP_SURFACE = 0x1;  // single level, surfaces without mip levels
constexpr uint32_t TEXF_NOMIP_SURFACE2 = 0x2;
constexpr uint32_t TEXF_ALPHA = 0x4;
constexpr uint32_t TEXF_NOMIP = 0x8;
constexpr uint32_t TEXF_PROCEDURAL = 0x2000;
constexpr uint32_t TEXF_PERSISTENT = 0x4000;  // reloaded by mfBuildDefault
constexpr uint32_t TEXF_KEEP = 0x8000;        // kept by mfFreeTextures
constexpr uint32_t TEXF_NOBUMPCACHE = 0x10000;
constexpr uint32_t TEXF_CHANNEL_ALPHA = 0x08000000;
constexpr uint32_t TEXF_CHANNEL_GREEN = 0x10000000;
constexpr uint32_t TEXF_CHANNEL_BLUE = 0x20000000;
constexpr uint32_t TEXF_CHANNEL_RED = 0x40000000;

constexpr uint32_t TEX_DIRTY_ALL = 15;

// The smallest b with 2^b >= n (0 for n <= 1).
int fMipBits(int n);

// A record of all zeros (empty arrays) from the host allocator.
STexPicD3D* fD3DNewTexPic();
// Frees the record with every level and array it owns.
void fD3DDeleteTexPic(STexPicD3D* pTex);
// Frees the levels, palette, indices and alpha map the record owns; an
// alias of texture 0 owns no levels and stops being one. The arrays and
// pointers are empty afterwards.
void fD3DReleaseTexData(STexPicD3D* pTex);
// Gives back what the emptied level arrays of the record still hold (a host
// may answer a reallocation to size 0 with a block), before their headers
// are overwritten.
void fD3DFreeLevelArrays(STexPicD3D* pTex);

// Deletes every level record of the array and empties it.
void fD3DFreeLevels(TMipArray& Levels);
// Every level and converted level of the record.
void fD3DFreeAllLevels(STexPicD3D* pTex);
// The converted 16-bit levels only (stale once the levels are rebuilt).
void fD3DFreeConvertedLevels(STexPicD3D* pTex);

// A new level record for a level of nWidth x nHeight texels, appended to the
// array; null when the host gave no memory for it.
SMipmap* fD3DAppendLevel(TMipArray& Levels, int nWidth, int nHeight, int nTexelBytes);

// Makes a byte copy of texture 0 its alias: the copy lets go of the array
// headers it was copied with (texture 0 replaces its arrays whenever it is
// rebuilt) and shows texture 0's levels from then on.
void fD3DMarkAliasOfFirst(STexPicD3D* pTex);

// The record whose level arrays pTex shows: slot 0 for an alias of texture
// 0, else pTex itself.
STexPicD3D* fD3DLevelOwner(STexPicD3D* pTex);
