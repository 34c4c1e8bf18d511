// TGA: colour-mapped, true-colour and grey images, raw or run-length coded.
#include <cstring>

#include "Core/ImageDecoders.h"
#include "Core/ImageReader.h"

namespace
{
constexpr int TGA_COLOR_TABLE_SIZE = 16384;
constexpr int TGA_MAX_PACKET_PIXELS = 128;

// Colour table of the colour-mapped images: red, green, blue, 0. It is
// cleared for every decode, so indices outside the map an image carries
// (and above the table) give black with alpha 0.
uint8_t gTgaColorTable[TGA_COLOR_TABLE_SIZE][4];

// Fields keep the file's order. The four bytes between mnColorMapBits and mnWidth have no field
// here.
struct STgaHeader
{
    int mnIdLength;
    int mnColorMapType;
    int mnImageType;
    int mnColorMapFirst;
    int mnColorMapLength;
    int mnColorMapBits;
    int mnWidth;
    int mnHeight;
    int mnPixelBits;
    int mnDescriptor;
};

// One decoded value seen both ways, so that fReadTgaValue serves palette indices, plain pixels and
// colour-map entries alike; the caller picks the member it needs.
struct STgaPixel
{
    uint8_t mRGBA[4];
    uint32_t mnIndex;
};

bool fIsTgaPixelSize(int nBits)
{
    return nBits == 8 || nBits == 15 || nBits == 16 || nBits == 24 || nBits == 32;
}

// Bytes one pixel or colour-map entry of nBits occupies in the file; 0 for
// the sizes the decoder does not read.
int fTgaPixelBytes(int nBits)
{
    // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, and 24 bits give 31 / 8 = 3.
    return fIsTgaPixelSize(nBits) ? (nBits + 7) / 8 : 0;
}

// The reads consume the data in sequence, so their order is the header's layout and must not
// change. Success is judged once, after the last field.
bool fReadTgaHeader(SImageReader& Reader, STgaHeader& Header)
{
    Header.mnIdLength = Reader.mfByte();
    Header.mnColorMapType = Reader.mfByte();
    Header.mnImageType = Reader.mfByte();
    Header.mnColorMapFirst = Reader.mfWord();
    Header.mnColorMapLength = Reader.mfWord();
    Header.mnColorMapBits = Reader.mfByte();
    Reader.mfSkip(4);
    Header.mnWidth = Reader.mfWord();
    Header.mnHeight = Reader.mfWord();
    Header.mnPixelBits = Reader.mfByte();
    Header.mnDescriptor = Reader.mfByte();
    return Reader.mbOk;
}

bool fIsColorMapped(int nImageType) { return nImageType == 1 || nImageType == 9; }
// Relies on fAcceptTgaHeader having let through no type above 8 but 9, 10 and 11.
bool fIsRunLength(int nImageType) { return nImageType >= 9; }

bool fAcceptTgaHeader(const STgaHeader& Header)
{
    // A mapped image is judged by the size of its map entries, the others by the size of their
    // pixels. The index size of a mapped image is not tested here.
    switch (Header.mnImageType)
    {
    case 1:
    case 9:
        return Header.mnColorMapType == 1 && fIsTgaPixelSize(Header.mnColorMapBits);
    case 2:
    case 3:
    case 10:
    case 11:
        return fIsTgaPixelSize(Header.mnPixelBits);
    default:
        return false;
    }
}

// Reads one value of nBits into Pixel: colour and index; 32 bits also alpha.
void fReadTgaValue(SImageReader& Reader, int nBits, STgaPixel& Pixel)
{
    // Sizes below 32 bits leave mRGBA[3] as it was, so a caller that needs opaque pixels sets it
    // to 255 before the call.
    uint8_t* pRGBA = Pixel.mRGBA;
    switch (nBits)
    {
    case 8:
        pRGBA[0] = pRGBA[1] = pRGBA[2] = Reader.mfByte();
        Pixel.mnIndex = pRGBA[0];
        break;
    case 15:
    case 16:
    {
        // The low byte comes first. Green straddles both bytes: 0xE0 then 0x03 give (3 << 3) | 7 =
        // 31 for green and 0 for red and blue.
        const uint8_t b0 = Reader.mfByte();
        const uint8_t b1 = Reader.mfByte();
        Pixel.mnIndex = b0 | (b1 << 8);
        pRGBA[0] = (b1 >> 2) & 31;
        pRGBA[1] = static_cast<uint8_t>(((b1 & 3) << 3) | (b0 >> 5));
        pRGBA[2] = b0 & 31;
        break;
    }
    case 24:
    case 32:
        // The file stores blue first, so the reads run backwards through the array. The index
        // becomes 0, which makes a mapped image with pixels this wide use entry 0 throughout.
        pRGBA[2] = Reader.mfByte();
        pRGBA[1] = Reader.mfByte();
        pRGBA[0] = Reader.mfByte();
        if (nBits == 32)
            pRGBA[3] = Reader.mfByte();
        Pixel.mnIndex = 0;
        break;
    default:
        break;
    }
}

bool fReadTgaColorMap(SImageReader& Reader, const STgaHeader& Header)
{
    // The clear comes before every return, so that no colour of an earlier image is left. The map
    // is read for unmapped image types too, because the pixels follow it in the file.
    memset(gTgaColorTable, 0, sizeof(gTgaColorTable));
    if (Header.mnColorMapType == 0)
        return true;
    // First plus length may be at most 16382, which keeps each write of the loop below inside the
    // table.
    if (Header.mnColorMapFirst + Header.mnColorMapLength >= TGA_COLOR_TABLE_SIZE - 1)
        return false;
    if (!fIsTgaPixelSize(Header.mnColorMapBits))
    {
        // A map a true-colour image does not use: its bytes are skipped.
        const int nEntryBytes = (Header.mnColorMapBits + 7) / 8;
        return Reader.mfSkip(static_cast<int64_t>(Header.mnColorMapLength) * nEntryBytes);
    }
    if (!Reader.mfHas(static_cast<int64_t>(Header.mnColorMapLength) *
                      fTgaPixelBytes(Header.mnColorMapBits)))
        return false;
    for (int i = 0; i < Header.mnColorMapLength; ++i)
    {
        STgaPixel Entry = {};
        fReadTgaValue(Reader, Header.mnColorMapBits, Entry);
        uint8_t* pEntry = gTgaColorTable[Header.mnColorMapFirst + i];
        pEntry[0] = Entry.mRGBA[0];
        pEntry[1] = Entry.mRGBA[1];
        pEntry[2] = Entry.mRGBA[2];
        pEntry[3] = 0;
    }
    return Reader.mbOk;
}

// True when the data left can hold the pixels the header announces, so a
// tiny file cannot ask for a huge image. Raw pixels of a size the decoder
// skips hold nothing: such an image has no pixel data at all.
bool fTgaDataCanHold(const SImageReader& Reader, const STgaHeader& Header)
{
    // Two 16-bit sizes can multiply to 65535 * 65535 = 4294836225, too much for an int, hence the
    // 64-bit product.
    const int64_t nPixels = static_cast<int64_t>(Header.mnWidth) * Header.mnHeight;
    const int nPixelBytes = fTgaPixelBytes(Header.mnPixelBits);
    if (!fIsRunLength(Header.mnImageType))
        return nPixelBytes > 0 && Reader.mfHas(nPixels * nPixelBytes);
    // The densest packet is a count byte and one value standing for 128 pixels. With 40 bytes left
    // and 24-bit pixels, 40 / 4 = 10 packets allow at most 1280 pixels. This is just an upper
    // bound: fDecodeTgaPixels still has to notice data that ends early.
    const int64_t nPackets = Reader.mfLeft() / (1 + nPixelBytes);
    return nPixels <= nPackets * TGA_MAX_PACKET_PIXELS;
}

// File order of the rows: the image row of each file row.
class CTgaRowOrder
{
public:
    // Bit 5 of the descriptor selects top-first rows and its two highest bits the interleave: 0x40
    // steps by 2 rows, 0x80 by 4, and other values by 1.
    CTgaRowOrder(int nHeight, int nDescriptor)
        : mnHeight(nHeight), mbTopFirst((nDescriptor & 0x20) != 0),
          mnStep((nDescriptor >> 6) == 2 ? 4 : (nDescriptor >> 6) == 1 ? 2 : 1)
    {
    }
    int mfImageRow() const { return mbTopFirst ? mnCounter : mnHeight - 1 - mnCounter; }
    void mfAdvance()
    {
        // A pass that runs off the image restarts one row further on. Height 5 with step 2 visits
        // 0, 2, 4, then 1, 3, so mnHeight calls cover each row once. The value left after the last
        // row is not a valid row.
        mnCounter += mnStep;
        if (mnCounter >= mnHeight)
            mnCounter = ++mnBase;
    }

private:
    int mnHeight;
    bool mbTopFirst;
    int mnStep;
    int mnCounter = 0;
    int mnBase = 0;
};

bool fDecodeTgaPixels(SImageReader& Reader, const STgaHeader& Header, CImageFile& Image)
{
    const bool bRunLength = fIsRunLength(Header.mnImageType);
    const bool bColorMapped = fIsColorMapped(Header.mnImageType);
    // The pixel and the run state live outside the row loop, so a packet may begin in one row and
    // end in the next.
    STgaPixel Pixel = {};
    int nRunLeft = 0;
    bool bRepeat = false;
    CTgaRowOrder Rows(Header.mnHeight, Header.mnDescriptor);
    for (int nFileRow = 0; nFileRow < Header.mnHeight; ++nFileRow)
    {
        uint8_t* pOut = Image.mpRGBA + static_cast<size_t>(Rows.mfImageRow()) * Header.mnWidth * 4;
        for (int x = 0; x < Header.mnWidth; ++x, pOut += 4)
        {
            // The first pixel of a packet always reads a value. After that a literal packet reads
            // one for each pixel, while a repeat packet takes neither branch and reuses Pixel:
            // 0x82 reads one value for three pixels, 0x02 reads three.
            if (!bRunLength || nRunLeft == 0)
            {
                if (bRunLength)
                {
                    const uint8_t nPacket = Reader.mfByte();
                    bRepeat = (nPacket & 0x80) != 0;
                    nRunLeft = (nPacket & 0x7F) + 1;
                }
                Pixel.mRGBA[3] = 255;
                fReadTgaValue(Reader, Header.mnPixelBits, Pixel);
            }
            else if (!bRepeat)
            {
                Pixel.mRGBA[3] = 255;
                fReadTgaValue(Reader, Header.mnPixelBits, Pixel);
            }
            if (bRunLength)
                --nRunLeft;
            // Tested before the store, so a value cut off by the end of the data is not written.
            if (!Reader.mbOk)
                return false;
            if (bColorMapped)
            {
                static const uint8_t kOutside[4] = {};
                // A 16-bit index can reach 65535, well past the table, and must not be used
                // unchecked.
                const uint8_t* pEntry =
                    Pixel.mnIndex < TGA_COLOR_TABLE_SIZE ? gTgaColorTable[Pixel.mnIndex] : kOutside;
                memcpy(pOut, pEntry, 4);
            }
            else
            {
                memcpy(pOut, Pixel.mRGBA, 4);
            }
        }
        Rows.mfAdvance();
    }
    return true;
}
}  // namespace

