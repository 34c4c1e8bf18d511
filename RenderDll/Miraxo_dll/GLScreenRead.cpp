// Reading back: the image of a texture (slot 43) and the screen (slot 44).
#include <algorithm>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

int CRender3DOpenGL::mfGetPicForNum(int n, unsigned char** ppPixels, int* pWidth, int* pHeight, int* pFormat)
{
    GUARDED_BEGIN
    if (n < 0 || n >= MAX_TEXTURES || !gTextures[n] || !pglGetTexImage)
        return 0;
    const STexPicGL* pTex = fGLTex(gTextures[n]);
    if (ppPixels)
    {
        const int nBytes = pTex->mnWidth * pTex->mnHeight * 4;
        unsigned char* pBuffer =
            nBytes > 0 ? static_cast<unsigned char*>(gHost.mMemory->mfAlloc(nBytes, "malloc")) : nullptr;
        GL_Bind(pTex->mnBind);
        if (pBuffer)
            pglGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pBuffer);
        *ppPixels = pBuffer;
    }
    if (pWidth)
        *pWidth = pTex->mnWidth;
    if (pHeight)
        *pHeight = pTex->mnHeight;
    if (pFormat)
        *pFormat = static_cast<int>(pTex->mnBind);
    return 1;
    GUARDED_END("CRender3DOpenGL::mfGetPicForNum")
}

void CRender3DOpenGL::mfReadPixels(unsigned char* pDest)
{
    GUARDED_BEGIN
    const int W = mnScreenWidth, H = mnScreenHeight;
    if (W <= 0 || H <= 0)
        return;
    pglReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pDest);
    // GL gives the bottom row first: the rows change places in the buffer
    // itself, so a host out of memory still gets its screen.
    const size_t nRow = static_cast<size_t>(W) * 4;
    for (int y = 0; y < H / 2; ++y)
    {
        unsigned char* pTop = pDest + nRow * y;
        std::swap_ranges(pTop, pTop + nRow, pDest + nRow * (H - 1 - y));
    }
    if (mbHWGamma)
        for (size_t i = 0; i < nRow * H; i += 4)
            for (int c = 0; c < 3; ++c)
                pDest[i + c] = mGammaTable[pDest[i + c]];
    GUARDED_END("CRender3DOpenGL::mfReadPixels")
}
