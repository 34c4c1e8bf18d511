/*
 * Sets up and tears down the renderer object, answers the host's small queries from its fields and
 * forwards several overrides to CRender3D. The constructor publishes the object in gRenderOGL and
 * registers the console variables; the destructor unregisters them.
 */
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "platform/crt/Crt.h"

CRender3DOpenGL* gRenderOGL;

CRender3DOpenGL::CRender3DOpenGL(int, int)
{
    // This field belongs to the base class, so the default initialisers in this class's header do
    // not cover it.
    mbOpened = 0;
    gRenderOGL = this;
    mnViewCluster = -1;
    gFrameCounter = 0;
    mpLogFile = nullptr;
    mbDetailTextures = 0;
    mfRegisterVariables();
    // The environment keeps a copy: the entry must outlive this library.
    fCrtPutEnv("FX_GLIDE_NO_SPLASH=0");
    mnOverbright = 0;
}

// Closes nothing: the host calls mfClose first.
CRender3DOpenGL::~CRender3DOpenGL() { mfUnRegisterVariables(); }

CRender3D* CRender3DOpenGL::mfDestroy(unsigned int nFlags) { return fRendererDestroy(this, nFlags); }

int CRender3DOpenGL::mfIsMultitexture() { return mbMultitexture; }

int CRender3DOpenGL::mfIsBumpmap() { return 0; }

int CRender3DOpenGL::mfIsHWGamma() { return mbHWGamma; }

// Hands out the array inside the object, not a copy: the pointer is valid only as long as the
// renderer exists.
unsigned char* CRender3DOpenGL::mfGetGammaTable() { return mGammaTable; }

unsigned char* CRender3DOpenGL::mfGetIntensityTable() { return mIntensityTable; }

// This driver builds no light images: $AutoProc layers fail in it.
STexPic* CRender3DOpenGL::mfBuildLightImage(const char*, int, int, int, unsigned char*, int) { return nullptr; }

int CRender3DOpenGL::mfDrawPicForTexNum(int n, int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    // The class qualifier is essential: an unqualified call would dispatch back to this override
    // and recurse without end.
    return CRender3D::mfDrawPicForTexNum(n, nX, nY, nWidth, nHeight, nFlags);
}

int CRender3DOpenGL::mfDrawPartialPicForTexNum(int n, int* pDest, int* pSource, float* pColor, int nFlags)
{
    return CRender3D::mfDrawPartialPicForTexNum(n, pDest, pSource, pColor, nFlags);
}

char* CRender3DOpenGL::mfGetDriverName() { return CRender3D::mfGetDriverName(); }

int CRender3DOpenGL::mfSetDriverName(const char* szName) { return CRender3D::mfSetDriverName(szName); }
