// Renderer slots of the texture loaders.
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

STexPic* CRender3DOpenGL::mfLoadTexture(const char* szName, int nFlags, int)
{
    return GL_LoadTexture(szName, static_cast<unsigned int>(nFlags), 0, -1);
}
