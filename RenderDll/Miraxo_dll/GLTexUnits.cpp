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
}  // namespace

// Units above 1 are not used by the driver: they select unit 1.
void CRender3DOpenGL::mfSelectUnit(int nUnit)
{
    const int nWanted = nUnit ? 1 : 0;
    if (!pglActiveTextureARB || nWanted == mnCurUnit)
        return;
    mnCurUnit = nWanted;
    const GLenum nEnum = nWanted ? TEXTURE_UNIT_1 : TEXTURE_UNIT_0;
    pglActiveTextureARB(nEnum);
    if (pglClientActiveTextureARB)
        pglClientActiveTextureARB(nEnum);
}

void CRender3DOpenGL::mfResetBindCache()
{
    mnBoundTexture[0] = mnBoundTexture[1] = 0;
    mnCurUnit = 0;
}

void CRender3DOpenGL::mfEnableMultitexture(int bOn)
{
    if (!mfIsMultitexture())
        return;
    mfSelectUnit(1);
    if (bOn)
        pglEnable(GL_TEXTURE_2D);
    else
        pglDisable(GL_TEXTURE_2D);
    mfSelectUnit(0);
}

void CRender3DOpenGL::mfBindTextureUnit(int nUnit, unsigned int nName)
{
    mfSelectUnit(nUnit);
    int& nBound = mnBoundTexture[mnCurUnit];
    if (nBound == static_cast<int>(nName))
        return;
    nBound = static_cast<int>(nName);
    pglBindTexture(GL_TEXTURE_2D, nName);
}

void GL_Bind(unsigned int nName)
{
    if (gRenderOGL)
        gRenderOGL->mfBindTextureUnit(gRenderOGL->mnCurUnit, nName);
}

void GL_SelectTexture(int nUnit)
{
    if (gRenderOGL)
        gRenderOGL->mfSelectUnit(nUnit);
}

void GL_EnableMultitexture(int bOn)
{
    if (gRenderOGL)
        gRenderOGL->mfEnableMultitexture(bOn);
}
