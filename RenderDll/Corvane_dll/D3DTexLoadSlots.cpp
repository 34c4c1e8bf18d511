/*
 * Chooses and prepares the table slot of a named texture load and provides the steps that follow
 * it: sizes, gamma, resampling, level build and bind. A loader calls fD3DChooseNamedSlot first,
 * then fD3DTakeSlot for the record, and ends with fD3DCountSlot on success or fD3DAbandonSlot on
 * failure. The functions share gTextures and gNumTextures, where entries below the count may be
 * null, so searches test for that. Buffers come from the host allocator and must go back through
 * fD3DFree.
 */
#include <cstring>

#include "Core/Fatal.h"
#include "Core/HostTable.h"
#include "Core/ImageResample.h"
#include "platform/crt/Crt.h"
#include "RenderDll/Common/Textures/TexHelpers.h"
#include "RenderDll/Corvane_dll/D3DTexLoadShared.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
STexPicD3D* fRecord(int nSlot) { return fD3DTex(gTextures[nSlot]); }

bool fSameName(const STexPicD3D* pTex, const char* szFullName)
{
    return _stricmp(pTex->msFullName, szFullName) == 0;
}

// The first slot below the count that is free or holds an unused texture
// that is not kept across releases; else the next slot.
int fFreeSlot()
{
    for (int i = 0; i < gNumTextures; ++i)
    {
        const STexPicD3D* pTex = fRecord(i);
        // An unused persistent texture keeps its slot, so another name cannot take it over.
        if (!pTex || (!pTex->mbUsed && !(pTex->mnFlags & TEXF_PERSISTENT)))
            return i;
    }
    return gNumTextures;
}
}  // namespace

bool fD3DChooseNamedSlot(const char* szName, int nSlot, bool bProcedural, const char* szLoader,
                         SNamedSlot& Choice)
{
    // Names are kept as the record holds them: cut to its field.
    char szFullName[sizeof(STexPicD3D::msFullName)];
    // Comparing the uncut name would never match a stored name that was truncated, and the same
    // texture would be loaded again.
    fD3DCopyName(szFullName, sizeof(szFullName), szName);
    Choice = SNamedSlot();
    // This test must come before the table is indexed. A negative slot means the caller asks for
    // no particular one.
    if (nSlot >= MAX_TEXTURES)
    {
        gHost.mConsole->mfFatal("Error texture number for '%s'\n", szName);
        return false;
    }
    if (nSlot >= 0)
    {
        STexPicD3D* pTex = fRecord(nSlot);
        if (pTex && pTex->mbUsed)
        {
            if (fSameName(pTex, szFullName))
            {
                Choice.mpInUse = pTex;
                return true;
            }
            // If the fatal call returns, the requested slot is given up and the search by name
            // below goes on.
            gHost.mConsole->mfFatal("Error custom texture definition for '%s'\n", szName);
        }
        else
        {
            // The count is raised to the slot itself, not past it, so that fD3DCountSlot adds the
            // last step once the load succeeds. With a count of 10 and slot 12 it becomes 12 here
            // and 13 afterwards, and entries 10 and 11 may be null.
            if (gNumTextures < nSlot)
                gNumTextures = nSlot;
            Choice.mnSlot = nSlot;
            return true;
        }
    }

    for (int i = 0; i < gNumTextures; ++i)
    {
        STexPicD3D* pTex = fRecord(i);
        if (!pTex)
        {
            // The procedural search passes over empty entries and keeps comparing names; the other
            // loaders take the first empty entry they meet.
            if (bProcedural)
                continue;
            Choice.mnSlot = i;
            return true;
        }
        if (!fSameName(pTex, szFullName))
            continue;
        // For a procedural load a record in use counts only if it has indices. A plain texture of
        // the same name has none, so its slot is chosen and its pixels are replaced.
        if (pTex->mbUsed && !(bProcedural && !pTex->mpIndices))
            Choice.mpInUse = pTex;
        else
            Choice.mnSlot = i;
        return true;
    }
    Choice.mnSlot = fFreeSlot();
    // fFreeSlot returns the count when nothing below it is free, and with a full table that index
    // lies outside it.
    if (Choice.mnSlot >= MAX_TEXTURES)
    {
        gHost.mConsole->mfFatal("%s: too many textures", szLoader);
        return false;
    }
    return true;
}

STexPicD3D* fD3DTakeSlot(int nSlot)
{
    STexPicD3D* pTex = fRecord(nSlot);
    if (pTex)
    {
        // Only pixel data is released; names, flags, bind id and sizes keep their old values until
        // the loader sets them.
        fD3DReleaseTexData(pTex);
        return pTex;
    }
    pTex = fD3DNewTexPic();
    gTextures[nSlot] = pTex;
    return pTex;
}

void fD3DCountSlot(int nSlot)
{
    if (nSlot == gNumTextures)
        ++gNumTextures;
}

void fD3DAbandonSlot(STexPicD3D* pTex)
{
    fD3DReleaseTexData(pTex);
    pTex->mbUsed = 0;
}

// The size must be at least 1, since nSize - 1 would wrap at 0. A size of 4 turns "flame" into
// "fla", and the buffers may overlap.
void fD3DCopyName(char* szDst, size_t nSize, const char* szSrc)
{
    size_t n = strnlen(szSrc, nSize - 1);
    std::memmove(szDst, szSrc, n);
    szDst[n] = 0;
}

