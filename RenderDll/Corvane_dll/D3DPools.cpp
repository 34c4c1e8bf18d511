// Residency of textures: mfBindTexture finds or makes the video-memory copy
// of a texture in the pool of its format, size and stage, evicting the
// least useful surface when the pool is full.
#include <cstring>

#include "Core/Fatal.h"
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "RenderDll/Corvane_dll/D3DPools.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// Makes a texture current on a stage. mfBindTexture returns early if the stage cache already names
// the texture and its pixels are unchanged. Otherwise it searches the hash of resident records
// and, on a miss, picks a filler, the first level that fits and a pool, then takes a new surface
// or evicts an old one. A pool owns its records through Next; a record is also in a hash bucket
// while its Id is not 0. The dirty bits, one per filler class, decide whether mfUploadResident
// must run before the surface is set.
#define D3DPOOLS_MODULE "..\\..\\RenderDll/Corvane_dll/D3DTextures"

namespace
{
constexpr int MAX_POOLED_SIDE = 256;
constexpr int MAX_THRASH_CANDIDATES = 5;

// Hashes the address of the texture's id array, not an id, so the ids of all filler classes of a
// texture share a bucket and the search must compare Id. The address must not change while a
// record of the texture is linked.
int fResidentBucket(const STexPicD3D* pTex)
{
    uintptr_t nAddress = reinterpret_cast<uintptr_t>(pTex->mnResidentId);
    return static_cast<int>((static_cast<uint32_t>(nAddress) * 7u) % MAX_RESIDENT_HASH);
}

// HashPrev holds the address of the link that leads here, so the first record of a bucket and a
// later one are removed alike, without knowing the bucket. A record that is not linked has null in
// both fields and passes through unchanged.
void fUnlinkResident(STexResident* pResident)
{
    if (pResident->HashPrev)
        *pResident->HashPrev = pResident->HashNext;
    if (pResident->HashNext)
        pResident->HashNext->HashPrev = pResident->HashPrev;
    pResident->HashNext = nullptr;
    pResident->HashPrev = nullptr;
}

// rHead must be the bucket slot itself and not a copy, because its address is kept in HashPrev and
// written through when the record is unlinked.
void fLinkResident(STexResident*& rHead, STexResident* pResident)
{
    pResident->HashNext = rHead;
    if (rHead)
        rHead->HashPrev = &pResident->HashNext;
    pResident->HashPrev = &rHead;
    rHead = pResident;
}

// These formats choose their own stage in mfBindTexture, which therefore has to go back to stage 0
// afterwards.
bool fIsStageFormat(int nFormat) { return nFormat == D3DFMT_CODE_BUMP || nFormat == D3DFMT_CODE_BUMP_COLOR; }

// Releases the surfaces of a chain, last to first, and empties it.
void fReleaseChain(TUArray<IDirectDrawSurface7*>& Chain)
{
    for (int i = Chain.Num() - 1; i >= 0; --i)
        (*Chain(i))->Release();
    Chain.Empty();
}

// Appends pTop, then each level attached below it, to Chain, which takes
// their references; nLevels surfaces at most (0: the whole chain). False
// when the array could not grow: every surface is then released and the
// chain is empty.
bool fCollectChain(IDirectDrawSurface7* pTop, DDSCAPS2& Caps, int nLevels, TUArray<IDirectDrawSurface7*>& Chain)
{
    for (IDirectDrawSurface7* pLevel = pTop;;)
    {
        if (Chain.AddItem(pLevel) == INDEX_NONE)
        {
            // This level is not in the array yet, so fReleaseChain would miss it.
            pLevel->Release();
            fReleaseChain(Chain);
            return false;
        }
        // Tested before the next level is asked for, so no reference is taken that the chain would
        // not hold.
        if (nLevels && Chain.Num() >= nLevels)
            return true;
        IDirectDrawSurface7* pNext = nullptr;
        // A failure here is the normal end of a mip chain. On success the call has added a
        // reference, which passes to the chain.
        if (FAILED(pLevel->GetAttachedSurface(&Caps, &pNext)) || !pNext)
            return true;
        pLevel = pNext;
    }
}
}  // namespace

