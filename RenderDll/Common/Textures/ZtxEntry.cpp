/*
 * Finds an entry in an open pack and yields its sizes, flags, average colour and pointers to its
 * texels and palette, without copying the texels. The checks build on each other: type, sides,
 * texel count, then byte range, so a pointer is set only once the bytes behind it are known to
 * exist. An indexed texture takes its palette from the front of its own data or from the pack's
 * shared entry.
 */
#include "RenderDll/Common/Textures/ZtxEntry.h"

#include <cstring>

#include "Core/HostTable.h"
#include "Core/ResFile.h"

namespace
{
// Sides above this are no texture sizes (and would overflow the byte counts).
constexpr int32_t MAX_ZTX_SIDE = 65536;
// Sides within their own limit can still fail this one: 4096 x 4096 is just allowed, 8192 x 4096
// is not.
constexpr int64_t MAX_ZTX_TEXELS = 1 << 24;

int fTexelBytes(int32_t nPixelType)
{
    switch (nPixelType)
    {
    case MIPTEX_Indexed: return 1;
    case MIPTEX_RGB: return 3;
    case MIPTEX_RGBA: return 4;
    default: return 0;
    }
}

// The shared palette of the pack, null when it is missing or too short.
const uint8_t* fSharedPalette(CResFile& Pack)
{
    if (Pack.mfFileGetNum("Palette") < 0 || Pack.mfFileRead("Palette") < MIPTEX_PALETTE_SIZE)
        return nullptr;
    return static_cast<const uint8_t*>(Pack.mfFileGetBuf("Palette"));
}
}  // namespace

EZtxRead ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry)
{
    std::memset(&Entry, 0, sizeof(Entry));
    if (Pack.mfFileGetNum(szEntry) < 0)
        return ZTX_Missing;
    const int nSize = Pack.mfFileRead(szEntry);
    const uint8_t* pData = static_cast<const uint8_t*>(Pack.mfFileGetBuf(szEntry));
    if (!pData || nSize < static_cast<int>(sizeof(SMipTex)))
        return ZTX_Missing;
    SMipTex Header;
    std::memcpy(&Header, pData, sizeof(Header));
    Entry.mnWidth = gHost.mpfLELong(Header.Width);
    Entry.mnHeight = gHost.mpfLELong(Header.Height);
    Entry.mnPixelType = Header.PixelType;
    Entry.mnFlags = Header.Flags;
    for (int c = 0; c < 3; ++c)
        Entry.mAvgColor[c] = gHost.mpfLEFloat(static_cast<float>(Header.Average[c]) * (1.0f / 255.0f));

    const int nTexelBytes = fTexelBytes(Entry.mnPixelType);
    if (!nTexelBytes)
        return ZTX_UnknownType;
    if (Entry.mnWidth <= 0 || Entry.mnHeight <= 0 || Entry.mnWidth > MAX_ZTX_SIDE || Entry.mnHeight > MAX_ZTX_SIDE)
        return ZTX_Unusable;
    // Widened before the multiplication, as 65536 x 65536 does not fit 32 bits.
    const int64_t nTexels = static_cast<int64_t>(Entry.mnWidth) * Entry.mnHeight;
    if (nTexels > MAX_ZTX_TEXELS)
        return ZTX_Unusable;
    const bool bInline = Entry.mnPixelType == MIPTEX_Indexed && (Entry.mnFlags & MIPTEXF_InlinePalette);
    // A 64 x 64 indexed texture with an inline palette needs 4096 + 1024 = 5120 bytes.
    const int64_t nNeeded = nTexels * nTexelBytes + (bInline ? MIPTEX_PALETTE_SIZE : 0);
    const int64_t nOffset = Header.DataOffset;
    if (nOffset < 0 || nOffset + nNeeded > nSize)
        return ZTX_Unusable;

    const uint8_t* pPixels = pData + nOffset;
    if (bInline)
    {
        Entry.mpPalette = pPixels;
        pPixels += MIPTEX_PALETTE_SIZE;
    }
    else if (Entry.mnPixelType == MIPTEX_Indexed)
    {
        // pPixels still points into the first entry, so the pack must keep that buffer while it
        // reads the palette.
        Entry.mpPalette = fSharedPalette(Pack);
        if (!Entry.mpPalette)
            return ZTX_Unusable;
    }
    Entry.mpPixels = pPixels;
    return ZTX_Ok;
}
