// Slots 67 and 68: freeing models, effectors and textures, and bringing the
// persistent textures and system effectors back.
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Models/ModelRegistry.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr int FREE_MODELS = 0x1;
constexpr int FREE_REBUILD = 0x2;

// What a reload needs from a texture record, copied before the loaders start to reuse the records.
struct SSavedRecord
{
    char msFullName[64];
    uint32_t mnFlags;
    uint32_t mnBind;
};
}  // namespace

// Textures are freed whatever the flags say; FREE_MODELS adds models, procedural textures and
// effectors, and FREE_REBUILD loads the persistent textures again afterwards.
int CRender3DOpenGL::mfFreeResources(int nFlags)
{
    // Taken before mfFreeTextures sets gNumTextures to 0; mfBuildDefault needs the old count to
    // find the records.
    gSavedNumTextures = gNumTextures;
    if (nFlags & FREE_MODELS)
    {
        CModel::mfClearAll();
        CTexProcedure::mfClearAll();
        CEffector::mfClearAll();
        gWorldModel = nullptr;
    }
    mfFreeTextures();
    if (nFlags & FREE_REBUILD)
        mfBuildDefault();
    if (gHost.mppHit)
        *gHost.mppHit = nullptr;
    return 1;
}

// The records stay in gTextures for the loaders to reuse.
void CRender3DOpenGL::mfFreeTextures()
{
    for (int i = 0; i < gNumTextures && i < MAX_TEXTURES; ++i)
    {
        STexPicGL* pTex = fGLTex(gTextures[i]);
        if (!pTex)
            continue;
        // A record that was already unused loses its name here, while one freed below keeps its
        // name, flags and GL name. mfBuildDefault relies on this: it reloads what was live until
        // now and passes over the rest.
        if (!pTex->mbUsed)
        {
            pTex->msFullName[0] = 0;
            continue;
        }
        if (pglDeleteTextures)
        {
            const GLuint nName = pTex->mnBind;
            pglDeleteTextures(1, &nName);
        }
        delete[] pTex->mpPalette;
        delete[] pTex->mpIndices;
        delete[] pTex->mpAlphaMap;
        // The record outlives its arrays, so the pointers are cleared to keep a later release from
        // freeing them twice.
        pTex->mpPalette = pTex->mpIndices = pTex->mpAlphaMap = nullptr;
        pTex->mbUsed = 0;
    }
    gNumTextures = 0;
}

int CRender3DOpenGL::mfBuildDefault()
{
    const int n = gSavedNumTextures < MAX_TEXTURES ? gSavedNumTextures : MAX_TEXTURES;
    if (n <= 0)
        return 1;
    SSavedRecord* pSaved = new SSavedRecord[n];
    if (!pSaved)
        return 0;
    for (int i = 0; i < n; ++i)
    {
        const STexPicGL* pTex = fGLTex(gTextures[i]);
        fGLCopyName(pSaved[i].msFullName, sizeof(pSaved[i].msFullName), pTex ? pTex->msFullName : "");
        pSaved[i].mnFlags = pTex ? pTex->mnFlags : 0;
        pSaved[i].mnBind = pTex ? pTex->mnBind : 0;
    }
    gNumTextures = 0;
    // Persistent textures with a name come back, with their old flags, GL name and slot number
    // passed to the loader. The others stay freed.
    for (int i = 0; i < n; ++i)
        if ((pSaved[i].mnFlags & GLTEXF_PERSISTENT) && pSaved[i].msFullName[0])
            GL_LoadTexture(pSaved[i].msFullName, pSaved[i].mnFlags, pSaved[i].mnBind, i);
    delete[] pSaved;
    gEfManager.mfCompileSystemEffectors();
    return 1;
}
