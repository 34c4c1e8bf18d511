#include <cstring>

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/D3DTexturesZtx.h"

namespace
{
// Sides above this are not texture sizes (and would overflow the byte counts).
constexpr int32_t MAX_ZTX_SIDE = 65536;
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
}  // namespace

bool D3D_ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry)
{
    std::memset(&Entry, 0, sizeof(Entry));
    if (Pack.mfFileGetNum(szEntry) < 0)
        return false;
    int nSize = Pack.mfFileRead(szEntry);
    const uint8_t* pData = static_cast<const uint8_t*>(Pack.mfFileGetBuf(szEntry));
    if (!pData || nSize < static_cast<int>(sizeof(SMipTex)))
        return false;
    SMipTex Header;
    std::memcpy(&Header, pData, sizeof(Header));

    Entry.mnWidth = gHost.mpfLELong(Header.Width);
    Entry.mnHeight = gHost.mpfLELong(Header.Height);
    Entry.mnPixelType = Header.PixelType;
    Entry.mnFlags = Header.Flags;
    for (int c = 0; c < 3; ++c)
        Entry.mAvgColor[c] = gHost.mpfLEFloat(static_cast<float>(Header.Average[c]) * (1.0f / 255.0f));

    int nTexelBytes = fTexelBytes(Entry.mnPixelType);
    if (!nTexelBytes || Entry.mnWidth <= 0 || Entry.mnHeight <= 0 || Entry.mnWidth > MAX_ZTX_SIDE ||
        Entry.mnHeight > MAX_ZTX_SIDE)
        return false;
    int64_t nTexels = static_cast<int64_t>(Entry.mnWidth) * Entry.mnHeight;
    if (nTexels > MAX_ZTX_TEXELS)
        return false;
    bool bInlinePalette = Entry.mnPixelType == MIPTEX_Indexed && (Entry.mnFlags & MIPTEXF_InlinePalette);
    int64_t nNeeded = nTexels * nTexelBytes + (bInlinePalette ? MIPTEX_PALETTE_SIZE : 0);
    int64_t nOffset = Header.DataOffset;
    if (nOffset < 0 || nOffset + nNeeded > nSize)
        return false;

    const uint8_t* pPixels = pData + nOffset;
    if (Entry.mnPixelType == MIPTEX_Indexed)
    {
        if (bInlinePalette)
        {
            Entry.mpPalette = pPixels;
            pPixels += MIPTEX_PALETTE_SIZE;
        }
        else
        {
            if (Pack.mfFileGetNum("Palette") < 0 || Pack.mfFileRead("Palette") < MIPTEX_PALETTE_SIZE)
                return false;
            Entry.mpPalette = static_cast<const uint8_t*>(Pack.mfFileGetBuf("Palette"));
            if (!Entry.mpPalette)
                return false;
        }
    }
    Entry.mpPixels = pPixels;
    return true;
}

bool D3D_ZtxTexels(const SZtxEntry& Entry, uint32_t nFlags, uint8_t* pTexels)
{
    int n = Entry.mnWidth * Entry.mnHeight;
    const uint8_t* p = Entry.mpPixels;
    bool bAlpha = false;
    for (int i = 0; i < n; ++i)
    {
        uint8_t* t = pTexels + 4 * i;
        switch (Entry.mnPixelType)
        {
        case MIPTEX_RGBA:
            t[0] = p[4 * i + 2], t[1] = p[4 * i + 1], t[2] = p[4 * i], t[3] = p[4 * i + 3];
            bAlpha = true;
            break;
        case MIPTEX_RGB:
            t[0] = p[3 * i + 2], t[1] = p[3 * i + 1], t[2] = p[3 * i], t[3] = 255;
            break;
        default:
        {
            const uint8_t* e = Entry.mpPalette + 4 * p[i];
            t[0] = e[2], t[1] = e[1], t[2] = e[0];
            if (nFlags & TEXF_ALPHA)
            {
                uint8_t nMax = e[0] > e[1] ? e[0] : e[1];
                t[3] = nMax > e[2] ? nMax : e[2];
            }
            else
            {
                t[3] = e[3];
                bAlpha = bAlpha || e[3] != 255;
            }
        }
        }
    }
    return bAlpha;
}
