// Pools of equal-size texture surfaces, one per pixel format, size and
// texture stage, and the resident records of the surfaces they hold.
#pragma once

#include <cstdint>
#include <ddraw.h>

#include "RenderDll/Corvane_dll/D3DPixelFormats.h"
#include "Shared/TCommon.h"

struct STexFiller;
struct STexResident;

struct STexPool
{
    TUArray<IDirectDrawSurface7*> SystemSurfaces7;  // staging mip chain, level 0 first
    STexResident* FirstInfo;
    SPixelFormat* Format;
    int USize;
    int VSize;
    int NumInfos;    // resident records made in the pool
    int NumUsed;     // records that received a texture since the last flush
    int SpareLimit;  // above this many never-used records binds make no surfaces
};

// One video-memory surface chain of a pool.
struct STexResident
{
    uint64_t Id;                // residency id of the texture it holds; 0 when free
    STexResident* Next;         // next record of the pool
    int LastFrame;              // gFrameCounter of the last bind
    int BindSerial;             // the renderer's bind counter at the last bind
    int Preloaded;              // filled while the pool had more than SpareLimit spare records
    STexPool* Pool;
    TUArray<IDirectDrawSurface7*> Surfaces7;  // the surface and its mip levels
    STexResident* HashNext;
    STexResident** HashPrev;    // the link that points at this record
    STexFiller* Filler;
    int FirstMip;               // texture level held by Surfaces7[0]
};

// Pools preallocated or made on demand for a size hold 16 records per
// texture of a size that is not square.
constexpr int SPARE_LIMIT_ON_DEMAND = 16;
