// PNG through libpng, from memory; every image becomes 8-bit RGBA.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "Core/ImageDecoders.h"

namespace
{
constexpr int PNG_SIGNATURE_SIZE = 8;
// Deflate gives at most 1032 bytes for every byte it reads.
constexpr double DEFLATE_MAX_RATIO = 1032.0;

// The read callback works on the cursor kept in the CImagePng, reached through the io pointer.
// libpng expects exactly nBytes on return, so a request past the end, say 13 bytes with 10 left,
// must leave through png_error, which does not return; nothing is copied then.
void fPngReadData(png_structp pPng, png_bytep pOut, png_size_t nBytes)
{
    CImagePng* pImage = static_cast<CImagePng*>(png_get_io_ptr(pPng));
    if (nBytes > static_cast<png_size_t>(pImage->mnBytesLeft))
        png_error(pPng, "Read Error");
    memcpy(pOut, pImage->mpReadPos, nBytes);
    pImage->mpReadPos += nBytes;
    pImage->mnBytesLeft -= static_cast<int>(nBytes);
}

// Messages are not kept: errors only jump back, warnings are dropped.
void fPngError(png_structp pPng, png_const_charp)
{
    // An error handler must not return to libpng; control resumes at the setjmp in fDecodePng.
    png_longjmp(pPng, 1);
}

void fPngWarning(png_structp, png_const_charp) {}

// The transforms must be requested after png_read_info and before png_read_update_info. Together
// they aim at four bytes per pixel, which fDecodePng checks afterwards.
void fRequestRGBA(png_structp pPng, int nColorType, int nBitDepth)
{
    if (nBitDepth == 16)
        png_set_strip_16(pPng);
    if (nColorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(pPng);
    if (nColorType == PNG_COLOR_TYPE_GRAY || nColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(pPng);
    // The added fourth byte is 0, not 255.
    if (!(nColorType & PNG_COLOR_MASK_ALPHA))
        png_set_filler(pPng, 0, PNG_FILLER_AFTER);
    if (nBitDepth < 8)
        png_set_packing(pPng);
    // Lets png_read_image merge the passes of an interlaced file into whole rows; it loops over
    // the passes itself, so the count returned here is not needed.
    png_set_interlace_handling(pPng);
}

// Whether the bytes left after the header can inflate to the image's
// pixels (nPixelBits each, as stored, before any row's filter byte).
bool fPngDataCanHold(const CImagePng& Image, png_uint_32 nWidth, png_uint_32 nHeight, int nPixelBits)
{
    // Doubles keep the product from overflowing. A 1000 x 1000 image at 24 bits stores 3,000,000
    // bytes, so at least 2907 bytes must be left.
    const double fStoredBytes = double(nWidth) * double(nHeight) * nPixelBits / 8.0;
    return fStoredBytes <= DEFLATE_MAX_RATIO * Image.mnBytesLeft;
}

// Holds no object with a destructor: library errors jump back to setjmp.
int fDecodePng(CImagePng& Image)
{
    png_structp pPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fPngError, fPngWarning);
    if (!pPng)
        return IMGERR_OutOfMemory;
    png_infop pInfo = png_create_info_struct(pPng);
    png_infop pEndInfo = png_create_info_struct(pPng);
    if (!pInfo || !pEndInfo)
    {
        png_destroy_read_struct(&pPng, pInfo ? &pInfo : nullptr, pEndInfo ? &pEndInfo : nullptr);
        return IMGERR_OutOfMemory;
    }
    // Set after setjmp and read after a jump back, so the pointer itself must be volatile;
    // otherwise delete[] there could see an indeterminate value.
    png_bytep* volatile ppRows = nullptr;
    if (setjmp(png_jmpbuf(pPng)))
    {
        png_destroy_read_struct(&pPng, &pInfo, &pEndInfo);
        delete[] ppRows;
        return IMGERR_OutOfMemory;
    }
    png_set_read_fn(pPng, &Image, fPngReadData);
    png_read_info(pPng, pInfo);
    png_uint_32 nWidth = 0;
    png_uint_32 nHeight = 0;
    int nBitDepth = 0;
    int nColorType = 0;
    png_get_IHDR(pPng, pInfo, &nWidth, &nHeight, &nBitDepth, &nColorType, nullptr, nullptr, nullptr);
    if (!fPngDataCanHold(Image, nWidth, nHeight, png_get_channels(pPng, pInfo) * nBitDepth))
    {
        png_destroy_read_struct(&pPng, &pInfo, &pEndInfo);
        return IMGERR_OutOfMemory;
    }
    const bool bAlpha = (nColorType & PNG_COLOR_MASK_ALPHA) ||
                        (nColorType == PNG_COLOR_TYPE_PALETTE && png_get_valid(pPng, pInfo, PNG_INFO_tRNS));
    fRequestRGBA(pPng, nColorType, nBitDepth);
    // Brings the row size in pInfo up to date with the transforms. The test below needs it: rows
    // lie nWidth * 4 bytes apart, and longer ones would overrun the image.
    png_read_update_info(pPng, pInfo);

    bool bReady = false;
    try
    {
        bReady = png_get_rowbytes(pPng, pInfo) == static_cast<png_size_t>(nWidth) * 4 &&
                 Image.mfAllocImage(static_cast<int>(nWidth), static_cast<int>(nHeight));
        if (bReady)
            ppRows = new png_bytep[nHeight];
    }
    catch (...)
    {
        png_destroy_read_struct(&pPng, &pInfo, &pEndInfo);
        throw;
    }
    if (!bReady || !ppRows)
    {
        png_destroy_read_struct(&pPng, &pInfo, &pEndInfo);
        return IMGERR_OutOfMemory;
    }
    for (png_uint_32 y = 0; y < nHeight; ++y)
        ppRows[y] = Image.mpRGBA + static_cast<size_t>(y) * nWidth * 4;
    png_read_image(pPng, ppRows);
    // Reads the chunks after the pixels, so a file cut off there fails although its pixels are
    // complete.
    png_read_end(pPng, pEndInfo);
    png_destroy_read_struct(&pPng, &pInfo, &pEndInfo);
    delete[] ppRows;
    Image.mnSrcBitsPerPixel = bAlpha ? 32 : 24;
    return IMGERR_None;
}
}  // namespace

CImagePng::CImagePng(const uint8_t* pData, int nSize)
{
    gImageError = IMGERR_None;
    if (!pData || nSize < PNG_SIGNATURE_SIZE ||
        png_sig_cmp(const_cast<png_bytep>(pData), 0, PNG_SIGNATURE_SIZE) != 0)
    {
        gImageError = IMGERR_Format;
        return;
    }
    // The cursor starts at the signature again, since libpng reads and checks it itself.
    mpReadPos = pData;
    mnBytesLeft = nSize;
    gImageError = fDecodePng(*this);
    if (gImageError == IMGERR_None)
        mnFormat = IMGFMT_Png;
}

CImageFile* CImagePng::mfDeletingDestructor(unsigned int nFlags)
{
    this->~CImagePng();
    if (nFlags & 1)
        ::operator delete(this);
    return this;
}
