// The texture filter mode chosen by gl_TextureMode, applied to the
// renderer's filters and to every loaded texture.
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"
#include "platform/crt/Crt.h"

namespace
{
struct STextureMode
{
    const char* mszName;
    int mnMinFilter;
    int mnMagFilter;
};

const STextureMode gTextureModes[] = {
    {"GL_NEAREST", GL_NEAREST, GL_NEAREST},
    {"GL_LINEAR", GL_LINEAR, GL_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
};

// The minification filter of a texture without smaller levels (lightmaps,
// single-level loads, procedure textures without a chain): a mipmap
// filter would leave it incomplete, drawn untextured.
int fFilterForLevels(int nMinFilter)
{
    GLint nLevel1Width = 0;
    pglGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &nLevel1Width);
    if (nLevel1Width > 0)
        return nMinFilter;
    switch (nMinFilter)
    {
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR: return GL_NEAREST;
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_LINEAR: return GL_LINEAR;
    default: return nMinFilter;
    }
}
}  // namespace

void CRender3DOpenGL::mfSetTextureMode(const char* szMode)
{
    GUARDED_BEGIN
    const STextureMode* pMode = nullptr;
    for (const STextureMode& Mode : gTextureModes)
        if (szMode && _stricmp(Mode.mszName, szMode) == 0)
            pMode = &Mode;
    if (!pMode)
    {
        gHost.mConsole->mfLog(5, "Bad texture filter name <%s>\n", szMode ? szMode : "");
        return;
    }
    mnMinFilter = pMode->mnMinFilter;
    mnMagFilter = pMode->mnMagFilter;
    for (int i = 0; i < gNumTextures; ++i)
    {
        STexPicGL* pTex = fGLTex(gTextures[i]);
        if (!pTex || !pTex->mbUsed || (pTex->mnFlags & GLTEXF_LINEAR))
            continue;
        GL_Bind(pTex->mnBind);
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(fFilterForLevels(mnMinFilter)));
        pglTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(mnMagFilter));
    }
    GUARDED_END("CRender3DOpenGL::mfSetTextureMode")
}
