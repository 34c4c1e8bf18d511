// The Direct3D driver's texture record: the common leading fields, then the
// driver's own, in this order, closed by the system-memory mip levels and
// the levels already converted for 16-bit surfaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Render/RenderDecls.h"
#include "Shared/TArray.h"
#include "Shared/TCommon.h"

struct SMipmapBase
{
    virtual ~SMipmapBase() = default;
    int32_t mnUSize;  // powers of two
    int32_t mnVSize;
    uint8_t mnUBits;  // their base-2 logarithms
    uint8_t mnVBits;
};

// One level. mData holds mnWidth x mnHeight texels: the level's own size,
// which is below mnUSize x mnVSize when the texture's sides are not powers
// of two. Deleting the level frees its bytes.
struct SMipmap : SMipmapBase
{
    SMipmap(int nWidth, int nHeight, int nTexelBytes);
    ~SMipmap() override;
    SMipmap(const SMipmap&) = delete;
    SMipmap& operator=(const SMipmap&) = delete;

    int mfTexelBytes() const { return mnTexelBytes; }
    // Whether the allocation of the bytes succeeded.
    bool mfHasData() const { return mData.mnUse == mnWidth * mnHeight * mnTexelBytes; }

    TArray<uint8_t> mData;
    int32_t mnWidth;
    int32_t mnHeight;
    int32_t mnTexelBytes;
};

// Levels owned by a record, level 0 first.
typedef TUArray<SMipmap*> TMipArray;

struct STexPicD3D : STexPic
{
    char msFullName[64];     // the name asked for: the key of every look-up
    int32_t mnWidth;         // level 0 after rounding and resampling
    int32_t mnHeight;
    int32_t mnSrcWidth;      // as stored or decoded
    int32_t mnSrcHeight;
    float mAvgColor[3];      // 0..1
    int32_t mnPixelType;     // 0 indexed, 2 RGB, 3 RGBA
    int32_t mnBind;
    int32_t mnLightmap;
    STexPic* mpNextFrame;    // next frame of a texture sequence
    uint8_t* mpPalette;      // 256 entries of 4 bytes (procedural textures)
    uint8_t* mpIndices;      // width x height (procedural textures)
    uint8_t* mpAlphaMap;     // width x height at the stored size
    int32_t mnResidentId[4];
    uint32_t mnDirty;        // one bit per filler class
    int32_t mnFormat;
    TMipArray mMips;         // RGBA levels, 4 bytes a texel
    TMipArray mMips8;        // 8-bit levels of a bump height map
    TMipArray mCache0565;    // levels converted by the 16-bit fillers
    TMipArray mCache0555;
    TMipArray mCache4444;
    TMipArray mCacheU8V8;
    TMipArray mCacheU5V5L6;
    SAnimQuadChain mAnimChain;  // anim-blend quads of the current batch
    int32_t mbAliasOfFirst;     // a copy of texture 0 that shows its levels
};
// The level arrays make the record non-standard-layout; g++ still places
// it as a C struct that begins with the common fields.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(STexPicD3D, msFullName) == 76);
static_assert(offsetof(STexPicD3D, mnSrcWidth) == 148);
static_assert(offsetof(STexPicD3D, mpNextFrame) == 180);
static_assert(offsetof(STexPicD3D, mnFormat) == 216);
static_assert(offsetof(STexPicD3D, mMips) == 220);
#pragma GCC diagnostic pop

inline STexPicD3D* fD3DTex(STexPic* pTex) { return static_cast<STexPicD3D*>(pTex); }
inline const STexPicD3D* fD3DTex(const STexPic* pTex) { return static_cast<const STexPicD3D*>(pTex); }
