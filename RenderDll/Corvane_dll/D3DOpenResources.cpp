// Slots 67 and 68: freeing models, effectors and textures, and rebuilding
// the persistent textures and system effectors of an open driver.
#include <cstdio>

#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Corvane_dll/D3DTexLoad.h"
#include "RenderDll/Corvane_dll/D3DTexRecords.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

constexpr int FREE_MODELS = 0x1;
constexpr int FREE_REBUILD = 0x2;

int CRender3DD3D::mfFreeResources(int nFlags)
{
    if (!gRenderD3D || !mbOpened)
        nFlags &= ~FREE_REBUILD;
    if (nFlags & FREE_MODELS)
        CModel::mfClearAll();
    else
        CModel::mfLetGoOfEffectors();
    CEffector::mfClearAll();
    mfFreeTextures();
    mfFlush();
    if (nFlags & FREE_REBUILD)
        mfBuildDefault();
    if (gHost.mppHit)
        *gHost.mppHit = nullptr;
    // No world is current until one is loaded: a world kept with the models
    // let go of all it built on the effectors. The last view's cluster was
    // one of its clusters, so the next world's view computes its visible set
    // anew.
    gWorldModel = nullptr;
    mnViewCluster = -1;
    return 1;
}

// Records stay in gTextures for the loaders to reuse; records flagged
// TEXF_KEEP keep their texture.
void CRender3DD3D::mfFreeTextures()
{
    gHost.mMemory->mfCheckpoint();
    CTexProcedure::mfClearAll();
    for (int i = gNumTextures - 1; i >= 0; --i)
    {
        STexPicD3D* pTex = fD3DTex(gTextures[i]);
        if (!pTex || !pTex->mbUsed || (pTex->mnFlags & TEXF_KEEP))
            continue;
        fD3DReleaseTexData(pTex);
        pTex->mbUsed = 0;
    }
    gNumTextures = 0;
}

int CRender3DD3D::mfBuildDefault()
{
    gNumTextures = 0;
    for (int i = 0; i < MAX_TEXTURES; ++i)
    {
        STexPicD3D* pTex = fD3DTex(gTextures[i]);
        if (!pTex || !(pTex->mnFlags & TEXF_PERSISTENT))
            continue;
        // The loader writes the name into this same record.
        char szName[sizeof(pTex->msFullName)];
        std::snprintf(szName, sizeof(szName), "%s", pTex->msFullName);
        D3D_LoadTexture(szName, pTex->mnFlags, pTex->mnFormat, pTex->mnBind, i);
    }
    gEfManager.mfCompileSystemEffectors();
    return 1;
}
