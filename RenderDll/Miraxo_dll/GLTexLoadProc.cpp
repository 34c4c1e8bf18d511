// GL_LoadProcTexture: the texture a texture procedure draws into, read from
// its custom texture definition and kept as a 256-colour palette (red,
// green, blue, alpha bytes) and an index image beside its GL texture.
#include <cstring>

#include "Core/Guard.h"
#include "Core/ImageQuantize.h"
#include "Core/ResFile.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTexLoadName.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "RenderDll/Miraxo_dll/GLTexZtx.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr int PALETTE_BYTES = 4 * MAX_QUANTIZE_COLORS;

// Palette and indices of RGBA texels through the quantiser, whose words
// are blue, green, red, alpha in memory; false without memory.
bool fQuantize(const uint8_t* pTexels, int nTexels, uint8_t* pPalette, uint8_t* pIndices, int w, int h)
{
    // The texels are copied with red and blue exchanged, because the caller's buffer is const and
    // the quantiser wants the other byte order: red 10, green 20, blue 30 is stored as 30, 20, 10.
    uint8_t* pWords = fGLAlloc(static_cast<size_t>(nTexels) * 4);
    if (!pWords)
        return false;
    for (int i = 0; i < nTexels; ++i)
    {
        pWords[4 * i] = pTexels[4 * i + 2];
        pWords[4 * i + 1] = pTexels[4 * i + 1];
        pWords[4 * i + 2] = pTexels[4 * i];
        pWords[4 * i + 3] = pTexels[4 * i + 3];
    }
    const int nColors = txQuantizeImage(pIndices, pPalette, pWords, w, h, 0);
    fGLFree(pWords);
    // The palette comes back in the quantiser's order too; exchanging bytes 0 and 2 of each colour
    // gives the red, green, blue, alpha order that fUpload copies out.
    for (int i = 0; i < MAX_QUANTIZE_COLORS; ++i)
    {
        const uint8_t b = pPalette[4 * i];
        pPalette[4 * i] = pPalette[4 * i + 2];
        pPalette[4 * i + 2] = b;
    }
    return nColors > 0;
}

// Palette and index image of the entry; false for a pixel type without
// texels or without memory. *pAlpha: the upload keeps alpha.
bool fMakeIndexedImage(const SZtxEntry& Entry, STexPicGL* pTex, bool* pAlpha)
{
    const int w = Entry.mnWidth, h = Entry.mnHeight, nTexels = w * h;
    // The palette starts zeroed, so colours the quantiser does not write are defined bytes.
    unsigned char* pPalette = new unsigned char[PALETTE_BYTES]();
    unsigned char* pIndices = new unsigned char[static_cast<size_t>(nTexels)];
    *pAlpha = false;
    if (!pPalette || (!pIndices && nTexels > 0))
    {
        delete[] pPalette;
        delete[] pIndices;
        return false;
    }
    bool bMade = false;
    // Pixel type 0 is already an index image with a palette, so both are copied as they are,
    // without quantising.
    if (Entry.mnPixelType == 0)
    {
        std::memcpy(pPalette, Entry.mpPalette, PALETTE_BYTES);
        std::memcpy(pIndices, Entry.mpPixels, static_cast<size_t>(nTexels));
        // The AND of all alpha bytes stays 0xFF only when every colour is opaque. One colour with
        // alpha 0x80 brings it to 0x80 or less and the upload keeps alpha, even if no texel uses
        // that colour.
        uint8_t nAnd = 0xFF;
        for (int i = 0; i < MAX_QUANTIZE_COLORS; ++i)
            nAnd &= pPalette[4 * i + 3];
        *pAlpha = nAnd != 0xFF;
        bMade = true;
    }
    else if (Entry.mpPixels)
    {
        uint8_t* pTexels = fGLAlloc(static_cast<size_t>(nTexels) * 4);
        if (pTexels)
        {
            // *pAlpha stays false on this path, so a quantised image is uploaded with three
            // components whatever its alpha.
            GL_ZtxTexels(Entry, 0, pTexels);
            bMade = fQuantize(pTexels, nTexels, pPalette, pIndices, w, h);
            fGLFree(pTexels);
        }
    }
    if (!bMade)
    {
        delete[] pPalette;
        delete[] pIndices;
        return false;
    }
    // The record takes the buffers only after everything has succeeded; this frees the ones it
    // held, and from here on the record owns the new ones.
    fGLSetOwned(pTex->mpPalette, pPalette);
    fGLSetOwned(pTex->mpIndices, pIndices);
    return true;
}

