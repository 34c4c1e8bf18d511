#include "tools/images/OversizedImages.h"

#include <zlib.h>

namespace
{
void fAppendBE16(TImageBytes& Bytes, int n)
{
    Bytes.push_back(static_cast<uint8_t>(n >> 8));
    Bytes.push_back(static_cast<uint8_t>(n));
}

void fAppendBE32(TImageBytes& Bytes, uint32_t n)
{
    fAppendBE16(Bytes, static_cast<int>(n >> 16));
    fAppendBE16(Bytes, static_cast<int>(n & 0xFFFF));
}

void fAppend(TImageBytes& Bytes, std::initializer_list<uint8_t> List) { Bytes.insert(Bytes.end(), List); }

// A PNG chunk: length, type, data, CRC of type and data.
void fAppendPngChunk(TImageBytes& Bytes, const char* szType, const TImageBytes& Data)
{
    fAppendBE32(Bytes, static_cast<uint32_t>(Data.size()));
    const size_t nStart = Bytes.size();
    Bytes.insert(Bytes.end(), szType, szType + 4);
    Bytes.insert(Bytes.end(), Data.begin(), Data.end());
    const uLong nCrc = crc32(0L, Bytes.data() + nStart, static_cast<uInt>(Bytes.size() - nStart));
    fAppendBE32(Bytes, static_cast<uint32_t>(nCrc));
}

// A Huffman table of one 1-bit code for symbol 0 (class 0 DC, 1 AC).
void fAppendJpegTable(TImageBytes& Bytes, int nClass)
{
    fAppend(Bytes, {0xFF, 0xC4, 0x00, 0x14, static_cast<uint8_t>(nClass << 4), 0x01});
    Bytes.insert(Bytes.end(), 15, 0x00);
    Bytes.push_back(0x00);
}

// Start of image, quantisation table 0 and a one-component frame (1 x 1
// sampling) of the given frame marker: 84 bytes.
TImageBytes fJpegFrame(uint8_t nFrameMarker, int nWidth, int nHeight)
{
    TImageBytes Bytes = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    Bytes.insert(Bytes.end(), 64, 0x01);
    fAppend(Bytes, {0xFF, nFrameMarker, 0x00, 0x0B, 0x08});
    fAppendBE16(Bytes, nHeight);
    fAppendBE16(Bytes, nWidth);
    fAppend(Bytes, {0x01, 0x01, 0x11, 0x00});
    return Bytes;
}

// The scan header of the one component: the DC scan of a progressive
// image, or all 64 coefficients.
void fAppendJpegScan(TImageBytes& Bytes, bool bProgressive)
{
    fAppend(Bytes, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, static_cast<uint8_t>(bProgressive ? 0x00 : 0x3F),
                    0x00});
}
}  // namespace

TImageBytes fOversizedTga(int nWidth, int nHeight, int nPixelBits)
{
    TImageBytes Bytes = {0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00};
    fAppendLE16(Bytes, static_cast<uint16_t>(nWidth));   // 12
    fAppendLE16(Bytes, static_cast<uint16_t>(nHeight));  // 14
    Bytes.push_back(static_cast<uint8_t>(nPixelBits));   // 16
    Bytes.push_back(0x20);                               // 17: rows from the top
    for (int i = 0; i < 256; ++i)                        // 18: the colour map
        Bytes.push_back(static_cast<uint8_t>(i));
    Bytes.insert(Bytes.end(), 8, 0x11);  // 274: pixels
    return Bytes;
}

TImageBytes fOversizedGif(int nWidth, int nHeight)
{
    TImageBytes Bytes = {'G', 'I', 'F', '8', '9', 'a', 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,  // 13: global table
                         0x2C, 0x00, 0x00, 0x00, 0x00};       // 19: image descriptor
    fAppendLE16(Bytes, static_cast<uint16_t>(nWidth));   // 24
    fAppendLE16(Bytes, static_cast<uint16_t>(nHeight));  // 26
    fAppend(Bytes, {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});  // 28: flags, code size, raster, trailer
    return Bytes;
}

TImageBytes fOversizedPng(int nWidth, int nHeight, int nColorType, int nBitDepth)
{
    TImageBytes Bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    TImageBytes Header;
    fAppendBE32(Header, static_cast<uint32_t>(nWidth));
    fAppendBE32(Header, static_cast<uint32_t>(nHeight));
    fAppend(Header, {static_cast<uint8_t>(nBitDepth), static_cast<uint8_t>(nColorType), 0x00, 0x00, 0x00});
    fAppendPngChunk(Bytes, "IHDR", Header);
    fAppendPngChunk(Bytes, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    fAppendPngChunk(Bytes, "IEND", {});
    return Bytes;
}

TImageBytes fOversizedJpeg(int nWidth, int nHeight, bool bProgressive)
{
    TImageBytes Bytes = fJpegFrame(bProgressive ? 0xC2 : 0xC0, nWidth, nHeight);
    fAppendJpegTable(Bytes, 0);
    fAppendJpegTable(Bytes, 1);
    fAppendJpegScan(Bytes, bProgressive);
    fAppend(Bytes, {0x00, 0xFF, 0xD9});  // coded data, end of image
    return Bytes;
}

TImageBytes fArithmeticJpeg(int nWidth, int nHeight, bool bProgressive)
{
    TImageBytes Bytes = fJpegFrame(bProgressive ? 0xCA : 0xC9, nWidth, nHeight);
    fAppendJpegScan(Bytes, bProgressive);
    Bytes.insert(Bytes.end(), 16, 0x00);  // coded data
    fAppend(Bytes, {0xFF, 0xD9});
    return Bytes;
}
