// One image decoder on the input (RD_FUZZ_DECODER names its class): a
// decode that reports success must own pixels of the size it announces.
#include "Core/ImageDecoders.h"
#include "Core/ImageFile.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    CImageFile* pImage = new RD_FUZZ_DECODER(pData, static_cast<int>(nSize));
    if (!pImage)
        return 0;
    if (gImageError == IMGERR_None && pImage->mnFormat != 0)
    {
        const size_t nPixels = static_cast<size_t>(pImage->mnWidth) * pImage->mnHeight;
        fFuzzTouch(pImage->mpRGBA, nPixels * 4);
        if (pImage->mpIndices && (pImage->mnFormat == IMGFMT_Pcx || pImage->mnFormat == IMGFMT_Gif))
            fFuzzTouch(pImage->mpIndices, nPixels);
    }
    fDeleteImage(pImage);
    return 0;
}
