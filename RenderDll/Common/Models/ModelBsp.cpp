/*
 * Sets up the world model's type and releases everything it holds. The destructor first destroys
 * what its array entries point to, then frees the arrays and raw blocks, and withdraws the globals
 * that refer to this model.
 */
#include "RenderDll/Common/Models/ModelBsp.h"

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/RendElement.h"
#include "RenderDll/Common/RenderBuffer.h"

CModelBsp* gWorldModel = nullptr;

namespace
{
void fFreeBlock(uint8_t*& rpBlock)
{
    if (rpBlock)
        gHost.mMemory->mfFree(rpBlock);
    rpBlock = nullptr;
}
}  // namespace

CModelBsp::CModelBsp()
{
    mnType = MODEL_WORLD;
}

CModel* CModelBsp::mfDestroy(unsigned int nFlags) { return fModelDestroy(this, nFlags); }

// Destructors are noexcept by default, and an exception leaving one would end the program; this
// lets it pass to the caller.
CModelBsp::~CModelBsp() noexcept(false)
{
    GUARDED_BEGIN
    for (int i = 0; i < mSurfaces.mnUse; ++i)
    {
        SWorldSurface& rSurface = mSurfaces.mpData[i];
        // Must come before mSurfaces.Free(), which would lose the only pointers used here to reach
        // the elements.
        if (rSurface.mpElement)
            rSurface.mpElement->mfDestroy(1);
        rSurface.mpElement = nullptr;
    }
    for (int i = 0; i < mTexInfos.mnUse; ++i)
    {
        delete[] mTexInfos.mpData[i].mszName;
        mTexInfos.mpData[i].mszName = nullptr;
    }
    // The fog globals borrow this array, so they are cleared before it is freed, but only if they
    // point at this model's fogs and not another's.
    if (gWorldFogs && gWorldFogs == mFogs.mpData)
    {
        gWorldFogs = nullptr;
        gNumWorldFogs = 0;
    }

    mSubmodels.Free();
    mPlanes.Free();
    mLeafs.Free();
    mNodes.Free();
    mTexInfos.Free();
    mSurfaces.Free();
    mLeafFaces.Free();
    mLeafBrushes.Free();
    mBrushes.Free();
    mBrushSides.Free();
    mFogs.Free();
    mLightStyles.Free();
    mLightStyleData.Free();
    mAreas.Free();
    mAreaPairs.Free();
    mGridPoints.Free();
    fFreeBlock(mpVisData);
    // Only cleared, with no free of its own, unlike the blocks around it.
    mpVisHeader = nullptr;
    fFreeBlock(mpLightmaps);
    fFreeBlock(mpObjects);

    mnNumSubmodels = mnNumPlanes = mnNumClusters = mnNumLeafs = mnNumNodes = 0;
    mnNumTexInfos = mnNumSurfaces = mnNumLeafFaces = mnNumLeafBrushes = 0;
    mnNumBrushes = mnNumBrushSides = mnNumFogs = mnNumAreas = 0;
    mnLightingLength = mnNumLightmaps = mnNumGridPoints = 0;

    // Another model may be current by now; its pointer is left alone.
    if (gWorldModel == this)
        gWorldModel = nullptr;
    GUARDED_END("CModelBsp::~CModelBsp()")
}
