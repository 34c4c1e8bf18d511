/*
 * Builds a GIF in memory, block by block in file order: header, global table, extensions, image
 * descriptor, local table, raster and trailer. Pixel indices pass through three steps:
 * fGifLzwCodes turns them into codes with bit widths, fGifPackCodes joins those into bytes, and
 * fAppendSubBlocks cuts the bytes into length-prefixed blocks. CGifCodeWriter decides the widths
 * by counting codes since the last clear, so the encoder sends clear and end codes through it too.
 */
#include "tools/images/GifWriter.h"

#include <algorithm>
#include <unordered_map>

namespace
{
constexpr int GIFW_MAX_CODES = 4096;
constexpr int GIFW_MAX_CODE_SIZE = 12;

// Emits codes at the width the decoder reads them: the width of its next
// free code, which lags the encoder's table by one entry after each clear.
class CGifCodeWriter
{
public:
    CGifCodeWriter(int nMinCodeSize, std::vector<SGifCode>& Codes)
        : mnMinCodeSize(nMinCodeSize), mnFirstFree((1 << nMinCodeSize) + 2), mCodes(Codes)
    {
    }
    void mfEmit(int nCode)
    {
        ++mnSinceClear;
        // The first code after a clear adds no decoder entry, and the second adds one only once it
        // has been read, hence the 2. With a minimum size of 2 the first free code is 6: three
        // codes go out at 3 bits, and the fourth, at 6 + 2 = 8, needs 4.
        const int nDecoderNext = std::min(GIFW_MAX_CODES, mnFirstFree + std::max(0, mnSinceClear - 2));
        int nBits = mnMinCodeSize + 1;
        while (nBits < GIFW_MAX_CODE_SIZE && nDecoderNext >= (1 << nBits))
            ++nBits;
        mCodes.push_back({nCode, nBits});
    }
    // Call this after emitting a clear code, not before: the decoder still reads the clear itself
    // at the old width.
    void mfRestart() { mnSinceClear = 0; }

private:
    int mnMinCodeSize;
    int mnFirstFree;
    int mnSinceClear = 0;
    std::vector<SGifCode>& mCodes;
};

void fAppendSubBlocks(TImageBytes& Out, const TImageBytes& Data)
{
    // 300 bytes become blocks of 255 and 45 and then the zero terminator; empty data gives the
    // terminator alone.
    for (size_t i = 0; i < Data.size(); i += 255)
    {
        const size_t n = std::min<size_t>(255, Data.size() - i);
        Out.push_back(static_cast<uint8_t>(n));
        Out.insert(Out.end(), Data.begin() + i, Data.begin() + i + n);
    }
    Out.push_back(0);
}

void fAppendTable(TImageBytes& Out, const std::vector<uint8_t>& Table, int nBits)
{
    std::vector<uint8_t> Padded = Table;
    // The table must fill the size its flag bits declare, so it is padded with black or cut: 2
    // bits mean 4 colours, 12 bytes.
    Padded.resize(static_cast<size_t>(3) << nBits, 0);
    Out.insert(Out.end(), Padded.begin(), Padded.end());
}

std::vector<uint8_t> fInterlacedOrder(const SGifWriteSpec& Spec)
{
    // Start row and step of the four interlace passes. Eight rows come out as 0, 4, 2, 6, 1, 3, 5,
    // 7.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    std::vector<uint8_t> Out;
    for (int nPass = 0; nPass < 4; ++nPass)
        for (int y = kStart[nPass]; y < Spec.mnHeight; y += kStep[nPass])
            Out.insert(Out.end(), Spec.mIndices.begin() + static_cast<size_t>(y) * Spec.mnWidth,
                       Spec.mIndices.begin() + static_cast<size_t>(y + 1) * Spec.mnWidth);
    return Out;
}
}  // namespace

std::vector<SGifCode> fGifLzwCodes(const uint8_t* pIndices, size_t nCount, int nMinCodeSize,
                                   const SGifLzwOptions& Options)
{
    const int nClear = 1 << nMinCodeSize;
    const int nEnd = nClear + 1;
    std::vector<SGifCode> Codes;
    CGifCodeWriter Writer(nMinCodeSize, Codes);
    if (Options.mbLeadingClear)
    {
        Writer.mfEmit(nClear);
        Writer.mfRestart();
    }
    if (nCount > 0)
    {
        std::unordered_map<int, int> Table;
        int nNextEntry = nClear + 2;
        // nPrefix is the code of the longest string matched so far and not yet emitted. With a
        // minimum size of 2, indices 1, 1, 1 give clear 4, then 1, then 6 (the new entry for "1
        // 1"), then end 5.
        int nPrefix = pIndices[0];
        for (size_t i = 1; i < nCount; ++i)
        {
            // An index fits in a byte, so prefix times 256 plus index is a distinct key for each
            // pair.
            const int nKey = nPrefix * 256 + pIndices[i];
            const auto Found = Table.find(nKey);
            if (Found != Table.end())
            {
                nPrefix = Found->second;
                continue;
            }
            Writer.mfEmit(nPrefix);
            if (nNextEntry < GIFW_MAX_CODES)
                Table[nKey] = nNextEntry++;
            // Without this clear the full table stays frozen, and later codes keep using its
            // entries at 12 bits.
            if (nNextEntry == GIFW_MAX_CODES && Options.mbClearWhenFull)
            {
                Writer.mfEmit(nClear);
                Writer.mfRestart();
                Table.clear();
                nNextEntry = nClear + 2;
            }
            nPrefix = pIndices[i];
        }
        // The last match is still pending when the indices run out.
        Writer.mfEmit(nPrefix);
    }
    Writer.mfEmit(nEnd);
    return Codes;
}

