/*
 * Creates and frees texture records and the mip levels they own. A record holds seven level
 * arrays, and fLevelArrays lists them so that release, block freeing and aliasing treat them
 * alike. An alias of texture 0 has empty arrays and a flag, and code that needs its levels goes
 * through fD3DLevelOwner.
 */
#include "RenderDll/Corvane_dll/D3DTexRecords.h"

#include <array>

#include "Core/HostTable.h"

SMipmap::SMipmap(int nWidth, int nHeight, int nTexelBytes)
    : mData(nWidth * nHeight * nTexelBytes), mnWidth(nWidth), mnHeight(nHeight),
      mnTexelBytes(nTexelBytes)
{
    // The power-of-two size is rounded up while mnWidth and mnHeight stay exact: a width of 5
    // gives 3 bits and mnUSize 8.
    mnUBits = static_cast<uint8_t>(fMipBits(nWidth));
    mnVBits = static_cast<uint8_t>(fMipBits(nHeight));
    mnUSize = 1 << mnUBits;
    mnVSize = 1 << mnVBits;
}

SMipmap::~SMipmap() { mData.Free(); }

int fMipBits(int n)
{
    int nBits = 0;
    // The limit of 30 keeps the shift within a signed 32-bit int.
    while (nBits < 30 && (1 << nBits) < n)
        ++nBits;
    return nBits;
}

STexPicD3D* fD3DNewTexPic() { return new STexPicD3D(); }

void fD3DDeleteTexPic(STexPicD3D* pTex)
{
    if (!pTex)
        return;
    fD3DReleaseTexData(pTex);
    delete pTex;
}

namespace
{
// A level array added to the record must be listed here, or an alias would keep a header pointing
// at texture 0's block.
std::array<CBArray*, 7> fLevelArrays(STexPicD3D* pTex)
{
    return {&pTex->mMips,      &pTex->mMips8,      &pTex->mCache0565,  &pTex->mCache0555,
            &pTex->mCache4444, &pTex->mCacheU8V8, &pTex->mCacheU5V5L6};
}

void fClearHeader(CBArray* pArray)
{
    pArray->Data = nullptr;
    pArray->ArrayNum = pArray->ArrayMax = 0;
}
}  // namespace

void fD3DReleaseTexData(STexPicD3D* pTex)
{
    if (pTex->mbAliasOfFirst)
    {
        // Headers are only cleared, because deleting through them could free levels that texture 0
        // still shows.
        for (CBArray* pArray : fLevelArrays(pTex))
            fClearHeader(pArray);
        pTex->mbAliasOfFirst = 0;
    }
    else
    {
        fD3DFreeAllLevels(pTex);
    }
    for (uint8_t** ppBytes : {&pTex->mpPalette, &pTex->mpIndices, &pTex->mpAlphaMap})
    {
        if (*ppBytes)
            gHost.mMemory->mfFree(*ppBytes);
        *ppBytes = nullptr;
    }
}

void fD3DFreeLevelArrays(STexPicD3D* pTex)
{
    // Only the pointer blocks are freed, so the level records must have been deleted before, as
    // fD3DReleaseTexData does.
    for (CBArray* pArray : fLevelArrays(pTex))
    {
        fContainerFree(pArray->Data);
        fClearHeader(pArray);
    }
}

void fD3DFreeLevels(TMipArray& Levels)
{
    for (int i = 0; i < Levels.Num(); ++i)
        delete *Levels(i);
    Levels.Empty();
}

void fD3DFreeConvertedLevels(STexPicD3D* pTex)
{
    fD3DFreeLevels(pTex->mCache0565);
    fD3DFreeLevels(pTex->mCache0555);
    fD3DFreeLevels(pTex->mCache4444);
    fD3DFreeLevels(pTex->mCacheU8V8);
    fD3DFreeLevels(pTex->mCacheU5V5L6);
}

void fD3DFreeAllLevels(STexPicD3D* pTex)
{
    fD3DFreeLevels(pTex->mMips);
    fD3DFreeLevels(pTex->mMips8);
    fD3DFreeConvertedLevels(pTex);
}

SMipmap* fD3DAppendLevel(TMipArray& Levels, int nWidth, int nHeight, int nTexelBytes)
{
    SMipmap* pLevel = new SMipmap(nWidth, nHeight, nTexelBytes);
    if (!pLevel)
        return nullptr;
    // A level without its bytes, or one the array could not take, is deleted so that the array
    // holds complete levels only.
    if (!pLevel->mfHasData() || Levels.AddItem(pLevel) == INDEX_NONE)
    {
        delete pLevel;
        return nullptr;
    }
    return pLevel;
}

void fD3DMarkAliasOfFirst(STexPicD3D* pTex)
{
    for (CBArray* pArray : fLevelArrays(pTex))
        fClearHeader(pArray);
    pTex->mbAliasOfFirst = 1;
}

STexPicD3D* fD3DLevelOwner(STexPicD3D* pTex)
{
    // With slot 0 empty, an alias falls back to itself and its empty arrays.
    if (!pTex || !pTex->mbAliasOfFirst || !gTextures[0])
        return pTex;
    return fD3DTex(gTextures[0]);
}
