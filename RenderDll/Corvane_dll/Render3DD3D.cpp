/*
 * Constructs and destroys the renderer object and answers the host's simple queries from its
 * members. The constructor publishes the object in gRenderD3D and registers the console variables,
 * but opens no window or device. The picture and driver-name calls at the end pass straight on to
 * CRender3D.
 */
#include "RenderDll/Corvane_dll/Render3DD3D.h"

#include "Core/HostTable.h"

CRender3DD3D* gRenderD3D;

CRender3DD3D::CRender3DD3D(int, int)
{
    mbOpened = 0;
    gRenderD3D = this;
    mnViewCluster = -1;
    gFrameCounter = 1;
    mpLogFile = nullptr;
    mfRegisterVariables();
    for (int& nMode : mnTexEnvMode)
        nMode = -1;
}

// Releases no device object and closes no window or log: that is the close.
CRender3DD3D::~CRender3DD3D()
{
    mfUnRegisterVariables();
    // Cleared only if it still points here, so destroying an older renderer does not unhook a
    // newer one.
    if (gRenderD3D == this)
        gRenderD3D = nullptr;
}

CRender3D* CRender3DD3D::mfDestroy(unsigned int nFlags) { return fRendererDestroy(this, nFlags); }

int CRender3DD3D::mfIsMultitexture() { return mbMultitexture; }

int CRender3DD3D::mfIsBumpmap() { return mbBumpEnv; }

// The gamma interface pointer serves as the answer: hardware gamma counts as present while it is
// held.
int CRender3DD3D::mfIsHWGamma() { return mGammaControl ? 1 : 0; }

unsigned char* CRender3DD3D::mfGetGammaTable() { return mGammaTable; }

unsigned char* CRender3DD3D::mfGetIntensityTable() { return mIntensityTable; }

int CRender3DD3D::mfDrawPicForTexNum(int n, int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    return CRender3D::mfDrawPicForTexNum(n, nX, nY, nWidth, nHeight, nFlags);
}

int CRender3DD3D::mfDrawPartialPicForTexNum(int n, int* pDest, int* pSource, float* pColor,
                                            int nFlags)
{
    return CRender3D::mfDrawPartialPicForTexNum(n, pDest, pSource, pColor, nFlags);
}

char* CRender3DD3D::mfGetDriverName() { return CRender3D::mfGetDriverName(); }

int CRender3DD3D::mfSetDriverName(const char* szName) { return CRender3D::mfSetDriverName(szName); }
