/*
 * Writes a TGA file: header, id, colour map, then pixels. fEncodeTgaValue turns each map entry and
 * pixel into its file bytes, and fFileRowOrder decides which image row comes next. The encoded
 * pixels are first gathered in one list, which is written either as it stands or through
 * fAppendRunLength. There is no footer.
 */
#include "tools/images/TgaWriter.h"

namespace
{
bool fIsColorMapped(int nImageType) { return nImageType == 1 || nImageType == 9; }

// One pixel or colour-map entry in its file form.
TImageBytes fEncodeTgaValue(uint32_t nValue, int nBits, bool bIndex)
{
    const uint8_t r = static_cast<uint8_t>(nValue >> 16);
    const uint8_t g = static_cast<uint8_t>(nValue >> 8);
    const uint8_t b = static_cast<uint8_t>(nValue);
    const uint8_t a = static_cast<uint8_t>(nValue >> 24);
    switch (nBits)
    {
    case 8:
        // A grey pixel or 8-bit map entry takes the red byte, an index its low byte.
        return {bIndex ? static_cast<uint8_t>(nValue) : r};
    case 15:
    case 16:
    {
        if (bIndex)
            return {static_cast<uint8_t>(nValue), static_cast<uint8_t>(nValue >> 8)};
        // Five bits per channel, with the top bit left 0 even at 16 bits. 0x001F0A03 gives 0x7D43,
        // stored as 43 7D.
        const uint16_t n = static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31));
        return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    }
    case 24:
        return {b, g, r};
    case 32:
        return {b, g, r, a};
    default:
        // Other sizes yield no bytes, though the header still states the size asked for.
        return {};
    }
}

// File row order of the descriptor's interleave: the image row of each file row.
std::vector<int> fFileRowOrder(int nHeight, bool bTopFirst, int nInterleave)
{
    // The step is the number of interleave groups. Five rows two-way come out as 0, 2, 4, 1, 3
    // from the top, or 4, 2, 0, 3, 1 from the bottom.
    const int nStep = nInterleave == 2 ? 4 : nInterleave == 1 ? 2 : 1;
    std::vector<int> Rows;
    for (int nBase = 0; nBase < nStep; ++nBase)
        for (int nCounter = nBase; nCounter < nHeight; nCounter += nStep)
            Rows.push_back(bTopFirst ? nCounter : nHeight - 1 - nCounter);
    return Rows;
}

void fAppendRunLength(TImageBytes& Out, const std::vector<TImageBytes>& Pixels)
{
    size_t i = 0;
    while (i < Pixels.size())
    {
        size_t nRun = 1;
        // A packet header keeps the count less one in seven bits, hence 128 at most.
        while (i + nRun < Pixels.size() && nRun < 128 && Pixels[i + nRun] == Pixels[i])
            ++nRun;
        if (nRun >= 2)
        {
            Out.push_back(static_cast<uint8_t>(0x80 | (nRun - 1)));
            Out.insert(Out.end(), Pixels[i].begin(), Pixels[i].end());
            i += nRun;
            continue;
        }
        size_t nRaw = 1;
        // A raw packet stops before the next equal pair, leaving it for a run packet. A A A B C C
        // becomes 82 A, 00 B, 81 C.
        while (i + nRaw < Pixels.size() && nRaw < 128 &&
               !(i + nRaw + 1 < Pixels.size() && Pixels[i + nRaw] == Pixels[i + nRaw + 1]))
            ++nRaw;
        Out.push_back(static_cast<uint8_t>(nRaw - 1));
        for (size_t k = 0; k < nRaw; ++k)
            Out.insert(Out.end(), Pixels[i + k].begin(), Pixels[i + k].end());
        i += nRaw;
    }
}
}  // namespace

TImageBytes fWriteTga(const STgaWriteSpec& Spec)
{
    const bool bColorMapped = fIsColorMapped(Spec.mnImageType);
    // An explicit type overrides the automatic one, so the header can disagree with the map that
    // follows.
    const int nColorMapType = Spec.mnColorMapType >= 0 ? Spec.mnColorMapType : Spec.mColorMap.empty() ? 0 : 1;
    TImageBytes Out;
    Out.push_back(static_cast<uint8_t>(Spec.mId.size()));
    Out.push_back(static_cast<uint8_t>(nColorMapType));
    Out.push_back(static_cast<uint8_t>(Spec.mnImageType));
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mnColorMapFirst));
    // The length counts entries, not bytes.
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mColorMap.size()));
    Out.push_back(static_cast<uint8_t>(Spec.mnColorMapBits));
    fAppendLE16(Out, 0);
    fAppendLE16(Out, 0);
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mnWidth));
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mnHeight));
    Out.push_back(static_cast<uint8_t>(Spec.mnPixelBits));
    // Bit 5 marks rows from the top, bits 6 and 7 the interleave, and the low bits 8 alpha bits at
    // 32 bits per pixel. Top first, two-way, 32 bits gives 0x68.
    Out.push_back(static_cast<uint8_t>((Spec.mbTopFirst ? 0x20 : 0) | (Spec.mnInterleave & 3) << 6 |
                                       (Spec.mnPixelBits == 32 ? 8 : 0)));
    Out.insert(Out.end(), Spec.mId.begin(), Spec.mId.end());
    for (uint32_t nEntry : Spec.mColorMap)
    {
        const TImageBytes Entry = fEncodeTgaValue(nEntry, Spec.mnColorMapBits, false);
        Out.insert(Out.end(), Entry.begin(), Entry.end());
    }

    std::vector<TImageBytes> Pixels;
    // nRow is an image row counted from the top, so mPixels keeps one layout for every file order;
    // at() throws if pixels are missing.
    for (int nRow : fFileRowOrder(Spec.mnHeight, Spec.mbTopFirst, Spec.mnInterleave))
        for (int x = 0; x < Spec.mnWidth; ++x)
            Pixels.push_back(fEncodeTgaValue(Spec.mPixels.at(static_cast<size_t>(nRow) * Spec.mnWidth + x),
                                             Spec.mnPixelBits, bColorMapped));
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
    if (Spec.mnImageType >= 9)
    {
        fAppendRunLength(Out, Pixels);
    }
    else
    {
        for (const TImageBytes& Pixel : Pixels)
            Out.insert(Out.end(), Pixel.begin(), Pixel.end());
    }
    return Out;
}
