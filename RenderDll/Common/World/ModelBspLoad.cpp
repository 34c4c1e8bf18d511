// CModelBsp::mfLoadModel: the entries of gModelPack, checked by the format
// layer, become the world's records in the loaders' fixed order; then the
// post-load finishes the world.
#include "Core/Guard.h"
#include "Core/ResFile.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/ModelBspLoadHelpers.h"
#include "RenderDll/Common/World/WorldClusterLeaves.h"
#include "RenderDll/Common/World/WorldFileEntries.h"

// The constant false lets a loader end with a return of this call, which also ends the && chain in
// mfLoadEntries.
bool fWorldNoMemory(const char* szWhat, const char* szModel)
{
    gHost.mConsole->mfFatal("CModelBsp::mfLoadModel: no memory for %s in resource <%s>", szWhat, szModel);
    return false;
}

uint8_t* fWorldAllocBlock(int nBytes, const char* szModel, bool bZeroFill)
{
    uint8_t* pBlock = static_cast<uint8_t*>(gHost.mMemory->mfAlloc(nBytes, "malloc"));
    if (!pBlock)
    {
        fWorldNoMemory("malloc", szModel);
        return nullptr;
    }
    if (bZeroFill)
        std::memset(pBlock, 0, static_cast<size_t>(nBytes));
    return pBlock;
}

// Without a renderer its overbright bits count as 0. A setting of 2 with 1 renderer bit gives a
// shift of 1; more renderer bits than the setting give a negative one.
int fWorldLightShift() { return r_MapOverbrightBits.mnValue - (gRenderer ? gRenderer->mnOverbright : 0); }

// The order is fixed because later loaders point into or read earlier results: brush sides need
// planes and texture infos, fog needs planes, surfaces need all the earlier tables they index,
// leaf faces need surfaces, leaves need leaf faces, and nodes need planes and leaves. The first
// false stops the chain.
bool CModelBsp::mfLoadEntries(const SWorldFileEntries& E)
{
    return mfLoadTexinfo(E) && mfLoadLighting(E) && mfLoadLightStyles(E) && mfLoadPlanes(E) &&
           mfLoadBrushSides(E) && mfLoadBrushes(E) && mfLoadFog(E) && mfLoadSurfaces(E) && mfLoadLeafFaces(E) &&
           mfLoadBModels(E) && mfLoadLeafBrushes(E) && mfLoadLeafs(E) && mfLoadNodes(E) && mfLoadVisibility(E) &&
           mfLoadGridPoints(E) && mfLoadObjects(E);
}

void CModelBsp::mfLoadModel()
{
    GUARDED_BEGIN
    fWorldForgetClusterLeaves(*this);
    if (!gModelPack)
        return;
    const SPackEntry Header = fPackEntry(*gModelPack, WORLD_ENTRY_HEADER);
    if (Header.mbNoMemory)
    {
        fWorldNoMemory("malloc", mszName);
        return;
    }
    if (!fWorldReadHeader(Header, mszName))
        return;
    gWorldModel = this;
    SWorldFileEntries Entries;
    // A world whose load stopped is not left current: its records are
    // incomplete.
    if (!fWorldReadEntries(*gModelPack, mszName, Entries) || !mfLoadEntries(Entries))
    {
        if (gWorldModel == this)
            gWorldModel = nullptr;
        // mfLoadFog publishes these globals in mid-chain, so a later loader's failure has to
        // withdraw them. They are cleared only if they point at this world's fogs.
        if (gWorldFogs && gWorldFogs == mFogs.mpData)
        {
            gWorldFogs = nullptr;
            gNumWorldFogs = 0;
        }
        return;
    }
    mfPostLoad();
    fWorldIndexClusterLeaves(*this);
    // Reached only after every step succeeded; the early returns above leave the flag as it was.
    mbLoaded = 1;
    GUARDED_END("CModelBsp::mfLoadModel")
}
