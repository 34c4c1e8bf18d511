// The default textures of the renderer, and the reload of every texture
// into its old slot under its old GL name when a driver opens again after
// its textures were freed.
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Common/World/WorldFormat.h"
#include "RenderDll/Miraxo_dll/GLLight.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

int gSavedNumTextures;

namespace
{
// What the reload needs of a freed table entry.
struct SSavedTexture
{
    char msFullName[64];
    uint32_t mnFlags;
    uint32_t mnBind;
};

// The record of slot nSlot again as the lightmap it was; its image comes
// with the lightmap upload.
void fRestoreLightmapRecord(int nSlot, const SSavedTexture& Saved)
{
    STexPicGL* pTex = fGLTakeSlot(nSlot);
    if (!pTex)
        return;
    fGLCopyName(pTex->msName, sizeof(pTex->msName), Saved.msFullName);
    fGLCopyName(pTex->msFullName, sizeof(pTex->msFullName), Saved.msFullName);
    pTex->msGroup[0] = 0;
    pTex->mnBind = Saved.mnBind;
    pTex->mnFlags = GLTEXF_LIGHTMAP;
    pTex->mbUsed = 1;
    pTex->mnSlot = nSlot;
}

// The world's lightmap blocks into the GL names of the reloaded lightmaps,
// in slot order; without a world (or past its last block) the records stay
// without an image.
void fReloadLightmapImages(const SSavedTexture* pSaved, int n)
{
    if (!gLight)
        return;
    const int nKept = gNumLightmapTextures;
    gLight->mfBeginBuild(gWorldModel);
    for (int i = 0; i < n; ++i)
    {
        if (!pSaved[i].msFullName[0] || !(pSaved[i].mnFlags & GLTEXF_LIGHTMAP))
            continue;
        const int k = gNumLightmapTextures;
        if (!gWorldModel || !gWorldModel->mpLightmaps || k >= gWorldModel->mnNumLightmaps)
            break;
        gLight->mfUploadBlock(gWorldModel->mpLightmaps + static_cast<size_t>(k) * WORLD_LIGHTMAP_SIZE * WORLD_LIGHTMAP_SIZE * 4);
    }
    gLight->mfEndBuild();
    gNumLightmapTextures = nKept;
}
}  // namespace

void CRender3DOpenGL::mfLoadDefaultTextures()
{
    GUARDED_BEGIN
    mpNoTexture = GL_LoadTexture("T00/notex", GLTEXF_PERSISTENT, 0, -1);
    mpWhiteTexture = GL_LoadTexture("T00/white", GLTEXF_PERSISTENT, 0, -1);
    mpDotTexture = GL_LoadTexture("Lens/dot_b", GLTEXF_PERSISTENT | GLTEXF_CLAMP, 0, -1);
    GUARDED_END("CRender3DOpenGL::mfLoadDefaultTextures")
}

void CRender3DOpenGL::mfReloadTextures()
{
    GUARDED_BEGIN
    const int n = gSavedNumTextures < MAX_TEXTURES ? gSavedNumTextures : MAX_TEXTURES;
    if (n <= 0)
    {
        gSavedNumTextures = 0;
        return;
    }
    SSavedTexture* pSaved = new SSavedTexture[n];
    if (!pSaved)
        return;
    for (int i = 0; i < n; ++i)
    {
        const STexPicGL* pTex = fGLTex(gTextures[i]);
        fGLCopyName(pSaved[i].msFullName, sizeof(pSaved[i].msFullName), pTex ? pTex->msFullName : "");
        pSaved[i].mnFlags = pTex ? pTex->mnFlags : 0;
        pSaved[i].mnBind = pTex ? pTex->mnBind : 0;
    }

    gNumTextures = 0;
    int nTop = 0;
    for (int i = 0; i < n; ++i)
    {
        const SSavedTexture& Saved = pSaved[i];
        if (!Saved.msFullName[0])
            continue;
        if (Saved.mnFlags & GLTEXF_PROCEDURAL)
            GL_LoadProcTexture(Saved.msFullName, Saved.mnFlags, Saved.mnBind, i);
        else if (!(Saved.mnFlags & GLTEXF_LIGHTMAP))
            GL_LoadTexture(Saved.msFullName, Saved.mnFlags, Saved.mnBind, i);
        else
            fRestoreLightmapRecord(i, Saved);
        nTop = i + 1;
    }
    // Slots left empty in between must not hide the ones above them.
    if (gNumTextures < nTop)
        gNumTextures = nTop;

    fReloadLightmapImages(pSaved, n);
    delete[] pSaved;
    gSavedNumTextures = 0;
    GUARDED_END("CRender3DOpenGL::mfReloadTextures")
}
