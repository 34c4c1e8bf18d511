/*
 * Turns a memory block or a whole file into a decoded image by constructing decoders in turn and
 * reading gImageError after each. A format error passes the data to the next decoder, while a
 * different error ends the search. The file loader reads into a temporary buffer, calls the memory
 * loader and frees the buffer whether that returns or throws. The outcome is one global, so loads
 * must not overlap.
 */
#include "Core/ImageFile.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/ImageDecoders.h"
#include "platform/crt/Crt.h"

int gImageError = IMGERR_None;

CImageFile::~CImageFile()
{
    delete[] mpRGBA;
    delete[] mpIndices;
    delete[] mpPalette;
}

CImageFile* CImageFile::mfDeletingDestructor(unsigned int nFlags)
{
    this->~CImageFile();
    if (nFlags & 1)
        ::operator delete(this);
    return this;
}

bool CImageFile::mfAllocRGBA(int nWidth, int nHeight)
{
    // Nulling the pointers after the release keeps the destructor from freeing them twice when a
    // later step fails or throws.
    delete[] mpRGBA;
    delete[] mpIndices;
    mpRGBA = nullptr;
    mpIndices = nullptr;
    mnWidth = nWidth;
    mnHeight = nHeight;
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    // The product is 64-bit so it cannot wrap before the test: 30000 x 20000 gives 600000000
    // pixels, above the limit of 536870911, and is refused.
    const int64_t nPixels = static_cast<int64_t>(nWidth) * nHeight;
    if (nPixels > INT_MAX / 4)
        return false;
    mpRGBA = new uint8_t[nPixels * 4];
    return mpRGBA != nullptr;
}

bool CImageFile::mfAllocImage(int nWidth, int nHeight)
{
    if (!mfAllocRGBA(nWidth, nHeight))
        return false;
    const size_t nPixels = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    mpIndices = new uint8_t[nPixels];
    if (!mpIndices)
    {
        delete[] mpRGBA;
        mpRGBA = nullptr;
        return false;
    }
    memset(mpRGBA, 0, nPixels * 4);
    memset(mpIndices, 0, nPixels);
    return true;
}

void fDeleteImage(CImageFile* pImage)
{
    if (pImage)
        pImage->mfDeletingDestructor(1);
}

namespace
{
template <class TDecoder>
CImageFile* fTryDecoder(const uint8_t* pData, int nSize)
{
    return new TDecoder(pData, nSize);
}

typedef CImageFile* (*TfTryDecoder)(const uint8_t* pData, int nSize);

// Decoders with a signature, in the order they are tried; TGA comes last.
constexpr TfTryDecoder kSignedDecoders[] = {
    fTryDecoder<CImagePng>,
    fTryDecoder<CImageGif>,
    fTryDecoder<CImagePcx>,
    fTryDecoder<CImageJpeg>,
};
}  // namespace

CImageFile* fLoadImage(const uint8_t* pData, int nSize)
{
    GUARDED_BEGIN
    gImageError = IMGERR_None;
    // gImageError is cleared once, before the loop, so a decoder that succeeds after a rejection
    // must set IMGERR_None itself.
    for (TfTryDecoder pfTry : kSignedDecoders)
    {
        CImageFile* pImage = pfTry(pData, nSize);
        if (!pImage)
            continue;
        if (gImageError == IMGERR_Format)
        {
            fDeleteImage(pImage);
            continue;
        }
        if (gImageError == IMGERR_None)
            return pImage;
        // The format matched but decoding failed; gImageError keeps the reason for the caller.
        fDeleteImage(pImage);
        return nullptr;
    }
    CImageFile* pImage = new CImageTga(pData, nSize);
    if (pImage && gImageError == IMGERR_None)
        return pImage;
    fDeleteImage(pImage);
    return nullptr;
    GUARDED_END("fLoadImage")
}

CImageFile* fLoadImageFile(const char* szPath)
{
    GUARDED_BEGIN
    FILE* pFile = fCrtOpen(szPath, "rb");
    if (!pFile)
    {
        gImageError = IMGERR_Format;
        return nullptr;
    }
    long nSize = -1;
    if (fseek(pFile, 0, SEEK_END) == 0)
        nSize = ftell(pFile);
    if (nSize < 0 || nSize > INT_MAX || fseek(pFile, 0, SEEK_SET) != 0)
    {
        fclose(pFile);
        gImageError = IMGERR_Format;
        return nullptr;
    }
    uint8_t* pData = nullptr;
    try
    {
        pData = new uint8_t[nSize];
    }
    catch (...)
    {
        fclose(pFile);
        throw;
    }
    // An empty file passes with a null buffer, since the driver's operator new returns null for
    // size 0; the decoders then receive size 0.
    if (nSize > 0 && (!pData || fread(pData, 1, nSize, pFile) != static_cast<size_t>(nSize)))
    {
        delete[] pData;
        fclose(pFile);
        gImageError = IMGERR_Format;
        return nullptr;
    }
    fclose(pFile);
    CImageFile* pImage = nullptr;
    try
    {
        pImage = fLoadImage(pData, static_cast<int>(nSize));
    }
    catch (...)
    {
        delete[] pData;
        throw;
    }
    delete[] pData;
    return pImage;
    GUARDED_END("fLoadImageFile")
}
