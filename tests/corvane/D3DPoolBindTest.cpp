// Fillers and pools over an opened stand-in device: every filler writes
// its format at the surface's pitch, binds make textures resident on
// demand, repeat binds make no device call, full pools evict, and a flush
// makes every bind refill.
#include <algorithm>
#include <cstring>
#include <memory>

#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "RenderDll/Corvane_dll/D3DPools.h"
#include "tests/corvane/CorvaneDeviceFixture.h"
#include "tests/corvane/D3DTexTestFixture.h"
#include "tests/support/FailNthAllocation.h"

namespace
{
DDPIXELFORMAT fBumpFormat(DWORD nDu, DWORD nDv, DWORD nLum)
{
    DDPIXELFORMAT Format;
    std::memset(&Format, 0, sizeof(Format));
    Format.dwSize = sizeof(Format);
    Format.dwFlags = DDPF_BUMPDUDV;
    Format.dwBumpBitCount = 16;
    Format.dwBumpDuBitMask = nDu;
    Format.dwBumpDvBitMask = nDv;
    Format.dwBumpLuminanceBitMask = nLum;
    return Format;
}

struct SFormatRow
{
    int mnIndex;
    const char* mszName;
    DDPIXELFORMAT mFormat;
    int mnBits;
};

std::vector<SFormatRow> fFormatRows()
{
    return {
        {PF_8888, "8888", fStandinRGBFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 32},
        {PF_1555, "1555", fStandinRGBFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000), 16},
        {PF_4444, "4444", fStandinRGBFormat(16, 0xF00, 0xF0, 0xF, 0xF000), 16},
        {PF_0555, "0555", fStandinRGBFormat(16, 0x7C00, 0x3E0, 0x1F, 0), 16},
        {PF_0565, "0565", fStandinRGBFormat(16, 0xF800, 0x7E0, 0x1F, 0), 16},
        {PF_BumpU8V8, "BumpU8V8", fBumpFormat(0xFF, 0xFF00, 0), 16},
        {PF_BumpU5V5L6, "BumpU5V5L6", fBumpFormat(0x1F, 0x3E0, 0xFC00), 16},
    };
}

class CD3DPoolBindTest : public CCorvaneDeviceTest
{
protected:
    void SetUp() override
    {
        CCorvaneDeviceTest::SetUp();
        for (const SFormatRow& Row : fFormatRows())
            fStandinMachine().mAdapters[0].mTextureFormats.push_back(Row.mFormat);
        fStandinMachine().mnPitchPadding = 12;
        ASSERT_EQ(mfOpen("Corvane"), 1);
    }

    void TearDown() override
    {
        if (mpRenderer)
            mpRenderer->mfUnSetRes();
        mTable.mfClear();
        CCorvaneDeviceTest::TearDown();
    }

    // The formats given present, their fillers made, square pools of 4 to
    // 256 on stages 0 and 1 with the spare limit given.
    void mfUseFormats(std::initializer_list<int> Indices, int nSpareLimit = 16, int nMaxSide = 256)
    {
        // Whatever the set-up pooled goes first.
        mpRenderer->mfReleasePools();
        for (SPixelFormat& Format : mpRenderer->mPixelFormats)
            Format.Bits = 0;
        std::vector<SFormatRow> Rows = fFormatRows();
        for (int nIndex : Indices)
        {
            SPixelFormat& Format = mpRenderer->mPixelFormats[nIndex];
            Format.PixelFormat = Rows[nIndex].mFormat;
            Format.Name = Rows[nIndex].mszName;
            Format.Bits = Rows[nIndex].mnBits;
            Format.MaxUSize = Format.MaxVSize = nMaxSide;
            for (int nStage = 0; nStage < 2; ++nStage)
                for (int nSide = 4; nSide <= nMaxSide; nSide *= 2)
                {
                    STexPool* pPool = mpRenderer->mfCreatePool(&Format, nSide, nSide, nStage);
                    ASSERT_NE(pPool, nullptr);
                    pPool->SpareLimit = nSpareLimit;
                }
        }
        D3D_InitTexFillers(mpRenderer);
    }