// Adds one free record, with Id 0, to the front of the pool's list. NumUsed stays as it is until
// mfBindTexture gives the record a texture. A null return leaves the pool unchanged.
STexResident* CRender3DD3D::mfCreateVideoTexture(STexPool* pPool, int nStage, uint32_t nFlags)
{
    GUARDED_BEGIN
    if (!HOST_ASSERT_AT(pPool->USize<=256, D3DPOOLS_MODULE, 1658))
        return nullptr;
    if (!HOST_ASSERT_AT(pPool->VSize<=256, D3DPOOLS_MODULE, 1659))
        return nullptr;
    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof(Desc));
    Desc.dwSize = sizeof(Desc);
    Desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    Desc.dwWidth = pPool->USize;
    Desc.dwHeight = pPool->VSize;
    Desc.ddpfPixelFormat = pPool->Format->PixelFormat;
    Desc.dwTextureStage = nStage;
    Desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    // With either flag the surface has a single level, and fCollectChain ends after it.
    if (!(nFlags & (TEXF_NOMIP_SURFACE | TEXF_NOMIP_SURFACE2)))
        Desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    // On hardware the texture manager of Direct3D decides when the surface occupies video memory;
    // otherwise it is placed there explicitly.
    if (mbHardware)
        Desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
    else
        Desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;

    IDirectDrawSurface7* pSurface = nullptr;
    gLastResult = mDirectDraw7->CreateSurface(&Desc, &pSurface, nullptr);
    if (FAILED(gLastResult) || !pSurface)
    {
        // From here on mfBindTexture asks for no new surface and reuses the records the pools
        // already have.
        mbNoNewSurfaces = 1;
        return nullptr;
    }
    // A record or chain the host gives no memory for fails like a refused
    // surface, with the device's out-of-memory code.
    STexResident* pResident = new STexResident();
    // Without a record there is no chain to take the surface. With one, fCollectChain releases it
    // on failure, so a release here as well would be one too many.
    if (!pResident)
        pSurface->Release();
    // The staging chain sets the most levels a resident chain may have, so each resident level has
    // a staging level to be filled from.
    if (!pResident || !fCollectChain(pSurface, mMipCaps, pPool->SystemSurfaces7.Num(), pResident->Surfaces7))
    {
        delete pResident;
        gLastResult = DDERR_OUTOFMEMORY;
        mbNoNewSurfaces = 1;
        return nullptr;
    }
    pResident->Pool = pPool;
    pResident->Next = pPool->FirstInfo;
    pPool->FirstInfo = pResident;
    pPool->NumInfos += 1;
    SPixelFormat* pFormat = pPool->Format;
    // Counts level 0 only: 256 x 256 at 16 bits gives 131072 bytes.
    int nBytes = pPool->USize * pPool->VSize * pFormat->Bits / 8;
    pFormat->SurfaceBytes += nBytes;
    mnVideoTextureBytes += nBytes;
    pFormat->NumSurfaces += 1;
    return pResident;
    GUARDED_END("CRender3DD3D::mfCreateVideoTexture")
}

// Makes the system-memory mip chain through which textures are staged and enters the pool in the
// format's map. The pool starts without resident records and with a SpareLimit of 0, which the
// caller may raise.
STexPool* CRender3DD3D::mfCreatePool(SPixelFormat* pFormat, int nUSize, int nVSize, int nStage)
{
    GUARDED_BEGIN
    // A size made twice keeps its first pool.
    if (STexPool* pExisting = pFormat->Pools.FindRef(fPoolKey(nUSize, nVSize, nStage)))
        return pExisting;
    DDSURFACEDESC2 Desc;
    std::memset(&Desc, 0, sizeof(Desc));
    Desc.dwSize = sizeof(Desc);
    Desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    Desc.dwWidth = nUSize;
    Desc.dwHeight = nVSize;
    Desc.ddpfPixelFormat = pFormat->PixelFormat;
    Desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* pSurface = nullptr;
    gLastResult = mDirectDraw7->CreateSurface(&Desc, &pSurface, nullptr);
    if (FAILED(gLastResult) || !pSurface)
        return nullptr;
    // Without host memory for the pool, its chain or its entry in the map,
    // nothing of the pool stays and the callers read the device's
    // out-of-memory code.
    STexPool* pPool = new STexPool();
    if (!pPool)
        pSurface->Release();
    // The map entry comes last, so a chain that could not be collected leaves no entry behind.
    if (!pPool || !fCollectChain(pSurface, mMipCaps, 0, pPool->SystemSurfaces7) ||
        !pFormat->Pools.Set(fPoolKey(nUSize, nVSize, nStage), pPool))
    {
        // Matters when only the map entry failed; after a failed collection the chain is already
        // empty.
        if (pPool)
            fReleaseChain(pPool->SystemSurfaces7);
        delete pPool;
        gLastResult = DDERR_OUTOFMEMORY;
        return nullptr;
    }
    pPool->Format = pFormat;
    pPool->USize = nUSize;
    pPool->VSize = nVSize;
    return pPool;
    GUARDED_END("CRender3DD3D::mfCreatePool")
}

