/*
 * Turns decoded pixels into the mip levels a texture record keeps, either a full chain or a single
 * level. D3D_UpdateImage is the main path: fD3DWantsMipChain decides, a builder fills mMips (four
 * bytes a texel) or mMips8 (one byte, for D3DFMT_CODE_BUMP), and the texture is then bound. The
 * builders write into the existing level records when these fit and start from an empty array when
 * they don't. A chain build shrinks the pixels in place, so the caller's buffer no longer holds
 * the image afterwards.
 */
#include <cstring>

#include "Core/Fatal.h"
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

#define D3DTEX_MODULE "..\\..\\RenderDll/Corvane_dll/D3DTextures"

unsigned char gFormatClass[256];

void D3D_InitFormatClass()
{
    for (int i = 0; i < 256; ++i)
        gFormatClass[i] = 0;
    for (int i = 0xa0; i <= 0xaf; ++i)
        gFormatClass[i] = 2;
    gFormatClass[0x56] = gFormatClass[0x62] = gFormatClass[0x65] = 1;
}

int fD3DFillerClass(int nFormat)
{
    // These high bits win over the table: 0x100000a0 gives 1 although its low byte is in class 2.
    // Without them only the low byte counts, so 0x1a3 gives 2. D3D_InitFormatClass has to run
    // first, as the table holds only zeros until then.
    if (nFormat & 0x70000000)
        return 1;
    return gFormatClass[nFormat & 0xFF];
}

bool fD3DWantsMipChain(STexPicD3D* pTex, int nFormat, int bProcedural)
{
    if (bProcedural)
        return d3d_MipProcedures.mnValue != 0;
    if (nFormat == D3DFMT_CODE_BUMP || nFormat == D3DFMT_CODE_BUMP_COLOR)
    {
        if (d3d_MipBump.mnValue)
            return true;
        // The refusal is stored in the record, so a later non-procedural call with an ordinary
        // format gets false as well, even if d3d_UseMipmapping is on.
        pTex->mnFlags |= TEXF_NOMIP_SURFACE | TEXF_NOMIP_SURFACE2;
        return false;
    }
    return d3d_UseMipmapping.mnValue && !(pTex->mnFlags & (TEXF_NOMIP_SURFACE | TEXF_NOMIP_SURFACE2 | TEXF_NOMIP));
}