    STexPicD3D* mfTexture(int nWidth, int nHeight, bool bChain, uint32_t nFlags = 0, int nFormat = 0)
    {
        STexPicD3D* pTex = mTable.mfAdd(nWidth, nHeight, nFlags);
        int nBytes = nFormat == D3DFMT_CODE_BUMP ? 1 : 4;
        std::vector<uint8_t> Pixels = fTexPattern(nWidth * nHeight, nBytes, pTex->mnSlot * 16 + 3);
        if (bChain)
            D3D_BuildMips(pTex, Pixels.data(), nFormat, 0);
        else
            D3D_BuildSingleMip(pTex, Pixels.data(), nFormat, 0);
        return pTex;
    }

    // An 8 x 8 video texture of a pool of Row's format, set as pixel format
    // nIndex; null when the pool or the texture is refused.
    STexResident* mfResidentOf(const SFormatRow& Row, int nIndex)
    {
        SPixelFormat& Format = mpRenderer->mPixelFormats[nIndex];
        Format.PixelFormat = Row.mFormat;
        Format.Bits = Row.mnBits;
        STexPool* pPool = mpRenderer->mfCreatePool(&Format, 8, 8, 0);
        return pPool ? mpRenderer->mfCreateVideoTexture(pPool, 0, 0) : nullptr;
    }

    IDirectDrawSurface7* mfBound(int nStage) const { return fStandinLog().mpTextures[nStage]; }

    int mfDeviceCalls() const
    {
        return fStandinLog().mfCount(SEV_TEXTURE) + fStandinLog().mfCount(SEV_STAGESTATE);
    }

    // The surface's texels, row by row without the padding.
    static std::vector<uint8_t> fSurfaceTexels(IDirectDrawSurface7* pSurface, int nTexelBytes)
    {
        DDSURFACEDESC2 Desc;
        EXPECT_TRUE(fStandinSurfaceDesc(pSurface, &Desc));
        std::vector<uint8_t> Texels;
        const uint8_t* p = static_cast<const uint8_t*>(Desc.lpSurface);
        for (DWORD y = 0; y < Desc.dwHeight; ++y)
            Texels.insert(Texels.end(), p + y * Desc.lPitch, p + y * Desc.lPitch + Desc.dwWidth * nTexelBytes);
        return Texels;
    }

    CTexTable mTable;
};

uint32_t fTexel(const uint8_t* p)
{
    uint32_t t;
    std::memcpy(&t, p, 4);
    return t;
}

// What a filler class writes for level 0 of the texture.
std::vector<uint8_t> fExpected(int nIndex, const STexPicD3D* pTex)
{
    const SMipmap* pLevel = nIndex >= PF_BumpU8V8 ? *pTex->mMips8(0) : *pTex->mMips(0);
    const uint8_t* p = pLevel->mData.mpData;
    int w = pLevel->mnWidth, h = pLevel->mnHeight;
    std::vector<uint8_t> Out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint32_t t = nIndex >= PF_BumpU8V8 ? 0 : fTexel(p + 4 * (y * w + x));
            uint16_t n = 0;
            switch (nIndex)
            {
            case PF_8888:
                Out.insert(Out.end(), p + 4 * (y * w + x), p + 4 * (y * w + x) + 4);
                continue;
            case PF_1555: n = fPack1555(t); break;
            case PF_4444: n = fPack4444(t); break;
            case PF_0555: n = fPack0555(t); break;
            case PF_0565: n = fPack0565(t); break;
            case PF_BumpU8V8: n = fBumpU8V8(p, w, h, x, y); break;
            default: n = fBumpU5V5L6(p, w, h, x, y); break;
            }
            Out.push_back(static_cast<uint8_t>(n));
            Out.push_back(static_cast<uint8_t>(n >> 8));
        }
    return Out;
}

