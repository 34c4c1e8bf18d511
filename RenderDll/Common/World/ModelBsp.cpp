/*
 * Sets up and tears down the world model, and defines the pointer to the current one. The
 * destructor first releases what the records own, then clears the globals that point into the
 * arrays, and only then frees the arrays and blocks, because the earlier steps still read the
 * records. Pointers and counts are reset along the way, and gWorldModel is cleared last, if it is
 * this world.
 */
#include "RenderDll/Common/World/ModelBsp.h"

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Engine/CurvWorld.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Elements/RendElement.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/World/WorldClusterLeaves.h"

CModelBsp* gWorldModel = nullptr;

namespace
{
// Takes the pointer by reference and clears it, so a repeated call does nothing.
void fFreeBlock(uint8_t*& rpBlock)
{
    if (rpBlock)
        gHost.mMemory->mfFree(rpBlock);
    rpBlock = nullptr;
}

// Pending lists of the stage binder that start in the world's light-style
// records (a list only links records of one world) go with them.
void fForgetPendingLightStyles(const SSurfaceLightStyle* pStyles, int nCount)
{
    if (!pStyles || nCount <= 0)
        return;
    for (SSurfaceLightStyle*& pList : gDynLightLists)
        if (pList >= pStyles && pList < pStyles + nCount)
            pList = nullptr;
}
}  // namespace

CModelBsp::CModelBsp()
{
    mnType = MODEL_WORLD;
}

CModel* CModelBsp::mfDestroy(unsigned int nFlags) { return fModelDestroy(this, nFlags); }

// A destructor is noexcept by default, and an exception leaving it would end the program;
// noexcept(false) lets one through.
CModelBsp::~CModelBsp() noexcept(false)
{
    GUARDED_BEGIN
    // Leaves list the patch collisions of their surfaces; the records are
    // owned by the world through the surfaces' curve elements.
    for (int i = 0; i < mLeafs.mnUse; ++i)
    {
        delete[] mLeafs.mpData[i].mpPatches;
        mLeafs.mpData[i].mpPatches = nullptr;
        mLeafs.mpData[i].mnNumPatches = 0;
    }
    for (int i = 0; i < mSurfaces.mnUse; ++i)
    {
        SWorldSurface& rSurface = mSurfaces.mpData[i];
        if (rSurface.mpElement && rSurface.mpElement->mnType == ERE_Curve)
        {
            CRECurve* pCurve = static_cast<CRECurve*>(rSurface.mpElement);
            // The collision is reached through the curve element, so it has to be freed before the
            // element is destroyed below.
            fFreePatchCollide(pCurve->mpCollide);
            pCurve->mpCollide = nullptr;
        }
        if (rSurface.mpElement)
            rSurface.mpElement->mfDestroy(1);
        rSurface.mpElement = nullptr;
        // The object a world effect's flare was spawned with.
        if (rSurface.mpObject)
            gHost.mMemory->mfFree(rSurface.mpObject);
        rSurface.mpObject = nullptr;
    }
    for (int i = 0; i < mTexInfos.mnUse; ++i)
    {
        delete[] mTexInfos.mpData[i].mszName;
        mTexInfos.mpData[i].mszName = nullptr;
    }
    // Only this world's fogs are forgotten; the null test keeps an empty array from matching an
    // unset global.
    if (gWorldFogs && gWorldFogs == mFogs.mpData)
    {
        gWorldFogs = nullptr;
        gNumWorldFogs = 0;
    }
    // Compares the list heads with the addresses of the records, so it must come before
    // mLightStyles.Free.
    fForgetPendingLightStyles(mLightStyles.mpData, mLightStyles.mnUse);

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
    mpVisHeader = nullptr;
    fFreeBlock(mpLightmaps);
    fFreeBlock(mpObjects);

    mnNumSubmodels = mnNumPlanes = mnNumClusters = mnNumLeafs = mnNumNodes = 0;
    mnNumTexInfos = mnNumSurfaces = mnNumLeafFaces = mnNumLeafBrushes = 0;
    mnNumBrushes = mnNumBrushSides = mnNumFogs = mnNumAreas = 0;
    mnLightingLength = mnNumLightmaps = mnNumGridPoints = 0;

    fWorldForgetClusterLeaves(*this);
    if (gWorldModel == this)
        gWorldModel = nullptr;
    GUARDED_END("CModelBsp::~CModelBsp()")
}
