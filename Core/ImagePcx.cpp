// PCX: version 5, run-length coded, 8 bits per pixel in one colour plane,
// with the 256-colour palette in the last 768 bytes.
#include <cstring>

#include "Core/ImageDecoders.h"
#include "Core/ImageReader.h"

namespace
{
constexpr int PCX_HEADER_SIZE = 128;
constexpr int PCX_PALETTE_SIZE = 768;
constexpr int PCX_MAX_RUN = 63;

struct SPcxHeader
{
    int mnManufacturer;
    int mnVersion;
    int mnEncoding;
    int mnBitsPerPixel;
    int mnPlanes;
    int mnXMin;
    int mnYMin;
    int mnXMax;
    int mnYMax;
    int mnBytesPerLine;
};

void fReadPcxHeader(const uint8_t* pData, SPcxHeader& Header)
{
    auto fSigned16 = [pData](int nOffset) {
        return static_cast<int>(static_cast<int16_t>(pData[nOffset] | (pData[nOffset + 1] << 8)));
    };
    Header.mnManufacturer = pData[0];
    Header.mnVersion = pData[1];
    Header.mnEncoding = pData[2];
    Header.mnBitsPerPixel = pData[3];
    Header.mnPlanes = pData[65];
    Header.mnXMin = fSigned16(4);
    Header.mnYMin = fSigned16(6);
    Header.mnXMax = fSigned16(8);
    Header.mnYMax = fSigned16(10);
    Header.mnBytesPerLine = pData[66] | (pData[67] << 8);
}

// Several colour planes (a true-colour file: red, green, blue and alpha
// lines in turn) are not an indexed picture: that file is not ours.
bool fAcceptPcxHeader(const SPcxHeader& Header)
{
    return Header.mnManufacturer == 0x0A && Header.mnVersion == 5 && Header.mnEncoding == 1 &&
           Header.mnBitsPerPixel == 8 && Header.mnPlanes <= 1 && Header.mnXMax < 640 &&
           Header.mnYMax < 480;
}

// Decodes one line of nBytesPerLine bytes into pLine; false when the coded
// data ends first. A run that passes the end of the line is cut there.
bool fDecodePcxLine(SImageReader& Reader, uint8_t* pLine, int nBytesPerLine)
{
    int nFilled = 0;
    while (nFilled < nBytesPerLine)
    {
        uint8_t nValue = Reader.mfByte();
        int nCount = 1;
        if (nValue >= 0xC0)
        {
            nCount = nValue & 0x3F;
            nValue = Reader.mfByte();
        }
        if (!Reader.mbOk)
            return false;
        if (nCount > nBytesPerLine - nFilled)
            nCount = nBytesPerLine - nFilled;
        memset(pLine + nFilled, nValue, nCount);
        nFilled += nCount;
    }
    return true;
}
}  // namespace

namespace
{
bool fDecodePcx(const uint8_t* pData, int nSize, CImageFile& Image)
{
    if (!pData || nSize < PCX_HEADER_SIZE)
        return false;
    SPcxHeader Header;
    fReadPcxHeader(pData, Header);
    if (!fAcceptPcxHeader(Header))
        return false;
    const int nWidth = Header.mnXMax - Header.mnXMin + 1;
    const int nHeight = Header.mnYMax - Header.mnYMin + 1;
    // The palette follows the coded lines; each line must hold its pixels.
    const int nCodedSize = nSize - PCX_HEADER_SIZE - PCX_PALETTE_SIZE;
    if (nCodedSize < 0 || nWidth <= 0 || nHeight <= 0 || Header.mnBytesPerLine < nWidth)
        return false;
    const int64_t nLineBytes = static_cast<int64_t>(nHeight) * Header.mnBytesPerLine;
    if (nLineBytes > static_cast<int64_t>(nCodedSize) * (PCX_MAX_RUN + 1) / 2)
        return false;

    Image.mpPalette = new uint8_t[PCX_PALETTE_SIZE];
    if (!Image.mpPalette || !Image.mfAllocImage(nWidth, nHeight))
        return false;
    memcpy(Image.mpPalette, pData + nSize - PCX_PALETTE_SIZE, PCX_PALETTE_SIZE);
    uint8_t* pLine = new uint8_t[Header.mnBytesPerLine];
    if (!pLine)
        return false;
    SImageReader Reader(pData + PCX_HEADER_SIZE, nCodedSize);
    bool bComplete = true;
    for (int y = 0; y < nHeight && bComplete; ++y)
    {
        bComplete = fDecodePcxLine(Reader, pLine, Header.mnBytesPerLine);
        uint8_t* pIndices = Image.mpIndices + static_cast<size_t>(y) * nWidth;
        uint8_t* pRGBA = Image.mpRGBA + static_cast<size_t>(y) * nWidth * 4;
        for (int x = 0; x < nWidth && bComplete; ++x, pRGBA += 4)
        {
            const uint8_t* pColor = Image.mpPalette + pLine[x] * 3;
            pIndices[x] = pLine[x];
            pRGBA[0] = pColor[0];
            pRGBA[1] = pColor[1];
            pRGBA[2] = pColor[2];
            pRGBA[3] = 0;
        }
    }
    delete[] pLine;
    return bComplete;
}
}  // namespace

CImagePcx::CImagePcx(const uint8_t* pData, int nSize)
{
    gImageError = IMGERR_None;
    if (!fDecodePcx(pData, nSize, *this))
    {
        gImageError = IMGERR_Format;
        return;
    }
    mnSrcBitsPerPixel = 8;
    mnFormat = IMGFMT_Pcx;
}

CImageFile* CImagePcx::mfDeletingDestructor(unsigned int nFlags)
{
    this->~CImagePcx();
    if (nFlags & 1)
        ::operator delete(this);
    return this;
}