TEST_F(CD3DPoolBindTest, EveryFillerWritesItsFormatAtTheSurfacePitch)
{
    mpRenderer->mfReleasePools();
    std::vector<SFormatRow> Rows = fFormatRows();
    for (const SFormatRow& Row : Rows)
    {
        SCOPED_TRACE(Row.mszName);
        STexResident* pResident = mfResidentOf(Row, Row.mnIndex);
        ASSERT_NE(pResident, nullptr);
        SPixelFormat& Format = mpRenderer->mPixelFormats[Row.mnIndex];
        bool bBump = Row.mnIndex >= PF_BumpU8V8;
        STexPicD3D* pTex = mfTexture(8, 8, false, 0, bBump ? D3DFMT_CODE_BUMP : 0);

        IDirectDrawSurface7* pSurface = *pResident->Surfaces7(0);
        DDSURFACEDESC2 Desc;
        std::memset(&Desc, 0, sizeof(Desc));
        Desc.dwSize = sizeof(Desc);
        ASSERT_EQ(pSurface->Lock(nullptr, &Desc, DDLOCK_WAIT, nullptr), DD_OK);
        int nTexelBytes = Row.mnBits / 8;
        ASSERT_GT(Desc.lPitch, static_cast<LONG>(8 * nTexelBytes));
        std::memset(Desc.lpSurface, 0xEE, Desc.lPitch * Desc.dwHeight);
        STexFiller* pFiller = nullptr;
        switch (Row.mnIndex)
        {
        case PF_8888: pFiller = new STexFiller8888_8888(&Format); break;
        case PF_1555: pFiller = new STexFiller8888_1555(&Format); break;
        case PF_4444: pFiller = new STexFiller8888_4444(&Format); break;
        case PF_0555: pFiller = new STexFiller8888_0555(&Format); break;
        case PF_0565: pFiller = new STexFiller8888_0565(&Format); break;
        case PF_BumpU8V8: pFiller = new STexFiller8_U8V8(&Format); break;
        default: pFiller = new STexFiller8_U5V5L6(&Format); break;
        }
        SLockedMip Mip{static_cast<uint8_t*>(Desc.lpSurface), static_cast<int>(Desc.lPitch), pTex, 0, 0, 1, 8, 8};
        pFiller->UploadMipmap(mpRenderer, pResident, Mip);
        // Padding bytes at the end of each row stay as they were.
        const uint8_t* pRowEnd = static_cast<const uint8_t*>(Desc.lpSurface) + 8 * nTexelBytes;
        EXPECT_EQ(pRowEnd[0], 0xEE);
        pSurface->Unlock(nullptr);
        EXPECT_EQ(fSurfaceTexels(pSurface, nTexelBytes), fExpected(Row.mnIndex, pTex));

        // A clean refill copies the kept conversion.
        if (Row.mnIndex != PF_8888 && Row.mnIndex != PF_1555)
        {
            TMipArray* pCaches[] = {nullptr, nullptr, &pTex->mCache4444, &pTex->mCache0555, &pTex->mCache0565,
                                    &pTex->mCacheU8V8, &pTex->mCacheU5V5L6};
            ASSERT_EQ(pCaches[Row.mnIndex]->Num(), 1);
            pSurface->Lock(nullptr, &Desc, DDLOCK_WAIT, nullptr);
            std::memset(Desc.lpSurface, 0, Desc.lPitch * Desc.dwHeight);
            Mip.mbDirty = 0;
            pFiller->UploadMipmap(mpRenderer, pResident, Mip);
            pSurface->Unlock(nullptr);
            EXPECT_EQ(fSurfaceTexels(pSurface, nTexelBytes), fExpected(Row.mnIndex, pTex));
        }
        delete pFiller;
    }
}

// The filler each class of texture takes from the formats the device has:
// 8888 for colour and alpha when present; else 4444 for alpha (then 1555,
// 0565, 0555, with a log line), 0565 for colour (then 0555). Bump maps take
// U8V8 before U5V5L6, whatever else there is.
TEST_F(CD3DPoolBindTest, EachClassTakesTheBestFillerOfTheFormatsPresent)
{
    struct SCase
    {
        const char* mszName;
        std::vector<int> mFormats;
        int mnColor, mnAlpha, mnBump;
        bool mbAlphaMissing;
    };
    const SCase Cases[] = {
        {"all", {PF_8888, PF_4444, PF_0565, PF_BumpU8V8, PF_BumpU5V5L6}, PF_8888, PF_8888, PF_BumpU8V8, false},
        {"16-bit", {PF_1555, PF_4444, PF_0555, PF_0565, PF_BumpU8V8, PF_BumpU5V5L6}, PF_0565, PF_4444,
         PF_BumpU8V8, false},
        {"no 4444", {PF_1555, PF_0555, PF_BumpU5V5L6}, PF_0555, PF_1555, PF_BumpU5V5L6, true},
        {"only 0565", {PF_0565}, PF_0565, PF_0565, -1, true},
        {"only 0555", {PF_0555}, PF_0555, PF_0555, -1, true},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszName);
        mfConsole().mfClear();
        for (SPixelFormat& Format : mpRenderer->mPixelFormats)
            Format.Bits = 0;
        for (int nIndex : Case.mFormats)
            mpRenderer->mPixelFormats[nIndex].Bits = nIndex == PF_8888 ? 32 : 16;
        D3D_InitTexFillers(mpRenderer);
        auto fFiller = [](int nIndex) { return nIndex < 0 ? nullptr : gTexFillers[nIndex]; };
        for (STexFiller** pBest : {gBestFillers32, gBestFillers16})
        {
            EXPECT_EQ(pBest[FILLER_COLOR], fFiller(Case.mnColor));
            EXPECT_EQ(pBest[FILLER_ALPHA], fFiller(Case.mnAlpha));
            EXPECT_EQ(pBest[FILLER_BUMP], fFiller(Case.mnBump));
        }
        EXPECT_EQ(mfConsole().mfContains(eConsoleLog, "Can't find Pixel formats with alpha components\n"),
                  Case.mbAlphaMissing);
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0);
    }
}

