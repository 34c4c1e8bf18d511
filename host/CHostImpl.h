// The state behind CHost, shared by its source files.
#pragma once

#include "host/CHost.h"
#include "host/CHostOpenSpace.h"

struct SHostSolid
{
    SHostBox mBox;
    SHostSurface mSurface;
    const CCObject* mpOwner;
};

struct CHost::SImpl
{
    CHostAllocator mMemory;
    CHostConsoleLog mConsole;
    CHostVars mVars;
    CHostPathBuilder mPaths;
    SRenderHostTable mTable = {};

    // Fixed buffers: the table (and a driver's copy of it) points into them
    // while the data root changes.
    THostString mInitialDataRoot;
    char mszDataRoot[HOST_PATH_SIZE] = {};
    char mszModelsPath[HOST_PATH_SIZE] = {};
    char mszTexturesPath[HOST_PATH_SIZE] = {};
    char mszSystemPath[HOST_PATH_SIZE] = {};
    char mszWorldsPath[HOST_PATH_SIZE] = {};
    char mszEffectorsPath[HOST_PATH_SIZE] = {};

    char mszDriverName[HOST_DRIVER_NAME_SIZE] = {};
    float mfTime = 0.0f;
    int32_t mnTextX = 0;
    int32_t mnTextY = 0;
    int32_t mnLastKey = 0;
    void* mhWnd = nullptr;
    void* mhInstance = nullptr;
    void* mpWndProc = nullptr;
    SHostHit* mpHit = nullptr;

    SHostMaterial* mpDefaultMaterial = nullptr;
    SHostMaterial** mppDefaultMaterial = &mpDefaultMaterial;
    int32_t mnUseDefaultMaterial = 0;
    THostVector<SHostMaterial*> mMaterials;  // C heap records, stable addresses
    THostVector<THostString> mSounds;        // handle = index + 1

    THostMap<int, THostString> mLightStyles;
    THostMap<int, int> mLightStyleBindings;

    THostVector<SHostSolid> mSolids;
    CHostOpenSpace mOpenSpace;
    THostVector<SHostBox> mBoxHandles;  // handle = index
    THostVector<SHostTraceCall> mTraceCalls;
    STraceResult mTraceResult = {};

    CHost* mpPrevious = nullptr;  // current before this host was made current
};
