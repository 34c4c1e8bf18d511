/*
 * Turns a texture name into a filled and bound record of the texture table. D3D_LoadTexture splits
 * the name, chooses a slot and returns at once when the texture is already in use, adding an 8-bit
 * level if a bump format is asked for. Otherwise it takes the slot and fills it from a pack entry,
 * or from an image file when there is no pack or no readable entry header. A record taken here
 * ends either counted with fD3DCountSlot or given up with fD3DAbandonSlot.
 */
#include <cstring>

#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/PathHelpers.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexLoadImage.h"
#include "RenderDll/Corvane_dll/D3DTexLoadShared.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DTexturesZtx.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
constexpr int PACK_PATH_SIZE = 256;

// "A/B/n": pack "AB" (components joined), entry "n".
struct SLoadName
{
    char mszPack[PACK_PATH_SIZE] = {};
    const char* mszEntry = nullptr;
    bool mfHasPack() const { return mszPack[0] != 0; }
};

// "Fx/Fire/3" gives pack "FxFire" and entry "3". The entry points into szName and is valid only as
// long as that string. False means the joined pack name does not fit.
bool fSplitName(const char* szName, SLoadName& Name)
{
    const char* szEntry = szName;
    for (const char* p = szName; *p; ++p)
        if (*p == '/' || *p == '\\')
            szEntry = p + 1;
    Name.mszEntry = szEntry;
    size_t n = 0;
    for (const char* p = szName; p < szEntry; ++p)
    {
        if (*p == '/' || *p == '\\')
            continue;
        // One byte stays free for the closing zero, so a pack name has at most 255 characters.
        if (n + 1 >= sizeof(Name.mszPack))
            return false;
        Name.mszPack[n++] = *p;
    }
    Name.mszPack[n] = 0;
    return true;
}

// Walks back from the end and stops at a separator, so a dot in a directory does not count:
// "a.b/c" has no extension.
bool fHasExtension(const char* szName)
{
    for (const char* p = szName + std::strlen(szName); p > szName && p[-1] != '/' && p[-1] != '\\'; --p)
        if (p[-1] == '.')
            return true;
    return false;
}

// The 8-bit level of a texture already loaded, for a bump request.
STexPic* fAddBumpLevel(STexPicD3D* pTex, uint32_t nFlags)
{
    // Nothing is added when 8-bit levels exist, when there is no 32-bit level to take heights
    // from, or when the levels belong to another record.
    if (pTex->mMips8.Num() || !pTex->mMips.Num() || fD3DLevelOwner(pTex) != pTex)
        return pTex;
    uint8_t* pHeights = D3D_ExtractChannel((*pTex->mMips(0))->mData.mpData, pTex, nFlags);
    if (!pHeights)
    {
        fAssertReport("dst", D3DTEX_MODULE, 368);
        return pTex;
    }
    if (d3d_MipBump.mnValue)
        D3D_BuildMips8(pTex, pHeights, D3DFMT_CODE_BUMP, 0);
    else
        D3D_BuildSingleMip(pTex, pHeights, D3DFMT_CODE_BUMP, 0);
    if (gRenderD3D)
        gRenderD3D->mfBindTexture(pTex->mnBind, D3DFMT_CODE_BUMP);
    fD3DUnbindStageOf(D3DFMT_CODE_BUMP);
    fD3DFree(pHeights);
    return pTex;
}

// Sky textures follow r_SkyQuality alone, even when they are also persistent. Others are halved at
// r_TexResolution 0 unless they are persistent.
bool fHalves(uint32_t nFlags)
{
    if (nFlags & TEXF_SKY)
        return r_SkyQuality.mnValue == 0;
    return !(nFlags & TEXF_PERSISTENT) && r_TexResolution.mnValue == 0;
}

// The entry's texels converted, sized, built and bound. False when the
// entry's data is unusable (the record is then abandoned).
bool fLoadEntry(STexPicD3D* pTex, CResFile& Pack, const char* szEntry, uint32_t nFlags, int nFormat)
{
    SZtxEntry Entry;
    if (!D3D_ReadZtxEntry(Pack, szEntry, Entry))
    {
        // The header is looked at again only to report an unknown pixel type. A missing header
        // counts as RGBA, so it fails without that report.
        const SMipTex* pHeader = static_cast<const SMipTex*>(Pack.mfFileGetBuf(szEntry));
        int nType = pHeader ? pHeader->PixelType : MIPTEX_RGBA;
        if (nType != MIPTEX_Indexed && nType != MIPTEX_RGB && nType != MIPTEX_RGBA)
            fAssertReport("dst", D3DTEX_MODULE, 353);
        return false;
    }
    for (int c = 0; c < 3; ++c)
        pTex->mAvgColor[c] = Entry.mAvgColor[c];
    const int w = Entry.mnWidth, h = Entry.mnHeight, n = w * h;
    pTex->mnWidth = pTex->mnSrcWidth = w;
    pTex->mnHeight = pTex->mnSrcHeight = h;
    pTex->mnPixelType = Entry.mnPixelType;

    uint8_t* pTexels = fD3DAlloc(static_cast<size_t>(n) * 4);
    if (!pTexels)
        return false;
    uint32_t nWorkFlags = nFlags;
    // Alpha found in the texels counts for this build only; the flags stored in the record stay as
    // requested.
    if (D3D_ZtxTexels(Entry, nFlags, pTexels))
        nWorkFlags |= TEXF_ALPHA;
    // The alpha map has the source size, one byte per texel, because it is copied before
    // resampling. If its allocation fails, the load goes on without it.
    if (nWorkFlags & TEXF_ALPHA)
    {
        pTex->mpAlphaMap = fD3DAlloc(static_cast<size_t>(n));
        if (pTex->mpAlphaMap)
            for (int i = 0; i < n; ++i)
                pTex->mpAlphaMap[i] = pTexels[4 * i + 3];
    }
    fD3DApplyTextureGamma(pTexels, n, nFlags);

    int w2, h2;
    fD3DTextureSize(w, h, &w2, &h2);
    // 256 x 128 becomes 128 x 64; a side of 1 stays 1, so no side reaches 0.
    if (fHalves(nFlags))
    {
        w2 = w2 > 1 ? w2 >> 1 : 1;
        h2 = h2 > 1 ? h2 >> 1 : 1;
    }
    // The target size reaches fD3DResampleTo through the record, so it must be stored before that
    // call.
    pTex->mnWidth = w2;
    pTex->mnHeight = h2;
    uint8_t* pSized = fD3DResampleTo(pTex, pTexels, w, h);
    bool bBuilt = pSized && fD3DBuildAndBind(pTex, pSized, nFormat, nWorkFlags, false);
    if (bBuilt)
        fD3DUnbindStageOf(nFormat);
    // The resampler can hand back the buffer it was given; the comparison keeps that buffer from
    // being freed twice.
    if (pSized != pTexels)
        fD3DFree(pSized);
    fD3DFree(pTexels);
    return bBuilt;
}

