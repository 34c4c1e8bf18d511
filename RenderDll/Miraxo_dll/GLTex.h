// Textures of the OpenGL driver: the loaders that fill records of
// gTextures and their GL texture objects, the image operations of an
// upload, and the texture units.
#pragma once

#include <cstdint>

#include "RenderDll/Miraxo_dll/GLTexPic.h"

class CImageFile;

// Record flags (also the loaders' flags argument).
constexpr uint32_t GLTEXF_LINEAR = 0x1;       // GL_LINEAR filters whatever gl_TextureMode says
constexpr uint32_t GLTEXF_NOMIP = 0x2;        // a single level
constexpr uint32_t GLTEXF_ALPHA = 0x4;        // alpha format, alpha map kept
constexpr uint32_t GLTEXF_RGBA_LEVEL = 0x8;   // a single level of internal format 4
constexpr uint32_t GLTEXF_LIGHTMAP = 0x1000;  // built from the world's lightmap data
constexpr uint32_t GLTEXF_PROCEDURAL = 0x2000;
constexpr uint32_t GLTEXF_PERSISTENT = 0x4000;
constexpr uint32_t GLTEXF_SKY = 0x80000;
constexpr uint32_t GLTEXF_CLAMP = 0x100000;

// GL names: 256 + slot for loaded textures, 4352 + block for lightmaps.
constexpr unsigned int GL_TEXNAME_BASE = 256;
constexpr unsigned int GL_LIGHTMAP_NAME_BASE = 0x1100;

inline STexPicGL* fGLTex(STexPic* pTex) { return static_cast<STexPicGL*>(pTex); }

// A texture by name: "A/B/n" reads entry n of "AB.ztx" under the textures
// root, a name of one part an image file; found nowhere, the record
// becomes a copy of texture 0. nBind 0 gives 256 + slot; nSlot -1 lets the
// loader choose.
STexPic* GL_LoadTexture(const char* szName, unsigned int nFlags, unsigned int nBind, int nSlot);
// The texture of a texture procedure: entry n of "A/B.ztx" for "A/B/n",
// kept as a palette and an index image; null for every pack or data failure.
STexPic* GL_LoadProcTexture(const char* szName, unsigned int nFlags, unsigned int nBind, int nSlot);
// A decoded image as a texture; szName loses its extension in place. The
// last argument is not used.
STexPic* UploadImage(CImageFile* pImage, char* szName, const char* szGroup, unsigned int nFlags, int nReserved);

// The renderer's intensity (and, without hardware gamma, gamma) table on
// the colour bytes of RGBA texels.
void GL_ApplyGammaToImage(int nWidth, int nHeight, unsigned char* pTexels);
// Level 0 and the box-filtered chain down to 1 x 1 into the bound texture;
// the buffer is overwritten.
void GL_BuildMipmaps(unsigned char* pTexels, int nWidth, int nHeight, int nInternalFormat);
// The same levels again with glTexSubImage2D.
void GL_UpdateMipmaps(unsigned char* pTexels, int nWidth, int nHeight);

// The cached bind on the active unit.
void GL_Bind(unsigned int nName);
// Unit 0 or 1 active (with the multitexture entry points only).
void GL_SelectTexture(int nUnit);
// Texturing on unit 1 on or off, unit 0 active afterwards (with
// multitexture only).
void GL_EnableMultitexture(int bOn);

// Deletes every record with the buffers it owns and empties the table; the
// GL objects go with the context.
void GL_DeleteTextureRecords();
// Frees the staging image of the video texture (none afterwards).
void fGLFreeVideoBuffer();
