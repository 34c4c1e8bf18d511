/*
 * Encodes samples as a PNG in memory through libpng. fWritePng lays the samples out as rows of
 * bytes and builds the row pointers; fEncodePng then drives libpng, whose output arrives through
 * fPngWriteData. The buffers belong to fWritePng, so a libpng error can jump out of fEncodePng
 * without skipping a destructor.
 */
#include "tools/images/PngWriter.h"

#include <csetjmp>

#include <png.h>

namespace
{
int fChannels(int nColorType)
{
    switch (nColorType)
    {
    case PNGW_GREY_ALPHA:
        return 2;
    case PNGW_RGB:
        return 3;
    case PNGW_RGBA:
        return 4;
    // Grey and palette images carry one sample per pixel.
    default:
        return 1;
    }
}

void fPngWriteData(png_structp pPng, png_bytep pData, png_size_t nBytes)
{
    TImageBytes* pOut = static_cast<TImageBytes*>(png_get_io_ptr(pPng));
    pOut->insert(pOut->end(), pData, pData + nBytes);
}

// Passed explicitly because libpng's default flush would treat the output pointer as a FILE.
void fPngFlush(png_structp) {}

// Holds no object with a destructor: libpng errors jump back to setjmp.
bool fEncodePng(const SPngWriteSpec& Spec, png_bytepp ppRows, TImageBytes* pOut)
{
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!pPng)
        return false;
    png_infop pInfo = png_create_info_struct(pPng);
    // From here on a libpng error lands in this branch, so the setjmp has to come before the calls
    // that can raise one.
    if (!pInfo || setjmp(png_jmpbuf(pPng)))
    {
        png_destroy_write_struct(&pPng, pInfo ? &pInfo : nullptr);
        return false;
    }
    png_set_write_fn(pPng, pOut, fPngWriteData, fPngFlush);
    png_set_IHDR(pPng, pInfo, Spec.mnWidth, Spec.mnHeight, Spec.mnBitDepth, Spec.mnColorType,
                 Spec.mbInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!Spec.mPalette.empty())
    {
        png_color Palette[256];
        // An incomplete last triple is dropped, and entries past 256 are ignored.
        const int nEntries = static_cast<int>(Spec.mPalette.size() / 3);
        for (int i = 0; i < nEntries && i < 256; ++i)
            Palette[i] = {Spec.mPalette[i * 3], Spec.mPalette[i * 3 + 1], Spec.mPalette[i * 3 + 2]};
        png_set_PLTE(pPng, pInfo, Palette, nEntries < 256 ? nEntries : 256);
    }
    if (!Spec.mPaletteAlpha.empty())
        png_set_tRNS(pPng, pInfo, Spec.mPaletteAlpha.data(), static_cast<int>(Spec.mPaletteAlpha.size()), nullptr);
    png_write_info(pPng, pInfo);
    // Rows hold one byte per sample even at 1, 2 or 4 bits; this makes libpng pack them.
    if (Spec.mnBitDepth < 8)
        png_set_packing(pPng);
    // Takes the whole image because libpng runs the Adam7 passes over the rows itself.
    png_write_image(pPng, ppRows);
    png_write_end(pPng, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    return true;
}
}  // namespace

TImageBytes fWritePng(const SPngWriteSpec& Spec)
{
    const int nChannels = fChannels(Spec.mnColorType);
    const int nSampleBytes = Spec.mnBitDepth == 16 ? 2 : 1;
    const size_t nRowBytes = static_cast<size_t>(Spec.mnWidth) * nChannels * nSampleBytes;
    std::vector<uint8_t> Pixels(nRowBytes * Spec.mnHeight);
    // Missing samples stay zero and surplus ones are ignored.
    for (size_t i = 0; i < Spec.mSamples.size() && i * nSampleBytes < Pixels.size(); ++i)
    {
        const uint16_t n = Spec.mSamples[i];
        if (nSampleBytes == 2)
        {
            // PNG stores 16-bit samples high byte first: 0x1234 becomes 12 34.
            Pixels[i * 2] = static_cast<uint8_t>(n >> 8);
            Pixels[i * 2 + 1] = static_cast<uint8_t>(n);
        }
        else
        {
            Pixels[i] = static_cast<uint8_t>(n);
        }
    }
    std::vector<png_bytep> Rows(Spec.mnHeight);
    for (int y = 0; y < Spec.mnHeight; ++y)
        Rows[y] = Pixels.data() + y * nRowBytes;
    TImageBytes Out;
    // An error may come after some bytes were appended, so the partial file is discarded.
    if (!fEncodePng(Spec, Rows.data(), &Out))
        Out.clear();
    return Out;
}
