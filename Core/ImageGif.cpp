// GIF (87a and 89a): the first image of the file, through our own LZW decoder.
#include <cstring>

#include "Core/ImageDecoders.h"
#include "Core/ImageReader.h"

namespace
{
constexpr int GIF_MAX_CODES = 4096;
constexpr int GIF_MAX_CODE_SIZE = 12;
constexpr int GIF_STACK_SIZE = 1026;
constexpr int GIF_STACK_LIMIT = 1024;
constexpr int GIF_PALETTE_SIZE = 256 * 3;

// Work arrays of one decode, freed on every way out.
struct SGifWork
{
    uint32_t* mpPrefix = nullptr;
    uint32_t* mpSuffix = nullptr;
    uint32_t* mpStack = nullptr;
    uint8_t* mpRaster = nullptr;
    int mnRasterSize = 0;

    bool mfAlloc(int nDataSize)
    {
        mpPrefix = new uint32_t[GIF_MAX_CODES];
        mpSuffix = new uint32_t[GIF_MAX_CODES];
        mpStack = new uint32_t[GIF_STACK_SIZE];
        mpRaster = new uint8_t[nDataSize];
        if (!mpPrefix || !mpSuffix || !mpStack || !mpRaster)
            return false;
        // Entries never defined by the stream read as root code 0.
        memset(mpPrefix, 0, GIF_MAX_CODES * sizeof(uint32_t));
        memset(mpSuffix, 0, GIF_MAX_CODES * sizeof(uint32_t));
        return true;
    }
    ~SGifWork()
    {
        delete[] mpPrefix;
        delete[] mpSuffix;
        delete[] mpStack;
        delete[] mpRaster;
    }
};

bool fSkipSubBlocks(SImageReader& Reader)
{
    for (;;)
    {
        const int nSize = Reader.mfByte();
        if (!Reader.mbOk)
            return false;
        if (nSize == 0)
            return true;
        if (!Reader.mfSkip(nSize))
            return false;
    }
}

// Extensions up to the image separator; the transparent index of the last
// graphic control extension whose transparency bit is set.
bool fReadGifBlocks(SImageReader& Reader, int& nTransparent)
{
    for (;;)
    {
        const uint8_t nIntroducer = Reader.mfByte();
        if (!Reader.mbOk)
            return false;
        if (nIntroducer == 0x2C)
            return true;
        if (nIntroducer != 0x21)
            return false;
        const uint8_t nLabel = Reader.mfByte();
        switch (nLabel)
        {
        case 0x01:
        case 0xFE:
        case 0xFF:
            break;
        case 0xF9:
        {
            const int nBlockSize = Reader.mfByte();
            const int nBlockStart = Reader.mnPos;
            const uint8_t nPacked = Reader.mfByte();
            Reader.mfWord();  // delay
            const uint8_t nIndex = Reader.mfByte();
            if (nBlockSize < 4 || !Reader.mbOk)
                return false;
            if (nPacked & 1)
                nTransparent = nIndex;
            Reader.mnPos = nBlockStart;
            if (!Reader.mfSkip(nBlockSize))
                return false;
            break;
        }
        default:
            return false;
        }
        if (!fSkipSubBlocks(Reader))
            return false;
    }
}

// Whether a raster of nBytes can give the image's pixels: every code takes
// at least the start code size in bits and stands for at most as many
// pixels as the code table has entries.
bool fGifRasterCanFill(int nBytes, int nStartCodeSize, int nWidth, int nHeight)
{
    const int64_t nCodes = static_cast<int64_t>(nBytes) * 8 / nStartCodeSize;
    return static_cast<int64_t>(nWidth) * nHeight <= nCodes * GIF_MAX_CODES;
}

// Reads nColors RGB triples into pPalette.
bool fReadGifColorTable(SImageReader& Reader, uint8_t* pPalette, int nColors)
{
    return Reader.mfRead(pPalette, nColors * 3);
}

class CGifLzwDecoder
{
public:
    CGifLzwDecoder(SGifWork& Work, CImageFile& Image, int nColors, int nMinCodeSize, bool bInterlaced)
        : mWork(Work), mImage(Image), mnColorMask(nColors - 1), mnClearCode(1 << nMinCodeSize),
          mnEndCode(mnClearCode + 1), mnFirstFree(mnClearCode + 2), mnStartCodeSize(nMinCodeSize + 1),
          mbInterlaced(bInterlaced)
    {
        mfResetTable();
    }

