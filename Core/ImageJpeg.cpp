// JPEG through libjpeg, from memory; library errors jump back here.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "Core/ImageDecoders.h"

namespace
{
struct SJpegErrorManager
{
    jpeg_error_mgr mPub;
    jmp_buf mJump;
};

void fJpegErrorExit(j_common_ptr pInfo)
{
    char szMessage[JMSG_LENGTH_MAX];
    (*pInfo->err->format_message)(pInfo, szMessage);
    longjmp(reinterpret_cast<SJpegErrorManager*>(pInfo->err)->mJump, 1);
}

// Messages are not kept.
void fJpegOutputMessage(j_common_ptr) {}

const JOCTET kJpegEndOfImage[2] = {0xFF, 0xD9};

constexpr JDIMENSION JPEG_ROWS_PER_CALL = 16;

void fJpegInitSource(j_decompress_ptr) {}

// Past the end of the block the source supplies an end-of-image marker.
boolean fJpegFillInputBuffer(j_decompress_ptr pInfo)
{
    pInfo->src->next_input_byte = kJpegEndOfImage;
    pInfo->src->bytes_in_buffer = sizeof(kJpegEndOfImage);
    return TRUE;
}

void fJpegSkipInputData(j_decompress_ptr pInfo, long nBytes)
{
    if (nBytes <= 0)
        return;
    jpeg_source_mgr* pSource = pInfo->src;
    while (nBytes > static_cast<long>(pSource->bytes_in_buffer))
    {
        nBytes -= static_cast<long>(pSource->bytes_in_buffer);
        fJpegFillInputBuffer(pInfo);
    }
    pSource->next_input_byte += nBytes;
    pSource->bytes_in_buffer -= static_cast<size_t>(nBytes);
}

void fJpegTermSource(j_decompress_ptr) {}

// The least a block of 8 x 8 samples takes in the coded data, in 1/32768
// of a bit: Huffman coding spends a code on its DC difference and one on
// its AC end (at least a bit each) in a sequential scan, and at least the
// DC code in the first scan of a progressive image; the arithmetic coder
// spends a decision, and shifts out a bit at least every 32768 decisions.
constexpr int64_t JPEG_BIT = 32768;
int64_t fJpegLeastBlockCost(const jpeg_decompress_struct& Info)
{
    if (Info.arith_code)
        return 1;
    return Info.progressive_mode ? JPEG_BIT : 2 * JPEG_BIT;
}

int64_t fJpegBlocks(const jpeg_decompress_struct& Info)
{
    int64_t nBlocks = 0;
    for (int c = 0; c < Info.num_components; ++c)
        nBlocks += static_cast<int64_t>(Info.comp_info[c].width_in_blocks) * Info.comp_info[c].height_in_blocks;
    return nBlocks;
}

// Whether a file of nSize bytes can hold every block of the image, so that
// a tiny file cannot ask for a huge image. The whole file is counted: data
// cut short inside its scans still decodes (the source supplies the end).
bool fJpegFileCanHold(const jpeg_decompress_struct& Info, int nSize)
{
    return fJpegBlocks(Info) * fJpegLeastBlockCost(Info) <= static_cast<int64_t>(nSize) * 8 * JPEG_BIT;
}

// The most one decode may take: the RGBA image and, for an image of several
// scans, the coefficients of all its blocks that the library keeps until the
// last scan. Arithmetic coding lets a file of a few bytes declare an image
// of any size, so its size alone bounds nothing.
constexpr int64_t JPEG_DECODE_MEMORY = int64_t{512} << 20;

bool fJpegFitsMemory(j_decompress_ptr pInfo)
{
    int64_t nBytes = static_cast<int64_t>(pInfo->image_width) * pInfo->image_height * 4;
    if (jpeg_has_multiple_scans(pInfo))
        nBytes += fJpegBlocks(*pInfo) * static_cast<int64_t>(sizeof(JBLOCK));
    return nBytes <= JPEG_DECODE_MEMORY;
}

// Holds no object with a destructor: library errors jump back to setjmp.
bool fDecodeJpeg(const uint8_t* pData, int nSize, CImageFile& Image)
{
    jpeg_decompress_struct Info;
    SJpegErrorManager Error;
    jpeg_source_mgr Source;
    memset(&Info, 0, sizeof(Info));
    Info.err = jpeg_std_error(&Error.mPub);
    Error.mPub.error_exit = fJpegErrorExit;
    Error.mPub.output_message = fJpegOutputMessage;
    if (setjmp(Error.mJump))
    {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    jpeg_create_decompress(&Info);
    Source.next_input_byte = pData;
    Source.bytes_in_buffer = pData && nSize > 0 ? static_cast<size_t>(nSize) : 0;
    Source.init_source = fJpegInitSource;
    Source.fill_input_buffer = fJpegFillInputBuffer;
    Source.skip_input_data = fJpegSkipInputData;
    Source.resync_to_restart = jpeg_resync_to_restart;
    Source.term_source = fJpegTermSource;
    Info.src = &Source;

    jpeg_read_header(&Info, TRUE);
    // One or three components only; the library writes RGBA rows (grey
    // repeated, alpha 255) straight into the image.
    if ((Info.num_components != 1 && Info.num_components != 3) || !fJpegFileCanHold(Info, nSize) ||
        !fJpegFitsMemory(&Info))
    {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    Info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&Info);
    bool bAllocated = false;
    try
    {
        bAllocated =
            Image.mfAllocRGBA(static_cast<int>(Info.output_width), static_cast<int>(Info.output_height));
    }
    catch (...)
    {
        jpeg_destroy_decompress(&Info);
        throw;
    }
    if (!bAllocated)
    {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    const size_t nStride = static_cast<size_t>(Image.mnWidth) * 4;
    JSAMPROW pRows[JPEG_ROWS_PER_CALL];
    while (Info.output_scanline < Info.output_height)
    {
        const JDIMENSION nFirst = Info.output_scanline;
        const JDIMENSION nLeft = Info.output_height - nFirst;
        const JDIMENSION nRows = nLeft < JPEG_ROWS_PER_CALL ? nLeft : JPEG_ROWS_PER_CALL;
        for (JDIMENSION i = 0; i < nRows; ++i)
            pRows[i] = Image.mpRGBA + (nFirst + i) * nStride;
        if (jpeg_read_scanlines(&Info, pRows, nRows) == 0)
            break;
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return true;
}
}  // namespace

CImageJpeg::CImageJpeg(const uint8_t* pData, int nSize)
{
    gImageError = IMGERR_None;
    if (!fDecodeJpeg(pData, nSize, *this))
    {
        gImageError = IMGERR_Format;
        return;
    }
    mnSrcBitsPerPixel = 24;
    mnFormat = IMGFMT_Jpeg;
}

CImageFile* CImageJpeg::mfDeletingDestructor(unsigned int nFlags)
{
    this->~CImageJpeg();
    if (nFlags & 1)
        ::operator delete(this);
    return this;
}
