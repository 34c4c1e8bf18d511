// Writer of custom texture definitions (.ztx): resource packs whose entries
// are a 108-byte SMipTex header followed by the pixels, with an optional
// shared palette entry "Palette".
#pragma once

#include <cstdint>
#include <string>

#include "RenderDll/Common/Textures/MipTex.h"
#include "tools/packs/PackBytes.h"
#include "tools/packs/ZpckWriter.h"

// One texture entry. The pixels are as stored: RGBA or RGB texels red
// first, or (indexed) the inline palette when mnFlags has
// MIPTEXF_InlinePalette, then the indices.
struct SZtxTexture
{
    std::string mName;
    int32_t mnWidth = 0;
    int32_t mnHeight = 0;
    int32_t mnPixelType = MIPTEX_RGBA;
    uint32_t mnFlags = 0;
    int32_t mnDataOffset = static_cast<int32_t>(sizeof(SMipTex));
    TPackBytes mPixels;
};

// The entry bytes: header (Name cut to 31 characters, Average of the
// texels' first three colour bytes) then the pixels at mnDataOffset.
TPackBytes fZtxEntryBytes(const SZtxTexture& Texture, const TPackBytes* pSharedPalette = nullptr);

class CZtxWriter
{
public:
    void mfAddRGBA(const std::string& Name, int nWidth, int nHeight, const TPackBytes& Texels);
    void mfAddRGB(const std::string& Name, int nWidth, int nHeight, const TPackBytes& Texels);
    // With bInline the palette is stored in the entry, else it becomes the
    // pack's shared "Palette" entry.
    void mfAddIndexed(const std::string& Name, int nWidth, int nHeight, const TPackBytes& Palette,
                      const TPackBytes& Indices, bool bInline);
    void mfAdd(const SZtxTexture& Texture);
    // An entry stored as given (damaged fixtures).
    void mfAddRaw(const std::string& Name, const TPackBytes& Bytes);

    TPackBytes mfBuild() { return mPack.mfBuild(); }

private:
    CZpckWriter mPack;
    TPackBytes mSharedPalette;
};

// A pack of one indexed side x side entry with its palette inline: a grey
// ramp, texel k holding index k (mod 256) and palette entry i grey i, so that
// any change of a procedure's indices shows in the texels.
TPackBytes fZtxGreyRampPack(const std::string& Name, int nSide);