// The index image through the palette into the bound texture.
void fUpload(const STexPicGL* pTex, bool bAlpha)
{
    // The index image has the entry's stored size, so mnWidth and mnHeight must still be that size
    // here. The picture is uploaded without resampling.
    const int w = pTex->mnWidth, h = pTex->mnHeight, nTexels = w * h;
    uint8_t* pTexels = fGLAlloc(static_cast<size_t>(nTexels) * 4);
    if (!pTexels)
        return;
    // Each index picks four palette bytes: index 5 copies bytes 20 to 23.
    for (int i = 0; i < nTexels; ++i)
        std::memcpy(pTexels + 4 * i, pTex->mpPalette + 4 * pTex->mpIndices[i], 4);
    const int nComponents = bAlpha ? 4 : 3;
    // The filters must match the levels made. A full chain takes the renderer's filters; a single
    // level is forced to linear, since a mipmap filter would leave it incomplete.
    if (gl_MipProcedures.mnValue)
    {
        GL_BuildMipmaps(pTexels, w, h, nComponents);
        fGLSetFilters(0);
    }
    else
    {
        pglTexImage2D(GL_TEXTURE_2D, 0, nComponents, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pTexels);
        fGLSetFilters(GLTEXF_LINEAR);
    }
    fGLFree(pTexels);
}
}  // namespace

STexPic* GL_LoadProcTexture(const char* szName, unsigned int nFlags, unsigned int nBind, int nSlot)
{
    GUARDED_BEGIN
    SGLLoadName Name;
    if (!szName || !fGLSplitProcName(szName, Name))
        return nullptr;
    SGLSlot Choice;
    STexPicGL* pTex = fGLClaimNamedRecord(szName, Name, nSlot, true, "GL_LoadProcTexture", Choice);
    // A record in use is given back only if it has its index image when found by name; otherwise
    // fGLChooseNamedSlot offers its slot to be filled again.
    if (Choice.mpInUse)
        return Choice.mpInUse;
    if (!pTex)
        return nullptr;
    // The search by name for procedure loads skips records without this flag, so it is what lets a
    // later load find this one.
    pTex->mnFlags = nFlags | GLTEXF_PROCEDURAL;

    CResFile Pack(Name.mszPackPath);
    SZtxEntry Entry;
    const EGLZtxRead nRead = Pack.Open(RES_MODE_READ) ? GL_ReadZtxEntry(Pack, Name.mszEntry, Entry) : GLZTX_Missing;
    if (nRead != GLZTX_Ok)
    {
        Pack.Close();
        return nullptr;
    }
    pTex->mnBind = nBind ? nBind : GL_TEXNAME_BASE + Choice.mnSlot;
    for (int c = 0; c < 3; ++c)
        pTex->mAvgColor[c] = Entry.mAvgColor[c];
    pTex->mnWidth = pTex->mnSrcWidth = Entry.mnWidth;
    pTex->mnHeight = pTex->mnSrcHeight = Entry.mnHeight;
    pTex->mnPixelType = Entry.mnPixelType;
    bool bAlpha = false;
    if (!fMakeIndexedImage(Entry, pTex, &bAlpha))
    {
        Pack.Close();
        return nullptr;
    }
    // fUpload works on whatever texture is bound, so the bind must come first. Binding 0
    // afterwards keeps later texture calls from changing this one.
    GL_Bind(pTex->mnBind);
    fUpload(pTex, bAlpha);
    GL_Bind(0);
    fGLCountSlot(pTex->mnSlot);
    Pack.Close();
    return pTex;
    GUARDED_END("GL_LoadProcTexture")
}

STexPic* CRender3DOpenGL::mfLoadProcTexture(const char* szName, int nFlags, int nBind, int)
{
    // Slot -1 lets the loader choose the slot by name, or else the first free one.
    return GL_LoadProcTexture(szName, static_cast<unsigned int>(nFlags), static_cast<unsigned int>(nBind), -1);
}
