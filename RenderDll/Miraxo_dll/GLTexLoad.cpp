// GL_LoadTexture: a texture by name from its custom texture definition
// pack, else from an image file, else a copy of texture 0.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/PathHelpers.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTexLoadName.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "RenderDll/Miraxo_dll/GLTexZtx.h"

namespace
{
// The sky flag is tested first, so for a sky texture r_SkyQuality alone decides and neither the
// persistent flag nor r_TexResolution matters. Other textures are halved at r_TexResolution 0
// unless they are persistent.
bool fHalves(uint32_t nFlags)
{
    if (nFlags & GLTEXF_SKY)
        return r_SkyQuality.mnValue == 0;
    return !(nFlags & GLTEXF_PERSISTENT) && r_TexResolution.mnValue == 0;
}

// The record becomes a copy of texture 0 under its own names and slot,
// sharing its GL texture; it owns no buffers and keeps its own place in
// animation sequences and its lightmap block.
void fMakeCopyOfTexture0(STexPicGL* pTex)
{
    const STexPicGL* pFirst = fGLTex(gTextures[0]);
    // With no texture 0, or when the record is texture 0 itself, the record stays as its loader
    // left it, without a copied image.
    if (!pFirst || pFirst == pTex)
        return;
    // The assignment below replaces the whole record, including flags, size and mnBind, so what
    // must survive is saved here first. The GL name is deliberately not put back: that is how the
    // image is shared.
    STexPicGL Names = *pTex;
    *pTex = *pFirst;
    std::memcpy(pTex->msName, Names.msName, sizeof(pTex->msName));
    std::memcpy(pTex->msFullName, Names.msFullName, sizeof(pTex->msFullName));
    std::memcpy(pTex->msGroup, Names.msGroup, sizeof(pTex->msGroup));
    pTex->mnSlot = Names.mnSlot;
    pTex->mpNextFrame = Names.mpNextFrame;
    pTex->mnLightmap = Names.mnLightmap;
    // The record's own buffer pointers must be back before fGLSetOwned runs. At this point the
    // fields hold texture 0's pointers, and freeing those would leave texture 0 with dangling
    // buffers.
    pTex->mpPalette = Names.mpPalette;
    pTex->mpIndices = Names.mpIndices;
    pTex->mpAlphaMap = Names.mpAlphaMap;
    fGLSetOwned(pTex->mpPalette, nullptr);
    fGLSetOwned(pTex->mpIndices, nullptr);
    fGLSetOwned(pTex->mpAlphaMap, nullptr);
}

STexPic* fLoadImageOrCopy(STexPicGL* pTex, const char* szName, uint32_t nFlags)
{
    if (!fGLLoadImageInto(pTex, szName, nFlags))
        fMakeCopyOfTexture0(pTex);
    fGLCountSlot(pTex->mnSlot);
    return pTex;
}

// The entry's texels into the record's GL texture (a pixel type without
// texels leaves it without an image).
void fLoadEntry(STexPicGL* pTex, const SZtxEntry& Entry, uint32_t nFlags)
{
    const int w = Entry.mnWidth, h = Entry.mnHeight;
    uint8_t* pTexels = Entry.mpPixels ? fGLAlloc(static_cast<size_t>(w) * h * 4) : nullptr;
    if (pTexels && GL_ZtxTexels(Entry, nFlags, pTexels))
        nFlags |= GLTEXF_ALPHA;
    pTex->mnFlags = nFlags;
    GL_Bind(pTex->mnBind);
    uint8_t* pSized = nullptr;
    if (pTexels)
    {
        // The alpha map is taken at the stored size, before resampling, so it has w * h entries
        // and is indexed by mnSrcWidth and mnSrcHeight, not by the uploaded size.
        unsigned char* pAlpha = nullptr;
        if (nFlags & GLTEXF_ALPHA)
        {
            pAlpha = new unsigned char[static_cast<size_t>(w) * h];
            if (pAlpha)
                for (int i = 0; i < w * h; ++i)
                    pAlpha[i] = pTexels[4 * i + 3];
        }
        // Passing null for a texture without alpha also frees a map left in a reused record.
        fGLSetOwned(pTex->mpAlphaMap, pAlpha);
        GL_ApplyGammaToImage(w, h, pTexels);
        int w2, h2;
        fGLTextureSize(w, h, fHalves(nFlags), &w2, &h2);
        pSized = fGLResample(pTexels, w, h, w2, h2);
        // Without memory for the resampled texels, the record keeps the stored size its caller set
        // and no level is uploaded.
        if (pSized)
        {
            pTex->mnWidth = w2;
            pTex->mnHeight = h2;
            fGLUploadLevels(pSized, w2, h2, nFlags);
        }
    }
    fGLSetFilters(nFlags);
    if (nFlags & GLTEXF_CLAMP)
    {
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    // fGLResample returns pTexels itself when the size is unchanged, so freeing both pointers
    // without this test would free one buffer twice.
    if (pSized != pTexels)
        fGLFree(pSized);
    fGLFree(pTexels);
    GL_Bind(0);
}
}  // namespace

STexPic* GL_LoadTexture(const char* szName, unsigned int nFlags, unsigned int nBind, int nSlot)
{
    GUARDED_BEGIN
    if (!szName)
    {
        gHost.mConsole->mfFatal("GL_LoadTexture: NULL name");
        return nullptr;
    }
    SGLLoadName Name;
    if (!fGLSplitLoadName(szName, Name))
        return nullptr;
    SGLSlot Choice;
    STexPicGL* pTex = fGLClaimNamedRecord(szName, Name, nSlot, false, "GL_LoadTexture", Choice);
    if (Choice.mpInUse)
        return Choice.mpInUse;
    if (!pTex)
        return nullptr;
    pTex->mnFlags = nFlags;
    pTex->mnBind = nBind ? nBind : GL_TEXNAME_BASE + Choice.mnSlot;

    // A name without a separator has no pack, so it goes straight to the image search.
    if (!Name.mszPackFile[0])
        return fLoadImageOrCopy(pTex, szName, nFlags);
    CResFile Pack(Name.mszPackPath);
    SZtxEntry Entry;
    // A pack that does not open counts the same as an entry that is not in it: both fall back to
    // an image file, then to texture 0.
    EGLZtxRead nRead = Pack.Open(RES_MODE_READ) ? GL_ReadZtxEntry(Pack, Name.mszEntry, Entry) : GLZTX_Missing;
    if (nRead == GLZTX_Missing)
    {
        Pack.Close();
        return fLoadImageOrCopy(pTex, szName, nFlags);
    }
    for (int c = 0; c < 3; ++c)
        pTex->mAvgColor[c] = Entry.mAvgColor[c];
    // Both sizes start as the stored one; fLoadEntry replaces mnWidth and mnHeight with the
    // uploaded size.
    pTex->mnWidth = pTex->mnSrcWidth = Entry.mnWidth;
    pTex->mnHeight = pTex->mnSrcHeight = Entry.mnHeight;
    pTex->mnPixelType = Entry.mnPixelType;
    if (nRead == GLZTX_Unusable)
    {
        // The record stays in use without an image, as after a missing palette.
        Pack.Close();
        return nullptr;
    }
    fLoadEntry(pTex, Entry, nFlags);
    fGLCountSlot(pTex->mnSlot);
    Pack.Close();
    return pTex;
    GUARDED_END("GL_LoadTexture")
}
