// Texture units: the cached bind of the active unit and the switches of
// unit 1.
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Unit enums of the multitexture extension.
constexpr GLenum TEXTURE_UNIT_0 = 0x84C0;
constexpr GLenum TEXTURE_UNIT_1 = 0x84C1;

void fSelectUnit(CRender3DOpenGL& Renderer, int nUnit)
{
    if (!pglActiveTextureARB || nUnit == Renderer.mnCurUnit)
        return;
    Renderer.mnCurUnit = nUnit;
    GLenum nEnum = nUnit == 0 ? TEXTURE_UNIT_0 : TEXTURE_UNIT_1;
    pglActiveTextureARB(nEnum);
    if (pglClientActiveTextureARB)
        pglClientActiveTextureARB(nEnum);
}
}  // namespace

void GL_Bind(unsigned int nName)
{
    if (!gRenderOGL)
        return;
    int& nBound = gRenderOGL->mnBoundTexture[gRenderOGL->mnCurUnit ? 1 : 0];
    if (nBound == static_cast<int>(nName))
        return;
    nBound = static_cast<int>(nName);
    pglBindTexture(GL_TEXTURE_2D, nName);
}

void GL_SelectTexture(int nUnit)
{
    if (gRenderOGL)
        fSelectUnit(*gRenderOGL, nUnit);
}

void GL_EnableMultitexture(int bOn)
{
    if (!gRenderOGL || !gRenderOGL->mfIsMultitexture())
        return;
    fSelectUnit(*gRenderOGL, 1);
    if (bOn)
        pglEnable(GL_TEXTURE_2D);
    else
        pglDisable(GL_TEXTURE_2D);
    fSelectUnit(*gRenderOGL, 0);
}
