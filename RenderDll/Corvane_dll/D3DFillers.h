// Fillers: each writes one system-memory level of a texture into a locked
// surface of its pixel format. The 16-bit fillers keep the converted levels
// in the texture record, so a refill copies instead of converting.
#pragma once

#include <cstdint>

#include "RenderDll/Corvane_dll/D3DPixelFormats.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"

class CRender3DD3D;
struct STexResident;

// Filler classes of the best-filler tables.
constexpr int FILLER_COLOR = 0;
constexpr int FILLER_ALPHA = 1;
constexpr int FILLER_BUMP = 2;
constexpr int NUM_FILLER_CLASSES = 3;

// One locked surface level to fill.
struct SLockedMip
{
    uint8_t* mpDest;     // locked surface memory
    int mnPitch;         // bytes from one row to the next
    STexPicD3D* mpTex;
    int mnLevel;         // index in the texture's levels
    uint32_t mnFlags;    // the record's texture flags
    int mbDirty;         // the class's dirty bit when the bind began
    int mnWidth;         // size of the locked surface level
    int mnHeight;
};

struct STexFiller
{
    explicit STexFiller(SPixelFormat* pFormat) : mpFormat(pFormat) {}
    virtual void Begin(CRender3DD3D* pRenderer, STexResident* pResident, STexPicD3D* pTex, uint32_t nFlags);
    virtual void UploadMipmap(CRender3DD3D* pRenderer, STexResident* pResident, SLockedMip Mip) = 0;
    virtual ~STexFiller() = default;

    SPixelFormat* mpFormat;
};

struct STexFiller8888_8888 : STexFiller
{
    using STexFiller::STexFiller;
    void UploadMipmap(CRender3DD3D* pRenderer, STexResident* pResident, SLockedMip Mip) override;
};

struct STexFiller8888_1555 : STexFiller
{
    using STexFiller::STexFiller;
    void UploadMipmap(CRender3DD3D* pRenderer, STexResident* pResident, SLockedMip Mip) override;
};

// The 16-bit fillers that keep converted levels.
struct STexFillerCached : STexFiller
{
    using STexFiller::STexFiller;
    void UploadMipmap(CRender3DD3D* pRenderer, STexResident* pResident, SLockedMip Mip) override;

protected:
    virtual bool mfBump() const { return false; }
    virtual TMipArray& mfCache(STexPicD3D* pTex) const = 0;
    // Converts the source level into nWidth x nHeight 16-bit texels, each
    // row into pSurface as well when given (a surface of the level's size).
    virtual void mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const = 0;
};

struct STexFiller8888_4444 : STexFillerCached
{
    using STexFillerCached::STexFillerCached;

protected:
    TMipArray& mfCache(STexPicD3D* pTex) const override { return pTex->mCache4444; }
    void mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const override;
};

struct STexFiller8888_0555 : STexFillerCached
{
    using STexFillerCached::STexFillerCached;

protected:
    TMipArray& mfCache(STexPicD3D* pTex) const override { return pTex->mCache0555; }
    void mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const override;
};

struct STexFiller8888_0565 : STexFillerCached
{
    using STexFillerCached::STexFillerCached;

protected:
    TMipArray& mfCache(STexPicD3D* pTex) const override { return pTex->mCache0565; }
    void mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const override;
};

struct STexFiller8_U8V8 : STexFillerCached
{
    using STexFillerCached::STexFillerCached;

protected:
    bool mfBump() const override { return true; }
    TMipArray& mfCache(STexPicD3D* pTex) const override { return pTex->mCacheU8V8; }
    void mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const override;
};

struct STexFiller8_U5V5L6 : STexFillerCached
{
    using STexFillerCached::STexFillerCached;

protected:
    bool mfBump() const override { return true; }
    TMipArray& mfCache(STexPicD3D* pTex) const override { return pTex->mCacheU5V5L6; }
    void mfConvert(const SMipmap& Source, uint16_t* pOut, const SLockedMip* pSurface) const override;
};

// Surface texels of one RGBA texel (blue in bits 0-7 ... alpha in 24-31).
uint16_t fPack1555(uint32_t t);
uint16_t fPack4444(uint32_t t);
uint16_t fPack0555(uint32_t t);
uint16_t fPack0565(uint32_t t);
// Bump texels at (x, y) of a height level: du in the low byte, dv in the
// high byte; U5V5L6: du bits 0-4, dv bits 5-9, luminance bits 10-15.
uint16_t fBumpU8V8(const uint8_t* pHeights, int nWidth, int nHeight, int x, int y);
uint16_t fBumpU5V5L6(const uint8_t* pHeights, int nWidth, int nHeight, int x, int y);

// The filler of each format (null when absent) and the best filler of each
// class for 32-bit and for 16-bit rendering.
extern STexFiller* gTexFillers[NUM_PIXEL_FORMATS];
extern STexFiller* gBestFillers32[NUM_FILLER_CLASSES];
extern STexFiller* gBestFillers16[NUM_FILLER_CLASSES];

// A new filler of format nFormat (a PF_ index; the last bump format for any
// other), writing pFormat's texels.
STexFiller* fD3DNewFiller(int nFormat, SPixelFormat* pFormat);

void D3D_InitTexFillers(CRender3DD3D* pRenderer);
void D3D_FreeTexFillers();
