/*
 * Fills texture records from decoded images and from texels already in memory. A named load passes
 * its record through gpImageTarget, and the first upload made during the image search takes it; an
 * upload without a target finds or claims a slot by its own name. Both kinds then go through
 * fFillFromImage, which converts, resizes, builds and binds. D3D_BuildLightImage skips the
 * conversion and builds straight from the caller's texels.
 */
#include <cstring>

#include <utility>

#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ImageFile.h"
#include "Core/PathHelpers.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Textures/TexHelpers.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexLoadImage.h"
#include "RenderDll/Corvane_dll/D3DTexLoadShared.h"
#include "platform/crt/Crt.h"

namespace
{
// The record a named load prepared for its image search.
STexPicD3D* gpImageTarget = nullptr;

// The upload's slot: its own record by full name (case counts, compared as
// the record keeps it: cut to its field), else the next slot.
bool fChooseUploadSlot(const char* szName, SNamedSlot& Choice)
{
    Choice = SNamedSlot();
    char szKey[sizeof(STexPicD3D::msFullName)];
    fD3DCopyName(szKey, sizeof(szKey), szName);
    for (int i = 0; i < gNumTextures; ++i)
    {
        STexPicD3D* pTex = fD3DTex(gTextures[i]);
        if (!pTex || std::strcmp(pTex->msFullName, szKey) != 0)
            continue;
        // A record that has the name but is no longer in use is refilled in its old slot, so the
        // table does not grow.
        if (pTex->mbUsed)
            Choice.mpInUse = pTex;
        else
            Choice.mnSlot = i;
        return true;
    }
    Choice.mnSlot = gNumTextures;
    if (Choice.mnSlot >= MAX_TEXTURES)
    {
        gHost.mConsole->mfLog(3, "D3D_UploadImage: too many textures");
        return false;
    }
    return true;
}

// Pixels, size, levels and bind of an image into the record.
bool fFillFromImage(STexPicD3D* pTex, CImageFile* pImage, const char* szName, uint32_t nFlags, int nFormat)
{
    if (pImage->mnFormat < IMGFMT_Pcx || pImage->mnFormat > IMGFMT_Png || pImage->mnWidth <= 0 ||
        pImage->mnHeight <= 0)
        return false;
    // The image is described by a made-up pack header, so its pixels can be converted by pixel
    // type; fImageMipTexInto completes this header.
    SMipTex Header;
    std::memset(&Header, 0, sizeof(Header));
    fD3DCopyName(Header.Name, sizeof(Header.Name), szName);
    Header.Width = pImage->mnWidth;
    Header.Height = pImage->mnHeight;
    int nBlockSize = 0;
    uint8_t* pBlock = fImageMipTexInto(pTex, pImage, &Header, &nBlockSize);
    if (!pBlock)
        return false;
    const int w = pImage->mnWidth, h = pImage->mnHeight;

    bool bBuilt = false;
    // The cast comes first so that the product is computed in size_t rather than in int.
    uint8_t* pTexels = fD3DAlloc(static_cast<size_t>(w) * h * 4);
    // An unknown pixel type is reported, a failed allocation is not; in both cases bBuilt stays
    // false and the buffers are still released below.
    if (pTexels && Header.PixelType != MIPTEX_Indexed && Header.PixelType != MIPTEX_RGB &&
        Header.PixelType != MIPTEX_RGBA)
    {
        fAssertReport("dst", D3DTEX_MODULE, 353);
    }
    else if (pTexels && fMipTexTexels(pBlock, nBlockSize, Header.PixelType, w * h, (nFlags & TEXF_ALPHA) != 0, pTexels))
    {
        // Decoded images come red first; this driver's texels are blue first.
        if (gSwapRB)
            for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
                std::swap(pTexels[4 * i], pTexels[4 * i + 2]);
        // Unlike a pack entry, an image is not halved by the quality settings here.
        int w2, h2;
        fD3DTextureSize(w, h, &w2, &h2);
        pTex->mnWidth = w2;
        pTex->mnHeight = h2;
        uint8_t* pSized = fD3DResampleTo(pTex, pTexels, w, h);
        bBuilt = pSized && fD3DBuildAndBind(pTex, pSized, nFormat, nFlags, false);
        // pSized may be pTexels itself, which is freed below.
        if (pSized != pTexels)
            fD3DFree(pSized);
    }
    fD3DFree(pTexels);
    fD3DFree(pBlock);
    return bBuilt;
}
}  // namespace

// True only when the search ends in this very record; null or a different record counts as
// failure.
bool D3D_LoadImageInto(STexPicD3D* pTex, const char* szName, uint32_t nFlags, int nFormat)
{
    struct STarget
    {
        explicit STarget(STexPicD3D* pTex) { gpImageTarget = pTex; }
        // Cleared on every way out, also when no upload took the record or an exception passes. A
        // target left behind would make the next unrelated upload overwrite this record.
        ~STarget() { gpImageTarget = nullptr; }
    } Target(pTex);
    return LoadImageAnyExt(szName, nFlags, nFormat) == pTex;
}

