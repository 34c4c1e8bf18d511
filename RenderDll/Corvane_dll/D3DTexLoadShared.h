// Steps the texture loaders share: the slot of a named texture, the record
// taken for a load, sizes, gamma and the builds by the mip rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Corvane_dll/D3DTexRecords.h"

#define D3DTEX_MODULE "..\\..\\RenderDll/Corvane_dll/D3DTextures"

// Texture flags the loaders read.
constexpr uint32_t TEXF_NOGAMMA = 0x40000;
constexpr uint32_t TEXF_SKY = 0x80000;

// Largest texel count of a procedure texture (256 x 256).
constexpr int MAX_PROC_TEXELS = 65536;

// Where a named load goes: a record in use to give back, or the slot to fill.
struct SNamedSlot
{
    int mnSlot = -1;
    STexPicD3D* mpInUse = nullptr;
};

// The slot choice of the named loaders (bProcedural: D3D_LoadProcTexture's
// variant). False when the load stops (reported through the fatal service).
bool fD3DChooseNamedSlot(const char* szFullName, int nSlot, bool bProcedural, const char* szLoader,
                         SNamedSlot& Choice);
// The record of the slot for a new load: made when the entry is null, else
// its old pixels and arrays released. Null when the host gave no memory.
STexPicD3D* fD3DTakeSlot(int nSlot);
// A texture finished in this slot: the table grows when it was the next one.
void fD3DCountSlot(int nSlot);
// A load that failed after taking its slot: the record is left unused, so
// the next search by its name loads it again.
void fD3DAbandonSlot(STexPicD3D* pTex);

// Copies at most nSize - 1 bytes and always terminates.
void fD3DCopyName(char* szDst, size_t nSize, const char* szSrc);

// The record becomes a copy of texture 0 (sharing its levels) with its own
// names and slot, and no palette, indices or alpha map.
void fD3DMakeAlias(STexPicD3D* pTex);

// Level-0 size of a texture of w x h: powers of two, at most gMaxTextureSize,
// squared with d3d_SquareTextures; never below 1.
void fD3DTextureSize(int nWidth, int nHeight, int* pWidth, int* pHeight);
// Colour bytes of every texel through the renderer's texture gamma table,
// unless the device has hardware gamma or the flags have 0x40000.
void fD3DApplyTextureGamma(uint8_t* pTexels, int nTexels, uint32_t nFlags);
// The texels at the record's mnWidth x mnHeight: pTexels itself when the
// size is unchanged, else a new resampled buffer (null without memory).
uint8_t* fD3DResampleTo(STexPicD3D* pTex, uint8_t* pTexels, int nSrcWidth, int nSrcHeight);

// Builds the record's levels from scratch by the mip rule (format 0xa0:
// from the 8-bit height map) and binds it with the format. False when the
// height map could not be made.
bool fD3DBuildAndBind(STexPicD3D* pTex, uint8_t* pTexels, int nFormat, uint32_t nFlags, bool bProcedural);
// After a bind of formats 0xa0 and 0xb0: their stage (1 or 2, 0 without
// multitexture) is unbound and stage 0 is current again.
void fD3DUnbindStageOf(int nFormat);

// Host buffers of the loaders (tag "malloc").
uint8_t* fD3DAlloc(size_t nBytes);
void fD3DFree(void* p);
