// What each backend library supplies to the common code. The Direct3D
// backend answers with d3d_Round_Down and D3D_UploadImage, the OpenGL
// backend with gl_Round_Down and UploadImage.
#pragma once

#include <cstdint>

class CImageFile;
struct STexPic;

// The integer value of the backend's round-down console variable.
int fBackendRoundDown();

// A texture record made from a decoded image, or null. The backend may cut
// the extension off szName in place. The image stays the caller's. nBind is
// the backend's bind value (its format code or texture name).
STexPic* fBackendUploadImage(CImageFile* pImage, char* szName, const char* szGroup,
                             unsigned int nFlags, int nBind);

// Fields of a texture record beyond its common part, which the backends keep
// in different places. The next-frame link of texture sequences: the
// address of the record's own field.
STexPic** fBackendNextFrame(STexPic* pTex);
// The picture's size as stored or decoded, before any rounding for upload.
void fBackendSourceSize(const STexPic* pTex, int* pWidth, int* pHeight);

// The anim-blend quad chain of a texture in the current batch: its first
// and last quad in gRBVerts. The address of the record's own fields.
struct SRBVertex;
struct SAnimQuadChain
{
    SRBVertex* mpFirst;
    SRBVertex* mpLast;
};
SAnimQuadChain* fBackendAnimChain(STexPic* pTex);

// The fields of a procedure texture's record (slot 46) that the procedures
// read and write: its size in texels, its bind id, its palette of 256 32-bit
// entries and its 8-bit texels, rows of width bytes. Palette and texels are
// null in a record that has none.
struct SProcTexFields
{
    int mnWidth;
    int mnHeight;
    int mnBind;
    const uint32_t* mpPalette;
    uint8_t* mpData;
};
SProcTexFields fBackendProcTexFields(STexPic* pTex);