STexPic* D3D_UploadImage(CImageFile* pImage, char* szName, const char* szGroup, unsigned int nFlags,
                         int nFormat)
{
    GUARDED_BEGIN
    StripExtension(szName, szName);
    // The target is used up at once, so a second upload during the same search chooses its own
    // slot.
    STexPicD3D* pTex = gpImageTarget;
    gpImageTarget = nullptr;
    // A target already has its slot, bind number and full name from D3D_LoadTexture; only an
    // independent upload sets them here. With the extension cut off, "wall.pcx" and "wall.tga"
    // share the key "wall", and the second gets the first one's record.
    if (!pTex)
    {
        SNamedSlot Choice;
        if (!fChooseUploadSlot(szName, Choice))
            return nullptr;
        if (Choice.mpInUse)
            return Choice.mpInUse;
        pTex = fD3DTakeSlot(Choice.mnSlot);
        if (!pTex)
            return nullptr;
        pTex->mnSlot = Choice.mnSlot;
        pTex->mnBind = Choice.mnSlot + 1;
        // The key by which the next upload of the same image finds this
        // record, instead of filling the table with copies.
        fD3DCopyName(pTex->msFullName, sizeof(pTex->msFullName), szName);
    }
    fD3DCopyName(pTex->msName, sizeof(pTex->msName), szName);
    fD3DCopyName(pTex->msGroup, sizeof(pTex->msGroup), szGroup ? szGroup : "");
    pTex->mnFlags = nFlags;
    pTex->mbUsed = 1;
    // The abandoned record may be the named load's target as well as one claimed here.
    if (!fFillFromImage(pTex, pImage, szName, nFlags, nFormat))
    {
        fD3DAbandonSlot(pTex);
        return nullptr;
    }
    fD3DCountSlot(pTex->mnSlot);
    return pTex;
    GUARDED_END("D3D_UploadImage")
}

// The common renderer code's upload hook, forwarded to this driver.
STexPic* fBackendUploadImage(CImageFile* pImage, char* szName, const char* szGroup, unsigned int nFlags,
                             int nFormat)
{
    return D3D_UploadImage(pImage, szName, szGroup, nFlags, nFormat);
}

STexPic* D3D_BuildLightImage(const char* szName, int nWidth, int nHeight, unsigned int nFlags,
                             uint8_t* pTexels, int nFormat)
{
    GUARDED_BEGIN
    int nSlot = gNumTextures;
    // Only records without a group are compared, and case does not count, unlike in
    // fChooseUploadSlot. A match in use is returned as it is: the texels passed in are not looked
    // at, so new content under the same name has no effect.
    for (int i = 0; i < gNumTextures; ++i)
    {
        STexPicD3D* pTex = fD3DTex(gTextures[i]);
        if (!pTex || pTex->msGroup[0] || _stricmp(pTex->msName, szName) != 0)
            continue;
        if (pTex->mbUsed)
            return pTex;
        nSlot = i;
        break;
    }
    // Only a new slot can fail here, since a reused one lies below gNumTextures.
    if (nSlot >= MAX_TEXTURES)
    {
        gHost.mConsole->mfFatal("D3D_BuildLightImage: too many textures");
        return nullptr;
    }
    STexPicD3D* pTex = fD3DTakeSlot(nSlot);
    if (!pTex)
        return nullptr;
    fD3DCopyName(pTex->msName, sizeof(pTex->msName), szName);
    fD3DCopyName(pTex->msFullName, sizeof(pTex->msFullName), szName);
    pTex->msGroup[0] = 0;
    pTex->mnSlot = nSlot;
    // Source and final size are equal because nothing is resampled: the caller's size is built as
    // given.
    pTex->mnWidth = pTex->mnSrcWidth = nWidth;
    pTex->mnHeight = pTex->mnSrcHeight = nHeight;
    pTex->mnFlags = nFlags;
    pTex->mbUsed = 1;
    pTex->mnBind = nSlot + 1;
    pTex->mnPixelType = MIPTEX_RGBA;
    // The slot is already taken at this point, so a null buffer must give it up before returning.
    if (!pTexels)
    {
        fAssertReport("dst", D3DTEX_MODULE, 353);
        fD3DAbandonSlot(pTex);
        return nullptr;
    }
    if (!fD3DBuildAndBind(pTex, pTexels, nFormat, nFlags, false))
    {
        fD3DAbandonSlot(pTex);
        return nullptr;
    }
    fD3DUnbindStageOf(nFormat);
    fD3DCountSlot(nSlot);
    return pTex;
    GUARDED_END("D3D_BuildLightImage")
}