// A bump texture flagged not to cache its conversion converts at every
// fill and keeps nothing.
// A filler the host gives no memory for is reported; its format is then
// as if absent.
TEST_F(CD3DPoolBindTest, AFillerWithoutMemoryIsReported)
{
    mfUseFormats({PF_8888, PF_0565});
    mfConsole().mfClear();
    mfMemory().mfFailNext(1);
    D3D_InitTexFillers(mpRenderer);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 1);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "D3D Driver: Can't allocate texture fillers\n"));
    EXPECT_EQ(gTexFillers[PF_8888], nullptr);
    EXPECT_NE(gTexFillers[PF_0565], nullptr);
    EXPECT_EQ(gBestFillers16[0], gTexFillers[PF_0565]);
    mfConsole().mfClear();
}

TEST_F(CD3DPoolBindTest, ABumpTextureFlaggedNotToCacheKeepsNoConversion)
{
    mpRenderer->mfReleasePools();
    for (int nIndex : {PF_BumpU8V8, PF_BumpU5V5L6})
    {
        SCOPED_TRACE(nIndex);
        const SFormatRow Row = fFormatRows()[nIndex];
        STexResident* pResident = mfResidentOf(Row, nIndex);
        ASSERT_NE(pResident, nullptr);
        SPixelFormat& Format = mpRenderer->mPixelFormats[nIndex];
        STexPicD3D* pTex = mfTexture(8, 8, false, TEXF_NOBUMPCACHE, D3DFMT_CODE_BUMP);
        std::unique_ptr<STexFiller> pFiller(nIndex == PF_BumpU8V8 ? static_cast<STexFiller*>(new STexFiller8_U8V8(&Format))
                                                                  : new STexFiller8_U5V5L6(&Format));
        IDirectDrawSurface7* pSurface = *pResident->Surfaces7(0);
        DDSURFACEDESC2 Desc;
        std::memset(&Desc, 0, sizeof(Desc));
        Desc.dwSize = sizeof(Desc);
        for (int nFill = 0; nFill < 2; ++nFill)
        {
            ASSERT_EQ(pSurface->Lock(nullptr, &Desc, DDLOCK_WAIT, nullptr), DD_OK);
            std::memset(Desc.lpSurface, 0, Desc.lPitch * Desc.dwHeight);
            SLockedMip Mip{static_cast<uint8_t*>(Desc.lpSurface), static_cast<int>(Desc.lPitch), pTex, 0,
                           TEXF_NOBUMPCACHE, nFill == 0, 8, 8};
            pFiller->UploadMipmap(mpRenderer, pResident, Mip);
            pSurface->Unlock(nullptr);
            EXPECT_EQ(fSurfaceTexels(pSurface, 2), fExpected(nIndex, pTex)) << nFill;
        }
        EXPECT_EQ(pTex->mCacheU8V8.Num() + pTex->mCacheU5V5L6.Num(), 0);
    }
}

TEST_F(CD3DPoolBindTest, BumpDifferencesWrapAndTakeTheDeeperSide)
{
    const uint8_t H[12] = {110, 100, 120, 7, 0, 0, 0, 0, 1, 2, 3, 4};
    // Texel (1, 0) lies below both sides: du = max(110 - 100, 100 - 120).
    uint16_t n = fBumpU8V8(H, 4, 3, 1, 0);
    EXPECT_EQ(n & 0xFF, 10);
    EXPECT_EQ(n >> 8, 2);  // the row above row 0 is the last row
    // Left of column 0 is column 3: du = 7 - 100.
    EXPECT_EQ(fBumpU8V8(H, 4, 3, 0, 0) & 0xFF, static_cast<uint8_t>(7 - 100));
    uint16_t n5 = fBumpU5V5L6(H, 4, 3, 1, 0);
    EXPECT_EQ(n5 & 0x1F, 10 >> 3);
    EXPECT_EQ((n5 >> 5) & 0x1F, 100 >> 3);  // the first row is its own upper neighbour
    EXPECT_EQ(n5 >> 10, 0x3F);
}

