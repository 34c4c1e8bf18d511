// Decoded images: the base of the TGA, PCX, GIF, JPEG and PNG decoders, and
// the loaders that find an image's format by trying one decoder after another.
#pragma once

#include <cstdint>

// Outcome of the last decode (gImageError).
enum EImageError
{
    IMGERR_None = 0,
    IMGERR_OutOfMemory = 2,  // reported by the PNG decoder only
    IMGERR_Format = 3,       // not this format, or not decodable
};

// Format codes (CImageFile::mnFormat); 0 means no image.
enum EImageFormat
{
    IMGFMT_None = 0,
    IMGFMT_Pcx = 1,
    IMGFMT_Tga = 2,
    IMGFMT_Jpeg = 3,
    IMGFMT_Gif = 4,
    IMGFMT_Png = 5,
};

extern int gImageError;

// A decoded image: RGBA pixels (rows from the top, bytes red, green, blue,
// alpha), and for the palette formats the 8-bit indices and the palette.
// The one virtual slot is the scalar deleting destructor: it runs the
// destructor and frees the object when bit 0 of the flags is set.
class CImageFile
{
public:
    virtual CImageFile* mfDeletingDestructor(unsigned int nFlags);

    // Records the size and replaces both pixel arrays with new, zeroed ones;
    // false (arrays null) when the size is not positive, too large for a
    // 32-bit allocation, or the allocation fails.
    bool mfAllocImage(int nWidth, int nHeight);
    // The same for a decoder that writes every RGBA byte and has no indices:
    // the RGBA array is left uncleared and mpIndices stays null.
    bool mfAllocRGBA(int nWidth, int nHeight);

    int32_t mnWidth = 0;
    int32_t mnHeight = 0;
    int32_t mnSrcBitsPerPixel = 0;
    int32_t mnTransparentIndex = -1;
    uint8_t* mpRGBA = nullptr;     // mnWidth * mnHeight * 4 bytes
    uint8_t* mpIndices = nullptr;  // mnWidth * mnHeight bytes
    int32_t mnFormat = IMGFMT_None;
    uint8_t* mpPalette = nullptr;  // RGB triples, or null

protected:
    CImageFile() = default;
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;
};

// Destroys an image through its virtual slot (null is ignored).
void fDeleteImage(CImageFile* pImage);

// Decodes a block of memory: PNG, GIF, PCX, JPEG, then TGA. Null when no
// decoder accepts it; gImageError holds the outcome.
CImageFile* fLoadImage(const uint8_t* pData, int nSize);

// Reads a whole file and decodes it with fLoadImage; null when the file
// cannot be opened or read.
CImageFile* fLoadImageFile(const char* szPath);