// The order of the steps matters: the ID and the map must be consumed before fTgaDataCanHold
// measures what is left, and that test must pass before memory is requested. mnFormat is set last,
// so it marks a complete decode, while mnSrcBitsPerPixel is set even if a later step fails.
CImageTga::CImageTga(const uint8_t* pData, int nSize)
{
    gImageError = IMGERR_None;
    SImageReader Reader(pData, nSize);
    STgaHeader Header;
    if (!fReadTgaHeader(Reader, Header) || !fAcceptTgaHeader(Header))
    {
        gImageError = IMGERR_Format;
        return;
    }
    mnSrcBitsPerPixel = Header.mnPixelBits;
    if (!Reader.mfSkip(Header.mnIdLength) || !fReadTgaColorMap(Reader, Header) ||
        !fTgaDataCanHold(Reader, Header) || !mfAllocImage(Header.mnWidth, Header.mnHeight) ||
        !fDecodeTgaPixels(Reader, Header, *this))
    {
        gImageError = IMGERR_Format;
        return;
    }
    mnFormat = IMGFMT_Tga;
}

// Bit 0 of nFlags asks for the memory to be freed as well; without it the object is just destroyed
// in place. The returned pointer no longer refers to a live object.
CImageFile* CImageTga::mfDeletingDestructor(unsigned int nFlags)
{
    this->~CImageTga();
    if (nFlags & 1)
        ::operator delete(this);
    return this;
}