TEST_F(CD3DPoolBindTest, BindMakesResidentOnceAndRepeatsCostNothing)
{
    mfUseFormats({PF_8888});
    STexPicD3D* pTex = mfTexture(16, 16, false);
    mpRenderer->mfBindTexture(pTex->mnBind, 0);
    IDirectDrawSurface7* pShown = mfBound(0);
    ASSERT_NE(pShown, nullptr);
    EXPECT_EQ(pTex->mnDirty & 1u, 0u);
    std::vector<uint8_t> Level0((*pTex->mMips(0))->mData.mpData, (*pTex->mMips(0))->mData.mpData + 16 * 16 * 4);
    EXPECT_EQ(fSurfaceTexels(pShown, 4), Level0);

    fStandinClearLog();
    mpRenderer->mfBindTexture(pTex->mnBind, 0);
    EXPECT_EQ(mfDeviceCalls(), 0);

    // The same texture as a bump map: its own residency on stage 1.
    D3D_BuildSingleMip(pTex, std::vector<uint8_t>(256, 9).data(), D3DFMT_CODE_BUMP, 1);
    mpRenderer->mbMultitexture = 1;
    mfUseFormats({PF_BumpU8V8});
    mpRenderer->mfBindTexture(pTex->mnBind, D3DFMT_CODE_BUMP);
    EXPECT_NE(mfBound(1), nullptr);
    EXPECT_NE(mfBound(1), pShown);
    EXPECT_EQ(mpRenderer->mnCurStage, 0);
    EXPECT_EQ(mpRenderer->mStageCache[1].mnId, static_cast<uint64_t>(pTex->mnBind * 16 + 8));

    fStandinClearLog();
    mpRenderer->mfBindTexture(pTex->mnBind, D3DFMT_CODE_BUMP);
    EXPECT_EQ(mfDeviceCalls(), 0);
    EXPECT_EQ(mpRenderer->mnCurStage, 0);

    mpRenderer->mbMultitexture = 0;
    mpRenderer->mfBindTexture(pTex->mnBind, D3DFMT_CODE_BUMP);
    EXPECT_EQ(mpRenderer->mStageCache[0].mnId, static_cast<uint64_t>(pTex->mnBind * 16 + 8));
}

TEST_F(CD3DPoolBindTest, AFullPoolEvictsTheLeastRecentlyBound)
{
    // Spare limit 1: every bind that finds no spare record makes one, until
    // the device gives no more surfaces.
    mfUseFormats({PF_8888}, 1);
    STexPicD3D* pA = mfTexture(8, 8, false);
    STexPicD3D* pB = mfTexture(8, 8, false);
    STexPicD3D* pC = mfTexture(8, 8, false);
    STexPicD3D* pD = mfTexture(8, 8, false);
    gFrameCounter = 10;
    for (STexPicD3D* pTex : {pA, pB, pC})
        mpRenderer->mfBindTexture(pTex->mnBind, 0);
    STexPool* pPool = mpRenderer->mPixelFormats[PF_8888].Pools.FindRef(fPoolKey(8, 8, 0));
    ASSERT_NE(pPool, nullptr);
    EXPECT_EQ(pPool->NumInfos, 3);
    mpRenderer->mbNoNewSurfaces = 1;

    auto fHeld = [pPool](const STexPicD3D* pTex) {
        int n = 0;
        for (STexResident* p = pPool->FirstInfo; p; p = p->Next)
            n += p->Id == static_cast<uint64_t>(pTex->mnBind * 16);
        return n;
    };
    // All bound in this frame: the one bound longest ago goes.
    mpRenderer->mfBindTexture(pD->mnBind, 0);
    EXPECT_EQ(pPool->NumInfos, 3);
    EXPECT_EQ(fHeld(pA), 0);
    EXPECT_EQ(fHeld(pB) + fHeld(pC) + fHeld(pD), 3);
    EXPECT_EQ(mpRenderer->mTexStats[9], 1);

    // Ten frames on, the oldest by frame goes first, without thrashing.
    gFrameCounter = 20;
    mpRenderer->mfBindTexture(pA->mnBind, 0);
    EXPECT_EQ(fHeld(pA), 1);
    EXPECT_EQ(fHeld(pB) + fHeld(pC) + fHeld(pD), 2);
    EXPECT_EQ(mpRenderer->mTexStats[9], 1);
    gFrameCounter = 0;
}

