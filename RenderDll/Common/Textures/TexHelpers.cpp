#include "RenderDll/Common/Textures/TexHelpers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "Core/HostTable.h"
#include "Core/ImageFile.h"
#include "RenderDll/Common/Render/BackendHooks.h"

uint8_t gMipTexPalette[256][4];

namespace
{
const char* const kImageExtensions[] = {"jpg", "jpeg", "png", "tga", "pcx", "gif"};

// The search's path buffers hold 128 bytes: a path of at most 123
// characters, then the longest extension ("jpeg") and the NUL. A path
// without its closing dot gets one, so the buffer has room for it too.
constexpr size_t TEX_PATH_SIZE = 128;
constexpr size_t TEX_MAX_PATH = 123;
// What the host's path builder may write for a name of TEX_MAX_PATH
// characters under its root.
constexpr size_t TEX_HOST_PATH_ROOM = 1024;

struct SImageDeleter
{
    void operator()(CImageFile* pImage) const { fDeleteImage(pImage); }
};
using TImageHolder = std::unique_ptr<CImageFile, SImageDeleter>;

// The pixel type of an image's format code, or -1 for an unknown code.
int fPixelTypeOf(const CImageFile& Image)
{
    switch (Image.mnFormat)
    {
    case IMGFMT_Pcx:
    case IMGFMT_Gif:
        return MIPTEX_Indexed;
    case IMGFMT_Tga:
    case IMGFMT_Jpeg:
    case IMGFMT_Png:
        return Image.mnSrcBitsPerPixel == 32 ? MIPTEX_RGBA : MIPTEX_RGB;
    default:
        return -1;
    }
}

void fRebuildPalette(const CImageFile& Image)
{
    for (int i = 0; i < 256; ++i)
    {
        const uint8_t* pColor = Image.mpPalette + i * 3;
        gMipTexPalette[i][0] = pColor[0];
        gMipTexPalette[i][1] = pColor[1];
        gMipTexPalette[i][2] = pColor[2];
        gMipTexPalette[i][3] = i == Image.mnTransparentIndex ? 0 : 255;
    }
}

// Copies the pixels into the block and sums red, green and blue.
void fFillBlock(const CImageFile& Image, int nPixelType, int64_t nPixels, uint8_t* pBlock,
                int64_t Sums[3])
{
    const uint8_t* pRGBA = Image.mpRGBA;
    switch (nPixelType)
    {
    case MIPTEX_RGBA:
        memcpy(pBlock, pRGBA, static_cast<size_t>(nPixels) * 4);
        break;
    case MIPTEX_RGB:
        for (int64_t i = 0; i < nPixels; ++i, pRGBA += 4, pBlock += 3)
        {
            pBlock[0] = pRGBA[0];
            pBlock[1] = pRGBA[1];
            pBlock[2] = pRGBA[2];
        }
        break;
    default:
        memcpy(pBlock, gMipTexPalette, MIPTEX_PALETTE_SIZE);
        memcpy(pBlock + MIPTEX_PALETTE_SIZE, Image.mpIndices, static_cast<size_t>(nPixels));
        for (int64_t i = 0; i < nPixels; ++i)
        {
            const uint8_t* pColor = gMipTexPalette[Image.mpIndices[i]];
            for (int c = 0; c < 3; ++c)
                Sums[c] += pColor[c];
        }
        return;
    }
    pRGBA = Image.mpRGBA;
    for (int64_t i = 0; i < nPixels; ++i, pRGBA += 4)
        for (int c = 0; c < 3; ++c)
            Sums[c] += pRGBA[c];
}

// The first image of the stem (a path ending in '.', with room for an
// extension) that decodes with a known format; the others are destroyed.
TImageHolder fFindImage(char* szPath, size_t nStemLength)
{
    for (const char* szExtension : kImageExtensions)
    {
        strcpy(szPath + nStemLength, szExtension);
        CImageFile* pImage = fLoadImageFile(szPath);
        if (pImage && gImageError == IMGERR_None && pImage->mnFormat != IMGFMT_None)
            return TImageHolder(pImage);
        fDeleteImage(pImage);
    }
    return nullptr;
}
}  // namespace

