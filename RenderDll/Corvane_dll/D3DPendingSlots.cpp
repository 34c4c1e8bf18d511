// Slots whose bodies belong to the frame cycle, drawing, portals and video
// of the driver, not in this build yet. Each reports through the fatal
// service that it was reached and answers nothing.
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
void fNotBuilt(const char* szMethod)
{
    gHost.mConsole->mfFatal("%s: not in this build\n", szMethod);
}
}  // namespace

void CRender3DD3D::mfSetupPortalFrustum(SPortal*) { fNotBuilt("CRender3DD3D::mfSetupPortalFrustum"); }

void CRender3DD3D::mfRenderFrame(SViewDef*) { fNotBuilt("CRender3DD3D::mfRenderFrame"); }

void CRender3DD3D::mfClearScreen(float, float, float, float, int)
{
    fNotBuilt("CRender3DD3D::mfClearScreen");
}

void CRender3DD3D::mfDrawPoints(float*, int, float*, int) { fNotBuilt("CRender3DD3D::mfDrawPoints"); }

void CRender3DD3D::mfDrawLineStrip(float*, int, float*, int)
{
    fNotBuilt("CRender3DD3D::mfDrawLineStrip");
}

int CRender3DD3D::mfDrawPicForTexName(const char*, int, int, int, int, int)
{
    fNotBuilt("CRender3DD3D::mfDrawPicForTexName");
    return 0;
}

int CRender3DD3D::mfDrawPicForTex(STexPic*, int, int, int, int, int)
{
    fNotBuilt("CRender3DD3D::mfDrawPicForTex");
    return 0;
}

int CRender3DD3D::mfDrawPic(int, int, int, int, int)
{
    fNotBuilt("CRender3DD3D::mfDrawPic");
    return 0;
}

int CRender3DD3D::mfDrawPartialPicForTex(STexPic*, int*, int*, float*, int)
{
    fNotBuilt("CRender3DD3D::mfDrawPartialPicForTex");
    return 0;
}

int CRender3DD3D::mfDrawEf(SEffector*, int, int, int, int, float*)
{
    fNotBuilt("CRender3DD3D::mfDrawEf");
    return 0;
}

int CRender3DD3D::mfDrawPartialEf(SEffector*, int*, int*, float*, float, float)
{
    fNotBuilt("CRender3DD3D::mfDrawPartialEf");
    return 0;
}

int CRender3DD3D::mfFindPic(const char*, int)
{
    fNotBuilt("CRender3DD3D::mfFindPic");
    return 0;
}

int CRender3DD3D::mfGetPicForNum(int, unsigned char**, int*, int*, int*)
{
    fNotBuilt("CRender3DD3D::mfGetPicForNum");
    return 0;
}

void CRender3DD3D::mfReadPixels(unsigned char*) { fNotBuilt("CRender3DD3D::mfReadPixels"); }

int CRender3DD3D::mfCreateVideoSurf(int, int, int, int*, int*)
{
    fNotBuilt("CRender3DD3D::mfCreateVideoSurf");
    return 0;
}

void CRender3DD3D::mfDeleteVideoSurf(int) { fNotBuilt("CRender3DD3D::mfDeleteVideoSurf"); }

void CRender3DD3D::mfUpdateVideoSurf(int, int, unsigned char*)
{
    fNotBuilt("CRender3DD3D::mfUpdateVideoSurf");
}

void CRender3DD3D::mfUpdateCoronas(float*, CCObject*) { fNotBuilt("CRender3DD3D::mfUpdateCoronas"); }

void CRender3DD3D::mfSetupView(int) { fNotBuilt("CRender3DD3D::mfSetupView"); }

int CRender3DD3D::mfGetScreenRect(SPortal*, int*, int*, int*, int*, float*)
{
    fNotBuilt("CRender3DD3D::mfGetScreenRect");
    return 0;
}

int CRender3DD3D::mfRenderWarpZone(SPortal*, SRenderView*)
{
    fNotBuilt("CRender3DD3D::mfRenderWarpZone");
    return 0;
}

int CRender3DD3D::mfDrawParticles(SParticleInfo*, int)
{
    fNotBuilt("CRender3DD3D::mfDrawParticles");
    return 0;
}