TEST_F(CD3DPoolBindTest, OversizeTexturesStartAtAFittingLevel)
{
    mfUseFormats({PF_8888}, 16, 128);
    STexPicD3D* pChain = mfTexture(256, 256, true);
    mpRenderer->mfBindTexture(pChain->mnBind, 0);
    DDSURFACEDESC2 Desc;
    ASSERT_TRUE(fStandinSurfaceDesc(mfBound(0), &Desc));
    EXPECT_EQ(Desc.dwWidth, 128u);
    // The surface holds level 1 itself, as 8888 takes it byte for byte.
    const SMipmap& Level1 = **pChain->mMips(1);
    ASSERT_EQ(Level1.mnWidth, 128);
    EXPECT_EQ(fSurfaceTexels(mfBound(0), 4),
              std::vector<uint8_t>(Level1.mData.mpData, Level1.mData.mpData + 128 * 128 * 4));

    STexPicD3D* pSingle = mfTexture(256, 256, false);
    mfConsole().mfClear();
    mpRenderer->mfBindTexture(pSingle->mnBind, 0);
    EXPECT_TRUE(mfConsole().mfContains(eConsoleFatal, "oversize texture without sufficient mipmaps"));
}

// A record in use without levels (a texture 0 that could not be loaded, and
// every alias of it) shows no texture on the stage instead of a fatal report
// at every bind.
TEST_F(CD3DPoolBindTest, RecordWithoutLevelsUnbindsTheStage)
{
    mfUseFormats({PF_8888});
    STexPicD3D* pShown = mfTexture(16, 16, false);
    mpRenderer->mfBindTexture(pShown->mnBind, 0);
    ASSERT_NE(mfBound(0), nullptr);
    STexPicD3D* pEmpty = mTable.mfAdd(16, 16);
    ASSERT_EQ(pEmpty->mMips.Num(), 0);
    mfConsole().mfClear();
    mpRenderer->mfBindTexture(pEmpty->mnBind, 0);
    EXPECT_EQ(mfBound(0), nullptr);
    EXPECT_EQ(mpRenderer->mStageCache[0].mnId, 0u);
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0) << mfConsole().mfLastFatal();
    // The texture shown before is bound again on its next bind.
    mpRenderer->mfBindTexture(pShown->mnBind, 0);
    EXPECT_NE(mfBound(0), nullptr);
}

// A texture the host may ask for whose size or stage the set-up made no
// pool for gets one when it is first bound, rather than a fatal report.
TEST_F(CD3DPoolBindTest, ShapesWithoutPresetPoolsArePooledOnDemand)
{
    mfUseFormats({PF_0565});
    mpRenderer->mnColorBits = 16;
    mfConsole().mfClear();
    // Non-square, a side that is no power of two, a level below the minimum size.
    const int Sizes[][2] = {{16, 8}, {8, 16}, {6, 5}, {2, 2}};
    for (const auto& Size : Sizes)
    {
        SCOPED_TRACE(testing::Message() << Size[0] << "x" << Size[1]);
        STexPicD3D* pTex = mfTexture(Size[0], Size[1], false, 0x2000);
        mpRenderer->mfBindTexture(pTex->mnBind, 0);
        ASSERT_NE(mfBound(0), nullptr);
        const SMipmap* pLevel = *pTex->mMips(0);
        DDSURFACEDESC2 Desc;
        ASSERT_TRUE(fStandinSurfaceDesc(mfBound(0), &Desc));
        EXPECT_GE(static_cast<int>(Desc.dwWidth), pLevel->mnUSize);
        // The level covers the whole surface: its last texel lands in the corner.
        std::vector<uint8_t> Texels = fSurfaceTexels(mfBound(0), 2);
        uint32_t t = fTexel(pLevel->mData.mpData + 4 * (pLevel->mnWidth * pLevel->mnHeight - 1));
        uint16_t n = fPack0565(t);
        EXPECT_EQ(Texels[Texels.size() - 2] | (Texels.back() << 8), n);
    }
    // A stage the set-up pools only for bump mapping: the colour texture of
    // the bump stage (format 0xb0), bound by the host on a multitexture
    // device without it.
    mpRenderer->mbMultitexture = 1;
    STexPicD3D* pColour = mfTexture(8, 8, false);
    mpRenderer->mfBindTexture(pColour->mnBind, D3DFMT_CODE_BUMP_COLOR);
    EXPECT_NE(mfBound(2), nullptr);
    EXPECT_EQ(mpRenderer->mnCurStage, 0);
    mpRenderer->mbMultitexture = 0;
    EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0) << mfConsole().mfLastFatal();
}

