// The fillers and their tables. A level is written over the whole locked
// surface row by row at the surface's pitch; a level smaller than the
// surface (sides raised to the device's limits) or one whose sides are not
// powers of two is stretched over it by nearest texels, so nothing outside
// the level's bytes is read.
// Whole-level integer loops: let the compiler vectorise them.
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DErrors.h"
#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "RenderDll/Corvane_dll/D3DFillerRows.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

STexFiller* gTexFillers[NUM_PIXEL_FORMATS];
STexFiller* gBestFillers32[NUM_FILLER_CLASSES];
STexFiller* gBestFillers16[NUM_FILLER_CLASSES];

uint16_t fPack1555(uint32_t t)
{
    return static_cast<uint16_t>(((t >> 9) & 0x7C00) | ((t >> 6) & 0x3E0) | ((t >> 3) & 0x1F) |
                                 ((t >> 24) ? 0x8000 : 0));
}

uint16_t fPack4444(uint32_t t)
{
    return static_cast<uint16_t>(((t >> 16) & 0xF000) | ((t >> 12) & 0xF00) | ((t >> 8) & 0xF0) |
                                 ((t >> 4) & 0xF));
}

uint16_t fPack0555(uint32_t t)
{
    return static_cast<uint16_t>(((t >> 9) & 0x7C00) | ((t >> 6) & 0x3E0) | ((t >> 3) & 0x1F));
}

uint16_t fPack0565(uint32_t t)
{
    return static_cast<uint16_t>(((t >> 8) & 0xF800) | ((t >> 5) & 0x7E0) | ((t >> 3) & 0x1F));
}

namespace
{
uint32_t fTexel32(const uint8_t* p)
{
    uint32_t t;
    std::memcpy(&t, p, 4);
    return t;
}

// Source index of each destination index along one side: floor(i * nSrc /
// nDest), stepped without a division.
class CNearestStep
{
public:
    CNearestStep(int nSrc, int nDest) : mnSrc(nSrc), mnDest(nDest) {}
    int mfIndex() const { return mnIndex; }
    void mfNext()
    {
        mnRest += mnSrc;
        while (mnRest >= mnDest)
        {
            mnRest -= mnDest;
            ++mnIndex;
        }
    }

private:
    int mnSrc;
    int mnDest;
    int mnIndex = 0;
    int mnRest = 0;
};

using TfPackRow = void (*)(const uint8_t* pTexels, uint16_t* pOut, int n);

// Writes a level of nSrcWidth x nSrcHeight texels of nBytes each over the
// locked surface; the texel of (x, y) is fWrite(surface texel, level texel),
// whole rows of a level as wide as the surface pfRow's when the texel sizes
// differ.
template <class TfWrite>
void fStretch(const SLockedMip& Mip, const uint8_t* pSource, int nSrcWidth, int nSrcHeight, int nBytes,
              int nDestBytes, TfWrite fWrite, TfPackRow pfRow = nullptr)
{
    if (Mip.mnWidth <= 0 || Mip.mnHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0)
        return;
    CNearestStep Row(nSrcHeight, Mip.mnHeight);
    for (int y = 0; y < Mip.mnHeight; ++y, Row.mfNext())
    {
        const uint8_t* pRow = pSource + static_cast<size_t>(Row.mfIndex()) * nSrcWidth * nBytes;
        uint8_t* pDest = Mip.mpDest + static_cast<size_t>(y) * Mip.mnPitch;
        if (nSrcWidth == Mip.mnWidth)
        {
            if (nBytes == nDestBytes)
                std::memcpy(pDest, pRow, static_cast<size_t>(nSrcWidth) * nBytes);
            else
                pfRow(pRow, reinterpret_cast<uint16_t*>(pDest), nSrcWidth);
            continue;
        }
        CNearestStep Column(nSrcWidth, Mip.mnWidth);
        for (int x = 0; x < Mip.mnWidth; ++x, Column.mfNext())
            fWrite(pDest + x * nDestBytes, pRow + Column.mfIndex() * nBytes);
    }
}

void fCopy16(uint8_t* pDest, const uint8_t* pSource) { std::memcpy(pDest, pSource, 2); }

// The source level of the mip, or null when the texture has none of the
// kind the filler reads.
const SMipmap* fSourceLevel(const SLockedMip& Mip, bool bBump)
{
    TMipArray& Levels = bBump ? Mip.mpTex->mMips8 : Mip.mpTex->mMips;
    if (Mip.mnLevel < 0 || Mip.mnLevel >= Levels.Num())
        return nullptr;
    const SMipmap* pLevel = *Levels(Mip.mnLevel);
    if (!pLevel || !pLevel->mfHasData() || pLevel->mnTexelBytes != (bBump ? 1 : 4))
        return nullptr;
    return pLevel;
}

bool fSameShape(const SMipmap* a, const SMipmap& b)
{
    return a && a->mnWidth == b.mnWidth && a->mnHeight == b.mnHeight && a->mnTexelBytes == 2 &&
           a->mfHasData();
}
}  // namespace

