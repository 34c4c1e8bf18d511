// What each backend library supplies to the common code. The Direct3D
// backend answers with d3d_Round_Down and D3D_UploadImage, the OpenGL
// backend with gl_Round_Down and UploadImage.
#pragma once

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
