/*
 * Reads a pack entry and expands its RGBA, RGB or palette-indexed pixels to four bytes a texel.
 * GL_ZtxTexels needs an entry whose mpPixels is not null, so a GLZTX_Ok result alone is not enough
 * to call it.
 */
#include "RenderDll/Miraxo_dll/GLTexZtx.h"

#include <algorithm>
#include <cstring>

#include "RenderDll/Miraxo_dll/GLTex.h"

EGLZtxRead GL_ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry)
{
    switch (ReadZtxEntry(Pack, szEntry, Entry))
    {
    case ZTX_Missing: return GLZTX_Missing;
    case ZTX_Unusable: return GLZTX_Unusable;
    default: return GLZTX_Ok;
    }
}

bool GL_ZtxTexels(const SZtxEntry& Entry, uint32_t nFlags, uint8_t* pTexels)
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
            // The AND stays 255 only while every alpha is 255: one texel of 254 gives 255 & 254 =
            // 254 and a true result.
            nAllAlpha &= e[3];
        }
        return !(nFlags & GLTEXF_ALPHA) && nAllAlpha != 255;
    }
    }
}
