/*
 * Reads pack entries for the Direct3D loaders and rewrites their pixels from red-first to
 * blue-first order. An entry has to be read successfully before its texels are converted, because
 * the conversion uses its size, pixels and palette unchecked.
 */
#include "RenderDll/Corvane_dll/D3DTexturesZtx.h"

#include "RenderDll/Corvane_dll/D3DTexRecords.h"

bool D3D_ReadZtxEntry(CResFile& Pack, const char* szEntry, SZtxEntry& Entry)
{
    return ReadZtxEntry(Pack, szEntry, Entry) == ZTX_Ok;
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
            // Palette entries take four bytes with red first, so index 3 starts at byte 12. With
            // TEXF_ALPHA the stored alpha is ignored: red 200, green 40, blue 90 gives alpha 200.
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