namespace
{
void fRenewResidentIds(STexPicD3D* pTex)
{
    // Each bind id owns a block of 16 numbers, so the ids of two textures don't meet: bind 5 gives
    // 80, 84, 88 and 92, and bind 6 starts at 96.
    for (int k = 0; k < 4; ++k)
        pTex->mnResidentId[k] = pTex->mnBind * 16 + 4 * k;
}

// Whether the kept levels are the ones a build of this size needs.
bool fLevelsFit(TMipArray& Levels, int nWidth, int nHeight, int nTexelBytes, bool bChain)
{
    int nLevel = 0;
    for (int w = nWidth, h = nHeight;; ++nLevel)
    {
        // An empty array fails here on the first round, so a true result also means that level 0
        // exists and has data.
        if (nLevel >= Levels.Num())
            return false;
        const SMipmap* pLevel = *Levels(nLevel);
        if (!pLevel || pLevel->mnWidth != w || pLevel->mnHeight != h ||
            pLevel->mnTexelBytes != nTexelBytes || !pLevel->mfHasData())
            return false;
        // The same stop as in fBuildChain: the chain ends as soon as one side is 1. An 8 x 2 image
        // has the levels 8 x 2 and 4 x 1, and no 2 x 1.
        if (!bChain || w <= 1 || h <= 1)
            break;
        w = w / 2 > 0 ? w / 2 : 1;
        h = h / 2 > 0 ? h / 2 : 1;
    }
    // Surplus levels count as a misfit too, so a full chain is not reused for a single level.
    return nLevel + 1 == Levels.Num();
}

// Empties the array for a build from scratch: new residency ids, and the
// converted levels of the old pixels go.
void fStartLevels(STexPicD3D* pTex, TMipArray& Levels)
{
    fD3DFreeLevels(Levels);
    fD3DFreeConvertedLevels(pTex);
    fRenewResidentIds(pTex);
}

// The box-filtered chain of one or four bytes a texel; the level records
// are made unless kept.
void fBuildChain(STexPicD3D* pTex, TMipArray& Levels, uint8_t* pPixels, int nTexelBytes, int bKeep)
{
    int w = pTex->mnWidth, h = pTex->mnHeight;
    if (w <= 0 || h <= 0)
        return;
    // Kept records are used only if the whole chain fits. Otherwise bKeep drops to 0, and the loop
    // below appends every level instead of looking up records that were just freed.
    if (!bKeep || !fLevelsFit(Levels, w, h, nTexelBytes, true))
    {
        fStartLevels(pTex, Levels);
        bKeep = 0;
    }
    SMipmap* pLevel = bKeep ? *Levels(0) : fD3DAppendLevel(Levels, w, h, nTexelBytes);
    if (!pLevel)
        return;
    std::memcpy(pLevel->mData.mpData, pPixels, static_cast<size_t>(w) * h * nTexelBytes);
    // Each round filters the buffer onto itself. This works because a texel is written at or
    // before the place of the first texel it is made from, so nothing still to be read is
    // overwritten. The level has to be copied out before the next round shrinks it.
    for (int k = 1; w > 1 && h > 1; ++k)
    {
        // Halving rounds down, so the last column or row of an odd side is left out: a width of 5
        // gives 2 texels, made from columns 0 to 3.
        int nw = w / 2, nh = h / 2;
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
            {
                const uint8_t* pTop = pPixels + (static_cast<size_t>(2 * y) * w + 2 * x) * nTexelBytes;
                const uint8_t* pBottom = pTop + static_cast<size_t>(w) * nTexelBytes;
                uint8_t* pOut = pPixels + (static_cast<size_t>(y) * nw + x) * nTexelBytes;
                // Each byte is averaged on its own and rounded down: 1, 2, 2 and 2 add up to 7 and
                // give 1.
                for (int c = 0; c < nTexelBytes; ++c)
                    pOut[c] = static_cast<uint8_t>(
                        (pTop[c] + pTop[nTexelBytes + c] + pBottom[c] + pBottom[nTexelBytes + c]) >> 2);
            }
        w = nw;
        h = nh;
        pLevel = bKeep ? *Levels(k) : fD3DAppendLevel(Levels, w, h, nTexelBytes);
        if (!pLevel)
            return;
        std::memcpy(pLevel->mData.mpData, pPixels, static_cast<size_t>(w) * h * nTexelBytes);
    }
}
}  // namespace

void D3D_BuildSingleMip(STexPicD3D* pTex, uint8_t* pPixels, int nFormat, int bKeep)
{
    bool b8 = nFormat == D3DFMT_CODE_BUMP;
    TMipArray& Levels = b8 ? pTex->mMips8 : pTex->mMips;
    int nTexelBytes = b8 ? 1 : 4;
    int w = pTex->mnWidth, h = pTex->mnHeight;
    if (w <= 0 || h <= 0)
        return;
    // The fit is tested without a chain, so exactly one level of this size and texel width is
    // reused. After a failed append the function leaves without marking the record dirty.
    if (!bKeep || !fLevelsFit(Levels, w, h, nTexelBytes, false))
    {
        fStartLevels(pTex, Levels);
        if (!fD3DAppendLevel(Levels, w, h, nTexelBytes))
            return;
    }
    std::memcpy((*Levels(0))->mData.mpData, pPixels, static_cast<size_t>(w) * h * nTexelBytes);
    pTex->mnDirty = TEX_DIRTY_ALL;
}

void D3D_BuildMips8(STexPicD3D* pTex, uint8_t* pPixels, int, int bKeep)
{
    fBuildChain(pTex, pTex->mMips8, pPixels, 1, bKeep);
    pTex->mnDirty = TEX_DIRTY_ALL;
}

void D3D_BuildMips(STexPicD3D* pTex, uint8_t* pPixels, int nFormat, int bKeep)
{
    if (nFormat == D3DFMT_CODE_BUMP)
        D3D_BuildMips8(pTex, pPixels, nFormat, bKeep);
    else
        fBuildChain(pTex, pTex->mMips, pPixels, 4, bKeep);
    pTex->mnDirty = TEX_DIRTY_ALL;
}

