// Textures from decoded images: UploadImage, also the image-file fallback
// of the named loader.
#include <algorithm>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ImageFile.h"
#include "Core/PathHelpers.h"
#include "RenderDll/Common/Textures/TexHelpers.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"

namespace
{
// The record a named load prepared for its image search.
STexPicGL* gpImageTarget = nullptr;

// The image's pixels into the record's GL texture. False when the image
// gives no pixels.
bool fFillFromImage(STexPicGL* pTex, CImageFile* pImage, uint32_t nFlags)
{
    if (pImage->mnFormat < 1 || pImage->mnFormat > 5)
        return false;
    SMipTex Header = {};
    int nSize = 0;
    uint8_t* pBlock = fImageMipTexInto(pTex, pImage, &Header, &nSize);
    if (!pBlock)
        return false;
    const int w = pImage->mnWidth, h = pImage->mnHeight;

    uint8_t* pTexels = w > 0 && h > 0 ? fGLAlloc(static_cast<size_t>(w) * h * 4) : nullptr;
    const bool bImage = pTexels && fMipTexTexels(pBlock, nSize, Header.PixelType, w * h,
                                                 (nFlags & GLTEXF_ALPHA) != 0, pTexels);
    // RGBA images keep their alpha.
    const uint32_t nWorkFlags = bImage && Header.PixelType == MIPTEX_RGBA ? nFlags | GLTEXF_ALPHA : nFlags;
    GL_Bind(pTex->mnBind);
    if (bImage)
    {
        int w2, h2;
        fGLTextureSize(w, h, false, &w2, &h2);
        uint8_t* pSized = fGLResample(pTexels, w, h, w2, h2);
        if (pSized)
        {
            pTex->mnWidth = w2;
            pTex->mnHeight = h2;
            fGLUploadLevels(pSized, w2, h2, nWorkFlags);
            fGLSetFilters(nFlags);
        }
        if (pSized != pTexels)
            fGLFree(pSized);
    }
    GL_Bind(0);
    fGLFree(pTexels);
    fGLFree(pBlock);
    return true;
}
}  // namespace

bool fGLLoadImageInto(STexPicGL* pTex, const char* szName, uint32_t nFlags)
{
    struct STarget
    {
        explicit STarget(STexPicGL* pTex) { gpImageTarget = pTex; }
        ~STarget() { gpImageTarget = nullptr; }
    } Target(pTex);
    return LoadImageAnyExt(szName, nFlags, 0) == pTex;
}

STexPic* UploadImage(CImageFile* pImage, char* szName, const char* szGroup, unsigned int nFlags, int)
{
    GUARDED_BEGIN
    StripExtension(szName, szName);
    STexPicGL* pTex = gpImageTarget;
    gpImageTarget = nullptr;
    if (!pTex)
    {
        // Names are compared as the record keeps them: cut to its field.
        char szKey[sizeof(STexPicGL::msFullName)];
        fGLCopyName(szKey, sizeof(szKey), szName);
        int nSlot = gNumTextures;
        for (int i = 0; i < gNumTextures; ++i)
        {
            STexPicGL* pOld = fGLTex(gTextures[i]);
            if (!pOld || std::strcmp(pOld->msFullName, szKey))
                continue;
            if (pOld->mbUsed)
                return pOld;
            nSlot = i;
            break;
        }
        if (nSlot >= MAX_TEXTURES)
        {
            gHost.mConsole->mfLog(3, "UploadImage: too many textures");
            return nullptr;
        }
        pTex = fGLTakeSlot(nSlot);
        if (!pTex)
            return nullptr;
        pTex->mnSlot = nSlot;
        pTex->mnBind = GL_TEXNAME_BASE + nSlot;
        // The key by which the next upload of the same image finds this
        // record; a record taken over would otherwise keep the name of the
        // texture it held, and a load by that name would show this image.
        fGLCopyName(pTex->msFullName, sizeof(pTex->msFullName), szName);
    }
    fGLCopyName(pTex->msName, sizeof(pTex->msName), szName);
    fGLCopyName(pTex->msGroup, sizeof(pTex->msGroup), szGroup ? szGroup : "");
    pTex->mnFlags = nFlags;
    pTex->mbUsed = 1;
    if (!fFillFromImage(pTex, pImage, nFlags))
    {
        // Nothing was made: the next search by this name loads it again.
        pTex->mbUsed = 0;
        return nullptr;
    }
    fGLCountSlot(pTex->mnSlot);
    return pTex;
    GUARDED_END("UploadImage")
}
