// Slots whose bodies belong to the open, the frame cycle, drawing,
// textures, portals and video of the driver, not in this build yet. Each
// reports through the fatal service that it was reached and answers nothing.
#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
void fNotBuilt(const char* szMethod) { gHost.mConsole->mfFatal("%s: not in this build\n", szMethod); }
}  // namespace

void CRender3DOpenGL::mfSetupPortalFrustum(SPortal*) { fNotBuilt("CRender3DOpenGL::mfSetupPortalFrustum"); }

int CRender3DOpenGL::mfLock(int, float)
{
    fNotBuilt("CRender3DOpenGL::mfLock");
    return 0;
}

void CRender3DOpenGL::mfUnlock() { fNotBuilt("CRender3DOpenGL::mfUnlock"); }

void CRender3DOpenGL::mfSetFog(SFogDef*) { fNotBuilt("CRender3DOpenGL::mfSetFog"); }

void CRender3DOpenGL::mfRenderFrame(SViewDef*) { fNotBuilt("CRender3DOpenGL::mfRenderFrame"); }

void CRender3DOpenGL::mfClearScreen(float, float, float, float, int)
{
    fNotBuilt("CRender3DOpenGL::mfClearScreen");
}

void CRender3DOpenGL::mfDrawPoints(float*, int, float*, int) { fNotBuilt("CRender3DOpenGL::mfDrawPoints"); }

void CRender3DOpenGL::mfDrawLineStrip(float*, int, float*, int)
{
    fNotBuilt("CRender3DOpenGL::mfDrawLineStrip");
}

int CRender3DOpenGL::mfDrawPicForTexName(const char*, int, int, int, int, int)
{
    fNotBuilt("CRender3DOpenGL::mfDrawPicForTexName");
    return 0;
}

int CRender3DOpenGL::mfDrawPicForTex(STexPic*, int, int, int, int, int)
{
    fNotBuilt("CRender3DOpenGL::mfDrawPicForTex");
    return 0;
}

int CRender3DOpenGL::mfDrawPic(int, int, int, int, int)
{
    fNotBuilt("CRender3DOpenGL::mfDrawPic");
    return 0;
}

int CRender3DOpenGL::mfDrawPartialPicForTex(STexPic*, int*, int*, float*, int)
{
    fNotBuilt("CRender3DOpenGL::mfDrawPartialPicForTex");
    return 0;
}

int CRender3DOpenGL::mfDrawEf(SEffector*, int, int, int, int, float*)
{
    fNotBuilt("CRender3DOpenGL::mfDrawEf");
    return 0;
}

int CRender3DOpenGL::mfDrawPartialEf(SEffector*, int*, int*, float*, float, float)
{
    fNotBuilt("CRender3DOpenGL::mfDrawPartialEf");
    return 0;
}

int CRender3DOpenGL::mfFindPic(const char*, int)
{
    fNotBuilt("CRender3DOpenGL::mfFindPic");
    return 0;
}

int CRender3DOpenGL::mfGetPicForNum(int, unsigned char**, int*, int*, int*)
{
    fNotBuilt("CRender3DOpenGL::mfGetPicForNum");
    return 0;
}

void CRender3DOpenGL::mfReadPixels(unsigned char*) { fNotBuilt("CRender3DOpenGL::mfReadPixels"); }

STexPic* CRender3DOpenGL::mfLoadProcTexture(const char*, int, int, int)
{
    fNotBuilt("CRender3DOpenGL::mfLoadProcTexture");
    return nullptr;
}

int CRender3DOpenGL::mfCreateVideoSurf(int, int, int, int*, int*)
{
    fNotBuilt("CRender3DOpenGL::mfCreateVideoSurf");
    return 0;
}

void CRender3DOpenGL::mfDeleteVideoSurf(int) { fNotBuilt("CRender3DOpenGL::mfDeleteVideoSurf"); }

void CRender3DOpenGL::mfUpdateVideoSurf(int, int, unsigned char*)
{
    fNotBuilt("CRender3DOpenGL::mfUpdateVideoSurf");
}

TfRenderRoutine CRender3DOpenGL::mfGetDrawFunc(int)
{
    fNotBuilt("CRender3DOpenGL::mfGetDrawFunc");
    return nullptr;
}

void CRender3DOpenGL::mfUpdateCoronas(float*, CCObject*) { fNotBuilt("CRender3DOpenGL::mfUpdateCoronas"); }

void CRender3DOpenGL::mfRB_End() { fNotBuilt("CRender3DOpenGL::mfRB_End"); }

void CRender3DOpenGL::mfSetupView(int) { fNotBuilt("CRender3DOpenGL::mfSetupView"); }

int CRender3DOpenGL::mfGetScreenRect(SPortal*, int*, int*, int*, int*, float*)
{
    fNotBuilt("CRender3DOpenGL::mfGetScreenRect");
    return 0;
}

int CRender3DOpenGL::mfRenderWarpZone(SPortal*, SRenderView*)
{
    fNotBuilt("CRender3DOpenGL::mfRenderWarpZone");
    return 0;
}

int CRender3DOpenGL::mfDrawParticles(SParticleInfo*, int)
{
    fNotBuilt("CRender3DOpenGL::mfDrawParticles");
    return 0;
}
