#include "RenderDll/Miraxo_dll/GLTexZtx.h"

#include <algorithm>
#include <cstring>

#include "Core/HostTable.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/MipTex.h"
#include "RenderDll/Miraxo_dll/GLTex.h"

namespace
{
// Sides above this are no texture sizes (and would overflow the byte counts).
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

EGLZtxRead GL_ReadZtxEntry(CResFile& Pack, const char* szEntry, SGLZtxEntry& Entry)
{
    std::memset(&Entry, 0, sizeof(Entry));
    if (Pack.mfFileGetNum(szEntry) < 0)
        return GLZTX_Missing;
    int nSize = Pack.mfFileRead(szEntry);
    const uint8_t* pData = static_cast<const uint8_t*>(Pack.mfFileGetBuf(szEntry));
    if (!pData || nSize < static_cast<int>(sizeof(SMipTex)))
        return GLZTX_Missing;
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
        return GLZTX_Ok;
    if (Entry.mnWidth <= 0 || Entry.mnHeight <= 0 || Entry.mnWidth > MAX_ZTX_SIDE || Entry.mnHeight > MAX_ZTX_SIDE)
        return GLZTX_Unusable;
    const int64_t nTexels = static_cast<int64_t>(Entry.mnWidth) * Entry.mnHeight;
    if (nTexels > MAX_ZTX_TEXELS)
        return GLZTX_Unusable;
    const bool bInline = Entry.mnPixelType == MIPTEX_Indexed && (Entry.mnFlags & MIPTEXF_InlinePalette);
    const int64_t nNeeded = nTexels * nTexelBytes + (bInline ? MIPTEX_PALETTE_SIZE : 0);
    const int64_t nOffset = Header.DataOffset;
    if (nOffset < 0 || nOffset + nNeeded > nSize)
        return GLZTX_Unusable;

    const uint8_t* pPixels = pData + nOffset;
    if (bInline)
    {
        Entry.mpPalette = pPixels;
        pPixels += MIPTEX_PALETTE_SIZE;
    }
    else if (Entry.mnPixelType == MIPTEX_Indexed)
    {
        // Only the first 1024 bytes of a longer entry are the palette.
        if (Pack.mfFileGetNum("Palette") < 0 || Pack.mfFileRead("Palette") < MIPTEX_PALETTE_SIZE)
            return GLZTX_Unusable;
        Entry.mpPalette = static_cast<const uint8_t*>(Pack.mfFileGetBuf("Palette"));
        if (!Entry.mpPalette)
            return GLZTX_Unusable;
    }
    Entry.mpPixels = pPixels;
    return GLZTX_Ok;
}

bool GL_ZtxTexels(const SGLZtxEntry& Entry, uint32_t nFlags, uint8_t* pTexels)
{
    const int n = Entry.mnWidth * Entry.mnHeight;
    const uint8_t* p = Entry.mpPixels;
    switch (Entry.mnPixelType)
    {
    case MIPTEX_RGBA: std::memcpy(pTexels, p, static_cast<size_t>(n) * 4); return true;
    case MIPTEX_RGB:
        for (int i = 0; i < n; ++i)
        {
            std::memcpy(pTexels + 4 * i, p + 3 * i, 3);
            pTexels[4 * i + 3] = 255;
        }
        return false;
    default:
    {
        uint8_t nAllAlpha = 255;
        for (int i = 0; i < n; ++i)
        {
            const uint8_t* e = Entry.mpPalette + 4 * p[i];
            uint8_t* t = pTexels + 4 * i;
            std::memcpy(t, e, 3);
            t[3] = (nFlags & GLTEXF_ALPHA) ? std::max({e[0], e[1], e[2]}) : e[3];
            nAllAlpha &= e[3];
        }
        return !(nFlags & GLTEXF_ALPHA) && nAllAlpha != 255;
    }
    }
}