void STexFiller::Begin(CRender3DD3D*, STexResident*, STexPicD3D*, uint32_t) {}

void STexFiller8888_8888::UploadMipmap(CRender3DD3D*, STexResident*, SLockedMip Mip)
{
    const SMipmap* pLevel = fSourceLevel(Mip, false);
    if (pLevel)
        fStretch(Mip, pLevel->mData.mpData, pLevel->mnWidth, pLevel->mnHeight, 4, 4,
                 [](uint8_t* pDest, const uint8_t* pSource) { std::memcpy(pDest, pSource, 4); });
}

void STexFiller8888_1555::UploadMipmap(CRender3DD3D*, STexResident*, SLockedMip Mip)
{
    const SMipmap* pLevel = fSourceLevel(Mip, false);
    if (pLevel)
        fStretch(Mip, pLevel->mData.mpData, pLevel->mnWidth, pLevel->mnHeight, 4, 2,
                 [](uint8_t* pDest, const uint8_t* pSource) {
                     uint16_t n = fPack1555(fTexel32(pSource));
                     std::memcpy(pDest, &n, 2);
                 },
                 fPackRow1555);
}

void STexFillerCached::UploadMipmap(CRender3DD3D*, STexResident*, SLockedMip Mip)
{
    const SMipmap* pSource = fSourceLevel(Mip, mfBump());
    if (!pSource)
        return;
    TMipArray& Cache = mfCache(Mip.mpTex);
    bool bCaching = !(mfBump() && (Mip.mnFlags & TEXF_NOBUMPCACHE));
    int L = Mip.mnLevel;
    SMipmap* pEntry = bCaching && Cache.Num() > L ? *Cache(L) : nullptr;
    if (!Mip.mbDirty && fSameShape(pEntry, *pSource))
    {
        fStretch(Mip, pEntry->mData.mpData, pEntry->mnWidth, pEntry->mnHeight, 2, 2, fCopy16);
        return;
    }

    // Convert into the cache entry of the level: a new one after the last,
    // a fresh one in place of an entry of another size; levels above the
    // end of the cache are converted without keeping them.
    SMipmap* pOut = nullptr;
    if (bCaching && Cache.Num() == L)
        pOut = fD3DAppendLevel(Cache, pSource->mnWidth, pSource->mnHeight, 2);
    else if (pEntry && fSameShape(pEntry, *pSource))
        pOut = pEntry;
    else if (bCaching && Cache.Num() > L)
    {
        // An entry that cannot be replaced stays empty: the level is then
        // converted at every fill.
        delete pEntry;
        pOut = new SMipmap(pSource->mnWidth, pSource->mnHeight, 2);
        if (pOut && !pOut->mfHasData())
        {
            delete pOut;
            pOut = nullptr;
        }
        *Cache(L) = pOut;
    }
    bool bTemporary = !pOut;
    if (bTemporary)
        pOut = new SMipmap(pSource->mnWidth, pSource->mnHeight, 2);
    if (pOut && pOut->mfHasData())
    {
        // A surface of the level's size takes each row as it is converted.
        const bool bSameSize = Mip.mnWidth == pOut->mnWidth && Mip.mnHeight == pOut->mnHeight;
        mfConvert(*pSource, reinterpret_cast<uint16_t*>(pOut->mData.mpData), bSameSize ? &Mip : nullptr);
        if (!bSameSize)
            fStretch(Mip, pOut->mData.mpData, pOut->mnWidth, pOut->mnHeight, 2, 2, fCopy16);
    }
    if (bTemporary)
        delete pOut;
}

namespace
{
// Row y of w converted texels into the surface, if any.
void fToSurface(const SLockedMip* pSurface, int y, const uint16_t* pRow, int w)
{
    if (pSurface)
        std::memcpy(pSurface->mpDest + static_cast<size_t>(y) * pSurface->mnPitch, pRow, static_cast<size_t>(w) * 2);
}

void fConvertColour(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface, TfPackRow pfRow)
{
    const int w = Source.mnWidth, h = Source.mnHeight;
    for (int y = 0; y < h; ++y)
    {
        uint16_t* pRow = pOut + static_cast<size_t>(y) * w;
        pfRow(Source.mData.mpData + static_cast<size_t>(y) * w * 4, pRow, w);
        fToSurface(pSurface, y, pRow, w);
    }
}

// The bump texels of a height level, row by row. The rows above and below
// wrap, or stand for themselves at the edges when bClampRows.
void fConvertBump(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface, bool bClampRows,
                  void (*pfRow)(const uint8_t*, const uint8_t*, const uint8_t*, int, uint16_t*, uint16_t*))
{
    const int w = Source.mnWidth, h = Source.mnHeight;
    const uint8_t* p = Source.mData.mpData;
    for (int y = 0; y < h; ++y)
    {
        const int yu = y > 0 ? y - 1 : (bClampRows ? y : h - 1);
        const int yd = y < h - 1 ? y + 1 : (bClampRows ? y : 0);
        uint16_t* pRow = pOut + static_cast<size_t>(y) * w;
        uint16_t* pCopy =
            pSurface ? reinterpret_cast<uint16_t*>(pSurface->mpDest + static_cast<size_t>(y) * pSurface->mnPitch) : pRow;
        pfRow(p + static_cast<size_t>(y) * w, p + static_cast<size_t>(yu) * w, p + static_cast<size_t>(yd) * w, w, pRow,
              pCopy);
    }
}
}  // namespace