TEST_F(CD3DPoolBindTest, AfterAFlushEveryBindRefills)
{
    mfUseFormats({PF_8888});
    STexPicD3D* pTex = mfTexture(32, 32, true);
    mpRenderer->mfBindTexture(pTex->mnBind, 0);
    mpRenderer->mfFlush();
    EXPECT_EQ(pTex->mnDirty, 15u);
    EXPECT_EQ(mpRenderer->mStageCache[0].mnId, 0u);
    fStandinClearLog();
    mpRenderer->mfBindTexture(pTex->mnBind, 0);
    EXPECT_EQ(pTex->mnDirty & 1u, 0u);
    EXPECT_EQ(fStandinLog().mfCount(SEV_TEXTURE), 1);
}
}  // namespace

namespace
{
// A software device fills the system-memory staging chain and loads it into
// the resident chain with one device Load: every level must arrive.
TEST_F(CD3DPoolBindTest, SoftwareDeviceLoadsEveryLevelOfTheChain)
{
    mfUseFormats({PF_8888});
    mpRenderer->mbHardware = 0;
    STexPicD3D* pTex = mfTexture(16, 16, true);
    ASSERT_EQ(pTex->mMips.Num(), 5);
    fStandinClearLog();
    mpRenderer->mfBindTexture(pTex->mnBind, 0);
    IDirectDrawSurface7* pLevel = mfBound(0);
    ASSERT_NE(pLevel, nullptr);
    pLevel->AddRef();
    for (int n = 0; n < pTex->mMips.Num(); ++n)
    {
        SCOPED_TRACE(n);
        ASSERT_NE(pLevel, nullptr);
        const SMipmap& Mip = **pTex->mMips(n);
        std::vector<uint8_t> Texels = fSurfaceTexels(pLevel, 4);
        ASSERT_EQ(Texels.size(), static_cast<size_t>(Mip.mnWidth * Mip.mnHeight * 4));
        EXPECT_TRUE(std::equal(Texels.begin(), Texels.end(), Mip.mData.mpData));
        DDSCAPS2 Caps = {};
        Caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
        IDirectDrawSurface7* pNext = nullptr;
        pLevel->GetAttachedSurface(&Caps, &pNext);
        pLevel->Release();
        pLevel = pNext;
    }
    if (pLevel)
        pLevel->Release();
}
}  // namespace

namespace
{
struct SUploadFaultCase
{
    const char* mszCall;
    int mnSkip;
    HRESULT mnResult;
    int mbHardware;
    bool mbChain;
    const char* mszLine;  // through the driver's error path
    bool mbFatal;         // "Texture management error" follows
};

// A failing lock, Blt or Load of an upload logs through the error path,
// which releases the device; the bind stops there and binds nothing.
TEST_F(CD3DPoolBindTest, AFailedUploadReleasesTheDeviceAndBindsNothing)
{
    const SUploadFaultCase Cases[] = {
        {"IDirectDrawSurface7::Lock", 0, DDERR_SURFACEBUSY, 0, true,
         "D3D Driver: Lock failed while loading system surface (DDERR_SURFACEBUSY)\n", false},
        {"IDirectDrawSurface7::Lock", 2, DDERR_SURFACELOST, 0, true,
         "D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n", false},
        {"IDirectDrawSurface7::Lock", 0, DDERR_SURFACELOST, 1, false,
         "D3D Driver: Lock failed while loading system surface (DDERR_SURFACELOST)\n", false},
        {"IDirectDrawSurface7::Blt", 0, DDERR_SURFACELOST, 0, false, "Failed blt (DDERR_SURFACELOST)\n", true},
        {"IDirect3DDevice7::Load", 0, DDERR_INVALIDPARAMS, 0, true, "Failed Load (DDERR_INVALIDPARAMS)\n", true},
    };
    for (const SUploadFaultCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.mszCall << " +" << Case.mnSkip << " hardware " << Case.mbHardware);
        if (!mpRenderer->mDirect3DDevice7)
        {
            ASSERT_EQ(mpRenderer->mfSetRes(), 1);
        }
        mfUseFormats({PF_8888});
        mpRenderer->mbHardware = Case.mbHardware;
        STexPicD3D* pTex = mfTexture(16, 16, Case.mbChain);
        fStandinClearLog();
        mfConsole().mfClear();
        fStandinFailOnce(Case.mszCall, Case.mnResult, Case.mnSkip);
        mpRenderer->mfBindTexture(pTex->mnBind, 0);

        EXPECT_TRUE(mfLogged(Case.mszLine));
        std::vector<std::string> Fatals;
        for (const auto& Text : mfConsole().mfTexts(eConsoleFatal))
            Fatals.push_back(Text.c_str());
        EXPECT_EQ(Fatals, Case.mbFatal ? std::vector<std::string>{"Texture management error"}
                                       : std::vector<std::string>{});
        for (const SStandinEvent& Event : fStandinLog().mEvents)
            EXPECT_FALSE(Event.meKind == SEV_TEXTURE && Event.mpSurface) << "a texture was bound";
        mfExpectReleased();
        fStandinClearFailures();
        mTable.mfClear();
    }
}

