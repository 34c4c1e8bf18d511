// The movie texture "$videoSurf": made at a power-of-two size, filled from
// bottom-up frames of 16, 24 or 32 bits through an RGBA staging buffer.
#include <cstring>

#include "Core/Guard.h"
#include "Core/ImageResample.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

unsigned char* gVideoBuffer;

namespace
{
constexpr int VIDEO_TYPE_NONE = 8;

// Size of gVideoBuffer in texels.
int gVideoWidth, gVideoHeight;

void fConvertRow(const unsigned char* pSrc, unsigned char* pDst, int nWidth, int nBits)
{
    for (int x = 0; x < nWidth; ++x, pDst += 4)
    {
        if (nBits == 32 || nBits == 24)
        {
            const unsigned char* p = pSrc + x * (nBits / 8);
            pDst[0] = p[2];
            pDst[1] = p[1];
            pDst[2] = p[0];
            pDst[3] = nBits == 32 ? p[3] : 255;
        }
        else
        {
            const unsigned int p = pSrc[2 * x] | (pSrc[2 * x + 1] << 8);
            pDst[0] = static_cast<unsigned char>((p >> 7) & 0xF8);
            pDst[1] = static_cast<unsigned char>((p >> 2) & 0xF8);
            pDst[2] = static_cast<unsigned char>((p << 3) & 0xF8);
            pDst[3] = 0;
        }
    }
}
}  // namespace

void fGLFreeVideoBuffer()
{
    delete[] gVideoBuffer;
    gVideoBuffer = nullptr;
    gVideoWidth = gVideoHeight = 0;
}

int CRender3DOpenGL::mfCreateVideoSurf(int nWidth, int nHeight, int nType, int* pWidth, int* pHeight)
{
    GUARDED_BEGIN
    GLuint nName = 0;
    pglGenTextures(1, &nName);
    if (nType == VIDEO_TYPE_NONE)
        return 0;
    int W = NextPow2(nWidth), H = NextPow2(nHeight);
    if (W > gMaxTextureSize)
        W = gMaxTextureSize;
    if (H > gMaxTextureSize)
        H = gMaxTextureSize;
    if (gl_SquareTextures.mnValue && W != H)
        W = H = W > H ? W : H;
    STexPic* pTex = CLightOGL::mfBuildTexImage("$videoSurf", W, H, nName);
    if (!pTex)
    {
        pglDeleteTextures(1, &nName);
        return 0;
    }
    // A video texture made before is given back as it is: its GL name, and
    // its size for the staging image and the frames the host fills.
    STexPicGL* pVideo = fGLTex(pTex);
    if (pVideo->mnBind != nName)
    {
        pglDeleteTextures(1, &nName);
        nName = pVideo->mnBind;
    }
    W = pVideo->mnSrcWidth;
    H = pVideo->mnSrcHeight;
    delete[] gVideoBuffer;
    gVideoBuffer = new unsigned char[static_cast<size_t>(W) * H * 4]();
    gVideoWidth = W;
    gVideoHeight = H;
    GL_Bind(nName);
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const int nBits = r_TextureBits.mnValue;
    const GLint nInternal = nBits == 16 ? GL_RGB5 : nBits == 32 ? GL_RGB8 : 3;
    pglTexImage2D(GL_TEXTURE_2D, 0, nInternal, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, gVideoBuffer);
    *pWidth = W;
    *pHeight = H;
    return pTex->mnSlot;
    GUARDED_END("CRender3DOpenGL::mfCreateVideoSurf")
}

void CRender3DOpenGL::mfDeleteVideoSurf(int n)
{
    GUARDED_BEGIN
    if (n < 0 || n >= MAX_TEXTURES)
        return;
    STexPicGL* pTex = fGLTex(gTextures[n]);
    if (pTex)
    {
        GLuint nName = pTex->mnBind;
        pglDeleteTextures(1, &nName);
        // GL gives the name back to 0: the cache must not keep it.
        for (int& nBound : mnBoundTexture)
            if (nBound == static_cast<int>(nName))
                nBound = 0;
    }
    fGLFreeVideoBuffer();
    delete pTex;
    gTextures[n] = nullptr;
    GUARDED_END("CRender3DOpenGL::mfDeleteVideoSurf")
}

void CRender3DOpenGL::mfUpdateVideoSurf(int n, int nBits, unsigned char* pPixels)
{
    GUARDED_BEGIN
    if (n < 0 || n >= MAX_TEXTURES || !gVideoBuffer)
        return;
    STexPicGL* pTex = fGLTex(gTextures[n]);
    if (!pTex || !pTex->mbUsed)
        return;
    const int W = pTex->mnSrcWidth, H = pTex->mnSrcHeight;
    // Only a texture of the staging image's size can take it.
    if (W != gVideoWidth || H != gVideoHeight)
        return;
    // Another depth leaves the buffer as it was; it is uploaded all the same.
    if (nBits == 16 || nBits == 24 || nBits == 32)
    {
        const size_t nSrcRow = static_cast<size_t>(W) * nBits / 8;
        for (int y = 0; y < H; ++y)
            fConvertRow(pPixels + nSrcRow * (H - 1 - y), gVideoBuffer + static_cast<size_t>(W) * 4 * y, W, nBits);
    }
    GL_Bind(pTex->mnBind);
    pglTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, gVideoBuffer);
    GUARDED_END("CRender3DOpenGL::mfUpdateVideoSurf")
}