void STexFiller8888_4444::mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const
{
    fConvertColour(Source, pOut, pSurface, fPackRow4444);
}

void STexFiller8888_0555::mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const
{
    fConvertColour(Source, pOut, pSurface, fPackRow0555);
}

void STexFiller8888_0565::mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const
{
    fConvertColour(Source, pOut, pSurface, fPackRow0565);
}

void STexFiller8_U8V8::mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const
{
    fConvertBump(Source, pOut, pSurface, false, fBumpRowU8V8);
}

void STexFiller8_U5V5L6::mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const
{
    fConvertBump(Source, pOut, pSurface, true, fBumpRowU5V5L6);
}

void D3D_FreeTexFillers()
{
    for (STexFiller*& pFiller : gTexFillers)
    {
        delete pFiller;
        pFiller = nullptr;
    }
    for (int c = 0; c < NUM_FILLER_CLASSES; ++c)
        gBestFillers32[c] = gBestFillers16[c] = nullptr;
}

STexFiller* fD3DNewFiller(int nFormat, SPixelFormat* pFormat)
{
    switch (nFormat)
    {
    case PF_8888: return new STexFiller8888_8888(pFormat);
    case PF_1555: return new STexFiller8888_1555(pFormat);
    case PF_4444: return new STexFiller8888_4444(pFormat);
    case PF_0555: return new STexFiller8888_0555(pFormat);
    case PF_0565: return new STexFiller8888_0565(pFormat);
    case PF_BumpU8V8: return new STexFiller8_U8V8(pFormat);
    default: return new STexFiller8_U5V5L6(pFormat);
    }
}

namespace
{
void fSetBest(int nClass, STexFiller* pFiller) { gBestFillers32[nClass] = gBestFillers16[nClass] = pFiller; }
}  // namespace

void D3D_InitTexFillers(CRender3DD3D* pRenderer)
{
    D3D_FreeTexFillers();
    for (int i = 0; i < NUM_PIXEL_FORMATS; ++i)
        if (pRenderer->mPixelFormats[i].Bits && !(gTexFillers[i] = fD3DNewFiller(i, &pRenderer->mPixelFormats[i])))
            fD3DNoMemory("texture fillers");

    CHostConsole* pConsole = gHost.mConsole;
    if (gTexFillers[PF_8888])
    {
        for (int c = 0; c < NUM_FILLER_CLASSES; ++c)
            fSetBest(c, gTexFillers[PF_8888]);
    }
    else
    {
        bool bColourChosen = false;
        if (gTexFillers[PF_4444])
            fSetBest(FILLER_ALPHA, gTexFillers[PF_4444]);
        else
        {
            pConsole->mfLog(3, "Can't find Pixel formats with alpha components\n");
            if (gTexFillers[PF_1555])
                fSetBest(FILLER_ALPHA, gTexFillers[PF_1555]);
            else if (gTexFillers[PF_0565])
                fSetBest(FILLER_ALPHA, gTexFillers[PF_0565]);
            else if (gTexFillers[PF_0555])
            {
                fSetBest(FILLER_ALPHA, gTexFillers[PF_0555]);
                fSetBest(FILLER_COLOR, gTexFillers[PF_0555]);
                bColourChosen = true;
            }
            else
                pConsole->mfFatal("Can't find alpha pixel formats\n");
        }
        if (!bColourChosen)
        {
            if (gTexFillers[PF_0565])
                fSetBest(FILLER_COLOR, gTexFillers[PF_0565]);
            else if (gTexFillers[PF_0555])
                fSetBest(FILLER_COLOR, gTexFillers[PF_0555]);
            else
                pConsole->mfFatal("Can't find color pixel formats\n");
        }
    }
    fSetBest(FILLER_BUMP, gTexFillers[PF_BumpU8V8] ? gTexFillers[PF_BumpU8V8] : gTexFillers[PF_BumpU5V5L6]);
}
