/*
 * Loads a procedural texture, an image stored as an entry of a pack file, and keeps its palette
 * and indices in the record beside the uploaded levels. The name is first split into pack path and
 * entry name, then a slot is chosen, and the record is filled in before the pack is opened because
 * the build and bind read its flags and bind id. The entry is turned into 256 colours plus
 * indices, expanded again to 32-bit texels and handed to the shared mip build. A failure after the
 * slot is taken goes through fD3DAbandonSlot, which also frees whatever buffers were already
 * attached to the record.
 */
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ImageQuantize.h"
#include "Core/PathHelpers.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexLoadShared.h"
#include "RenderDll/Corvane_dll/D3DTexturesZtx.h"

namespace
{
constexpr int PROC_PATH_SIZE = 512;

// Full path of the name under the textures root cut at its last separator:
// the pack path (".ztx" added when it has no extension, backslashes) and the
// entry name. False when the name has no entry part.
bool fProcPackPath(const char* szName, char* szPack, const char** pszEntry, char* szEntry)
{
    char szFull[PROC_PATH_SIZE] = {};
    gHost.mPaths->mfBuildPath(szName, gHost.mTexturesPath, szFull);
    szFull[sizeof(szFull) - 1] = 0;
    char* pCut = nullptr;
    for (char* p = szFull; *p; ++p)
        if (*p == '/' || *p == '\\')
            pCut = p;
    // A separator in the last position leaves no entry name, and one in the first position only
    // would leave an empty pack path.
    if (!pCut || !pCut[1] || pCut == szFull)
        return false;
    *pCut = 0;
    fD3DCopyName(szEntry, PROC_PATH_SIZE, pCut + 1);
    *pszEntry = szEntry;
    const char* szLast = szFull;
    for (const char* p = szFull; *p; ++p)
        if (*p == '/' || *p == '\\')
            szLast = p + 1;
    size_t n = std::strlen(szFull);
    // Only the last path component is tested, so a dot in a parent directory does not count as an
    // extension. A full path "Textures/Fire/Flame01" gives entry "Flame01" and pack
    // "Textures\Fire.ztx".
    if (!std::strchr(szLast, '.'))
    {
        // Four characters of extension plus the terminator must fit.
        if (n + 5 > PROC_PATH_SIZE)
            return false;
        std::strcat(szFull, ".ztx");
    }
    ConvertSlashes(szPack, szFull, PROC_PATH_SIZE);
    return true;
}

const char* fFileName(const char* szPath)
{
    const char* szName = szPath;
    for (const char* p = szPath; *p; ++p)
        if (*p == '/' || *p == '\\')
            szName = p + 1;
    return szName;
}

// Palette (red and blue exchanged into the driver's order) and indices of
// the entry; false without memory or with a failed quantising.
bool fIndexImage(STexPicD3D* pTex, const SZtxEntry& Entry)
{
    // On failure the buffers stay attached to the record; the caller's fD3DAbandonSlot frees them.
    // An empty entry fails as well, since fD3DAlloc refuses 0 bytes.
    const int n = Entry.mnWidth * Entry.mnHeight;
    pTex->mpPalette = fD3DAlloc(MIPTEX_PALETTE_SIZE);
    pTex->mpIndices = fD3DAlloc(static_cast<size_t>(n));
    if (!pTex->mpPalette || !pTex->mpIndices)
        return false;
    std::memset(pTex->mpPalette, 0, MIPTEX_PALETTE_SIZE);
    if (Entry.mnPixelType == MIPTEX_Indexed)
    {
        std::memcpy(pTex->mpPalette, Entry.mpPalette, MIPTEX_PALETTE_SIZE);
        std::memcpy(pTex->mpIndices, Entry.mpPixels, static_cast<size_t>(n));
    }
    else
    {
        uint8_t* pRGBA = fD3DAlloc(static_cast<size_t>(n) * 4);
        if (!pRGBA)
            return false;
        const int nBytes = Entry.mnPixelType == MIPTEX_RGBA ? 4 : 3;
        for (int i = 0; i < n; ++i)
        {
            std::memcpy(pRGBA + 4 * i, Entry.mpPixels + nBytes * i, 3);
            // Three-byte pixels carry no alpha, so they become opaque before quantising.
            pRGBA[4 * i + 3] = nBytes == 4 ? Entry.mpPixels[4 * i + 3] : 255;
        }
        int nColors = txQuantizeImage(pTex->mpIndices, pTex->mpPalette, pRGBA, Entry.mnWidth,
                                      Entry.mnHeight, 0);
        fD3DFree(pRGBA);
        if (!nColors)
            return false;
    }
    if (gSwapRB)
        for (int i = 0; i < 256; ++i)
            std::swap(pTex->mpPalette[4 * i], pTex->mpPalette[4 * i + 2]);
    return true;
}

bool fLoadProcEntry(STexPicD3D* pTex, CResFile& Pack, const char* szEntry, int nFormat)
{
    SZtxEntry Entry;
    if (!D3D_ReadZtxEntry(Pack, szEntry, Entry))
        return false;
    const int n = Entry.mnWidth * Entry.mnHeight;
    // A 256 x 256 entry has 65536 texels and passes; 512 x 256 has 131072 and is refused before
    // anything is allocated for it.
    if (n > MAX_PROC_TEXELS)
        return false;
    for (int c = 0; c < 3; ++c)
        pTex->mAvgColor[c] = Entry.mAvgColor[c];
    // Stored and final size are equal because this path does not resample, so the indices match
    // the texels one for one.
    pTex->mnWidth = pTex->mnSrcWidth = Entry.mnWidth;
    pTex->mnHeight = pTex->mnSrcHeight = Entry.mnHeight;
    pTex->mnPixelType = Entry.mnPixelType;
    if (!fIndexImage(pTex, Entry))
        return false;
    uint8_t* pTexels = fD3DAlloc(static_cast<size_t>(n) * 4);
    if (!pTexels)
        return false;
    // The upload is made from palette and indices, not from the entry's pixels, so it shows the
    // quantised colours with red and blue already in driver order. It needs a buffer of its own
    // because the mip build overwrites its input.
    for (int i = 0; i < n; ++i)
        std::memcpy(pTexels + 4 * i, pTex->mpPalette + 4 * pTex->mpIndices[i], 4);
    bool bBuilt = fD3DBuildAndBind(pTex, pTexels, nFormat, pTex->mnFlags, true);
    fD3DFree(pTexels);
    return bBuilt;
}
}  // namespace