TImageBytes fGifPackCodes(const std::vector<SGifCode>& Codes)
{
    TImageBytes Out;
    uint32_t nBuffer = 0;
    int nBuffered = 0;
    for (const SGifCode& Code : Codes)
    {
        // New bits go above those still waiting. The 3-bit codes 4, 1, 6, 5 pack into 0x8C, 0x0B.
        // At most 7 bits wait here, so a 12-bit code fits easily.
        nBuffer |= static_cast<uint32_t>(Code.mnCode & ((1 << Code.mnBits) - 1)) << nBuffered;
        nBuffered += Code.mnBits;
        while (nBuffered >= 8)
        {
            Out.push_back(static_cast<uint8_t>(nBuffer));
            nBuffer >>= 8;
            nBuffered -= 8;
        }
    }
    if (nBuffered > 0)
        Out.push_back(static_cast<uint8_t>(nBuffer));
    return Out;
}

TImageBytes fWriteGif(const SGifWriteSpec& Spec)
{
    TImageBytes Out;
    const char* szSignature = Spec.mbGif87 ? "GIF87a" : "GIF89a";
    Out.insert(Out.end(), szSignature, szSignature + 6);
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mnWidth));
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mnHeight));
    const bool bGlobal = !Spec.mGlobalTable.empty();
    // Bit 7 announces the global table, and the low three bits hold the colour bits less one: 8
    // bits with a table give 0xF7.
    Out.push_back(static_cast<uint8_t>((bGlobal ? 0xF0 : 0x70) | ((Spec.mnColorBits - 1) & 7)));
    Out.push_back(0);
    Out.push_back(static_cast<uint8_t>(Spec.mnAspect));
    if (bGlobal)
        fAppendTable(Out, Spec.mGlobalTable, Spec.mnColorBits);

    for (const std::string& Comment : Spec.mComments)
    {
        Out.push_back(0x21);
        Out.push_back(0xFE);
        fAppendSubBlocks(Out, TImageBytes(Comment.begin(), Comment.end()));
    }
    if (Spec.mbApplicationExtension)
    {
        const char szApplication[] = "NETSCAPE2.0";
        Out.insert(Out.end(), {0x21, 0xFF, 11});
        Out.insert(Out.end(), szApplication, szApplication + 11);
        // A 3-byte sub-block with id 1 and loop count 0, which means repeat forever, then the
        // terminator.
        Out.insert(Out.end(), {3, 1, 0, 0, 0});
    }
    if (Spec.mbPlainTextExtension)
    {
        Out.insert(Out.end(), {0x21, 0x01, 12});
        Out.insert(Out.end(), 12, 0);
        fAppendSubBlocks(Out, TImageBytes{'t', 'e', 'x', 't'});
    }
    if (Spec.mnTransparent >= 0)
        Out.insert(Out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(Spec.mnTransparent), 0});

    Out.push_back(0x2C);
    fAppendLE16(Out, 0);
    fAppendLE16(Out, 0);
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mnWidth));
    fAppendLE16(Out, static_cast<uint16_t>(Spec.mnHeight));
    const bool bLocal = !Spec.mLocalTable.empty();
    Out.push_back(static_cast<uint8_t>((bLocal ? 0x80 | ((Spec.mnLocalBits - 1) & 7) : 0) |
                                       (Spec.mbInterlaced ? 0x40 : 0)));
    if (bLocal)
        fAppendTable(Out, Spec.mLocalTable, Spec.mnLocalBits);

    const int nTableBits = bLocal ? Spec.mnLocalBits : Spec.mnColorBits;
    // GIF allows no minimum code size below 2, so even two-colour images use 2.
    const int nMinCodeSize = Spec.mnMinCodeSize > 0 ? Spec.mnMinCodeSize : std::max(2, nTableBits);
    Out.push_back(static_cast<uint8_t>(nMinCodeSize));
    // The override replaces only the packed codes; the code size byte before it and the sub-block
    // framing stay.
    if (!Spec.mRasterOverride.empty())
    {
        fAppendSubBlocks(Out, Spec.mRasterOverride);
    }
    else
    {
        const std::vector<uint8_t> Indices = Spec.mbInterlaced ? fInterlacedOrder(Spec) : Spec.mIndices;
        fAppendSubBlocks(Out, fGifPackCodes(fGifLzwCodes(Indices.data(), Indices.size(), nMinCodeSize, Spec.mLzw)));
    }
    Out.push_back(0x3B);
    return Out;
}
