// The video texture "$videoSurf": made from a staging image, refilled from
// each decoded movie frame, deleted with its staging image.
#include <cstring>

#include "Core/Guard.h"
#include "Core/ImageResample.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// W x H texels of 4 bytes (blue, green, red, alpha) behind the video texture.
uint8_t* gVideoBuffer;
int gVideoWidth, gVideoHeight;

void fNewVideoBuffer(int w, int h)
{
    delete[] gVideoBuffer;
    gVideoBuffer = new uint8_t[static_cast<size_t>(w) * h * 4]();
    gVideoWidth = w;
    gVideoHeight = h;
}

int fVideoSide(int n)
{
    n = NextPow2(n);
    return n > gMaxTextureSize ? gMaxTextureSize : n;
}

// One frame row of nWidth pixels into one row of texels.
void fConvertVideoRow(uint8_t* pOut, const uint8_t* pIn, int nWidth, int nBits)
{
    switch (nBits)
    {
    case 32:
        std::memcpy(pOut, pIn, static_cast<size_t>(nWidth) * 4);
        break;
    case 24:
        for (int x = 0; x < nWidth; ++x, pIn += 3, pOut += 4)
        {
            pOut[0] = pIn[0];
            pOut[1] = pIn[1];
            pOut[2] = pIn[2];
            pOut[3] = 255;
        }
        break;
    case 16:
        for (int x = 0; x < nWidth; ++x, pIn += 2, pOut += 4)
        {
            const unsigned p = pIn[0] | pIn[1] << 8;
            pOut[0] = static_cast<uint8_t>((p & 0x1F) << 3);
            pOut[1] = static_cast<uint8_t>(((p >> 5) & 0x1F) << 3);
            pOut[2] = static_cast<uint8_t>(((p >> 10) & 0x1F) << 3);
            pOut[3] = 0;
        }
        break;
    }
}
}  // namespace

void fD3DFreeVideoBuffer()
{
    delete[] gVideoBuffer;
    gVideoBuffer = nullptr;
    gVideoWidth = gVideoHeight = 0;
}

int CRender3DD3D::mfCreateVideoSurf(int nWidth, int nHeight, int nDepth, int* pWidth, int* pHeight)
{
    GUARDED_BEGIN
    if (nDepth == 8)
        return 0;
    int w = fVideoSide(nWidth), h = fVideoSide(nHeight);
    if (d3d_SquareTextures.mnValue && w != h)
        w = h = w > h ? w : h;
    fNewVideoBuffer(w, h);
    STexPic* pTex = D3D_BuildLightImage("$videoSurf", w, h, 3, gVideoBuffer, 0);
    // No texture: the host has nothing to delete, so nothing stays behind.
    if (!pTex)
    {
        fD3DFreeVideoBuffer();
        return 0;
    }
    // A video texture made before is given back as it is: the staging image
    // and the size the host fills its frames by follow that texture.
    if (fD3DTex(pTex)->mnSrcWidth != w || fD3DTex(pTex)->mnSrcHeight != h)
    {
        w = fD3DTex(pTex)->mnSrcWidth;
        h = fD3DTex(pTex)->mnSrcHeight;
        fNewVideoBuffer(w, h);
    }
    if (pWidth)
        *pWidth = w;
    if (pHeight)
        *pHeight = h;
    return pTex->mnSlot;
    GUARDED_END("CRender3DD3D::mfCreateVideoSurf")
}

void CRender3DD3D::mfDeleteVideoSurf(int n)
{
    GUARDED_BEGIN
    fD3DFreeVideoBuffer();
    if (n < 0 || n >= MAX_TEXTURES)
        return;
    fD3DDeleteTexPic(fD3DTex(gTextures[n]));
    gTextures[n] = nullptr;
    GUARDED_END("CRender3DD3D::mfDeleteVideoSurf")
}

void CRender3DD3D::mfUpdateVideoSurf(int n, int nBits, unsigned char* pFrame)
{
    GUARDED_BEGIN
    if (n < 0 || n >= MAX_TEXTURES || !gTextures[n] || !gTextures[n]->mbUsed || !gVideoBuffer)
        return;
    STexPicD3D* pTex = fD3DTex(gTextures[n]);
    const int w = pTex->mnSrcWidth, h = pTex->mnSrcHeight;
    // Only a texture of the staging image's size can take it.
    if (w != gVideoWidth || h != gVideoHeight || pTex->mnWidth != w || pTex->mnHeight != h)
        return;
    const int nRowBytes = w * nBits / 8;
    if (nBits == 32 || nBits == 24 || nBits == 16)
        for (int y = 0; y < h; ++y)
            fConvertVideoRow(gVideoBuffer + static_cast<size_t>(y) * w * 4,
                             pFrame + static_cast<size_t>(h - 1 - y) * nRowBytes, w, nBits);
    D3D_UpdateImage(pTex, gVideoBuffer, 0, 0);
    GUARDED_END("CRender3DD3D::mfUpdateVideoSurf")
}
