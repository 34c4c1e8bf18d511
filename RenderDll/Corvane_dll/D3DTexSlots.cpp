// Renderer slots 45 to 50 and 60, and the default textures of an open.
#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexLoadShared.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// The record of a bind id; null for 0, ids outside the table and freed
// entries (the movie texture is freed while its id may still be around).
STexPicD3D* fRecordOfBind(int nBind)
{
    // Ids are one above the table index: id 1 is entry 0 and id MAX_TEXTURES is the last entry.
    if (nBind <= 0 || nBind > MAX_TEXTURES)
        return nullptr;
    return fD3DTex(gTextures[nBind - 1]);
}
}  // namespace

STexPic* CRender3DD3D::mfLoadTexture(const char* szName, int nFlags, int nFormat)
{
    // Bind id 0 lets the loader assign one, and slot -1 asks for no particular slot.
    return D3D_LoadTexture(szName, static_cast<unsigned int>(nFlags), nFormat, 0, -1);
}

STexPic* CRender3DD3D::mfLoadProcTexture(const char* szName, int nFlags, int nBind, int nFormat)
{
    // Format and bind id change places here: this method takes the bind id first, the loader the
    // format.
    return D3D_LoadProcTexture(szName, static_cast<unsigned int>(nFlags), nFormat, nBind, -1);
}

// The size arguments are ignored, so the image must already have the record's mnWidth x mnHeight
// texels. For format 0xa0 that means one byte each, as no channel is extracted here. A mip build
// overwrites the caller's buffer.
void CRender3DD3D::mfUpdateTexture(int nBind, unsigned char* pImage, int, int, int bProcedural, int nFormat)
{
    GUARDED_BEGIN
    STexPicD3D* pTex = fRecordOfBind(nBind);
    if (!pTex)
        return;
    if (!pImage)
    {
        fAssertReport("dst", D3DTEX_MODULE, 353);
        return;
    }
    // The record stops leading to a next frame, since its pixels are no longer those of a
    // sequence.
    pTex->mpNextFrame = nullptr;
    pTex->mnFormat = nFormat;
    if (fD3DWantsMipChain(pTex, nFormat, bProcedural))
        D3D_BuildMips(pTex, pImage, nFormat, 0);
    else
        D3D_BuildSingleMip(pTex, pImage, nFormat, 0);
    mfBindTexture(pTex->mnBind, nFormat);
    GUARDED_END("CRender3DD3D::mfUpdateTexture")
}

void CRender3DD3D::mfUpdateTextureData(int nBind, unsigned char* pPixels, int, int, int bProcedural,
                                       int nFormat)
{
    GUARDED_BEGIN
    STexPicD3D* pTex = fRecordOfBind(nBind);
    if (pTex)
        D3D_UpdateImage(pTex, pPixels, nFormat, bProcedural);
    GUARDED_END("CRender3DD3D::mfUpdateTextureData")
}

void CRender3DD3D::mfSetTexture(int nBind, int nFormat) { mfBindTexture(nBind, nFormat); }

STexPic* CRender3DD3D::mfBuildLightImage(const char* szName, int nWidth, int nHeight, int nFlags,
                                         unsigned char* pTexels, int nFormat)
{
    return D3D_BuildLightImage(szName, nWidth, nHeight, static_cast<unsigned int>(nFlags), pTexels, nFormat);
}

void CRender3DD3D::mfPrecacheTextures()
{
    GUARDED_BEGIN
    for (int i = 0; i < gNumTextures; ++i)
    {
        STexPicD3D* pTex = fD3DTex(gTextures[i]);
        if (!pTex || !pTex->mbUsed)
            continue;
        // Setting every bit marks all filler classes as out of date before the bind, which uses
        // the format the texture was last built with.
        pTex->mnDirty = ~0u;
        mfBindTexture(pTex->mnBind, pTex->mnFormat);
    }
    GUARDED_END("CRender3DD3D::mfPrecacheTextures")
}

// The persistent flag keeps fFreeSlot from giving these slots to other names while the textures
// are unused. The white texture also has flags 0x1 and 0x2, so the mip rule gives it a single
// level.
void CRender3DD3D::mfLoadDefaultTextures()
{
    GUARDED_BEGIN
    mpNoTexture = D3D_LoadTexture("T00/notex", TEXF_PERSISTENT, D3DFMT_CODE_COLOR, 0, -1);
    mpWhiteTexture = D3D_LoadTexture("T00/white", TEXF_PERSISTENT | TEXF_NOMIP_SURFACE | TEXF_NOMIP_SURFACE2,
                                     0x65, 0, -1);
    mpDotTexture = D3D_LoadTexture("Lens/dot_b", TEXF_PERSISTENT, D3DFMT_CODE_COLOR, 0, -1);
    GUARDED_END("CRender3DD3D::mfLoadDefaultTextures")
}