int RoundTextureSize(int nSize)
{
    if (nSize <= 0)
        return 0;
    int nPower = 1;
    if (fBackendRoundDown())
    {
        while (nPower <= nSize / 2)
            nPower <<= 1;
    }
    else
    {
        while (nPower < nSize && nPower < (1 << 30))
            nPower <<= 1;
    }
    return nPower;
}

uint8_t* ImageToMipTex(CImageFile* pImage, SMipTex* pMipTex, int* pnSize)
{
    const int nPixelType = fPixelTypeOf(*pImage);
    if (nPixelType < 0)
        return nullptr;
    *pnSize = 0;
    pMipTex->PixelType = nPixelType;
    pMipTex->DataOffset = 0;
    if (pImage->mpPalette)
        fRebuildPalette(*pImage);

    int64_t nPixels = static_cast<int64_t>(pImage->mnWidth) * pImage->mnHeight;
    if (pImage->mnWidth <= 0 || pImage->mnHeight <= 0)
        nPixels = 0;
    int64_t nBlockSize = nPixelType == MIPTEX_RGBA ? nPixels * 4
                         : nPixelType == MIPTEX_RGB ? nPixels * 3
                                                    : MIPTEX_PALETTE_SIZE + nPixels;
    uint8_t* pBlock = nullptr;
    if (nBlockSize > 0 && nBlockSize <= INT_MAX)
    {
        *pnSize = static_cast<int>(nBlockSize);
        pBlock = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(*pnSize, "malloc"));
    }
    if (!pBlock)
    {
        gHost.mConsole->mfLog(7, "Can't allocate memory for mip texture");
        return nullptr;
    }

    int64_t Sums[3] = {0, 0, 0};
    fFillBlock(*pImage, nPixelType, nPixels, pBlock, Sums);
    for (int c = 0; c < 3; ++c)
        pMipTex->Average[c] = nPixels ? static_cast<int32_t>(Sums[c] / nPixels) : 0;
    return pBlock;
}

STexPic* LoadImageAnyExt(const char* szName, unsigned int nFlags, int nBind)
{
    if (!szName || strlen(szName) > TEX_MAX_PATH)
        return nullptr;
    char szBuilt[TEX_HOST_PATH_ROOM] = {};
    gHost.mPaths->mfBuildPath(szName, gHost.mTexturesPath, szBuilt);
    size_t nLength = strnlen(szBuilt, TEX_HOST_PATH_ROOM);
    if (nLength > TEX_MAX_PATH)
        return nullptr;
    char szPath[TEX_PATH_SIZE + 1];
    memcpy(szPath, szBuilt, nLength);
    if (nLength == 0 || szPath[nLength - 1] != '.')
        szPath[nLength++] = '.';

    TImageHolder Image = fFindImage(szPath, nLength);
    if (!Image)
        return nullptr;
    // The upload may cut the extension off the name: it gets a copy.
    char szTextureName[TEX_PATH_SIZE];
    strcpy(szTextureName, szName);
    return fBackendUploadImage(Image.get(), szTextureName, "AllImages", nFlags, nBind);
}

bool fMipTexTexels(const uint8_t* pBlock, int nBlockSize, int nPixelType, int nTexels, bool bAlphaFromColour,
                   uint8_t* pTexels)
{
    switch (nPixelType)
    {
    case MIPTEX_RGBA:
        if (nBlockSize < int64_t(nTexels) * 4)
            return false;
        std::memcpy(pTexels, pBlock, static_cast<size_t>(nTexels) * 4);
        return true;
    case MIPTEX_RGB:
        if (nBlockSize < int64_t(nTexels) * 3)
            return false;
        for (int i = 0; i < nTexels; ++i)
        {
            std::memcpy(pTexels + 4 * i, pBlock + 3 * i, 3);
            pTexels[4 * i + 3] = 255;
        }
        return true;
    case MIPTEX_Indexed:
    {
        if (nBlockSize < int64_t(nTexels) + MIPTEX_PALETTE_SIZE)
            return false;
        const uint8_t* pIndices = pBlock + MIPTEX_PALETTE_SIZE;
        for (int i = 0; i < nTexels; ++i)
        {
            const uint8_t* e = pBlock + 4 * pIndices[i];
            std::memcpy(pTexels + 4 * i, e, 3);
            pTexels[4 * i + 3] = bAlphaFromColour ? std::max({e[0], e[1], e[2]}) : e[3];
        }
        return true;
    }
    default: return false;
    }
}