// The device set-up pools square sizes only: a texture of another shape, or
// a stage without pools, gets its pool when it is first bound.
STexPool* CRender3DD3D::mfPoolFor(SPixelFormat* pFormat, int nUSize, int nVSize, int nStage)
{
    // The stage is part of the pool key, and one out of range could yield the key of another pool.
    // For side 64, stage 1 gives 64 x 65543 + 64 + 1 = 4194817.
    if (nStage < 0 || nStage >= MAX_TEX_STAGES)
        return nullptr;
    STexPool* pPool = pFormat->Pools.FindRef(fPoolKey(nUSize, nVSize, nStage));
    // Sides above 256 get no new pool, since mfCreateVideoTexture refuses them too.
    if (pPool || nUSize > MAX_POOLED_SIDE || nVSize > MAX_POOLED_SIDE)
        return pPool;
    pPool = mfCreatePool(pFormat, nUSize, nVSize, nStage);
    if (pPool)
        pPool->SpareLimit = SPARE_LIMIT_ON_DEMAND;
    return pPool;
}

// Prefers records that are not preloaded, and among equals the one not bound for the most frames.
// If even that one is recent, a second pass compares bind serials and reports thrashing. Null only
// for an empty pool.
STexResident* CRender3DD3D::mfChooseVictim(STexPool* pPool, bool* pbThrashing)
{
    STexResident* pBest = pPool->FirstInfo;
    int nBestPreloaded = 1;
    int nBestAge = -1;
    for (STexResident* p = pPool->FirstInfo; p; p = p->Next)
    {
        // A record unused since its creation or the last flush has LastFrame 0, so its age is the
        // whole frame counter and it normally goes before any real texture.
        int nAge = gFrameCounter - p->LastFrame;
        if (p->Preloaded < nBestPreloaded || (p->Preloaded == nBestPreloaded && nAge > nBestAge))
        {
            pBest = p;
            nBestPreloaded = p->Preloaded;
            nBestAge = nAge;
        }
    }
    *pbThrashing = false;
    // The age is that of the preferred kind. With one ordinary record of age 1 and a preloaded one
    // of age 50, the ordinary record is best and the pool counts as thrashing.
    if (!pBest || nBestAge > 1)
        return pBest;

    // Everything was bound in this frame or the last: take the recent record
    // bound longest ago among the first few.
    *pbThrashing = true;
    STexResident* pVictim = nullptr;
    int nCandidates = 0, nLargest = -1;
    for (STexResident* p = pPool->FirstInfo; p && nCandidates < MAX_THRASH_CANDIDATES; p = p->Next)
    {
        if (p->Preloaded != 0 || gFrameCounter - p->LastFrame > 1)
            continue;
        ++nCandidates;
        // Serials order binds within a frame, which LastFrame cannot. At serial 500, records
        // stamped 480 and 495 give 20 and 5, so the first is taken.
        int nSince = mnBindSerial - p->BindSerial;
        if (nSince > nLargest)
        {
            nLargest = nSince;
            pVictim = p;
        }
    }
    // No candidate is left when the recent records are all preloaded; the choice of the first pass
    // then stands.
    return pVictim ? pVictim : pBest;
}

