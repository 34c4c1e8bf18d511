// The image operations of a texture upload: sizes, internal formats, the
// mip chain, filters and the colour tables.
#include <algorithm>

#include "Core/HostTable.h"
#include "Core/ImageResample.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Textures/TexHelpers.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Halves the w x h RGBA texels into the start of the same buffer (a side of
// 1 stays 1, its texels counted twice); the new size in w, h.
void fHalveLevel(uint8_t* pTexels, int& w, int& h)
{
    // Halving rounds down: 5 x 1 becomes 2 x 1, and the fifth column is not read.
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    for (int y = 0; y < nh; ++y)
    {
        // Rows are addressed with the old width and written with the new one. Working in place
        // holds because the output position never passes a texel that is still to be read.
        const uint8_t* pRow0 = pTexels + 4 * (2 * y) * w;
        const uint8_t* pRow1 = pTexels + 4 * std::min(2 * y + 1, h - 1) * w;
        for (int x = 0; x < nw; ++x)
        {
            // The clamp matters only for a side of 1, where the second sample would otherwise lie
            // outside the image.
            const int x0 = 4 * (2 * x), x1 = 4 * std::min(2 * x + 1, w - 1);
            uint8_t* pOut = pTexels + 4 * (y * nw + x);
            for (int c = 0; c < 4; ++c)
                pOut[c] = static_cast<uint8_t>((pRow0[x0 + c] + pRow0[x1 + c] + pRow1[x0 + c] + pRow1[x1 + c]) >> 2);
        }
    }
    w = nw;
    h = nh;
}

// A mipmap minification filter becomes its filter within one level.
GLfloat fSingleLevelFilter(int nFilter)
{
    switch (nFilter)
    {
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR: return GL_NEAREST;
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_LINEAR: return GL_LINEAR;
    default: return static_cast<GLfloat>(nFilter);
    }
}
}  // namespace

// These buffers belong to the host's allocator and must go back through fGLFree. The palette,
// index and alpha buffers of a record come from new[] instead, so the two kinds must not be mixed.
uint8_t* fGLAlloc(size_t nBytes) { return static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nBytes, "malloc")); }

void fGLFree(void* p)
{
    if (p)
        gHost.mMemory->mfFree(p);
}

int fGLInternalFormat(bool bAlpha)
{
    switch (r_TextureBits.mnValue)
    {
    case 16: return bAlpha ? GL_RGBA4 : GL_RGB5;
    case 32: return bAlpha ? GL_RGBA8 : GL_RGB8;
    // The plain numbers 4 and 3 are the old component counts that GL accepts as internal formats;
    // they leave the bit depth to the driver.
    default: return bAlpha ? 4 : 3;
    }
}