    // False when a code string is too long for the stack.
    bool mfDecode()
    {
        bool bHaveOld = false;
        for (int nCode = mfReadCode(); nCode >= 0 && nCode != mnEndCode; nCode = mfReadCode())
        {
            if (nCode == mnClearCode)
            {
                mfResetTable();
                bHaveOld = false;
                continue;
            }
            if (!bHaveOld)
            {
                // The first code after a clear (or at the start of a stream
                // without one) adds nothing to the table.
                mnOldCode = nCode;
                mnFinalChar = nCode & mnColorMask;
                mfOutputPixel(mnFinalChar);
                bHaveOld = true;
                continue;
            }
            if (!mfDecodeCode(nCode))
                return false;
        }
        return true;
    }

private:
    void mfResetTable()
    {
        mnCodeSize = mnStartCodeSize;
        mnLimit = 1 << mnCodeSize;
        mnReadMask = mnLimit - 1;
        mnNextFree = mnFirstFree;
    }

    // The next code, or -1 when the raster holds no whole code more.
    int mfReadCode()
    {
        const int64_t nBitEnd = static_cast<int64_t>(mnBitPos) + mnCodeSize;
        if (nBitEnd > static_cast<int64_t>(mWork.mnRasterSize) * 8)
            return -1;
        const int nByte = mnBitPos >> 3;
        const int nShift = mnBitPos & 7;
        uint32_t nBits = 0;
        for (int i = 0; i < 3 && nByte + i < mWork.mnRasterSize; ++i)
            nBits |= static_cast<uint32_t>(mWork.mpRaster[nByte + i]) << (8 * i);
        mnBitPos += mnCodeSize;
        return static_cast<int>((nBits >> nShift) & mnReadMask);
    }

    bool mfPush(uint32_t nValue)
    {
        if (mnStackTop > GIF_STACK_LIMIT)
            return false;
        mWork.mpStack[mnStackTop++] = nValue;
        return true;
    }

    bool mfDecodeCode(int nCode)
    {
        const int nIncoming = nCode;
        uint32_t nCurrent = static_cast<uint32_t>(nCode);
        mnStackTop = 0;
        if (nCode >= mnNextFree)
        {
            nCurrent = static_cast<uint32_t>(mnOldCode);
            mWork.mpStack[mnStackTop++] = static_cast<uint32_t>(mnFinalChar);
        }
        while (nCurrent >= static_cast<uint32_t>(mnClearCode))
        {
            if (!mfPush(mWork.mpSuffix[nCurrent]))
                return false;
            nCurrent = mWork.mpPrefix[nCurrent];
        }
        mnFinalChar = static_cast<int>(nCurrent) & mnColorMask;
        mWork.mpStack[mnStackTop++] = static_cast<uint32_t>(mnFinalChar);
        while (mnStackTop > 0)
            mfOutputPixel(static_cast<int>(mWork.mpStack[--mnStackTop]));
        if (mnNextFree < GIF_MAX_CODES)
        {
            mWork.mpPrefix[mnNextFree] = static_cast<uint32_t>(mnOldCode);
            mWork.mpSuffix[mnNextFree] = static_cast<uint32_t>(mnFinalChar);
            ++mnNextFree;
            if (mnNextFree == mnLimit && mnCodeSize < GIF_MAX_CODE_SIZE)
            {
                ++mnCodeSize;
                mnLimit <<= 1;
                mnReadMask = mnLimit - 1;
            }
        }
        mnOldCode = nIncoming;
        return true;
    }

    void mfOutputPixel(int nIndex)
    {
        const int nWidth = mImage.mnWidth;
        const int nHeight = mImage.mnHeight;
        if (mnRow < nHeight)
        {
            const size_t nPixel = static_cast<size_t>(mnRow) * nWidth + mnColumn;
            const uint8_t* pColor = mImage.mpPalette + nIndex * 3;
            uint8_t* pRGBA = mImage.mpRGBA + nPixel * 4;
            pRGBA[0] = pColor[0];
            pRGBA[1] = pColor[1];
            pRGBA[2] = pColor[2];
            pRGBA[3] = 0;
            mImage.mpIndices[nPixel] = static_cast<uint8_t>(nIndex);
        }
        if (++mnColumn < nWidth)
            return;
        mnColumn = 0;
        if (!mbInterlaced)
        {
            ++mnRow;
            return;
        }
        static const int kPassStart[4] = {0, 4, 2, 1};
        static const int kPassStep[4] = {8, 8, 4, 2};
        mnRow += kPassStep[mnPass];
        // A pass with no rows in a short image is passed over.
        while (mnRow >= nHeight && mnPass < 3)
            mnRow = kPassStart[++mnPass];
    }