STexPic* D3D_LoadProcTexture(const char* szName, unsigned int nFlags, int nFormat, int nBind, int nSlot)
{
    GUARDED_BEGIN
    if (!szName)
        return nullptr;
    char szPack[PROC_PATH_SIZE], szEntryBuffer[PROC_PATH_SIZE];
    const char* szEntry = nullptr;
    if (!fProcPackPath(szName, szPack, &szEntry, szEntryBuffer))
        return nullptr;
    SNamedSlot Choice;
    if (!fD3DChooseNamedSlot(szName, nSlot, true, "D3D_LoadProcTexture", Choice))
        return nullptr;
    // A texture already in use is returned as it is; the flags, format and bind id of this call
    // are not applied to it.
    if (Choice.mpInUse)
        return Choice.mpInUse;
    STexPicD3D* pTex = fD3DTakeSlot(Choice.mnSlot);
    if (!pTex)
        return nullptr;
    fD3DCopyName(pTex->msName, sizeof(pTex->msName), szEntry);
    // The full name is the key that later searches compare, so it must be the name as asked for,
    // not the entry name.
    fD3DCopyName(pTex->msFullName, sizeof(pTex->msFullName), szName);
    fD3DCopyName(pTex->msGroup, sizeof(pTex->msGroup), fFileName(szPack));
    pTex->mbUsed = 1;
    pTex->mnSlot = Choice.mnSlot;
    pTex->mnFlags = nFlags | TEXF_PROCEDURAL;
    // Bind ids are one above the slot, so slot 4 gets id 5 and 0 stays free to mean no texture.
    pTex->mnBind = nBind ? nBind : Choice.mnSlot + 1;

    CResFile Pack(szPack);
    bool bLoaded = Pack.Open(RES_MODE_READ) && fLoadProcEntry(pTex, Pack, szEntry, nFormat);
    Pack.Close();
    if (!bLoaded)
    {
        fD3DAbandonSlot(pTex);
        return nullptr;
    }
    // The table grows only after success. After a failure in the next free slot the record stays
    // in the table entry, and fD3DTakeSlot reuses it.
    fD3DCountSlot(pTex->mnSlot);
    return pTex;
    GUARDED_END("D3D_LoadProcTexture")
}