// The pack's entry header can be read: the load goes on with the pack.
bool fHasHeader(CResFile& Pack, const char* szEntry)
{
    // An entry shorter than its header counts as absent, which sends the load to the image files.
    return Pack.mfFileGetNum(szEntry) >= 0 && Pack.mfFileRead(szEntry) >= static_cast<int>(sizeof(SMipTex));
}

// The image files of the name, else an alias of texture 0.
STexPic* fLoadImageOrAlias(STexPicD3D* pTex, const char* szName, uint32_t nFlags, int nFormat)
{
    if (D3D_LoadImageInto(pTex, szName, nFlags, nFormat))
    {
        fD3DCountSlot(pTex->mnSlot);
        return pTex;
    }
    fD3DMakeAlias(pTex);
    fD3DCountSlot(pTex->mnSlot);
    return pTex;
}
}  // namespace

STexPic* D3D_LoadTexture(const char* szName, unsigned int nFlags, int nFormat, int nBind, int nSlot)
{
    GUARDED_BEGIN
    if (!szName)
    {
        gHost.mConsole->mfFatal("D3D_LoadTexture: NULL name");
        return nullptr;
    }
    SLoadName Name;
    if (!fSplitName(szName, Name))
        return nullptr;
    SNamedSlot Choice;
    if (!fD3DChooseNamedSlot(szName, nSlot, false, "D3D_LoadTexture", Choice))
        return nullptr;
    // For a texture in use the new flags and bind number are ignored; only a bump request can
    // still add to it.
    if (Choice.mpInUse)
        return nFormat == D3DFMT_CODE_BUMP ? fAddBumpLevel(Choice.mpInUse, nFlags) : Choice.mpInUse;

    STexPicD3D* pTex = fD3DTakeSlot(Choice.mnSlot);
    if (!pTex)
        return nullptr;
    char szPack[PACK_PATH_SIZE];
    // The four bytes held back are for the ".ztx" appended below.
    fD3DCopyName(szPack, sizeof(szPack) - 4, Name.mszPack);
    if (Name.mfHasPack() && !fHasExtension(szPack))
        std::strcat(szPack, ".ztx");
    fD3DCopyName(pTex->msName, sizeof(pTex->msName), Name.mszEntry);
    fD3DCopyName(pTex->msFullName, sizeof(pTex->msFullName), szName);
    fD3DCopyName(pTex->msGroup, sizeof(pTex->msGroup), Name.mfHasPack() ? szPack : "");
    pTex->mbUsed = 1;
    pTex->mnSlot = Choice.mnSlot;
    pTex->mnFlags = nFlags;
    pTex->mnBind = nBind ? nBind : Choice.mnSlot + 1;

    // A name without a pack is loaded in the colour format, whatever nFormat asks for.
    if (!Name.mfHasPack())
        return fLoadImageOrAlias(pTex, szName, nFlags, D3DFMT_CODE_COLOR);

    char szPath[PACK_PATH_SIZE * 2] = {};
    char szPackPath[PACK_PATH_SIZE] = {};
    ConvertSlashes(szPackPath, szPack, sizeof(szPackPath));
    gHost.mPaths->mfBuildPath(szPackPath, gHost.mTexturesPath, szPath);
    CResFile Pack(szPath);
    // Only an unopened pack or an unreadable header leads to the image files. An entry that has a
    // header but fails in fLoadEntry gives null, not an alias.
    if (!Pack.Open(RES_MODE_READ) || !fHasHeader(Pack, Name.mszEntry))
    {
        Pack.Close();
        return fLoadImageOrAlias(pTex, szName, nFlags, nFormat);
    }
    bool bLoaded = fLoadEntry(pTex, Pack, Name.mszEntry, nFlags, nFormat);
    Pack.Close();
    if (!bLoaded)
    {
        fD3DAbandonSlot(pTex);
        return nullptr;
    }
    fD3DCountSlot(pTex->mnSlot);
    return pTex;
    GUARDED_END("D3D_LoadTexture")
}
