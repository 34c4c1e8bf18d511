// Custom texture definitions: a .ztx pack, every entry read as a texture
// header with its texels (and palette) checked against the entry.
#include "Core/ResFile.h"
#include "RenderDll/Common/Textures/ZtxEntry.h"
#include "fuzz/FuzzHost.h"

namespace
{
// The default case covers MIPTEX_Indexed, whose texels are one-byte palette indices, and every
// other type value; an RGBA entry of 16 by 8 texels gives 128 * 4 = 512 bytes to check.
size_t fTexelBytes(int nPixelType)
{
    switch (nPixelType)
    {
    case MIPTEX_RGB:
        return 3;
    case MIPTEX_RGBA:
        return 4;
    default:
        return 1;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CFuzzScope Scope;
    const THostString Path = fFuzzWriteFile("textures/fuzz.ztx", pData, nSize);
    CResFile Pack(Path.c_str());
    if (!Pack.Open(RES_MODE_READ))
        return 0;
    const SResCacheItem& Item = gResCache[Pack.mfSlot()];
    // The names are copied out before the first read, so the loop below doesn't walk the directory
    // through Item while ReadZtxEntry works on the pack.
    THostVector<THostString> Names;
    for (int i = 0; i < Item.mnEntries; ++i)
        Names.push_back(Item.mpDir[i].mszName);
    for (const THostString& Name : Names)
    {
        SZtxEntry Entry;
        if (ReadZtxEntry(Pack, Name.c_str(), Entry) != ZTX_Ok)
            continue;
        // Casting the width first makes the product a size_t, so large sides are not multiplied as
        // int.
        const size_t nTexels = static_cast<size_t>(Entry.mnWidth) * Entry.mnHeight;
        fFuzzTouch(Entry.mpPixels, nTexels * fTexelBytes(Entry.mnPixelType));
        if (Entry.mnPixelType == MIPTEX_Indexed)
            fFuzzTouch(Entry.mpPalette, MIPTEX_PALETTE_SIZE);
    }
    Pack.Close();
    return 0;
}
