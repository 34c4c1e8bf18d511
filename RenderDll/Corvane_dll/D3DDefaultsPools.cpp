// The texture pools of a new device: one pool per present format, square
// size and texture stage, each given a first stock of video-memory
// surfaces so that binds in a frame rarely have to create one.
#include <cstdio>

#include "RenderDll/Corvane_dll/D3DPools.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
constexpr int POOLED_SIDE = 256;
constexpr int NUM_STOCK_SWEEPS = 16;
constexpr int SMALL_SIDE = 32;
// A pool stops taking records at this many times its stock per sweep.
constexpr int STOCK_SWEEP_RECORDS = 16;

// Calls Visit(format, U, V, stage) for every pooled size, stages outermost,
// then formats in list order, widths, heights.
template <class TfVisit>
bool fForEachPooledSize(const CRender3DD3D& R, TfVisit Visit)
{
    const int nStages = R.mbBumpEnv == 1 ? 3 : 2;
    for (int nStage = 0; nStage < nStages; ++nStage)
        for (SPixelFormat* pFormat = R.mpFormatList; pFormat; pFormat = pFormat->Next)
            for (DWORD nU = R.mDevDesc.dwMinTextureWidth; nU <= static_cast<DWORD>(pFormat->MaxUSize); nU *= 2)
                for (DWORD nV = R.mDevDesc.dwMinTextureHeight; nV <= static_cast<DWORD>(pFormat->MaxVSize);
                     nV *= 2)
                {
                    if (nU > POOLED_SIDE || nV > POOLED_SIDE || nU != nV)
                        continue;
                    if (!Visit(pFormat, static_cast<int>(nU), static_cast<int>(nV), nStage))
                        return false;
                }
    return true;
}

// Records a pool is stocked with per sweep.
int fStockPerSweep(int nU, int nV, int nStage)
{
    if (nStage != 0)
        return 1;
    if (nU <= SMALL_SIDE && nV <= SMALL_SIDE)
        return 3;
    return nU == nV ? 2 : 1;
}
}  // namespace

int CRender3DD3D::mfAllocPools()
{
    return fForEachPooledSize(*this, [this](SPixelFormat* pFormat, int nU, int nV, int nStage) {
               if (mfCreatePool(pFormat, nU, nV, nStage))
                   return true;
               char szMessage[96];
               std::snprintf(szMessage, sizeof(szMessage), "D3D Driver: CreateSurface for system failed '%s'",
                             pFormat->Name);
               mfError(szMessage, gLastResult);
               return false;
           })
               ? 1
               : 0;
}

int CRender3DD3D::mfAllocTextures()
{
    for (int nSweep = 0; nSweep < NUM_STOCK_SWEEPS; ++nSweep)
    {
        bool bStocked = fForEachPooledSize(*this, [&](SPixelFormat* pFormat, int nU, int nV, int nStage) {
            STexPool* pPool = pFormat->Pools.FindRef(fPoolKey(nU, nV, nStage));
            if (!pPool)
                return true;
            int n = fStockPerSweep(nU, nV, nStage);
            pPool->SpareLimit = STOCK_SWEEP_RECORDS * n;
            for (int i = 0; i < n && pPool->NumInfos < pPool->SpareLimit; ++i)
            {
                if (!mbNoNewSurfaces && mfCreateVideoTexture(pPool, nStage, 0))
                    continue;
                if (nSweep > 0)
                    break;
                char szMessage[64];
                std::snprintf(szMessage, sizeof(szMessage), "Failed to preallocate initial textures, %ix%i: ", nU,
                              nV);
                mfError(szMessage, gLastResult);
                return false;
            }
            return true;
        });
        if (!bStocked)
            return 0;
    }
    return 1;
}