void D3D_UpdateImage(STexPicD3D* pTex, uint8_t* pPixels, int nFormat, int bProcedural)
{
    if (!pPixels)
    {
        fAssertReport("dst", D3DTEX_MODULE, 380);
        return;
    }
    TMipArray& Levels = nFormat == D3DFMT_CODE_BUMP ? pTex->mMips8 : pTex->mMips;
    // The level count tells which kind of build came before: more than one level may be kept for a
    // chain, fewer than two for a single level. The builders still check the sizes themselves.
    if (fD3DWantsMipChain(pTex, nFormat, bProcedural))
        D3D_BuildMips(pTex, pPixels, nFormat, Levels.Num() > 1 ? 1 : 0);
    else
        D3D_BuildSingleMip(pTex, pPixels, nFormat, Levels.Num() < 2 ? 1 : 0);
    // gRenderD3D is null while no renderer exists; the levels are then built without a bind.
    if (gRenderD3D)
        gRenderD3D->mfBindTexture(pTex->mnBind, nFormat);
}

void D3D_UpdateSubImage(int nBind, const uint8_t* pSource, int, int x, int y, int w, int h)
{
    if (nBind < 0)
    {
        fAssertReport("bind>=0", D3DTEX_MODULE, 465);
        return;
    }
    // Bind ids start at 1 and name slot nBind - 1, so an id equal to gNumTextures is still in
    // range.
    if (nBind > gNumTextures)
    {
        fAssertReport("bind<=gNumTextures", D3DTEX_MODULE, 466);
        return;
    }
    // Bind id 0 names no texture.
    STexPicD3D* pTex = nBind > 0 ? fD3DTex(gTextures[nBind - 1]) : nullptr;
    if (!pTex)
        return;
    // The mark is set before the checks below, so a call that copies nothing still leaves the
    // texture dirty.
    pTex->mnDirty = TEX_DIRTY_ALL;
    if (!pSource || w <= 0 || h <= 0 || pTex->mMips.Num() < 1)
        return;
    SMipmap* pLevel = *pTex->mMips(0);
    // Only the part of the rectangle inside level 0 is copied.
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int x1 = x + w < pLevel->mnWidth ? x + w : pLevel->mnWidth;
    int y1 = y + h < pLevel->mnHeight ? y + h : pLevel->mnHeight;
    if (x1 <= x0 || y1 <= y0 || pLevel->mnTexelBytes != 4)
        return;
    // The source rows are w texels wide and are entered at the clipped offset. With x = -2 and w =
    // 8 on a wide enough level, x0 is 0 and x1 is 6, so each row copies six texels from source
    // column 2 on.
    for (int nRow = y0; nRow < y1; ++nRow)
        std::memcpy(pLevel->mData.mpData + (static_cast<size_t>(nRow) * pLevel->mnWidth + x0) * 4,
                    pSource + (static_cast<size_t>(nRow - y) * w + (x0 - x)) * 4,
                    static_cast<size_t>(x1 - x0) * 4);
}

uint8_t* D3D_ExtractChannel(const uint8_t* pTexels, const STexPicD3D* pTex, uint32_t nFlags)
{
    int n = pTex->mnWidth * pTex->mnHeight;
    if (n <= 0 || !pTexels)
        return nullptr;
    // The buffer of one byte a texel comes from the host's allocator and passes to the caller.
    uint8_t* pOut = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(n, "malloc"));
    if (!pOut)
        return nullptr;
    // The first flag that matches wins, in the order green, blue, red, alpha. With none set, nByte
    // stays -1 and the output is the mean of the three colours: 10, 20 and 33 give 21.
    int nByte = -1;
    if (nFlags & TEXF_CHANNEL_GREEN)
        nByte = 1;
    else if (nFlags & TEXF_CHANNEL_BLUE)
        nByte = 0;
    else if (nFlags & TEXF_CHANNEL_RED)
        nByte = 2;
    else if (nFlags & TEXF_CHANNEL_ALPHA)
        nByte = 3;
    for (int i = 0; i < n; ++i)
    {
        const uint8_t* t = pTexels + 4 * i;
        pOut[i] = nByte >= 0 ? t[nByte] : static_cast<uint8_t>((t[0] + t[1] + t[2]) / 3);
    }
    return pOut;
}
