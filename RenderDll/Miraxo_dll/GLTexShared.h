// Steps the texture loaders share: slot choice, records, sizes, formats
// and filters of an upload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLTexLoadName.h"

// Where a named load goes: a record in use to give back, or the slot to fill.
struct SGLSlot
{
    int mnSlot = -1;
    STexPicGL* mpInUse = nullptr;
};

// The slot choice of GL_LoadTexture (bProcedural false) and
// GL_LoadProcTexture; false when the load stops (reported as szLoader).
bool fGLChooseNamedSlot(const char* szName, int nSlot, bool bProcedural, const char* szLoader, SGLSlot& Choice);
// The record of the slot: a new one for a null entry (null without memory).
STexPicGL* fGLTakeSlot(int nSlot);
// The record a named load fills, with its names, slot and in-use mark set;
// null when the load stops or when Choice.mpInUse already holds the name.
STexPicGL* fGLClaimNamedRecord(const char* szName, const SGLLoadName& Name, int nSlot, bool bProcedural,
                               const char* szLoader, SGLSlot& Choice);
// A load ended with a record in this slot: the table grows when it is the next one.
void fGLCountSlot(int nSlot);
// A new record: not in use, lightmap block -1, everything else zero.
STexPicGL* fGLNewRecord();

// Copies at most nSize - 1 characters and always terminates.
void fGLCopyName(char* szDst, size_t nSize, const char* szSrc);

// Internal format of an upload by r_TextureBits and alpha.
int fGLInternalFormat(bool bAlpha);
// The uploaded size of a w x h picture: powers of two, at most
// gMaxTextureSize, squared with gl_SquareTextures, halved by bHalve.
void fGLTextureSize(int nWidth, int nHeight, bool bHalve, int* pWidth, int* pHeight);
// The texels at nDstWidth x nDstHeight: pTexels when the size is the
// same, else a new resampled buffer (null without memory).
uint8_t* fGLResample(uint8_t* pTexels, int nWidth, int nHeight, int nDstWidth, int nDstHeight);
// Level 0 (and the chain unless the flags ask for one level) of the bound texture.
void fGLUploadLevels(uint8_t* pTexels, int nWidth, int nHeight, uint32_t nFlags);
// Minification and magnification filters of the bound texture.
void fGLSetFilters(uint32_t nFlags);

// Host buffers of the loaders (tag "malloc").
uint8_t* fGLAlloc(size_t nBytes);
void fGLFree(void* p);

// LoadImageAnyExt for the name with its upload going into pTex (which
// keeps its full name, slot and GL name). False when no image gave a texture.
bool fGLLoadImageInto(STexPicGL* pTex, const char* szName, uint32_t nFlags);
// Replaces an owned buffer of a record (the array form of new).
void fGLSetOwned(unsigned char*& rpField, unsigned char* pBuffer);
