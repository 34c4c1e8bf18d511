// Filling a resident surface chain from a texture's levels, and the flush
// and release of every pool.
#include <cstring>
#include <x86intrin.h>

#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DFillers.h"
#include "RenderDll/Corvane_dll/D3DPools.h"
#include "RenderDll/Corvane_dll/D3DRelease.h"
#include "RenderDll/Corvane_dll/D3DTextures.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// Ticks of reading the time-stamp counter twice.
constexpr uint32_t TSC_OVERHEAD = 34;
// The memory is locked for writing only, so a filler must not read it back.
constexpr DWORD UPLOAD_LOCK_FLAGS = DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK;
}  // namespace

// Hardware fills the resident surfaces directly, except for the two bump formats. Those, and
// everything in software, go through the pool's staging chain and are then copied. On 0
// mfBindTexture gives up and leaves the texture dirty.
int CRender3DD3D::mfUploadResident(STexResident* pResident, STexPicD3D* pTex, int nFormat, bool bThrashing,
                                   int bDirtyAtEntry)
{
    uint64_t nStart = __rdtsc();
    STexFiller* pFiller = pResident->Filler;
    SPixelFormat* pStats = pFiller->mpFormat;
    STexPool* pPool = pResident->Pool;
    pStats->FrameUploads += 1;
    // Must be the same choice as in mfBindTexture, since FirstMip counts levels of that array.
    TMipArray& Levels = nFormat == D3DFMT_CODE_BUMP ? pTex->mMips8 : pTex->mMips;
    int nLevels = Levels.Num();
    // 11 levels with FirstMip 2 leave 9 to upload, cut to the number of surfaces in the chain.
    int n = nLevels - pResident->FirstMip;
    if (n > pResident->Surfaces7.Num())
        n = pResident->Surfaces7.Num();
    // Runs once before any level; UploadMipmap then works on each level while it is locked.
    pFiller->Begin(this, pResident, pTex, pTex->mnFlags);

    bool bDirect = mbHardware && nFormat != D3DFMT_CODE_BUMP && nFormat != D3DFMT_CODE_BUMP_COLOR;
    for (int j = 0; j < n; ++j)
    {
        if (!bDirect && j >= pPool->SystemSurfaces7.Num())
            break;
        // The staging chain is shared by every record of the pool, so its pixels last only until
        // the next upload and have to be copied out before this method returns.
        IDirectDrawSurface7* pSurface = bDirect ? *pResident->Surfaces7(j) : *pPool->SystemSurfaces7(j);
        DDSURFACEDESC2 Desc;
        std::memset(&Desc, 0, sizeof(Desc));
        Desc.dwSize = sizeof(Desc);
        gLastResult = pSurface->Lock(nullptr, &Desc, UPLOAD_LOCK_FLAGS, nullptr);
        if (FAILED(gLastResult))
            return mfError("D3D Driver: Lock failed while loading system surface", gLastResult);
        // Surface level j takes texture level FirstMip + j. The pitch and size come from the
        // locked surface, which may be larger than the level because mfBindTexture can enlarge the
        // sides.
        SLockedMip Mip{static_cast<uint8_t*>(Desc.lpSurface), static_cast<int>(Desc.lPitch), pTex,
                       pResident->FirstMip + j, pTex->mnFlags, bDirtyAtEntry,
                       static_cast<int>(Desc.dwWidth), static_cast<int>(Desc.dwHeight)};
        pFiller->UploadMipmap(this, pResident, Mip);
        pSurface->Unlock(nullptr);
        // A single-level texture is copied at once, after Unlock, because a locked surface cannot
        // be blitted. The test is on the texture's levels, not on n.
        if (!bDirect && nLevels == 1)
        {
            gLastResult = (*pResident->Surfaces7(j))->Blt(nullptr, pSurface, nullptr, DDBLT_WAIT, nullptr);
            if (FAILED(gLastResult))
            {
                mfError("Failed blt", gLastResult);
                gHost.mConsole->mfFatal("Texture management error");
                return 0;
            }
        }
    }
    if (!bDirect && nLevels > 1)
    {
        // Copies all levels in one call, so it has to wait until the loop has filled and unlocked
        // the staging chain.
        gLastResult = mDirect3DDevice7->Load(*pResident->Surfaces7(0), nullptr, *pPool->SystemSurfaces7(0),
                                             nullptr, 0);
        if (FAILED(gLastResult))
        {
            mfError("Failed Load", gLastResult);
            gHost.mConsole->mfFatal("Texture management error");
            return 0;
        }
    }

    // Failed uploads return earlier and add no ticks. A measured 1034 counts as 1000.
    uint32_t nTicks = static_cast<uint32_t>(__rdtsc() - nStart) - TSC_OVERHEAD;
    pStats->FrameUploadTicks += static_cast<int>(nTicks);
    if (bThrashing)
    {
        mTexStats[3] += static_cast<int>(nTicks);
        mTexStats[9] += 1;
        // Entries 4 and 5 keep the size of the widest texture: after 256 x 64, one of 128 x 256
        // does not replace it.
        if (pTex->mnWidth > mTexStats[4])
        {
            mTexStats[4] = pTex->mnWidth;
            mTexStats[5] = pTex->mnHeight;
        }
    }
    return 1;
}