    SGifWork& mWork;
    CImageFile& mImage;
    const int mnColorMask;
    const int mnClearCode;
    const int mnEndCode;
    const int mnFirstFree;
    const int mnStartCodeSize;
    const bool mbInterlaced;
    int mnCodeSize = 0;
    int mnLimit = 0;
    int mnReadMask = 0;
    int mnNextFree = 0;
    int mnOldCode = 0;
    int mnFinalChar = 0;
    int mnBitPos = 0;
    int mnStackTop = 0;
    int mnColumn = 0;
    int mnRow = 0;
    int mnPass = 0;
};

bool fDecodeGif(const uint8_t* pData, int nSize, CImageFile& Image)
{
    SImageReader Reader(pData, nSize);
    char szSignature[6];
    if (!Reader.mfRead(szSignature, 6) ||
        (memcmp(szSignature, "GIF87a", 6) != 0 && memcmp(szSignature, "GIF89a", 6) != 0))
        return false;

    Reader.mfSkip(4);  // screen width and height
    const uint8_t nScreenFlags = Reader.mfByte();
    Reader.mfByte();  // background colour index
    const uint8_t nAspect = Reader.mfByte();
    if (!Reader.mbOk || nAspect != 0)
        return false;
    int nColors = 1 << ((nScreenFlags & 7) + 1);

    // Always 256 entries, so a reader of the palette never passes its end;
    // colours no table defines stay black.
    Image.mpPalette = new uint8_t[GIF_PALETTE_SIZE];
    if (!Image.mpPalette)
        return false;
    memset(Image.mpPalette, 0, GIF_PALETTE_SIZE);
    if ((nScreenFlags & 0x80) && !fReadGifColorTable(Reader, Image.mpPalette, nColors))
        return false;

    int nTransparent = -1;
    if (!fReadGifBlocks(Reader, nTransparent))
        return false;
    if (nTransparent >= 0)
        Image.mnTransparentIndex = nTransparent;

    Reader.mfSkip(4);  // left and top
    const int nWidth = Reader.mfWord();
    const int nHeight = Reader.mfWord();
    const uint8_t nImageFlags = Reader.mfByte();
    if (!Reader.mbOk)
        return false;
    // A local colour table replaces the global one for this image.
    if (nImageFlags & 0x80)
    {
        nColors = 1 << ((nImageFlags & 7) + 1);
        memset(Image.mpPalette, 0, GIF_PALETTE_SIZE);
        if (!fReadGifColorTable(Reader, Image.mpPalette, nColors))
            return false;
    }
    const int nMinCodeSize = Reader.mfByte();
    if (!Reader.mbOk || nMinCodeSize >= GIF_MAX_CODE_SIZE)
        return false;

    SGifWork Work;
    if (!Work.mfAlloc(nSize))
        return false;
    for (;;)
    {
        const int nBlockSize = Reader.mfByte();
        if (!Reader.mbOk || Work.mnRasterSize + nBlockSize > nSize)
            return false;
        if (nBlockSize == 0)
            break;
        if (!Reader.mfRead(Work.mpRaster + Work.mnRasterSize, nBlockSize))
            return false;
        Work.mnRasterSize += nBlockSize;
    }
    // The image is made once the raster is known to be able to fill it.
    if (!fGifRasterCanFill(Work.mnRasterSize, nMinCodeSize + 1, nWidth, nHeight) ||
        !Image.mfAllocImage(nWidth, nHeight))
        return false;
    CGifLzwDecoder Decoder(Work, Image, nColors, nMinCodeSize, (nImageFlags & 0x40) != 0);
    return Decoder.mfDecode();
}
}  // namespace

CImageGif::CImageGif(const uint8_t* pData, int nSize)
{
    gImageError = IMGERR_None;
    if (!fDecodeGif(pData, nSize, *this))
    {
        gImageError = IMGERR_Format;
        return;
    }
    mnSrcBitsPerPixel = 8;
    mnFormat = IMGFMT_Gif;
}

CImageFile* CImageGif::mfDeletingDestructor(unsigned int nFlags)
{
    this->~CImageGif();
    if (nFlags & 1)
        ::operator delete(this);
    return this;
}
