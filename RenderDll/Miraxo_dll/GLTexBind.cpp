// Binding through the cache: the renderer's texture update, bind and
// precache slots, and the binding of an effector texture stage.
#include "Core/Guard.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

// Routes binds through GL_Bind and sends new pixels to the texture just bound, which stays bound
// afterwards even when there is no image to send. An effector stage chooses between its texture
// procedure, a lightmap block with pending light styles and a plain bind, in that order. Pending
// blocks come from gDynLightLists, and binding a stage consumes them.
void CRender3DOpenGL::mfUpdateTexture(int nBind, unsigned char* pImage, int nWidth, int nHeight, int, int)
{
    GUARDED_BEGIN
    GL_Bind(static_cast<unsigned int>(nBind));
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return;
    // Without the option or a world only level 0 is replaced. Neither way allocates storage, so
    // the texture must already exist at this size or larger.
    if (gl_MipProcedures.mnValue && gWorldModel)
        GL_UpdateMipmaps(pImage, nWidth, nHeight);
    else
        pglTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pImage);
    GUARDED_END("CRender3DOpenGL::mfUpdateTexture")
}

void CRender3DOpenGL::mfUpdateTextureData(int nBind, unsigned char* pPixels, int nWidth, int nHeight,
                                          int bProcedure, int nFormat)
{
    mfUpdateTexture(nBind, pPixels, nWidth, nHeight, bProcedure, nFormat);
}

void CRender3DOpenGL::mfSetTexture(int nBind, int) { GL_Bind(static_cast<unsigned int>(nBind)); }

void CRender3DOpenGL::mfPrecacheTextures()
{
    GUARDED_BEGIN
    for (int i = 0; i < gNumTextures; ++i)
    {
        const STexPicGL* pTex = fGLTex(gTextures[i]);
        // Slots below gNumTextures can be empty, so the record is tested before its name is bound.
        if (pTex && pTex->mbUsed)
            GL_Bind(pTex->mnBind);
    }
    GUARDED_END("CRender3DOpenGL::mfPrecacheTextures")
}

// The format is not used by this driver; a negative unit keeps the active one.
int SEfTexture::mfBindTexture(int, int nUnit)
{
    GUARDED_BEGIN
    if (!gRenderOGL)
        return 0;
    // The unit is selected before the texture is checked, so it changes even when the stage has
    // nothing to bind and 0 is returned.
    if (nUnit >= 0)
        gRenderOGL->mfSelectUnit(nUnit);
    if (!mpTexture)
        return 0;
    if (mpProcedure && r_TexProcedures.mnValue)
    {
        mpProcedure->mfSetTexture(static_cast<double>(gTime), this, -1);
        return 1;
    }
    STexPicGL* pTex = fGLTex(mpTexture);
    const int nBlock = pTex->mnLightmap;
    // A lightmap stage first takes the light styles pending on its block, once.
    if (mnLightmapStage && nBlock >= 0 && nBlock < MAX_LIGHTSURFS && gDynLightLists[nBlock] && gLight)
    {
        const int bBound = gLight->mfUpdateBlock(nBlock, static_cast<int>(pTex->mnBind), gDynLightLists[nBlock]);
        // A zero result means the update did not leave the block's texture bound, so it is bound
        // here.
        if (!bBound)
            GL_Bind(pTex->mnBind);
        // Clearing the entry makes later stages with this block take the plain bind until new
        // styles are queued.
        gDynLightLists[nBlock] = nullptr;
        return 1;
    }
    GL_Bind(pTex->mnBind);
    return 1;
    GUARDED_END("SEfTexture::mfBindTexture")
}
