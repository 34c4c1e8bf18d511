/*
 * Holds the renderer's shared globals and the base-class bodies that need no graphics API. Drawing
 * by texture number or by name is resolved here to a texture or an effector and then passed to the
 * virtual drawing operation of the backend. The driver name lives in a buffer owned by the host,
 * and log output goes to the driver's log file while one is open.
 */
#include "RenderDll/Common/Render/Render3D.h"

#include <cstdarg>
#include <cstring>

#include "Core/HostTable.h"

CRender3D* gRenderer;
int gRenderType;
int gSwapRB;
int gFrameCounter;
float gTime;
int gLastKey;

CRender3D::CRender3D() = default;

// The destructor is not virtual, so this body ends just the base part. After a call with bit 0 set
// the returned pointer is an address only and must not be used.
CRender3D* CRender3D::mfDestroy(unsigned int nFlags)
{
    this->~CRender3D();
    if (nFlags & 1)
        ::operator delete(static_cast<void*>(this));
    return this;
}

int CRender3D::mfGetRenderType() { return gRenderType; }

int CRender3D::mfIsOpened() { return mbOpened; }

namespace
{
STexPic* fTextureAt(int n)
{
    if (n < 0 || n >= MAX_TEXTURES)
        return nullptr;
    return gTextures[n];
}
}  // namespace

int CRender3D::mfDrawPicForTexNum(int n, int nX, int nY, int nWidth, int nHeight, int nFlags)
{
    STexPic* pTex = fTextureAt(n);
    if (!pTex)
        return 0;
    return mfDrawPicForTex(pTex, nX, nY, nWidth, nHeight, nFlags);
}

int CRender3D::mfDrawPartialPicForTexNum(int n, int* pDest, int* pSource, float* pColor,
                                         int nFlags)
{
    STexPic* pTex = fTextureAt(n);
    if (!pTex)
        return 0;
    return mfDrawPartialPicForTex(pTex, pDest, pSource, pColor, nFlags);
}

int CRender3D::mfDrawPicByName(const char* szName, int nX, int nY, int nWidth, int nHeight,
                               float* pColor)
{
    SEffector* pEffector = mfEffectorForName(szName, -1, 5, 0);
    return mfDrawEf(pEffector, nX, nY, nWidth, nHeight, pColor);
}

int CRender3D::mfDrawPicPartByName(const char* szName, int* pDest, int* pSource, float* pColor)
{
    SEffector* pEffector = mfEffectorForName(szName, -1, 5, 0);
    return mfDrawPartialEf(pEffector, pDest, pSource, pColor, 0.0f, 0.0f);
}

char* CRender3D::mfGetDriverName() { return gHost.mpDriverName; }

int CRender3D::mfSetDriverName(const char* szName)
{
    char* pBuffer = gHost.mpDriverName;
    if (!pBuffer || !szName)
        return 0;
    // One byte is held back for the terminator: a name of 70 characters is cut to 63 and gives 64,
    // while "abc" gives 4.
    size_t nLength = strnlen(szName, MAX_DRIVER_NAME - 1);
    memcpy(pBuffer, szName, nLength);
    pBuffer[nLength] = 0;
    return static_cast<int>(nLength + 1);
}

void CRender3D::mfLogPrintf(const char* szFormat, ...)
{
    if (!mpLogFile)
        return;
    va_list Args;
    va_start(Args, szFormat);
    vfprintf(mpLogFile, szFormat, Args);
    va_end(Args);
}