void fD3DMakeAlias(STexPicD3D* pTex)
{
    STexPicD3D* pFirst = fRecord(0);
    if (!pFirst || pFirst == pTex)
        return;
    // The byte copy below overwrites the whole record, so its names and slot are saved first.
    // Everything else, including bind id and flags, becomes that of texture 0.
    char szName[sizeof(pTex->msName)], szFullName[sizeof(pTex->msFullName)], szGroup[sizeof(pTex->msGroup)];
    std::memcpy(szName, pTex->msName, sizeof(szName));
    std::memcpy(szFullName, pTex->msFullName, sizeof(szFullName));
    std::memcpy(szGroup, pTex->msGroup, sizeof(szGroup));
    int nSlot = pTex->mnSlot;
    // The record's own levels and array blocks must go before the copy, which would overwrite the
    // only pointers to them.
    fD3DReleaseTexData(pTex);
    fD3DFreeLevelArrays(pTex);
    std::memcpy(static_cast<void*>(pTex), pFirst, sizeof(STexPicD3D));
    std::memcpy(pTex->msName, szName, sizeof(szName));
    std::memcpy(pTex->msFullName, szFullName, sizeof(szFullName));
    std::memcpy(pTex->msGroup, szGroup, sizeof(szGroup));
    pTex->mnSlot = nSlot;
    // These pointers now belong to texture 0; keeping them would free its buffers a second time
    // when the alias is released.
    pTex->mpPalette = pTex->mpIndices = pTex->mpAlphaMap = nullptr;
    fD3DMarkAliasOfFirst(pTex);
}

void fD3DTextureSize(int nWidth, int nHeight, int* pWidth, int* pHeight)
{
    int w = RoundTextureSize(nWidth), h = RoundTextureSize(nHeight);
    if (w > gMaxTextureSize)
        w = gMaxTextureSize;
    if (h > gMaxTextureSize)
        h = gMaxTextureSize;
    // The larger side wins, after clamping. If rounding gives 512 x 64 and the limit is 256, the
    // result is 256 x 64, or 256 x 256 when squared.
    if (d3d_SquareTextures.mnValue)
        w = h = w > h ? w : h;
    *pWidth = w > 0 ? w : 1;
    *pHeight = h > 0 ? h : 1;
}

void fD3DApplyTextureGamma(uint8_t* pTexels, int nTexels, uint32_t nFlags)
{
    if (!gRenderD3D || gRenderD3D->mfIsHWGamma() || (nFlags & TEXF_NOGAMMA))
        return;
    const uint8_t* pTable = gRenderD3D->mfGetGammaTable();
    if (!pTable)
        return;
    // The fourth byte, alpha, is left alone.
    for (int i = 0; i < nTexels; ++i)
        for (int c = 0; c < 3; ++c)
            pTexels[4 * i + c] = pTable[pTexels[4 * i + c]];
}

// The input buffer is not freed here. The caller has to compare the result with pTexels to know
// whether there is a second buffer to free.
uint8_t* fD3DResampleTo(STexPicD3D* pTex, uint8_t* pTexels, int nSrcWidth, int nSrcHeight)
{
    if (pTex->mnWidth == nSrcWidth && pTex->mnHeight == nSrcHeight)
        return pTexels;
    uint8_t* pResampled = fD3DAlloc(static_cast<size_t>(pTex->mnWidth) * pTex->mnHeight * 4);
    if (pResampled)
        txImgResample(pResampled, pTex->mnWidth, pTex->mnHeight, pTexels, nSrcWidth, nSrcHeight);
    return pResampled;
}

bool fD3DBuildAndBind(STexPicD3D* pTex, uint8_t* pTexels, int nFormat, uint32_t nFlags, bool bProcedural)
{
    pTex->mpNextFrame = nullptr;
    pTex->mnFormat = nFormat;
    uint8_t* pPixels = pTexels;
    if (nFormat == D3DFMT_CODE_BUMP)
    {
        // The height map is a new buffer of one byte per texel, freed below; pTexels stays the
        // caller's in every case.
        pPixels = D3D_ExtractChannel(pTexels, pTex, nFlags);
        if (!pPixels)
        {
            fAssertReport("dst", D3DTEX_MODULE, 353);
            return false;
        }
    }
    if (fD3DWantsMipChain(pTex, nFormat, bProcedural))
        D3D_BuildMips(pTex, pPixels, nFormat, 0);
    else
        D3D_BuildSingleMip(pTex, pPixels, nFormat, 0);
    // Without a renderer the levels are still built and the call succeeds, only unbound.
    if (gRenderD3D)
        gRenderD3D->mfBindTexture(pTex->mnBind, nFormat);
    if (pPixels != pTexels)
        fD3DFree(pPixels);
    return true;
}

void fD3DUnbindStageOf(int nFormat)
{
    if (!gRenderD3D || (nFormat != D3DFMT_CODE_BUMP && nFormat != D3DFMT_CODE_BUMP_COLOR))
        return;
    int nStage = nFormat == D3DFMT_CODE_BUMP ? 1 : 2;
    gRenderD3D->mnCurStage = gRenderD3D->mbMultitexture ? nStage : 0;
    gRenderD3D->mfBindTexture(0, 0);
    gRenderD3D->mnCurStage = 0;
}

uint8_t* fD3DAlloc(size_t nBytes)
{
    // The host takes the size as an int. A negative count cast to size_t becomes huge and is
    // refused here too.
    if (nBytes == 0 || nBytes > 0x7FFFFFFF)
        return nullptr;
    return static_cast<uint8_t*>(gHost.mMemory->mfAlloc(static_cast<int>(nBytes), "malloc"));
}

void fD3DFree(void* p)
{
    if (p)
        gHost.mMemory->mfFree(p);
}
