// The Direct3D driver's texture loaders: named textures from custom texture
// definitions or image files, procedure textures, decoded images and pixels
// in memory. Each fills a record of gTextures, builds its levels and binds
// it once, which makes its video-memory copy.
#pragma once

#include <cstdint>

class CImageFile;
struct STexPic;

// A name "A/B/n" reads entry n of "AB.ztx" under the textures root, a name
// of one component an image file; a texture found nowhere becomes an alias
// of texture 0. nBind 0 gives the slot + 1, nSlot -1 lets the loader choose.
STexPic* D3D_LoadTexture(const char* szName, unsigned int nFlags, int nFormat, int nBind, int nSlot);
// The 8-bit texture of a texture procedure: entry n of "A/B.ztx" for a name
// "A/B/n", kept as palette and indices; null for every pack or data failure.
STexPic* D3D_LoadProcTexture(const char* szName, unsigned int nFlags, int nFormat, int nBind, int nSlot);
// A decoded image as a texture; the extension of szName is cut off in place.
STexPic* D3D_UploadImage(CImageFile* pImage, char* szName, const char* szGroup, unsigned int nFlags,
                         int nFormat);
// A texture of w x h RGBA texels in the driver's order; the buffer is
// overwritten when a mip chain is built.
STexPic* D3D_BuildLightImage(const char* szName, int nWidth, int nHeight, unsigned int nFlags,
                             uint8_t* pTexels, int nFormat);