// A surface the device refuses to make is not reported: the pool takes no
// new surfaces from then on and the bind evicts a record it holds. A record
// or surface chain the host gives no memory for is refused the same way,
// its surface given back.
TEST_F(CD3DPoolBindTest, ARefusedSurfaceMakesTheBindEvictInstead)
{
    struct SCase
    {
        const char* mszWhat;
        bool mbDeviceRefuses;
        int mnHostRefuses;  // the allocation of the bind refused, 0 for none
    };
    const SCase Cases[] = {
        {"the device's surface", true, 0},
        {"the record", false, 1},
        {"the record's surface chain", false, 2},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.mszWhat);
        mTable.mfClear();
        mfUseFormats({PF_8888}, 4);
        STexPicD3D* pFirst = mfTexture(8, 8, false);
        STexPicD3D* pSecond = mfTexture(8, 8, false);
        mpRenderer->mbNoNewSurfaces = 0;
        mpRenderer->mfBindTexture(pFirst->mnBind, 0);
        IDirectDrawSurface7* pFirstSurface = mfBound(0);
        ASSERT_NE(pFirstSurface, nullptr);
        STexPool* pPool = mpRenderer->mPixelFormats[PF_8888].Pools.FindRef(fPoolKey(8, 8, 0));
        ASSERT_NE(pPool, nullptr);
        ASSERT_EQ(pPool->NumInfos, 1);

        mfConsole().mfClear();
        const int nCreates = fStandinCallCount("IDirectDraw7::CreateSurface");
        const int nSurfaces = fStandinLiveObjects("IDirectDrawSurface7");
        if (Case.mbDeviceRefuses)
            fStandinFailOnce("IDirectDraw7::CreateSurface", DDERR_OUTOFVIDEOMEMORY);
        {
            CFailNthAllocation Refusal(Case.mnHostRefuses);
            mpRenderer->mfBindTexture(pSecond->mnBind, 0);
        }
        EXPECT_EQ(fStandinCallCount("IDirectDraw7::CreateSurface"), nCreates + 1) << "the bind asked for a surface";
        EXPECT_EQ(fStandinLiveObjects("IDirectDrawSurface7"), nSurfaces);
        EXPECT_EQ(mpRenderer->mbNoNewSurfaces, 1);
        EXPECT_EQ(pPool->NumInfos, 1);
        EXPECT_EQ(mfBound(0), pFirstSurface) << "the second texture took the first one's surface";
        EXPECT_EQ(pPool->FirstInfo->Id, static_cast<uint64_t>(pSecond->mnBind * 16));
        EXPECT_EQ(mfConsole().mfCount(eConsoleFatal), 0) << mfConsole().mfLastFatal();
        EXPECT_EQ(mfConsole().mfCount(eConsoleLog), 0);
        EXPECT_NE(mpRenderer->mDirect3DDevice7, nullptr);

        // From then on binds reuse records without asking.
        mpRenderer->mfBindTexture(pFirst->mnBind, 0);
        EXPECT_EQ(fStandinCallCount("IDirectDraw7::CreateSurface"), nCreates + 1);
        EXPECT_EQ(pPool->FirstInfo->Id, static_cast<uint64_t>(pFirst->mnBind * 16));
    }
}
}  // namespace
