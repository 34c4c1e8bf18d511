/*
 * Turns texture descriptions into resource-pack entries made of a fixed header and pixels. The
 * typed add methods fill an SZtxTexture and pass it to mfAdd, which encodes it and stores it
 * through the pack writer. The writer keeps a copy of the shared palette because indexed entries
 * without their own need it for their average colour.
 */
#include "tools/textures/ZtxWriter.h"

#include <algorithm>
#include <cstring>

namespace
{
// Averages of the first three colour bytes of the texels the entry shows.
void fAverage(const SZtxTexture& Texture, const TPackBytes* pSharedPalette, int32_t Average[3])
{
    int64_t nSum[3] = {};
    int64_t nCount = 0;
    const TPackBytes& Pixels = Texture.mPixels;
    if (Texture.mnPixelType == MIPTEX_Indexed)
    {
        bool bInline = Texture.mnFlags & MIPTEXF_InlinePalette;
        // An inline palette heads the pixel buffer; otherwise the shared one is used. With
        // neither, no texel is counted and the average stays zero.
        const uint8_t* pPalette = bInline ? Pixels.data() : (pSharedPalette ? pSharedPalette->data() : nullptr);
        size_t nFirst = bInline ? MIPTEX_PALETTE_SIZE : 0;
        if (pPalette && Pixels.size() >= nFirst)
            for (size_t i = nFirst; i < Pixels.size(); ++i, ++nCount)
                for (int c = 0; c < 3; ++c)
                    nSum[c] += pPalette[Pixels[i] * 4 + c];
    }
    else
    {
        size_t nStep = Texture.mnPixelType == MIPTEX_RGB ? 3 : 4;
        // Stops before an incomplete last texel: 10 bytes of RGBA count as two texels.
        for (size_t i = 0; i + nStep <= Pixels.size(); i += nStep, ++nCount)
            for (int c = 0; c < 3; ++c)
                nSum[c] += Pixels[i + c];
    }
    // The division drops the fraction, and an entry without texels gets zero.
    for (int c = 0; c < 3; ++c)
        Average[c] = nCount ? static_cast<int32_t>(nSum[c] / nCount) : 0;
}
}  // namespace

TPackBytes fZtxEntryBytes(const SZtxTexture& Texture, const TPackBytes* pSharedPalette)
{
    SMipTex Header;
    // Zeroing makes unset header bytes predictable and leaves the name terminated after strncpy
    // stops one character short.
    std::memset(&Header, 0, sizeof(Header));
    std::strncpy(Header.Name, Texture.mName.c_str(), sizeof(Header.Name) - 1);
    Header.Width = Texture.mnWidth;
    Header.Height = Texture.mnHeight;
    Header.DataOffset = Texture.mnDataOffset;
    Header.PixelType = Texture.mnPixelType;
    Header.Flags = Texture.mnFlags;
    fAverage(Texture, pSharedPalette, Header.Average);

    TPackBytes Bytes;
    fAppendBytes(Bytes, &Header, sizeof(Header));
    // The pixels follow the header, or start further on at DataOffset.
    size_t nData = std::max(sizeof(Header), static_cast<size_t>(std::max(Texture.mnDataOffset, 0)));
    // Zeros fill the gap: with the 108-byte header, an offset of 128 gives 20 of them. A smaller
    // or negative offset still puts the pixels at 108, while the header keeps the value it was
    // given.
    Bytes.resize(nData, 0);
    fAppendBytes(Bytes, Texture.mPixels.data(), Texture.mPixels.size());
    return Bytes;
}

void CZtxWriter::mfAdd(const SZtxTexture& Texture)
{
    mPack.mfAddStored(Texture.mName, fZtxEntryBytes(Texture, &mSharedPalette));
}

void CZtxWriter::mfAddRGBA(const std::string& Name, int nWidth, int nHeight, const TPackBytes& Texels)
{
    SZtxTexture Texture;
    Texture.mName = Name;
    Texture.mnWidth = nWidth;
    Texture.mnHeight = nHeight;
    Texture.mnPixelType = MIPTEX_RGBA;
    Texture.mPixels = Texels;
    mfAdd(Texture);
}

void CZtxWriter::mfAddRGB(const std::string& Name, int nWidth, int nHeight, const TPackBytes& Texels)
{
    SZtxTexture Texture;
    Texture.mName = Name;
    Texture.mnWidth = nWidth;
    Texture.mnHeight = nHeight;
    Texture.mnPixelType = MIPTEX_RGB;
    Texture.mPixels = Texels;
    mfAdd(Texture);
}

void CZtxWriter::mfAddIndexed(const std::string& Name, int nWidth, int nHeight, const TPackBytes& Palette,
                              const TPackBytes& Indices, bool bInline)
{
    SZtxTexture Texture;
    Texture.mName = Name;
    Texture.mnWidth = nWidth;
    Texture.mnHeight = nHeight;
    Texture.mnPixelType = MIPTEX_Indexed;
    if (bInline)
    {
        Texture.mnFlags = MIPTEXF_InlinePalette;
        Texture.mPixels = Palette;
    }
    else if (mSharedPalette.empty())
    {
        // Kept before mfAdd runs below, so this entry's average can already look up its colours.
        // Later calls without bInline find it set and add no second palette entry.
        mSharedPalette = Palette;
        mPack.mfAddStored("Palette", Palette);
    }
    Texture.mPixels.insert(Texture.mPixels.end(), Indices.begin(), Indices.end());
    mfAdd(Texture);
}

void CZtxWriter::mfAddRaw(const std::string& Name, const TPackBytes& Bytes) { mPack.mfAddStored(Name, Bytes); }

TPackBytes fZtxGreyRampPack(const std::string& Name, int nSide)
{
    TPackBytes Palette(1024), Indices(size_t(nSide) * size_t(nSide));
    for (int i = 0; i < 256; ++i)
    {
        Palette[4 * i] = Palette[4 * i + 1] = Palette[4 * i + 2] = static_cast<uint8_t>(i);
        Palette[4 * i + 3] = 255;
    }
    // The cast wraps at 256, so a side of 32 runs through the ramp four times. A side of 16 shows
    // each index once, and its average is 32640 / 256, cut to 127.
    for (size_t k = 0; k < Indices.size(); ++k)
        Indices[k] = static_cast<uint8_t>(k);
    CZtxWriter Writer;
    Writer.mfAddIndexed(Name, nSide, nSide, Palette, Indices, true);
    return Writer.mfBuild();
}