void fGLTextureSize(int nWidth, int nHeight, bool bHalve, int* pWidth, int* pHeight)
{
    int w = RoundTextureSize(nWidth), h = RoundTextureSize(nHeight);
    if (gMaxTextureSize > 0)
    {
        w = std::min(w, gMaxTextureSize);
        h = std::min(h, gMaxTextureSize);
    }
    // Squaring takes the larger side after the limit was applied, so the result cannot exceed it.
    // 256 x 64 becomes 256 x 256, and halving then gives 128 x 128.
    if (gl_SquareTextures.mnValue && w != h)
        w = h = std::max(w, h);
    if (bHalve)
    {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    *pWidth = std::max(1, w);
    *pHeight = std::max(1, h);
}

uint8_t* fGLResample(uint8_t* pTexels, int nWidth, int nHeight, int nDstWidth, int nDstHeight)
{
    // The result may be the input buffer itself, so a caller has to compare the two pointers
    // before freeing both.
    if (nWidth == nDstWidth && nHeight == nDstHeight)
        return pTexels;
    uint8_t* pSized = fGLAlloc(static_cast<size_t>(nDstWidth) * nDstHeight * 4);
    if (pSized)
        txImgResample(pSized, nDstWidth, nDstHeight, pTexels, nWidth, nHeight);
    return pSized;
}

void fGLUploadLevels(uint8_t* pTexels, int nWidth, int nHeight, uint32_t nFlags)
{
    // This flag is tested before the others: it gives one level with four components, whatever
    // r_TextureBits or the alpha flag says.
    if (nFlags & GLTEXF_RGBA_LEVEL)
        pglTexImage2D(GL_TEXTURE_2D, 0, 4, nWidth, nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pTexels);
    else if (!(nFlags & GLTEXF_NOMIP))
        GL_BuildMipmaps(pTexels, nWidth, nHeight, fGLInternalFormat(nFlags & GLTEXF_ALPHA));
    else
        pglTexImage2D(GL_TEXTURE_2D, 0, fGLInternalFormat(nFlags & GLTEXF_ALPHA), nWidth, nHeight, 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, pTexels);
}

void fGLSetFilters(uint32_t nFlags)
{
    GLfloat fMin = GL_LINEAR, fMag = GL_LINEAR;
    if (!(nFlags & GLTEXF_LINEAR) && gRenderOGL)
    {
        // A texture of one level is incomplete under a mipmap filter.
        bool bOneLevel = nFlags & (GLTEXF_NOMIP | GLTEXF_RGBA_LEVEL);
        // With GL_LINEAR_MIPMAP_LINEAR chosen, a one-level texture gets GL_LINEAR. The
        // magnification filter needs no such change, as GL has no mipmap filters for it.
        fMin = bOneLevel ? fSingleLevelFilter(gRenderOGL->mnMinFilter) : static_cast<GLfloat>(gRenderOGL->mnMinFilter);
        fMag = static_cast<GLfloat>(gRenderOGL->mnMagFilter);
    }
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, fMin);
    pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, fMag);
}

void GL_ApplyGammaToImage(int nWidth, int nHeight, unsigned char* pTexels)
{
    if (!gRenderOGL)
        return;
    const unsigned char* pIntensity = gRenderOGL->mfGetIntensityTable();
    // With hardware gamma the table is skipped, so that gamma is not applied twice. The intensity
    // table is used either way and comes first.
    const unsigned char* pGamma = gRenderOGL->mfIsHWGamma() ? nullptr : gRenderOGL->mfGetGammaTable();
    const int n = nWidth * nHeight;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
        {
            unsigned char& v = pTexels[4 * i + c];
            v = pGamma ? pGamma[pIntensity[v]] : pIntensity[v];
        }
}

// The chain runs down to 1 x 1 on both sides: GL draws a mipmapped texture
// only when every level exists.
void GL_BuildMipmaps(unsigned char* pTexels, int nWidth, int nHeight, int nInternalFormat)
{
    // Level 0 has to be uploaded before the loop, because fHalveLevel overwrites the buffer. After
    // the call pTexels no longer holds the picture.
    pglTexImage2D(GL_TEXTURE_2D, 0, nInternalFormat, nWidth, nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pTexels);
    // An 8 x 2 picture gives 4 x 1, 2 x 1 and 1 x 1 as levels 1 to 3: the shorter side stays at 1
    // while the other shrinks.
    for (int k = 1; nWidth > 1 || nHeight > 1; ++k)
    {
        fHalveLevel(pTexels, nWidth, nHeight);
        pglTexImage2D(GL_TEXTURE_2D, k, nInternalFormat, nWidth, nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pTexels);
    }
}

void GL_UpdateMipmaps(unsigned char* pTexels, int nWidth, int nHeight)
{
    // Replaces texels in levels that already exist, so the bound texture must have been built with
    // a full chain at this same size. The buffer is used up by the halving here too, so a caller
    // that needs the texels later must pass a copy.
    pglTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pTexels);
    for (int k = 1; nWidth > 1 || nHeight > 1; ++k)
    {
        // The same halving as in GL_BuildMipmaps keeps the size of level k equal to the one
        // allocated there.
        fHalveLevel(pTexels, nWidth, nHeight);
        pglTexSubImage2D(GL_TEXTURE_2D, k, 0, 0, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pTexels);
    }
}
