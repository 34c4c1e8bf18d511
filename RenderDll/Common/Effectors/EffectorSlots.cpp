// The renderer slots that reach the effector manager.
#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/Render/Render3D.h"

SEffector* CRender3D::mfEffectorForName(const char* szName, int nLightmap, int nType, int nFlags)
{
    // The cast keeps the bit pattern, so a negative nFlags arrives with its top bit set.
    return gEfManager.mfForName(szName, nLightmap, nType, static_cast<uint32_t>(nFlags));
}

SEffector* CRender3D::mfCopyEffector(SEffector* pEffector) { return CEffector::mfCopy(pEffector); }

void CRender3D::mfRemoveEffector(SEffector* pEffector) { CEffector::mfRemove(pEffector); }

namespace
{
// The registry entry of a host id; an empty entry or an id outside the
// registry gives "<default>".
SEffector* fEffectorForId(int nId)
{
    // The range is tested before the element is read, since the registry can hold empty entries
    // below mnUse and has nothing valid at or above it. With mnUse at 10, ids 0 to 9 are looked
    // up, while -1 and 10 get the default.
    if (nId >= 0 && nId < gEffectors.mnUse && gEffectors.mpData[nId])
        return gEffectors.mpData[nId];
    return gEfManager.mpDefaultEffector;
}
}  // namespace

int CRender3D::mfDrawPicByIndex(int nId, int nX, int nY, int nWidth, int nHeight, float* pColor)
{
    return mfDrawEf(fEffectorForId(nId), nX, nY, nWidth, nHeight, pColor);
}

int CRender3D::mfDrawPicPartByIndex(int nId, int* pDest, int* pSource, float* pColor)
{
    return mfDrawPartialEf(fEffectorForId(nId), pDest, pSource, pColor, 0.0f, 0.0f);
}

char** CRender3D::mfGetEffectorFileNames() { return gEfManager.mFileNames; }

char** CRender3D::mfListEffectorsInFile(const char* szFile)
{
    return gEfManager.mfListInFile(szFile);
}

// Hands out live storage, not copies, so a write through the pointer changes the renderer's own
// state. The type behind the void pointer differs from id to id and only the number tells them
// apart, so renumbering a case would give a caller the address of the wrong type.
void* CRender3D::mfGetVarPtr(int nId)
{
    CEffector& M = gEfManager;
    switch (nId)
    {
    case 1:
        return M.mSkyTessPoint;
    case 2:
        return &M.mfSkySmoothZone0;
    case 3:
        return &M.mfSkySmoothZone1;
    case 4:
        return M.mSkyBorderColor;
    case 5:
        return &M.mnSkySmoothLayersMask;
    case 6:
        return M.mSkyTextures;
    case 7:
        return &M.mLightning;
    case 8:
        return M.mSkyPointColors;
    case 9:
        return M.mSkyCornerColors;
    case 10:
        return M.mSkySmoothCornerColors0;
    case 11:
        return M.mSkySmoothCornerColors1;
    case 12:
        // A static member, so this id does not depend on the manager instance M.
        return &CTexProcedure::mProcs;
    case 13:
        return M.mOrients;
    case 14:
        return &M.mnNumOrients;
    // Unknown ids yield null, which callers have to test for.
    default:
        return nullptr;
    }
}

void* CRender3D::mfGetCurFlare() { return &gCurFlare; }