// Makes every record forget its texture but keeps the surfaces, so later binds refill them without
// creating new ones. Records, hash heads, stage ids and dirty bits have to be reset together.
void CRender3DD3D::mfFlushTextures()
{
    for (SPixelFormat& Format : mPixelFormats)
        for (int i = 0; i < Format.Pools.Pairs.Num(); ++i)
        {
            STexPool* pPool = Format.Pools.Pairs(i)->Value;
            pPool->NumUsed = 0;
            for (STexResident* p = pPool->FirstInfo; p; p = p->Next)
            {
                // The links are cleared without fUnlinkResident, as every bucket head is cleared
                // below as well.
                p->Id = 0;
                p->LastFrame = 0;
                p->BindSerial = 0;
                p->Preloaded = 0;
                p->HashNext = nullptr;
                p->HashPrev = nullptr;
            }
        }
    for (STexResident*& pHead : mResident)
        pHead = nullptr;
    // Only the id is dropped: the device keeps its mip filter, so the cached filter flag stays
    // true to it.
    for (SStageCacheEntry& Stage : mStageCache)
        Stage.mnId = 0;
    // Marks all filler classes, so each texture is uploaded again at its next bind.
    for (int i = 0; i < gNumTextures; ++i)
        if (gTextures[i])
            fD3DTex(gTextures[i])->mnDirty = TEX_DIRTY_ALL;
}

namespace
{
// Last to first, each release guarded on its own.
void fReleaseSurfaces(TUArray<IDirectDrawSurface7*>& Surfaces, const char* szText)
{
    for (int i = Surfaces.Num() - 1; i >= 0; --i)
        if (IDirectDrawSurface7* p = *Surfaces(i))
            fGuardedRelease(szText, [p] { p->Release(); });
    Surfaces.Empty();
}
}  // namespace

// Destroys what mfFlushTextures keeps: the staging chains of a format first, then its resident
// chains, records and pools.
void CRender3DD3D::mfReleasePools()
{
    for (SPixelFormat& Format : mPixelFormats)
    {
        for (int i = 0; i < Format.Pools.Pairs.Num(); ++i)
            fReleaseSurfaces(Format.Pools.Pairs(i)->Value->SystemSurfaces7,
                             "It.Value()->SystemSurfaces7(j)->Release()");
        for (int i = 0; i < Format.Pools.Pairs.Num(); ++i)
        {
            STexPool* pPool = Format.Pools.Pairs(i)->Value;
            for (STexResident* p = pPool->FirstInfo; p;)
            {
                // Read before the record that holds it is deleted.
                STexResident* pNext = p->Next;
                fReleaseSurfaces(p->Surfaces7, "Info->Surfaces7(j)->Release()");
                delete p;
                p = pNext;
            }
            delete pPool;
        }
        // The pairs still point at the deleted pools, so the map is emptied before anything can
        // look one up.
        Format.Pools.Empty();
    }
    // The heads and stage ids refer to deleted records; left in place, the next bind would search
    // freed memory or skip its upload.
    for (STexResident*& pHead : mResident)
        pHead = nullptr;
    for (SStageCacheEntry& Stage : mStageCache)
        Stage.mnId = 0;
    D3D_FreeTexFillers();
}
