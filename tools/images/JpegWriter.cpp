/*
 * Compresses raw samples to a JPEG in memory. fWriteJpeg checks the sample count, lets fEncodeJpeg
 * run libjpeg into a malloc block, then copies the block into a vector. The split keeps the vector
 * out of the function that longjmp may leave.
 */
#include "tools/images/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace
{
struct SJpegWriteError
{
    // Must stay the first member: the error handler casts libjpeg's jpeg_error_mgr pointer back to
    // the whole struct.
    jpeg_error_mgr mPub;
    jmp_buf mJump;
};

void fJpegWriteErrorExit(j_common_ptr pInfo)
{
    // libjpeg requires that error_exit does not return, so control goes back to the setjmp in
    // fEncodeJpeg.
    longjmp(reinterpret_cast<SJpegWriteError*>(pInfo->err)->mJump, 1);
}

void fJpegWriteMessage(j_common_ptr) {}

// Holds no object with a destructor: libjpeg errors jump back to setjmp.
// The output block comes from libjpeg (malloc) and is freed by the caller.
bool fEncodeJpeg(const SJpegWriteSpec& Spec, unsigned char** ppOut, unsigned long* pnSize)
{
    jpeg_compress_struct Info;
    SJpegWriteError Error;
    // Zeroed so that jpeg_destroy_compress is harmless if jpeg_create_compress itself fails.
    memset(&Info, 0, sizeof(Info));
    Info.err = jpeg_std_error(&Error.mPub);
    Error.mPub.error_exit = fJpegWriteErrorExit;
    Error.mPub.output_message = fJpegWriteMessage;
    if (setjmp(Error.mJump))
    {
        jpeg_destroy_compress(&Info);
        return false;
    }
    jpeg_create_compress(&Info);
    jpeg_mem_dest(&Info, ppOut, pnSize);
    Info.image_width = static_cast<JDIMENSION>(Spec.mnWidth);
    Info.image_height = static_cast<JDIMENSION>(Spec.mnHeight);
    Info.input_components = Spec.mnComponents;
    // Set before jpeg_set_defaults, which picks the file's colour space from it.
    Info.in_color_space = Spec.mnComponents == 1 ? JCS_GRAYSCALE : Spec.mnComponents == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Spec.mnQuality, TRUE);
    jpeg_start_compress(&Info, TRUE);
    const size_t nRowBytes = static_cast<size_t>(Spec.mnWidth) * Spec.mnComponents;
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (Info.next_scanline < Info.image_height)
    {
        JSAMPROW pRow = const_cast<JSAMPROW>(Spec.mSamples.data() + Info.next_scanline * nRowBytes);
        jpeg_write_scanlines(&Info, &pRow, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    return true;
}
}  // namespace

TImageBytes fWriteJpeg(const SJpegWriteSpec& Spec)
{
    // Guards the row pointers against running past the samples; surplus samples are ignored.
    if (Spec.mSamples.size() < static_cast<size_t>(Spec.mnWidth) * Spec.mnHeight * Spec.mnComponents)
        return {};
    unsigned char* pOut = nullptr;
    unsigned long nSize = 0;
    TImageBytes Out;
    if (fEncodeJpeg(Spec, &pOut, &nSize))
        Out.assign(pOut, pOut + nSize);
    std::free(pOut);
    return Out;
}