// nBind is 1-based, and 0 clears the stage. A failure after the lookup returns without touching
// the stage cache or the device's texture, so the next bind tries again.
void CRender3DD3D::mfBindTexture(int nBind, int nFormat)
{
    GUARDED_BEGIN
    if (nFormat == D3DFMT_CODE_BUMP)
        mnCurStage = mbMultitexture ? 1 : 0;
    else if (nFormat == D3DFMT_CODE_BUMP_COLOR)
        mnCurStage = mbMultitexture ? 2 : 0;
    const int s = mnCurStage;
    // The stage a bump format chose is left for stage 0 whatever happens.
    struct SStageReset
    {
        CRender3DD3D* mpRenderer;
        bool mbReset;
        ~SStageReset()
        {
            if (mbReset)
                mpRenderer->mnCurStage = 0;
        }
    } Reset{this, fIsStageFormat(nFormat)};

    if (!mDirect3DDevice7 || s < 0 || s >= MAX_TEX_STAGES)
        return;
    if (nBind == 0)
    {
        // The cache must follow the device, or a later bind of the texture removed here would be
        // skipped as already set.
        mStageCache[s].mnId = 0;
        mDirect3DDevice7->SetTexture(s, nullptr);
        return;
    }
    STexPicD3D* pTex = nBind > 0 && nBind <= MAX_TEXTURES ? fD3DTex(gTextures[nBind - 1]) : nullptr;
    if (!pTex)
    {
        fAssertReport("bind", D3DPOOLS_MODULE, __LINE__);
        return;
    }
    // Levels, ids and dirty bits are read from this record from here on, not from the one the
    // caller named.
    pTex = fD3DLevelOwner(pTex);
    // A texture can be resident once per filler class, each with its own id and dirty bit.
    int nClass = fD3DFillerClass(nFormat);
    TMipArray& Levels = nFormat == D3DFMT_CODE_BUMP ? pTex->mMips8 : pTex->mMips;
    uint32_t nBit = 1u << nClass;
    // Going through 32 unsigned bits keeps the upper half of the id zero.
    uint64_t nId = static_cast<uint32_t>(pTex->mnResidentId[nClass]);
    // Read before a miss sets the same bit below, so the upload can tell changed pixels from a
    // plain reload.
    int bDirtyAtEntry = (pTex->mnDirty & nBit) ? 1 : 0;
    if (Levels.Num() < 1)
    {
        // A record without pixels shows nothing.
        mStageCache[s].mnId = 0;
        mDirect3DDevice7->SetTexture(s, nullptr);
        return;
    }

    // When this test fails nothing below runs, including the age stamps, the statistics and the
    // mip filter.
    if (mStageCache[s].mnId != nId || bDirtyAtEntry)
    {
        STexResident* pResident = mResident[fResidentBucket(pTex)];
        while (pResident && pResident->Id != nId)
            pResident = pResident->HashNext;
        bool bThrashing = false;
        if (!pResident)
        {
            // Both the screen and the textures need 24 bits or more; a 32-bit screen with 16-bit
            // textures uses the 16-bit fillers.
            bool b32 = mnColorBits >= 24 && mnTextureBits >= 24;
            STexFiller* pFiller = b32 ? gBestFillers32[nClass] : gBestFillers16[nClass];
            if (!pFiller)
            {
                gHost.mConsole->mfFatal("Can't find best texture filler for '%s'", pTex->msFullName);
                return;
            }
            // The surface about to be chosen does not hold this texture yet, so an upload is
            // forced even if its pixels are unchanged.
            pTex->mnDirty |= nBit;
            SPixelFormat* pFormat = pFiller->mpFormat;
            int k = 0;
            // Finds the largest level the format accepts: 1024 x 512 with a limit of 256 skips two
            // levels and starts at 256 x 128, k = 2.
            while (k < Levels.Num() &&
                   ((*Levels(k))->mnUSize > pFormat->MaxUSize || (*Levels(k))->mnVSize > pFormat->MaxVSize))
                ++k;
            if (k == Levels.Num())
            {
                gHost.mConsole->mfFatal("D3D Driver: Encountered oversize texture without sufficient mipmaps\n");
                return;
            }
            int U = (*Levels(k))->mnUSize, V = (*Levels(k))->mnVSize;
            int nMinU = static_cast<int>(mDevDesc.dwMinTextureWidth);
            int nMinV = static_cast<int>(mDevDesc.dwMinTextureHeight);
            int nAspect = static_cast<int>(mDevDesc.dwMaxTextureAspectRatio);
            // With an aspect of 0 the loop below would double U until it passed 256.
            if (nAspect < 1)
                nAspect = 1;
            // Grows the shorter side until the device's minimum size and aspect hold. With an
            // aspect limit of 4, 8 x 64 becomes 16 x 64. Passing 256 ends the loop, and mfPoolFor
            // then makes no pool.
            while (U <= MAX_POOLED_SIDE && V <= MAX_POOLED_SIDE)
            {
                if (U < nMinU || nAspect * U < V)
                    U *= 2;
                else if (V < nMinV || nAspect * V < U)
                    V *= 2;
                else
                    break;
            }
            STexPool* pPool = mfPoolFor(pFormat, U, V, s);
            if (!pPool)
            {
                fAssertReport("Pool", D3DPOOLS_MODULE, 2307);
                return;
            }
            STexResident* pCreated = nullptr;
            // Spare records are those without a texture since the last flush. With a limit of 16,
            // 20 made and 4 used allow another surface; 20 made and 3 used do not.
            if (!mbNoNewSurfaces && pPool->NumInfos - pPool->NumUsed <= pPool->SpareLimit)
                pCreated = mfCreateVideoTexture(pPool, s, pTex->mnFlags);
            // Counted after a possible creation and before NumUsed grows: 16 spares at a limit of
            // 16 become 17 with the new record, which is then marked preloaded.
            int bPreloaded = pPool->NumInfos - pPool->NumUsed > pPool->SpareLimit ? 1 : 0;
            pResident = pCreated ? pCreated : mfChooseVictim(pPool, &bThrashing);
            if (!pResident)
            {
                fAssertReport("ti", D3DPOOLS_MODULE, 2356);
                return;
            }
            // A record with an Id is still in the bucket of its old texture and must leave it
            // before being linked again. It was counted as used before, so only a free one raises
            // NumUsed.
            if (pResident->Id)
                fUnlinkResident(pResident);
            else
                pPool->NumUsed += 1;
            pResident->Preloaded = bPreloaded;
            pResident->Id = nId;
            pResident->Filler = pFiller;
            pResident->FirstMip = k;
            fLinkResident(mResident[fResidentBucket(pTex)], pResident);
        }
        if (pTex->mnDirty & nBit)
        {
            // On failure the dirty bit stays set and the stage cache keeps its old id, so the next
            // bind uploads again.
            if (!mfUploadResident(pResident, pTex, nFormat, bThrashing, bDirtyAtEntry))
                return;
            pTex->mnDirty &= ~nBit;
        }
        mStageCache[s].mnId = nId;
        SPixelFormat* pStats = pResident->Filler->mpFormat;
        // Must precede the new LastFrame stamp, which makes later binds in the same frame count as
        // binds only.
        if (pResident->LastFrame != gFrameCounter)
        {
            pStats->FrameTextures += 1;
            pStats->FrameTextureBytes += pStats->Bits * pTex->mnWidth * pTex->mnHeight / 8;
        }
        pResident->LastFrame = gFrameCounter;
        pResident->BindSerial = mnBindSerial++;
        pStats->FrameBinds += 1;
        // Setting level 0 is enough, as the other levels are attached to it.
        mDirect3DDevice7->SetTexture(s, *pResident->Surfaces7(0));

        // The filter is sent to the device only when the stage changes between mipmapped and not.
        int bMip = d3d_UseMipmapping.mnValue && Levels.Num() > 1 ? 1 : 0;
        if (bMip != mStageCache[s].mbMipFilter)
        {
            mStageCache[s].mbMipFilter = bMip;
            DWORD nFilter = bMip ? (d3d_UseTrilinear.mnValue ? D3DTFP_LINEAR : D3DTFP_POINT) : D3DTFP_NONE;
            mDirect3DDevice7->SetTextureStageState(s, D3DTSS_MIPFILTER, nFilter);
        }
    }
    GUARDED_END("CRender3DD3D::mfBindTexture")
}
